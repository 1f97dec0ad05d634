// The supplier through the widget manager with recording stand-ins for the dialog, the head-up
// display and the tutorial: unit prices and their surcharge window, the purchase log, buying and
// its order of calls, the refused order, the page of seven materials, scroll snapping, the
// quantity fields in and out of the tutorial, leaving, and orders too large for the money.
#include "tests/game/world/TradeFixture.h"

#include "app/Common.h"
#include "game/shell/EffectList.h"
#include "game/shell/ProfileFile.h"
#include "game/shell/FXObject.h"
#include "game/shell/MusicTrackList.h"
#include "game/world/InfoPanel.h"
#include "game/shell/ResourceBinding.h"
#include "widgets/ButtonWidget.h"
#include "widgets/ScrollbarWidget.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

using namespace Quor;

namespace {

using namespace worldtest;

class SupplierTest : public TradeTest {};

TEST(SupplierPrice, UnitPriceFollowsTheFactorAndTheSurchargeTiers)
{
    struct Case {
        int price;
        int k;
        int bought;
        int expected;
    };
    const Case cases[] = {
        {10, 190, 0, 10},     {10, 190, 100, 10},  {10, 190, 101, 11},   {37, 183, 0, 40},
        {37, 183, 101, 44},   {37, 183, 500, 44},  {37, 183, 501, 46},   {37, 183, 1000, 46},
        {37, 183, 1001, 48},  {120, 125, 0, 122},  // the double 1.025 lies just below 1.025
        {0, 100, 5000, 0},    {-5, 100, 0, 0},     {INT_MAX, 199, 2000, INT_MAX},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Supplier::UnitPrice(c.price, Factor(c.k), c.bought), c.expected)
            << c.price << " at " << c.k << " after " << c.bought;
}

TEST(PurchaseLog, SameDayPurchasesMergeAndTheWindowEndsThirtyDaysBack)
{
    PlayerProfile p;
    p.AddPurchaseLogEntry(1, 1, 40);
    p.AddPurchaseLogEntry(1, 1, 2);
    p.AddPurchaseLogEntry(1, 2, 5);
    p.AddPurchaseLogEntry(7, 1, 9);
    const std::vector<PurchaseLogEntry> expected = {{1, 1, 42}, {1, 2, 5}, {7, 1, 9}};
    EXPECT_EQ(p.purchaseLog, expected);
    struct Case {
        int day;
        int count;
    };
    for (Case c : {Case{1, 47}, Case{31, 47}, Case{32, 5}, Case{33, 0}}) {
        p.day = c.day;
        EXPECT_EQ(p.CountRecentPurchases(1), c.count) << c.day;
    }
    // Quantities that would wrap a 32-bit sum stop at the int maximum, in the entry and the count.
    p.day = 5;
    p.AddPurchaseLogEntry(3, 5, INT_MAX);
    p.AddPurchaseLogEntry(3, 5, 10);
    p.AddPurchaseLogEntry(3, 4, INT_MAX);
    EXPECT_EQ(p.purchaseLog[3].quantity, INT_MAX);
    EXPECT_EQ(p.CountRecentPurchases(3), INT_MAX);
    p.AddSaleLogEntry(2, 5, INT_MAX);
    p.AddSaleLogEntry(2, 4, INT_MAX);
    EXPECT_EQ(p.CountRecentSales(2), INT_MAX);
}

TEST_F(SupplierTest, MoneyEqualToTheTotalBuysInTheOrderOfCalls)
{
    StartTrade();
    EnterTrade();
    Profile().buyFactor = Factor(183);  // material 1: (int)(8 x 1.083) = 8; material 7: 12
    Profile().money = 5 * 12;
    Profile().materials[7] = 3;
    Supplier* supplier = OpenSupplier();
    ASSERT_EQ(supplier->mSlots[1].item, 7);
    EXPECT_EQ(supplier->mSlots[1].unitPrice, 12);
    EXPECT_EQ(app->samples.back(), SE_SHOP);
    record.trace.clear();
    app->samples.clear();
    const size_t effectsBefore = mPhase->mEffects->mEffects.size();

    Type(supplier->mSlots[1].field, "5");
    Tick();
    EXPECT_EQ(supplier->mSlots[1].lineTotal, 60);
    Click(supplier->mSlots[1].add);

    const PlayerProfile& p = Profile();
    EXPECT_EQ(p.money, 0);
    EXPECT_EQ(p.materials.at(7), 8);
    EXPECT_EQ(p.purchaseLog, (std::vector<PurchaseLogEntry>{{7, 10, 5}}));
    EXPECT_EQ(p.materialStats.at(7), (ItemStatRecord{7, 12, 0}));
    EXPECT_EQ(Calls(), (Trace{"inventory", "targets", "unlocks -1", "factory status"}));
    EXPECT_EQ(Samples(), (std::vector<int>{SE_UI_CLICK, SE_UI_GET}));
    ASSERT_EQ(mPhase->mEffects->mEffects.size(), effectsBefore + 1);
    const FXObject* effect = mPhase->mEffects->mEffects.back().get();
    EXPECT_EQ(effect->mX, 440);
    EXPECT_EQ(effect->mY, 645);
    EXPECT_EQ(supplier->mSlots[1].field->mString, "");
    EXPECT_TRUE(supplier->mOrder.empty());
    EXPECT_EQ(supplier->mOrderTotal, 0);

    // Without effect 2 in the data the purchase goes through with no effect.
    app->fxDefs = FXDefList{};
    Profile().money = 12;
    supplier->AddToOrder(1, 1);
    EXPECT_EQ(Profile().money, 0);
    EXPECT_EQ(Profile().materials.at(7), 9);
    EXPECT_EQ(mPhase->mEffects->mEffects.size(), effectsBefore + 1);

    // The same day's second purchase merges into the log entry; Enter empties the field as "+"
    // does.
    Profile().money = 100;
    Type(supplier->mSlots[0].field, "2");
    Key(supplier->mSlots[0].field, 13);
    EXPECT_EQ(supplier->mSlots[0].field->mString, "");
    Type(supplier->mSlots[0].field, "2");
    Key(supplier->mSlots[0].field, 13);
    EXPECT_EQ(p.purchaseLog, (std::vector<PurchaseLogEntry>{{7, 10, 6}, {1, 10, 4}}));
    EXPECT_EQ(p.money, 100 - 4 * 8);
    // An empty field or a 0 buys nothing and calls nothing.
    record.trace.clear();
    supplier->mSlots[0].field->SetText("", true);
    Click(supplier->mSlots[0].add);
    supplier->AddToOrder(0, 0);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(p.money, 68);
}

TEST_F(SupplierTest, PricesMoveOnlyAtTheNextRefreshAndTheWindowIsThirtyOneDays)
{
    StartTrade();
    EnterTrade();
    Profile().money = 100000;
    Profile().day = 1;
    Supplier* supplier = OpenSupplier();
    supplier->AddToOrder(0, 2000);
    EXPECT_EQ(Profile().money, 100000 - 2000 * 8);  // the whole order at the tier-0 price
    EXPECT_EQ(supplier->mSlots[0].unitPrice, 8);
    supplier->RefreshOffers();
    EXPECT_EQ(supplier->mSlots[0].unitPrice, 9);  // (int)(8 x 1.2)
    Profile().day = 31;
    supplier->RefreshOffers();
    EXPECT_EQ(supplier->mSlots[0].unitPrice, 9);
    Profile().day = 32;
    supplier->RefreshOffers();
    EXPECT_EQ(supplier->mSlots[0].unitPrice, 8);
}

TEST_F(SupplierTest, TooLittleMoneyShowsTheMessageEmptiesTheFieldsAndChangesNothing)
{
    StartTrade();
    EnterTrade();
    Profile().money = 59;
    Supplier* supplier = OpenSupplier();
    const PlayerProfile before = Profile();
    supplier->mSlots[0].field->SetText("3", true);
    Type(supplier->mSlots[1].field, "5");
    record.trace.clear();
    Click(supplier->mSlots[1].add);

    EXPECT_EQ(Profile(), before);
    EXPECT_TRUE(Calls().empty());
    EXPECT_TRUE(supplier->mMessageShown);
    EXPECT_EQ(supplier->mMessage, "Sorry, you don't have enough money. Please sell some dinnerware first.");
    for (const auto& slot : supplier->mSlots)
        EXPECT_EQ(slot.field->mString, "") << slot.index;
    EXPECT_TRUE(supplier->mOrder.empty());
    EXPECT_EQ(supplier->mOrderTotal, 0);
    ASSERT_TRUE(mPhase->HasWidget(supplier->mBlocker));
    ASSERT_TRUE(mPhase->HasWidget(supplier->mMessageOk));
    EXPECT_EQ(supplier->mMessageOk->mId, 10009);
    // The blocker takes a click on an add button below it.
    Click(supplier->mSlots[0].add);
    EXPECT_TRUE(supplier->mMessageShown);
    Click(supplier->mMessageOk);
    EXPECT_FALSE(supplier->mMessageShown);
    EXPECT_FALSE(mPhase->HasWidget(supplier->mBlocker));
    EXPECT_FALSE(mPhase->HasWidget(supplier->mMessageOk));
    // The tutorial's Skip All closes it as its OK does.
    Type(supplier->mSlots[1].field, "5");
    Click(supplier->mSlots[1].add);
    ASSERT_TRUE(supplier->mMessageShown);
    supplier->CloseMessage();
    EXPECT_FALSE(supplier->mMessageShown);
    EXPECT_FALSE(mPhase->HasWidget(supplier->mBlocker));
    EXPECT_FALSE(mPhase->HasWidget(supplier->mMessageOk));
}

// Enter in a quantity field buys as the slot's "+" does and leaves the field as "+" does: empty,
// its line total gone, so that the order does not look unplaced and is not bought twice.
TEST_F(SupplierTest, EnterBuysAndLeavesTheFieldAsThePlusDoes)
{
    StartTrade();
    EnterTrade();
    Supplier* supplier = OpenSupplier();
    const TradePanel::TradeSlot& slot = supplier->mSlots[0];
    for (bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "Enter" : "+");
        Profile().money = 1000;
        Type(slot.field, "20");
        Tick();
        ASSERT_EQ(slot.lineTotal, 20 * slot.unitPrice);
        if (enter)
            Key(slot.field, 13);
        else
            Click(slot.add);
        Tick();
        EXPECT_EQ(Profile().money, 1000 - 20 * slot.unitPrice);
        EXPECT_EQ(slot.field->mString, "");
        EXPECT_EQ(slot.lineTotal, 0);
    }
}

