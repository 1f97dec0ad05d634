// The profile popup driven through the widget manager: first start on the name page, typing a
// name, the 15-character limit, deleting a slot (files written only when the popup closes),
// buttons that ignore an unnamed profile, the shown values, where the widgets sit and how the
// popup draws.
#include "tests/game/shell/GameFixture.h"
#include "tests/game/shell/ProfileFixture.h"

#include "game/shell/DCapResource.h"
#include "game/shell/PopupAccount.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/support/FaultyDisk.h"
#include "tests/support/GoldenImage.h"
#include "tests/support/ScopedEnv.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <map>
#include <linux/fs.h>
#include <sys/stat.h>
#include <sys/ioctl.h>
#include <tuple>
#include <unistd.h>

using namespace Quor;

namespace {

class PopupApp : public quortest::ProfileApp {
public:
    std::vector<int> mSamples;
    void PlaySample(int id) override { mSamples.push_back(id); }
};

// The fixture's manifests and files loose in a folder made the current one, the start-up and
// sound groups loaded, five blank profiles and the popup not yet open.
class PopupAccountTest : public quortest::ProfileTest {
protected:
    void SetUp() override
    {
        ProfileTest::SetUp();
        mOldDir = std::filesystem::current_path();
        std::vector<paktool::PakEntry> entries = quortest::GameArchiveEntries();
        ChangeFiles(entries);
        quortest::WriteGameFilesLoose(mFiles.Path(), entries);
        std::filesystem::current_path(mFiles.Path());
        app = std::make_unique<PopupApp>();
        app->mSoundManager = new quortest::MemorySoundManager();
        app->mWidgetManager->SetMouseMapping(Rect(0, 0, 1024, 768), Rect(0, 0, 1024, 768));
        for (const char* manifest : GameApp::kResourceManifests)
            ASSERT_TRUE(app->resourceManager->ParseResourcesFile(manifest)) << manifest;
        ASSERT_TRUE(app->resourceManager->LoadResources("Init") && BindInitResources(app->resourceManager));
        ASSERT_TRUE(app->resourceManager->LoadResources("Sound") && BindSoundResources(app->resourceManager));
        for (int i = 0; i < 5; ++i)
            app->CreateDefaultProfile("");
        app->currentProfile = 0;
    }
    // Empties the name field and its note, as each case of a table starts.
    static void EmptyName(PopupAccount* popup)
    {
        popup->mNameField->mString.clear();
        popup->mNameField->mCursorPos = 0;
        popup->mNameField->mHilitePos = -1;
        popup->mNameNote.clear();
    }
    void TearDown() override
    {
        if (app->screens[SCREEN_ACCOUNT])
            app->RemoveScreen(SCREEN_ACCOUNT);
        app->ProcessSafeDeletes();
        app->resourceManager->DeleteResources("Init");
        app->resourceManager->DeleteResources("Sound");
        app.reset();
        std::filesystem::current_path(mOldDir);
        ProfileTest::TearDown();
    }

    // Lets a test change the fixture's files before they are written and loaded; by default the
    // fixture's font draws every printable character but the quote and the backslash (glyphs
    // kGlyphW apart), so that any name a test types is taken as a player's would be.
    virtual void ChangeFiles(std::vector<paktool::PakEntry>& entries)
    {
        // Glyphs of the characters ' ' to '~' (without the quote and the backslash): a pattern of
        // the character code in a 5 x 8 cell, each cell 6 wide.
        std::string chars, rects, widths;
        int n = 0;
        for (int c = 32; c < 127; ++c, ++n) {
            if (c == '\'' || c == '\\')
                continue;
            chars += std::string(" '") + char(c) + "'";
            rects += " (" + std::to_string(n * kGlyphW) + " 0 " + std::to_string(kGlyphW) + " " + std::to_string(kGlyphH) + ")";
            widths += " " + std::to_string(kGlyphW);
        }
        const int count = n;
        std::string desc = "Define Rects (" + rects + ");\nCreateLayer Main;\nLayerSetImage Main 'glyphs.png';\n" +
                           "LayerSetImageMap Main (" + chars + ") Rects;\nLayerSetCharWidths Main (" + chars + ") (" +
                           widths + ");\nLayerSetAscent Main 8;\nSetDefaultPointSize 10;\n";
        for (paktool::PakEntry& entry : entries) {
            if (entry.name == "fixture\\fonts\\desc.txt")
                entry.data = quortest::Bytes(desc);
            else if (entry.name == "fixture\\fonts\\glyphs.png")
                entry.data = quortest::PngBytes(count * kGlyphW, kGlyphH, [](int x, int y) {
                    const int code = 32 + x / kGlyphW, cx = x % kGlyphW;
                    const bool on = cx < 5 && y < 8 && (y == 7 || ((code * 37 + y * 5 + cx * 3) >> 2 & 1));
                    return on ? 0xFFFFFFFFu : 0u;
                });
        }
    }
    static constexpr int kGlyphW = 6, kGlyphH = 9;

    PopupAccount* Open()
    {
        app->ShowScreen(SCREEN_ACCOUNT, 0);
        auto* popup = dynamic_cast<PopupAccount*>(app->screens[SCREEN_ACCOUNT]);
        Settle(popup);
        return popup;
    }
    // Runs the popup's updates until its fade has ended.
    void Settle(PopupAccount* popup)
    {
        for (int n = 0; n < 200 && popup && (popup->mFadingIn || popup->mFadingOut); ++n)
            popup->Update();
    }
    void Click(ButtonWidget* button)
    {
        Rect r = button->GetRect();
        WidgetManager& m = *app->mWidgetManager;
        m.MouseMove(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
        m.MouseDown(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, 1);
        m.MouseUp(r.mX + r.mWidth / 2, r.mY + r.mHeight / 2, 1);
    }
    void Type(const std::string& text)
    {
        for (char c : text)
            app->mWidgetManager->KeyChar(c);
    }

    quortest::TempDir mFiles;
    std::filesystem::path mOldDir;
    std::unique_ptr<PopupApp> app;
};

} // namespace

TEST_F(PopupAccountTest, FirstStartAsksForANameThatNamesSlotZero)
{
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mPage, 3);
    EXPECT_TRUE(popup->mShown);
    EXPECT_TRUE(popup->HasWidget(popup->mNameField));
    EXPECT_EQ(app->mWidgetManager->mFocusWidget, popup->mNameField);

    Type("ABABABABABABABAB");  // 16 characters: the last is not kept
    EXPECT_EQ(popup->mNameField->mString, "ABABABABABABABA");
    app->mWidgetManager->KeyDown(13);
    EXPECT_EQ(popup->mPendingAction, PopupAccount::ID_NAME_OK);
    // Enter takes the field away at once, as the page's OK does: it is not drawn over the page
    // fading out.
    EXPECT_FALSE(popup->HasWidget(popup->mNameField));
    Settle(popup);
    EXPECT_EQ(popup->mPage, 1);
    EXPECT_EQ(app->profiles[0].name, "ABABABABABABABA");
    EXPECT_EQ(app->currentProfile, 0);
    EXPECT_TRUE(popup->HasWidget(popup->mOkButton));
    EXPECT_FALSE(popup->HasWidget(popup->mNameField));
    // Nothing is written before the popup closes.
    EXPECT_FALSE(std::filesystem::exists(PlayerProfilePath(0)));

    Click(popup->mOkButton);
    EXPECT_FALSE(popup->mShown);
    Settle(popup);
    EXPECT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
    for (int slot = 0; slot < 5; ++slot)
        EXPECT_TRUE(std::filesystem::exists(PlayerProfilePath(slot))) << slot;
    EXPECT_FALSE(app->mSamples.empty());
    EXPECT_EQ(app->mSamples.back(), SE_UI_CLICK);
}

TEST_F(PopupAccountTest, DeletingASlotMovesTheOthersUpAndSavesOnClose)
{
    for (int i = 0; i < 3; ++i)
        app->profiles[size_t(i)].name = std::string(1, char('A' + i));
    app->profiles[2].money = 77;
    PopupAccount* popup = Open();
    EXPECT_EQ(popup->mPage, 1);

    Click(popup->mSlotButtons[1]);
    EXPECT_EQ(app->currentProfile, 1);
    Click(popup->mDeleteButton);
    EXPECT_EQ(popup->mPage, 2);
    Settle(popup);
    EXPECT_TRUE(popup->HasWidget(popup->mConfirmButton));
    Click(popup->mConfirmButton);
    Settle(popup);
    EXPECT_EQ(popup->mPage, 1);
    ASSERT_EQ(app->profiles.size(), 5u);
    EXPECT_EQ(app->profiles[1].name, "C");
    EXPECT_EQ(app->profiles[1].money, 77);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(app->profiles[size_t(i)].slotIndex, i);
        if (i >= 2) {
            EXPECT_EQ(app->profiles[size_t(i)].name, "");
        }
    }
    EXPECT_EQ(app->currentProfile, 0);
    EXPECT_FALSE(std::filesystem::exists(PlayerProfilePath(1)));

    Click(popup->mOkButton);
    Settle(popup);
    PopupApp reader;
    for (int i = 0; i < 5; ++i)
        reader.CreateDefaultProfile("");
    for (int slot = 0; slot < 5; ++slot)
        ASSERT_TRUE(reader.LoadPlayerProfile(slot));
    EXPECT_EQ(reader.profiles[1].name, "C");
    EXPECT_EQ(reader.profiles[1].slotIndex, 1);
    EXPECT_EQ(reader.currentProfile, 0);
}

