/*
 * Runs a country's supplier on top of TradePanel, which supplies the slots, the order and the
 * slide animation. The constructor keeps the country's materials that have records, then builds
 * the message widgets, both scrollbars and twelve slots. Scrolling the item bar moves mPageStart,
 * and RefreshOffers refills the slots and their unit prices; the base Tick fills in line totals
 * when mTotalsDue is set. Each AddToOrder is followed at once by BuyMaterial, which caps the order
 * to storage room, checks the tutorial's kept ticket and the money, then pays and stores. Messages
 * are shown over a full-screen blocker until their OK hides them.
 */
#include "game/world/Supplier.h"

#include "app/Common.h"
#include "game/shell/EffectList.h"
#include "game/shell/FXObject.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/EffectConstruction.h"
#include "game/world/GamePhase.h"
#include "game/world/TravelTicket.h"
#include "graphics/Graphics.h"
#include "platform/Sys.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/ScrollbarWidget.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Quor {

namespace {

// The offers bar's x, y, thickness and length, in the order MakeBar passes them to
// ResizeScrollbar.
constexpr int kOffersBar[4] = {833, 80, 21, 450};
constexpr int kOrderBarX = 931;
constexpr int kRemoveX = 860;
constexpr int kFirstColumnX = 105;
constexpr int kColumnStep = 122;
// The y of each of the two slot rows; a slot's index divided by kColumns picks the row.
constexpr int kRowY[2] = {255, 465};
constexpr int kPurchaseEffect = 2;
constexpr int kPurchaseEffectX = 440;
constexpr int kPurchaseEffectY = 645;

const Color kInk(80, 20, 0);

// Keeps the colour and replaces only its alpha, so text fades with mSlide as the panel slides.
Color WithAlpha(const Color& c, int alpha)
{
    return Color(c.mRed, c.mGreen, c.mBlue, alpha);
}

} // namespace

Supplier::Supplier(GamePhase* owner, int country) : TradePanel(owner, country)
{
    GameApp* app = owner->mApp;
    // An unknown country leaves mMaterials empty: no cards, no slots filled and an item bar with
    // nothing to scroll.
    if (auto record = app->countryMapTable.find(country); record != app->countryMapTable.end()) {
        for (int id : record->second.sourceIds) {
            // Only materials with a record are offered; Draw looks each one up with at(), which
            // would throw for an id missing from the table.
            if (app->sourceTable.count(id)) {
                mMaterials.push_back(id);
                continue;
            }
            char line[96];
            std::snprintf(line, sizeof(line), "Material %d has no record; the supplier does not offer it\n", id);
            plat::DebugOutput(line);
        }
    }
    AddControl(mExit);
    // Made now but kept off the screen until ShowMessage adds it together with the blocker.
    mMessageOk = MakeImageButton(ID_MESSAGE_OK, this, BTN_OK2, BTN_OK2_O, BTN_OK2_C,
                                 GetCenteredX(ImageWidth(BTN_OK2)), 380);
    // The message is answered before anything else, also while a tutorial step blocks the screen.
    mMessageOk->mZOrder = kAnswerLayer;
    TakeControl(mMessageOk);
    // Spans the owner's whole screen; it is added only while a message shows.
    mBlocker = new Widget();
    mBlocker->Resize(0, 0, owner->mWidth, owner->mHeight);
    TakeControl(mBlocker);

    Image* const thumb[3] = {BTN_SCROLL, BTN_SCROLL_O, BTN_SCROLL_C};
    Image* const arrows[6] = {BTN_UP2, BTN_UP2_O, BTN_UP2_C, BTN_DOWN2, BTN_DOWN2_O, BTN_DOWN2_C};
    mItemBar = MakeBar(ID_ITEM_BAR, false, kOffersBar, thumb, arrows, kRow);
    // One step per row beyond the first: 14 materials make ceil(14 / 6) = 3 rows, so the maximum
    // is 3 * 210 - 210 = 420; six or fewer give 0.
    mItemBar->SetMaxValue(std::ceil(double(mMaterials.size()) / kColumns) * kRow - kRow);
    const int orderBar[4] = {kOrderBarX, 60, 21, 390};
    // Kept so SetOrderBarMaximum can put the bar back at the same x each time it resizes it.
    mOrderBarX = kOrderBarX;
    mOrderBar = MakeBar(ID_ORDER_BAR, false, orderBar, thumb, arrows, kRow);
    mOrderBar->SetMaxValue(0);

    // Slot 7 lands in column 1 of row 1: x = 105 + 122 = 227, y = 465 - 26 = 439.
    for (int i = 0; i < kSlots; ++i)
        mSlots.push_back(MakeSlot(i, kFirstColumnX + kColumnStep * (i % kColumns) + 0, kRowY[i / kColumns] - 26, 1,
                                  BTN_ADD_C));
    mTotalsDue = true;
    // Set before RefreshOffers so that FillSlot gives the keys to the first filled slot.
    mFocusSlot = 0;
    RefreshOffers();
    MakeRemoveButtons(kRemoveX);
    // Just below 255 with mSlidingIn set, so Tick still runs the end of the slide-in and
    // FadeInDone with its sound.
    mSlide = 254;
    mSlidingIn = true;
}

