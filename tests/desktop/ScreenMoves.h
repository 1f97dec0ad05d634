// What a walker that plays on the game's real screens shares: how it sends the window's
// messages, where a widget lies on the screen and whether it can be clicked there, a click sent
// as the mouse sends it, and the next move of a production mini-game that a player who knows the
// game makes from what its screen draws (Production Machine, Refine Shaping), with the bonus popup
// a finished game may show.
#pragma once

#include "graphics/DrawWatch.h"
#include "graphics/Rect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Quor {
class Image;
class QuorAppBase;
class GamePhase;
class GetReward;
class Widget;
class WidgetManager;
} // namespace Quor

namespace xdesk {

// Sends one window message: the message, its word parameter and the mouse position. Keys come as
// WM_KEYDOWN and WM_KEYUP with a Windows key number, typed characters as WM_CHAR.
using Send = std::function<void(uint32_t message, uint32_t wParam, int x, int y)>;

// Sends straight to the application's window procedure, as the window system would; a move also
// leaves the pointer resting at its point over the window.
Send WindowSend(const Quor::QuorAppBase& app);

// The widget's rectangle in screen coordinates.
Quor::Rect ScreenRect(const Quor::Widget* widget);

// Shown, enabled, of some size and in the manager's tree: a click can reach it.
bool OnScreen(const Quor::Widget* widget, const Quor::WidgetManager* manager);

// A click at a point, and at the middle of a widget: move, press and release.
void ClickAt(const Send& send, int x, int y);
void ClickOn(const Send& send, const Quor::Widget* widget);

// What a widget draws, taken in as ScreenReader takes in the screen: each text, picture and part
// of a picture (a tile cut from one) with its rectangle in screen coordinates. A widget that draws
// itself at its place in its parent's coordinates is drawn from its parent's corner (`inParent`).
// The widget is drawn alone onto a page that keeps no pixels: the screen is left as it was.
std::vector<Quor::DrawWatch::Drawn> DrawnBy(Quor::QuorAppBase& app, Quor::Widget& widget, bool inParent = false);

// The pixels of a part of a picture (0xAARRGGBB, row by row); empty when they cannot be read.
std::vector<uint32_t> PixelsOf(const Quor::Image* picture, const Quor::Rect& part);

// Updates between two looks at a mini-game's panel for its next move: a quarter second, the
// time a person takes to see a piece before acting on it.
inline constexpr uint32_t kGlanceUpdates = 25;

// The two pieces to swap next, as the screen of the Production Machine or Refine Shaping draws
// them: in Refine Shaping a tile that does not show the part of the sample picture that belongs
// where it stands and the tile standing where that part belongs; in the machine, in the lowest
// row in reach, a piece whose picture is not the one over its column on the recipe strip and the
// piece of that row showing it. Null while there is nothing to do (no game, not started, over,
// pieces moving); as the panel looked at the last glance. When the pictures cannot be told apart
// (two parts of the sample, or two of the strip's materials, look alike) `unclear` says which,
// and there is no move.
std::pair<Quor::Widget*, Quor::Widget*> DrawnPair(Quor::GamePhase& phase, std::string* unclear = nullptr);

// The piece to click next in the Production Machine or Refine Shaping the game screen shows
// (DrawnPair's first, or its second once the first is picked and lit), while it is played; null
// while there is nothing to do and in Glaze Selection, whose bowls are opened from what was seen
// (BowlMemory).
Quor::Widget* NextMove(Quor::GamePhase& phase, std::string* unclear = nullptr);

// The bonus popup of the mini-game the game screen shows, while it waits for its OK.
Quor::GetReward* BonusPopup(Quor::GamePhase& phase);

} // namespace xdesk