TEST_F(PopupAccountTest, UnnamedCurrentProfileIgnoresOkDeleteAndEdit)
{
    app->profiles[0].name = "A";
    app->profiles[2].name = "C";
    app->currentProfile = 4;
    PopupAccount* popup = Open();
    for (ButtonWidget* button : {popup->mOkButton, popup->mDeleteButton, popup->mEditButton}) {
        Click(button);
        EXPECT_EQ(popup->mPage, 1);
        EXPECT_TRUE(popup->mShown);
        EXPECT_EQ(popup->mPendingAction, -1);
    }
    // An empty name entered on the name page makes slot 0 current and names nothing.
    Click(popup->mSlotButtons[3]);
    EXPECT_EQ(popup->mPage, 3);
    Settle(popup);
    Click(popup->mNameOkButton);
    Settle(popup);
    EXPECT_EQ(popup->mPage, 1);
    EXPECT_EQ(app->currentProfile, 0);
    EXPECT_EQ(app->profiles[3].name, "");
}

// A slot whose save file could not be taken: the popup opens on the list even with no profile
// named; chosen, the free slot asks for a name, and naming it leaves the note of its kept files.
TEST_F(PopupAccountTest, ADamagedSlotOpensTheListAndKeepsItsNoteWhenNamed)
{
    const std::string note = "The file P3.dat is cut short; it is kept as P3.dat.damaged.";
    app->slotDamage[3] = note;
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->mPage, 1);
    EXPECT_TRUE(popup->HasWidget(popup->mSlotButtons[3]));
    Click(popup->mSlotButtons[3]);
    Settle(popup);
    EXPECT_EQ(popup->mPage, 3);
    EXPECT_EQ(app->currentProfile, 3);
    EXPECT_EQ(app->mWidgetManager->mFocusWidget, popup->mNameField);
    Type("ABBA");
    EXPECT_EQ(popup->mNameField->mString, "ABBA");
    app->mWidgetManager->KeyDown(13);
    Settle(popup);
    EXPECT_EQ(app->profiles[3].name, "ABBA");
    EXPECT_EQ(app->slotDamage[3], note);
    EXPECT_NE(popup->DamageNotes().find("Slot 4: " + note), std::string::npos) << popup->DamageNotes();
}

TEST_F(PopupAccountTest, ShownValuesOfTheCurrentProfile)
{
    struct Case {
        int day;
        int recipes;
        int weekday;
        int weeks;
    };
    for (const Case& c : {Case{16, 12, 3, 2}, Case{0, 0, 1, 0}, Case{6, 80, 7, 0}}) {
        app->profiles[0].name = "A";
        app->profiles[0].day = c.day;
        app->profiles[0].money = 1234;
        app->profiles[0].recipes.clear();
        for (int r = 0; r < c.recipes; ++r)
            app->profiles[0].recipes[r] = true;
        app->profiles[0].recipes[200] = false;
        PopupAccount popup(app.get());
        EXPECT_EQ(popup.mCollectionCount, c.recipes);
        EXPECT_EQ(popup.mWeekday, c.weekday);
        EXPECT_EQ(popup.mWeeks, c.weeks);
        EXPECT_EQ(popup.mMoney, 1234);
    }
}

namespace {

// The popup on pictures of its own sizes (panel 640 x 320, overlay panels 360 x 180, buttons of
// three sizes, each picture a colour of its own with a border and a clear corner) and an image
// font covering the printable characters, drawn on a 1024 x 768 memory screen and compared with
// pictures under tests/data/popup (QUOR_UPDATE_GOLDEN=1 rewrites them).
class PopupAccountPictures : public PopupAccountTest {
protected:
    struct Picture {
        const char* name;
        int w, h;
        uint32_t rgb;
    };
    static constexpr Picture kPictures[] = {
        {"MC_BG_T1", 640, 320, 0x3A6EA5},       {"MC_BG_T2", 360, 180, 0xB04A3C},
        {"MC_BG_T3", 360, 180, 0x5C9E48},       {"MC_SELECT", 170, 41, 0xF0D040},
        {"MC_SELECT_O", 170, 41, 0x40D0F0},     {"MC_BTN_OK", 80, 30, 0x2050C0},
        {"MC_BTN_OK_O", 80, 30, 0x4070E0},      {"MC_BTN_OK_C", 80, 30, 0x103080},
        {"MC_BTN_CANCEL", 96, 26, 0xC02050},    {"MC_BTN_CANCEL_O", 96, 26, 0xE04070},
        {"MC_BTN_CANCEL_C", 96, 26, 0x801030},  {"MC_BTN_DELETE", 110, 34, 0x808080},
        {"MC_BTN_DELETE_O", 110, 34, 0xA0A0A0}, {"MC_BTN_DELETE_C", 110, 34, 0x606060},
        {"MC_BTN_EDIT", 100, 34, 0x70A030},     {"MC_BTN_EDIT_O", 100, 34, 0x90C050},
        {"MC_BTN_EDIT_C", 100, 34, 0x508010},
    };

    void ChangeFiles(std::vector<paktool::PakEntry>& entries) override
    {
        std::string manifest =
            "<ResourceManifest>\n  <Resources id=\"MenuAcc\">\n    <SetDefaults path=\"acc\" idprefix=\"\"/>\n";
        for (const Picture& p : kPictures) {
            manifest += std::string("    <Image id=\"") + p.name + "\" path=\"" + p.name + ".png\"/>\n";
            // A bordered block of the colour, alpha 160 in a band across the middle, with a clear
            // 6 x 6 corner.
            entries.push_back({std::string("acc\\") + p.name + ".png", quortest::PngBytes(p.w, p.h, [p](int x, int y) {
                                   if (x < 6 && y < 6)
                                       return 0u;
                                   const bool border = x < 2 || y < 2 || x >= p.w - 2 || y >= p.h - 2;
                                   const uint32_t rgb = border ? (p.rgb >> 1) & 0x7F7F7F : p.rgb ^ uint32_t((x + y) & 8);
                                   const uint32_t a = !border && y > p.h / 3 && y < p.h / 2 ? 160 : 255;
                                   return a << 24 | rgb;
                               }),
                               0});
        }
        manifest += "  </Resources>\n</ResourceManifest>\n";

        for (paktool::PakEntry& entry : entries)
            if (entry.name == "properties\\res_menu_acc.xml")
                entry.data = quortest::Bytes(manifest);
        PopupAccountTest::ChangeFiles(entries);
    }

    // The popup drawn over a grey gradient, compared with the named picture.
    void ExpectPicture(PopupAccount* popup, const std::string& file)
    {
        SCOPED_TRACE(file);
        constexpr int kW = 1024, kH = 768;
        MemoryImage screen(app.get());
        screen.Create(kW, kH);
        uint32_t* bits = screen.GetBits();
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                bits[y * kW + x] = 0xFF000000u | uint32_t(x / 4) << 16 | uint32_t(y / 3) << 8 | 0x80;
        screen.BitsChanged();
        Graphics g(&screen);
        popup->Draw(&g);
        std::vector<uint32_t> got(screen.GetBits(), screen.GetBits() + kW * kH);
        EXPECT_EQ(quortest::CompareWithGolden(quortest::DataFile("popup/" + file), got, kW, kH), "");
    }

    // Runs n steps of the popup's fade (ten alpha steps each).
    void Steps(PopupAccount* popup, int n)
    {
        for (int i = 0; i < n; ++i)
            popup->Update();
    }
};

} // namespace