int Supplier::UnitPrice(int basePrice, double buyFactor, int recentlyBought)
{
    // Each step truncates: a base of 200 at factor 1.0 with 150 bought gives 200, then 200 * 1.1
    // gives 220. Exactly 100 bought adds nothing, since each threshold must be passed.
    int p = ClampPrice(basePrice * buyFactor);
    if (recentlyBought > 1000)
        p = ClampPrice(p * 1.2);
    else if (recentlyBought > 500)
        p = ClampPrice(p * 1.15);
    else if (recentlyBought > 100)
        p = ClampPrice(p * 1.1);
    return p;
}

void Supplier::ClearOffers()
{
    // Hiding a slot also clears its item, its active flag and its field, so no stale offer
    // survives a page change.
    for (TradeSlot& slot : mSlots)
        ShowSlot(slot, false);
}

void Supplier::RefreshOffers()
{
    ClearOffers();
    // With 14 materials and mPageStart 12, only slots 0 and 1 are filled; the rest stay hidden.
    for (int k = mPageStart; k < mPageStart + kSlots && k < int(mMaterials.size()); ++k) {
        TradeSlot& slot = mSlots[size_t(k - mPageStart)];
        slot.item = mMaterials[size_t(k)];
        FillSlot(slot);
    }
    // Totals depend on unit prices, so the prices come first and mTotalsDue has the next Tick
    // recompute every total.
    UpdateUnitPrices();
    mPricesShown = true;
    mTotalsDue = true;
}

void Supplier::UpdateUnitPrices()
{
    const PlayerProfile& profile = *mOwner->mProfile;
    const auto& sources = mOwner->mApp->sourceTable;
    for (TradeSlot& slot : mSlots) {
        if (!slot.active)
            continue;
        const auto source = sources.find(slot.item);
        // A material without a record is priced 0 rather than failing.
        slot.unitPrice = source == sources.end()
                             ? 0
                             : UnitPrice(source->second.Price, profile.buyFactor,
                                         profile.CountRecentPurchases(slot.item));
    }
}

void Supplier::UpdateLineTotals()
{
    for (TradeSlot& slot : mSlots)
        if (slot.active)
            slot.lineTotal = int64_t(slot.unitPrice) * FieldValue(slot);
}

void Supplier::AddToOrder(int slotIndex, int quantity)
{
    if (quantity <= 0 || slotIndex < 0 || slotIndex >= kSlots || !mSlots[size_t(slotIndex)].active)
        return;
    const TradeSlot& slot = mSlots[size_t(slotIndex)];
    // Lines are keyed by material, so ordering the same material twice adds to one line, which
    // takes the slot's current price for its whole quantity.
    OrderLine& line = mOrder[slot.item];
    line.key = slot.item;
    line.quantity = SaturatingAdd(line.quantity, quantity);
    line.unitPrice = slot.unitPrice;
    line.total = int64_t(slot.unitPrice) * line.quantity;
    // The sum, bar and remove buttons are brought up to date before BuyMaterial, which reads
    // mOrderTotal and runs straight after; a purchase then clears them again.
    SumOrder();
    ResizeOrderBar();
    RefreshOrderList();
    // With no money to spare for the ticket kept back, the step that asks for the purchase goes
    // on without one, as its "as much as you like" allows: the tutorial is never held there.
    if (BuyMaterial() == Purchase::NOTHING_TO_SPARE)
        mOwner->TutorPassEvent(slotIndex);
}

