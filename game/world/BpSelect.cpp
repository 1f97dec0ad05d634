/*
 * Runs the blueprint chooser that lies over the game screen for a factory. It fades in while its
 * panel slides into place, then shows a scrolling strip of country buttons, one per country that
 * has at least one owned recipe with a blueprint record. Choosing a country swaps the strip for
 * rows of that country's blueprints, greyed when materials are short, with a card of needs on
 * hover. Choosing a row sets the factory's product and fades out, and the factory is then told to
 * close the chooser. While shown, its controls sit in the owner's widget list, and mView decides
 * which clicks count.
 */
#include "game/world/BpSelect.h"

#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/Factory.h"
#include "game/world/GamePanel.h"
#include "game/world/GamePhase.h"
#include "game/world/RecipeView.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "platform/Sys.h"
#include "widgets/ButtonWidget.h"
#include "widgets/ScrollbarWidget.h"

#include <algorithm>
#include <cstdio>

namespace Quor {

namespace {

constexpr int kListX = 274;
constexpr int kListY = 119;
constexpr int kRowSize = 90;
// The bar over the panel's groove (244-808 across, 235 down, when the panel is in place): its
// arrow buttons, as high as the bar is, lie over the two arrows painted at the groove's ends, so
// that they act where they are drawn, and the thumb's track between them stays inside the panel's
// frame.
constexpr int kGroove[4] = {244, 235, 564, 21};

void Log(const char* format, int a, int b)
{
    char line[160];
    std::snprintf(line, sizeof(line), format, a, b);
    plat::DebugOutput(line);
}

// A bare widget sized to the rectangle, with nothing of its own to draw; the caller adds it to the
// owner and frees it.
Widget* Blocker(int x, int y, int width, int height)
{
    auto* blocker = new Widget();
    blocker->Resize(x, y, width, height);
    return blocker;
}

// Scales around (x, y), so the picture's top-left corner stays put while it shrinks, then restores
// scale 1; a null picture draws nothing.
void DrawScaled(Graphics* g, Image* image, int x, int y, float scale)
{
    if (image == nullptr)
        return;
    g->SetScale(scale, scale, float(x), float(y));
    g->DrawImage(image, x, y);
    g->SetScale(1.0f, 1.0f, float(x), float(y));
}

std::string Count(int number)
{
    char text[16];
    std::snprintf(text, sizeof(text), "x%d", number);
    return text;
}

} // namespace

BpSelect::BpSelect(GamePhase* owner, Factory* factory, int productId) : mOwner(owner), mFactory(factory)
{
    (void)productId;
    mBlocker = Blocker(0, 0, owner->mWidth, owner->mHeight);
    owner->AddWidget(mBlocker);
    // The side blockers cover 0-270 and 767-1037 at 108-218 down, the bands on either side of the
    // strip clip in Draw (270 to 767). They are kept above the country buttons through OnTop, so
    // buttons scrolled past the clip lie beneath them.
    mSideBlockers[0] = Blocker(0, 108, 270, 110);
    mSideBlockers[1] = Blocker(767, 108, 270, 110);
    for (Widget* side : mSideBlockers)
        owner->AddWidget(side);
    mCloseButton = MakeImageButton(ID_CLOSE, this, BTN_LEFT, BTN_LEFT_O, BTN_LEFT, kPanelX + 565, kPanelY + 55);
    mCloseButton->mDoFinger = true;
    // Row buttons carry ids 0 to kRows-1, the numbers ButtonDepress treats as row indices; they
    // join the owner only in ShowBlueprintRows.
    for (int row = 0; row < kRows; ++row) {
        mRowButtons[row] = MakeImageButton(row, this, IMG_NONE, nullptr, nullptr, kListX + row * kStep, kListY);
        mRowButtons[row]->Resize(kListX + row * kStep, kListY, kRowSize, kRowSize);
        mRowButtons[row]->mDoFinger = true;
    }
    // The bar starts hidden and with no range. Page and arrow steps of kStep make each step one
    // column, and FadeInDone shows the bar.
    mScrollbar = new ScrollbarWidget(ID_SCROLLBAR, this);
    mScrollbar->SetHorizontal(true);
    mScrollbar->SetInvisibleArrows();
    mScrollbar->SetThumbImages(BTN_SCROLL2, BTN_SCROLL2_O, BTN_SCROLL2_C);
    mScrollbar->SetMaxValue(0);
    mScrollbar->SetPageSize(kStep);
    mScrollbar->SetArrowStep(kStep);
    mScrollbar->ResizeScrollbar(kGroove[0], kGroove[1], kGroove[2], kGroove[3]);
    mScrollbar->SetVisible(false);
    owner->AddWidget(mScrollbar);
    mFadeAlpha = 0;
    mFadingIn = true;
    mFadingOut = false;
}

BpSelect::~BpSelect()
{
    // Detaches every control from the owner before deleting it, so the owner keeps no pointer to a
    // freed widget.
    RemoveControls();
    for (ButtonWidget* button : mCountryButtons)
        delete button;
    for (ButtonWidget* button : mRowButtons)
        delete button;
    for (Widget* side : mSideBlockers)
        delete side;
    delete mCloseButton;
    delete mBlocker;
    delete mScrollbar;
}

void BpSelect::RemoveControls()
{
    mOwner->RemoveWidget(mBlocker);
    for (Widget* side : mSideBlockers)
        mOwner->RemoveWidget(side);
    mOwner->RemoveWidget(mCloseButton);
    mOwner->RemoveWidget(mScrollbar);
    for (ButtonWidget* button : mCountryButtons)
        mOwner->RemoveWidget(button);
    for (ButtonWidget* button : mRowButtons)
        mOwner->RemoveWidget(button);
}

void BpSelect::OnTop(Widget* widget)
{
    mOwner->RemoveWidget(widget);
    mOwner->AddWidget(widget);
}

void BpSelect::Tick(double dt)
{
    if (mFadingIn || mFadingOut)
        Widget::Tick(dt);
}

// Runs when the fade-in ends, with the panel then in place, so the close button, the country list
// and the scrollbar appear only now.
void BpSelect::FadeInDone()
{
    mFadeAlpha = 255;
    mOwner->AddWidget(mCloseButton);
    BuildCountryList();
    mScrollbar->SetVisible(true);
}

void BpSelect::FadeOutDone()
{
    // The factory frees the chooser after this update.
    mFactory->CloseBpSelect();
}

// Resets the bar to the start and lets four items fit the view: 6 items give a maximum of 2 *
// kStep, and four or fewer give zero or less.
void BpSelect::SetScroll(int itemCount)
{
    mScrollbar->SetValue(0);
    mScrollbar->SetMaxValue((itemCount - 4) * kStep);
}

void BpSelect::BuildCountryList()
{
    const GameApp& app = *mOwner->mApp;
    // Groups the owned recipe ids by their blueprint's country; an id with no record, or with a
    // country outside 0 to kCountryCount-1, is logged and skipped.
    mLists.clear();
    for (const auto& [id, owned] : mOwner->mProfile->recipes) {
        if (!owned)
            continue;
        const BlueprintRecord* record = FindBlueprint(app, id);
        if (record == nullptr) {
            Log("Owned recipe %d has no blueprint record; the chooser leaves it out\n", id, 0);
            continue;
        }
        if (record->CountryId < 0 || record->CountryId >= kCountryCount) {
            Log("Blueprint %d names country %d; the chooser leaves it out\n", id, record->CountryId);
            continue;
        }
        mLists[record->CountryId].push_back(id);
    }
    int place = 0;
    // One button per country in mLists, in the map's iteration order, with images named from the
    // country number and sized to its hover image.
    for (const auto& [country, ids] : mLists) {
        char name[32];
        std::snprintf(name, sizeof(name), "GM_BTN_C_%d", country);
        Image* normal = NamedImage(name);
        std::snprintf(name, sizeof(name), "GM_BTN_C_%d_O", country);
        Image* over = NamedImage(name);
        ButtonWidget* button = MakeImageButton(ID_COUNTRY + country, this, normal, over, normal,
                                               kListX + place * kStep - mScrollOffset, kListY);
        button->Resize(button->mX, button->mY, ImageWidth(over), ImageHeight(over));
        button->mDoFinger = true;
        mCountryButtons.push_back(button);
        ++place;
    }
    // After the new buttons join the owner, the side blockers and the close button are moved back
    // on top of them.
    for (ButtonWidget* button : mCountryButtons)
        mOwner->AddWidget(button);
    for (Widget* side : mSideBlockers)
        OnTop(side);
    OnTop(mCloseButton);
    SetScroll(int(mLists.size()));
}

// Rounds a bar value to the nearest whole column, and an exact half rounds down. With a step of
// 100, 149 gives 100, 150 gives 100 and 151 gives 200.
int BpSelect::SnapOffset(double value)
{
    const int whole = int(value);
    int offset = whole / kStep * kStep;
    if (whole % kStep > kStep / 2)
        offset += kStep;
    return offset;
}

// Moves the panel with the fade: at alpha 255 it stands at kPanelX, at 0 it stands kSlideDistance
// less, and at alpha 128 it is about halfway.
int BpSelect::SlidePanelX() const
{
    return int(kPanelX - (1.0 - mFadeAlpha / 255.0) * kSlideDistance);
}

// Maps a shown row to a blueprint id through mFirst. It returns -1 when no country is open, when
// the row is not shown, or when the list ends before that row.
int BpSelect::BlueprintAtRow(int row) const
{
    const auto list = mLists.find(mCountry);
    if (list == mLists.end() || row < 0 || row >= mRowsShown)
        return -1;
    const size_t index = size_t(mFirst + row);
    return index < list->second.size() ? list->second[index] : -1;
}

void BpSelect::ScrollPosition(int id, double value)
{
    if (id != ID_SCROLLBAR)
        return;
    mScrollOffset = SnapOffset(value);
    // The place of the moment, not the one of the last drawing: the list is built at the end of
    // the fade-in, and a frame drawn some updates earlier saw the panel still sliding.
    mPanelX = SlidePanelX();
    if (mView == VIEW_COUNTRIES) {
        for (size_t i = 0; i < mCountryButtons.size(); ++i) {
            ButtonWidget* button = mCountryButtons[i];
            button->Move(mPanelX - mScrollOffset + int(i) * kStep + 50, button->mY);
        }
    } else if (mView == VIEW_BLUEPRINTS) {
        mFirst = mScrollOffset / kStep;
    }
}

// On release the bar itself is set to the snapped value, so the thumb rests on a column boundary
// instead of where it was dropped.
void BpSelect::ScrollbarReleased(int id, double value)
{
    if (id != ID_SCROLLBAR)
        return;
    const int offset = SnapOffset(value);
    mScrollbar->SetValue(offset);
    mScrollOffset = offset;
    if (mView == VIEW_BLUEPRINTS)
        mFirst = offset / kStep;
}

void BpSelect::ShowCountry(int country)
{
    if (mLists.count(country) == 0)
        return;
    for (ButtonWidget* button : mCountryButtons)
        mOwner->RemoveWidget(button);
    mCountry = country;
    mView = VIEW_BLUEPRINTS;
    mFirst = 0;
    ShowBlueprintRows();
}

void BpSelect::ShowBlueprintRows()
{
    const int count = int(mLists[mCountry].size());
    // Adds only as many row buttons as there are blueprints from mFirst on, so rows past the
    // list's end never join the owner. With 3 blueprints and mFirst 0, three rows show if kRows is
    // at least 3.
    mRowsShown = std::min(kRows, count - mFirst);
    for (int row = 0; row < mRowsShown; ++row)
        mOwner->AddWidget(mRowButtons[row]);
    SetScroll(count);
}

void BpSelect::ChooseBlueprint(int blueprintId)
{
    PlayerProfile& profile = *mOwner->mProfile;
    // Sets the chosen product on the factory for the profile's current country, if the profile has
    // one, then lets the mission panel recount its targets.
    if (auto state = profile.factories.find(profile.country); state != profile.factories.end())
        state->second.productId = blueprintId;
    if (GamePanel* dialog = mOwner->mPanels[PANEL_MISSION])
        dialog->UpdateQuestTargets();
    for (ButtonWidget* button : mRowButtons)
        mOwner->RemoveWidget(button);
    mOwner->RemoveWidget(mCloseButton);
    mScrollbar->SetVisible(false);
    mView = VIEW_CLOSING;
    mHover = false;
    mHovered = -1;
    StartClosing();
}

void BpSelect::StartClosing()
{
    mFadeAlpha = 255;
    mFadingIn = false;
    mFadingOut = true;
}

void BpSelect::ButtonDepress(int id)
{
    // While the tutorial panel is open, every click id goes to it before the chooser acts on it.
    if (mOwner->mPanels[PANEL_TUTOR] != nullptr)
        mOwner->TutorPassEvent(id);
    // Close from the country strip fades the chooser out without choosing. Close from a country's
    // rows goes back to the strip instead.
    if (id == ID_CLOSE && mView == VIEW_COUNTRIES) {
        for (ButtonWidget* button : mCountryButtons) {
            mOwner->RemoveWidget(button);
            button->SetVisible(false);
        }
        mOwner->RemoveWidget(mCloseButton);
        mScrollbar->SetVisible(false);
        StartClosing();
    } else if (id == ID_CLOSE && mView == VIEW_BLUEPRINTS) {
        mView = VIEW_COUNTRIES;
        mFirst = 0;
        mCountry = -1;
        mRowsShown = 0;
        mHover = false;
        mHovered = -1;
        for (ButtonWidget* button : mRowButtons)
            mOwner->RemoveWidget(button);
        for (ButtonWidget* button : mCountryButtons) {
            mOwner->AddWidget(button);
            button->SetVisible(true);
        }
        for (Widget* side : mSideBlockers)
            OnTop(side);
        OnTop(mCloseButton);
        SetScroll(int(mLists.size()));
    } else if (id >= ID_COUNTRY && id < ID_COUNTRY + kCountryCount && mView == VIEW_COUNTRIES) {
        ShowCountry(id - ID_COUNTRY);
    } else if (id >= 0 && id < kRows && mView == VIEW_BLUEPRINTS) {
        const int blueprint = BlueprintAtRow(id);
        if (blueprint >= 0)
            ChooseBlueprint(blueprint);
    }
    mOwner->mApp->PlaySample(SE_UI_CLICK);
}

void BpSelect::ButtonMouseEnter(int id)
{
    if (mView == VIEW_BLUEPRINTS && id >= 0 && id < kRows) {
        mHovered = BlueprintAtRow(id);
        mHover = mHovered >= 0;
    }
    ShowButtonHover(mOwner->mApp, mOwner);
}

void BpSelect::ButtonMouseLeave(int id)
{
    (void)id;
    if (mView == VIEW_BLUEPRINTS) {
        mHover = false;
        mHovered = -1;
    }
    mOwner->ShowFinger(false);
}

void BpSelect::Draw(Graphics* g)
{
    const GameApp& app = *mOwner->mApp;
    g->SetColorizeImages(true);
    g->SetColor(Color(0, 0, 0, mFadeAlpha * 100 / 255));
    g->FillRect(0, 0, mOwner->mWidth, mOwner->mHeight);
    mPanelX = SlidePanelX();
    g->SetColorizeImages(false);
    g->SetColor(Color::White);
    if (GM_SELECT_BP_FRM != nullptr)
        g->DrawImage(GM_SELECT_BP_FRM, 36, 39);
    const int product = mFactory->ProductId();
    if (mOwner->mProfile->FindProductRecord(product) != nullptr)
        if (const BlueprintRecord* record = FindBlueprint(app, product))
            if (Image* picture = NamedImage(record->Img))
                g->DrawImage(picture, 67, 128);

    Graphics panel(*g);
    // Everything in the panel, the bar and the strip included, is clipped to 600 by 250 starting
    // at 223 across and 20 above the panel's top.
    panel.ClipRect(223, mPanelY - 20, 600, 250);
    if (GM_SELECT_BP_BG != nullptr)
        panel.DrawImage(GM_SELECT_BP_BG, mPanelX - 20, mPanelY);
    // The arrows are the panel picture's own: only the thumb is drawn over it.
    if (mScrollbar->mVisible) {
        Graphics bar(panel);
        bar.Translate(mScrollbar->mX, mScrollbar->mY);
        mScrollbar->DrawContent(&bar, false);
    }
    if (mView == VIEW_COUNTRIES) {
        Graphics strip(panel);
        strip.ClipRect(270, 108, 497, 110);
        for (ButtonWidget* button : mCountryButtons)
            button->DrawIfVisible(&strip);
    } else if (mView == VIEW_BLUEPRINTS) {
        DrawRows(&panel);
    }
    // The hover card is drawn on the unclipped surface, so it is not cut at the panel clip's
    // bottom edge (mPanelY + 230).
    if (mView == VIEW_BLUEPRINTS && mHover && mHovered >= 0)
        DrawCard(g);
    // The close button pokes out over the panel's frame, so it is drawn unclipped, and only while
    // it is on the game screen, which is while a click on it acts.
    if (mCloseButton->mParent != nullptr)
        mCloseButton->DrawIfVisible(g);
}

void BpSelect::DrawRows(Graphics* g)
{
    const GameApp& app = *mOwner->mApp;
    const std::vector<int>& list = mLists[mCountry];
    for (int index = mFirst; index < int(list.size()) && index - mFirst < mRowsShown; ++index) {
        const int place = index - mFirst;
        const BlueprintRecord* record = FindBlueprint(app, list[size_t(index)]);
        const bool ready = mOwner->HasRecipeMaterials(list[size_t(index)]);
        // A blueprint whose materials the owner lacks is drawn at half brightness, with the
        // no-item mark at its column's right edge.
        const int shade = ready ? 255 : 128;
        g->SetColor(Color(shade, shade, shade));
        g->SetColorizeImages(true);
        if (record != nullptr)
            DrawScaled(g, NamedImage(record->Img), mPanelX + place * kStep + 50, mPanelY + 40, 0.65f);
        g->SetColor(Color::White);
        if (!ready && GM_I_NO_ITEM != nullptr)
            g->DrawImage(GM_I_NO_ITEM, mPanelX + (place + 1) * kStep, mPanelY + 100);
        g->SetColorizeImages(false);
        mRowButtons[place]->DrawIfVisible(g);
    }
}

void BpSelect::DrawCard(Graphics* g)
{
    const GameApp& app = *mOwner->mApp;
    const BlueprintRecord* record = FindBlueprint(app, mHovered);
    if (record == nullptr)
        return;
    const int x = mPanelX + 100;
    const int y = mPanelY + 200;
    g->SetColor(Color::White);
    if (GM_BG_ITEM_OVER2 != nullptr)
        g->DrawImage(GM_BG_ITEM_OVER2, x, y);
    DrawScaled(g, GM_BTN_IP1, x + 110, y + 20, 0.6f);
    if (FONT_T14 == nullptr)
        return;
    g->SetFont(FONT_T14);
    g->SetColor(Color::Black);
    g->DrawWrappedTextAt(record->Name, x + 10, y + 20, 170, 14, -1);
    int rowTop = y + 40;
    // One line per material, 30 pixels apart: the picture, the count needed, the count held (red
    // when short) and, when short, the no-item mark. Three materials put the lines at y + 40, y +
    // 70 and y + 100.
    for (const auto& [material, needed] : record->materialQty) {
        const SourceRecord* source = FindSource(app, material);
        g->SetColor(Color::White);
        if (source != nullptr)
            DrawScaled(g, NamedImage(source->Img), x + 40, rowTop, 0.4f);
        g->SetColor(Color::Black);
        g->DrawString(Count(needed), x + 80, rowTop + 20);
        const HeldMaterial held = MaterialHeld(*mOwner->mProfile, material, needed);
        g->SetColor(held.isShort ? kLackRed : Color::Black);
        g->DrawString(Count(held.held), x + 120, rowTop + 20);
        if (held.isShort) {
            g->SetColor(Color::White);
            DrawScaled(g, GM_I_NO_ITEM, x + 150, rowTop, 0.6f);
        }
        rowTop += 30;
    }
}

} // namespace Quor
