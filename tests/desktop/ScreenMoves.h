// What a walker that plays on the game's real screens shares: how it sends the window's
// messages, where a widget lies on the screen and whether it can be clicked there, a click sent
// as the mouse sends it, and the next move of a production mini-game that a player who knows the
// game makes (Production Machine, Refine Shaping), with the bonus popup a
// finished game may show.
#pragma once

#include "graphics/Rect.h"

#include <cstdint>
#include <functional>

namespace Quor {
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

// The piece to click next in the Production Machine or Refine Shaping the game screen shows,
// while it is played; null while there is nothing to do (no game, not started, over, pieces
// moving) and in Glaze Selection, whose bowls are opened from what was seen (BowlMemory).
Quor::Widget* NextMove(Quor::GamePhase& phase);

// The bonus popup of the mini-game the game screen shows, while it waits for its OK.
Quor::GetReward* BonusPopup(Quor::GamePhase& phase);

} // namespace xdesk
