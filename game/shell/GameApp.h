// The game's application object: the one object the program makes. It starts the game (resource
// manifests, the "Init" group, the loading screen, game data and profiles), runs the loading
// thread that loads the effect, popup and sound groups, opens and closes the screens by number,
// and holds what the game shell shares: resources, game-data tables, profiles and high scores.
#pragma once

#include "app/QuorAppBase.h"
#include "game/shell/GameTables.h"
#include "game/shell/HighScores.h"
#include "game/shell/PlayerProfile.h"
#include "game/shell/RestoredProfile.h"
#include "platform/FileTransaction.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace Quor {

class DCapResource;
class Loading;
class MusicTrackList;
class ResourceManager;
class Widget;
class XMLParser;

// The numbers of the full-window screens, the slots of GameApp::screens.
enum ScreenId {
    SCREEN_GAME = 1,
    SCREEN_MAIN_MENU = 2,
    SCREEN_HELP = 3,
    SCREEN_OPTION = 4,
    SCREEN_CREDIT = 5,
    SCREEN_AWARD = 6,
    SCREEN_SCORE = 7,
    SCREEN_QUIT = 8,
    SCREEN_ACCOUNT = 9,
    SCREEN_LOGO = 10,
    SCREEN_EDITOR = 11,
    SCREEN_EDITOR2 = 12,
    SCREEN_SLOTS = 13
};

class GameApp : public QuorAppBase, public GameTables {
public:
    // The resource manifests, read in this order.
    static const char* const kResourceManifests[16];
    // The password of the game's archive.
    static constexpr const char* kArchivePassword = "lorvtekmiqazund";

    XMLParser* xmlParser = nullptr;   // owned; the game-data readers use it
    Loading* loadingScreen = nullptr; // the start-up screen until loading has ended
    // Set once the loading screen's splash images are over; the loading thread waits for it. Set
    // it through SetSplashDone, which wakes the loading thread.
    std::atomic<bool> splashDone{false};
    DCapResource* resourceManager = nullptr;  // owned
    MusicTrackList* musicTracks = nullptr;    // owned
    std::list<ScoreEntry>* highScores = nullptr;  // owned
    Widget* screens[SCREEN_SLOTS] = {};       // slot 0 never holds a screen
    std::vector<PlayerProfile> profiles;      // slots 0-4 after Init
    // Per slot: the tutorial step its save file holds, as last read or written (0, a tutorial
    // to begin, while the slot has not been read or written in this run).
    int32_t storedTutorialSteps[5] = {0, 0, 0, 0, 0};
    // A slot whose save file could not be read and could not be moved aside either: nothing is
    // written over it for the rest of the run.
    bool heldSlotFiles[5] = {false, false, false, false, false};
    // Per slot: what became of a save file the game could not take and where its last good save
    // is, as the player reads it (this start's damage, or files kept aside at an earlier one);
    // empty when the slot has no kept files. Such a slot keeps its place: its files are its own.
    std::string slotDamage[5];
    // Per slot that keeps such files: its last good save brought back into a slot and played on
    // there (its record, read at the start), the slot that holds that profile now (-1 for none;
    // it follows the profile when a delete moves it) and its save as that slot's file holds it.
    RestoredProfile restoredProfiles[5];
    int32_t restoredSlot[5] = {-1, -1, -1, -1, -1};
    uint64_t restoredOnDisk[5] = {0, 0, 0, 0, 0};
    // Why the last save of all five profiles failed; empty when it succeeded or none failed in
    // this run. Whether it left files with the new save (their earlier contents kept beside
    // them until the next start or save puts them back), whether that is because the disk did
    // not confirm the save's end (the next start or save then keeps the new save or puts the
    // earlier files back), and what the player can do about its cause (empty when only trying
    // again is known to help).
    std::string profilesSaveFailure;
    bool profilesSaveLeftChanged = false;
    bool profilesSaveUnconfirmed = false;
    std::vector<std::string> profilesSaveChangedFiles;  // those files, by name
    std::string profilesSaveAdvice;
    int32_t currentProfile = 0;

    // Tables the data editor has changed in memory since the game data was last read (bits of
    // EditedTable); reading the game data clears them.
    enum EditedTable : unsigned {
        EDITED_SOURCES = 1,
        EDITED_QUESTS = 2,
        EDITED_CHARACTERS = 4,
        EDITED_BLUEPRINTS = 8,
    };
    unsigned editedTables = 0;

    // The program's exit status: non-zero after a fatal error that ended the main loop.
    std::atomic<int> exitStatus{0};
    // Set by LoadGroupInForeground when a group failed to load or bind (besides reporting it).
    bool loadFailed = false;

