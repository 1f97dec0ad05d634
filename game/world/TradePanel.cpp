/*
 * Gives a trading panel, whether cellar or supplier, its slots, its order list and its slide on
 * and off the screen. Each slot pairs a quantity field with "+", "+10" and "+50" buttons; those
 * buttons and typing change the field and set mTotalsDue, and Tick then calls the subclass's
 * UpdateLineTotals. "+" or Enter leads through OrderFromSlot to the subclass's AddToOrder; orders
 * live in mOrder, keyed by item, with two remove buttons that follow the order bar. Every key,
 * text change and paste into a field is screened to digits and, in the tutorial, to the slot and
 * digit the current step opens. Sliding out ends in FadeOutDone, which closes the panel.
 */
#include "game/world/TradePanel.h"

#include "app/Common.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/MusicTrackList.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/CountryMap.h"
#include "game/world/GamePhase.h"
#include "graphics/Color.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/ScrollbuttonWidget.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace Quor {

namespace {

// Tab and Enter as they reach ActOnKey, by their character codes.
constexpr int kKeyTab = 9;
constexpr int kKeyEnter = 13;
constexpr int kFieldWidth = 53;
constexpr int kFieldHeight = 20;
constexpr int kButtonRowDy = 26;
constexpr int kAddDx = 60;
constexpr int kAdd50Dx = 45;
// The y of each remove button, one for each of the two order rows shown.
constexpr int kRemoveY[2] = {80, 290};
constexpr int kOrderBarY = 60;
constexpr int kOrderBarHeight = 390;
constexpr int kBarThickness = 21;

} // namespace

TradePanel::TradePanel(GamePhase* owner, int country) : GamePanel(owner), mCountry(country)
{
    // Music stops for the shop; the destructor brings back the country's music.
    owner->mApp->musicTracks->StopAll();
    mExit = MakeImageButton(ID_EXIT, this, GM_BTN_EXIT, GM_BTN_EXIT_O, GM_BTN_EXIT_C,
                            owner->mWidth - ImageWidth(GM_BTN_EXIT), 506);
    mFadeAlpha = 255;
}

TradePanel::~TradePanel()
{
    GameApp* app = mOwner->mApp;
    // No music is started while the app is shutting down.
    if (!app->mShutdown)
        app->PlayCountryMusic(mCountry);
}

int TradePanel::FieldValue(const TradeSlot& slot)
{
    int value = 0;
    StringToInt(slot.field->mString, &value);
    return value;
}

// Example with unit 210: 320 leaves 110, which is above 105, so 420; 315 leaves exactly 105 and
// stays at 210. NaN fails the >= test and becomes 0, and a negative maximum makes the top 0.
int TradePanel::Snap(double position, int unit, double maximum)
{
    // NaN and anything outside the bar's range land on its ends first.
    const double top = std::max(0.0, maximum);
    double clamped = position >= 0.0 ? position : 0.0;
    if (clamped > top)
        clamped = top;
    const int whole = int(clamped);
    int snapped = whole / unit * unit;
    if (whole % unit > unit / 2)
        snapped += unit;
    return snapped;
}

int TradePanel::ClampPrice(double price)
{
    // NaN, zero and negatives all fail this test and give 0.
    if (!(price > 0.0))
        return 0;
    // Anything at or above INT_MAX is held there rather than converted out of range.
    if (price >= double(INT_MAX))
        return INT_MAX;
    return int(price);
}