// The tutorial's free purchase comes before its journey: at the step its script names, an order
// that would leave less than the ticket kept back is refused with what the ticket costs and what
// it is for, "order less" when one unit would leave it (the tutorial hears of no purchase), also
// for an order above all the money; with nothing to spare for even one, it says so and the step
// goes on without a purchase. An order that leaves the ticket exactly goes through. At any other
// step the money is the player's to spend, and an order above it is refused with "order less": the
// tutorial's step leads to no sale.
TEST_F(SupplierTest, TheTutorialsFreePurchaseKeepsTheTicketBack)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    const TradePanel::TradeSlot& slot = supplier->mSlots[1];
    const int price = slot.unitPrice;
    ASSERT_GT(price, 0);
    const std::string orderLess = "Keep $150 for your train ticket, please: order less.";
    const std::string nothing = "Keep $150 for your train ticket, please: you have nothing to spare for more now.";
    const std::string bought[] = {"inventory", "targets", "unlocks -1", "factory status", "tutor 1"};
    struct Case {
        int travel;  // 0: no ticket kept back
        int money;
        const char* order;
        const char* message;  // null: bought
        Trace heard;
    };
    for (const Case& c : {Case{1, price * 10 + 149, "10", orderLess.c_str(), {}},
                          Case{1, price * 10 + 150, "10", nullptr, {std::begin(bought), std::end(bought)}},
                          Case{1, 150 + price - 1, "10", nothing.c_str(), {"tutor 1"}},
                          Case{1, price * 10, "10", nothing.c_str(), {"tutor 1"}},
                          Case{1, 1720, "9999", orderLess.c_str(), {}},
                          Case{5, price * 10 + 349, "10", "Keep $350 for your ship ticket, please: order less.", {}},
                          Case{0, price * 10, "10", nullptr, {std::begin(bought), std::end(bought)}},
                          Case{0, 1720, "9999", "Sorry, you don't have enough money. Please order less.", {}}}) {
        SCOPED_TRACE("travel " + std::to_string(c.travel) + ", $" + std::to_string(c.money) + ", " + c.order);
        record.travelKept = c.travel;
        Profile().money = c.money;
        Type(slot.field, c.order);
        record.trace.clear();
        Click(slot.add);
        EXPECT_EQ(Profile().money, c.message == nullptr ? c.money - price * std::atoi(c.order) : c.money);
        EXPECT_EQ(supplier->mMessageShown, c.message != nullptr);
        EXPECT_EQ(Calls(), c.heard);
        if (c.message != nullptr) {
            EXPECT_EQ(supplier->mMessage, c.message);
            Click(supplier->mMessageOk);
        }
    }
}

