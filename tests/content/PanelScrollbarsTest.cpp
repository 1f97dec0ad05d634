// The scroll bars of the cellar's stock, the supplier's offers and the recipe chooser, on the
// sample content's pictures: each drawn part (the arrows' pictures, the thumb at both ends of its
// track) lies inside the panel it scrolls, clear of the panel's frame, and the thumb never lies
// over an arrow.
#include <gtest/gtest.h>

#include "game/shell/GameApp.h"
#include "game/shell/ResourceBinding.h"
#include "game/world/BpSelect.h"
#include "game/world/Cellar.h"
#include "game/world/Factory.h"
#include "game/world/GamePhase.h"
#include "game/world/Supplier.h"
#include "graphics/MemoryImage.h"
#include "tests/content/SampleGame.h"
#include "widgets/ScrollbarWidget.h"
#include "widgets/ScrollbuttonWidget.h"
#include "widgets/WidgetManager.h"

#include <memory>
#include <string>
#include <vector>

using namespace Quor;

namespace {

struct BarPart {
    std::string what;
    Rect rect;
};

// What the bar draws, in screen coordinates: each arrow's picture, and the thumb at the start
// and at the end of its track (the bar given a range of ten pages for it).
std::vector<BarPart> DrawnParts(ScrollbarWidget* bar)
{
    std::vector<BarPart> parts;
    for (ScrollbuttonWidget* arrow : {bar->mUpButton, bar->mDownButton})
        if (arrow->mWidth > 0 && arrow->mHeight > 0 && arrow->mButtonImage != nullptr)
            parts.push_back({arrow == bar->mUpButton ? "first arrow" : "second arrow",
                             Rect(bar->mX + arrow->mX, bar->mY + arrow->mY, arrow->mButtonImage->GetWidth(),
                                  arrow->mButtonImage->GetHeight())});
    bar->SetMaxValue(bar->mPageSize * 10);
    for (const char* end : {"thumb at the start", "thumb at the end"}) {
        bar->SetValue(std::string(end) == "thumb at the start" ? 0.0 : bar->mMaxValue - bar->mPageSize);
        const int at = bar->GetThumbPosition(), size = bar->GetThumbSize();
        parts.push_back({end, bar->mHorizontal ? Rect(bar->mX + at, bar->mY, size, bar->mHeight)
                                               : Rect(bar->mX, bar->mY + at, bar->mWidth, size)});
    }
    return parts;
}

bool Opaque(Image* picture, int x, int y)
{
    auto* image = dynamic_cast<MemoryImage*>(picture);
    const uint32_t* bits = image != nullptr ? image->GetBits() : nullptr;
    if (bits == nullptr || x < 0 || y < 0 || x >= picture->mWidth || y >= picture->mHeight)
        return false;
    return (bits[size_t(y) * size_t(picture->mWidth) + size_t(x)] >> 24) == 0xFF;
}

// The panel as the player sees it along the bar's middle: the opaque run of its picture (drawn
// at x, y) across the bar's length and across its thickness, less the frame's width.
Rect PanelInside(Image* picture, int x, int y, ScrollbarWidget* bar, int frame)
{
    const int midX = bar->mX + bar->mWidth / 2 - x, midY = bar->mY + bar->mHeight / 2 - y;
    int left = midX, right = midX, top = midY, bottom = midY;
    while (Opaque(picture, left - 1, midY)) --left;
    while (Opaque(picture, right + 1, midY)) ++right;
    while (Opaque(picture, midX, top - 1)) --top;
    while (Opaque(picture, midX, bottom + 1)) ++bottom;
    if (!Opaque(picture, midX, midY))
        return Rect(x + midX, y + midY, 0, 0);
    return Rect(x + left + frame, y + top + frame, right - left + 1 - 2 * frame, bottom - top + 1 - 2 * frame);
}

class PanelScrollbars : public quortest::SampleGameTest {
protected:
    void SetUp() override
    {
        quortest::SampleGameTest::SetUp();
        if (HasFatalFailure())
            return;
        manager = std::make_unique<WidgetManager>(game.get());
        phase = new GamePhase(game.get());
        phase->Resize(0, 0, 1024, 768);
        manager->AddWidget(phase);
    }
    void TearDown() override
    {
        if (manager) {
            manager->RemoveWidget(phase);
            delete phase;
            manager.reset();
        }
        quortest::SampleGameTest::TearDown();
    }
    // Every drawn part inside the panel (its picture by name, drawn at x, y; 'frame' the width
    // of its wooden frame) and no thumb over an arrow.
    void Check(const char* panelName, ScrollbarWidget* bar, Image* image, const char* picture, int x, int y)
    {
        SCOPED_TRACE(panelName);
        ASSERT_NE(bar, nullptr);
        ASSERT_NE(image, nullptr) << picture;
        const Rect inside = PanelInside(image, x, y, bar, kFrame);
        const std::vector<BarPart> parts = DrawnParts(bar);
        for (const BarPart& part : parts) {
            const Rect& r = part.rect;
            EXPECT_TRUE(r.mX >= inside.mX && r.mY >= inside.mY && r.mX + r.mWidth <= inside.mX + inside.mWidth &&
                        r.mY + r.mHeight <= inside.mY + inside.mHeight)
                << "the " << part.what << " at " << r.mX << "," << r.mY << " " << r.mWidth << " x " << r.mHeight
                << " is not inside " << picture << "'s frame, " << inside.mX << "," << inside.mY << " " << inside.mWidth
                << " x " << inside.mHeight;
            if (part.what.rfind("thumb", 0) != 0)
                continue;
            for (const BarPart& arrow : parts) {
                if (arrow.what.rfind("thumb", 0) == 0)
                    continue;
                const Rect both = r.Intersection(arrow.rect);
                EXPECT_FALSE(both.mWidth > 0 && both.mHeight > 0) << "the " << part.what << " lies over the " << arrow.what;
            }
        }
    }