TradePanel::TradeSlot TradePanel::MakeSlot(int index, int x, int y, int fieldDx, Image* addDown)
{
    TradeSlot slot;
    slot.index = index;
    // Ids by range: field ID_FIELD + index, "+" the bare index, "+10" ID_ADD10 + index, "+50"
    // ID_ADD50 + index; ButtonDepress, AddToField and the Allow methods decode these same ranges.
    slot.field = new EditWidget(ID_FIELD + index, this);
    slot.field->SetFont(FONT_S15);
    slot.field->SetColor(EditWidget::COLOR_BKG, Color::White);
    slot.field->SetColor(EditWidget::COLOR_OUTLINE, Color::Black);
    slot.field->SetColor(EditWidget::COLOR_TEXT, Color::Black);
    slot.field->mMaxChars = kFieldChars;
    slot.field->Resize(x + fieldDx, y, kFieldWidth, kFieldHeight);
    slot.add = MakeImageButton(index, this, BTN_ADD, BTN_ADD_O, addDown, x + kAddDx, y);
    slot.add10 = MakeImageButton(ID_ADD10 + index, this, BTN_ADD10, BTN_ADD10_O, BTN_ADD10_C, x, y + kButtonRowDy);
    slot.add50 =
        MakeImageButton(ID_ADD50 + index, this, BTN_ADD50, BTN_ADD50_O, BTN_ADD50_C, x + kAdd50Dx, y + kButtonRowDy);
    // Taken but not shown; ShowSlot adds and removes them as the slot is filled or cleared.
    for (Widget* w : {static_cast<Widget*>(slot.field), static_cast<Widget*>(slot.add),
                      static_cast<Widget*>(slot.add10), static_cast<Widget*>(slot.add50)})
        TakeControl(w);
    return slot;
}

ScrollbarWidget* TradePanel::MakeBar(int id, bool horizontal, const int place[4], Image* const thumb[3],
                                     Image* const arrows[6], int unit)
{
    auto* bar = new ScrollbarWidget(id, this);
    bar->SetHorizontal(horizontal);
    bar->SetThumbImages(thumb[0], thumb[1], thumb[2]);
    // The first three arrow images dress the up button, the last three the down button.
    ScrollbuttonWidget* ends[2] = {bar->mUpButton, bar->mDownButton};
    for (int i = 0; i < 2; ++i) {
        ends[i]->mButtonImage = arrows[3 * i];
        ends[i]->mOverImage = arrows[3 * i + 1];
        ends[i]->mDownImage = arrows[3 * i + 2];
    }
    bar->SetInvisibleArrows();
    // Page and arrow steps are one unit, so every step moves exactly one row.
    bar->SetPageSize(unit);
    bar->SetArrowStep(unit);
    bar->ResizeScrollbar(place[0], place[1], place[2], place[3]);
    AddControl(bar);
    return bar;
}

void TradePanel::MakeRemoveButtons(int x)
{
    mRemoveX = x;
    for (int i = 0; i < 2; ++i) {
        // Both buttons share ID_REMOVE until RefreshOrderList gives each one its line's key.
        mRemove[i] = MakeImageButton(ID_REMOVE, this, BTN_X, BTN_X_O, BTN_X_C, x, kRemoveY[i]);
        mRemove[i]->SetVisible(false);
        TakeControl(mRemove[i]);
    }
}

void TradePanel::ShowSlot(TradeSlot& slot, bool shown)
{
    for (Widget* w : {static_cast<Widget*>(slot.add), static_cast<Widget*>(slot.add10),
                      static_cast<Widget*>(slot.add50), static_cast<Widget*>(slot.field)}) {
        if (shown)
            AddControl(w);
        else
            RemoveControl(w);
    }
    // A hidden slot is emptied and loses any paste note attached to it.
    if (!shown) {
        if (mPasteNoteSlot == slot.index)
            ClearPasteNote();
        slot.active = false;
        slot.item = -1;
        slot.field->SetText("", true);
    }
}

void TradePanel::FillSlot(TradeSlot& slot)
{
    slot.active = true;
    ShowSlot(slot, true);
    // RefreshOffers fills from slot 0 upward, so this ends as the highest filled index, which
    // bounds Tab's cycle.
    mLastFilled = slot.index;
    // Filling slot 0 first brings the focus back to it whenever it had moved further on.
    if (mFocusSlot > slot.index)
        mFocusSlot = slot.index;
    GiveFocus(mFocusSlot);
}

