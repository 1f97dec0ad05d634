// The sound effects the game plays together, mixed by the game's own mixer at the effects' full
// volume: no stack of them goes over -1 dBTP. The journeys are the stacks: the ticket's click,
// then by train the whistle and the engine's chuffs twice at once (the repeating cue's first play
// and the journey's own), the cue coming back every 0.5 to 6.5 s of the journey, in steps of the
// 20 ms the world map ticks by; by ship the horn and the waves; by plane the plane. And the last
// solved set of a production game: the click, the set's chime and the fanfare of the perfect game.
// The world map's music plays on under a journey: the train's stack is also mixed over it, at the
// game's music volume.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "platform/Audio.h"
#include "platform/Music.h"
#include "resources/PakInterface.h"
#include "sound/SoundFileRead.h"
#include "tools/mkcontent/Loudness.h"

// Named, so that its names do not meet its neighbours' in a unity build.
namespace effectstacks {

constexpr uint32_t kRate = 44100;
constexpr uint32_t kTick = kRate / 50; // the world map's tick, 20 ms

// One play: the sound's file and the frame it starts at.
struct Play {
    std::string sound;
    uint32_t at = 0;
};

class EffectStacks : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        Quor::PakInterface* pak = Quor::GetPakInterface();
        pak->mDecryptPassword = "lorvtekmiqazund";
        ASSERT_TRUE(pak->AddPakFile(std::string(QUOR_BINARY_DIR) + "/main.pak")) << pak->mError;
        ASSERT_TRUE(plat::Succeeded(plat::AudioDevice::Create(plat::AudioOutput::Memory, "", &sDevice)));
    }
    static void TearDownTestSuite()
    {
        for (auto& [name, buffer] : sBuffers)
            buffer->Release();
        sBuffers.clear();
        sDevice->Release();
        sDevice = nullptr;
    }

    // The sound's buffer as the sound manager fills it from its WAV file.
    static plat::SoundBuffer* Buffer(const std::string& sound)
    {
        auto it = sBuffers.find(sound);
        if (it != sBuffers.end())
            return it->second;
        std::vector<uint8_t> wav;
        EXPECT_TRUE(Quor::ReadWholePakFile("sounds/" + sound + ".wav", wav)) << sound;
        // The files are the content tool's own: a 44-byte header, then 16-bit mono samples.
        EXPECT_GT(wav.size(), 44u) << sound;
        const uint32_t bytes = uint32_t(wav.size() - 44);
        const plat::WaveFormat format = plat::MakeWaveFormat(1, kRate, 16);
        plat::SoundBufferDesc desc;
        desc.flags = 0x80EA;
        desc.bufferBytes = bytes;
        desc.format = &format;
        plat::SoundBuffer* buffer = nullptr;
        EXPECT_TRUE(plat::Succeeded(sDevice->CreateSoundBuffer(desc, &buffer))) << sound;
        void* data = nullptr;
        uint32_t locked = 0;
        EXPECT_TRUE(plat::Succeeded(buffer->Lock(0, bytes, &data, &locked, nullptr, nullptr, 0)));
        std::copy(wav.begin() + 44, wav.end(), static_cast<uint8_t*>(data));
        buffer->Unlock(data, locked, nullptr, 0);
        sBuffers[sound] = buffer;
        return buffer;
    }

    // The mixer's output of the plays, each on a copy of its sound's buffer at full volume and
    // the centre, as the game's effects play at the effects' volume 1.0.
    static mkcontent::Pcm Mix(std::vector<Play> plays)
    {
        std::sort(plays.begin(), plays.end(), [](const Play& a, const Play& b) { return a.at < b.at; });
        std::vector<plat::SoundBuffer*> playing;
        std::vector<int16_t> out;
        uint32_t now = 0;
        auto render = [&](uint32_t frames) {
            const size_t from = out.size();
            out.resize(from + size_t(frames) * 2);
            sDevice->Render(out.data() + from, frames);
            now += frames;
        };
        for (const Play& play : plays) {
            if (play.at > now)
                render(play.at - now);
            plat::SoundBuffer* copy = nullptr;
            EXPECT_TRUE(plat::Succeeded(sDevice->DuplicateSoundBuffer(Buffer(play.sound), &copy)));
            copy->Play(0, 0, 0);
            playing.push_back(copy);
        }
        while (sDevice->PlayingCount() > 0)
            render(kTick);
        for (plat::SoundBuffer* b : playing)
            b->Release();
        mkcontent::Pcm pcm;
        pcm.samples.reserve(out.size());
        for (int16_t v : out)
            pcm.samples.push_back(float(v) / 32768.0f);
        return pcm;
    }

    static plat::AudioDevice* sDevice;
    static std::map<std::string, plat::SoundBuffer*> sBuffers;
};

plat::AudioDevice* EffectStacks::sDevice = nullptr;
std::map<std::string, plat::SoundBuffer*> EffectStacks::sBuffers;

