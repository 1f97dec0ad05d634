// GameApp: the five player profiles: new profiles on the game data, the start-up version check,
// and saving and loading the save files.
#include "game/shell/GameApp.h"

#include "app/Common.h"
#include "game/shell/ProfileFile.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Threads.h"

#include <algorithm>
#include <cerrno>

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

// Temporary files of slot saves that were cut short (".P<n>.dat.XXXXXX" and
// ".P<n>.dat.bak.XXXXXX", n from first to last, and the second names ".old" of the old files a
// save of several files keeps until all are in place) are never read; they go before the next
// save.
void RemoveStrayTemporaries(const std::string& folder, int first, int last)
{
    const std::string pattern = first == last ? StrFormat(".P%d.dat.*", first) : std::string(".P?.dat.*");
    for (const plat::FindData& stray : plat::FindFiles(folder + "/" + pattern)) {
        std::string name = stray.name;
        if (name.size() > 4 && name.compare(name.size() - 4, 4, ".old") == 0)
            name.resize(name.size() - 4);
        const bool temporary = name.size() == 14 || (name.size() == 18 && name.compare(7, 5, ".bak.") == 0);
        if (!stray.isDirectory && temporary && name[2] >= '0' + first && name[2] <= '0' + last)
            plat::DeleteFile(folder + "/" + stray.name);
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

// "A", "A and B", "A, B and C".
std::string Listed(const std::vector<std::string>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i)
        text += (i == 0 ? "" : i + 1 == names.size() ? " and " : ", ") + names[i];
    return text;
}

// Whether a file reads as a whole profile of this game, read over a copy of `like` as a slot's
// file is read; *name (when given) receives that profile's name. When it does not, errno is
// ENOENT only for a file that is not there.
bool ReadsAsProfile(const std::string& path, const PlayerProfile& like, std::string* name = nullptr)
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
           Listed(left) + ".";
}

// Whether the slot's profile goes to its backup too: a free slot leaves the backup of the
// profile it held (one deleted in the Profiles popup) as it was.
bool KeepsBackup(const PlayerProfile& profile) { return !profile.name.empty(); }

} // namespace

void GameApp::ReportProfileSaveFailure(const std::string& error)
{
    LogScreenError("The profile could not be saved: " + error);
    MsgBox("The profile could not be saved; its files keep their earlier contents.\n" + error, "Error",
           plat::MB_OK | plat::MB_ICONERROR);
}

void GameApp::ReportProfilesSaveFailure(const std::string& error)
{
    LogScreenError("The profiles could not be saved: " + error);
    MsgBox("The profiles could not be saved, so they are as they were: no profile file has changed.\n" + error,
           "Error", plat::MB_OK | plat::MB_ICONERROR);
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
    RemoveStrayTemporaries(folder, slot, slot);
    // The file and its backup together, or neither.
    std::string error;
    const std::string path = PlayerProfilePath(slot);
    plat::FileBatch batch;
    bool written = batch.Add(path, bytes.data(), bytes.size(), &error);
    if (written && KeepsBackup(profiles[size_t(slot)]) && !SlotKeepsFiles(slot))
        written = batch.Add(path + ".bak", bytes.data(), bytes.size(), &error);
    if (!written || !batch.Commit(&error)) {
        ReportProfileSaveFailure(error);
        return false;
    }
    NoteStoredTutorialStep(slot);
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
    const int32_t stored = currentProfile >= 0 && currentProfile < 5 ? storedTutorialSteps[currentProfile] : 0;
    if (stored != TutorialFinished)
        return;
    profile.tutorialStep = stored;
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
    RemoveStrayTemporaries(folder, 0, 4);
    // The five and their backups go to the disk together, all or none: a delete moves profiles
    // from file to file, so a file left behind while the others move would drop a profile from
    // every slot. After a crash each file is its old or its new self.
    plat::FileBatch batch;
    std::string error;
    bool written = true;
    std::vector<int> backups;
    for (int slot = 0; slot < count && written; ++slot) {
        if (IsHeldSlotFile(slot)) {
            all = false;
            continue;
        }
        std::vector<uint8_t> bytes = EncodePlayerProfile(profiles[size_t(slot)], slot == currentProfile);
        written = batch.Add(PlayerProfilePath(slot), bytes.data(), bytes.size(), &error);
        if (KeepsBackup(profiles[size_t(slot)]) && !SlotKeepsFiles(slot))
            backups.push_back(slot);
    }
    // The backups last: each holds the newest good save of its slot.
    for (size_t i = 0; i < backups.size() && written; ++i) {
        const int slot = backups[i];
        std::vector<uint8_t> bytes = EncodePlayerProfile(profiles[size_t(slot)], slot == currentProfile);
        written = batch.Add(PlayerProfilePath(slot) + ".bak", bytes.data(), bytes.size(), &error);
    }
    if (!written || !batch.Commit(&error)) {
        profilesSaveFailure = error;
        ReportProfilesSaveFailure(error);
        return false;
    }
    profilesSaveFailure.clear();
    for (int slot = 0; slot < count; ++slot)
        NoteStoredTutorialStep(slot);
    return all;
}

bool GameApp::LoadPlayerProfile(int slot)
{
    if (slot < 0 || size_t(slot) >= profiles.size())
        return false;
    const std::string path = PlayerProfilePath(slot);
    if (slot < 5)
        NoteKeptFiles(slot);
    std::vector<uint8_t> bytes;
    std::string error;
    if (!plat::ReadWholeFile(path, &bytes, &error, plat::MaxFileSize(plat::FileKind::Profile))) {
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
    slotDamage[slot] = "An earlier file " + FileName(path) + " could not be read; it is kept as " + Listed(kept) + "." +
                       BackupNote(slot, profiles[size_t(slot)], kept);
}

bool GameApp::SlotFileFree(int slot) const
{
    std::string name = "?";
    const PlayerProfile like = size_t(slot) < profiles.size() ? profiles[size_t(slot)] : PlayerProfile();
    if (ReadsAsProfile(PlayerProfilePath(slot), like, &name))
        return name.empty();
    return errno == ENOENT;
}

std::string GameApp::SlotBackupName(int slot) const
{
    std::string name;
    const PlayerProfile like = size_t(slot) < profiles.size() ? profiles[size_t(slot)] : PlayerProfile();
    if (!ReadsAsProfile(PlayerProfilePath(slot) + ".bak", like, &name))
        return std::string();
    return name;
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
    for (int i : places)
        if (i != slot)
            moving.push_back(std::move(profiles[size_t(i)]));
    CreateDefaultProfile("");
    moving.push_back(std::move(profiles.back()));
    profiles.pop_back();
    for (size_t k = 0; k < places.size(); ++k) {
        profiles[size_t(places[k])] = std::move(moving[k]);
        profiles[size_t(places[k])].slotIndex = places[k];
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
