// The walker's eyes on each screen it reads: what the dialog, the bar, the world map, the
// supplier's and the cellar's cards, the inventory tab, the recipe book and the factory show, as
// drawn, turned into its notes.
#include "tests/desktop/CampaignWalker.h"

#include "game/quests/MissionTarget.h"
#include "game/shell/GameApp.h"
#include "game/shell/ResourceIds.h"
#include "game/world/Cellar.h"
#include "game/world/CountryMap.h"
#include "game/world/Factory.h"
#include "game/world/FactoryStatus.h"
#include "game/world/GamePhase.h"
#include "game/world/InfoPanel.h"
#include "game/world/Inventory.h"
#include "game/world/Mission.h"
#include "game/world/PlayerInfo.h"
#include "game/world/Pottery.h"
#include "game/world/Supplier.h"
#include "game/world/WorldMap.h"
#include "tests/desktop/CampaignWalkerShared.h"
#include "tests/desktop/ScreenReader.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <optional>
#include <strings.h>

namespace xdesk {

using namespace Quor;
using namespace walker;

namespace {

// The stars a row of level pictures shows: the first always lit, the others lit or dark.
int StarsShown(const std::vector<ScreenReader::Drawn>& pictures)
{
    int stars = 0;
    for (const ScreenReader::Drawn& picture : pictures)
        if (picture.mImage == GM_I_LV1 || picture.mImage == GM_I_LV2 || picture.mImage == GM_I_LV3)
            ++stars;
    return stars;
}

// The level picture of a rating, as the inventory's spots draw it.
int LevelShown(const std::vector<ScreenReader::Drawn>& pictures)
{
    for (const ScreenReader::Drawn& picture : pictures)
        for (auto [image, level] : {std::pair{GM_I_LV0, 0}, {GM_I_LV1, 1}, {GM_I_LV2, 2}, {GM_I_LV3, 3}})
            if (picture.mImage == image)
                return level;
    return -1;
}

} // namespace

std::map<int, CampaignWalker::Card> CampaignWalker::ReadCards(bool cellar) const
{
    // Each order field stands under the card of its slot: the card's name (a material, or the
    // dinnerware with a row of stars for its shape and one for its glaze) and, between them, the
    // price ("$7/One" at the supplier once the prices show, "$102" at the cellar).
    std::map<int, Card> cards;
    ScreenReader screen(mGame);
    if (!screen.Read())
        return cards;
    const std::string owner = cellar ? PlayerHands::NameOf<Cellar>() : PlayerHands::NameOf<Supplier>();
    for (const PlayerHands::Seen& field : mHands.Listing()) {
        const int slot = field.mId - TradePanel::ID_FIELD;
        if (field.mOwner != owner || slot < 0 || slot >= 100)
            continue;
        const int middle = field.mRect.mX + field.mRect.mWidth / 2;
        const Rect column(middle - 70, field.mRect.mY - 130, 140, 130);
        auto inColumn = [&](const ScreenReader::Drawn& d) { return std::abs(d.mRect.mX + d.mRect.mWidth / 2 - middle) < 50; };
        Card card;
        std::string name;  // on one line or two
        for (const ScreenReader::Drawn& text : screen.TextsIn(column)) {
            if (!inColumn(text))
                continue;
            if (text.mText[0] == '$')
                card.price = std::atoi(text.mText.c_str() + 1);
            else if (text.mText[0] != ':' && !(text.mText[0] == 'x' && std::isdigit(static_cast<unsigned char>(text.mText[1]))))
                name += (name.empty() ? "" : " ") + text.mText;
        }
        card.item = cellar ? ProductNamed(name) : MaterialNamed(name);
        if (card.item < 0)
            continue;
        if (cellar) {
            std::vector<ScreenReader::Drawn> shape, glaze;
            for (const ScreenReader::Drawn& picture : screen.PicturesIn(Rect(middle - 61, field.mRect.mY - 80, 122, 50)))
                if (std::abs(picture.mRect.mX - middle) < 50)
                    (picture.mRect.mY < field.mRect.mY - 47 ? shape : glaze).push_back(picture);
            card.shape = StarsShown(shape);
            card.glaze = StarsShown(glaze);
        }
        cards[slot] = card;
    }
    return cards;
}

void CampaignWalker::ReadCalendar()
{
    // The calendar at the left of the bar: the week in the large box, the day of the week
    // above it (the bar may draw it more than once a screen).
    ScreenReader screen(mGame);
    if (!screen.Read())
        return;
    auto number = [&](const Rect& box) {
        std::set<std::string> seen;
        for (const ScreenReader::Drawn& text : screen.TextsIn(box))
            seen.insert(text.mText);
        return seen.size() == 1 && seen.begin()->find_first_not_of("0123456789") == std::string::npos ? std::atoi(seen.begin()->c_str()) : -1;
    };
    const int week = number(Rect(80, 660, 90, 50)), day = number(Rect(70, 615, 40, 45));
    if (week < 0 || day < 1) {
        Problem("the bar's calendar cannot be read");
        return;
    }
    mDay = week * 7 + day - 1;
}

void CampaignWalker::ReadCash()
{
    ScreenReader screen(mGame);
    if (screen.Read())
        ReadCash(screen);
}

void CampaignWalker::ReadCash(const ScreenReader& screen)
{
    // The box at the right of the bar, over the tabs, while the bar shows.
    GamePhase* phase = Phase();
    auto* info = phase != nullptr ? dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]) : nullptr;
    if (info == nullptr || !info->IsShown())
        return;
    for (const ScreenReader::Drawn& text : screen.TextsIn(Rect(640, 570, 220, 70)))
        if (text.mText.size() > 1 && text.mText[0] == '$' && text.mText.find_first_not_of("0123456789", 1) == std::string::npos)
            mMoney = std::atoi(text.mText.c_str() + 1);
}

