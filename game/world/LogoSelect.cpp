/*
 * Builds and runs the company identity screen. The constructor loads every picture, then creates
 * the OK button, the six arrow buttons, up to eight colour swatches and the name field, which it
 * presets from the current profile's logo. Button presses step or set the fields of the profile's
 * CompanyLogo directly, and Draw reads those same fields on every frame, so the sample and the
 * card follow a choice with no separate refresh. Every index read from the profile goes through
 * Shown before use, so a stored value out of range shows entry 0 instead of reading past a list.
 * The destructor deletes the child widgets before the pictures they were given.
 */
#include "game/world/LogoSelect.h"

#include "display/DDImage.h"
#include "game/shell/DCapResource.h"
#include "game/shell/GameApp.h"
#include "game/shell/MenuScreen.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "graphics/TextWatch.h"
#include "widgets/ButtonWidget.h"
#include "widgets/EditWidget.h"

#include <algorithm>
#include <string>

namespace Quor {

namespace {

// The company fonts, in index order (variables of the "Init" group; not owned here).
Font* const* const kFontVariables[LogoSelect::kFontCount] = {&FONT_T14, &FONT_B18, &FONT_DEFAULT,
                                                           &FONT_S14, &FONT_S16_L, &FONT_G9};

// One arrow: its button id, whether it takes the left-pointing pictures, and its top-left corner.
struct ArrowButton {
    int id;
    bool left;
    int x;
    int y;
};
// Prev/next pairs for logo, icon and font, in the order the constructor stores them in
// mArrowButtons; the font pair sits lower, at y 285, beside the font sample.
constexpr ArrowButton kArrows[6] = {{LogoSelect::ID_LOGO_PREV, true, 200, 260},  {LogoSelect::ID_LOGO_NEXT, false, 347, 260},
                                    {LogoSelect::ID_ICON_PREV, true, 410, 260},  {LogoSelect::ID_ICON_NEXT, false, 525, 260},
                                    {LogoSelect::ID_FONT_PREV, true, 585, 285},  {LogoSelect::ID_FONT_NEXT, false, 685, 285}};

// The swatch row starts at x 590 and steps 28 to the right. The constructor stops at kSwatchEnd or
// at kColourCount, whichever comes first: the eight swatches land at 590 to 786, and the next x,
// 814, would already fail the test.
constexpr int kSwatchX = 590;
constexpr int kSwatchStep = 28;
constexpr int kSwatchEnd = 814;
constexpr int kSwatchY = 340;

// Picks a profile index's picture through Shown, so an index outside the list reads entry 0; the
// list must hold at least one entry, which LoadImages ensures with its kLogoCount pushes.
Image* At(const std::vector<Image*>& images, int index)
{
    return images[size_t(LogoSelect::Shown(index, int(images.size())))];
}

// A picture whose file did not load stays null and is skipped, which leaves a gap instead of
// stopping the draw.
void DrawIfLoaded(Graphics* g, Image* image, int x, int y)
{
    if (image != nullptr)
        g->DrawImage(image, x, y);
}

} // namespace

// The screen keeps a pointer to the app's current profile, not a copy, so every choice below is at
// once a change of that profile.
LogoSelect::LogoSelect(GameApp* app) : mApp(app), mProfile(&app->GetCurrentProfile())
{
    mBackdrop = new Widget();
    mBackdrop->Resize(0, 0, 1024, 768);
    AddWidget(mBackdrop);

    // Must run before the buttons are made, because they receive the loaded pictures.
    LoadImages();

    mOkButton = MakeImageButton(ID_OK, this, mOkImages[0], mOkImages[1], mOkImages[2], 444, 526);
    AddWidget(mOkButton);
    for (int i = 0; i < 6; ++i) {
        const ArrowButton& a = kArrows[i];
        mArrowButtons[i] = a.left ? MakeImageButton(a.id, this, BTN_LEFT3, BTN_LEFT3_O, BTN_LEFT3_C, a.x, a.y)
                                  : MakeImageButton(a.id, this, BTN_RIGHT3, BTN_RIGHT3_O, BTN_RIGHT3_C, a.x, a.y);
        AddWidget(mArrowButtons[i]);
    }
    // Swatch i gets the colour index itself as its id, 0-7. ButtonDepress's default case reads
    // exactly that range as a colour, clear of ID_OK 999 and the 10001+ ids.
    for (int i = 0, x = kSwatchX; x < kSwatchEnd && i < kColourCount; ++i, x += kSwatchStep) {
        // Swatches have no pressed picture, only the plain and the hover one.
        ButtonWidget* swatch = MakeImageButton(i, this, mSwatches[size_t(i)], mSwatchesOver[size_t(i)], nullptr, x, kSwatchY);
        AddWidget(swatch);
        mColourButtons.push_back(swatch);
    }

    mNameField = new EditWidget(ID_NAME, this);
    const int fieldColours[3][3] = {{255, 255, 255}, {0, 0, 0}, {0, 0, 0}};
    mNameField->SetColorsRGB(fieldColours, 3);
    mNameField->mMaxChars = kNameLimit;
    // When the chosen font variable holds null, the field keeps its own font.
    if (Font* font = CompanyFont(mProfile->logo.fontIndex))
        mNameField->SetFont(font);
    mNameField->Resize(583, 213, 206, 34);
    mNameField->SetText(mProfile->logo.companyName);
    AddWidget(mNameField);
}

LogoSelect::~LogoSelect()
{
    // Every owned child goes through DeleteChild before ReleaseImages, so no button outlives the
    // pictures it was given.
    std::vector<Widget*> children = {mBackdrop, mOkButton, mNameField};
    children.insert(children.end(), std::begin(mArrowButtons), std::end(mArrowButtons));
    children.insert(children.end(), mColourButtons.begin(), mColourButtons.end());
    for (Widget* child : children)
        DeleteChild(this, child);
    ReleaseImages();
}

void LogoSelect::LoadImages()
{
    // Each call goes through the app; a file that fails to load leaves a null entry, never a
    // missing one.
    auto load = [this](const std::string& path) -> Image* { return mApp->LoadImageFile(path); };
    mBackground = load("images/logo/bg.png");
    mSamplePlate = load("images/logo/plate_sample.png");
    mCardPlate = load("images/logo/plate_card.png");
    mOkImages[0] = load("images/menu_acc/btn_ok.png");
    mOkImages[1] = load("images/menu_acc/btn_ok_o.png");
    mOkImages[2] = load("images/menu_acc/btn_ok_c.png");
    // Each of the kLogoCount indices pushes four pictures, so each of the four lists ends with
    // eight entries. The constructor reads mSwatches by colour index, which stays in range because
    // kColourCount equals kLogoCount.
    for (int i = 0; i < kLogoCount; ++i) {
        // For i = 3 the files are "images/logo/3.png", "icon3.png", "color3.png" and
        // "color3_o.png".
        const std::string n = std::to_string(i);
        mLogos.push_back(load("images/logo/" + n + ".png"));
        mIcons.push_back(load("images/logo/icon" + n + ".png"));
        mSwatches.push_back(load("images/logo/color" + n + ".png"));
        mSwatchesOver.push_back(load("images/logo/color" + n + "_o.png"));
    }
}

void LogoSelect::ReleaseImages()
{
    // Pointers are nulled and the lists cleared, so a second call deletes nothing.
    for (Image** image : {&mBackground, &mSamplePlate, &mCardPlate}) {
        delete *image;
        *image = nullptr;
    }
    for (Image*& image : mOkImages) {
        delete image;
        image = nullptr;
    }
    for (std::vector<Image*>* list : {&mLogos, &mIcons, &mSwatches, &mSwatchesOver}) {
        for (Image* image : *list)
            delete image;
        list->clear();
    }
}

int LogoSelect::Shown(int index, int count)
{
    // Shown(5, 8) is 5, while Shown(8, 8) and Shown(-1, 8) are both 0.
    return index >= 0 && index < count ? index : 0;
}

Font* LogoSelect::CompanyFont(int index)
{
    // The font variable is read at the time of the call, so a font loaded after startup is still
    // picked up.
    return *kFontVariables[Shown(index, kFontCount)];
}

std::string LogoSelect::CompanyFontName(int index)
{
    // Maps the font variable back to its resource id and then to its name; ButtonDepress stores
    // that name in the profile.
    return ResourceNameById(ResourceIdByObject(kFontVariables[Shown(index, kFontCount)]));
}

bool LogoSelect::WantsLightPlate(int red, int green, int blue)
{
    // The near-black of the ribbon and the porcelain of the light plate, as the pictures paint
    // them.
    constexpr uint32_t kRibbon = 0x1a0e06, kPorcelain = 0xfbfaf4;
    // Each channel is clamped to 0-255 and packed as 0xRRGGBB, so (300, 0, 0) packs like (255, 0,
    // 0), 0xff0000. The result is true only when the porcelain ground gives the higher contrast.
    const uint32_t ink = uint32_t(std::clamp(red, 0, 255)) << 16 | uint32_t(std::clamp(green, 0, 255)) << 8 |
                         uint32_t(std::clamp(blue, 0, 255));
    return TextWatch::Contrast(ink, kPorcelain) > TextWatch::Contrast(ink, kRibbon);
}

void LogoSelect::Step(int32_t& index, int delta, int count)
{
    // No wrap-around: index 7 with delta +1 and count 8 gives next 8, which fails the test, so the
    // index stays 7. Index 12 steps from 0: with +1 it becomes 1, while with -1 it stays 12, which
    // still shows as 0.
    const int shown = Shown(index, count);
    const int next = shown + delta;
    if (next >= 0 && next < count)
        index = next;
}

void LogoSelect::Draw(Graphics* g)
{
    const CompanyLogo& logo = mProfile->logo;
    DrawIfLoaded(g, mBackground, 0, 0);
    // Scales the sample logo to 60% about its own corner; the reset to 1.0 before the icon keeps
    // the rest of the frame at full size.
    g->SetScale(0.6f, 0.6f, 233, 236);
    DrawIfLoaded(g, At(mLogos, logo.logoIndex), 233, 236);
    g->SetScale(1.0f, 1.0f, 233, 236);
    DrawIfLoaded(g, At(mIcons, logo.secondIndex), 454, 244);
    // No one ground serves all eight colours: the dark ones get a light plate over the
    // near-black one of the sample (under its arrows) and of the card's ribbon.
    const bool lightPlate = WantsLightPlate(logo.red, logo.green, logo.blue);
    // The same test decides both plates, so the sample and the card always agree.
    if (lightPlate)
        DrawIfLoaded(g, mSamplePlate, 597, 281);
    for (ButtonWidget* button : mArrowButtons)
        button->DrawIfVisible(g);
    for (ButtonWidget* button : mColourButtons)
        button->DrawIfVisible(g);

    // The font and colour set here serve both the "Type n" sample and the company name on the
    // card.
    g->SetFont(CompanyFont(logo.fontIndex));
    g->SetColor(Color(std::clamp(logo.red, 0, 255), std::clamp(logo.green, 0, 255), std::clamp(logo.blue, 0, 255)));
    // The number is one-based: font index 3 reads "Type 4".
    g->DrawWrappedTextAt("Type " + std::to_string(Shown(logo.fontIndex, kFontCount) + 1), 606, 303, 77, 20, 0);

    DrawIfLoaded(g, At(mLogos, logo.logoIndex), kCardX, kCardY);
    if (lightPlate)
        DrawIfLoaded(g, mCardPlate, kCardX, kCardY + 56);
    // The icon and the name are placed by the profile's layout offsets from the card's corner.
    DrawIfLoaded(g, At(mIcons, logo.secondIndex), kCardX + logo.layout3, kCardY + logo.layout4);
    g->DrawWrappedTextAt(logo.companyName, kCardX + logo.layout1, kCardY + logo.layout2, kCardTextWidth, 20, 0);
    mOkButton->DrawIfVisible(g);
}

void LogoSelect::ButtonDepress(int id)
{
    CompanyLogo& logo = mProfile->logo;
    // The app pointer is held in a local because after CloseScreen the click sound must not be
    // reached through a member of this screen.
    GameApp* app = mApp;
    switch (id) {
    case ID_OK:
        // The profile is saved before the screen closes, so every change made here reaches the
        // file.
        app->SavePlayerProfile(app->currentProfile);
        // This screen is freed after the current update; nothing of it is touched below.
        CloseScreen(app, this, SCREEN_LOGO);
        app->ShowScreen(SCREEN_MAIN_MENU, 0);
        break;
    case ID_LOGO_PREV:
    case ID_LOGO_NEXT:
        Step(logo.logoIndex, id == ID_LOGO_NEXT ? 1 : -1, kLogoCount);
        break;
    case ID_ICON_PREV:
    case ID_ICON_NEXT:
        Step(logo.secondIndex, id == ID_ICON_NEXT ? 1 : -1, kLogoCount);
        break;
    case ID_FONT_PREV:
    case ID_FONT_NEXT: {
        const int before = logo.fontIndex;
        Step(logo.fontIndex, id == ID_FONT_NEXT ? 1 : -1, kFontCount);
        // The name is rewritten only when the step moved, so pressing prev at font 0 leaves the
        // stored name as it is.
        if (logo.fontIndex != before)
            logo.fontName = CompanyFontName(logo.fontIndex);
        break;
    }
    default:
        // Ids 0-7 are the swatches; any other unknown id only plays the click.
        if (id >= 0 && id < kColourCount) {
            logo.colorIndex = id;
            logo.red = kColours[id].red;
            logo.green = kColours[id].green;
            logo.blue = kColours[id].blue;
        }
        break;
    }
    // Plays for every id, OK included.
    app->PlaySample(SE_UI_CLICK);
}

void LogoSelect::ButtonMouseEnter(int id)
{
    (void)id;
    ShowButtonHover(mApp, this);
}

void LogoSelect::ButtonMouseLeave(int id)
{
    (void)id;
    ShowFinger(false);
}

void LogoSelect::ActOnEdit(int id, const std::string& text)
{
    // Only the name field is listened to; another id changes nothing.
    if (id == ID_NAME)
        mProfile->logo.companyName = text;
}

} // namespace Quor