Supplier::Purchase Supplier::BuyMaterial()
{
    PlayerProfile& profile = *mOwner->mProfile;
    GameApp* app = mOwner->mApp;
    // The storehouse takes only what the save file can count; the rest is not bought, and not
    // charged for.
    std::string noRoomFor;
    // Holds the room of the first capped material, the one the message names.
    int bought = 0;
    for (auto& [material, line] : mOrder) {
        const auto held = profile.materials.find(material);
        // Room never goes below 0, even for stock already at or over the limit.
        const int room = std::max(0, kMaxStoredCount - (held == profile.materials.end() ? 0 : held->second));
        if (line.quantity > room) {
            line.quantity = room;
            line.total = int64_t(line.unitPrice) * room;
            if (noRoomFor.empty()) {
                const auto source = app->sourceTable.find(material);
                noRoomFor = source == app->sourceTable.end() ? "this material" : source->second.Name;
                bought = room;
            }
        }
    }
    if (!noRoomFor.empty()) {
        // Lines capped to nothing are dropped; if none remain, nothing is bought and the message
        // reports that there is no room.
        std::erase_if(mOrder, [](const auto& entry) { return entry.second.quantity == 0; });
        SumOrder();
        if (mOrder.empty()) {
            RefreshOffers();
            ClearOrder();
            SetOrderBarMaximum(0);
            ShowMessage(NoRoomMessage(noRoomFor, 0));
            return Purchase::REFUSED;
        }
    }
    // Null outside the tutorial, where no ticket is kept back.
    GamePanel* tutor = mOwner->mPanels[PANEL_TUTOR];
    // The ticket is looked at first: an order above the money is also one that leaves no ticket,
    // and the step leads to no sale that could pay for it.
    const int travel = tutor != nullptr ? tutor->TravelKeptFor() : 0;
    // Example: money 1000, ticket 300 and an order of 900 leave 100, so it is refused; with one
    // unit at 50 leaving 950, the player is told to order less. With money 320, even that unit
    // leaves 270, so NOTHING_TO_SPARE comes back.
    if (const int ticket = TravelTicket(travel); ticket > 0 && profile.money - mOrderTotal < ticket) {
        // A smaller order would pass when one unit of the cheapest line leaves the ticket.
        int64_t cheapest = mOrderTotal;
        for (const auto& [material, line] : mOrder)
            if (line.quantity > 0)
                cheapest = std::min<int64_t>(cheapest, line.unitPrice);
        const bool lessWouldDo = profile.money - cheapest >= ticket;
        RefreshOffers();
        ClearOrder();
        SetOrderBarMaximum(0);
        ShowMessage(KeepTicketMessage(travel, lessWouldDo));
        return lessWouldDo ? Purchase::REFUSED : Purchase::NOTHING_TO_SPARE;
    }
    if (profile.money < mOrderTotal) {
        RefreshOffers();
        ClearOrder();
        SetOrderBarMaximum(0);
        ShowMessage(tutor != nullptr ? kNoMoneyTutor : kNoMoney);
        return Purchase::REFUSED;
    }
    // Nothing is charged or stored and the order is left as it stands.
    if (mOrderTotal == 0)
        return Purchase::DONE;
    // Money covers the total here, so the 32-bit result lies between 0 and the old money.
    profile.money = int32_t(profile.money - mOrderTotal);
    for (const auto& [material, line] : mOrder) {
        profile.materials[material] = SaturatingAdd(profile.materials[material], line.quantity);
        profile.AddPurchaseLogEntry(material, profile.day, line.quantity);
        // The average unit price is recorded; every line left here has a quantity above 0, as
        // AddToOrder adds only positive amounts and capped zeros were erased above, so the
        // division is never by zero.
        profile.materialStats[material] = ItemStatRecord{material, int32_t(line.total / line.quantity), mCountry};
    }
    // Without loaded effect definitions, null is passed on.
    const FXDefList* defs = app->fxDefs ? &*app->fxDefs : nullptr;
    if (FXObject* effect = CreateFXObject(defs, kPurchaseEffect)) {
        effect->mX = kPurchaseEffectX;
        effect->mY = kPurchaseEffectY;
        mOwner->mEffects->Add(effect);
    }
    app->PlaySample(SE_UI_GET);
    // Cleared only after the stock and log are written, so the same lines cannot be bought twice.
    ClearOrder();
    HideMessage();
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->RefreshInventory();
    // Quest targets and unlocks are checked against the new stock.
    if (GamePanel* dialog = mOwner->mPanels[PANEL_MISSION]) {
        dialog->UpdateQuestTargets();
        dialog->CheckQuestUnlocks(-1);
    }
    SetOrderBarMaximum(0);
    if (GamePanel* info = mOwner->mPanels[PANEL_INFO])
        info->RefreshFactoryStatus();
    // Shown after HideMessage so that the partial-purchase note stays on screen.
    if (!noRoomFor.empty())
        ShowMessage(NoRoomMessage(noRoomFor, bought));
    return Purchase::DONE;
}