namespace {

bool Tick(const ScreenReader::Drawn& drawn)
{
    return drawn.mImage != nullptr && (drawn.mImage == MP_TICK || drawn.mImage == MP_TICK_BG);
}

// Whether two rectangles share some of their height.
bool SideBySide(const Rect& a, const Rect& b)
{
    return a.mY < b.mY + b.mHeight && b.mY < a.mY + a.mHeight;
}

} // namespace

void CampaignWalker::ReadTab(const ScreenReader& screen)
{
    GamePhase* phase = Phase();
    auto* info = phase != nullptr ? dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]) : nullptr;
    if (info == nullptr || !info->IsShown() || info->mCurrentTab != InfoPanel::TAB_QUESTS)
        return;
    // The list of the tab where the screen lists it; a row may run on past its right edge.
    std::optional<Rect> list;
    for (const PlayerHands::Seen& seen : mHands.Listing())
        if (seen.mKind == PlayerHands::NameOf<MissionTarget>())
            list = seen.mRect;
    if (!list) {
        Problem("the quest tab shows no list of quests");
        return;
    }
    const Rect area(list->mX, list->mY, 1024 - list->mX, list->mHeight);
    std::vector<ScreenReader::Drawn> ticks;
    for (const ScreenReader::Drawn& picture : screen.PicturesIn(area))
        if (Tick(picture))
            ticks.push_back(picture);
    // The first quest's title, then the step under it (beside a tick box, to its right).
    mTabTitle.clear();
    mTabStep.clear();
    for (const ScreenReader::Drawn& text : screen.TextsIn(area)) {
        // With no quest running the tab names whom to see next: a pointer, not a quest.
        if (text.mText.rfind("Next: ", 0) == 0)
            continue;
        const bool step = std::any_of(ticks.begin(), ticks.end(), [&](const ScreenReader::Drawn& tick) {
            return tick.mRect.mX < text.mRect.mX && SideBySide(tick.mRect, text.mRect);
        });
        if (!step) {
            if (!mTabTitle.empty())
                break;
            mTabTitle = text.mText;
        } else if (!mTabTitle.empty() && mTabStep.empty()) {
            mTabStep = text.mText;
        }
    }
    mTabStale = false;
}

