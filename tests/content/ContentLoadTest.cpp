// The sample content the build made (main.pak beside the program) read back by the program's
// own readers: every manifest parses, every group loads and binds, every picture has its
// table's size and cels, every font measures each character, every sound loads into the sound
// manager, every song decodes and plays in the music engine, and every particle file loads,
// runs and draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <numeric>
#include <set>
#include <string>
#include <string_view>

#include "game/shell/DCapResource.h"
#include "game/shell/ParticleSystem.h"
#include "game/shell/ResourceBinding.h"
#include "graphics/Font.h"
#include "graphics/Graphics.h"
#include "graphics/Image.h"
#include "sound/BassMusicInterface.h"
#include "sound/SoundInstance.h"
#include "resources/PakInterface.h"
#include "tests/support/RecordingImage.h"
#include "tests/support/ResourceFixtures.h"
#include "tests/support/SoundFixtures.h"
#include "tests/support/TestSupport.h"
#include "tests/sound/MusicTestSupport.h"
#include "tools/mkcontent/Content.h"
#include "tools/mkcontent/Loudness.h"
#include "tools/mkcontent/Sounds.h"

using namespace Quor;

namespace {

// The manifests in the order the program reads them at start-up.
const char* const kManifests[] = {
    "properties\\res_init.xml", "properties\\res_fx.xml", "properties\\res_se.xml",
    "properties\\res_menu_acc.xml", "properties\\res_menu_award.xml", "properties\\res_menu_blueprint.xml",
    "properties\\res_menu_main.xml", "properties\\res_menu_popup.xml", "properties\\res_menu_help.xml",
    "properties\\res_menu_score.xml", "properties\\res_game_main.xml", "properties\\res_game_country.xml",
    "properties\\res_game_worldmap.xml", "properties\\res_game_reward.xml", "properties\\res_mg.xml",
    "properties\\res_tutor.xml"};

class ContentLoadTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        sContent = new mkcontent::Content(mkcontent::LoadContent(CONTENT_SOURCE_DIR));
        PakInterface* pak = GetPakInterface();
        pak->mDecryptPassword = "lorvtekmiqazund";
        ASSERT_TRUE(pak->AddPakFile(std::string(QUOR_BINARY_DIR) + "/main.pak")) << pak->mError;
    }
    static void TearDownTestSuite()
    {
        delete sContent;
        sContent = nullptr;
    }

    void SetUp() override
    {
        mSound = std::make_unique<quortest::MemorySoundManager>();
        mApp.mSoundManager = mSound.get();
        mManager = std::make_unique<DCapResource>(&mApp);
        for (const char* manifest : kManifests)
            ASSERT_TRUE(mManager->ParseResourcesFile(manifest)) << manifest << ": " << mManager->GetErrorText();
    }
    void TearDown() override
    {
        mManager.reset();
        mApp.mSoundManager = nullptr;
    }

    static mkcontent::Content* sContent;
    quortest::LoadingApp mApp;
    std::unique_ptr<quortest::MemorySoundManager> mSound;
    std::unique_ptr<DCapResource> mManager;
};

mkcontent::Content* ContentLoadTest::sContent = nullptr;

TEST_F(ContentLoadTest, EveryGroupLoadsAndBindsWithItsTableSizes)
{
    std::set<std::string> checked;
    for (size_t g = 0; g < kResourceGroupCount; ++g) {
        const std::string group = kResourceGroupNames[g];
        ASSERT_TRUE(mManager->LoadResources(group)) << group << ": " << mManager->GetErrorText();
        ASSERT_FALSE(mManager->HadError()) << group << ": " << mManager->GetErrorText();
        size_t count = 0;
        const ResourceBinding* list = ResourceGroupBindings(group.c_str(), &count);
        ASSERT_GT(count, 0u) << group;
        ASSERT_TRUE(BindResourceList(mManager.get(), list, count)) << group << ": " << mManager->GetErrorText();

        for (const mkcontent::Resource& r : sContent->resources) {
            if (r.group != group || r.kind != mkcontent::Kind::Image) continue;
            const mkcontent::Picture& p = sContent->pictures[static_cast<size_t>(r.picture)];
            Image* image = mManager->GetImageThrow(r.id).GetImage();
            ASSERT_NE(image, nullptr) << r.id;
            EXPECT_EQ(image->GetWidth(), p.width) << r.id;
            EXPECT_EQ(image->mHeight, p.height) << r.id;
            EXPECT_EQ(image->mNumCols, p.cols) << r.id;
            EXPECT_EQ(image->mNumRows, p.rows) << r.id;
            EXPECT_EQ(image->mAnimInfo != nullptr, !r.anim.empty()) << r.id;
            checked.insert(r.id);
        }
        // The bound variables hold what the manager has.
        for (size_t i = 0; i < count; ++i) {
            if (list[i].kind == ResourceKind::Image) {
                EXPECT_NE(*static_cast<Image**>(list[i].variable), nullptr) << list[i].name;
            } else if (list[i].kind == ResourceKind::Font) {
                EXPECT_NE(*static_cast<Font**>(list[i].variable), nullptr) << list[i].name;
            }
        }
        if (group != "Init") mManager->DeleteResources(group);
    }
    EXPECT_EQ(checked.size(), 722u);
    EXPECT_EQ(mApp.mPopups, std::vector<std::string>{});
}