TEST_F(PopupAccountPictures, OriginAndWidgetsSitOnThePanel)
{
    app->profiles[0].name = "A";
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(MC_BG_T1, nullptr);
    ASSERT_EQ(MC_BG_T1->GetWidth(), 640);
    // The panel centred on the 1024 x 768 screen; the widgets placed from that corner, the slot
    // buttons where the screen says.
    EXPECT_EQ(popup->mOriginX, 192);
    EXPECT_EQ(popup->mOriginY, 224);
    struct Case {
        ButtonWidget* button;
        Rect rect;
    };
    const Case cases[] = {
        {popup->mOkButton, Rect(192 + 527, 224 + 240, 80, 30)},
        {popup->mDeleteButton, Rect(192 + 495, 224 + 20, 110, 34)},
        {popup->mEditButton, Rect(192 + 248, 224 + 20, 100, 34)},
        {popup->mConfirmButton, Rect(192 + 220, 224 + 250, 80, 30)},
        {popup->mCancelButton, Rect(192 + 340, 224 + 255, 96, 26)},
        {popup->mNameOkButton, Rect(192 + (640 - 80) / 2, 224 + 230, 80, 30)},
        {popup->mSlotButtons[0], Rect(254, 203, 170, 41)},
        {popup->mSlotButtons[4], Rect(254, 203 + 164, 170, 41)},
    };
    for (const Case& c : cases) {
        Rect r = c.button->GetRect();
        EXPECT_EQ(std::tie(r.mX, r.mY, r.mWidth, r.mHeight),
                  std::tie(c.rect.mX, c.rect.mY, c.rect.mWidth, c.rect.mHeight))
            << c.button->mId;
    }
    Rect field = popup->mNameField->GetRect();
    EXPECT_EQ(std::tie(field.mX, field.mY, field.mWidth, field.mHeight),
              std::make_tuple(192 + (640 - 150) / 2, 224 + 182, 150, 30));
}

TEST_F(PopupAccountPictures, ZoomPageOneAndOverlayDrawnAsBefore)
{
    const char* names[] = {"Ada Quill", "Bram", "Corvin Stale"};
    for (int i = 0; i < 3; ++i)
        app->profiles[size_t(i)].name = names[i];
    app->currentProfile = 1;
    PlayerProfile& current = app->profiles[1];
    current.day = 16;
    current.money = 48250;
    for (int r = 1; r <= 12; ++r)
        current.recipes[r] = true;

    app->ShowScreen(SCREEN_ACCOUNT, 0);
    auto* popup = dynamic_cast<PopupAccount*>(app->screens[SCREEN_ACCOUNT]);
    ASSERT_NE(popup, nullptr);
    // Coming in: everything zoomed about (512, 280) at alpha 120.
    Steps(popup, 12);
    ASSERT_EQ(popup->mFadeAlpha, 120);
    ASSERT_FALSE(popup->mShown);
    ExpectPicture(popup, "opening.png");

    Settle(popup);
    ASSERT_TRUE(popup->mShown);
    ExpectPicture(popup, "page1.png");

    // The deletion panel zooming in over page 1.
    Click(popup->mDeleteButton);
    Steps(popup, 17);
    ASSERT_EQ(popup->mPage, 2);
    ASSERT_EQ(popup->mFadeAlpha, 170);
    ExpectPicture(popup, "delete_zoom.png");
}

// A damaged slot on page 1: "Damaged" where its name would stand and, chosen, what became of its
// file in place of the figures.
TEST_F(PopupAccountPictures, ADamagedSlotSaysWhatBecameOfItsFile)
{
    app->profiles[0].name = "Ada Quill";
    app->slotDamage[2] = "The file P2.dat is cut short; it is kept as P2.dat.damaged. The last good save is P2.dat.bak.";
    app->currentProfile = 2;
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_TRUE(popup->mShown);
    // The note names the profiles' folder: drawn for a player's usual one, not the run's own
    // temporary folder, it is the same picture in every run.
    quortest::ScopedEnv data("XDG_DATA_HOME", "/home/player/.local/share");
    ExpectPicture(popup, "damaged.png");
}