bool CampaignWalker::ReadDetailsPanel(std::string& title, std::vector<std::string>& lines)
{
    // The panel: the quest's title at its top, each line beside a tick box (a long one wraps
    // onto the lines under it), then "Reward :" and the rewards.
    ScreenReader screen(mGame);
    if (!screen.Read())
        return false;
    // (The bar's quest tab, under the panel, shows through below it.)
    const Rect panel(200, 60, 824, 640);
    const std::vector<ScreenReader::Drawn> texts = screen.TextsIn(panel);
    int rewardAt = 768;
    for (const ScreenReader::Drawn& text : texts)
        if (text.mText.rfind("Reward :", 0) == 0)
            rewardAt = std::min(rewardAt, text.mRect.mY);
    std::vector<ScreenReader::Drawn> ticks;
    for (const ScreenReader::Drawn& picture : screen.PicturesIn(panel))
        if (Tick(picture) && picture.mRect.mY < rewardAt)
            ticks.push_back(picture);
    std::sort(ticks.begin(), ticks.end(), [](const auto& a, const auto& b) { return a.mRect.mY < b.mRect.mY; });
    if (ticks.empty() || rewardAt == 768)
        return false;
    title.clear();
    lines.assign(ticks.size(), "");
    std::vector<bool> noted(ticks.size(), false);
    constexpr int kSlack = 5;  // a line's words stand a little lower than the top of its box
    for (const ScreenReader::Drawn& text : texts) {
        if (text.mRect.mY >= rewardAt)
            continue;
        if (text.mRect.mY < ticks.front().mRect.mY - kSlack) {
            title += (title.empty() ? "" : " ") + text.mText;
            continue;
        }
        size_t line = 0;
        while (line + 1 < ticks.size() && text.mRect.mY >= ticks[line + 1].mRect.mY - kSlack)
            ++line;
        // Under a production step not yet met, "So far: ..." says which part is: a note on the
        // line, not its words, to the next tick box.
        if (text.mText.rfind("So far:", 0) == 0)
            noted[line] = true;
        if (noted[line])
            continue;
        if (text.mRect.mX > ticks[line].mRect.mX)
            lines[line] += (lines[line].empty() ? "" : " ") + text.mText;
    }
    return !title.empty() && std::none_of(lines.begin(), lines.end(), [](const std::string& l) { return l.empty(); });
}

bool CampaignWalker::Listen(const Mission& dialog)
{
    // Each page is read once it has come in and stands (its texts no longer grow): the speaker's
    // name over the words, then the words, line by line.
    const NpcSpeech* speech = dialog.CurrentSpeech();
    if (speech == nullptr || dialog.mPage < 0) {
        mPageRead = {nullptr, -1};  // between talks: the next page is new, whatever it says
        return true;
    }
    const std::pair<const void*, int> page{speech, dialog.mPage};
    if (page == mPageRead)
        return true;
    ScreenReader screen(mGame);
    if (!screen.Read())
        return false;
    const std::vector<ScreenReader::Drawn> names = screen.TextsIn(Rect(520, 150, 300, 48));
    if (names.empty() || names.front().mText.size() < 2 || names.front().mText.back() != ':')
        return false;
    std::string said = names.front().mText;
    for (const ScreenReader::Drawn& line : screen.TextsIn(Rect(520, 198, 300, 300)))
        said += " " + line.mText;
    mPageRead = page;
    if (mHeard.size() < said.size() || mHeard.compare(mHeard.size() - said.size(), said.size(), said) != 0)
        mHeard += (mHeard.empty() ? "" : " / ") + said;
    return true;
}

void CampaignWalker::ReadFactoryTab(const ScreenReader& screen)
{
    GamePhase* phase = Phase();
    auto* info = phase != nullptr ? dynamic_cast<InfoPanel*>(phase->mPanels[PANEL_INFO]) : nullptr;
    if (info == nullptr || !info->IsShown() || info->mCurrentTab != InfoPanel::TAB_FACTORIES)
        return;
    // Each column of the tab names its country in capitals over its factory, with "For Sale :"
    // and the price under it while it is for sale; a closed column names nothing.
    const std::vector<ScreenReader::Drawn> texts = screen.TextsIn(Rect(170, 600, 854, 168));
    mFactoryTab.clear();
    mFactoryColumn.clear();
    for (const ScreenReader::Drawn& name : texts) {
        int country = -1;
        for (const auto& [id, record] : mGame.countryMapTable)
            if (strcasecmp(name.mText.c_str(), record.Name.c_str()) == 0)
                country = id;
        if (country < 0)
            continue;
        const int middle = name.mRect.mX + name.mRect.mWidth / 2;
        const bool forSale = std::any_of(texts.begin(), texts.end(), [&](const ScreenReader::Drawn& text) {
            return text.mText.rfind("For Sale", 0) == 0 && text.mRect.mY > name.mRect.mY &&
                   std::abs(text.mRect.mX + text.mRect.mWidth / 2 - middle) < 70;
        });
        mFactoryTab[country] = forSale ? FACTORY_FOR_SALE : FACTORY_READY;
        mFactoryColumn[country] = name.mRect.mX;
    }
    mFactoryTabAfter = mRewards;
}


