// The company identity screen driven through the widget manager: where its controls lie, what
// each press writes into the profile, the name field, OK saving the profile (read back from its
// file) and bringing the main menu back, indices a damaged profile file brings in, and the screen
// drawn on a memory screen.
#include "tests/game/shell/MenuFixture.h"

#include "game/shell/MainMenu.h"
#include "game/shell/ProfileFile.h"
#include "game/world/LogoSelect.h"
#include "tests/support/GoldenImage.h"
#include "widgets/EditWidget.h"

#include <filesystem>

using namespace Quor;

namespace {

// Builds PNG bytes for a w by h image whose every pixel is the given 0xAARRGGBB colour, since the
// pixel callback ignores its coordinates.
std::vector<uint8_t> Solid(int w, int h, uint32_t colour)
{
    return quortest::PngBytes(w, h, [colour](int, int) { return colour; });
}

// Before each test, writes every image file the logo screen loads and puts the current profile
// into a known state; the helpers below then find controls by id and send typed text through the
// widget manager.
class LogoSelectTest : public quortest::MenuTest {
protected:
    void SetUp() override
    {
        MenuTest::SetUp();
        app->standIns.erase(SCREEN_LOGO);
        // Logo k is 100 + k pixels wide, so that a drawing tells which one it shows.
        Write("images/logo/bg.png", quortest::PngBytes(1024, 768, [](int x, int y) {
                  // A checkerboard of 32-pixel squares: the parity of x/32 + y/32 picks the
                  // colour, so (0,0) gets 0xFF463C60 and (32,0) gets 0xFF3A3050.
                  return (x / 32 + y / 32) % 2 ? 0xFF3A3050u : 0xFF463C60u;
              }));
        for (int k = 0; k < 8; ++k) {
            const std::string n = std::to_string(k);
            // Full alpha, red byte 0x60, blue 0, and a green byte that grows by 0x14 per logo: k =
            // 0 gives 0x40 and k = 7 gives 0xCC.
            const uint32_t shade = 0xFF000000u | uint32_t(0x40 + k * 0x14) << 8 | 0x600000u;
            // The height of 120 is the one the draw-call test expects in "src 0,0,100,120".
            Write("images/logo/" + n + ".png", Solid(100 + k, 120, shade));
            // Each icon is 40 by 40 with blue 0xA0; multiplying by 0x10000 puts k * 0x14 into the
            // red byte, so icon 7 has red 0x8C.
            Write("images/logo/icon" + n + ".png", Solid(40, 40, 0xFF0000A0u + uint32_t(k * 0x14) * 0x10000u));
            const LogoSelect::Rgb c = LogoSelect::kColours[k];
            // Packs the screen's own colour table into the same 0xAARRGGBB layout, so each swatch
            // shows exactly the colour a press stores in the profile.
            const uint32_t rgb = 0xFF000000u | uint32_t(c.red) << 16 | uint32_t(c.green) << 8 | uint32_t(c.blue);
            Write("images/logo/color" + n + ".png", Solid(24, 24, rgb));
            // The _o variant is the same swatch inside a white border two pixels wide, covering
            // every pixel with x or y below 2 or at 22 and above.
            Write("images/logo/color" + n + "_o.png", quortest::PngBytes(24, 24, [rgb](int x, int y) {
                      return x < 2 || y < 2 || x >= 22 || y >= 22 ? 0xFFFFFFFFu : rgb;
                  }));
        }
        // The three OK images are 136 by 48, the size the layout test expects for mOkButton.
        Write("images/menu_acc/btn_ok.png", Solid(136, 48, 0xFF30A040u));
        Write("images/menu_acc/btn_ok_o.png", Solid(136, 48, 0xFF50C060u));
        Write("images/menu_acc/btn_ok_c.png", Solid(136, 48, 0xFF208030u));
        PlayerProfile& p = app->GetCurrentProfile();
        p.name = "Mira";
        p.DeveloperFlag = true;
        // An empty company name makes every test start with an empty name field.
        p.logo.companyName.clear();
    }
    void Write(const std::string& path, const std::vector<uint8_t>& png)
    {
        // Parent folders are created first, so a path can name a folder that does not exist yet.
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        quortest::WriteFile(path, png);
    }
    LogoSelect* OpenLogo() { return Open<LogoSelect>(SCREEN_LOGO); }
    // Checks ID_OK first; any other id at or above ID_LOGO_PREV indexes the arrows by offset, so
    // ID_LOGO_PREV + 2 gives mArrowButtons[2]; every remaining id is taken as a colour index into
    // the eight swatches.
    ButtonWidget* Button(LogoSelect* screen, int id)
    {
        if (id == LogoSelect::ID_OK)
            return screen->mOkButton;
        if (id >= LogoSelect::ID_LOGO_PREV)
            return screen->mArrowButtons[id - LogoSelect::ID_LOGO_PREV];
        return screen->mColourButtons[size_t(id)];
    }
    // Characters go to the widget manager one at a time, so the tests click the name field before
    // typing.
    void Type(const std::string& text)
    {
        for (char c : text)
            app->mWidgetManager->KeyChar(c);
    }
    // Returns a reference into the live profile, so each read sees what the last press wrote.
    CompanyLogo& Logo() { return app->GetCurrentProfile().logo; }
};

TEST_F(LogoSelectTest, TheControlsLieWhereTheScreenPutsThem)
{
    LogoSelect* screen = OpenLogo();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->GetRect(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(screen->mWidgets.front(), screen->mBackdrop);
    EXPECT_EQ(screen->mBackdrop->GetRect(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(screen->mOkButton->GetRect(), Rect(444, 526, 136, 48));
    const Rect arrows[6] = {{200, 260, 8, 4}, {347, 260, 8, 4}, {410, 260, 8, 4},
                            {525, 260, 8, 4}, {585, 285, 8, 4}, {685, 285, 8, 4}};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(screen->mArrowButtons[i]->mId, LogoSelect::ID_LOGO_PREV + i);
        EXPECT_EQ(screen->mArrowButtons[i]->GetRect(), arrows[i]) << i;
    }
    ASSERT_EQ(screen->mColourButtons.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(screen->mColourButtons[size_t(i)]->GetRect(), Rect(590 + 28 * i, 340, 24, 24)) << i;
    EXPECT_EQ(screen->mNameField->GetRect(), Rect(583, 213, 206, 34));
    EXPECT_EQ(screen->mNameField->mMaxChars, 10);
    EXPECT_EQ(screen->mNameField->mId, LogoSelect::ID_NAME);
}

TEST_F(LogoSelectTest, EveryPressChangesTheProfileAtOnceWithinItsRangeAndClicks)
{
    LogoSelect* screen = OpenLogo();
    ASSERT_NE(screen, nullptr);
    struct Press {
        int id;
        int logo, icon, font;
        const char* fontName;
        int colour;
        LogoSelect::Rgb rgb;
    };
    // Each row gives the whole logo state expected after its press. Fonts run from index 0 to 5,
    // and a swatch id sets colorIndex and the RGB of that table entry, as id 2 gives 255, 239, 24.
    const Press presses[] = {
        {LogoSelect::ID_LOGO_PREV, 0, 0, 0, "FONT_T14", 0, {255, 0, 0}},  // at 0: nothing
        {LogoSelect::ID_LOGO_NEXT, 1, 0, 0, "FONT_T14", 0, {255, 0, 0}},
        {LogoSelect::ID_LOGO_NEXT, 2, 0, 0, "FONT_T14", 0, {255, 0, 0}},
        {LogoSelect::ID_ICON_NEXT, 2, 1, 0, "FONT_T14", 0, {255, 0, 0}},
        {LogoSelect::ID_ICON_PREV, 2, 0, 0, "FONT_T14", 0, {255, 0, 0}},
        {LogoSelect::ID_ICON_PREV, 2, 0, 0, "FONT_T14", 0, {255, 0, 0}},
        {LogoSelect::ID_FONT_PREV, 2, 0, 0, "FONT_T14", 0, {255, 0, 0}},
        {LogoSelect::ID_FONT_NEXT, 2, 0, 1, "FONT_B18", 0, {255, 0, 0}},
        {LogoSelect::ID_FONT_NEXT, 2, 0, 2, "FONT_DEFAULT", 0, {255, 0, 0}},
        {LogoSelect::ID_FONT_NEXT, 2, 0, 3, "FONT_S14", 0, {255, 0, 0}},
        {7, 2, 0, 3, "FONT_S14", 7, {255, 255, 255}},
        {6, 2, 0, 3, "FONT_S14", 6, {0, 0, 0}},
        {2, 2, 0, 3, "FONT_S14", 2, {255, 239, 24}},
        {LogoSelect::ID_FONT_NEXT, 2, 0, 4, "FONT_S16_L", 2, {255, 239, 24}},
        {LogoSelect::ID_FONT_NEXT, 2, 0, 5, "FONT_G9", 2, {255, 239, 24}},
        {LogoSelect::ID_FONT_NEXT, 2, 0, 5, "FONT_G9", 2, {255, 239, 24}},  // at the last: nothing
        {LogoSelect::ID_FONT_PREV, 2, 0, 4, "FONT_S16_L", 2, {255, 239, 24}},
    };
    // With the samples cleared and count raised after every press, each press must play exactly
    // one click, including presses that change nothing.
    app->samples.clear();
    int count = 0;
    for (const Press& p : presses) {
        SCOPED_TRACE(count);
        Click(Button(screen, p.id));
        ++count;
        const CompanyLogo& l = Logo();
        EXPECT_EQ(l.logoIndex, p.logo);
        EXPECT_EQ(l.secondIndex, p.icon);
        EXPECT_EQ(l.fontIndex, p.font);
        EXPECT_EQ(l.fontName, p.fontName);
        EXPECT_EQ(l.colorIndex, p.colour);
        EXPECT_EQ(l.red, p.rgb.red);
        EXPECT_EQ(l.green, p.rgb.green);
        EXPECT_EQ(l.blue, p.rgb.blue);
        EXPECT_EQ(app->Count(SE_UI_CLICK), count);
    }
    // Nine more presses would take the logo from 2 to 11 and the icon from 0 to 9, but both stop
    // at 7, the last of the eight pictures written in SetUp.
    for (int i = 0; i < 9; ++i) {
        Click(Button(screen, LogoSelect::ID_LOGO_NEXT));
        Click(Button(screen, LogoSelect::ID_ICON_NEXT));
    }
    EXPECT_EQ(Logo().logoIndex, 7);
    EXPECT_EQ(Logo().secondIndex, 7);
}

TEST_F(LogoSelectTest, TheNameKeepsTenCharactersAndOkSavesTheFieldAndOpensTheMenu)
{
    LogoSelect* screen = OpenLogo();
    ASSERT_NE(screen, nullptr);
    // These presses leave logo 2, icon 1, font 3 and colour 2, the values later read back from the
    // saved file.
    Click(Button(screen, LogoSelect::ID_LOGO_NEXT));
    Click(Button(screen, LogoSelect::ID_LOGO_NEXT));
    Click(Button(screen, LogoSelect::ID_ICON_NEXT));
    for (int i = 0; i < 3; ++i)
        Click(Button(screen, LogoSelect::ID_FONT_NEXT));
    Click(Button(screen, 2));
    Click(screen->mNameField);
    // The fixture's font has the glyphs A and B only.
    Type("ABABABAB");
    EXPECT_EQ(screen->mNameField->mString, "ABABABAB");
    EXPECT_EQ(Logo().companyName, "ABABABAB");
    app->mWidgetManager->KeyDown(8);  // backspace
    EXPECT_EQ(screen->mNameField->mString, "ABABABA");
    Type("BBBBB");  // the eleventh character and on are not taken
    // Seven characters plus three of the five Bs reach the ten-character limit.
    EXPECT_EQ(screen->mNameField->mString, "ABABABABBB");
    EXPECT_EQ(Logo().companyName, "ABABABABBB");
    for (int i = 0; i < 3; ++i)
        app->mWidgetManager->KeyDown(8);
    // Three backspaces take ten characters back to seven, and the profile name follows each one.
    EXPECT_EQ(screen->mNameField->mString, "ABABABA");
    EXPECT_EQ(Logo().companyName, "ABABABA");

    // The card's name follows the field at once, whichever way the text changed.
    app->CopyToClipboard("BA");
    // The typed characters are the ASCII control codes for Ctrl+V, Ctrl+X and Ctrl+Z. The rows run
    // in order on one field, so the paste appends BA to ABABABA, giving nine characters, and undo
    // removes the B typed into the emptied field.
    const struct {
        const char* what;
        std::vector<int> keysDown;  // held while the character is typed, then let go
        char character;
        const char* field;
    } edits[] = {
        {"paste", {}, '\x16', "ABABABABA"},
        {"cut", {16, 36}, '\x18', ""},  // Shift+Home selects the whole name
        {"typed over nothing", {}, 'B', "B"},
        {"undo", {}, '\x1A', ""},
    };
    for (const auto& edit : edits) {
        SCOPED_TRACE(edit.what);
        for (int key : edit.keysDown)
            app->mWidgetManager->KeyDown(key);
        if (edit.character != 0)
            app->mWidgetManager->KeyChar(edit.character);
        // Keys are released after each edit, so Shift is not still held when the next row is
        // typed.
        for (int key : edit.keysDown)
            app->mWidgetManager->KeyUp(key);
        ASSERT_EQ(screen->mNameField->mString, edit.field);
        EXPECT_EQ(Logo().companyName, edit.field);
    }
    // The field now holds exactly BA, the name the saved file must contain.
    Type("BA");

    app->samples.clear();
    // Clearing the samples just before means the one expected click belongs to OK alone.
    Click(screen->mOkButton);
    EXPECT_EQ(app->Count(SE_UI_CLICK), 1);
    EXPECT_EQ(app->screens[SCREEN_LOGO], nullptr);
    EXPECT_FALSE(InManager(screen));
    auto* menu = dynamic_cast<MainMenu*>(app->screens[SCREEN_MAIN_MENU]);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(InManager(menu));
    EXPECT_EQ(menu->GetRect(), Rect(0, 0, app->mWidth, app->mHeight));
    Step();

    PlayerProfile saved;
    // The profile is decoded from the file on disk, so the checks cover what OK wrote, not what is
    // held in memory.
    const std::vector<uint8_t> bytes = quortest::ReadFile(SavePath(0));
    ASSERT_TRUE(DecodePlayerProfile(bytes.data(), bytes.size(), saved));
    EXPECT_EQ(saved.logo.logoIndex, 2);
    EXPECT_EQ(saved.logo.secondIndex, 1);
    EXPECT_EQ(saved.logo.fontIndex, 3);
    EXPECT_EQ(saved.logo.fontName, "FONT_S14");
    EXPECT_EQ(saved.logo.colorIndex, 2);
    EXPECT_EQ((std::vector<int>{saved.logo.red, saved.logo.green, saved.logo.blue}), (std::vector<int>{255, 239, 24}));
    EXPECT_EQ(saved.logo.companyName, "BA");
}

TEST_F(LogoSelectTest, IndicesPastThePicturesFromAFileShowTheFirstAndStayUntilChanged)
{
    CompanyLogo& logo = Logo();
    // Logo, icon and colour have eight pictures each and fonts have six, so every value here lies
    // past its range.
    logo.logoIndex = 12;
    logo.secondIndex = 15;
    logo.fontIndex = 9;
    logo.colorIndex = 8;
    // What the profile reader makes of such a file: the four-bit values as they are.
    PlayerProfile read;
    const std::vector<uint8_t> bytes = EncodePlayerProfile(app->GetCurrentProfile(), true);
    ASSERT_TRUE(DecodePlayerProfile(bytes.data(), bytes.size(), read));
    // The round trip returns the same out-of-range values, so the screen has to cope with them
    // when they come from a file.
    ASSERT_EQ(read.logo, logo);

    LogoSelect* screen = OpenLogo();
    ASSERT_NE(screen, nullptr);
    const std::vector<std::string> calls = DrawCalls(screen);
    auto drawn = [&](const std::string& call) { return std::find(calls.begin(), calls.end(), call) != calls.end(); };
    // Only logo 0 is 100 pixels wide, so this source rectangle shows which picture the card drew.
    EXPECT_TRUE(drawn("Blt 405,406 src 0,0,100,120")) << "the card shows logo 0";
    EXPECT_TRUE(drawn("Blt 416,464 src 0,0,40,40")) << "and an icon at the default offset";
    // Font index 9 gives the same font as index 0.
    EXPECT_EQ(LogoSelect::CompanyFont(9), FONT_T14);
    // Opening and drawing the screen leave the stored indices untouched.
    EXPECT_EQ((std::vector<int>{logo.logoIndex, logo.secondIndex, logo.fontIndex}), (std::vector<int>{12, 15, 9}));

    // "Previous" from what is shown (0) changes nothing; "next" moves on from it.
    Click(Button(screen, LogoSelect::ID_LOGO_PREV));
    EXPECT_EQ(logo.logoIndex, 12);
    // Next starts from the shown index 0, so logo 12 becomes 1 and font 9 becomes 1, not 13 and
    // 10.
    Click(Button(screen, LogoSelect::ID_LOGO_NEXT));
    Click(Button(screen, LogoSelect::ID_FONT_NEXT));
    EXPECT_EQ(logo.logoIndex, 1);
    EXPECT_EQ(logo.fontIndex, 1);
    EXPECT_EQ(logo.fontName, "FONT_B18");
}

TEST_F(LogoSelectTest, TheCompanyScreenWithFontThreeAndColourTwoDrawsAsStored)
{
    LogoSelect* screen = OpenLogo();
    ASSERT_NE(screen, nullptr);
    Click(Button(screen, LogoSelect::ID_LOGO_NEXT));
    for (int i = 0; i < 3; ++i)
        Click(Button(screen, LogoSelect::ID_FONT_NEXT));
    Click(Button(screen, 2));
    Click(screen->mNameField);
    Type("ABBA");
    // The point 5,5 lies outside every control rectangle checked in the layout test, so the
    // pointer rests on none of them.
    app->mWidgetManager->MouseMove(5, 5);
    Step();
    std::vector<uint32_t> px = quortest::DrawWholeScreen(*app->mWidgetManager);
    // An empty string means the captured 1024 by 768 pixels match the stored image; any other
    // string describes how they differ.
    EXPECT_EQ(quortest::CompareWithGolden(quortest::DataFile("world/company_font3_colour2.png"), px, 1024, 768), "");
}

} // namespace