void TradePanel::GiveFocus(int slot)
{
    if (slot < 0 || slot >= int(mSlots.size()))
        return;
    // In the tutorial the keys go where a click may: a slot under the step's blockers hands the
    // focus to the one the step opens (the offers shown again after a refused order would else
    // take it to the first slot, and a smaller number typed at once would go nowhere).
    if (!SlotReachable(mSlots[size_t(slot)]))
        for (const TradeSlot& open : mSlots)
            if (SlotReachable(open)) {
                slot = open.index;
                mFocusSlot = slot;
                break;
            }
    EditWidget* field = mSlots[size_t(slot)].field;
    // The field's own GotFocus runs even when there is no widget manager.
    if (WidgetManager* manager = mOwner->mApp->mWidgetManager)
        manager->SetFocus(field);
    field->GotFocus();
}

void TradePanel::FocusLost()
{
    if (mFocusSlot >= 0 && mFocusSlot < int(mSlots.size()))
        mSlots[size_t(mFocusSlot)].field->LostFocus();
}

bool TradePanel::AddToField(int id)
{
    int step = 0;
    int slot = -1;
    // Only "+10" and "+50" ids are handled; false lets ButtonDepress try the id as a remove
    // button.
    if (id >= ID_ADD10 && id < ID_ADD10 + int(mSlots.size())) {
        step = 10;
        slot = id - ID_ADD10;
    } else if (id >= ID_ADD50 && id < ID_ADD50 + int(mSlots.size())) {
        step = 50;
        slot = id - ID_ADD50;
    } else {
        return false;
    }
    TradeSlot& s = mSlots[size_t(slot)];
    ClearPasteNote();
    // The field a tutorial typing step opens holds the amount the step asks for.
    if (TypingStepSlot() == &s)
        return true;
    // The field's number plus the step, held between 0 and kMaxFieldSum: "20" with "+50" becomes
    // "70".
    const int64_t sum = std::clamp<int64_t>(int64_t(FieldValue(s)) + step, 0, kMaxFieldSum);
    s.field->SetText(std::to_string(sum), true);
    if (WidgetManager* manager = mOwner->mApp->mWidgetManager)
        manager->SetFocus(s.field);
    s.field->GotFocus();
    mTotalsDue = true;
    return true;
}

bool TradePanel::RemoveButton(int id)
{
    if (id < ID_REMOVE || id >= ID_REMOVE + kRemoveKeys)
        return id >= ID_REMOVE && id < ID_ADD10;  // other remove ids do nothing
    // The remove id carries the line's key; a key no longer in the order changes nothing.
    if (mOrder.erase(id - ID_REMOVE) == 0)
        return true;
    SumOrder();
    const int count = int(mOrder.size());
    // Keeps two rows in view: with three lines scrolled to row 1, removing one leaves 2, so the
    // first row drops to 0.
    if (mOrderFirstRow > count - 2) {
        mOrderFirstRow = count - 2;
        if (mOrderFirstRow < 0)
            mOrderFirstRow = 0;
        mOrderBar->SetValue(mOrderFirstRow * kOrderRow);
        mOrderScroll = mOrderFirstRow * kOrderRow;
    }
    ResizeOrderBar();
    RefreshOrderList();
    return true;
}

bool TradePanel::SlotReachable(const TradeSlot& slot) const
{
    // Outside the tutorial every slot counts as reachable, even an empty one.
    GamePanel* tutor = mOwner->mPanels[PANEL_TUTOR];
    if (tutor == nullptr)
        return true;
    const Widget* field = slot.field;
    const Widget* add = slot.add;
    // In the tutorial a slot needs an offer and either its field or its "+" button inside what the
    // step opens.
    return slot.active && (tutor->TutorOpens(Rect(field->mX, field->mY, field->mWidth, field->mHeight)) ||
                           tutor->TutorOpens(Rect(add->mX, add->mY, add->mWidth, add->mHeight)));
}

char TradePanel::StepDigit() const
{
    const GamePanel* tutor = mOwner->mPanels[PANEL_TUTOR];
    // 0 means the current step asks for no digit.
    return tutor != nullptr ? tutor->TutorDigit() : 0;
}

const TradePanel::TradeSlot* TradePanel::TypingStepSlot() const
{
    // The first reachable slot is the one the typing step opened.
    if (!HasTutor() || StepDigit() == 0)
        return nullptr;
    // The step that asks for the digit opens the field, the step that trades it the add button.
    for (const TradeSlot& slot : mSlots)
        if (SlotReachable(slot))
            return &slot;
    return nullptr;
}