void CampaignWalker::ReadFactoryScreen()
{
    GamePhase* phase = Phase();
    auto* factory = phase != nullptr ? dynamic_cast<Factory*>(phase->mPanels[PANEL_FACTORY]) : nullptr;
    if (factory == nullptr || factory->mMode != Factory::MODE_OWNED || factory->mBpSelect != nullptr || factory->mFadingIn ||
        factory->mFadingOut)
        return;
    ScreenReader screen(mGame);
    if (!screen.Read())
        return;
    // The recipe's name under its picture on the left, the rate in the box at the top right,
    // and the stars of shape and glaze in two rows under the name.
    const int country = mHere;
    const std::vector<ScreenReader::Drawn> names = screen.TextsIn(Rect(40, 270, 190, 45));
    const std::vector<ScreenReader::Drawn> rates = screen.TextsIn(Rect(780, 130, 140, 90));
    const int product = names.empty() ? -1 : ProductNamed(names.front().mText);
    mFactoryProduct[country] = product;
    if (product < 0 || rates.empty())
        return;
    LineNotes& line = mLines[product];
    line.rate = std::atoi(rates.front().mText.c_str());
    line.shape = StarsShown(screen.PicturesIn(Rect(115, 312, 70, 8)));
    line.glaze = StarsShown(screen.PicturesIn(Rect(115, 334, 70, 8)));
}

bool CampaignWalker::ReadInventory(GamePhase& phase)
{
    if (mStockAt == mChanges)
        return false;
    auto* info = dynamic_cast<InfoPanel*>(phase.mPanels[PANEL_INFO]);
    if (info == nullptr || !info->IsShown() || info->mCurrentTab != InfoPanel::TAB_INVENTORY)
        return false;  // the walk plans to open it
    if (!mStockOpened) {
        // Left open from before, on pages unknown: opened afresh from another tab.
        Press<InfoPanel>(InfoPanel::TAB_QUESTS);
        return true;
    }
    const std::string owner = PlayerHands::NameOf<Inventory>();
    const bool materials = mStockGrid == 0;
    const int first = materials ? 0 : int(Inventory::ID_DINNERWARE_SPOT);
    ScreenReader screen(mGame);
    if (!screen.Read()) {
        Problem("the inventory tab cannot be read: the screen is not drawn");
        return true;
    }
    // The spots that show an item on this page: a picture, with the count written under it and,
    // for dinnerware, the level pictures of shape and glaze beside it.
    std::string page;
    std::map<int, int> held;
    std::vector<Piece> pieces;
    int shown = 0;
    for (const PlayerHands::Seen& spot : mHands.Listing()) {
        if (spot.mOwner != owner || spot.mId < first || spot.mId >= first + Inventory::kPageSize)
            continue;
        ++shown;
        const Rect& r = spot.mRect;
        const std::vector<ScreenReader::Drawn> pictures = screen.PicturesIn(Rect(r.mX - 1, r.mY - 1, 3, 3));
        std::vector<ScreenReader::Drawn> counts = screen.TextsIn(Rect(r.mX - 10, r.mY + 30, 100, 40));
        std::erase_if(counts, [](const ScreenReader::Drawn& text) {
            return text.mText.find_first_not_of("0123456789") != std::string::npos;
        });
        if (pictures.empty() || counts.empty()) {
            Problem("the inventory tab shows a spot without its picture or count");
            return true;
        }
        const Quor::Image* picture = pictures.front().mImage;
        const auto known = mPictureNames.find(picture);
        if (known == mPictureNames.end()) {
            // A picture not met here before: the pointer rests on it, and the box it opens says
            // what it is.
            if (mRestingOn != picture) {
                if (!mHands.Rest(spot)) {
                    Problem("the pointer cannot rest on the inventory tab's spot (" + mHands.mRefused + ")");
                    return true;
                }
                mRestingOn = picture;
                mWait = kLookUpdates;
                return true;
            }
            mRestingOn = nullptr;
            for (const ScreenReader::Drawn& text : screen.TextsIn(Rect(r.mX - 20, r.mY - 115, 260, 60)))
                if ((materials ? MaterialNamed(text.mText) : ProductNamed(text.mText)) >= 0)
                    mPictureNames[picture] = text.mText;
            if (!mPictureNames.count(picture)) {
                Problem("the box over an inventory spot names nothing the walker knows");
                return true;
            }
            return true;
        }
        const int count = std::atoi(counts.front().mText.c_str());
        page += known->second + " " + counts.front().mText;
        if (materials) {
            held[MaterialNamed(known->second)] += count;
            continue;
        }
        Piece piece;
        piece.product = ProductNamed(known->second);
        piece.shape = LevelShown(screen.PicturesIn(Rect(r.mX + 66, r.mY - 1, 5, 5)));
        piece.glaze = LevelShown(screen.PicturesIn(Rect(r.mX + 66, r.mY + 17, 5, 5)));
        piece.quantity = count;
        page += " " + std::to_string(piece.shape) + "/" + std::to_string(piece.glaze) + ";";
        pieces.push_back(piece);
    }
    // A page that did not turn (its grid ended on a full page) is not counted twice.
    const bool same = shown > 0 && page == mStockPage;
    if (!same) {
        for (auto [material, count] : held)
            mHeldRead[material] += count;
        mStockRead.insert(mStockRead.end(), pieces.begin(), pieces.end());
    }
    mStockPage = page;
    if (!same && shown == Inventory::kPageSize) {
        Press(owner, materials ? int(Inventory::ID_MATERIAL_DOWN) : int(Inventory::ID_DINNERWARE_DOWN), kPace);
        return true;
    }
    mStockPage.clear();
    if (materials) {
        mStockGrid = 1;
        return true;
    }
    mHeld = mHeldRead;
    mStock = mStockRead;
    mStockAt = mChanges;
    mStockOpened = false;
    return true;
}

