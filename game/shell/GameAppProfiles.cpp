// GameApp: the five player profiles: new profiles on the game data, the start-up version check,
// and saving and loading the save files.
#include "game/shell/GameApp.h"

#include "app/Common.h"
#include "game/shell/GameScreenAccess.h"
#include "game/shell/ProfileFile.h"
#include "platform/Dialogs.h"
#include "platform/FileTransaction.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "widgets/Widget.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <optional>

namespace Quor {

void GameApp::CreateDefaultProfile(const std::string& name)
{
    profiles.emplace_back();
    currentProfile = int32_t(profiles.size()) - 1;
    PlayerProfile& p = profiles.back();
    p.slotIndex = currentProfile;
    p.versionStamp = ProfileVersionStamp;
    p.tutorialStep = 0;
    p.name = name;
    p.country = 0;
    p.day = 0;
    p.money = 0;
    p.buyFactor = 1.0;
    p.sellFactor = 1.0;
    p.DeveloperFlag = false;
    p.logo.logoIndex = 0;
    p.miniGameOpen1 = p.miniGameOpen2 = false;
    p.gameOverCounter = 0;

    // Every country of the map, and a factory where the country has all five places.
    for (const auto& [key, record] : countryMapTable) {
        p.countries.emplace(record.Id, false);
        if (record.placePos.size() == 5)
            p.factories.emplace(record.Id, FactoryState{record.Id, -1, false, false});
    }
    p.countries[0] = true;
    if (auto it = p.factories.find(0); it != p.factories.end())
        it->second.firstFlag = true;

    for (const auto& [factoryId, factory] : p.factories)
        for (const auto& [blueprintId, blueprint] : blueprintTable)
            p.production.push_back({factoryId, blueprintId, 1, 1, 0});
    for (const auto& [id, blueprint] : blueprintTable) {
        p.recipes.emplace(id, false);
        p.blueprintStats.emplace(id, ItemStatRecord{id, -1, -1});
    }
    p.recipes[1] = true;
    for (const auto& [id, source] : sourceTable)
        p.materialStats.emplace(id, ItemStatRecord{id, -1, -1});
    for (int32_t award = 0; award <= 16; ++award)
        p.awards.emplace(award, false);

    // Quest 1 is open from the start, with all its targets to do.
    if (auto it = questTable.find(1); it != questTable.end()) {
        std::map<int32_t, bool> targets;
        for (size_t i = 0; i < it->second.Target.size(); ++i)
            targets.emplace(int32_t(i), false);
        p.quests.emplace(1, QuestState(1, 1, false, targets));
    }
}

void GameApp::ValidateProfileVersions()
{
    const int32_t current = currentProfile;
    bool currentReset = false;
    for (size_t i = 0; i < profiles.size() && i < 5; ++i) {
        if (profiles[i].versionStamp == ProfileVersionStamp)
            continue;
        // A blank profile in this slot alone: the others are the player's as they stand.
        CreateDefaultProfile("");
        profiles[i] = std::move(profiles.back());
        profiles.pop_back();
        profiles[i].slotIndex = int32_t(i);
        currentReset = currentReset || int32_t(i) == current;
    }
    currentProfile = currentReset ? 0 : current;
}

namespace {

// The new bytes of a slot's save that was cut short before they were put in place
// (".P<n>.dat.XXXXXX.tmp-save" and ".P<n>.dat.bak.XXXXXX.tmp-save", n from first to last, plain
// files of the save's own shape) are never read; they go before the next save. A save of
// several files names its own in its record and ends them itself.
void RemoveStrayTemporaries(const std::string& folder, int first, int last)
{
    for (int slot = first; slot <= last; ++slot) {
        const std::string file = StrFormat("P%d.dat", slot);
        for (const plat::FindData& stray : plat::FindFiles(folder + "/." + file + ".*" + plat::kNewSuffix)) {
            if (stray.isDirectory || stray.isLink)
                continue;
            if (plat::IsSideFileOf(stray.name, file, plat::kNewSuffix) ||
                plat::IsSideFileOf(stray.name, file + ".bak", plat::kNewSuffix) ||
                plat::IsSideFileOf(stray.name, file + ".restored", plat::kNewSuffix))
                plat::DeleteFile(folder + "/" + stray.name);
        }
    }
}

std::string FileName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

// The files of a slot's profile that the game could not take, kept aside at this start or an
// earlier one ("P<n>.dat.damaged", "P<n>.dat.damaged-2", ...), by name, in order.
std::vector<std::string> KeptDamagedFiles(int slot)
{
    std::vector<std::string> names;
    for (const plat::FindData& found : plat::FindFiles(PlayerProfilePath(slot) + ".damaged*"))
        names.push_back(found.name);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    return names;
}

// Whether a file reads as a whole profile of this game, read over a copy of `like` as a slot's
// file is read; *name and *profile (when given) receive that profile's name and the profile. When it does not, errno is
// ENOENT only for a file that is not there.
bool ReadsAsProfile(const std::string& path, const PlayerProfile& like, std::string* name = nullptr,
                    PlayerProfile* profile = nullptr)
{
    std::vector<uint8_t> bytes;
    if (!plat::ReadWholeFile(path, &bytes, nullptr, plat::MaxFileSize(plat::FileKind::Profile)))
        return false;
    PlayerProfile read = like;
    ProfileFit fit = ProfileFit::Short;
    DecodePlayerProfile(bytes.data(), bytes.size(), read, &fit);
    if (fit != ProfileFit::Whole || read.versionStamp != ProfileVersionStamp) {
        errno = EINVAL;
        return false;
    }
    if (name)
        *name = read.name;
    if (profile)
        *profile = std::move(read);
    return true;
}

// What the slot's note says of its backup: where the last good save is, or that the backup is
// damaged as well and what is left of the profile (the files kept of it, and the backup); nothing
// when there is no backup.
std::string BackupNote(int slot, const PlayerProfile& like, const std::vector<std::string>& kept)
{
    const std::string backup = PlayerProfilePath(slot) + ".bak";
    if (!plat::FileExists(backup))
        return std::string();
    const std::string name = FileName(backup);
    if (ReadsAsProfile(backup, like))
        return " The last good save is " + name + ".";
    std::vector<std::string> left = kept;
    left.push_back(name);
    return " The backup " + name + " cannot be read either: no good save of this profile is left, only " +
           ListedWithAnd(left) + ".";
}

// Whether the slot's profile goes to its backup too: a free slot leaves the backup of the
// profile it held (one deleted in the Profiles popup) as it was.
bool KeepsBackup(const PlayerProfile& profile) { return !profile.name.empty(); }

} // namespace

namespace {

// What the player can do about a save that failed for this reason at this file, or empty when
// nothing but trying again is known to help.
std::string SaveAdvice(int err, const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'));
    plat::Ownership owns;
    switch (err) {
    case EACCES:
    case EPERM:
        if (!folder.empty() && plat::GetOwnership(folder, &owns)) {
            // Yours already: only its permission is missing.
            if (owns.mine && !owns.ownerWrites)
                return "The folder " + folder + " is yours but does not let you make files in it: give it write "
                       "permission, then try again.";
            if (!owns.mine && !owns.writable)
                return "The folder " + folder + " does not let you make files in it (it belongs to user " +
                       std::to_string(owns.owner) + "): make it yours, or let its owner do so, then try again.";
        }
        if (plat::GetOwnership(path, &owns) && !owns.mine)
            return FileName(path) + " belongs to user " + std::to_string(owns.owner) +
                   " and does not let you read it: make it yours, or let its owner do so, then try again.";
        return "Your rights to " + folder + " do not allow it: once they do, try again.";
    case EROFS:
        return "The disk that holds " + folder + " takes no writes: once it does, try again.";
    case ENOSPC:
    case EDQUOT:
        return "The disk is full: free some space, then try again.";
    case EIO:
    case EUCLEAN:  // the file system found its own records damaged
    case EBADMSG:  // a block whose checksum does not hold
    case ENXIO:
    case ENODEV:
        return "The disk that holds " + folder + " reported a fault and may be failing: copy that folder to "
               "another disk while it can still be read, and try again once the disk works again.";
    default:
        return std::string();
    }
}

// What the player can do about something at the record's name that this game did not make.
std::string ForeignAdvice(const std::string& found)
{
    return "The game keeps the record of a save of the profiles as " + PlayerProfileJournalPath() + ", and " + found +
           " stands there that this game did not make: move it out of that folder, then try again.";
}

// The names of files, as the player reads them in their folder.
std::vector<std::string> FileNames(const std::vector<std::string>& paths)
{
    std::vector<std::string> names;
    for (const std::string& path : paths)
        names.push_back(FileName(path));
    return names;
}

} // namespace

void GameApp::ReportProfileSaveFailure(const std::string& error, const std::string& advice)
{
    LogScreenError("The profile could not be saved: " + error);
    MsgBox("The profile could not be saved; its file keeps its earlier contents.\n" + error +
               (advice.empty() ? "" : "\n" + advice),
           "Error", plat::MB_OK | plat::MB_ICONERROR);
}

void GameApp::ReportProfilesSaveFailure(const std::string& error)
{
    LogScreenError("The profiles could not be saved: " + error);
    const std::string files =
        profilesSaveChangedFiles.empty() ? std::string("some files") : ListedWithAnd(profilesSaveChangedFiles);
    const bool one = profilesSaveChangedFiles.size() == 1;
    const std::string them = one ? "it" : "them";
    std::string said =
        !profilesSaveLeftChanged
            ? "The profiles could not be saved, so they are as they were: no profile file has changed."
        : profilesSaveUnconfirmed
            ? "The profiles may not be saved: " + files + (one ? " holds" : " hold") +
                  " the new save, but the disk did not confirm that it keeps it. The earlier contents are kept "
                  "beside " + them + " until the game, when it next starts or saves, keeps the new save or puts the "
                  "earlier files back. Leave those files where they are."
            : "The profiles could not be saved, and not every file could be put back as it was: " + files +
                  (one ? " holds the new save, and its" : " hold the new save, and their") +
                  " earlier contents are kept beside " + them + " until the game puts " + them +
                  " back when it next starts or saves. Leave those files where they are.";
    MsgBox(said + "\n" + error + (profilesSaveAdvice.empty() ? "" : "\n" + profilesSaveAdvice), "Error",
           plat::MB_OK | plat::MB_ICONERROR);
}

bool GameApp::EndUnfinishedProfileSave(std::string* error, plat::FileTransaction::Recovery* found)
{
    const plat::FileTransaction::Recovery recovery =
        plat::FileTransaction::Recover(PlayerProfileJournalPath(), IsPlayerProfileSaveName);
    if (recovery.undid)
        LogScreenError("A save of the profiles was cut short; every profile file has its earlier contents again");
    if (found)
        *found = recovery;
    if (recovery.whole)
        return true;
    // Something else at the record's name holds no save of the profiles: the files are whole.
    if (recovery.foreign)
        LogScreenError("No save of the profiles is under way, but " + PlayerProfileJournalPath() + " is " +
                       recovery.found + ", not a record this game wrote: " + recovery.error);
    else
        LogScreenError("The profiles' files are not whole yet: " + recovery.error);
    if (error)
        *error = recovery.error;
    return false;
}

bool GameApp::SavePlayerProfile(int slot)
{
    if (slot < 0 || size_t(slot) >= profiles.size())
        return false;
    // A demo played back changes the profiles in memory only: the player's files stay as they are.
    if (mPlayingDemo)
        return true;
    if (IsHeldSlotFile(slot))
        return false;
    std::vector<uint8_t> bytes = EncodePlayerProfile(profiles[size_t(slot)], slot == currentProfile);

    std::string folder = PlayerProfileFolder();
    CreateDirectories(folder);
    std::string error;
    plat::FileTransaction::Recovery recovery;
    // Something at the record's name that is no record of this game holds no save to end: the
    // slot's own save needs no record and goes on beside it (the popup's save of all five says
    // what it is and what to do). An earlier save that has not ended would put its files back
    // over this one: nothing is written then.
    if (!EndUnfinishedProfileSave(&error, &recovery) && !recovery.foreign) {
        LogScreenError("The profile could not be saved: " + error);
        const std::string advice = SaveAdvice(recovery.cause, PlayerProfileJournalPath());
        const std::vector<std::string> changed = FileNames(recovery.changed);
        MsgBox("The profile could not be saved: an earlier save of the profiles has not ended yet, so nothing was "
               "written." +
                   (changed.empty() ? std::string()
                                    : " Until it ends, " + ListedWithAnd(changed) + " hold" +
                                          (changed.size() == 1 ? "s" : "") +
                                          " the new bytes of that save; leave them where they are.") +
                   "\n" + error + (advice.empty() ? "" : "\n" + advice),
               "Error", plat::MB_OK | plat::MB_ICONERROR);
        return false;
    }
    RemoveStrayTemporaries(folder, slot, slot);
    const std::array<uint64_t, 5> restored = NoteRestoredSaves(slot, slot);
    // The profile first: it is worth more than its safety copy.
    const std::string path = PlayerProfilePath(slot);
    // Files whose new bytes the disk did not confirm it keeps, and why.
    std::vector<std::string> unsureFiles;
    std::string unsure, why;
    if (!plat::WriteWholeFile(path, bytes.data(), bytes.size(), &error, true, &why)) {
        const int err = errno;
        ReportProfileSaveFailure(error, SaveAdvice(err, path));
        return false;
    }
    if (!why.empty()) {
        unsureFiles.push_back(FileName(path));
        unsure = why;
    }
    RestoredSavesWritten(restored);
    NoteStoredTutorialStep(slot);
    // A crash may yet bring back the earlier contents of a file the disk did not confirm.
    auto unsureNote = [&] {
        return "the disk did not confirm that it keeps the new save of " + ListedWithAnd(unsureFiles) +
               ": a crash or power cut before it does may bring back " +
               (unsureFiles.size() == 1 ? "its" : "their") + " earlier contents.\n" + unsure;
    };
    if (KeepsBackup(profiles[size_t(slot)]) && !SlotKeepsFiles(slot)) {
        const std::string backup = path + ".bak";
        const bool hadBackup = ReadsAsProfile(backup, profiles[size_t(slot)]);
        if (!plat::WriteWholeFile(backup, bytes.data(), bytes.size(), &error, true, &why)) {
            const std::string advice = SaveAdvice(errno, backup);
            LogScreenError("The profile was saved, but not its backup: " + error);
            MsgBox("The profile is saved, but its backup " + FileName(backup) + " could not be written" +
                       (hadBackup ? "; it holds an earlier save of this slot." : ".") + "\n" + error +
                       (advice.empty() ? "" : "\n" + advice) + (unsureFiles.empty() ? "" : "\nAlso, " + unsureNote()),
                   "Error", plat::MB_OK | plat::MB_ICONERROR);
            return true;
        }
        if (!why.empty()) {
            unsureFiles.push_back(FileName(backup));
            unsure += (unsure.empty() ? "" : "; ") + why;
        }
    }
    if (!unsureFiles.empty()) {
        LogScreenError("The profile was saved, but the disk did not confirm it: " + unsure);
        MsgBox("The profile is saved, but " + unsureNote(), "Error",
               plat::MB_OK | plat::MB_ICONERROR);
    }
    return true;
}

bool GameApp::IsHeldSlotFile(int slot)
{
    if (slot < 0 || slot >= 5 || !heldSlotFiles[slot])
        return false;
    LogScreenError("The profile was not saved: " + PlayerProfilePath(slot) +
                   " could not be read and is left as it is");
    return true;
}

void GameApp::NoteStoredTutorialStep(int slot)
{
    if (slot >= 0 && slot < 5 && size_t(slot) < profiles.size())
        storedTutorialSteps[slot] = profiles[size_t(slot)].tutorialStep;
}

void GameApp::SaveGameOnClose()
{
    if (mShutdown || mFatalError || screens[SCREEN_GAME] == nullptr || profiles.empty())
        return;
    if (mPrimaryThreadId != 0 && plat::GetCurrentThreadId() != mPrimaryThreadId)
        return;
    PlayerProfile& profile = GetCurrentProfile();
    const int32_t step = profile.tutorialStep;
    if (step == TutorialFinished) {
        SavePlayerProfile(currentProfile);
        return;
    }
    // The game of a profile saved past the tutorial is kept with the tutorial as it was saved;
    // else the tutorial is kept once played through (its last hand-in made) or on a page between
    // quests, and not half-way.
    const int32_t stored = currentProfile >= 0 && currentProfile < 5 ? storedTutorialSteps[currentProfile] : 0;
    std::optional<int32_t> kept;
    if (stored == TutorialFinished)
        kept = stored;
    else if (const auto* game = dynamic_cast<const GameScreenAccess*>(screens[SCREEN_GAME]))
        kept = game->TutorialStepToKeep();
    if (!kept)
        return;
    profile.tutorialStep = *kept;
    SavePlayerProfile(currentProfile);
    profile.tutorialStep = step;
}

bool GameApp::SaveFivePlayerProfiles()
{
    bool all = profiles.size() >= 5;
    if (mPlayingDemo)
        return all;
    const int count = int(std::min<size_t>(profiles.size(), 5));
    if (count == 0)
        return all;
    std::string folder = PlayerProfileFolder();
    CreateDirectories(folder);
    // The five and their backups go to the disk together, all or none: a delete moves profiles
    // from file to file, so a file left behind while the others move would drop a profile from
    // every slot. A save cut short by a crash or a failing disk is ended (every file back as it
    // was) before the files are next read or written.
    plat::FileTransaction save(PlayerProfileJournalPath(), IsPlayerProfileSaveName);
    std::vector<int> backups;
    for (int slot = 0; slot < count; ++slot) {
        if (IsHeldSlotFile(slot)) {
            all = false;
            continue;
        }
        std::vector<uint8_t> bytes = EncodePlayerProfile(profiles[size_t(slot)], slot == currentProfile);
        save.Add(PlayerProfilePath(slot), bytes.data(), bytes.size());
        if (KeepsBackup(profiles[size_t(slot)]) && !SlotKeepsFiles(slot))
            backups.push_back(slot);
    }
    // The backups last: each holds the newest good save of its slot.
    for (int slot : backups) {
        std::vector<uint8_t> bytes = EncodePlayerProfile(profiles[size_t(slot)], slot == currentProfile);
        save.Add(PlayerProfilePath(slot) + ".bak", bytes.data(), bytes.size());
    }
    const std::array<uint64_t, 5> restored = NoteRestoredSaves(0, count - 1);
    const plat::FileTransaction::Outcome outcome = save.Commit();
    if (!outcome.saved) {
        profilesSaveFailure = outcome.error;
        profilesSaveLeftChanged = outcome.changed;
        profilesSaveUnconfirmed = outcome.unconfirmed;
        profilesSaveChangedFiles.clear();
        for (const auto& [file, kept] : outcome.notPutBack)
            profilesSaveChangedFiles.push_back(FileName(file));
        profilesSaveAdvice =
            outcome.foreign ? ForeignAdvice(outcome.found)
                            : SaveAdvice(outcome.failedErrno,
                                         outcome.failedPath.empty() ? PlayerProfileJournalPath() : outcome.failedPath);
        ReportProfilesSaveFailure(outcome.error);
        return false;
    }
    profilesSaveFailure.clear();
    profilesSaveLeftChanged = false;
    profilesSaveUnconfirmed = false;
    profilesSaveChangedFiles.clear();
    profilesSaveAdvice.clear();
    RestoredSavesWritten(restored);
    RemoveStrayTemporaries(folder, 0, 4);
    for (int slot = 0; slot < count; ++slot)
        NoteStoredTutorialStep(slot);
    return all;
}

void GameApp::LoadFivePlayerProfiles()
{
    profiles.clear();
    for (int i = 0; i < 5; ++i) {
        CreateDefaultProfile("");
        heldSlotFiles[i] = false;
        slotDamage[i].clear();
    }
    currentProfile = 0;
    // A save that was cut short ends first; when it cannot, each file is read as it was before it.
    // A demo played back reads the files as they are and changes nothing.
    if (!mPlayingDemo && EndUnfinishedProfileSave(nullptr))
        RemoveStrayTemporaries(PlayerProfileFolder(), 0, 4);
    for (int slot = 0; slot < 5; ++slot)
        LoadPlayerProfile(slot);
    ValidateProfileVersions();
    FindRestoredProfiles();
}

bool GameApp::LoadPlayerProfile(int slot)
{
    if (slot < 0 || size_t(slot) >= profiles.size())
        return false;
    const std::string path = PlayerProfilePath(slot);
    if (slot < 5)
        NoteKeptFiles(slot);
    // While a save that was cut short cannot be ended, its files are read as they were before it.
    const std::string source = plat::FileTransaction::Source(PlayerProfileJournalPath(), IsPlayerProfileSaveName, path);
    if (source.empty())
        return false;
    std::vector<uint8_t> bytes;
    std::string error;
    if (!plat::ReadWholeFile(source, &bytes, &error, plat::MaxFileSize(plat::FileKind::Profile))) {
        // A missing file is a free slot.
        if (errno != ENOENT)
            SetDamagedProfileAside(slot, errno == EFBIG ? "is too large" : "could not be read", error);
        return false;
    }
    // Read into a copy: a file that cannot be trusted changes nothing.
    PlayerProfile read = profiles[size_t(slot)];
    ProfileFit fit = ProfileFit::Whole;
    const bool current = DecodePlayerProfile(bytes.data(), bytes.size(), read, &fit);
    if (fit != ProfileFit::Whole || read.versionStamp != ProfileVersionStamp) {
        const char* reason = fit == ProfileFit::Short      ? "is cut short"
                             : fit == ProfileFit::Overlong ? "holds bytes past its end"
                                                           : "is no profile of this game";
        SetDamagedProfileAside(slot, reason, path + ": " + reason);
        return false;
    }
    profiles[size_t(slot)] = std::move(read);
    if (current)
        currentProfile = slot;
    NoteStoredTutorialStep(slot);
    ApplyHiddenAccount(profiles[size_t(slot)]);
    return true;
}

void GameApp::SetDamagedProfileAside(int slot, const std::string& reason, const std::string& detail)
{
    const std::string path = PlayerProfilePath(slot);
    std::string said = "The file " + FileName(path) + " " + reason;
    std::string logged = "The profile could not be read: " + detail;
    std::string kept, error;
    // A played demo changes nothing on disk (its saves are skipped as well).
    if (mPlayingDemo) {
        said += ".";
    } else if (plat::MoveAside(path, ".damaged", &kept, &error)) {
        heldSlotFiles[slot] = false;
        said += "; it is kept as " + FileName(kept) + ".";
        logged += "; kept as " + kept;
    } else {
        // Left where it is, and never written over.
        heldSlotFiles[slot] = true;
        said += "; it is left as it is.";
        logged += "; " + error;
    }
    const std::string backup = BackupNote(slot, profiles[size_t(slot)], {FileName(kept.empty() ? path : kept)});
    said += backup;
    if (backup.find("The last good save") != std::string::npos)
        logged += "; the last good save is " + path + ".bak";
    else if (!backup.empty())
        logged += "; the backup " + path + ".bak cannot be read either";
    if (slot < 5)
        slotDamage[slot] = said;
    LogScreenError(logged);
}

void GameApp::NoteKeptFiles(int slot)
{
    slotDamage[slot].clear();
    const std::vector<std::string> kept = KeptDamagedFiles(slot);
    if (kept.empty())
        return;
    const std::string path = PlayerProfilePath(slot);
    slotDamage[slot] = "An earlier file " + FileName(path) + " could not be read; it is kept as " + ListedWithAnd(kept) + "." +
                       BackupNote(slot, profiles[size_t(slot)], kept);
}

namespace {

std::string RestoredRecordPath(int slot) { return PlayerProfilePath(slot) + ".restored"; }

} // namespace

void GameApp::FindRestoredProfiles()
{
    for (int i = 0; i < 5; ++i) {
        restoredProfiles[i] = RestoredProfile();
        restoredSlot[i] = -1;
        restoredOnDisk[i] = 0;
        const std::string path = RestoredRecordPath(i);
        if (!SlotKeepsFiles(i)) {
            // Its files are gone, and with them the note: the backup follows the slot's saves again.
            if (!mPlayingDemo && plat::FileExists(path) && !plat::DeleteFile(path))
                LogScreenError("The record " + path + " could not be removed: " + std::strerror(errno));
            continue;
        }
        PlayerProfile backup;
        if (!SlotBackupProfile(i, &backup) || backup.name.empty())
            continue;
        RestoredProfile record;
        std::vector<uint8_t> bytes;
        const uint64_t saved = RestoredProfile::Fingerprint(backup);
        // A record of another backup (one replaced since) says nothing of this one.
        if (!plat::ReadWholeFile(path, &bytes, nullptr, RestoredProfile::kMaxFileSize) ||
            !RestoredProfile::Read(bytes, &record) || record.backup != saved)
            record = RestoredProfile{saved, {}};
        // The backup's profile is the one of its name, as it was or as its record knows it played
        // on: a record's fingerprint alone names no profile.
        for (size_t k = 0; k < profiles.size() && k < 5 && restoredSlot[i] < 0; ++k) {
            if (profiles[k].name != backup.name)
                continue;
            const uint64_t save = RestoredProfile::Fingerprint(profiles[k]);
            if (save != saved && !record.Holds(save))
                continue;
            restoredSlot[i] = int32_t(k);
            restoredOnDisk[i] = save;
            if (record.saves != std::vector<uint64_t>{save}) {
                record.saves = {save};
                std::string error;
                const std::string text = record.Text();
                if (!mPlayingDemo && !plat::ReplaceWholeFile(path, text.data(), text.size(), &error))
                    LogScreenError("The record of the profile brought back could not be written: " + error);
            }
        }
        restoredProfiles[i] = std::move(record);
    }
}

std::array<uint64_t, 5> GameApp::NoteRestoredSaves(int first, int last)
{
    std::array<uint64_t, 5> written{};
    for (int i = 0; i < 5; ++i) {
        const int k = restoredSlot[i];
        if (k < first || k > last || size_t(k) >= profiles.size() || (k < 5 && heldSlotFiles[k]))
            continue;
        written[size_t(i)] = RestoredProfile::Fingerprint(profiles[size_t(k)]);
        RestoredProfile& record = restoredProfiles[i];
        const std::vector<uint64_t> saves = written[size_t(i)] == restoredOnDisk[i]
                                                ? std::vector<uint64_t>{written[size_t(i)]}
                                                : std::vector<uint64_t>{restoredOnDisk[i], written[size_t(i)]};
        if (record.saves == saves)
            continue;
        record.saves = saves;
        // Written first: should this fail, the note only asks for the backup again.
        std::string error;
        const std::string text = record.Text();
        if (!plat::ReplaceWholeFile(RestoredRecordPath(i), text.data(), text.size(), &error))
            LogScreenError("The record of the profile brought back could not be written: " + error);
    }
    return written;
}

void GameApp::RestoredSavesWritten(const std::array<uint64_t, 5>& saves)
{
    for (int i = 0; i < 5; ++i)
        if (saves[size_t(i)] != 0)
            restoredOnDisk[i] = saves[size_t(i)];
}

bool GameApp::SlotFileFree(int slot) const
{
    std::string name = "?";
    const PlayerProfile like = size_t(slot) < profiles.size() ? profiles[size_t(slot)] : PlayerProfile();
    if (ReadsAsProfile(PlayerProfilePath(slot), like, &name))
        return name.empty();
    return errno == ENOENT;
}

bool GameApp::SlotBackupProfile(int slot, PlayerProfile* backup) const
{
    PlayerProfile read = size_t(slot) < profiles.size() ? profiles[size_t(slot)] : PlayerProfile();
    if (!ReadsAsProfile(PlayerProfilePath(slot) + ".bak", read, nullptr, &read))
        return false;
    *backup = std::move(read);
    return true;
}

bool GameApp::AnyProfileDamaged() const
{
    for (const std::string& damage : slotDamage)
        if (!damage.empty())
            return true;
    return false;
}

bool GameApp::SlotKeepsFiles(int slot) const
{
    if (slot < 0 || slot >= 5)
        return false;
    return heldSlotFiles[slot] || !slotDamage[slot].empty() || !KeptDamagedFiles(slot).empty();
}

void GameApp::DeleteProfile(int slot)
{
    const int count = int(std::min<size_t>(profiles.size(), 5));
    if (slot < 0 || slot >= count)
        return;
    // Where profiles may move: every slot but those that keep files.
    std::vector<int> places;
    for (int i = 0; i < count; ++i)
        if (i == slot || !SlotKeepsFiles(i))
            places.push_back(i);
    if (SlotKeepsFiles(slot))
        places = {slot};
    std::vector<PlayerProfile> moving;
    std::vector<int> from;
    for (int i : places)
        if (i != slot) {
            moving.push_back(std::move(profiles[size_t(i)]));
            from.push_back(i);
        }
    CreateDefaultProfile("");
    moving.push_back(std::move(profiles.back()));
    profiles.pop_back();
    from.push_back(-1);
    for (size_t k = 0; k < places.size(); ++k) {
        profiles[size_t(places[k])] = std::move(moving[k]);
        profiles[size_t(places[k])].slotIndex = places[k];
    }
    // A profile brought back goes where its profile goes (a slot that keeps files moves none);
    // deleted, it is brought back no more.
    for (int32_t& carrier : restoredSlot) {
        const auto moved = std::find(from.begin(), from.end(), carrier);
        if (carrier == slot)
            carrier = -1;
        else if (carrier >= 0 && moved != from.end())
            carrier = places[size_t(moved - from.begin())];
    }
    currentProfile = 0;
}

bool GameApp::AnyProfileNamed() const
{
    for (const PlayerProfile& profile : profiles)
        if (!profile.name.empty())
            return true;
    return false;
}

} // namespace Quor