    GameApp();
    ~GameApp() override;

    void Init() override;
    void ParseResourceManifests() override;
    void LoadingThreadProc() override;
    void LoadingThreadCompleted() override;
    // Shows the resource manager's error text; with exitProgram the program ends with status 1.
    void ReportResourceError(bool exitProgram) override;
    void TakeScreenshot() override;
    // Also wakes the loading thread while it waits for the splash images. A program closed in
    // any way while the game screen is open first keeps the game as the return to the main
    // menu does (SaveGameOnClose).
    void Shutdown() override;
    // Turns the loading thread's redraw requests into a redraw of the loading screen.
    void UpdateFrames() override;

    // Screens by number: opens screen id (1-12) over the open ones; closes it (deleted after the
    // current update, so a screen may close itself from its own handlers).
    void ShowScreen(int id, int mode);
    void RemoveScreen(int id);

    void SetSplashDone();

    // The one way a screen, a panel, a popup or the data editor loads its group on the calling
    // thread: resource by resource until the group is done or the program begins to shut down
    // (then nothing is bound or reported), then binds it. A load error or a failed binding
    // reports the resource error (ending the program) and sets loadFailed. True only when the
    // group is loaded and bound.
    bool LoadGroupInForeground(const char* group, const std::function<bool(ResourceManager*)>& bind);

    // Music: one looping file (every song unloaded first, the file faded in as song 0), or the
    // timed programme of a country 0-7 on the scheduler (any other number only unloads).
    void PlayMusicFile(const std::string& fileName);
    void PlayCountryMusic(int country);