bool TradePanel::TutorAllowsText(const TradeSlot& slot, const std::string& text) const
{
    // Only the field the step opens is held to the step's digit. Any other field that comes here
    // is open too (AllowText turned away the ones under the step's blockers, though one may still
    // hold the focus): it takes digits as ever.
    const TradeSlot* opened = TypingStepSlot();
    if (opened != &slot)
        return true;
    const char digit = StepDigit();
    const std::string& held = slot.field->mString;
    // Example with digit '5': a field holding "5" takes no change; a field holding "12" may become
    // "5" or "", but not "3".
    if (held == std::string(1, digit))
        return false;  // the digit stays to the trade
    if (text != std::string(1, digit))
        return text.empty();  // what stood there before the step may go, nothing else may come
    return true;
}

bool TradePanel::AllowChar(int id, char c)
{
    // Edits in anything but a slot's field pass untouched.
    if (id < ID_FIELD || id >= ID_FIELD + int(mSlots.size()))
        return true;
    // A key does only what a click may: a field the tutorial's step leaves under its blockers
    // takes nothing, though it kept the focus.
    return SlotReachable(mSlots[size_t(id - ID_FIELD)]) && IsQuantityText(std::string(1, c));
}

bool TradePanel::AllowText(int id, const std::string& text)
{
    if (id < ID_FIELD || id >= ID_FIELD + int(mSlots.size()))
        return true;
    const TradeSlot& slot = mSlots[size_t(id - ID_FIELD)];
    if (!SlotReachable(slot))
        return false;
    return IsQuantityText(text) && TutorAllowsText(slot, text);
}