// After the refusal of a too large order the focus stays in the field the step opened, under the
// refusal's box, so that the smaller number typed at once goes there, and Enter buys it.
TEST_F(SupplierTest, AfterARefusalTheFocusStaysInTheFieldTheStepOpens)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    const TradePanel::TradeSlot& first = supplier->mSlots[0];
    const TradePanel::TradeSlot& second = supplier->mSlots[1];
    record.tutorOpen = Rect(second.field->mX, second.field->mY, second.add->mX + second.add->mWidth - second.field->mX,
                            second.field->mHeight);
    record.travelKept = 1;
    Profile().money = 150 + 3 * second.unitPrice;
    Type(second.field, "9999");
    Key(second.field, 13);
    ASSERT_TRUE(supplier->mMessageShown);
    EXPECT_TRUE(second.field->mHasFocus);
    EXPECT_FALSE(first.field->mHasFocus);
    WidgetManager& keys = *app->mWidgetManager;
    keys.KeyChar('3');
    keys.KeyDown(13);
    keys.KeyUp(13);
    EXPECT_EQ(Profile().money, 150);
    EXPECT_FALSE(supplier->mMessageShown);
}

// An order no int can hold, or one that would have wrapped a 32-bit total into a small or
// negative number, is refused like any order above the money.
TEST_F(SupplierTest, AnOrderAboveTheMoneyCanNeverRaiseIt)
{
    StartTrade();
    app->sourceTable[7].Price = 1000000;
    EnterTrade();
    Profile().money = INT_MAX;
    Supplier* supplier = OpenSupplier();
    // 4295 x 1,000,000 wraps a 32-bit product to a small positive number.
    for (int quantity : {4295, 999999}) {
        supplier->AddToOrder(1, quantity);
        EXPECT_EQ(Profile().money, INT_MAX) << quantity;
        EXPECT_TRUE(supplier->mMessageShown);
        Click(supplier->mMessageOk);
    }
    // +10 and +50 stop at 999,999.
    supplier->mSlots[0].field->SetText("999995", true);
    Click(supplier->mSlots[0].add10);
    EXPECT_EQ(supplier->mSlots[0].field->mString, "999999");
    // A count beyond what the save file holds takes nothing more and costs nothing.
    Click(supplier->mMessageOk);
    Profile().materials[1] = INT_MAX - 1;
    supplier->AddToOrder(0, 5);
    EXPECT_EQ(Profile().materials[1], INT_MAX - 1);
    EXPECT_EQ(Profile().money, INT_MAX);
}