TEST_F(ContentLoadTest, PicturesLoadedByPathHaveTheirTableSizes)
{
    std::set<int> resourcePictures;
    for (const mkcontent::Resource& r : sContent->resources)
        if (r.kind == mkcontent::Kind::Image) resourcePictures.insert(r.picture);
    int loaded = 0;
    for (size_t i = 0; i < sContent->pictures.size(); ++i) {
        if (resourcePictures.count(static_cast<int>(i))) continue;
        const mkcontent::Picture& p = sContent->pictures[i];
        std::unique_ptr<DDImage> image(mApp.LoadImageFile(p.path, false));
        ASSERT_NE(image, nullptr) << p.path;
        EXPECT_EQ(image->mWidth, p.width) << p.path;
        EXPECT_EQ(image->mHeight, p.height) << p.path;
        ++loaded;
    }
    EXPECT_EQ(loaded, 411);
    // The program asks for this one without an extension.
    std::unique_ptr<DDImage> gameOver(mApp.LoadImageFile("images/tutor/game_over", false));
    EXPECT_NE(gameOver, nullptr);
}

TEST_F(ContentLoadTest, FontsMeasureEveryCharacter)
{
    ASSERT_TRUE(mManager->LoadResources("Init")) << mManager->GetErrorText();
    std::string all;
    for (int c = 32; c <= 126; ++c) all += static_cast<char>(c);
    for (const mkcontent::FontSpec& row : sContent->fonts) {
        Font* font = mManager->GetFontThrow(row.id);
        ASSERT_NE(font, nullptr) << row.id;
        EXPECT_GT(font->GetAscent(), 0) << row.id;
        EXPECT_GE(font->GetHeight(), row.size) << row.id;
        int sum = 0;
        for (char c : all) {
            int w = font->CharWidth(c);
            EXPECT_GT(w, 0) << row.id << " '" << c << "'";
            sum += w;
        }
        EXPECT_EQ(font->StringWidth(all), sum) << row.id;
        EXPECT_GT(font->StringWidth("Tableware 1,250"), font->StringWidth("Tableware")) << row.id;
    }
}

// The samples of a loaded sound as the loudness meter takes them.
mkcontent::Pcm Decoded(const std::vector<uint8_t>& bytes, int channels, int rate)
{
    mkcontent::Pcm pcm;
    pcm.channels = channels;
    pcm.rate = rate;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        pcm.samples.push_back(float(int16_t(uint16_t(bytes[i] | bytes[i + 1] << 8))) / 32768.0f);
    return pcm;
}

