// The widget tree's listing: what a driver outside the program reads to find a control by its
// kind, id and owner, at its place on the screen, and when the listing is written.
#include "widgets/ButtonListener.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditListener.h"
#include "widgets/EditWidget.h"
#include "widgets/Slider.h"
#include "widgets/SliderListener.h"
#include "widgets/WidgetManager.h"
#include "widgets/WidgetWatch.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace Quor;

namespace {

// Widget that also takes the button, edit and slider listener interfaces; the listing below
// reports it with kind "Shop", and its children give "Shop" as their owner.
class Shop : public Widget, public ButtonListener, public EditListener, public SliderListener {
};

// Splits a listing at its newlines and parses each line with WidgetWatch::Parse. A line that fails
// to parse fails the test, but its entry is still pushed, so the count checks stay meaningful.
std::vector<WidgetWatch::Seen> Lines(const std::string& text)
{
    std::vector<WidgetWatch::Seen> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        WidgetWatch::Seen s;
        EXPECT_TRUE(WidgetWatch::Parse(line, s)) << line;
        out.push_back(s);
    }
    return out;
}

// Turns the file's bytes into a string so that it can be compared directly with WidgetWatch::List.
std::string Read(const std::string& path)
{
    const std::vector<uint8_t> bytes = quortest::ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

TEST(WidgetWatch, ListsTheVisibleControlsWithOwnerIdTextAndScreenPlace)
{
    WidgetManager manager(nullptr);
    Shop shop;
    // Children are placed relative to this origin, so the button's (10, 20) is listed at (110, 70)
    // and the field's (200, 5) at (300, 55).
    shop.Resize(100, 50, 400, 300);
    auto* ok = new ButtonWidget(7, &shop);
    ok->Resize(10, 20, 60, 30);
    // The label holds quotes and a backslash; the check on mText below shows that Format escapes
    // them and Parse restores them exactly.
    ok->mLabel = "Say \"OK\"\\now";
    ok->SetDisabled(true);
    auto* field = new EditWidget(1003, &shop);
    field->Resize(200, 5, 50, 20);
    field->mString = "12";
    // Added to shop but invisible; the count of four (shop, ok, field, volume) shows that hidden
    // controls are left out of the listing.
    auto* hidden = new ButtonWidget(8, &shop);
    hidden->SetVisible(false);
    auto* volume = new Slider(2, &shop);
    volume->Resize(20, 100, 200, 20);
    // Listed as the text "0.250", so a slider's value is written with three decimals.
    volume->SetValue(0.25);
    shop.AddWidget(ok);
    shop.AddWidget(field);
    shop.AddWidget(hidden);
    shop.AddWidget(volume);
    manager.AddWidget(&shop);

    const std::vector<WidgetWatch::Seen> seen = Lines(WidgetWatch::List(manager));
    // Shop comes first, then its visible children in the order they were added.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0].mKind, "Shop");
    // A top-level widget has no owner and is listed with "-".
    EXPECT_EQ(seen[0].mOwner, "-");
    EXPECT_EQ(seen[1].mKind, "ButtonWidget");
    EXPECT_EQ(seen[1].mId, 7);
    EXPECT_EQ(seen[1].mOwner, "Shop");
    EXPECT_EQ(seen[1].mRect, Rect(110, 70, 60, 30));
    EXPECT_TRUE(seen[1].mDisabled);
    EXPECT_EQ(seen[1].mText, "Say \"OK\"\\now");
    EXPECT_EQ(seen[2].mKind, "EditWidget");
    EXPECT_EQ(seen[2].mId, 1003);
    EXPECT_EQ(seen[2].mRect, Rect(300, 55, 50, 20));
    EXPECT_EQ(seen[2].mText, "12");
    // A slider shows its value: a driver finds the thumb over the point of the track it marks.
    EXPECT_EQ(seen[3].mKind, "Slider");
    EXPECT_EQ(seen[3].mOwner, "Shop");
    EXPECT_EQ(seen[3].mText, "0.250");
    // A driver inside the program takes the entries as the lines read back, also into entries
    // that an earlier listing of other widgets left.
    std::vector<WidgetWatch::Seen> fresh = WidgetWatch::Entries(manager);
    // Stale entry with every field set, used to show that Entries overwrites each field rather
    // than keeping old values.
    WidgetWatch::Seen leftOver;
    leftOver.mId = 99;
    leftOver.mOwner = "Other";
    leftOver.mText = "left over";
    // Nine entries, more than the four visible widgets, so Entries must also shrink the vector.
    std::vector<WidgetWatch::Seen> reused(9, leftOver);
    WidgetWatch::Entries(manager, reused);
    // Compares through Format, so one string check covers every field of an entry.
    for (const std::vector<WidgetWatch::Seen>* entries : {&fresh, &reused}) {
        ASSERT_EQ(entries->size(), seen.size());
        for (size_t i = 0; i < seen.size(); ++i)
            EXPECT_EQ(WidgetWatch::Format((*entries)[i]), WidgetWatch::Format(seen[i]));
    }

    WidgetWatch::Seen s;
    // Rejected inputs are an empty line, a rectangle with only three numbers, a quoted text with
    // no closing quote, and fields that are not numbers.
    for (const char* bad : {"", "ButtonWidget 7 Shop 1 2 3", "ButtonWidget 7 Shop 1 2 3 4 -- \"open", "x y z"})
        EXPECT_FALSE(WidgetWatch::Parse(bad, s)) << bad;

    // Shop is detached from the manager before it leaves scope, and then its children are removed.
    manager.RemoveWidget(&shop);
    shop.RemoveAllWidgets(true);
}

TEST(WidgetWatch, WritesTheListingWholeWhenItChanges)
{
    quortest::TempDir dir;
    const std::string path = dir.File("widgets.txt");
    WidgetManager manager(nullptr);
    Shop shop;
    auto* ok = new ButtonWidget(7, &shop);
    shop.AddWidget(ok);
    manager.AddWidget(&shop);

    // No listing may be written before Start.
    manager.UpdateFrame();
    EXPECT_FALSE(std::filesystem::exists(path)) << "written while off";
    ASSERT_TRUE(WidgetWatch::Start(path));
    manager.UpdateFrame();
    EXPECT_EQ(Read(path), WidgetWatch::List(manager));
    // The file is deleted so that the next frame shows whether an unchanged listing is written
    // again.
    std::filesystem::remove(path);
    manager.UpdateFrame();
    EXPECT_FALSE(std::filesystem::exists(path)) << "written again unchanged";
    // Changing the label changes the listing, so the next frame must rewrite the file.
    ok->mLabel = "Buy";
    manager.UpdateFrame();
    EXPECT_NE(Read(path).find("\"Buy\""), std::string::npos);
    // The write must leave no side file named with ".new" behind.
    EXPECT_FALSE(std::filesystem::exists(path + ".new"));
    WidgetWatch::Stop();

    manager.RemoveWidget(&shop);
    shop.RemoveAllWidgets(true);
}