TEST_F(SupplierTest, FieldsTakeDigitsAndTheButtonsAddPastTheLimit)
{
    StartTrade();
    EnterTrade();
    Supplier* supplier = OpenSupplier();
    EditWidget* field = supplier->mSlots[0].field;
    Type(field, "1a2-34");
    EXPECT_EQ(field->mString, "1234");
    Type(field, "5");
    EXPECT_EQ(field->mString, "1234");  // a fifth digit is refused
    field->SetText("9999", true);
    Click(supplier->mSlots[0].add50);
    EXPECT_EQ(field->mString, "10049");
    field->SetText("", true);
    Click(supplier->mSlots[0].add10);
    EXPECT_EQ(field->mString, "10");
    EXPECT_TRUE(field->mHasFocus);
    // Tab walks the filled slots and wraps.
    supplier->mFocusSlot = 0;
    Key(field, 9);
    EXPECT_EQ(supplier->mFocusSlot, 1);
    EXPECT_TRUE(supplier->mSlots[1].field->mHasFocus);
    Key(supplier->mSlots[1].field, 9);
    EXPECT_EQ(supplier->mFocusSlot, 0);
    supplier->FocusLost();
    EXPECT_FALSE(supplier->mSlots[0].field->mHasFocus);
}

// A pasted quantity is a whole number written in digits, taken whole, or refused whole with the
// note and the field as it was: never read as the digits in it ("2.5" is no 25, "1e3" no 13), nor
// cut by the field's length into another number ("00012" is no 0001). The white space a copy takes
// along is left out. "+" then buys what the field shows, and the note goes with the next edit.
TEST_F(SupplierTest, APastedQuantityIsAWholeNumberOrRefusedWhole)
{
    StartTrade();
    EnterTrade();
    Supplier* supplier = OpenSupplier();
    const TradePanel::TradeSlot& slot = supplier->mSlots[0];
    struct Case {
        const char* held;
        const char* clipboard;
        const char* kept;
        const char* note;
    };
    const Case cases[] = {
        {"", "2.5", "", TradePanel::kPasteNotANumber},
        {"", "1,000", "", TradePanel::kPasteNotANumber},
        {"", "1e3", "", TradePanel::kPasteNotANumber},
        {"", "12\n34", "", TradePanel::kPasteNotANumber},
        {"", "-3", "", TradePanel::kPasteNotANumber},
        {"", "$50", "", TradePanel::kPasteNotANumber},
        {"1", "0.5", "1", TradePanel::kPasteNotANumber},
        {"", "00012", "", TradePanel::kPasteTooLong},
        {"12", "345", "12", TradePanel::kPasteTooLong},
        {"", "0012", "0012", ""},
        {"", " 25\r\n", "25", ""},
        {"1", "5", "15", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.held + "\" + paste \"" + c.clipboard + "\"");
        Profile().money = 10000;
        slot.field->SetText("", true);
        Type(slot.field, c.held);
        ASSERT_EQ(slot.field->mString, c.held);
        ASSERT_EQ(supplier->mPasteNote, "");
        app->CopyToClipboard(c.clipboard);
        Edit(slot.field, "paste");
        Tick();
        EXPECT_EQ(slot.field->mString, c.kept);
        EXPECT_EQ(supplier->mPasteNote, c.note);
        // "+" buys what the field shows, and the note goes with the trade.
        int bought = 0;
        StringToInt(c.kept, &bought);
        Click(slot.add);
        Tick();
        EXPECT_EQ(Profile().money, 10000 - bought * slot.unitPrice);
        EXPECT_EQ(supplier->mPasteNote, "");
    }
    // The note goes with the next edit the field takes, and asking about an edit shows none.
    app->CopyToClipboard("2.5");
    Edit(slot.field, "paste");
    ASSERT_EQ(supplier->mPasteNote, TradePanel::kPasteNotANumber);
    Type(slot.field, "3");
    EXPECT_EQ(supplier->mPasteNote, "");
    EXPECT_FALSE(supplier->AllowText(slot.field->mId, "2.5"));
    EXPECT_EQ(supplier->mPasteNote, "");
}

TEST_F(SupplierTest, TheTutorialsFiveDropsTheFocusAndAllowsNothingAfterIt)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    CheckTutorDigit(supplier, {40, 43, 64, 65, 39}, '5');
    // The digit and its steps are the script's: another script asks for another digit elsewhere.
    CheckTutorDigit(supplier, {903, 904, 40}, '3');
}