// Every effect is a 44100 Hz mono 16-bit sound of its row's length, within 2 LU of its row's
// loudness as it is heard on both channels (EBU R128: the effects' -20 LUFS, the ambient sounds
// 8 LU or more under the music),
// with its true peak (the wave between the samples too) at or below -1 dBTP, and ends in its own
// decay.
TEST_F(ContentLoadTest, EverySoundLoadsWithItsLengthAndLoudness)
{
    ASSERT_TRUE(mManager->LoadResources("Init")) << mManager->GetErrorText();
    ASSERT_TRUE(mManager->LoadResources("Sound")) << mManager->GetErrorText();
    ASSERT_EQ(sContent->sounds.size(), 36u);
    for (const mkcontent::SoundSpec& row : sContent->sounds) {
        SCOPED_TRACE(row.id);
        int id = mManager->GetSoundThrow(row.id);
        plat::SoundBuffer* buffer = mSound->AcquireSoundBuffer(id);
        ASSERT_NE(buffer, nullptr);
        plat::WaveFormat format;
        ASSERT_TRUE(plat::Succeeded(buffer->GetFormat(&format)));
        buffer->Release();
        EXPECT_EQ(format.samplesPerSec, 44100u);
        EXPECT_EQ(format.channels, 1u);
        EXPECT_EQ(format.bitsPerSample, 16u);
        // A played notation may end before the row's length; a synthesised sound fills it.
        const uint32_t full = static_cast<uint32_t>(row.ms) * 44100 / 1000 * 2;
        if (row.recipe == "notation") {
            EXPECT_LE(mSound->GetBufferSize(id), full);
            EXPECT_GE(mSound->GetBufferSize(id), full / 2);
        } else {
            EXPECT_EQ(mSound->GetBufferSize(id), full);
        }
        mkcontent::Pcm pcm = Decoded(quortest::SoundBytes(*mSound, id), 1, 44100);
        // As the game plays it: at the centre, on both channels.
        mkcontent::Pcm heard;
        for (float v : pcm.samples)
            heard.samples.insert(heard.samples.end(), {v, v});
        EXPECT_NEAR(mkcontent::IntegratedLoudness(heard), row.lufs, 2.0);
        EXPECT_LE(mkcontent::TruePeakDb(pcm), -1.0);
        EXPECT_LE(mkcontent::TailPeakDb(pcm.samples, 0.02), -40.0) << "cut while it sounds";
        // The ambient sounds of the country screens lie well under the music (-18 LUFS).
        if (row.id.compare(0, 7, "SE_ENV_") == 0) {
            EXPECT_LE(row.lufs, -26.0);
        }
        SoundInstance* instance = mSound->GetSoundInstance(id);
        ASSERT_NE(instance, nullptr);
        instance->Release();
    }
}

// Each song decoded by the sound reader is 44100 Hz stereo, lasts what its row allows, is within
// 2 LU of its row's loudness (the songs' -20 to -16 LUFS; a bed's lower) with its true peak at
// or below -1 dBTP, and plays from
// the archive in the music engine. A looped song lasts 60-180 s and joins itself without a click;
// a song played once rings out or fades, never stops on a sound. One test a song, so that the
// songs are checked side by side.
class ContentSongTest : public ContentLoadTest, public ::testing::WithParamInterface<int> {};