std::string Supplier::NoRoomMessage(const std::string& material, int bought)
{
    // The limit is written into the text, so the assert stops the two from drifting apart.
    static_assert(kMaxStoredCount == 65535, "the message names the limit");
    std::string text = "Sorry, your storehouse holds at most 65535 of each material";
    if (bought > 0)
        return text + ", so you bought only " + std::to_string(bought) + " " + material + ".";
    return text + " and has no room for more " + material + ".";
}

std::string Supplier::KeepTicketMessage(int travelMode, bool lessWouldDo)
{
    // For example, lessWouldDo gives "Keep $300 for your ... ticket, please: order less.", with
    // the amount taken from TravelTicket.
    return "Keep $" + std::to_string(TravelTicket(travelMode)) + " for your " + TravelName(travelMode) +
           " ticket, please: " +
           (lessWouldDo ? "order less." : "you have nothing to spare for more now.");
}

void Supplier::ShowMessage(const std::string& text)
{
    mMessageShown = true;
    mMessage = text;
    // The blocker is added before the OK button, which the constructor gave the answer layer.
    AddControl(mBlocker);
    AddControl(mMessageOk);
}

void Supplier::CloseMessage()
{
    // Does nothing when no message is up.
    if (mMessageShown)
        HideMessage();
}

void Supplier::HideMessage()
{
    RemoveControl(mBlocker);
    RemoveControl(mMessageOk);
    mMessageShown = false;
    mMessage.clear();
}

void Supplier::Scroll(int id, double position)
{
    if (id == ID_ITEM_BAR) {
        // Snaps to whole rows; r = 420 means row 2, so mPageStart = 2 * 6 = 12.
        const int r = Snap(position, kRow, mItemBar->mMaxValue);
        mItemBar->SetValue(r);
        mItemScroll = r;
        mPageStart = r / kRow * kColumns;
        RefreshOffers();
    } else if (id == ID_ORDER_BAR) {
        ScrollOrder(position);
    }
}

void Supplier::ScrollbarPressed(int id, double value)
{
    TradePanel::ScrollbarPressed(id, value);
    // Prices stay hidden while the thumb is dragged; RefreshOffers, called from Scroll on release,
    // shows them again.
    if (id == ID_ITEM_BAR)
        mPricesShown = false;
}

void Supplier::ButtonDepress(int id)
{
    GameApp* app = mOwner->mApp;
    app->PlaySample(SE_UI_CLICK);
    if (id == ID_EXIT) {
        StartSlideOut();
        if (HasTutor())
            mOwner->TutorPassEvent(ID_EXIT);
    } else if (id == ID_MESSAGE_OK) {
        HideMessage();
    } else if (id >= 0 && id < kSlots) {
        TradeSlot& slot = mSlots[size_t(id)];
        OrderFromSlot(id, FieldValue(slot));
        // The field is emptied after the order so the same amount is not ordered again.
        slot.field->SetText("", true);
    } else if (!AddToField(id)) {
        RemoveButton(id);
    }
}