    // The panels' frames are drawn 5 pixels wide or more (the wood and its gold line).
    static constexpr int kFrame = 5;
    std::unique_ptr<WidgetManager> manager;
    GamePhase* phase = nullptr;
};

TEST_F(PanelScrollbars, EveryPartOfTheBarsLiesInsideItsPanel)
{
    phase->ShowPanel(PANEL_CELLAR, 0);
    auto* cellar = dynamic_cast<Cellar*>(phase->mPanels[PANEL_CELLAR]);
    ASSERT_NE(cellar, nullptr);
    Check("cellar", cellar->mItemBar, GM_CEL_BG1, "GM_CEL_BG1", 35, 59);
    phase->ClosePanel(PANEL_CELLAR);

    phase->ShowPanel(PANEL_SUPPLIER, 0);
    auto* supplier = dynamic_cast<Supplier*>(phase->mPanels[PANEL_SUPPLIER]);
    ASSERT_NE(supplier, nullptr);
    Check("supplier", supplier->mItemBar, GM_SUP_BG1, "GM_SUP_BG1", 63, 57);
    phase->ClosePanel(PANEL_SUPPLIER);

    phase->ShowPanel(PANEL_FACTORY, 0);
    auto* factory = dynamic_cast<Factory*>(phase->mPanels[PANEL_FACTORY]);
    ASSERT_NE(factory, nullptr);
    factory->OpenBpSelect(1);
    ASSERT_NE(factory->mBpSelect, nullptr);
    // The chooser's panel in place (its picture 20 pixels left of the panel's x).
    Check("recipe chooser", factory->mBpSelect->mScrollbar, GM_SELECT_BP_BG, "GM_SELECT_BP_BG", BpSelect::kPanelX - 20,
          BpSelect::kPanelY);
}

} // namespace