// In the tutorial a key does only what a click may: a field the step leaves under its blockers
// takes no digit, no Enter and no Tab, though it kept the focus, and Tab does not move the focus
// out of the slot the step opens. A typed number counts only in the field the step opens, and
// "+" or Enter passes the slot's event only after a purchase that went through; the message of a
// failed purchase is answered above the tutorial's blockers.
TEST_F(SupplierTest, TheTutorialHearsOfTheOpenFieldAndOfPurchasesThatWentThrough)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    AtStep(43, '5');
    const TradePanel::TradeSlot& first = supplier->mSlots[0];
    const TradePanel::TradeSlot& second = supplier->mSlots[1];
    record.tutorOpen = Rect(second.field->mX, second.field->mY, second.add->mX + second.add->mWidth - second.field->mX,
                            second.field->mHeight);
    const int money = Profile().money;

    record.trace.clear();
    Type(first.field, "5");
    EXPECT_EQ(first.field->mString, "");
    EXPECT_EQ(Calls(), Trace{});
    Type(second.field, "5");
    EXPECT_EQ(Calls(), Trace{"typed 5"});

    AtStep(44);
    second.field->SetText("", true);
    record.trace.clear();
    Click(second.add);  // nothing to buy
    EXPECT_EQ(Calls(), Trace{});
    Type(second.field, "5");
    record.trace.clear();
    Click(second.add);
    EXPECT_EQ(Calls(), (Trace{"inventory", "targets", "unlocks -1", "factory status", "tutor 1"}));
    EXPECT_LT(Profile().money, money);
    // The first field holds a number, but the step leaves it under its blockers: Enter buys
    // nothing there, and Tab keeps the focus where it is.
    first.field->SetText("5", true);
    const int held = Profile().money;
    record.trace.clear();
    Key(first.field, 13);
    Key(first.field, 9);
    EXPECT_EQ(Profile().money, held);
    EXPECT_EQ(Calls(), Trace{});
    EXPECT_TRUE(first.field->mHasFocus);
    // Tab from the open field finds no other open one: the focus stays; Enter there buys.
    Type(second.field, "5");
    Key(second.field, 9);
    EXPECT_TRUE(second.field->mHasFocus);
    record.trace.clear();
    Key(second.field, 13);
    EXPECT_EQ(Calls(), (Trace{"inventory", "targets", "unlocks -1", "factory status", "tutor 1"}));

    Type(second.field, "9999");
    record.trace.clear();
    Click(second.add);
    EXPECT_TRUE(supplier->mMessageShown);
    EXPECT_EQ(Calls(), Trace{});
    EXPECT_GT(supplier->mMessageOk->mZOrder, kTutorLayer);
}

// The field's questions only answer, however often it asks: whether the step's five may be
// typed passes no step and keeps the focus, whether Enter may be pressed buys nothing and whether
// Tab may be pressed moves no focus. What they ask about acts only once it has happened.
TEST_F(SupplierTest, AskingWhetherAnEditMayHappenChangesNothing)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    const TradePanel::TradeSlot& first = supplier->mSlots[0];
    AtStep(40, '5');
    record.tutorOpen = Rect(first.field->mX, first.field->mY, first.add->mX + first.add->mWidth - first.field->mX,
                            first.field->mHeight);
    app->mWidgetManager->SetFocus(first.field);
    first.field->SetText("5", true);
    supplier->mFocusSlot = 0;
    Tick();
    ASSERT_TRUE(first.field->mHasFocus);
    const int money = Profile().money;
    record.trace.clear();
    for (int asked = 0; asked < 3; ++asked) {
        EXPECT_TRUE(supplier->AllowKey(first.field->mId, 13));
        EXPECT_TRUE(supplier->AllowKey(first.field->mId, 9));
    }
    first.field->SetText("", true);
    for (int asked = 0; asked < 3; ++asked)
        EXPECT_TRUE(supplier->AllowText(first.field->mId, "5"));
    EXPECT_EQ(Calls(), Trace{});
    EXPECT_EQ(Profile().money, money);
    EXPECT_EQ(first.field->mString, "");
    EXPECT_TRUE(first.field->mHasFocus);
    EXPECT_FALSE(supplier->mTotalsDue);
    // Typed, the five is heard once; Enter then buys it.
    Type(first.field, "5");
    EXPECT_EQ(Calls(), Trace{"typed 5"});
    EXPECT_FALSE(first.field->mHasFocus);
    EXPECT_TRUE(supplier->mTotalsDue);
    Key(first.field, 13);
    EXPECT_EQ(Profile().money, money - 5 * first.unitPrice);
}

// The field a typing step opens takes its five alone: no other digit, nothing after it, and at the
// step that trades it (its "+" open) no Backspace, +10 or +50 changes it. "+" then buys five, not
// the three or seven a newcomer typed, which would leave the tutorial's quest short of cups.
TEST_F(SupplierTest, TheFieldATypingStepOpensHoldsItsFiveToThePurchase)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier(1);
    const TradePanel::TradeSlot& first = supplier->mSlots[0];
    const TradePanel::TradeSlot& second = supplier->mSlots[1];
    auto rectOf = [](const Widget* w) { return Rect(w->mX, w->mY, w->mWidth, w->mHeight); };
    AtStep(40, '5');
    record.tutorOpen = rectOf(first.field);
    record.trace.clear();
    for (const char* wrong : {"3", "0", "7"}) {
        Type(first.field, wrong);
        EXPECT_EQ(first.field->mString, "") << wrong;
    }
    Click(first.add);  // nothing typed: nothing bought
    EXPECT_EQ(Calls(), Trace{});
    Type(second.field, "3");  // a field the step does not open takes nothing
    EXPECT_EQ(second.field->mString, "");
    Type(first.field, "5");
    EXPECT_EQ(Calls(), Trace{"typed 5"});

    AtStep(41, '5');
    record.tutorOpen = rectOf(first.add);
    const int had = Profile().materials[first.item];
    Key(first.field, 8);    // Backspace
    Key(first.field, 46);   // Delete
    Type(first.field, "3");
    Click(supplier->mSlots[0].add10);
    Click(supplier->mSlots[0].add50);
    EXPECT_EQ(first.field->mString, "5");
    record.trace.clear();
    Click(first.add);
    EXPECT_EQ(Profile().materials[first.item], had + 5);
    EXPECT_EQ(Calls(), (Trace{"inventory", "targets", "unlocks -1", "factory status", "tutor 0"}));
}