void Supplier::Draw(Graphics* g)
{
    GameApp* app = mOwner->mApp;
    const PlayerProfile& profile = *mOwner->mProfile;
    g->Translate(mX, mY);
    const Color white(255, 255, 255, mSlide);
    g->SetColor(white);
    g->SetColorizeImages(true);
    g->DrawImage(GM_BG_SUPPLIER, 0, 0);
    g->DrawImage(GM_NAME_SUPPLIER, GetCenteredX(ImageWidth(GM_NAME_SUPPLIER)), 0);
    g->DrawImage(GM_SUP_BG1, 63, 57);
    mExit->DrawIfVisible(g);

    // Clips the grid so cards scrolled past its edges are not drawn.
    g->SetClipRect(77, 105, 732, 420);
    g->SetFont(FONT_T14);
    const int cardWidth = ImageWidth(GM_SUP_ITEM_BG);
    for (size_t k = 0; k < mMaterials.size(); ++k) {
        const int x = 90 + kColumnStep * int(k % kColumns);
        // Cards sit at fixed rows shifted up by the scroll, so each row step of 210 moves the grid
        // by exactly one card row.
        const int y = 105 + kRow * int(k / kColumns) - mItemScroll;
        g->DrawImage(GM_SUP_ITEM_BG, x, y);
        const SourceRecord& source = app->sourceTable.at(mMaterials[k]);
        g->DrawImage(ResourceImageById(ResourceIdByName(source.Img.c_str())), x + 10, y + 10);
        g->SetColor(WithAlpha(kInk, mSlide));
        g->DrawWrappedTextAt(source.Name, x, y + 87, cardWidth, 13, 0);
        const auto held = profile.materials.find(mMaterials[k]);
        g->DrawWrappedTextAt(StrFormat("x%d", held == profile.materials.end() ? 0 : held->second), x, y + 20,
                             cardWidth - 10, 13, 1);
        g->SetColor(white);
    }

    for (const TradeSlot& slot : mSlots) {
        if (!slot.active)
            continue;
        const int c = slot.index % kColumns;
        const int r = slot.index / kColumns;
        DrawSlotButtons(g, slot);
        // While prices are hidden, only the slot buttons are drawn.
        if (!mPricesShown)
            continue;
        g->SetFont(FONT_S14);
        g->SetColor(WithAlpha(kInk, mSlide));
        g->DrawWrappedTextAt(StrFormat("$%d/One", slot.unitPrice), 90 + kColumnStep * c, 225 + kRow * r, cardWidth,
                             13, 0);
        g->DrawWrappedTextAt(StrFormat("Total $%lld", static_cast<long long>(slot.lineTotal)), 90 + kColumnStep * c,
                             292 + kRow * r, cardWidth, 13, 0);
        g->SetColor(white);
    }
    g->ClearClipRect();
    mItemBar->DrawIfVisible(g);
    for (ButtonWidget* button : mRemove)
        button->DrawIfVisible(g);
    DrawPasteNote(g);

    // Drawn last so the dimmed screen and the hint cover everything else.
    if (mMessageShown) {
        g->SetColor(Color(0, 0, 0, 128));
        g->FillRect(0, 0, mOwner->mWidth, mOwner->mHeight);
        const int hintX = GetCenteredX(ImageWidth(GM_HINT_BG));
        g->SetColor(white);
        g->DrawImage(GM_HINT_BG, hintX, 200);
        g->SetFont(FONT_S16);
        g->SetColor(Color::White);
        g->DrawWrappedTextAt(mMessage, hintX + 40, 250, ImageWidth(GM_HINT_BG) - 80, 20, -1);
        mMessageOk->DrawIfVisible(g);
    }
    // Colourising and the translation are undone for whatever draws next.
    g->SetColorizeImages(false);
    g->Translate(-mX, -mY);
}

} // namespace Quor