// The name field takes only what the game's fonts draw, and says at once why a key went nowhere:
// letters the fonts lack (they come as bytes above 127, or as "?" for what has no byte at all) and
// the tutorial's text marks "%" and "&".
TEST_F(PopupAccountTest, TheNameFieldTakesWhatTheFontsDrawAndSaysWhatItRefuses)
{
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EditWidget* field = popup->mNameField;
    struct Case {
        std::string typed;
        std::string kept;
        std::string note;
    };
    const Case cases[] = {
        {"ABBA", "ABBA", ""},
        {"AB\xE9", "AB", PopupAccount::kRefusedLetter},
        {"BA\xEB??", "BA", PopupAccount::kRefusedLetter},
        {"AB%&", "AB", PopupAccount::kRefusedLetter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        EmptyName(popup);
        Type(c.typed);
        EXPECT_EQ(field->mString, c.kept);
        EXPECT_EQ(popup->mNameNote, c.note);
    }
}

// A pasted name is taken whole or refused whole: one letter outside the rule (here a byte the
// rule refuses, as "Zoë" and "Ünïcødé" bring) or a line break refuses all of it, and the note names
// the rule; the field is never left with the letters that got through. White space around the
// paste is left out.
TEST_F(PopupAccountTest, APastedNameIsTakenWholeOrRefusedWithTheRule)
{
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EditWidget* field = popup->mNameField;
    struct Case {
        std::string held;
        std::string clipboard;
        std::string kept;
        std::string note;
    };
    const Case cases[] = {
        {"", "AB\xEB", "", PopupAccount::kRefusedLetter},
        {"ABA", "\xDC" "BA\xEF" "B", "ABA", PopupAccount::kRefusedLetter},
        {"AB", "BA%", "AB", PopupAccount::kRefusedLetter},
        {"AB", "BA\nAB", "AB", PopupAccount::kRefusedLetter},
        {"AB", " BA\r\n", "ABBA", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.held + "\" + paste \"" + c.clipboard + "\"");
        EmptyName(popup);
        Type(c.held);
        ASSERT_EQ(field->mString, c.held);
        popup->mNameNote.clear();
        app->CopyToClipboard(c.clipboard);
        Type("\x16");  // Control+V
        EXPECT_EQ(field->mString, c.kept);
        EXPECT_EQ(popup->mNameNote, c.note);
    }
}

// A note speaks only while it is true: asking whether an edit may happen shows none, and the next
// edit the field takes (a letter deleted from a full name, a letter typed after a refused one)
// makes it go.
TEST_F(PopupAccountTest, TheNameNoteGoesWithTheNextEditTaken)
{
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EditWidget* field = popup->mNameField;
    ASSERT_EQ(PopupAccount::kNameChars, 15);
    EXPECT_FALSE(popup->AllowText(PopupAccount::ID_NAME_FIELD, std::string(16, 'A')));
    EXPECT_EQ(popup->mNameNote, "");
    Type(std::string(16, 'A'));
    ASSERT_EQ(field->mString, std::string(15, 'A'));
    ASSERT_EQ(popup->mNameNote, PopupAccount::kNoRoom);
    for (int i = 0; i < 6; ++i) {
        app->mWidgetManager->KeyDown(8);
        app->mWidgetManager->KeyUp(8);
    }
    EXPECT_EQ(field->mString, std::string(9, 'A'));
    EXPECT_EQ(popup->mNameNote, "");
    Type("%");
    ASSERT_EQ(popup->mNameNote, PopupAccount::kRefusedLetter);
    Type("B");
    EXPECT_EQ(field->mString, std::string(9, 'A') + "B");
    EXPECT_EQ(popup->mNameNote, "");
}

namespace {

// The fixture's font with a wide W (12 pixels: twelve of them fill the name's room) and a narrow
// i (2 pixels: sixteen are more characters than a name has, in a third of its room).
class NameRoomTest : public PopupAccountTest {
protected:
    void ChangeFiles(std::vector<paktool::PakEntry>& entries) override
    {
        for (paktool::PakEntry& entry : entries)
            if (entry.name == "fixture\\fonts\\desc.txt")
                entry.data = quortest::Bytes(
                    "Define Rects ((0 0 4 5) (4 0 4 5) (0 0 4 5) (4 0 4 5));\nCreateLayer Main;\n"
                    "LayerSetImage Main 'glyphs.png';\nLayerSetImageMap Main ('A' 'B' 'W' 'i') Rects;\n"
                    "LayerSetCharWidths Main ('A' 'B' 'W' 'i') (5 5 12 2);\nLayerSetAscent Main 5;\n"
                    "SetDefaultPointSize 10;\n");
    }
};

} // namespace

// The name's room holds for every way into the field, judged on the whole name: typing stops at
// the room, and a paste or an undo that would leave a longer name is refused whole, on the first
// start's name page and in Rename alike.
TEST_F(NameRoomTest, NoEditLeavesANameLongerThanItsRoom)
{
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EditWidget* field = popup->mNameField;
    const std::string wide(15, 'W');
    const auto empty = [&] { EmptyName(popup); };
    // Typed, the W's stop short of 15 with the note: the room is the font's, not the count's.
    Type(wide);
    const std::string room = field->mString;
    ASSERT_LT(room.size(), wide.size());
    ASSERT_FALSE(room.empty());
    EXPECT_EQ(popup->mNameNote, PopupAccount::kNoRoom);
    ASSERT_FALSE(PopupAccount::NameFits(wide));

    for (const char* road : {"first start", "rename"}) {
        SCOPED_TRACE(road);
        if (std::string(road) == "rename") {
            Type(room);
            app->mWidgetManager->KeyDown(13);
            Settle(popup);
            ASSERT_EQ(popup->mPage, 1);
            ASSERT_EQ(app->profiles[0].name, room);
            Click(popup->mEditButton);
            Settle(popup);
            ASSERT_EQ(popup->mPage, 3);
        }
        struct Case {
            std::string held;
            std::string clipboard;
            std::string kept;
            std::string note;
        };
        const Case cases[] = {
            {"", wide, "", PopupAccount::kTooLong},
            {"", "ABBA", "ABBA", ""},
            {room.substr(1), "WW", room.substr(1), PopupAccount::kTooLong},
            {room.substr(1), "W", room, ""},
            {"", std::string(16, 'i'), "", PopupAccount::kTooLong},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE("\"" + c.held + "\" + paste \"" + c.clipboard + "\"");
            empty();
            Type(c.held);
            app->CopyToClipboard(c.clipboard);
            Type("\x16");  // Control+V
            EXPECT_EQ(field->mString, c.kept);
            EXPECT_EQ(popup->mNameNote, c.note);
        }
        // An undo step that holds a name too long (as an edit before this rule could leave it)
        // is not brought back: the field keeps what it holds.
        empty();
        Type("AB");
        field->mUndoString = wide;
        Type("\x1a");  // Control+Z
        EXPECT_EQ(field->mString, "AB");
        EXPECT_EQ(popup->mNameNote, PopupAccount::kTooLong);
        // A cut leaves a shorter name, and its undo brings the name back.
        field->mCursorPos = 0;
        field->mHilitePos = 1;
        Type("\x18");  // Control+X
        EXPECT_EQ(field->mString, "B");
        Type("\x1a");
        EXPECT_EQ(field->mString, "AB");
        empty();
    }
}

// On the first start an empty name, or one of spaces only, is not taken (it would leave the game
// with no profile to play): the page stays and says so, by its OK and by Enter alike. A name with
// spaces around it is kept without them.
TEST_F(PopupAccountTest, TheFirstStartEndsOnlyWithANamedProfile)
{
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    for (const std::string typed : {"", "   "}) {
        SCOPED_TRACE("\"" + typed + "\"");
        popup->mNameField->mString = typed;
        popup->mNameNote.clear();
        Click(popup->mNameOkButton);
        Settle(popup);
        EXPECT_EQ(popup->mPage, 3);
        EXPECT_TRUE(popup->HasWidget(popup->mNameField));
        EXPECT_EQ(popup->mNameNote, PopupAccount::kNoName);
        popup->mNameNote.clear();
        app->mWidgetManager->KeyDown(13);
        Settle(popup);
        EXPECT_EQ(popup->mPage, 3);
        EXPECT_EQ(popup->mNameNote, PopupAccount::kNoName);
    }
    popup->mNameField->mString = "  ABBA ";
    app->mWidgetManager->KeyDown(13);
    Settle(popup);
    EXPECT_EQ(popup->mPage, 1);
    EXPECT_EQ(app->profiles[0].name, "ABBA");
    EXPECT_TRUE(popup->mNameNote.empty());
}

namespace {

// Five named profiles A to E saved, then slot 3's file damaged and the game started on them: the
// files the damaged slot keeps must outlive whatever the player does in the popup.
class DamagedSlotTest : public PopupAccountTest {
protected:
    void SetUp() override
    {
        PopupAccountTest::SetUp();
        for (int slot = 0; slot < 5; ++slot) {
            app->profiles[size_t(slot)].name = std::string(1, char('A' + slot));
            app->profiles[size_t(slot)].money = 100 + slot;
        }
        ASSERT_TRUE(app->SaveFivePlayerProfiles());
        mLastGood = quortest::ReadFile(PlayerProfilePath(3) + ".bak");
        ASSERT_EQ(mLastGood, quortest::ReadFile(PlayerProfilePath(3)));
    }
    void TearDown() override
    {
        if (mImmutable)
            SetImmutable(PlayerProfilePath(3), false);
        PopupAccountTest::TearDown();
    }

    // A start of the game on the files as they are.
    void Restart()
    {
        if (app->screens[SCREEN_ACCOUNT])
            app->RemoveScreen(SCREEN_ACCOUNT);
        app->ProcessSafeDeletes();
        app->LoadFivePlayerProfiles();
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const PlayerProfile& p : app->profiles)
            names.push_back(p.name);
        return names;
    }
    // The money of each named profile, which says who it is.
    bool Whole() const
    {
        for (const PlayerProfile& p : app->profiles)
            if (p.name.size() == 1 && p.money != 100 + (p.name[0] - 'A'))
                return false;
        return true;
    }
    static bool SetImmutable(const std::string& path, bool on)
    {
        const int fd = open(path.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
        done = done && ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        close(fd);
        return done;
    }

    // The slot's profile deleted through the popup: it is gone from the list.
    void Delete(PopupAccount* popup, int slot)
    {
        Click(popup->mSlotButtons[slot]);
        ASSERT_EQ(app->currentProfile, slot);
        const std::vector<std::string> before = Names();
        Click(popup->mDeleteButton);
        Settle(popup);
        Click(popup->mConfirmButton);
        Settle(popup);
        const std::vector<std::string> after = Names();
        if (!before[size_t(slot)].empty()) {
            ASSERT_EQ(std::count(after.begin(), after.end(), before[size_t(slot)]) + 1,
                      std::count(before.begin(), before.end(), before[size_t(slot)]))
                << before[size_t(slot)];
        }
    }
    // The name typed on the name page the button opens, as a player types it: it is in the field,
    // then in the slot that was current.
    void Name(PopupAccount* popup, ButtonWidget* button, const std::string& name)
    {
        Click(button);
        Settle(popup);
        ASSERT_EQ(popup->mPage, 3);
        const int slot = app->currentProfile;
        Type(name);
        ASSERT_EQ(popup->mNameField->mString, name);
        app->mWidgetManager->KeyDown(13);
        Settle(popup);
        ASSERT_EQ(app->profiles[size_t(slot)].name, name);
    }
    // What the popup says under its panel, without the last line, which names the folder of the
    // files (a test's temporary folder, whose path may hold any word).
    static std::string Notes(const PopupAccount* popup)
    {
        const std::string notes = popup->DamageNotes();
        const size_t folder = notes.rfind("\nThe files are in ");
        return folder == std::string::npos ? notes : notes.substr(0, folder);
    }
    void Close(PopupAccount* popup)
    {
        Click(popup->mOkButton);
        Settle(popup);
        app->ProcessSafeDeletes();
    }

    std::vector<uint8_t> mLastGood;
    bool mImmutable = false;
};

} // namespace

// The damaged file moved aside: naming the slot, deleting above and below it, renaming and
// deleting its new profile, over several starts. P3.dat.bak and P3.dat.damaged stay byte for
// byte; every profile but the deleted one comes back at the next start; the note stays.
TEST_F(DamagedSlotTest, KeptFilesOutliveEveryPopupAction)
{
    const std::vector<uint8_t> damaged = {'n', 'o', 't', ' ', 'a', ' ', 's', 'a', 'v', 'e'};
    quortest::WriteFile(PlayerProfilePath(3), damaged);
    Restart();
    ASSERT_FALSE(app->slotDamage[3].empty());
    const std::string kept = PlayerProfilePath(3) + ".damaged";
    using Names_ = std::vector<std::string>;
    struct Step {
        const char* action;
        std::function<void(PopupAccount*)> act;
        Names_ after;  // the names read at the next start
    };
    const std::vector<Step> steps = {
        {"a new name in the damaged slot", [&](PopupAccount* p) { Name(p, p->mSlotButtons[3], "BAB"); },
         {"A", "B", "C", "BAB", "E"}},
        {"the profile below deleted", [&](PopupAccount* p) { Delete(p, 4); }, {"A", "B", "C", "BAB", ""}},
        {"a profile above deleted", [&](PopupAccount* p) { Delete(p, 1); }, {"A", "C", "", "BAB", ""}},
        {"the new profile renamed",
         [&](PopupAccount* p) {
             Click(p->mSlotButtons[3]);
             Name(p, p->mEditButton, "ABBA");
         },
         {"A", "C", "", "ABBA", ""}},
        {"the top profile deleted", [&](PopupAccount* p) { Delete(p, 0); }, {"C", "", "", "ABBA", ""}},
        {"the new profile deleted", [&](PopupAccount* p) { Delete(p, 3); }, {"C", "", "", "", ""}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.action);
        PopupAccount* popup = Open();
        ASSERT_NE(popup, nullptr);
        // Whichever slot is current, the note says where the last good save is.
        EXPECT_NE(Notes(popup).find("Slot 4: "), std::string::npos);
        EXPECT_NE(Notes(popup).find("The last good save is P3.dat.bak."), std::string::npos)
            << Notes(popup);
        step.act(popup);
        ASSERT_EQ(Names(), step.after);
        Close(popup);

        EXPECT_EQ(quortest::ReadFile(PlayerProfilePath(3) + ".bak"), mLastGood);
        EXPECT_EQ(quortest::ReadFile(kept), damaged);
        // A single save of the slot (the game's return to the menu) leaves them too.
        app->currentProfile = 3;
        app->SavePlayerProfile(3);
        EXPECT_EQ(quortest::ReadFile(PlayerProfilePath(3) + ".bak"), mLastGood);
        Restart();
        EXPECT_EQ(Names(), step.after);
        EXPECT_TRUE(Whole());
        EXPECT_NE(app->slotDamage[3].find("kept as P3.dat.damaged"), std::string::npos) << app->slotDamage[3];
    }
    EXPECT_TRUE(app->mBoxes.empty());
}

// The damaged file cannot be moved aside (immutable, or every name for it taken): it stays in
// place, is never written, the slot takes no name, and a delete above it moves the profile behind
// it past the slot, into a file the next start reads.
TEST_F(DamagedSlotTest, AFileThatCannotBeMovedHoldsItsSlot)
{
    const std::string path = PlayerProfilePath(3);
    const std::vector<uint8_t> damaged = {'h', 'e', 'l', 'd'};
    quortest::WriteFile(path, damaged);
    mImmutable = SetImmutable(path, true);
    if (!mImmutable)
        for (int n = 1; n <= 1000; ++n)
            quortest::WriteFile(path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)),
                                std::string("taken"));
    Restart();
    ASSERT_TRUE(app->heldSlotFiles[3]);
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "", "E"}));
    EXPECT_NE(app->slotDamage[3].find("it is left as it is"), std::string::npos) << app->slotDamage[3];

    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_NE(Notes(popup).find("Nothing is saved in this slot"), std::string::npos) << Notes(popup);
    // Chosen, the held slot asks for no name: one given there could not be saved.
    Click(popup->mSlotButtons[3]);
    Settle(popup);
    EXPECT_EQ(popup->mPage, 1);
    Delete(popup, 1);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "E", "", ""}));
    Click(popup->mSlotButtons[0]);
    Close(popup);
    EXPECT_EQ(quortest::ReadFile(path), damaged);
    EXPECT_EQ(quortest::ReadFile(path + ".bak"), mLastGood);
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "E", "", ""}));
    EXPECT_TRUE(Whole());
    EXPECT_TRUE(app->heldSlotFiles[3]);
}

