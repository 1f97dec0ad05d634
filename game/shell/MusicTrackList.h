// The music scheduler of the country screens: songs on the application's music player that start
// after a delay, play for a set time and, when they repeat, come back after a pause. Times are
// seconds of game time, advanced by the caller. Each start and stop is written to the debugger
// output with the programme's time and the application's clock, so that what is heard can be
// set against the schedule.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace Quor {

class GameApp;
class MusicInterface;
class MusicTrackList;

// One scheduled song, loaded under its id when it is made and unloaded when it is deleted.
class MusicTrack {
public:
    MusicTrack(int id, MusicTrackList* owner, const std::string& fileName, double playLength,
               bool repeat, double startDelay, double repeatPause);
    ~MusicTrack();
    MusicTrack(const MusicTrack&) = delete;
    MusicTrack& operator=(const MusicTrack&) = delete;

    // Advances the track by dt seconds: stops it when its play time is over, starts it when its
    // wait is over. True once a track without repeat has played: it is finished.
    bool Update(double dt);

    MusicTrackList* owner;
    int id;
    std::string fileName;
    double playLength;
    // The last seconds of its play in which the song has rung out, too quiet to cover a sound
    // (the closing ring of a piece); the schedule counts it as sounding only before them.
    double ringOut = 0.0;
    double startDelay;
    double repeatPause;
    bool repeat;
    double playTimeLeft = 0.0;
    double startTimeLeft;
};

class MusicTrackList {
public:
    explicit MusicTrackList(GameApp* app);
    // Unloads every song of the music player and deletes every track.
    ~MusicTrackList();
    MusicTrackList(const MusicTrackList&) = delete;
    MusicTrackList& operator=(const MusicTrackList&) = delete;

    // Takes the track; a track already under the id is deleted first.
    void Insert(int id, MusicTrack* track);
    // Advances every track in ascending id order, then deletes the finished ones.
    void UpdateAll(double dt);
    // Unloads every song and deletes every track; the scheduler stays usable, its programme's
    // time back at 0.
    void StopAll();
    // True when, by the schedule, some track sounds at every moment of the next `seconds` of
    // game time (the playing tracks' time left, the waiting ones' starts, a repeating track's
    // pauses; each play from the end of its fade-in, 3.5 s, to the start of its ring-out);
    // false across a pause, a fade-in or a ring-out that no other track fills, and with no track
    // at all.
    bool SoundsThrough(double seconds) const;

    // The application's music player (null while it has none).
    MusicInterface* Music() const;
    GameApp* App() const { return mApp; }
    const std::map<int, MusicTrack*>& Tracks() const { return mTracks; }
    // The game time since the programme's tracks were first advanced after a StopAll.
    double ProgrammeTime() const { return mProgrammeTime; }

private:
    void DeleteTracks();

    std::map<int, MusicTrack*> mTracks;
    std::vector<int> mFinished; // scratch list of UpdateAll
    double mProgrammeTime = 0.0;
    GameApp* mApp;
};

} // namespace Quor