void CampaignWalker::ReadRecipeBook(Pottery& book)
{
    // The recipe's page is found in the book's grid, opened, its materials and counts noted, and
    // the book closed.
    if (book.mFadingIn || book.mFadingOut || !book.IsBuilt())
        return;
    if (++mPanelSince < kSettle)
        return;
    const std::string owner = PlayerHands::NameOf<Pottery>();
    if (mPlan.task == Task::ReadRecipe && !book.mPageOpen) {
        // Each recipe owned is a picture in the grid (the others faint silhouettes that do not
        // answer the pointer); resting on one writes its caption under the grid, "Name /
        // (Country)". The pictures are looked at one by one until the recipe wanted is found.
        if (mCaptionAt >= 0) {
            ScreenReader screen(mGame);
            screen.Read();
            Caption caption;
            for (const ScreenReader::Drawn& text : screen.TextsIn(Rect(60, 600, 900, 60))) {
                const size_t cut = text.mText.find(" / (");
                if (cut == std::string::npos || text.mText.back() != ')')
                    continue;
                caption.product = ProductNamed(text.mText.substr(0, cut));
                caption.country = CountryNamed(text.mText.substr(cut + 4, text.mText.size() - cut - 5));
            }
            mCaptions[mCaptionAt] = caption;
            if (caption.product >= 0)
                mRecipeCountry[caption.product] = caption.country;
            mCaptionAt = -1;
        }
        for (const auto& [button, caption] : mCaptions)
            if (caption.product == mPlan.product && Press(owner, button, kPace)) {
                mPanelSince = 0;
                return;
            }
        for (const PlayerHands::Seen& seen : mHands.Listing())
            if (seen.mOwner == owner && !seen.mDisabled && seen.mId >= Pottery::kFirstBlueprint &&
                seen.mId <= Pottery::kLastBlueprint && !mCaptions.count(seen.mId) && mHands.Rest(seen)) {
                mCaptionAt = seen.mId;
                mWait = kLookUpdates;
                --mPanelSince;
                return;
            }
        // No picture of the grid names it: a recipe not owned. The factory's chooser is tried
        // all the same.
        mNoPage.insert(mPlan.product);
        mPlan.task = Task::None;
    }
    if (mPlan.task == Task::ReadRecipe && book.mPageOpen) {
        ReadRecipePage();
        mPlan.task = Task::None;
    }
    if (book.mPageOpen)
        Press<Pottery>(Pottery::ID_BACK, kSettle);
    else
        Press<Pottery>(Pottery::ID_CLOSE, kSettle);
    mPanelSince = 0;
}