TEST_P(ContentSongTest, DecodesLevelledAndPlaysInTheMusicEngine)
{
    ASSERT_EQ(sContent->music.size(), 32u);
    const mkcontent::MusicSpec& row = sContent->music[size_t(GetParam())];
    SCOPED_TRACE(row.file);
    quortest::TempDir dir;
    // Decoded songs go to the sound cache below the data folder.
    quortest::ScopedAppDataFolder data(dir.File("data") + "/");
    const int id = 0;
    ASSERT_TRUE(mSound->LoadSoundToId(id, row.file.substr(0, row.file.size() - 4)));
    plat::SoundBuffer* buffer = mSound->AcquireSoundBuffer(id);
    ASSERT_NE(buffer, nullptr);
    plat::WaveFormat format;
    ASSERT_TRUE(plat::Succeeded(buffer->GetFormat(&format)));
    buffer->Release();
    EXPECT_EQ(format.samplesPerSec, 44100u);
    EXPECT_EQ(format.channels, 2u);
    const double seconds = mSound->GetBufferSize(id) / 4.0 / 44100;
    EXPECT_GE(seconds, row.minSeconds);
    EXPECT_LE(seconds, row.maxSeconds);
    const mkcontent::Pcm pcm = Decoded(quortest::SoundBytes(*mSound, id), 2, 44100);
    mSound->ReleaseSound(id);
    const double loudness = mkcontent::IntegratedLoudness(pcm);
    EXPECT_GE(loudness, row.lufs - 2.0);
    EXPECT_LE(loudness, row.lufs + 2.0);
    EXPECT_LE(mkcontent::TruePeakDb(pcm), -1.0);
    const size_t frames = pcm.Frames();
    if (row.loop) {
        EXPECT_GE(seconds, 60.0);
        EXPECT_LE(seconds, 180.0);
        // From the last sample to the first is a step no larger than the largest step of the
        // last and first 10 ms: the song runs on into its start.
        const size_t edge = 441;
        for (size_t c = 0; c < 2; ++c) {
            auto at = [&](size_t frame) { return pcm.samples[frame * 2 + c]; };
            float largest = 0;
            for (size_t i = 1; i < edge; ++i) {
                largest = std::max(largest, std::fabs(at(i) - at(i - 1)));
                largest = std::max(largest, std::fabs(at(frames - i) - at(frames - i - 1)));
            }
            EXPECT_LE(std::fabs(at(0) - at(frames - 1)), largest) << "channel " << c;
        }
    } else {
        // The last 10 ms are at least 40 dB below the song's loudness.
        const size_t tail = 441;
        double sum = 0;
        for (size_t i = (frames - tail) * 2; i < frames * 2; ++i) sum += double(pcm.samples[i]) * pcm.samples[i];
        const double tailDb = 10.0 * std::log10(sum / double(tail * 2) + 1e-20);
        EXPECT_LT(tailDb, loudness - 40.0);
    }

    quortest::MemoryAudio audio;
    BassMusicInterface player(nullptr, audio.Get());
    auto* engine = static_cast<plat::MusicEngine*>(player.Library());
    ASSERT_TRUE(player.LoadMusic(id, row.file));
    player.PlayMusic(id, 0, true);
    std::vector<int16_t> heard = quortest::RenderSong(audio, engine, player.Songs().at(id).Channel(), 44100);
    EXPECT_GT(quortest::Rms(heard, 0, heard.size()), 300.0);
    EXPECT_TRUE(player.IsPlaying(id));
    if (!row.loop)
        return;

    // Looping, as the game plays it, the song comes round without a tick: half a second before
    // its end and half a second after, the bend of the wave across the loop point (its second
    // difference there) is no sharper than the sharpest of that second (the file's two coded
    // edges alone break it: the world map's by 1.27 times).
    player.PlayMusic(id, 0, false);
    const uint32_t channel = player.Songs().at(id).Channel();
    constexpr size_t kHalf = 22050;
    engine->ChannelSetPosition(channel, uint64_t(frames - kHalf) * 4);
    const std::vector<int16_t> round = quortest::RenderSong(audio, engine, channel, 2 * kHalf);
    for (size_t c = 0; c < 2; ++c) {
        auto bend = [&](size_t frame) {
            return std::abs(int(round[2 * (frame + 1) + c]) - 2 * int(round[2 * frame + c]) + int(round[2 * (frame - 1) + c]));
        };
        int sharpest = 0;
        for (size_t f = 1000; f + 1 < 2 * kHalf; ++f)
            if (f + 2 < kHalf || f > kHalf + 1)
                sharpest = std::max(sharpest, bend(f));
        const int seam = std::max(bend(kHalf - 1), bend(kHalf));
        std::printf("%s channel %zu: the loop point bends %d, the second around it at most %d\n", row.file.c_str(), c, seam, sharpest);
        EXPECT_LE(seam, sharpest) << "channel " << c;
    }
}

INSTANTIATE_TEST_SUITE_P(EverySong, ContentSongTest, ::testing::Range(0, 32));

TEST_F(ContentLoadTest, ParticleFilesLoadRunAndDraw)
{
    ASSERT_EQ(sContent->particles.size(), 6u);
    for (const mkcontent::ParticleSpec& row : sContent->particles) {
        ParticleSystem ps(std::string(QUOR_BINARY_DIR) + "/particle/" + row.file, 100);
        EXPECT_EQ(ps.mHeader.mRate, row.rate) << row.file;
        EXPECT_EQ(ps.mAdditive, row.additive) << row.file;
        ASSERT_NE(ps.mImage, nullptr) << row.file << " " << row.image;
        ASSERT_EQ(ps.mPath.size(), row.path.size()) << row.file;
        if (row.path.empty()) {
            ps.StartAt(512, 384);
        } else {
            EXPECT_FLOAT_EQ(ps.mPathTime, row.pathTime) << row.file;
            ps.StartPath();
            EXPECT_TRUE(ps.mMoving) << row.file;
        }
        int most = 0;
        for (int i = 0; i < 50; ++i) {
            ps.Step(0.01f);
            most = std::max(most, ps.mLiveCount);
        }
        EXPECT_GT(most, 0) << row.file;
        quortest::RecordingImage screen(1024, 768);
        Graphics g(&screen);
        ps.Draw(&g);
        EXPECT_EQ(screen.calls.empty(), ps.mLiveCount == 0) << row.file;
    }
}

} // namespace