bool TradePanel::IsQuantityText(const std::string& text)
{
    // An empty text passes, so a field may always be cleared.
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void TradePanel::PasteRefused(int id, const std::string& pasted, const std::string& text)
{
    if (id < ID_FIELD || id >= ID_FIELD + int(mSlots.size()))
        return;
    const TradeSlot& slot = mSlots[size_t(id - ID_FIELD)];
    ClearPasteNote();
    if (!SlotReachable(slot))
        return;
    static_assert(kFieldChars == 4, "the note names the field's length");
    // Non-digits are reported before length; digits that fit yet were refused leave no note.
    if (!IsQuantityText(pasted))
        mPasteNote = kPasteNotANumber;
    else if (int(text.size()) > kFieldChars)
        mPasteNote = kPasteTooLong;
    else
        return;
    // The note is tied to the slot, so hiding that slot clears it.
    mPasteNoteSlot = slot.index;
    SetDirty();
}

void TradePanel::ClearPasteNote()
{
    if (mPasteNote.empty())
        return;
    mPasteNote.clear();
    mPasteNoteSlot = -1;
    SetDirty();
}

void TradePanel::ActOnEdit(int id, const std::string& text)
{
    if (id < ID_FIELD || id >= ID_FIELD + int(mSlots.size()))
        return;
    // Any edit marks the totals for the next Tick, which keeps UpdateLineTotals to once per tick.
    mTotalsDue = true;
    ClearPasteNote();
    const TradeSlot& slot = mSlots[size_t(id - ID_FIELD)];
    const char digit = StepDigit();
    // The step advances only when the opened field holds exactly the step's digit.
    if (TypingStepSlot() != &slot || text != std::string(1, digit))
        return;
    mOwner->TutorTyped(digit);
    slot.field->LostFocus();
}

void TradePanel::OrderFromSlot(int slot, int quantity)
{
    // The tutorial step passes only if AddToOrder changed the money, that is, if a purchase went
    // through.
    const int64_t money = mOwner->mProfile->money;
    ClearPasteNote();
    AddToOrder(slot, quantity);
    if (mOwner->mProfile->money != money && HasTutor())
        mOwner->TutorPassEvent(slot);
}

bool TradePanel::AllowKey(int id, int key)
{
    (void)key;
    // Keys for anything but a slot's field pass untouched.
    if (id < ID_FIELD || id >= ID_FIELD + int(mSlots.size()))
        return true;
    return SlotReachable(mSlots[size_t(id - ID_FIELD)]);
}

void TradePanel::ActOnKey(int id, int key)
{
    if (id < ID_FIELD || id >= ID_FIELD + int(mSlots.size()))
        return;
    switch (key) {
    case kKeyEnter:
        // The slot's "+", with its sound and what it leaves in the field.
        ButtonDepress(id - ID_FIELD);
        break;
    case kKeyTab: {
        // The next filled slot a click could reach; in the tutorial the focus stays in what the
        // step opens.
        int next = mFocusSlot;
        // At most mLastFilled + 1 tries, wrapping to 0 after the last filled slot: with focus on 3
        // and mLastFilled 4, slot 4 is tried, then 0.
        for (int tries = 0; tries <= mLastFilled && tries < int(mSlots.size()); ++tries) {
            next = next <= -1 || next >= mLastFilled ? 0 : next + 1;
            if (SlotReachable(mSlots[size_t(next)]))
                break;
        }
        // The focus moves only when a reachable slot was found; otherwise it stays where it was.
        if (next >= 0 && next < int(mSlots.size()) && SlotReachable(mSlots[size_t(next)])) {
            mFocusSlot = next;
            GiveFocus(mFocusSlot);
        }
        break;
    }
    default:
        break;
    }
}

void TradePanel::SumOrder()
{
    mOrderTotal = 0;
    for (const auto& [key, line] : mOrder)
        mOrderTotal += line.total;
}

void TradePanel::SetOrderBarMaximum(double maximum)
{
    mOrderBar->SetMaxValue(maximum);
    mOrderBar->ResizeScrollbar(mOrderBarX, kOrderBarY, kBarThickness, kOrderBarHeight);
}

void TradePanel::ResizeOrderBar()
{
    // Two lines give kOrderRow, which is not above kOrderRow, so 0; three lines give 2 *
    // kOrderRow.
    const int maximum = (int(mOrder.size()) - 1) * kOrderRow;
    SetOrderBarMaximum(maximum > kOrderRow ? maximum : 0);
}

void TradePanel::RefreshOrderList()
{
    for (ButtonWidget* button : mRemove) {
        RemoveControl(button);
        button->SetVisible(false);
    }
    int row = 0;
    int shown = 0;
    // mOrder is ordered by key, so rows run in key order; the first mOrderFirstRow are skipped and
    // at most two get a remove button carrying their key.
    for (const auto& [key, line] : mOrder) {
        if (row++ < mOrderFirstRow)
            continue;
        if (shown == 2)
            break;
        ButtonWidget* button = mRemove[shown++];
        button->mId = ID_REMOVE + key;
        AddControl(button);
        button->SetVisible(true);
    }
}

void TradePanel::ClearOrder()
{
    mOrder.clear();
    // The order is emptied first, so the bar's maximum becomes 0 and every remove button is
    // hidden.
    ResizeOrderBar();
    RefreshOrderList();
    mOrderFirstRow = 0;
    mOrderScroll = 0;
    mTotalsDue = true;
    mOrderTotal = 0;
}

void TradePanel::ScrollOrder(double position)
{
    const int r = Snap(position, kOrderRow, mOrderBar->mMaxValue);
    mOrderBar->SetValue(r);
    mOrderScroll = r;
    // The first row is held between 0 and the line count minus 2, so two rows stay filled where
    // there are enough lines.
    mOrderFirstRow = std::max(0, std::min(r / kOrderRow, int(mOrder.size()) - 2));
    RefreshOrderList();
}

void TradePanel::ScrollPosition(int id, double value)
{
    // While dragging, only the offsets move; the release goes through Scroll, which refills the
    // lists.
    if (id == ID_ITEM_BAR)
        mItemScroll = Snap(value, int(mItemBar->mPageSize), mItemBar->mMaxValue);
    else if (id == ID_ORDER_BAR)
        mOrderScroll = Snap(value, kOrderRow, mOrderBar->mMaxValue);
}

void TradePanel::ScrollbarReleased(int id, double value)
{
    Scroll(id, value);
}

void TradePanel::ScrollbarPressed(int id, double value)
{
    (void)id;
    (void)value;
    mOwner->mApp->PlaySample(SE_UI_CLICK);
}

void TradePanel::ScrollArrowStep(int id, double value)
{
    Scroll(id, value);
}

void TradePanel::Tick(double dt)
{
    if (mTotalsDue) {
        mTotalsDue = false;
        UpdateLineTotals();
    }
    const int width = mOwner->mWidth;
    if (mSlidingIn && mSlide < 255) {
        // mSlide runs from 0 to 255 as the x runs from -width to 0: with a width of 1000 and
        // mSlide 128, 128 * 1000 / 255 = 501, so x is -499.
        mSlide = int(mSlide + dt * kSlideSpeed);
        Move(mSlide * width / 255 - width, 0);
        if (mSlide >= 255) {
            mSlide = 255;
            Move(0, 0);
            mSlidingIn = false;
            FadeInDone();
        }
    } else if (mSlidingOut && mSlide > 0) {
        mSlide = int(mSlide - dt * kSlideSpeed);
        // Sliding out mirrors this and leaves by the right edge.
        Move(width - mSlide * width / 255, 0);
        if (mSlide <= 0) {
            mSlide = 0;
            Move(width, 0);
            mSlidingOut = false;
            FadeOutDone();
        }
    }
}

void TradePanel::FadeInDone()
{
    mSlide = 255;
    mOwner->mApp->PlaySample(SE_SHOP);
}

void TradePanel::FadeOutDone()
{
    // The country map comes back, then whichever panel slot holds this panel is closed.
    if (auto* map = dynamic_cast<CountryMap*>(mOwner->mPanels[PANEL_COUNTRY_MAP]))
        map->ShowAgain();
    for (int id : {PANEL_CELLAR, PANEL_SUPPLIER})
        if (mOwner->mPanels[id] == this)
            mOwner->ClosePanel(id);
}

void TradePanel::StartSlideOut()
{
    // Starting at 1, just above the 0 Tick requires, the first Tick with any time passed reaches
    // 0, moves the panel off and runs FadeOutDone.
    mSlide = 1;
    mSlidingIn = false;
    mSlidingOut = true;
}

bool TradePanel::HasTutor() const
{
    return mOwner->mPanels[PANEL_TUTOR] != nullptr;
}

void TradePanel::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mOwner->mApp, mOwner);
}