    // The profile of the current slot; the index must lie inside the list.
    PlayerProfile& GetCurrentProfile() { return profiles[size_t(currentProfile)]; }
    // Appends a new profile built on the game data, with the name, and makes it current.
    void CreateDefaultProfile(const std::string& name);
    // A profile among the first five that carries another version stamp is replaced by a blank
    // one in its slot (the others stay as they are; slot 0 becomes current when it was the
    // current one). Nothing is written.
    void ValidateProfileVersions();
    // Writes the profile of a slot to its save file, replacing the old one atomically, then a
    // named profile to its backup P<n>.dat.bak as well (unless the slot keeps the files of a
    // damaged profile, SlotKeepsFiles). A save file that cannot be written keeps its old
    // contents, and the failure is logged and shown in a message box: false. A backup that
    // cannot be written keeps its earlier save and is told the same way, but the profile is
    // saved: true. A slot whose file is held (see heldSlotFiles) is not written: false, logged.
    // Nothing is written either while an earlier save of all five has not ended (its files
    // would come back over this one), but something else at that save's record name, which
    // holds no save, does not stop it. A failure the player can do something about says what.
    bool SavePlayerProfile(int slot);
    // Saves the first five slots and their backups, all of them or none (plat::FileTransaction):
    // when one file cannot be written or put in place, every file gets its old contents back,
    // or, where a disk refuses even that, keeps them beside it until the next start or save puts
    // them back; the failure is logged and shown in one box, and profilesSaveFailure says why
    // until a save succeeds. False then, and also when a slot was held or fewer than five
    // profiles exist.
    bool SaveFivePlayerProfiles();
    // Ends a save of the profiles that a crash or a failing disk cut short, putting every file
    // back as it was, before the files are read or written; false (logged, *error saying why)
    // while that cannot be done, and also while something else stands at the record's name
    // (*found, when given, says which, and what the recovery found).
    bool EndUnfinishedProfileSave(std::string* error, plat::FileTransaction::Recovery* found = nullptr);
    // What a start does with the save files: five blank profiles, an unfinished save ended, then
    // each slot read (LoadPlayerProfile) and the versions checked (ValidateProfileVersions).
    void LoadFivePlayerProfiles();
    // Keeps the slot's tutorial step as the one its save file holds.
    void NoteStoredTutorialStep(int slot);
    // The error log line and the message box of a failed profile save, of one slot or of all.
    // advice: what the player can do about the cause, or empty.
    void ReportProfileSaveFailure(const std::string& error, const std::string& advice = std::string());
    void ReportProfilesSaveFailure(const std::string& error);
    // Reads the save file of a slot into its profile (the current slot follows the file's flag);
    // false, with the profile unchanged, when there is no file or none that can be trusted. A
    // file that cannot be read, is too large, cut short, longer than its contents or of another
    // version is moved aside as P<n>.dat.damaged (never over an earlier one; not while a demo
    // plays), logged, and slotDamage says so for the Profiles popup; a kept file of an earlier
    // start is named there too. The other slots are not touched.
    bool LoadPlayerProfile(int slot);
    bool AnyProfileDamaged() const;
    // Whether the slot's save file holds no profile with a name as it stands on disk now (there
    // is none, or it holds a free slot): a file that may be copied over without a loss.
    bool SlotFileFree(int slot) const;
    // The profile in the slot's backup P<n>.dat.bak as it stands on disk now, read over a copy
    // of the slot's; false (and *backup untouched) when the backup does not read as a whole
    // profile.
    bool SlotBackupProfile(int slot, PlayerProfile* backup) const;
    // Whether the slot keeps files of a profile the game could not take (a file held in place,
    // or P<n>.dat.damaged beside it): the slot does not move when another profile is deleted,
    // and its backup P<n>.dat.bak, the last good save of that profile, is never written.
    bool SlotKeepsFiles(int slot) const;
    // The Profiles popup's deletion of a slot's profile: the profiles behind it move up a slot
    // and a free one comes last, but a slot that keeps files stays where it is (the others move
    // past it); the deleted slot, when it keeps files, becomes free in place. Slot 0 becomes
    // current. Nothing is written.
    void DeleteProfile(int slot);
    // Moves the unreadable or untrusted save file of a slot aside (or holds it where it is when
    // it cannot be moved), logs it and tells the slot's profile.
    void SetDamagedProfileAside(int slot, const std::string& reason, const std::string& detail);
    // Names, in slotDamage, the files of the slot that an earlier start kept aside.
    void NoteKeptFiles(int slot);
    // Finds, once the files are read, the profile brought back of each slot that keeps files:
    // the slot holding exactly the save its backup P<n>.dat.bak holds (then P<n>.dat.restored,
    // its record, is begun), or a save its record names. A record of a slot that keeps no
    // files any more goes. Nothing is written while a demo plays.
    void FindRestoredProfiles();
    // Before the slots first..last are written: the record of each profile brought back among
    // them names the save about to be written beside the one its file holds, so that whichever
    // the file ends with, the record knows it. Per slot that keeps files, the save written (0
    // for none), for RestoredSavesWritten once the write has succeeded.
    std::array<uint64_t, 5> NoteRestoredSaves(int first, int last);
    void RestoredSavesWritten(const std::array<uint64_t, 5>& saves);
    // True (and logged) when the slot's file is held: it is not to be written.
    bool IsHeldSlotFile(int slot);
    // While the game screen is open: saves the current profile, as the return to the main menu
    // does. The opening tutorial, not yet over in the file either, is not saved half-way (it
    // starts again, as after leaving it by its menu); played through (its last quest handed in)
    // or on a page between quests it is saved at the step the game screen names
    // (TutorialStepToKeep). A tutorial step begun in a game whose file holds the tutorial as over
    // (a quest reward starts one) is saved with the file's step, so the session is kept and the
    // step left out. Nothing is written after a fatal error, from another thread, or once the
    // program is shutting down.
    void SaveGameOnClose();
    bool AnyProfileNamed() const;
    // Reads the nine game-data files into the tables (again after the data editor has written
    // them; the editor's change marks are cleared). A file that cannot be opened shows an error
    // box and ends the program with status 1: false.
    bool LoadGameData();

protected:
    // The screen of a number, or null for a number that is no screen; a screen that the game
    // does not have yet is replaced by the main menu (one log line says so).
    virtual Widget* MakeScreen(int& id, int mode);

private:
    enum class LoadResult { Loaded, Failed, Aborted };
    // Loads a group one resource at a time, then binds it; the loading thread counts progress.
    // It stops (Aborted, nothing bound) when the program begins to shut down, and during the
    // start-up also when StartUpStopped says so.
    LoadResult LoadGroupStepByStep(const char* group, const std::function<bool(ResourceManager*)>& bind,
                                   bool countProgress, bool startUp = false);
    // The start-up loads on the main thread before the main loop pumps the window messages that
    // carry the end of the session (SIGTERM, SIGHUP, SIGINT): when that end was asked for, this
    // shuts the program down (nothing is open to save yet) and says true, and the start-up
    // returns at once.
    bool StartUpStopped();

    std::mutex mSplashLock;
    std::condition_variable mSplashWake;
    std::atomic<bool> mLoadingRedrawRequested{false};
    // The group whose load or binding failed on the loading thread ("" for none); written by the
    // loading thread before it ends, read by the main thread after.
    std::atomic<const char*> mLoadingFailedGroup{nullptr};
};

} // namespace Quor