void CampaignWalker::ReadRecipePage()
{
    // The page: the recipe's name at the top, its country beside the badge, and a column for
    // each material with its picture, the count needed ("x 3") and its name under it.
    ScreenReader screen(mGame);
    if (!screen.Read())
        return;
    const std::vector<ScreenReader::Drawn> titles = screen.TextsIn(Rect(450, 80, 400, 45));
    int product = -1;
    for (const ScreenReader::Drawn& title : titles)
        if (product < 0)
            product = ProductNamed(title.mText);
    if (product != mPlan.product) {
        Problem("the recipe book's page shows " + (titles.empty() ? std::string("no name") : "\"" + titles.front().mText + "\"") +
                " where the page of " + ProductName(mGame, mPlan.product) + " was opened");
        return;
    }
    for (const ScreenReader::Drawn& country : screen.TextsIn(Rect(240, 100, 150, 40)))
        if (CountryNamed(country.mText) >= 0)
            mRecipeCountry[product] = CountryNamed(country.mText);
    std::map<int, int> materials;
    for (const ScreenReader::Drawn& count : screen.TextsIn(Rect(300, 440, 724, 40))) {
        if (count.mText.rfind("x ", 0) != 0)
            continue;
        const int middle = count.mRect.mX + count.mRect.mWidth / 2;
        std::string name;
        for (const ScreenReader::Drawn& line : screen.TextsIn(Rect(middle - 130, 468, 260, 60)))
            if (std::abs(line.mRect.mX + line.mRect.mWidth / 2 - middle) < 60)
                name += (name.empty() ? "" : " ") + line.mText;
        const int material = MaterialNamed(name);
        if (material < 0) {
            Problem("the recipe book's page of " + ProductName(mGame, product) + " names a material the walker does not know: \"" + name + "\"");
            return;
        }
        materials[material] = std::atoi(count.mText.c_str() + 2);
    }
    mRecipes[product] = materials;
}

bool CampaignWalker::ReadMap()
{
    if (MapFresh())
        return false;
    MapNotes& notes = mMapReading;
    if (!notes.read || notes.after != mRewards) {
        // Which countries' buttons are enabled; the others are locked.
        Look();
        notes = MapNotes();
        for (int country = 0; country < WorldMap::kCountryCount; ++country)
            if (mHands.CanClick<WorldMap>(country))
                notes.open.insert(country);
        notes.read = true;
        notes.after = mRewards;
        mResting = -1;
        mWait = kPace;
        return true;
    }
    // The ticket to each open country: the pointer rests on its button for a look, and the box
    // the map then shows beside it is read (the country's name, "Ticket $N"). The country the
    // player is in costs nothing.
    for (int country : notes.open) {
        if (notes.tickets.count(country))
            continue;
        const std::string name = CountryName(mGame, country);
        if (mResting != country) {
            const auto button = mHands.Find(PlayerHands::NameOf<WorldMap>(), country);
            if (!button || !mHands.Rest(*button)) {
                Problem("the pointer cannot rest on " + name + " on the world map (" + mHands.mRefused + ")");
                return true;
            }
            mResting = country;
            mWait = kLookUpdates;
            return true;
        }
        mResting = -1;
        ScreenReader screen(mGame);
        screen.Read();
        const std::string ticket = screen.After("Ticket $");
        const bool named = std::any_of(screen.Shown().begin(), screen.Shown().end(),
                                       [&](const ScreenReader::Drawn& d) { return d.mText == name; });
        if (ticket.empty() || !named || ticket.find_first_not_of("0123456789") != std::string::npos) {
            Problem("with the pointer on " + name + " the world map shows no ticket for it" +
                    (ticket.empty() ? std::string() : " (it says \"Ticket $" + ticket + "\")"));
            return true;
        }
        notes.tickets[country] = std::atoi(ticket.c_str());
        mWait = kPace;
        return true;
    }
    std::vector<int> free;
    for (auto [country, ticket] : notes.tickets)
        if (ticket == 0)
            free.push_back(country);
    if (free.size() != 1) {
        Problem("the world map shows " + std::to_string(free.size()) + " countries with a ticket of $0, so where the player is cannot be told");
        return true;
    }
    if (mHere >= 0 && mHere != free.front())
        Problem("the world map shows the player in " + CountryName(mGame, free.front()) + " after the journey to " +
                CountryName(mGame, mHere));
    mHere = free.front();
    notes.open.erase(mHere);
    notes.tickets.erase(mHere);
    mMap[mHere] = notes;
    mMapReading = MapNotes();
    return false;
}

} // namespace xdesk
