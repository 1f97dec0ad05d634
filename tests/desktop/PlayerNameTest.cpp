// The player's name on the game's own fonts, headless: on a first start the name page of the
// profile popup takes the widest letters one by one until it says there is no more room; the name
// it kept fits every place that shows a name: the popup's current name (150 pixels of FONT_B18)
// and its list of slots (150 of FONT_S16), the main menu's greeting and the tutorial's first page
// (the name and "!", 160 of FONT_B18) and the uncle's letter (the name and ",", 205 of FONT_B18).
#include "game/shell/DCapResource.h"
#include "game/shell/ResourceIds.h"
#include "game/shell/GameApp.h"
#include "game/shell/PopupAccount.h"
#include "graphics/Font.h"
#include "platform/Window.h"
#include "tests/desktop/GameOnX.h"
#include "tests/desktop/HeadlessGame.h"
#include "tests/desktop/XSession.h"
#include "tests/support/TestSupport.h"
#include "widgets/EditWidget.h"
#include "widgets/WidgetManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifdef GAME_TOOL

namespace {

using namespace xdesk;

TEST(PlayerName, TheWidestNameTheFieldTakesFitsEveryPlaceThatShowsIt)
{
    quortest::TempDir dir;
    const std::string report = dir.File("report.txt");
    ASSERT_EQ(RunInChild([&] {
        quortest::TempDir home;
        std::filesystem::create_directories(home.Path() / "config");
        std::ofstream out(report, std::ios::trunc);
        auto* game = new HeadlessGame(home.Path().string(), "name");
        game->Init();
        const auto window = static_cast<plat::WindowId>(reinterpret_cast<uintptr_t>(game->mHWnd));
        bool done = false;
        game->mOnUpdate = [&](Quor::GameApp& g) {
            if (done || Quor::FONT_B18 == nullptr || Quor::FONT_S16 == nullptr)
                return;
            // The profile popup, opened as the first start opens it once its pages are past.
            if (g.screens[Quor::SCREEN_ACCOUNT] == nullptr && g.mUpdateCount > 20)
                g.ShowScreen(Quor::SCREEN_ACCOUNT, 0);
            auto* popup = dynamic_cast<Quor::PopupAccount*>(g.screens[Quor::SCREEN_ACCOUNT]);
            if (popup == nullptr || !popup->mShown || popup->mPage != 3)
                return;
            done = true;
            Quor::EditWidget* field = popup->mNameField;
            for (const char* letters : {"W", "M", "m", "Ww", "@W", "MW0"}) {
                field->mString.clear();
                field->mCursorPos = 0;
                g.mWidgetManager->SetFocus(field);
                for (int i = 0; i < 20; ++i)
                    g.mWidgetManager->KeyChar(letters[size_t(i) % std::char_traits<char>::length(letters)]);
                const std::string name = field->mString;
                out << "name " << letters << ' ' << name.size() << ' ' << Quor::FONT_B18->StringWidth(name) << ' '
                    << Quor::FONT_B18->StringWidth(name + "!") << ' ' << Quor::FONT_B18->StringWidth(name + ",") << ' '
                    << Quor::FONT_S16->StringWidth(name) << ' '
                    << Quor::FONT_B18->StringWidth(name + name.substr(name.size() - 1) + "!") << ' '
                    << (popup->mNameNote.empty() ? "-" : popup->mNameNote) << '\n';
            }
            Quor::QuorAppBase::WindowProc(window, plat::WM_CLOSE, 0, 0);
        };
        game->Start();
        delete game;
        return 0;
    }, 300s), 0);
    std::ifstream in(report);
    int names = 0;
    for (std::string line; std::getline(in, line);) {
        SCOPED_TRACE(line);
        std::istringstream s(line.substr(5));
        std::string letters;
        int length = 0, b18 = 0, greeting = 0, letter = 0, list = 0, oneMore = 0;
        s >> letters >> length >> b18 >> greeting >> letter >> list >> oneMore;
        std::string note;
        std::getline(s, note);
        ++names;
        EXPECT_GT(length, 0);
        EXPECT_LE(b18, 150);       // the popup's current name
        EXPECT_LE(list, 150);      // the popup's list of slots
        EXPECT_LE(greeting, 160);  // the greeting and the tutorial's first page
        EXPECT_LE(letter, 205);    // the uncle's letter
        // The longest that fits: one more letter would not, and the page says so.
        EXPECT_GT(oneMore, Quor::PopupAccount::kNameRoom);
        EXPECT_EQ(note, std::string(" ") + Quor::PopupAccount::kNoRoom);
    }
    EXPECT_EQ(names, 6);
}

} // namespace

#endif
