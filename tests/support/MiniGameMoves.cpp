/*
 * Finds, for three mini-games, the pieces a scripted player clicks next by reading each game's
 * fields directly, and measures how unlike two pixel pictures look. MachinePair and ShapingPair
 * return a pair of nulls, and GlazeBowl a null, when nothing matches, so a test can tell that no
 * move is open. PictureDistance shares no state with the finders.
 */
#include "tests/support/MiniGameMoves.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "game/minigames/MgPuzzle.h"
#include "game/minigames/MgPuzzlePiece.h"
#include "game/minigames/MgWine.h"
#include "game/minigames/MgWinePiece.h"

#include <algorithm>
#include <cstdlib>
#include <map>

namespace quortest {

using namespace Quor;

std::pair<MgWinePiece*, MgWinePiece*> MachinePair(MgWine& game)
{
    // std::map sorts rows by mRow and columns within a row, so the smallest mRow is tried first
    // and the result does not depend on the order of mPieces.
    std::map<int, std::map<int, MgWinePiece*>> rows;
    for (auto& [id, piece] : game.mPieces)
        rows[piece->mRow][piece->mColumn] = piece;
    for (auto& [r, row] : rows) {
        // A row counts only if every piece in it lies inside the band and none is swapping; a
        // piece at mY 500 with mHeight 50 reaches 550, which is not below 543, so its whole row is
        // skipped.
        const bool reachable = std::all_of(row.begin(), row.end(), [](const auto& entry) {
            const MgWinePiece* p = entry.second;
            return p->mY >= 110 && p->mY + p->mHeight < 543 && !p->mSwapping;
        });
        if (!reachable)
            continue;
        // A piece is misplaced when its material differs from its column. If column 2 holds
        // material 5 and column 4 holds material 2, the result is {piece in column 2, piece in
        // column 4}.
        for (auto& [column, piece] : row)
            for (auto& [other, holder] : row)
                if (piece->mMaterial != column && holder->mMaterial == column)
                    return {piece, holder};
    }
    return {nullptr, nullptr};
}

std::pair<MgPuzzlePiece*, MgPuzzlePiece*> ShapingPair(MgPuzzle& game)
{
    for (auto& [id, a] : game.mPieces) {
        // Tiles already on their home cell, and locked tiles, are never moved.
        if (a->mCell == a->mHome || a->mLocked)
            continue;
        for (auto& [other, b] : game.mPieces)
            if (b->mSet == a->mSet && b->mCell == a->mHome)
                return {a, b};
    }
    return {nullptr, nullptr};
}

MgGlazeSrc* GlazeBowl(MgGlaze& game)
{
    // Nothing is offered while there is no product or while mBlocker has a parent.
    if (game.mProduct == nullptr || game.mBlocker->mParent != nullptr)
        return nullptr;
    for (int glaze : game.mRequired) {
        auto slot = game.mBowlSlots.find(glaze);
        // The find and count checks run before operator[] on the next line, so that lookup never
        // inserts an empty box.
        if (game.mProduct->mApplied[glaze] || slot == game.mBowlSlots.end() || game.mBoxes.count(slot->second) == 0)
            continue;
        MgGlazeSrc* box = game.mBoxes[slot->second];
        if (box->mReady && !box->mOpen && !box->mUsed)
            return box;
    }
    return nullptr;
}

double PictureDistance(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    // Over what either shows: a blank part of both says nothing either way.
    if (a.size() != b.size())
        return 0.0;
    // Lays one channel over grey 128 by alpha: c 200 at alpha 128 gives (25600 + 16256) / 255 =
    // 164.
    const auto over = [](uint32_t px, int shift) {
        const int alpha = int(px >> 24), c = int((px >> shift) & 0xff);
        return (c * alpha + 128 * (255 - alpha)) / 255;
    };
    double sum = 0.0;
    size_t shown = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Pixels blank in both pictures are left out of the mean.
        if ((a[i] >> 24) == 0 && (b[i] >> 24) == 0)
            continue;
        ++shown;
        for (int shift : {16, 8, 0})
            sum += std::abs(over(a[i], shift) - over(b[i], shift));
    }
    // Each pixel's three channel differences are averaged: one shown pixel differing by 30, 0, 0
    // gives 10.
    return shown == 0 ? 0.0 : sum / (3.0 * double(shown));
}

} // namespace quortest
