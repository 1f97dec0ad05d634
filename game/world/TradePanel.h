// What the cellar and the supplier share: a full-screen place that slides in over the country
// screen, trade slots (a quantity field with an add, a +10 and a +50 button), an order with two
// remove buttons, scrollbars snapped to whole columns or rows, the rules of the quantity fields
// with the note on a paste they refused, and the way back to the country.
#pragma once

#include "game/world/GamePanel.h"
#include "widgets/ButtonListener.h"
#include "widgets/EditListener.h"
#include "widgets/ScrollListener.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace Quor {

class ButtonWidget;
class EditWidget;
class Image;
class ScrollbarWidget;

class TradePanel : public GamePanel, public ButtonListener, public EditListener, public ScrollListener {
public:
    enum {
        ID_ITEM_BAR = 1,    // the offers or the stock
        ID_ORDER_BAR = 2,
        ID_EXIT = 999,
        ID_FIELD = 1000,    // + slot
        ID_REMOVE = 20000,  // + order key
        ID_ADD10 = 31000,   // + slot
        ID_ADD50 = 32000,   // + slot
    };
    static constexpr int kRemoveKeys = 100;     // remove buttons exist for keys 0-99
    static constexpr int kOrderRow = 210;       // pixels per row of the order list
    static constexpr int kFieldChars = 4;       // what typing or a paste may put into a quantity field
    static constexpr int kMaxFieldSum = 999999; // what +10 and +50 may raise a field to
    static constexpr double kSlideSpeed = 300.0;

    struct TradeSlot {
        int index = 0;
        int item = -1;  // material id or stock index; -1 empty
        int unitPrice = 0;
        int64_t lineTotal = 0;
        EditWidget* field = nullptr;  // owned through the panel
        ButtonWidget* add = nullptr;
        ButtonWidget* add10 = nullptr;
        ButtonWidget* add50 = nullptr;
        bool active = false;
    };
    struct OrderLine {
        int key = 0;  // material id or stock index
        int quantity = 0;
        int unitPrice = 0;
        int64_t total = 0;
    };

    // Stops the music; the panel starts sliding in.
    TradePanel(GamePhase* owner, int country);
    // Starts the country's music again unless the program is closing; the controls go with the
    // panel.
    ~TradePanel() override;

    // The line totals when they are due, then the slide.
    void Tick(double dt) override;
    void FadeInDone() override;
    // Back to the country screen; the game screen frees the panel.
    void FadeOutDone() override;
    void ButtonMouseEnter(int id) override;
    void ButtonMouseLeave(int id) override;
    // Whether a quantity field takes keys: in the tutorial only a slot its step opens does.
    bool AllowKey(int id, int key) override;
    // Enter does what the slot's "+" does, Tab moves the focus to the next filled slot; in the
    // tutorial Tab keeps the focus among the slots its step opens.
    void ActOnKey(int id, int key) override;
    // Digits only, in a slot the tutorial's step opens (a paste with any other character is
    // refused whole).
    bool AllowChar(int id, char c) override;
    // The one rule of what a quantity field may come to hold, whichever key, paste or undo
    // brings it: digits alone (IsQuantityText); nothing new in a field the tutorial's step leaves under its
    // blockers; in the field a tutorial typing step opens, its digit alone (see
    // TutorAllowsText).
    bool AllowText(int id, const std::string& text) override;
    // A paste a reachable field refused for what it is, not a whole number or one longer than
    // the field holds, is noted by the field (the tutorial's own refusals say nothing here: its
    // step says what to type).
    void PasteRefused(int id, const std::string& pasted, const std::string& text) override;
    // The notes on a refused paste; the field keeps what it held.
    static constexpr const char* kPasteNotANumber =
        "That paste was not taken: a quantity is a whole number, written in digits alone (such as 25).";
    static constexpr const char* kPasteTooLong = "That paste was not taken: a quantity has at most 4 digits.";
    // Whether a text is what a quantity field may hold: digits alone (or nothing).
    static bool IsQuantityText(const std::string& text);
    // A change taken makes the totals due and the paste note go; the digit a tutorial typing step asks for, typed into
    // the field it opens, passes the step's event and drops the focus.
    void ActOnEdit(int id, const std::string& text) override;
    // Stores the snapped position only (the scrollbar's own report).
    void ScrollPosition(int id, double value) override;
    void ScrollbarReleased(int id, double value) override;
    void ScrollbarPressed(int id, double value) override;
    void ScrollArrowStep(int id, double value) override;
    // The quantity field of the focus slot loses the focus (the head-up display asks).
    void FocusLost() override;

