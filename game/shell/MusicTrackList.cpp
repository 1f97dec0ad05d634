// MusicTrack and MusicTrackList: the timed songs of the country screens.
#include "game/shell/MusicTrackList.h"

#include "game/shell/GameApp.h"
#include "platform/Sys.h"
#include "sound/MusicInterface.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace Quor {

namespace {

// Every start of a track fades its song in from silence at this step per music update.
constexpr double kTrackFadeSpeed = 0.002;
// The game's music updates a second of game time: a start's fade reaches 0.7 of the song's
// volume (-3 dB) this many seconds after it; before, the song is too quiet to cover a sound.
constexpr double kMusicUpdatesPerSecond = 100;
constexpr double kFadeInSeconds = 0.7 / (kTrackFadeSpeed * kMusicUpdatesPerSecond);

void LogTrack(const MusicTrackList* list, const MusicTrack* track, const char* what)
{
    char line[200];
    std::snprintf(line, sizeof(line), "Music track %d %s: %.3f s into the programme, clock %u ms, plays %.2f s (%s)\n",
                  track->id, what, list->ProgrammeTime(), list->App() ? unsigned(list->App()->GetClock()->GetTickCount()) : 0u,
                  track->playLength, track->fileName.c_str());
    plat::DebugOutput(line);
}

} // namespace

MusicTrack::MusicTrack(int id, MusicTrackList* owner, const std::string& fileName, double playLength,
                       bool repeat, double startDelay, double repeatPause)
    : owner(owner), id(id), fileName(fileName), playLength(playLength), startDelay(startDelay),
      repeatPause(repeatPause), repeat(repeat), startTimeLeft(startDelay)
{
    if (MusicInterface* music = owner->Music())
        music->LoadMusic(id, fileName);
}

MusicTrack::~MusicTrack()
{
    if (MusicInterface* music = owner->Music())
        music->UnloadMusic(id);
}

bool MusicTrack::Update(double dt)
{
    MusicInterface* music = owner->Music();
    if (playTimeLeft > 0.0) {
        playTimeLeft -= dt;
        if (playTimeLeft <= 0.0) {
            LogTrack(owner, this, "stops");
            if (music)
                music->StopMusic(id);
            if (!repeat)
                return true;
        }
    }
    if (startTimeLeft > 0.0) {
        startTimeLeft -= dt;
        if (startTimeLeft <= 0.0) {
            LogTrack(owner, this, "starts");
            if (music)
                music->FadeIn(id, 0, kTrackFadeSpeed, true);
            playTimeLeft = playLength;
            if (repeat)
                startTimeLeft = repeatPause + playLength;
        }
    }
    return false;
}

MusicTrackList::MusicTrackList(GameApp* app) : mApp(app) {}

MusicTrackList::~MusicTrackList()
{
    if (MusicInterface* music = Music())
        music->UnloadAllMusic();
    DeleteTracks();
}

MusicInterface* MusicTrackList::Music() const
{
    return mApp ? mApp->mMusicInterface : nullptr;
}

void MusicTrackList::Insert(int id, MusicTrack* track)
{
    auto it = mTracks.find(id);
    if (it != mTracks.end()) {
        if (it->second == track)
            return;
        delete it->second;
        it->second = track;
        return;
    }
    mTracks.emplace(id, track);
}

void MusicTrackList::UpdateAll(double dt)
{
    mProgrammeTime += dt;
    for (auto& [id, track] : mTracks) {
        if (track->Update(dt))
            mFinished.push_back(id);
    }
    for (int id : mFinished) {
        auto it = mTracks.find(id);
        if (it != mTracks.end()) {
            delete it->second;
            mTracks.erase(it);
        }
    }
    mFinished.clear();
}

void MusicTrackList::StopAll()
{
    if (MusicInterface* music = Music())
        music->UnloadAllMusic();
    DeleteTracks();
}

bool MusicTrackList::SoundsThrough(double seconds) const
{
    // Each track's spans of play from now on, up to `seconds`, then swept in order of start.
    std::vector<std::pair<double, double>> spans;
    for (const auto& [id, track] : mTracks) {
        // Each play sounds from the end of its fade-in to the start of its ring-out.
        if (track->playTimeLeft - track->ringOut > 0.0) {
            const double played = track->playLength - track->playTimeLeft;
            spans.emplace_back(std::max(0.0, kFadeInSeconds - played), track->playTimeLeft - track->ringOut);
        }
        if (track->startTimeLeft <= 0.0 || track->playLength - track->ringOut <= kFadeInSeconds)
            continue;
        const double period = track->repeatPause + track->playLength;
        for (double start = track->startTimeLeft; start < seconds; start += period) {
            spans.emplace_back(start + kFadeInSeconds, start + track->playLength - track->ringOut);
            if (!track->repeat || period <= 0.0)
                break;
        }
    }
    std::sort(spans.begin(), spans.end());
    double covered = 0.0;
    for (const auto& [from, to] : spans) {
        if (covered >= seconds)
            break;
        if (from > covered)
            return false;
        covered = std::max(covered, to);
    }
    return covered >= seconds;
}

void MusicTrackList::DeleteTracks()
{
    mProgrammeTime = 0.0;
    // Taken out of the map first: a track's destructor reaches the scheduler.
    std::map<int, MusicTrack*> tracks;
    tracks.swap(mTracks);
    for (auto& [id, track] : tracks)
        delete track;
}

} // namespace Quor