void TradePanel::ButtonMouseLeave(int id)
{
    (void)id;
    mOwner->ShowFinger(false);
}

void TradePanel::DrawPasteNote(Graphics* g)
{
    // Nothing is drawn without a note, a valid slot or the font.
    if (mPasteNote.empty() || mPasteNoteSlot < 0 || mPasteNoteSlot >= int(mSlots.size()) || FONT_S14 == nullptr)
        return;
    const EditWidget* field = mSlots[size_t(mPasteNoteSlot)].field;
    constexpr int kWidth = 220;
    constexpr int kLine = 18;
    g->SetFont(FONT_S14);
    const int height = g->GetWrappedTextHeight(mPasteNote, kWidth, kLine);
    // Above the field, held inside the screen.
    const int x = std::clamp(field->mX + field->mWidth / 2 - kWidth / 2, 10, mOwner->mWidth - kWidth - 10);
    const int y = std::max(10, field->mY - height - 14);
    // The backing fades with mSlide, drawn slightly translucent even when the panel is fully in.
    g->SetColor(Color(20, 10, 5, mSlide * 230 / 255));
    g->FillRect(x - 8, y - 6, kWidth + 16, height + 12);
    g->SetColor(Color(250, 236, 200, mSlide));
    g->DrawWrappedTextAt(mPasteNote, x, y + FONT_S14->GetAscent(), kWidth, kLine, -1);
}

void TradePanel::DrawSlotButtons(Graphics* g, const TradeSlot& slot)
{
    // The price background sits 5 pixels up and left of the field so that it frames it.
    g->DrawImage(GM_SUP_ITEM_PRICE, slot.field->mX - 5, slot.field->mY - 5);
    slot.add->DrawIfVisible(g);
    slot.add10->DrawIfVisible(g);
    slot.add50->DrawIfVisible(g);
}

} // namespace Quor