    // Orders a quantity of a slot's item and trades it at once.
    virtual void AddToOrder(int slot, int quantity) = 0;
    // Orders the quantity as the slot's add button or Enter does; a tutorial hears the slot's id
    // only when the trade went through, so a step that asks for a purchase or a sale passes on
    // nothing less.
    void OrderFromSlot(int slot, int quantity);
    // Whether a click could reach the slot: always without a tutorial; in the tutorial when its
    // step opens the slot's field or its add button.
    bool SlotReachable(const TradeSlot& slot) const;
    // The digit the tutorial's current step asks to be typed (at the step that asks for it and
    // the step that then trades it), as its script says; 0 otherwise.
    char StepDigit() const;
    // The slot of the current typing step (see StepDigit): the one whose field the step asking for
    // the digit opens, or whose add button the step trading it opens; null at any other step.
    const TradeSlot* TypingStepSlot() const;
    // Moves the item strip (id 1) or the order list (id 2) to a snapped position and refreshes.
    virtual void Scroll(int id, double position) = 0;
    virtual void UpdateLineTotals() = 0;

    // The integer in a slot's quantity field; 0 for an empty or unreadable text.
    static int FieldValue(const TradeSlot& slot);
    // The position clamped to 0 .. max(0, maximum), then snapped to the nearest multiple of the
    // unit (half a unit rounds down).
    static int Snap(double position, int unit, double maximum);
    // The price as an int: truncated toward zero, held to 0 .. the int maximum.
    static int ClampPrice(double price);

    int mCountry;
    std::vector<TradeSlot> mSlots;
    std::map<int, OrderLine> mOrder;  // by key
    int64_t mOrderTotal = 0;
    ButtonWidget* mExit = nullptr;
    ButtonWidget* mRemove[2] = {};
    ScrollbarWidget* mItemBar = nullptr;
    ScrollbarWidget* mOrderBar = nullptr;
    int mItemScroll = 0;   // pixels
    int mOrderScroll = 0;  // pixels
    int mOrderFirstRow = 0;
    int mFocusSlot = 0;
    int mLastFilled = -1;
    int mSlide = 254;  // also the alpha the panel is drawn with
    bool mSlidingIn = true;
    bool mSlidingOut = false;
    bool mTotalsDue = true;
    std::string mPasteNote;  // the note on a refused paste; empty for none
    int mPasteNoteSlot = -1; // the slot whose field refused it

protected:
    // The slot's field at (x + fieldDx, y), its add button at (x + 60, y), +10 at (x, y + 26)
    // and +50 at (x + 45, y + 26); nothing of it is in the tree yet.
    TradeSlot MakeSlot(int index, int x, int y, int fieldDx, Image* addDown);
    // A scrollbar with hidden arrows, a page and a step of one unit, in the tree.
    ScrollbarWidget* MakeBar(int id, bool horizontal, const int place[4], Image* const thumb[3],
                             Image* const arrows[6], int unit);
    void MakeRemoveButtons(int x);
    // Puts the slot's widgets into the tree or takes them out (emptying the field).
    void ShowSlot(TradeSlot& slot, bool shown);
    // Marks slot s as filled and hands the focus on when the focus slot lies past it.
    void FillSlot(TradeSlot& slot);
    // The slot's field takes the focus; in the tutorial, when the step leaves that slot under its
    // blockers, the slot it opens does.
    void GiveFocus(int slot);
    // +10 and +50; true when the id was one of them.
    bool AddToField(int id);
    // The remove buttons; true when the id was one of them.
    bool RemoveButton(int id);
    // The rule of the field a tutorial typing step opens, judged on the text it would hold: the
    // step's digit is taken, and then stays; anything else is refused (but emptying a field that
    // held something else), so that the step trades the amount it asks for and no other. True
    // for every other field.
    bool TutorAllowsText(const TradeSlot& slot, const std::string& text) const;
    void SumOrder();
    // The order scrollbar's maximum from the number of entries (0 when not above one row),
    // placed again.
    void ResizeOrderBar();
    void SetOrderBarMaximum(double maximum);
    void RefreshOrderList();
    // Empties the order and its list, scrollbar and total.
    void ClearOrder();
    void ScrollOrder(double position);
    void StartSlideOut();
    bool HasTutor() const;
    void DrawSlotButtons(Graphics* g, const TradeSlot& slot);
    // The paste note, over the card above its field; drawn last, unclipped.
    void DrawPasteNote(Graphics* g);
    void ClearPasteNote();

    int mRemoveX = 0;
    int mOrderBarX = 0;
};

} // namespace Quor
