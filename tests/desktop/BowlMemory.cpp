#include "tests/desktop/BowlMemory.h"

#include "game/minigames/MgGlaze.h"
#include "game/minigames/MgGlazeProd.h"
#include "game/minigames/MgGlazeSrc.h"
#include "tests/desktop/ScreenMoves.h"
#include "game/shell/GameApp.h"
#include "graphics/DrawWatch.h"
#include "widgets/Widget.h"

#include <algorithm>
#include <set>
#include <vector>

namespace xdesk {

using namespace Quor;

namespace {

// What a bowl draws: the glaze picture (its first) and, over it, its cover; how far the cover
// hangs up over the bowl (none drawn: all the way).
struct BowlLook {
    const Image* glaze = nullptr;
    int lift = 1 << 20;
    bool covered = false;  // the cover drawn down on the bowl
};

BowlLook LookAt(MgGlaze& game, MgGlazeSrc& box)
{
    BowlLook look;
    if (game.App() == nullptr)
        return look;
    const Rect r = ScreenRect(&box);
    for (const DrawWatch::Drawn& d : DrawnBy(*game.App(), box)) {
        // The bowl's number is written in letters cut from a picture: parts, not the cover.
        if (d.mImage == nullptr || d.mPart.mWidth > 0)
            continue;
        if (look.glaze == nullptr) {
            look.glaze = d.mImage;
        } else {
            look.lift = r.mY - d.mRect.mY;
            look.covered = look.lift <= 0;
        }
    }
    return look;
}

} // namespace

void BowlMemory::Watch(MgGlaze& game, const std::function<bool(const Widget*)>& shown)
{
    // A bowl not met before comes with a new board: what was known of the old one goes.
    std::set<const MgGlazeSrc*> bowls;
    for (const auto& [slot, box] : game.mBoxes)
        bowls.insert(box);
    if (std::any_of(bowls.begin(), bowls.end(), [this](const MgGlazeSrc* b) { return b != nullptr && !mBoard.count(b); })) {
        mKnown.clear();
        mShown.clear();
        mLongestShow = 0;
        mEye = {-1, -1};
        mEyeFor = 0;
    }
    mBoard = std::move(bowls);
    // The uncovered bowls, in reading order (the map's order: down, then across).
    std::map<std::pair<int, int>, std::pair<Place, const Image*>> uncovered;
    std::map<Place, int> now;
    for (const auto& [slot, box] : game.mBoxes) {
        if (box == nullptr || !shown(box))
            continue;
        const BowlLook look = LookAt(game, *box);
        if (look.glaze == nullptr || look.lift < kHalfLift)
            continue;
        const Rect r = ScreenRect(box);
        const Place at{r.mX, r.mY};
        uncovered[{r.mY, r.mX}] = {at, look.glaze};
        now[at] = (mShown.count(at) ? mShown[at] : 0) + 1;
        mLongestShow = std::max(mLongestShow, now[at]);
    }
    mShown = std::move(now);
    // The eye takes in one bowl at a time: it stays on its bowl while that shows a glaze not yet
    // known, and learns it once it has looked for a quarter second; else it goes to the first
    // uncovered bowl in reading order whose glaze it does not know.
    auto eyed = std::find_if(uncovered.begin(), uncovered.end(), [this](const auto& u) { return u.second.first == mEye; });
    if (eyed == uncovered.end() || mKnown.count(mEye) != 0) {
        mEyeFor = 0;
        eyed = std::find_if(uncovered.begin(), uncovered.end(), [this](const auto& u) { return mKnown.count(u.second.first) == 0; });
        mEye = eyed != uncovered.end() ? eyed->second.first : Place{-1, -1};
    }
    if (eyed == uncovered.end())
        return;
    if (++mEyeFor >= kLookUpdates) {
        mKnown[mEye] = eyed->second.second;
        mEye = {-1, -1};
        mEyeFor = 0;
    }
}

std::vector<const Image*> BowlMemory::Lacking(MgGlaze& game) const
{
    // The list of required glazes under the piece: a glaze drawn with a tick beside it is on. (The
    // piece's own pictures are among what it draws, but no bowl shows them.)
    std::vector<const Image*> lacking;
    if (game.mProduct == nullptr || game.App() == nullptr)
        return lacking;
    const std::vector<DrawWatch::Drawn> list = DrawnBy(*game.App(), *game.mProduct, true);
    for (const DrawWatch::Drawn& d : list) {
        if (d.mImage == nullptr)
            continue;
        const bool ticked = std::any_of(list.begin(), list.end(), [&d](const DrawWatch::Drawn& t) {
            return t.mImage != nullptr && t.mImage != d.mImage && t.mRect.mY >= d.mRect.mY + d.mRect.mHeight / 2 &&
                   t.mRect.mY <= d.mRect.mY + d.mRect.mHeight + 20 && t.mRect.mX > d.mRect.mX + d.mRect.mWidth / 2 &&
                   t.mRect.mX <= d.mRect.mX + d.mRect.mWidth + 20;
        });
        if (!ticked)
            lacking.push_back(d.mImage);
    }
    return lacking;
}

MgGlazeSrc* BowlMemory::Next(MgGlaze& game, bool covered) const
{
    // Nothing is clicked while the board's blocker is up (a sign or the deal).
    if (!game.mStarted || game.mFinished || game.mProduct == nullptr || game.mBlocker->mParent != nullptr || game.App() == nullptr)
        return nullptr;
    for (const Image* glaze : Lacking(game))
        for (const auto& [slot, box] : game.mBoxes) {
            if (box == nullptr || !box->mReady || box->mUsed || (covered && box->mOpen))
                continue;
            const Rect r = ScreenRect(box);
            auto known = mKnown.find({r.mX, r.mY});
            if (known != mKnown.end() && known->second == glaze)
                return box;
        }
    return nullptr;
}

MgGlazeSrc* BowlMemory::Spare(MgGlaze& game) const
{
    if (!game.mStarted || game.mFinished || game.mProduct == nullptr || game.mBlocker->mParent != nullptr || game.App() == nullptr)
        return nullptr;
    const std::vector<const Image*> lacking = Lacking(game);
    for (const auto& [slot, box] : game.mBoxes) {
        if (box == nullptr || !box->mReady || box->mUsed || box->mOpen)
            continue;
        const Rect r = ScreenRect(box);
        auto known = mKnown.find({r.mX, r.mY});
        if (known != mKnown.end() && std::find(lacking.begin(), lacking.end(), known->second) == lacking.end())
            return box;
    }
    return nullptr;
}

void BowlMemory::Forget()
{
    mEye = {-1, -1};
    mEyeFor = 0;
    mKnown.clear();
    mShown.clear();
    mBoard.clear();
    mLongestShow = 0;
}

} // namespace xdesk