// Every way text gets into a quantity field obeys the typing step's rule, judged on the text the
// field would hold after it: the field the step opens takes the step's five alone (and then keeps
// it), a field under the step's blockers does not change, and without a tutorial the same keys
// edit as ever. Shift+Insert and the middle button paste nothing into a field.
TEST_F(SupplierTest, EveryWayIntoAFieldObeysTheTypingStep)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    const TradePanel::TradeSlot& opened = supplier->mSlots[0];
    const TradePanel::TradeSlot& blocked = supplier->mSlots[1];
    record.tutorOpen = Rect(opened.field->mX, opened.field->mY, opened.field->mWidth, opened.field->mHeight);
    struct Case {
        const char* what;
        int step;
        const TradePanel::TradeSlot* slot;
        const char* held;  // all of it selected, as the field leaves a text it was given
        const char* undo;  // what Ctrl+Z would bring back
        std::vector<std::string> edits;
        const char* after;
        Trace heard;
    };
    const Case cases[] = {
        {"typed", 40, &opened, "", "", {"55"}, "5", {"typed 5"}},
        {"typed after the five", 40, &opened, "5", "", {"3"}, "5", {}},
        {"paste of 55", 40, &opened, "", "", {"paste"}, "", {}},
        {"paste of 55 after an undo of the five", 43, &opened, "5", "", {"undo", "paste"}, "5", {}},
        {"paste of 5", 40, &opened, "", "", {"paste5"}, "5", {"typed 5"}},
        {"shift insert", 40, &opened, "", "", {"shift insert"}, "", {}},
        {"middle button", 40, &opened, "", "", {"middle"}, "", {}},
        {"undo of the five", 40, &opened, "5", "", {"undo"}, "5", {}},
        {"redo of 55", 40, &opened, "", "55", {"undo"}, "", {}},
        {"undo and redo", 40, &opened, "5", "", {"undo", "undo"}, "5", {}},
        {"cut of the five", 43, &opened, "5", "", {"cut"}, "5", {}},
        {"select all and a typed digit", 40, &opened, "5", "", {"select all", "7"}, "5", {}},
        {"typed under the blocker", 68, &blocked, "5", "", {"7"}, "5", {}},
        {"paste under the blocker", 68, &blocked, "5", "", {"paste"}, "5", {}},
        {"shift insert under the blocker", 68, &blocked, "5", "", {"shift insert"}, "5", {}},
        {"middle button under the blocker", 68, &blocked, "5", "", {"middle"}, "5", {}},
        {"undo under the blocker", 68, &blocked, "5", "", {"undo"}, "5", {}},
        {"redo under the blocker", 68, &blocked, "5", "", {"undo", "undo"}, "5", {}},
        {"cut under the blocker", 68, &blocked, "5", "", {"cut"}, "5", {}},
        {"select all under the blocker", 68, &blocked, "5", "", {"select all", "7"}, "5", {}},
        {"paste without a tutorial", TutorialFinished, &blocked, "", "", {"paste"}, "55", {}},
        {"undo without a tutorial", TutorialFinished, &blocked, "", "", {"paste", "undo"}, "", {}},
        {"redo without a tutorial", TutorialFinished, &blocked, "", "", {"paste", "undo", "undo"}, "55", {}},
        {"cut without a tutorial", TutorialFinished, &blocked, "12", "", {"cut"}, "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The typing steps of the cases ask for the five; the others for no digit.
        AtStep(c.step, c.step == 40 || c.step == 43 ? '5' : 0);
        if (c.step == TutorialFinished)
            record.tutorOpen = Rect(0, 0, 100000, 100000);
        EditWidget* field = c.slot->field;
        field->SetText(c.held, true);
        field->mUndoString = c.undo;
        field->mUndoCursor = 0;
        field->mUndoHilitePos = -1;
        record.trace.clear();
        for (const std::string& edit : c.edits) {
            app->CopyToClipboard(edit == "paste5" ? "5" : "55");
            Edit(field, edit == "paste5" ? "paste" : edit);
        }
        EXPECT_EQ(field->mString, c.after);
        EXPECT_EQ(Calls(), c.heard);
        // "+" (the stand-in tutorial blocks no click) buys what the field holds.
        const int money = Profile().money;
        Click(c.slot->add);
        EXPECT_EQ(money - Profile().money, c.slot->unitPrice * std::atoi(c.after));
        Profile().money = money;
    }
}

