#include "tests/desktop/ScreenMoves.h"

#include "tests/support/MiniGameMoves.h"

#include "app/QuorAppBase.h"
#include "platform/Window.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgPuzzle.h"
#include "game/minigames/MgPuzzlePiece.h"
#include "game/minigames/MgUi.h"
#include "game/minigames/MgWine.h"
#include "game/minigames/MgWinePiece.h"
#include "game/world/GamePhase.h"
#include "game/world/GetReward.h"
#include "platform/Window.h"
#include "widgets/WidgetManager.h"

#include <algorithm>
#include <map>

namespace xdesk {

Send WindowSend(const Quor::QuorAppBase& app)
{
    const auto window = plat::WindowIdOf(app.mHWnd);
    return [window](uint32_t message, uint32_t wParam, int x, int y) {
        // The pointer stays where it was moved, over the window: the game asks at every tick
        // whether it is still there, and what it rests on keeps its hover.
        if (message == plat::WM_MOUSEMOVE)
            plat::SetCursorPos(window, x, y);
        Quor::QuorAppBase::WindowProc(window, message, wParam, plat::MakeLParam(x, y));
    };
}

using namespace Quor;
using quortest::MachinePair;
using quortest::ShapingPair;

Rect ScreenRect(const Widget* widget)
{
    int x = widget->mX;
    int y = widget->mY;
    for (const WidgetContainer* up = widget->mParent; up != nullptr; up = up->mParent)
        if (auto* parent = dynamic_cast<const Widget*>(up)) {
            x += parent->mX;
            y += parent->mY;
        }
    return Rect(x, y, widget->mWidth, widget->mHeight);
}

bool OnScreen(const Widget* widget, const WidgetManager* manager)
{
    if (widget == nullptr || !widget->mVisible || widget->mDisabled || widget->mWidth <= 0 || widget->mHeight <= 0)
        return false;
    const WidgetContainer* up = widget->mParent;
    while (up != nullptr && up != manager)
        up = up->mParent;
    return up != nullptr;
}

void ClickAt(const Send& send, int x, int y)
{
    send(plat::WM_MOUSEMOVE, 0, x, y);
    send(plat::WM_LBUTTONDOWN, 1, x, y);
    send(plat::WM_LBUTTONUP, 0, x, y);
}

void ClickOn(const Send& send, const Widget* widget)
{
    const Rect r = ScreenRect(widget);
    ClickAt(send, r.mX + r.mWidth / 2, r.mY + r.mHeight / 2);
}

Widget* NextMove(GamePhase& phase)
{
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    MgSkeleton* mini = host != nullptr ? host->mGame : nullptr;
    if (mini == nullptr || !mini->mStarted || mini->mFinished)
        return nullptr;
    if (auto* shaping = dynamic_cast<MgPuzzle*>(mini)) {
        auto [a, b] = ShapingPair(*shaping);
        if (a == nullptr)
            return nullptr;
        // A tile picked before waits for its partner.
        return shaping->mSelectedPiece == a->mPieceId ? b : a;
    }
    if (auto* machine = dynamic_cast<MgWine*>(mini)) {
        auto [a, b] = MachinePair(*machine);
        if (a == nullptr)
            return nullptr;
        return machine->mSelectedPiece == a->mPieceId ? b : a;
    }
    return nullptr;
}

GetReward* BonusPopup(GamePhase& phase)
{
    auto* host = dynamic_cast<MgUi*>(phase.mPanels[PANEL_MINI_GAME]);
    if (host == nullptr || host->mGame == nullptr)
        return nullptr;
    if (auto* shaping = dynamic_cast<MgPuzzle*>(host->mGame))
        return shaping->mReward.mPopup;
    if (auto* glaze = dynamic_cast<MgGlaze*>(host->mGame))
        return glaze->mReward.mPopup;
    return nullptr;
}

} // namespace xdesk
