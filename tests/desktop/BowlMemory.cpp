#include "tests/desktop/BowlMemory.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "tests/desktop/ScreenMoves.h"
#include "widgets/Widget.h"

#include <algorithm>
#include <set>

namespace xdesk {

using namespace Quor;

void BowlMemory::Watch(MgGlaze& game, const std::function<bool(const Widget*)>& shown)
{
    // A bowl shows its glaze until its cover has come down: before the board is ready, and while
    // the cover hangs up; a wrong pick's glaze fades as its cover drops.
    // A bowl not met before comes with a new board: what was known of the old one goes.
    std::set<const MgGlazeSrc*> bowls;
    for (const auto& [slot, box] : game.mBoxes)
        bowls.insert(box);
    if (std::any_of(bowls.begin(), bowls.end(), [this](const MgGlazeSrc* b) { return b != nullptr && !mBoard.count(b); })) {
        mKnown.clear();
        mShown.clear();
        mLongestShow = 0;
    }
    mBoard = std::move(bowls);
    std::map<std::pair<int, int>, int> now;
    for (const auto& [slot, box] : game.mBoxes) {
        if (box == nullptr || !shown(box))
            continue;
        const Rect r = ScreenRect(box);
        const std::pair<int, int> at{r.mX, r.mY};
        if ((!box->mReady || (box->mOpen && box->CoverLift() >= kHalfLift)) && box->GlazeAlpha() > 0) {
            now[at] = (mShown.count(at) ? mShown[at] : 0) + 1;
            mLongestShow = std::max(mLongestShow, now[at]);
            if (now[at] >= kLookUpdates)
                mKnown[at] = box->mGlaze;
        }
    }
    mShown = std::move(now);
}

MgGlazeSrc* BowlMemory::Next(MgGlaze& game, bool covered) const
{
    // Nothing is clicked while the board's blocker is up (a sign or the deal).
    if (!game.mStarted || game.mFinished || game.mProduct == nullptr || game.mBlocker->mParent != nullptr)
        return nullptr;
    for (int glaze : game.mRequired) {
        if (game.mProduct->mApplied[glaze])
            continue;
        for (const auto& [slot, box] : game.mBoxes) {
            if (box == nullptr || !box->mReady || box->mUsed || (covered && box->mOpen))
                continue;
            const Rect r = ScreenRect(box);
            auto known = mKnown.find({r.mX, r.mY});
            if (known != mKnown.end() && known->second == glaze)
                return box;
        }
    }
    return nullptr;
}

MgGlazeSrc* BowlMemory::Spare(MgGlaze& game) const
{
    if (!game.mStarted || game.mFinished || game.mProduct == nullptr || game.mBlocker->mParent != nullptr)
        return nullptr;
    for (const auto& [slot, box] : game.mBoxes) {
        if (box == nullptr || !box->mReady || box->mUsed || box->mOpen)
            continue;
        const Rect r = ScreenRect(box);
        auto known = mKnown.find({r.mX, r.mY});
        if (known == mKnown.end())
            continue;
        const auto applied = game.mProduct->mApplied.find(known->second);
        if (applied == game.mProduct->mApplied.end() || applied->second)
            return box;
    }
    return nullptr;
}

void BowlMemory::Forget()
{
    mKnown.clear();
    mShown.clear();
    mBoard.clear();
    mLongestShow = 0;
}

} // namespace xdesk
