/*
 * A puzzle tile as a widget: it draws its home cell's square of the puzzle picture at its own
 * position, tints itself when selected or hovered, and hands each click to the owning MgPuzzle,
 * which decides on selection and swaps.
 */
#include "game/minigames/MgPuzzlePiece.h"

#include "game/minigames/MgPuzzle.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "graphics/Graphics.h"

namespace Quor {

MgPuzzlePiece::MgPuzzlePiece(MgPuzzle* game, int pieceId, int home, int cell, int set)
    : mGame(game), mPieceId(pieceId), mHome(home), mCell(cell), mSet(set)
{
    // The game draws its tiles in its panel; the tree only routes the mouse.
    mWidgetFlagsMod.mRemoveFlags |= WIDGETFLAGS_DRAW;
}

void MgPuzzlePiece::Draw(Graphics* g)
{
    constexpr int size = MgPuzzle::kTileSize;
    // The source square comes from the home cell, not the current one: home 5 reads column 5 % 3 =
    // 2 and row 5 / 3 = 1, so it is the 56-pixel square at (112, 56).
    g->DrawImageRegion(mGame->PuzzlePicture(), mX, mY, Rect(size * (mHome % 3), size * (mHome / 3), size, size));
    // The selection tint comes before the hover tint, and a locked tile gets no hover tint.
    if (mGame->mSelectedPiece == mPieceId) {
        g->SetColor(Color(255, 255, 200, 80));
        g->FillRect(mX, mY, mWidth, mHeight);
    } else if (mHovered && !mLocked) {
        g->SetColor(Color(255, 200, 200, 80));
        g->FillRect(mX, mY, mWidth, mHeight);
    }
}

void MgPuzzlePiece::MouseEnter()
{
    if (!mEnabled)
        return;
    mHovered = true;
    mGame->mOwnerScreen->ShowFinger(true);
}

void MgPuzzlePiece::MouseLeave()
{
    if (mEnabled)
        mHovered = false;
    mGame->mOwnerScreen->ShowFinger(false);
}

void MgPuzzlePiece::MouseUp(int x, int y, int clickCount)
{
    (void)x;
    (void)y;
    (void)clickCount;
    // A locked tile that is enabled reports the click to the game's hook and then stops below; a
    // disabled tile does neither.
    if (mEnabled && mLocked)
        mGame->PlacedPieceClicked(mPieceId);
    if (!mEnabled || mLocked)
        return;
    mGame->App()->PlaySample(SE_UI_CLICK);
    mGame->ClickPiece(mPieceId);
}

} // namespace Quor