namespace {

// What a player does with the popup's note once the popup is left: where it says to copy a
// backup at once ("quit the game and copy X to Y"), or once the popup has saved ("leave this
// window with OK ... copy X to Y") and it was left by OK, the backup goes over that file.
// Returns the file copied over, or "" when the note asked for nothing yet.
std::string FollowTheCopyNote(const std::string& note, bool leftByOk)
{
    const size_t copy = note.find("copy P");
    if (copy == std::string::npos)
        return "";
    const bool afterSave = note.rfind("leave this window with OK", copy) != std::string::npos;
    if (afterSave && !leftByOk)
        return "";
    const size_t to = note.find(" to P", copy);
    if (to == std::string::npos || note.find(".dat", to) == std::string::npos)
        return "";
    const std::string from = note.substr(copy + 5, to - copy - 5);
    const std::string target = note.substr(to + 4, note.find(".dat", to) - to);
    const std::string folder = PlayerProfileFolder();
    std::filesystem::copy_file(folder + "/" + from, folder + "/" + target,
                               std::filesystem::copy_options::overwrite_existing);
    return target;
}

} // namespace

// Whatever the player does in the popup and however it is left (OK, or the window closed, which
// saves nothing), following the note's copy instruction loses no profile: the profiles on disk
// after the popup are all there at the next start, with the damaged slot's last good save back.
TEST_F(DamagedSlotTest, TheCopyNoteNeverCostsAProfile)
{
    const std::string held = PlayerProfilePath(0), moved = PlayerProfilePath(3);
    struct Road {
        const char* name;
        std::function<void()> damage;  // before the start
        std::function<void(PopupAccount*)> act;
        bool leaveByOk;
        int damagedSlot;
        std::string restored;  // the name the backup brings back
    };
    auto hold = [&] {
        quortest::WriteFile(held, std::string("held"));
        for (int n = 1; n <= 1000; ++n)
            quortest::WriteFile(held + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)),
                                std::string("taken"));
    };
    auto cut = [&] { quortest::WriteFile(moved, std::string("cut")); };
    const std::vector<Road> roads = {
        {"a held P0.dat and a delete, the window closed", hold, [&](PopupAccount* p) { Delete(p, 1); }, false, 0, "A"},
        {"a held P0.dat and a delete, then OK",
         hold,
         [&](PopupAccount* p) {
             Delete(p, 1);
             Click(p->mSlotButtons[1]);
         },
         true, 0, "A"},
        {"P3.dat moved aside, its slot named, a delete above, the window closed", cut,
         [&](PopupAccount* p) {
             Name(p, p->mSlotButtons[3], "BAB");
             Delete(p, 1);
         },
         false, 3, "D"},
        {"P3.dat moved aside, its slot named, a delete above, then OK", cut,
         [&](PopupAccount* p) {
             Name(p, p->mSlotButtons[3], "BAB");
             Delete(p, 1);
             Click(p->mSlotButtons[0]);
         },
         true, 3, "D"},
        {"P3.dat moved aside, the window closed at once", cut, [](PopupAccount*) {}, false, 3, "D"},
    };
    for (const Road& road : roads) {
        SCOPED_TRACE(road.name);
        // Five named profiles A to E with their backups, then the damage.
        for (const std::string& stray : {held, moved, held + ".damaged", moved + ".damaged"})
            std::filesystem::remove(stray);
        for (int n = 2; n <= 1000; ++n)
            std::filesystem::remove(held + ".damaged-" + std::to_string(n));
        Restart();
        for (int slot = 0; slot < 5; ++slot) {
            app->profiles[size_t(slot)].name = std::string(1, char('A' + slot));
            app->profiles[size_t(slot)].money = 100 + slot;
        }
        ASSERT_TRUE(app->SaveFivePlayerProfiles());
        road.damage();
        Restart();
        ASSERT_FALSE(app->slotDamage[road.damagedSlot].empty());
        ASSERT_EQ(app->profiles[size_t(road.damagedSlot)].name, "");

        PopupAccount* popup = Open();
        ASSERT_NE(popup, nullptr);
        road.act(popup);
        const std::string note = Notes(popup);
        if (road.leaveByOk) {
            Close(popup);
            ASSERT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
        }
        Restart();
        std::vector<std::string> before = Names();
        const std::string copied = FollowTheCopyNote(note, road.leaveByOk);
        Restart();
        SCOPED_TRACE(note);
        std::vector<std::string> after = Names();
        // Every profile there before the copy is there after it, as it was.
        for (const std::string& name : before)
            if (!name.empty()) {
                EXPECT_NE(std::find(after.begin(), after.end(), name), after.end()) << name << " lost by " << copied;
            }
        EXPECT_TRUE(Whole());
        if (!copied.empty()) {
            EXPECT_EQ(after[size_t(copied[1] - '0')], road.restored) << copied;
        }
    }
}

