/*
 * Runs the blueprint book. A full-screen grid holds one button per blueprint id in the profile's
 * recipes that has a record, disabled where it is not owned. Clicking one opens a page with its
 * large picture, series art, and one column per required material. The constructor builds controls
 * only if the MenuBlueprint resource group loads; otherwise mBuilt stays false and Draw does
 * nothing. mFadeAlpha sets the alpha of every colour drawn, ID_CLOSE starts the fade out, and
 * FadeOutDone closes the panel.
 */
#include "game/world/Pottery.h"

#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/ParticleSet.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/GamePhase.h"
#include "game/world/RecipeView.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "widgets/ButtonWidget.h"

#include <algorithm>
#include <cstdio>

namespace Quor {

namespace {

constexpr int kGridColumns = 10;
constexpr int kMaterialY = 377;
constexpr int kMaterialSize = 70;
constexpr int kColumnStep = 132;

// Formats one integer into a 64-byte buffer; snprintf truncates any longer output.
std::string Printed(const char* format, int number)
{
    char text[64];
    std::snprintf(text, sizeof(text), format, number);
    return text;
}

// The material column's centre line.
int ColumnX(int column)
{
    // Column 0 is centred at 380, column 1 at 512, column 2 at 644.
    return 380 + kColumnStep * column;
}

} // namespace

Pottery::Pottery(GamePhase* owner) : GamePanel(owner), mApp(owner->mApp), mParticles(new ParticleSet(owner->mApp))
{
    // Set before loading, so the destructor deletes the group even when the load fails.
    mGroupAsked = true;
    if (!mApp->LoadGroupInForeground("MenuBlueprint", &BindMenuBlueprintResources))
        return;
    mBuilt = true;
    // It carries ID_CLOSE, so a click on it fades the book out just as the OK button does.
    mBackground = MakeImageButton(ID_CLOSE, this, IMG_NONE, nullptr, nullptr, 0, 0);
    mBackground->Resize(0, 0, owner->mWidth, owner->mHeight);
    AddControl(mBackground);
    mOkButton = MakeImageButton(ID_CLOSE, this, BTN_OK, BTN_OK_O, BTN_OK_C, 957, 6);
    mOkButton->mDoFinger = true;
    AddControl(mOkButton);
    // Each recipe entry's flag says whether the player owns that blueprint.
    for (const auto& [id, owned] : owner->mProfile->recipes) {
        // Only the eighty blueprints with a record have a place in the grid.
        if (id < kFirstBlueprint || id > kLastBlueprint || FindBlueprint(*mApp, id) == nullptr)
            continue;
        ButtonWidget* button = MakeImageButton(id, this, MB_BTN_FRM_SELECT_BP, MB_BTN_FRM_SELECT_BP_O,
                                               MB_BTN_FRM_SELECT_BP, GridX(id), GridY(id));
        button->Resize(GridX(id), GridY(id), 81, 64);
        button->mDisabledImage = MB_BTN_FRM_SELECT_BP_D;
        button->mDoFinger = true;
        // Unowned blueprints keep their place in the grid but are disabled and use the _D frame.
        button->SetDisabled(!owned);
        mBlueprintButtons.push_back(button);
        AddControl(button);
    }
    // Kept out of the controls until a page opens; ButtonDepress adds it and ClosePage removes it.
    mBackButton = MakeImageButton(ID_BACK, this, IMG_NONE, nullptr, nullptr, 0, 0);
    mBackButton->Resize(0, 0, mApp->mWidth, mApp->mHeight);
    TakeControl(mBackButton);
    // Starts nearly opaque and fading in; FadeInDone then sets the alpha to full.
    mFadeAlpha = 254;
    mFadingIn = true;
    mFadingOut = false;
}

Pottery::~Pottery()
{
    mParticles->Clear();
    delete mParticles;
    delete mBigPicture;
    if (mGroupAsked)
        mApp->resourceManager->DeleteResources("MenuBlueprint");
}

int Pottery::GridX(int blueprintId)
{
    // Ten columns, 90 pixels apart from x 66: id 1 sits at 66, id 10 at 876, and id 11 returns to
    // 66.
    return (blueprintId - 1) % kGridColumns * 90 + 66;
}

int Pottery::GridY(int blueprintId)
{
    // Rows are 68 pixels apart from y 44: ids 1–10 sit at 44 and ids 11–20 at 112.
    return (blueprintId - 1) / kGridColumns * 68 + 44;
}

Image* Pottery::SeriesPicture(int blueprintId)
{
    static Image* const* const kSeries[] = {&MB_A0, &MB_A1, &MB_A2,  &MB_A3,  &MB_A4,  &MB_A5,  &MB_A6,  &MB_A7,
                                            &MB_A8, &MB_A9, &MB_A10, &MB_A11, &MB_A12, &MB_A13, &MB_A14, &MB_A15};
    // The index stays inside the sixteen entries only while (kLastBlueprint - 1) / kSeriesSize is
    // below 16.
    if (blueprintId < kFirstBlueprint || blueprintId > kLastBlueprint)
        return IMG_NONE;
    return *kSeries[(blueprintId - 1) / kSeriesSize];
}

void Pottery::Tick(double dt)
{
    // Marks the panel dirty every tick, so the particles and the fade repaint.
    SetDirty();
    mParticles->Update(dt);
    // The widget's fade: 10 a tick, whatever the time step.
    Widget::Tick(dt);
}

void Pottery::FadeInDone()
{
    mFadeAlpha = 255;
}

void Pottery::FadeOutDone()
{
    // The book is freed after this update; nothing of it is touched below.
    mOwner->ClosePanel(PANEL_POTTERY);
}

void Pottery::LoadBigPicture(int blueprintId)
{
    // The previous picture is freed first; a blueprint with no record leaves mBigPicture null.
    delete mBigPicture;
    mBigPicture = nullptr;
    if (const BlueprintRecord* record = FindBlueprint(*mApp, blueprintId))
        mBigPicture = mApp->LoadImageFile(Printed("images/product_big/bp_%d.png", record->Id));
}

void Pottery::BuildMaterialButtons(int blueprintId)
{
    const BlueprintRecord* record = FindBlueprint(*mApp, blueprintId);
    if (record == nullptr)
        return;
    int column = 0;
    // One button per material entry. column runs alongside i, so button id ID_MATERIAL + column
    // maps straight back to its column in ButtonMouseEnter.
    for (size_t i = 0; i < record->materialQty.size(); ++i, ++column) {
        ButtonWidget* button = MakeImageButton(ID_MATERIAL + column, this, IMG_NONE, nullptr, nullptr,
                                               ColumnX(column) - 47, kMaterialY);
        button->Resize(ColumnX(column) - 47, kMaterialY, kMaterialSize, kMaterialSize);
        mMaterialButtons.push_back(button);
        AddControl(button);
    }
}

void Pottery::ClosePage()
{
    for (ButtonWidget* button : mMaterialButtons) {
        RemoveControl(button);
        mControls.erase(std::find(mControls.begin(), mControls.end(), button));
        // Deleted after the update: the click that closes the page may have come from it.
        mApp->SafeDeleteWidget(button);
    }
    mMaterialButtons.clear();
    // Reset, so the next page shows no hover box until the mouse enters a material.
    mHoveredMaterial = -1;
    mPageOpen = false;
    mPage = -1;
    RemoveControl(mBackButton);
}

void Pottery::ButtonDepress(int id)
{
    if (id == ID_CLOSE) {
        // The alpha is dropped to 1 with mFadingOut set; FadeOutDone closes the panel once the
        // fade ends.
        mFadeAlpha = 1;
        mFadingOut = true;
        mFadingIn = false;
    } else if (id == ID_BACK) {
        ClosePage();
    } else if (id >= kFirstBlueprint && id <= kLastBlueprint && !mPageOpen) {
        mPageOpen = true;
        mPage = id;
        AddControl(mBackButton);
        LoadBigPicture(id);
        BuildMaterialButtons(id);
    }
    // Plays for every id, including clicks the branches above ignored.
    mApp->PlaySample(SE_UI_CLICK);
    // While the tutorial panel is open, it is told about every button id.
    if (mOwner->mPanels[PANEL_TUTOR] != nullptr)
        mOwner->TutorPassEvent(id);
}

void Pottery::ButtonMouseEnter(int id)
{
    if (id >= kFirstBlueprint && id <= kLastBlueprint) {
        mHovered = id;
        mHover = true;
        ShowButtonHover(mApp, mOwner);
    } else if (id == ID_CLOSE) {
        ShowButtonHover(mApp, mOwner);
    } else if (id >= ID_MATERIAL) {
        // Blueprint ids are matched before this test, so any id at or above ID_MATERIAL that is
        // not a blueprint counts as a material column.
        mHoveredMaterial = id - ID_MATERIAL;
    }
}

void Pottery::ButtonMouseLeave(int id)
{
    // Leaving any button clears the blueprint hover and the finger cursor.
    if (id >= ID_MATERIAL)
        mHoveredMaterial = -1;
    mHovered = -1;
    mHover = false;
    mOwner->ShowFinger(false);
}

void Pottery::Draw(Graphics* g)
{
    if (!mBuilt)
        return;
    // The backdrop darkens to at most half black: alpha 255 gives 128, and 254 gives 127.
    g->SetColor(Color(0, 0, 0, mFadeAlpha * 128 / 255));
    g->FillRect(0, 0, mOwner->mWidth, mOwner->mHeight);
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    g->SetColorizeImages(true);
    if (MB_BG != nullptr)
        g->DrawImage(MB_BG, 29, 29);
    mOkButton->DrawIfVisible(g);
    DrawGrid(g);
    // An open page replaces the hover caption.
    if (mPageOpen)
        DrawPage(g);
    else if (mHover && mHovered >= 0)
        DrawCaption(g, mHovered);
    g->SetColorizeImages(false);
    // Drawn after colorizing is switched off, so the particles keep their own colours.
    mParticles->Draw(g);
}

void Pottery::DrawGrid(Graphics* g)
{
    for (ButtonWidget* button : mBlueprintButtons) {
        // Reset for each button because the picture below changes the colour.
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        button->DrawIfVisible(g);
        const BlueprintRecord* record = FindBlueprint(*mApp, button->mId);
        Image* picture = record != nullptr ? NamedImage(record->Img) : nullptr;
        if (picture == nullptr)
            continue;
        const int x = button->mX + 10;
        const int y = button->mY;
        // Disabled pictures are drawn as a faint black shape whose alpha at full fade is 255 * 50
        // / 255 = 50.
        g->SetColor(button->mDisabled ? Color(0, 0, 0, mFadeAlpha * 50 / 255) : Color(255, 255, 255, mFadeAlpha));
        // Half scale about the picture's corner, restored afterwards so the next frame draws at
        // full size.
        g->SetScale(0.5f, 0.5f, float(x), float(y));
        g->DrawImage(picture, x, y);
        g->SetScale(1.0f, 1.0f, float(x), float(y));
    }
}

void Pottery::DrawCaption(Graphics* g, int blueprintId)
{
    const BlueprintRecord* record = FindBlueprint(*mApp, blueprintId);
    if (record == nullptr || FONT_S16 == nullptr)
        return;
    // Reads as "Name / (Country)"; a country with no record leaves the parentheses empty.
    const std::string text = record->Name + " / (" + CountryName(*mApp, record->CountryId) + ")";
    g->SetFont(FONT_S16);
    g->SetColor(Color(250, 250, 240, mFadeAlpha));
    g->DrawWrappedTextAt(text, 312, 625, 400, -1, 0);
}

void Pottery::DrawPage(Graphics* g)
{
    const BlueprintRecord* record = FindBlueprint(*mApp, mPage);
    // The page background is drawn even when the blueprint has no record.
    if (MB_BG2 != nullptr) {
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        g->DrawImage(MB_BG2, 29, 29);
    }
    if (record == nullptr)
        return;
    const std::string country = CountryName(*mApp, record->CountryId);
    // Uses the same series index as SeriesPicture; a series missing from the table shows empty
    // name and text.
    const auto award = mApp->awardTable.find((mPage - 1) / kSeriesSize);
    const std::string seriesName = award != mApp->awardTable.end() ? award->second.Name : "";
    const std::string seriesText = award != mApp->awardTable.end() ? award->second.Des : "";
    DrawCaption(g, mPage);
    if (FONT_B18 != nullptr) {
        g->SetFont(FONT_B18);
        g->SetColor(Color(0, 0, 0, mFadeAlpha));
        g->DrawColorCodedText(record->Name, 470, 111, 340, 0);
    }
    if (FONT_S16 != nullptr) {
        g->SetFont(FONT_S16);
        g->SetColor(Color(230, 210, 160, mFadeAlpha));
        g->DrawWrappedTextAt(seriesName, 63, 335, 165, 24, 0);
    }
    if (FONT_S14 != nullptr) {
        g->SetFont(FONT_S14);
        g->SetColor(Color(171, 146, 92, mFadeAlpha));
        g->DrawWrappedTextAt(seriesText, 63, 381, 165, 23, -1);
    }
    if (FONT_T13 != nullptr) {
        g->SetFont(FONT_T13);
        g->SetColor(Color(0, 0, 0, mFadeAlpha));
        g->DrawColorCodedText(country, 275, 122, 80, 1);
    }
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    if (mBigPicture != nullptr)
        g->DrawImage(mBigPicture, 505, 138);
    // The country badge is looked up by a resource name built from the country id.
    if (Image* badge = NamedImage(Printed("GM_BTN_C_%d", record->CountryId)))
        g->DrawImage(badge, 348, 47);
    if (Image* series = SeriesPicture(mPage))
        g->DrawImage(series, 50, 125);
    DrawMaterials(g);
    DrawMaterialHover(g);
}

void Pottery::DrawMaterials(Graphics* g)
{
    // Called only from DrawPage after its record check, so record is not null here.
    const BlueprintRecord* record = FindBlueprint(*mApp, mPage);
    int column = 0;
    // Columns follow materialQty order, the same order BuildMaterialButtons used to number the
    // buttons.
    for (const auto& [material, needed] : record->materialQty) {
        const int cx = ColumnX(column++);
        const SourceRecord* source = FindSource(*mApp, material);
        g->SetColor(Color(255, 255, 255, mFadeAlpha));
        if (Image* picture = source != nullptr ? NamedImage(source->Img) : nullptr)
            g->DrawImage(picture, cx - 47, kMaterialY);
        if (FONT_C_QTY != nullptr) {
            g->SetFont(FONT_C_QTY);
            g->SetColor(Color(0, 0, 0, mFadeAlpha));
            g->DrawColorCodedText(Printed("x %d", needed), cx - 30, 467, 70, 1);
        }
        if (FONT_T13 != nullptr && source != nullptr) {
            g->SetFont(FONT_T13);
            g->SetColor(Color(0, 0, 0, mFadeAlpha));
            g->DrawWrappedTextAt(source->Name, cx - 65, 488, 105, 18, 0);
        }
        // Passing the needed count makes isShort reflect this recipe's needs.
        const HeldMaterial held = MaterialHeld(*mOwner->mProfile, material, needed);
        if (FONT_S14 != nullptr) {
            g->SetFont(FONT_S14);
            g->SetColor(held.isShort ? Color(kLackRed.mRed, kLackRed.mGreen, kLackRed.mBlue, mFadeAlpha)
                                     : Color(0, 0, 0, mFadeAlpha));
            g->DrawColorCodedText(Printed("x%d", held.held), cx - 30, 552, 70, 1);
        }
        if (held.isShort && GM_I_NO_ITEM != nullptr) {
            g->SetColor(Color(255, 255, 255, mFadeAlpha));
            g->DrawImage(GM_I_NO_ITEM, cx, 360);
        }
    }
}

void Pottery::DrawMaterialHover(Graphics* g)
{
    const BlueprintRecord* record = FindBlueprint(*mApp, mPage);
    if (record == nullptr || mHoveredMaterial < 0 || mHoveredMaterial >= int(record->materialQty.size()))
        return;
    auto entry = record->materialQty.begin();
    // Walks in the same order as DrawMaterials, so the hover index matches the column drawn under
    // the mouse.
    std::advance(entry, mHoveredMaterial);
    const int material = entry->first;
    const int bx = ColumnX(mHoveredMaterial) - 47;
    const int by = kMaterialY;
    g->SetColor(Color(255, 255, 255, mFadeAlpha));
    if (GM_BG_ITEM_OVER != nullptr)
        g->DrawImage(GM_BG_ITEM_OVER, bx - 10, by - 120);
    if (FONT_S14 == nullptr)
        return;
    const std::vector<std::string> lines = MaterialLines(material);
    g->SetFont(FONT_S14);
    g->SetColor(Color(80, 20, 0, mFadeAlpha));
    // MaterialLines always returns four lines; the first may wrap, and the other three sit 20
    // pixels apart.
    g->DrawWrappedTextAt(lines[0], bx, by - 85, 200, 15, -1);
    g->DrawString(lines[1], bx, by - 45);
    g->DrawString(lines[2], bx, by - 25);
    g->DrawString(lines[3], bx, by - 5);
}

std::vector<std::string> Pottery::MaterialLines(int materialId) const
{
    const PlayerProfile& profile = *mOwner->mProfile;
    const auto stat = profile.materialStats.find(materialId);
    // A negative stored value counts as unknown and yields a blank line, which keeps the four
    // lines in place.
    const bool priced = stat != profile.materialStats.end() && stat->second.value >= 0;
    const bool placed = stat != profile.materialStats.end() && stat->second.smallValue >= 0;
    const SourceRecord* source = FindSource(*mApp, materialId);
    // A need of 0 is passed because only the held count is shown.
    const HeldMaterial held = MaterialHeld(profile, materialId, 0);
    return {source != nullptr ? source->Name : "", priced ? Printed("Best Price : $%d", stat->second.value) : " ",
            placed ? "Bought in " + CountryName(*mApp, stat->second.smallValue) : " ",
            Printed("Storage : %d", held.held)};
}

} // namespace Quor
