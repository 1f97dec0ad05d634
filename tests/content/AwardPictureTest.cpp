// The award gallery's enlarged award on the built pictures: once it has grown to its full size,
// every pixel of the award's picture stands on the screen as the picture has it, nothing laid
// over it (the turning light included), so that its name reads as the picture draws it.
#include <gtest/gtest.h>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/shell/Award.h"
#include "game/shell/ResourceIds.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/content/SampleGame.h"


#include <cstdint>
#include <vector>

using namespace Quor;

namespace {

using AwardPicture = quortest::SampleGameTest;

const uint32_t* BitsIn(Image* image)
{
    auto* memory = dynamic_cast<MemoryImage*>(image);
    return memory != nullptr ? memory->GetBits() : nullptr;
}

TEST_F(AwardPicture, TheEnlargedAwardIsDrawnOpaqueAndUncovered)
{
    game->mLoadingThreadCompleted = true;
    game->mActive = true;
    Image* screen = game->mDdInterface->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    auto* award = new Award(game.get(), 1);
    award->Resize(0, 0, 1024, 768);
    ASSERT_TRUE(award->mLoaded);
    ASSERT_NE(MA_LIGHT, nullptr);
    const auto draw = [&] {
        Graphics g(screen);
        award->Draw(&g);
        const uint32_t* bits = BitsIn(screen);
        return bits != nullptr ? std::vector<uint32_t>(bits, bits + 1024 * 768) : std::vector<uint32_t>();
    };
    // A few awards, the light in a few of its turns: the picture's opaque pixels are the same
    // with the light as without it.
    for (int id : {0, 7, 16}) {
        for (int update : {0, 60, 333}) {
            award->mSelected = id;
            award->mFade = 255;
            award->mPictureShown = true;
            game->mUpdateCount = update;
            const std::vector<uint32_t> lit = draw();
            Image* light = MA_LIGHT;
            MA_LIGHT = nullptr;
            const std::vector<uint32_t> unlit = draw();
            MA_LIGHT = light;
            Image* picture = award->mPictures[id];
            ASSERT_NE(picture, nullptr);
            const uint32_t* own = BitsIn(picture);
            ASSERT_NE(own, nullptr);
            ASSERT_EQ(lit.size(), unlit.size());
            ASSERT_FALSE(lit.empty());
            const int left = (1024 - picture->mWidth) / 2, top = (768 - picture->mHeight) / 2;
            int opaque = 0, covered = 0, elsewhere = 0;
            for (int y = 0; y < 768; ++y)
                for (int x = 0; x < 1024; ++x) {
                    const size_t at = size_t(y) * 1024 + size_t(x);
                    const int px = x - left, py = y - top;
                    const bool inside = px >= 0 && py >= 0 && px < picture->mWidth && py < picture->mHeight &&
                                        (own[py * picture->mWidth + px] >> 24) == 0xFF;
                    opaque += inside;
                    if (lit[at] != unlit[at])
                        ++(inside ? covered : elsewhere);
                }
            EXPECT_GT(opaque, picture->mWidth * picture->mHeight / 4) << "award " << id;
            EXPECT_EQ(covered, 0) << "award " << id << ", update " << update;
            EXPECT_GT(elsewhere, 1024 * 768 / 10) << "the light is not drawn";
        }
    }
    award->mSelected = -1;
    delete award;
}

} // namespace