// A slot held by a file that cannot be moved: choosing it, pressing OK, delete or edit while it is
// current, or Escape, each says why nothing happened and what to do; Escape on a named profile
// says how to leave. The popup stays open on its list throughout, and then closes by OK as said.
TEST_F(DamagedSlotTest, ARefusedButtonOrEscapeSaysWhyAndHowToGoOn)
{
    const std::string path = PlayerProfilePath(0);
    quortest::WriteFile(path, std::string("held"));
    for (int n = 1; n <= 1000; ++n)
        quortest::WriteFile(path + ".damaged" + (n == 1 ? std::string() : "-" + std::to_string(n)),
                            std::string("taken"));
    Restart();
    ASSERT_TRUE(app->heldSlotFiles[0]);
    ASSERT_EQ(Names(), (std::vector<std::string>{"", "B", "C", "D", "E"}));
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    const std::string held =
        "Slot 1 keeps a file that could not be read and takes no name. Choose a slot with a name, or a free slot "
        "to give it one, then press OK.";
    struct Case {
        const char* action;
        std::function<void()> act;
        std::string note;
    };
    const Case cases[] = {
        {"the held slot chosen", [&] { Click(popup->mSlotButtons[0]); }, held},
        {"OK", [&] { Click(popup->mOkButton); }, held},
        {"delete", [&] { Click(popup->mDeleteButton); }, held},
        {"edit", [&] { Click(popup->mEditButton); }, held},
        {"Escape", [&] { app->mWidgetManager->KeyDown(27); }, held},
        {"Escape on a named profile",
         [&] {
             Click(popup->mSlotButtons[2]);
             app->mWidgetManager->KeyDown(27);
         },
         PopupAccount::kLeaveWithOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        if (std::string(c.action) != "Escape on a named profile")
            Click(popup->mSlotButtons[0]);
        popup->mListNote.clear();
        c.act();
        Settle(popup);
        EXPECT_EQ(popup->mListNote, c.note);
        EXPECT_EQ(popup->mPage, 1);
        EXPECT_TRUE(popup->mShown);
        EXPECT_EQ(app->screens[SCREEN_ACCOUNT], popup);
    }
    // The next button goes on as usual and the note goes.
    Click(popup->mSlotButtons[1]);
    EXPECT_TRUE(popup->mListNote.empty());
    Close(popup);
    EXPECT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
    EXPECT_EQ(quortest::ReadFile(path), (std::vector<uint8_t>{'h', 'e', 'l', 'd'}));
}

// A free slot that is current says so too, and with every slot held nothing can be chosen: the
// note says how to get out.
TEST_F(PopupAccountTest, ANoteForEveryRefusedOk)
{
    app->profiles[2].name = "C";
    app->currentProfile = 4;
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    Click(popup->mOkButton);
    EXPECT_EQ(popup->mListNote,
              "Slot 5 has no profile. Choose a slot with a name, or this one to give it a name, then press OK.");
    app->profiles[2].name.clear();
    for (bool& held : app->heldSlotFiles)
        held = true;
    Click(popup->mOkButton);
    EXPECT_NE(popup->mListNote.find("No slot can take a profile"), std::string::npos) << popup->mListNote;
    for (bool& held : app->heldSlotFiles)
        held = false;
}

// A damaged file whose backup does not read as a profile either: the slot says so and names what
// is left, at this start and the next, and the popup tells no one to copy that backup.
TEST_F(DamagedSlotTest, ADamagedBackupIsNoLastGoodSave)
{
    const std::string path = PlayerProfilePath(3);
    struct Case {
        const char* name;
        std::function<void()> damageBackup;
    };
    const Case cases[] = {
        {"cut short",
         [&] { quortest::WriteFile(path + ".bak", std::vector<uint8_t>(mLastGood.begin(), mLastGood.begin() + 30)); }},
        {"a folder", [&] { std::filesystem::create_directory(path + ".bak"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path + ".damaged");
        std::filesystem::remove_all(path + ".bak");
        quortest::WriteFile(path, std::string("not a save"));
        c.damageBackup();
        Restart();
        const std::string left = " The backup P3.dat.bak cannot be read either: no good save of this profile is left, "
                                 "only P3.dat.damaged and P3.dat.bak.";
        EXPECT_EQ(app->slotDamage[3], "The file P3.dat is cut short; it is kept as P3.dat.damaged." + left);
        ASSERT_FALSE(app->mErrorLog.empty());
        EXPECT_NE(app->mErrorLog.back().find(path + ".bak cannot be read either"), std::string::npos)
            << app->mErrorLog.back();
        PopupAccount* popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(Notes(popup).find("copy"), std::string::npos) << Notes(popup);
        EXPECT_EQ(Notes(popup).find("last good save"), std::string::npos) << Notes(popup);
        Close(popup);
        Restart();
        EXPECT_EQ(app->slotDamage[3], "An earlier file P3.dat could not be read; it is kept as P3.dat.damaged." + left);
    }
}

// A save file that is a symbolic link stays one when the popup saves: the file it leads to, in
// another folder, receives the profile, and the next start reads it back through the link.
TEST_F(PopupAccountTest, AProfileThatIsALinkStaysOne)
{
    for (int slot = 0; slot < 3; ++slot)
        app->profiles[size_t(slot)].name = std::string(1, char('A' + slot));
    ASSERT_TRUE(app->SaveFivePlayerProfiles());
    const std::string path = PlayerProfilePath(1);
    const std::string elsewhere = mFiles.File("kept/mine.dat");
    std::filesystem::create_directories(mFiles.File("kept"));
    std::filesystem::rename(path, elsewhere);
    std::filesystem::create_symlink(elsewhere, path);

    app->currentProfile = 1;
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    Click(popup->mEditButton);
    Settle(popup);
    EXPECT_EQ(popup->mPage, 3);
    Type("BAB");

    app->mWidgetManager->KeyDown(13);
    Settle(popup);
    EXPECT_EQ(app->profiles[1].name, "BAB");
    Click(popup->mOkButton);
    Settle(popup);
    ASSERT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);

    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_EQ(std::filesystem::read_symlink(path).string(), elsewhere);
    PlayerProfile read;
    const std::vector<uint8_t> bytes = quortest::ReadFile(elsewhere);
    ASSERT_FALSE(bytes.empty());
    DecodePlayerProfile(bytes.data(), bytes.size(), read);
    EXPECT_EQ(read.name, "BAB");
    PopupApp next;
    for (int i = 0; i < 5; ++i)
        next.CreateDefaultProfile("");
    ASSERT_TRUE(next.LoadPlayerProfile(1));
    EXPECT_EQ(next.profiles[1].name, "BAB");
}

namespace {

// Every file in the profiles' folder with its bytes (a folder as such).
std::map<std::string, std::vector<uint8_t>> FolderContents()
{
    std::map<std::string, std::vector<uint8_t>> files;
    for (const auto& entry : std::filesystem::directory_iterator(PlayerProfileFolder()))
        files[entry.path().filename().string()] =
            entry.is_directory() ? std::vector<uint8_t>{'/'} : quortest::ReadFile(entry.path().string());
    return files;
}

} // namespace

// The popup's save of the five profiles and their backups is all or nothing. One file that cannot
// be put in place (a folder stands where it goes, which stops even the superuser; the file itself
// waits outside), whether it comes first, in the middle or last: no file changes, the one box
// says the profiles are as they were and names that file, the popup stays open saying so, and
// every profile is in its slot at the next start. Once the file can be written, OK saves.
TEST_F(DamagedSlotTest, ASaveThatFailsForOneFileChangesNone)
{
    using Names_ = std::vector<std::string>;
    struct Case {
        const char* action;
        bool freeLast;  // slot 5 free, with no file of its own
        std::function<void(PopupAccount*)> act;
        std::string file;  // the one that cannot be put in place
        Names_ after;      // the names once saved
    };
    auto deleteB = [&](PopupAccount* p) {
        Delete(p, 1);
        Click(p->mSlotButtons[0]);
    };
    auto renameC = [&](PopupAccount* p) {
        Click(p->mSlotButtons[2]);
        Name(p, p->mEditButton, "ABBA");
    };
    auto nameFifth = [&](PopupAccount* p) { Name(p, p->mSlotButtons[4], "BABA"); };
    const Names_ deleted = {"A", "C", "D", "E", ""}, renamed = {"A", "B", "ABBA", "D", "E"},
                 named = {"A", "B", "C", "D", "BABA"};
    const Case cases[] = {
        {"delete", false, deleteB, "P0.dat", deleted},     {"delete", false, deleteB, "P2.dat", deleted},
        {"delete", false, deleteB, "P4.dat", deleted},     {"delete", false, deleteB, "P3.dat.bak", deleted},
        {"rename", false, renameC, "P1.dat.bak", renamed}, {"rename", false, renameC, "P4.dat", renamed},
        {"name", true, nameFifth, "P4.dat", named},        {"name", true, nameFifth, "P4.dat.bak", named},
    };
    const std::string aside = mFiles.File("aside");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.action) + ", " + c.file);
        std::filesystem::remove_all(PlayerProfileFolder());
        Restart();
        for (int slot = 0; slot < 5; ++slot) {
            app->profiles[size_t(slot)].name = slot == 4 && c.freeLast ? "" : std::string(1, char('A' + slot));
            app->profiles[size_t(slot)].money = 100 + slot;
        }
        ASSERT_TRUE(app->SaveFivePlayerProfiles());
        if (c.freeLast)
            std::filesystem::remove(PlayerProfilePath(4));
        Restart();
        const Names_ before = Names();
        const auto files = FolderContents();
        app->mBoxes.clear();

        PopupAccount* popup = Open();
        ASSERT_NE(popup, nullptr);
        c.act(popup);
        ASSERT_EQ(Names(), c.after);
        const std::string path = PlayerProfileFolder() + "/" + c.file;
        const bool had = std::filesystem::exists(path);
        if (had)
            std::filesystem::rename(path, aside);
        std::filesystem::create_directories(path + "/in-the-way");
        Close(popup);
        std::filesystem::remove_all(path);
        if (had)
            std::filesystem::rename(aside, path);

        EXPECT_EQ(FolderContents(), files);
        ASSERT_EQ(app->mBoxes.size(), 1u);
        EXPECT_NE(app->mBoxes[0].Said().find("they are as they were"), std::string::npos) << app->mBoxes[0].Said();
        EXPECT_NE(app->mBoxes[0].Said().find("/" + c.file + ":"), std::string::npos) << app->mBoxes[0].Said();
        EXPECT_EQ(app->screens[SCREEN_ACCOUNT], popup);
        if (app->screens[SCREEN_ACCOUNT] == popup) {
            EXPECT_NE(Notes(popup).find("The profiles could not be saved"), std::string::npos)
                << Notes(popup);
        }
        // The next start reads every profile in its slot.
        Restart();
        EXPECT_EQ(Names(), before);
        EXPECT_TRUE(Whole());

        // Done again with the file free, the save holds.
        popup = Open();
        ASSERT_NE(popup, nullptr);
        c.act(popup);
        Close(popup);
        EXPECT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
        EXPECT_EQ(app->mBoxes.size(), 1u);
        Restart();
        EXPECT_EQ(Names(), c.after);
        EXPECT_TRUE(Whole());
    }
}

