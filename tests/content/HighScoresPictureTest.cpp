// The High Scores screen on the built pictures and font: a score as long as a player's worth
// grows in a long game ends inside its column, left of where the rule under its row ends.
#include <gtest/gtest.h>

#include "display/DDImage.h"
#include "display/DDInterface.h"
#include "game/shell/HighScores.h"
#include "game/shell/Score.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "tests/content/SampleGame.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

using namespace Quor;

namespace {

using HighScoresPicture = quortest::SampleGameTest;

// How far apart two pixels lie, the largest of their channels' differences.
int Apart(uint32_t a, uint32_t b)
{
    int most = 0;
    for (int shift : {0, 8, 16})
        most = std::max(most, std::abs(int(a >> shift & 255) - int(b >> shift & 255)));
    return most;
}

TEST_F(HighScoresPicture, AnEightDigitScoreEndsInsideItsColumn)
{
    game->mActive = true;
    Image* screen = game->mDdInterface->GetScreenImage();
    ASSERT_NE(screen, nullptr);
    auto* scores = new Score(game.get());
    scores->Resize(0, 0, 1024, 768);
    scores->mFadeAlpha = 255;
    scores->mFadingIn = false;
    const auto draw = [&] {
        Graphics g(screen);
        scores->Draw(&g);
        auto* memory = dynamic_cast<MemoryImage*>(screen);
        const uint32_t* bits = memory != nullptr ? memory->GetBits() : nullptr;
        return bits != nullptr ? std::vector<uint32_t>(bits, bits + 1024 * 768) : std::vector<uint32_t>();
    };
    scores->mTable.clear();
    const std::vector<uint32_t> empty = draw();
    InsertHighScore({"Ada", 88888888}, scores->mTable);
    const std::vector<uint32_t> written = draw();
    ASSERT_EQ(empty.size(), size_t(1024 * 768));
    ASSERT_EQ(written.size(), empty.size());
    const auto at = [](const std::vector<uint32_t>& px, int x, int y) { return px[size_t(y) * 1024 + size_t(x)]; };

    // The first row's words stand on the baseline at 290: its score is the rightmost writing.
    int inkEnd = -1;
    for (int y = 266; y < 296; ++y)
        for (int x = 0; x < 1024; ++x)
            if (Apart(at(written, x, y), at(empty, x, y)) > 24)
                inkEnd = std::max(inkEnd, x);
    // The rule under the row: its two rows of pixels darker than the parchment a few rows above.
    int ruleEnd = -1;
    for (int y = 296; y < 304; ++y)
        for (int x = 600; x < 1024; ++x)
            if (Apart(at(empty, x, y), at(empty, x, y - 5)) > 8 && Apart(at(empty, x, y - 5), at(empty, x - 1, y - 5)) < 8)
                ruleEnd = std::max(ruleEnd, x);
    ASSERT_GT(inkEnd, 620) << "no score written";
    ASSERT_GT(ruleEnd, 620) << "no rule under the row";
    std::printf("the score ends at %d, its column at %d\n", inkEnd, ruleEnd);
    EXPECT_LT(inkEnd, ruleEnd - 4) << "the score runs past its column";
    delete scores;
}

} // namespace
