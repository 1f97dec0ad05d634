// The supplier, panel 4 of the game screen: the materials a country sells in a grid of six
// columns with the player's stock of each, twelve offer slots with the day's unit price (the buy
// factor, and a surcharge after heavy buying in the last 30 days), and buying an ordered
// quantity at once: money out, materials in, the purchase logged and the quest checks run.
#pragma once

#include "game/world/TradePanel.h"

#include <string>
#include <vector>

namespace Quor {

class Supplier : public TradePanel {
public:
    enum { ID_MESSAGE_OK = 10009 };
    static constexpr int kSlots = 12;
    static constexpr int kColumns = 6;
    static constexpr int kRow = 210;
    static constexpr const char* kNoMoney = "Sorry, you don't have enough money. Please sell some dinnerware first.";
    // The same refusal in the tutorial, whose step leads to no sale: what the step lets the
    // player do.
    static constexpr const char* kNoMoneyTutor = "Sorry, you don't have enough money. Please order less.";
    // The message when the storehouse could take only part of an order, or none of it.
    static std::string NoRoomMessage(const std::string& material, int bought);
    // The tutorial's step that lets the player buy as much as they like comes before its
    // journey: an order there must leave the ticket the tutorial keeps back (its script names the
    // step and the travel mode), or the journey would be refused. "Order less" is said when one
    // unit would leave it; else the player has nothing to spare, and the step goes on without a
    // purchase.
    static std::string KeepTicketMessage(int travelMode, bool lessWouldDo);

    Supplier(GamePhase* owner, int country);

    // The unit price of a material at a base price: the day's factor, then +10, +15 or +20
    // percent above 100, 500 or 1000 units bought in the window, each step truncated.
    static int UnitPrice(int basePrice, double buyFactor, int recentlyBought);

    void Draw(Graphics* g) override;
    void ButtonDepress(int id) override;
    // The message and its blocker go, as its OK takes them.
    void CloseMessage() override;
    // Hides the prices while the offers are being scrolled.
    void ScrollbarPressed(int id, double value) override;

    // The slots from the page start, with their prices.
    void RefreshOffers() override;
    void UpdateUnitPrices();
    void UpdateLineTotals() override;
    void AddToOrder(int slot, int quantity) override;
    void Scroll(int id, double position) override;
    // What became of an order: bought (or empty, or no room for any of it); refused with a
    // message; or, at the tutorial's free purchase, refused with nothing to spare for even one
    // unit beside the ticket kept back, which lets its step go on without a purchase.
    enum class Purchase { DONE, REFUSED, NOTHING_TO_SPARE };
    // Buys the order, or refuses it with the message when the money does not reach (at the
    // tutorial's free purchase: when it would not leave the ticket kept back).
    Purchase BuyMaterial();

    std::vector<int> mMaterials;  // offered material ids, in the country's order
    int mPageStart = 0;
    bool mPricesShown = false;
    bool mMessageShown = false;
    std::string mMessage;
    ButtonWidget* mMessageOk = nullptr;
    Widget* mBlocker = nullptr;

private:
    void ClearOffers();
    void ShowMessage(const std::string& text);
    void HideMessage();
};

} // namespace Quor