// A delete's save cut short once two of its files were in place, then the game started where that
// save cannot be ended: the player's own folder made read-only, a failing disk (EIO) and one that
// refuses for a reason the game has no advice for. Every slot reads as before and the popup's
// next save is refused. The box and the note name only the files that hold the new save, give
// the cause's own advice (a failing disk: copy the folder away), and promise that closing the
// game settles it only at a start after that, or, without advice, once the cause is gone. Every
// byte stays; once the disk takes changes again, the next start ends it.
TEST_F(DamagedSlotTest, ASaveCutShortWhereItCannotEndNamesOnlyWhatHoldsTheNewSave)
{
    struct Case {
        const char* name;
        int err;            // what every change of names answers at the start and in the popup
        bool readOnly;      // the folder made read-only as well
        const char* advice; // empty: none
        const char* promise;
    };
    const Case cases[] = {
        {"a folder of the player's own made read-only", EACCES, true,
         "is yours but does not let you make files in it: give it write permission",
         "which puts them back when it next starts after that."},
        {"a failing disk", EIO, false,
         "reported a fault and may be failing: copy that folder to another disk while it can still be read, and "
         "try again once the disk works again.",
         "which puts them back when it next starts after that."},
        {"a refusal without advice", EBUSY, false, "",
         "which puts them back when it next starts, once what stopped this save is gone."},
    };
    const std::string folder = PlayerProfileFolder();
    const std::vector<std::string> names = Names();
    auto saveFive = [&] {
        for (int slot = 0; slot < 5; ++slot) {
            app->profiles[size_t(slot)].name = names[size_t(slot)];
            app->profiles[size_t(slot)].money = 100 + slot;
        }
        ASSERT_TRUE(app->SaveFivePlayerProfiles());
    };
    auto callOf = [](const quortest::FaultyDisk& disk, const char* kind, int nth) {
        for (const std::string& line : disk.log)
            if (line.find(std::string(" ") + kind + " ") != std::string::npos && --nth == 0)
                return std::stoi(line);
        return 0;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The call of B's delete that puts its third file in place, in a save that goes well.
        Restart();
        saveFive();
        Restart();
        app->DeleteProfile(1);
        int thirdPlace = 0;
        {
            quortest::FaultyDisk count;
            ASSERT_TRUE(app->SaveFivePlayerProfiles());
            thirdPlace = callOf(count, "Rename", 3);
        }
        ASSERT_GT(thirdPlace, 0);
        saveFive();
        Restart();
        app->DeleteProfile(1);
        {
            quortest::FaultyDisk disk;
            disk.deadFrom = thirdPlace;
            EXPECT_FALSE(app->SaveFivePlayerProfiles());
        }
        // The premise: the save is cut with P0.dat and P1.dat in place (P1.dat now holds C), the
        // others as they were.
        const auto files = FolderContents();
        ASSERT_TRUE(files.count(".profiles-save.journal"));
        const auto kept = std::find_if(files.begin(), files.end(), [](const auto& f) {
            return f.first.rfind(".P1.dat.", 0) == 0 && f.first.rfind(".P1.dat.bak.", 0) != 0 && f.first.size() > 9 &&
                   f.first.substr(f.first.size() - 9) == ".tmp-keep";
        });
        ASSERT_NE(kept, files.end());
        ASSERT_NE(files.at("P1.dat"), files.at(std::string(kept->first)));

        // Started where no change of names goes through (the superuser's rights ignore a
        // folder's mode: the disk answers as the folder would).
        if (c.readOnly) {
            ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
        }
        app->mBoxes.clear();
        PopupAccount* popup = nullptr;
        {
            quortest::FaultyDisk disk;
            disk.takesNoChanges = c.err;
            Restart();
            EXPECT_EQ(Names(), names);
            EXPECT_TRUE(Whole());
            popup = Open();
            ASSERT_NE(popup, nullptr);
            Click(popup->mSlotButtons[2]);
            Close(popup);
        }
        chmod(folder.c_str(), 0755);
        EXPECT_EQ(FolderContents(), files);
        ASSERT_EQ(app->mBoxes.size(), 1u);
        const std::string said = app->mBoxes[0].Said();
        EXPECT_NE(said.find(": P0.dat and P1.dat hold the new save"), std::string::npos) << said;
        if (*c.advice) {
            EXPECT_NE(said.find(c.advice), std::string::npos) << said;
        }
        ASSERT_EQ(app->screens[SCREEN_ACCOUNT], popup);
        const std::string notes = Notes(popup);
        if (*c.advice) {
            EXPECT_NE(notes.find(c.advice), std::string::npos) << notes;
        }
        EXPECT_NE(notes.find(c.promise), std::string::npos) << notes;
        EXPECT_EQ(notes.find("which puts them back when it next starts."), std::string::npos) << notes;

        // The disk takes changes again: the next start puts every profile back as it was, and
        // tidies.
        Restart();
        EXPECT_EQ(Names(), names);
        EXPECT_TRUE(Whole());
        for (const auto& [name, bytes] : FolderContents())
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
    }
}

// The note's road through a save that fails. The damaged slot named anew and a profile deleted
// above it, the note sends the backup to the file of the slot freed here, after OK. That save
// failing, the note says so and names no file until a save has freed one; once one has, the copy
// made as told brings the profile back with every other.
TEST_F(DamagedSlotTest, TheNoteNamesACopyOnlyOnceASaveHasFreedItsFile)
{
    quortest::WriteFile(PlayerProfilePath(3), std::string("cut"));
    Restart();
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    Name(popup, popup->mSlotButtons[3], "BAB");
    Delete(popup, 1);
    Click(popup->mSlotButtons[0]);
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "C", "E", "BAB", ""}));
    EXPECT_NE(Notes(popup).find("leave this window with OK, which saves the profiles, then quit the game and "
                                        "copy P3.dat.bak to P4.dat."),
              std::string::npos)
        << Notes(popup);

    const std::string held = PlayerProfilePath(2), aside = mFiles.File("aside");
    std::filesystem::rename(held, aside);
    std::filesystem::create_directories(held + "/in-the-way");
    Close(popup);
    ASSERT_EQ(app->screens[SCREEN_ACCOUNT], popup);
    const std::string failed = Notes(popup);
    EXPECT_NE(failed.find("The profiles could not be saved"), std::string::npos) << failed;
    EXPECT_NE(failed.find("once a save has freed a slot, this note says where to copy P3.dat.bak."), std::string::npos)
        << failed;
    EXPECT_EQ(FollowTheCopyNote(failed, true), "");
    std::filesystem::remove_all(held);
    std::filesystem::rename(aside, held);
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "", "E"}));

    popup = Open();
    Name(popup, popup->mSlotButtons[3], "BAB");
    Delete(popup, 1);
    Click(popup->mSlotButtons[0]);
    Close(popup);
    ASSERT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
    Restart();
    popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(FollowTheCopyNote(Notes(popup), false), "P4.dat") << Notes(popup);
    Restart();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "E", "BAB", "D"}));
    EXPECT_TRUE(Whole());
    EXPECT_EQ(app->mBoxes.size(), 1u);
}