// The train: whistle, the chuffs twice at once, and the cue's next plays while any of those
// still sounds (the whistle 1.9 s, the chuffs 1.4 s). The cue's first countdown and each later
// one are 0.5 s and a random part of up to 6 s: every first return on the ticks within the
// whistle, alone and with the second return as close behind it as it comes (0.5 s: the most
// copies of the chuffs at once).
TEST_F(EffectStacks, TheTrainsDoublePlayAndItsCueStayUnderMinusOneDbtp)
{
    const std::vector<Play> start = {{"ui_click", 0}, {"map_train1", 0}, {"map_train2", 0}, {"map_train2", 0}};
    const double alone = mkcontent::TruePeakDb(Mix(start));
    std::printf("the chuffs alone: %.2f dBTP; the journey's start by train: %.2f dBTP\n",
                mkcontent::TruePeakDb(Mix({{"map_train2", 0}})), alone);
    EXPECT_LE(alone, -1.0);
    double worst = alone;
    uint32_t worstFirst = 0, worstSecond = 0;
    for (uint32_t first = 25 * kTick; first < 95 * kTick; first += kTick) {
        for (uint32_t second : {0u, first + 25 * kTick}) {
            std::vector<Play> plays = start;
            plays.push_back({"map_train2", first});
            if (second != 0)
                plays.push_back({"map_train2", second});
            const double peak = mkcontent::TruePeakDb(Mix(plays));
            if (peak > worst)
                worst = peak, worstFirst = first, worstSecond = second;
        }
    }
    std::printf("with the cue's returns: at most %.2f dBTP (returns at %.2f s and %.2f s)\n", worst,
                double(worstFirst) / kRate, double(worstSecond) / kRate);
    EXPECT_LE(worst, -1.0) << "the cue returning at " << double(worstFirst) / kRate << " s and " << double(worstSecond) / kRate << " s";
}

TEST_F(EffectStacks, TheOtherStacksStayUnderMinusOneDbtp)
{
    struct Case {
        const char* what;
        std::vector<Play> plays;
    };
    const Case cases[] = {
        {"the journey by ship", {{"ui_click", 0}, {"map_ship1", 0}, {"map_ship2", 0}}},
        {"the journey by plane", {{"ui_click", 0}, {"map_plane", 0}}},
        {"a production game's last set", {{"ui_click", 0}, {"cycle_get", 0}, {"mis_fin", 0}}},
    };
    for (const Case& c : cases) {
        const double peak = mkcontent::TruePeakDb(Mix(c.plays));
        std::printf("%s: %.2f dBTP\n", c.what, peak);
        EXPECT_LE(peak, -1.0) << c.what;
    }
}

// The world map's music goes on under a journey: each journey's stack (the train's with two of
// its cue's returns, at 0.88 s and 0.5 s behind it) over the music from every quarter second of
// its first minute, at the game's music volume (0.85) and the song's own (1.0).
TEST_F(EffectStacks, TheJourneysOverTheWorldMapsMusicStayUnderMinusOneDbtp)
{
    plat::MusicEngine* engine = plat::MusicEngine::Acquire(sDevice);
    ASSERT_NE(engine, nullptr);
    std::vector<uint8_t> ogg;
    ASSERT_TRUE(Quor::ReadWholePakFile("music/worldmap.ogg", ogg));
    const uint32_t channel = engine->CreateStream(ogg, 0);
    ASSERT_NE(channel, 0u);
    engine->SetConfig(plat::kMusicConfigStreamVolume, 85);
    engine->ChannelSetAttributes(channel, -1, 100, -101);
    struct Case {
        const char* what;
        std::vector<Play> plays;
    };
    const Case cases[] = {
        {"by train",
         {{"ui_click", 0}, {"map_train1", 0}, {"map_train2", 0}, {"map_train2", 0}, {"map_train2", 44 * kTick},
          {"map_train2", 69 * kTick}}},
        {"by ship", {{"ui_click", 0}, {"map_ship1", 0}, {"map_ship2", 0}}},
        {"by plane", {{"ui_click", 0}, {"map_plane", 0}}},
    };
    for (const Case& c : cases) {
        double worst = -100;
        uint32_t worstFrom = 0;
        for (uint32_t from = 0; from < 60 * kRate; from += kRate / 4) {
            engine->ChannelSetPosition(channel, uint64_t(from) * 4); // 16-bit stereo frames
            engine->ChannelPlay(channel, false);
            engine->WaitDecoded(channel, 3000, 5000);
            const double peak = mkcontent::TruePeakDb(Mix(c.plays));
            engine->ChannelStop(channel);
            if (peak > worst)
                worst = peak, worstFrom = from;
        }
        std::printf("the journey %s over the world map's music: at most %.2f dBTP (the music from %.2f s)\n", c.what,
                    worst, double(worstFrom) / kRate);
        EXPECT_LE(worst, -1.0) << c.what << ", the music from " << double(worstFrom) / kRate << " s";
    }
    engine->FreeStream(channel);
    engine->Release();
}

} // namespace effectstacks