// A typed digit and a trade at the slot of the same number reach the tutorial as events of their
// own: at the sixth slot's "+" step, a five typed into its emptied field (a purchase refused for
// want of money empties it) is heard as typed, never as the slot's "+", which only a purchase
// that went through sends.
TEST_F(SupplierTest, ATypedDigitIsNeverTakenForTheSlotOfTheSameNumber)
{
    StartTrade();
    EnterTrade();
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier(1);
    const TradePanel::TradeSlot& sixth = supplier->mSlots[5];
    ASSERT_TRUE(sixth.active);
    record.tutorOpen = Rect(sixth.add->mX, sixth.add->mY, sixth.add->mWidth, sixth.add->mHeight);
    AtStep(43, '5');
    Profile().money = 1;
    Type(sixth.field, "5");
    record.trace.clear();
    Click(sixth.add);  // refused: the field is emptied
    Click(supplier->mMessageOk);
    EXPECT_EQ(sixth.field->mString, "");
    Type(sixth.field, "5");
    EXPECT_EQ(Calls(), Trace{"typed 5"});
    Profile().money = 1000;
    record.trace.clear();
    Click(sixth.add);
    EXPECT_LT(Profile().money, 1000);
    const Trace calls = Calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "tutor 5"), 1);
}

TEST_F(SupplierTest, SevenMaterialsFillSevenSlotsAndScrollByRows)
{
    StartTrade();
    app->countryMapTable[1].sourceIds.push_back(99);  // no record: not offered
    EnterTrade();
    plat::SetDebugOutputSink(&CaptureLog);
    gLog.clear();
    Supplier* supplier = OpenSupplier(1);
    EXPECT_EQ(gLog.size(), 1u);
    EXPECT_EQ(supplier->mMaterials.size(), 7u);
    EXPECT_EQ(supplier->mItemBar->mMaxValue, 210);  // two rows
    for (const auto& slot : supplier->mSlots) {
        EXPECT_EQ(slot.active, slot.index < 7) << slot.index;
        EXPECT_EQ(mPhase->HasWidget(slot.add), slot.index < 7) << slot.index;
    }
    EXPECT_EQ(supplier->mSlots[6].item, 7);
    struct Case {
        double position;
        int snapped;
    };
    for (Case c : {Case{104, 0}, Case{105, 0}, Case{106, 210}, Case{-50, 0}, Case{900, 210}, Case{210, 210}}) {
        supplier->ScrollbarReleased(1, c.position);
        EXPECT_EQ(supplier->mItemScroll, c.snapped) << c.position;
        EXPECT_EQ(supplier->mPageStart, c.snapped / 210 * 6) << c.position;
    }
    EXPECT_EQ(supplier->mSlots[0].item, 7);
    EXPECT_FALSE(supplier->mSlots[1].active);
    // Pressing the offers bar hides the prices until the offers are refreshed.
    supplier->ScrollbarPressed(1, 0);
    EXPECT_FALSE(supplier->mPricesShown);
    supplier->ScrollbarReleased(1, 0);
    EXPECT_TRUE(supplier->mPricesShown);
    // The order list never shows a row below 0.
    supplier->ScrollbarReleased(2, 400);
    EXPECT_EQ(supplier->mOrderFirstRow, 0);
}

TEST_F(SupplierTest, ExitSlidesThenPassesItsIdAndTheCountryComesBack)
{
    StartTrade();
    EnterTrade({PANEL_COUNTRY_MAP});
    mPhase->ShowPanel(PANEL_TUTOR, 0);
    Supplier* supplier = OpenSupplier();
    EXPECT_TRUE(app->musicTracks->Tracks().empty());  // the place stops the country's music
    record.trace.clear();
    Click(supplier->mExit);
    EXPECT_TRUE(supplier->mSlidingOut);
    EXPECT_EQ(supplier->mSlide, 1);
    EXPECT_EQ(Calls(), Trace{"tutor 999"});
    Tick();
    EXPECT_EQ(mPhase->mPanels[PANEL_SUPPLIER], nullptr);
    EXPECT_FALSE(mPhase->HasWidget(supplier->mSlots[0].add));
    Tick();  // freed: the country's music is scheduled again
    EXPECT_FALSE(app->musicTracks->Tracks().empty());
}