// Two damaged slots whose own files hold profiles again: their notes name two different files, or
// say that a slot must be freed first.
TEST_F(DamagedSlotTest, TwoNotesNeverNameOneFile)
{
    for (int slot : {2, 3})
        quortest::WriteFile(PlayerProfilePath(slot), std::string("cut"));
    Restart();
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    Name(popup, popup->mSlotButtons[2], "BAB");
    Name(popup, popup->mSlotButtons[3], "ABBA");
    Delete(popup, 4);
    Delete(popup, 1);
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "", "BAB", "ABBA", ""}));
    const std::string notes = Notes(popup);
    std::vector<std::string> targets;
    for (size_t at = notes.find(" to P"); at != std::string::npos; at = notes.find(" to P", at + 1))
        targets.push_back(notes.substr(at + 4, notes.find(".dat", at) - at));
    ASSERT_FALSE(targets.empty()) << notes;
    std::sort(targets.begin(), targets.end());
    EXPECT_EQ(std::adjacent_find(targets.begin(), targets.end()), targets.end()) << notes;
}

// The backup copied back as the note says, into the damaged slot's own file: the note stops
// asking for a copy and says the profile is back. A new profile that only has the backup's name
// is not it: the note goes on asking.
TEST_F(DamagedSlotTest, TheNoteStopsAskingOnceItsProfileIsBack)
{
    quortest::WriteFile(PlayerProfilePath(3), std::string("cut"));
    Restart();
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    Name(popup, popup->mSlotButtons[3], "D");
    const std::string named = Notes(popup);
    EXPECT_EQ(named.find("is in a slot again"), std::string::npos) << named;
    EXPECT_NE(named.find("copy P3.dat.bak"), std::string::npos) << named;
    Delete(popup, 3);
    EXPECT_EQ(FollowTheCopyNote(Notes(popup), false), "P3.dat") << Notes(popup);
    Restart();
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    popup = Open();
    ASSERT_NE(popup, nullptr);
    const std::string back = Notes(popup);
    EXPECT_NE(back.find("kept as P3.dat.damaged"), std::string::npos) << back;
    EXPECT_NE(back.find("Its profile, D, is in a slot again."), std::string::npos) << back;
    EXPECT_EQ(back.find("copy"), std::string::npos) << back;
}

// The backup copied back and the profile played on: each session's end saves it anew, so it is
// no longer the backup's save, yet at every start the note knows it is the profile brought back
// and asks for nothing. Once that profile is deleted and a new one takes its name, the note asks
// again.
TEST_F(DamagedSlotTest, TheNoteFollowsTheProfilePlayedOn)
{
    quortest::WriteFile(PlayerProfilePath(3), std::string("cut"));
    Restart();
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(FollowTheCopyNote(Notes(popup), false), "P3.dat") << Notes(popup);
    Restart();
    ASSERT_EQ(app->profiles[3].name, "D");
    ASSERT_EQ(quortest::ReadFile(PlayerProfilePath(3)), mLastGood);
    for (int session = 1; session <= 2; ++session) {
        SCOPED_TRACE(session);
        app->currentProfile = 3;
        app->profiles[3].money -= 25;
        app->profiles[3].day += 3;
        ASSERT_TRUE(app->SavePlayerProfile(3));
        Restart();
        ASSERT_EQ(app->profiles[3].name, "D");
        ASSERT_EQ(app->profiles[3].money, 103 - 25 * session);
        ASSERT_NE(quortest::ReadFile(PlayerProfilePath(3)), mLastGood);
        popup = Open();
        ASSERT_NE(popup, nullptr);
        EXPECT_NE(Notes(popup).find("Its profile, D, is in a slot again."), std::string::npos) << Notes(popup);
        EXPECT_EQ(Notes(popup).find("copy"), std::string::npos) << Notes(popup);
        Close(popup);
    }
    // Deleted, and a new profile of its name made in its place: not it.
    popup = Open();
    Delete(popup, 3);
    Name(popup, popup->mSlotButtons[3], "D");
    Close(popup);
    Restart();
    ASSERT_EQ(app->profiles[3].name, "D");
    ASSERT_EQ(app->profiles[3].money, 0);
    popup = Open();
    EXPECT_EQ(Notes(popup).find("is in a slot again"), std::string::npos) << Notes(popup);
    EXPECT_NE(Notes(popup).find("copy P3.dat.bak"), std::string::npos) << Notes(popup);
}

// The backup copied into another slot's file, then a delete above moves that profile up a slot:
// at the next start the note still knows it. Renamed, it is no longer the backup's profile by
// its name, and the note asks for the backup again.
TEST_F(DamagedSlotTest, TheNoteFollowsTheProfileWhereADeleteMovesIt)
{
    quortest::WriteFile(PlayerProfilePath(3), std::string("cut"));
    Restart();
    PopupAccount* popup = Open();
    Name(popup, popup->mSlotButtons[3], "BAB");
    Delete(popup, 4);
    Click(popup->mSlotButtons[0]);
    Close(popup);
    ASSERT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
    Restart();
    popup = Open();
    ASSERT_EQ(FollowTheCopyNote(Notes(popup), false), "P4.dat") << Notes(popup);
    Restart();
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "BAB", "D"}));
    popup = Open();
    Delete(popup, 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"B", "C", "D", "BAB", ""}));
    Click(popup->mSlotButtons[0]);
    Close(popup);
    ASSERT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
    Restart();
    ASSERT_EQ(Names(), (std::vector<std::string>{"B", "C", "D", "BAB", ""}));
    popup = Open();
    EXPECT_NE(Notes(popup).find("Its profile, D, is in a slot again."), std::string::npos) << Notes(popup);
    EXPECT_EQ(Notes(popup).find("copy"), std::string::npos) << Notes(popup);
    Click(popup->mSlotButtons[2]);
    Name(popup, popup->mEditButton, "Dee");
    Click(popup->mSlotButtons[0]);
    Close(popup);
    ASSERT_EQ(app->screens[SCREEN_ACCOUNT], nullptr);
    Restart();
    ASSERT_EQ(Names(), (std::vector<std::string>{"B", "C", "Dee", "BAB", ""}));
    popup = Open();
    EXPECT_EQ(Notes(popup).find("is in a slot again"), std::string::npos) << Notes(popup);
    EXPECT_NE(Notes(popup).find("copy P3.dat.bak"), std::string::npos) << Notes(popup);
}

// The record of a profile brought back is the game's own file: a link at its name is replaced,
// never written through (the player's notes at its other end stay), and what it says counts only
// for a profile of the backup's name: one naming another profile's save brings no one back.
TEST_F(DamagedSlotTest, TheRecordOfAProfileBroughtBackIsTheGamesOwn)
{
    const std::string record = PlayerProfilePath(3) + ".restored";
    const std::string notes = mDir.File("notes.txt");
    quortest::WriteFile(PlayerProfilePath(3), std::string("cut"));
    Restart();
    PopupAccount* popup = Open();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(FollowTheCopyNote(Notes(popup), false), "P3.dat") << Notes(popup);
    quortest::WriteFile(notes, std::string("my notes\n"));
    std::filesystem::create_symlink(notes, record);
    Restart();
    ASSERT_EQ(app->restoredSlot[3], 3);
    const std::vector<uint8_t> kept = quortest::ReadFile(notes);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "my notes\n");
    EXPECT_FALSE(std::filesystem::is_symlink(record));
    RestoredProfile written;
    EXPECT_TRUE(RestoredProfile::Read(quortest::ReadFile(record), &written));

    // D's backup, and a record that says B's save is the one played on from it.
    PlayerProfile backup;
    ASSERT_TRUE(app->SlotBackupProfile(3, &backup));
    ASSERT_EQ(backup.name, "D");
    app->DeleteProfile(3);
    ASSERT_TRUE(app->SavePlayerProfile(3));
    const RestoredProfile handMade{RestoredProfile::Fingerprint(backup), {RestoredProfile::Fingerprint(app->profiles[1])}};
    const std::string text = handMade.Text();
    std::filesystem::remove(record);
    quortest::WriteFile(record, text);
    Restart();
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "", "E"}));
    EXPECT_EQ(app->restoredSlot[3], -1);
    popup = Open();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(Notes(popup).find("is in a slot again"), std::string::npos) << Notes(popup);
    EXPECT_NE(Notes(popup).find("copy P3.dat.bak to P3.dat"), std::string::npos) << Notes(popup);
}