// The storehouse holds no more of a material than the save file counts (65,535): the order that
// crosses it buys only what fits and is charged only for that, the next buys nothing and costs
// nothing, each with its message; a save and a reload give back exactly what the player holds.
TEST_F(SupplierTest, BuyingStopsAtWhatTheSaveFileHolds)
{
    StartTrade();
    EnterTrade();
    Profile().money = 1000000;
    Profile().materials[1] = 0;
    Supplier* supplier = OpenSupplier();
    const int unit = supplier->mSlots[0].unitPrice;
    ASSERT_EQ(unit, 8);
    for (int order = 0; order < 6; ++order)
        supplier->AddToOrder(0, 9999);
    EXPECT_FALSE(supplier->mMessageShown);
    EXPECT_EQ(Profile().materials[1], 59994);

    supplier->AddToOrder(0, 9999);
    EXPECT_EQ(Profile().materials[1], 65535);
    EXPECT_EQ(Profile().money, 1000000 - 65535 * unit);
    EXPECT_TRUE(supplier->mMessageShown);
    EXPECT_EQ(supplier->mMessage,
              "Sorry, your storehouse holds at most 65535 of each material, so you bought only 5541 AB1.");
    EXPECT_TRUE(supplier->mOrder.empty());
    Click(supplier->mMessageOk);

    const PlayerProfile before = Profile();
    record.trace.clear();
    supplier->AddToOrder(0, 9999);
    EXPECT_TRUE(Profile() == before);
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(supplier->mMessage,
              "Sorry, your storehouse holds at most 65535 of each material and has no room for more AB1.");
    EXPECT_TRUE(supplier->mOrder.empty());
    EXPECT_EQ(supplier->mOrderTotal, 0);

    const PlayerProfile held = Profile();
    ASSERT_TRUE(app->SavePlayerProfile(app->currentProfile));
    Profile().materials.clear();
    Profile().money = 0;
    ASSERT_TRUE(app->LoadPlayerProfile(app->currentProfile));
    EXPECT_EQ(Profile().materials, held.materials);
    EXPECT_EQ(Profile().money, held.money);
    supplier->RefreshOffers();
    EXPECT_EQ(supplier->mSlots[0].unitPrice, 9);  // (int)(8 x 1.2): the top surcharge
}

// The program closed while the game runs (its window's close box, Alt+F4, SIGTERM: each reaches
// Shutdown) keeps the purchase just made in the save file, as the menu's return would. The
// opening tutorial (not over in the file either) and a fatal error leave the file as it was.
TEST_F(SupplierTest, ClosingTheProgramSavesThePurchaseAsTheMenusReturnDoes)
{
    StartTrade();
    EnterTrade();
    const std::string path = PlayerProfilePath(app->currentProfile);
    const int32_t step = Profile().tutorialStep;
    Profile().tutorialStep = 5;
    ASSERT_TRUE(app->SavePlayerProfile(app->currentProfile));
    const std::vector<uint8_t> before = quortest::ReadFile(path);
    Profile().tutorialStep = step;
    Supplier* supplier = OpenSupplier();
    Type(supplier->mSlots[0].field, "5");
    Key(supplier->mSlots[0].field, 13);
    ASSERT_EQ(Profile().money, 1000 - 5 * 8);

    Profile().tutorialStep = 5;
    app->SaveGameOnClose();
    EXPECT_EQ(quortest::ReadFile(path), before);
    Profile().tutorialStep = TutorialFinished;
    app->mFatalError = true;
    app->SaveGameOnClose();
    EXPECT_EQ(quortest::ReadFile(path), before);
    app->mFatalError = false;

    app->Shutdown();
    const std::vector<uint8_t> after = quortest::ReadFile(path);
    PlayerProfile saved;
    ASSERT_TRUE(DecodePlayerProfile(after.data(), after.size(), saved));
    EXPECT_EQ(saved.money, 1000 - 5 * 8);
    EXPECT_EQ(saved.materials.at(1), Profile().materials.at(1));
    EXPECT_EQ(saved.purchaseLog, (std::vector<PurchaseLogEntry>{{1, 10, 5}}));
    // Once shut down, nothing more is written.
    Profile().money = 1;
    app->Shutdown();
    app->SaveGameOnClose();
    EXPECT_EQ(quortest::ReadFile(path), after);
}

} // namespace

namespace {

using namespace worldtest;

// The head-up display's recipe-book button has an open supplier or cellar work out its prices
// again and let go of the keyboard focus.
TEST_F(TradeTest, TheRecipeBookButtonRefreshesAndUnfocusesAnOpenPlace)
{
    StartTrade();
    Profile().stock = {{1, 1, 1, 5}};
    EnterTrade({PANEL_INFO});
    auto* info = dynamic_cast<InfoPanel*>(mPhase->mPanels[PANEL_INFO]);
    ASSERT_NE(info, nullptr);
    Supplier* supplier = OpenSupplier();
    ASSERT_EQ(supplier->mSlots[0].unitPrice, 8);
    Profile().buyFactor = Factor(199);  // (int)(8 x 1.099) = 8 ...
    app->sourceTable[1].Price = 100;    // ... and a new base price shows at the refresh: 109
    Type(supplier->mSlots[0].field, "3");
    ASSERT_TRUE(supplier->mSlots[0].field->mHasFocus);
    info->ButtonDepress(InfoPanel::ID_RECIPES);
    EXPECT_EQ(supplier->mSlots[0].unitPrice, 109);
    EXPECT_FALSE(supplier->mSlots[0].field->mHasFocus);
    mPhase->ClosePanel(PANEL_SUPPLIER);
    Tick();

    app->sourceTable[1].Price = 8;
    Cellar* cellar = OpenCellar();
    ASSERT_EQ(cellar->mSlots[0].unitPrice, 42);
    Profile().sellFactor = 2.0;
    Type(cellar->mSlots[0].field, "1");
    info->ButtonDepress(InfoPanel::ID_RECIPES);
    EXPECT_EQ(cellar->mSlots[0].unitPrice, 84);
    EXPECT_FALSE(cellar->mSlots[0].field->mHasFocus);
}

} // namespace
