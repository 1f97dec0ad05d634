// The journal of a commit of several files, and the commit and recovery that follow it.
//
// The journal, written whole before the commit makes any file, then added to:
//   "save journal 1\n"
//   per file: "file " <target> " " <temp> " " <aside> "\n", each field its length, ':' and bytes
//   "end\n"    every file is named: from here on the commit may have made them
//   "armed\n"  every new file and every kept old file is whole on the disk: files may be replaced
//   "done\n"   every file is in place: what is kept aside may go
// A line cut short (a crash while it was added) counts as not written.
#include "platform/FileTransaction.h"

#include "platform/DiskCalls.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

const char kHeader[] = "save journal 1\n";
constexpr size_t kMaxJournal = size_t(1) << 20;

std::string SystemReason(int err) { return std::strerror(err); }

std::string FolderOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void AddJournalField(std::string* text, const std::string& field)
{
    *text += std::to_string(field.size()) + ":" + field;
}

// One field at *at: its length, ':' and its bytes. False when the bytes end first (*cut) or the
// field is malformed.
bool ReadJournalField(const std::vector<uint8_t>& bytes, size_t* at, std::string* field, bool* cut)
{
    size_t length = 0;
    size_t digits = 0;
    size_t i = *at;
    for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
        if (++digits > 5)
            return false;
        length = length * 10 + size_t(bytes[i] - '0');
    }
    if (i == bytes.size()) {
        *cut = true;
        return false;
    }
    if (digits == 0 || bytes[i] != ':')
        return false;
    ++i;
    if (bytes.size() - i < length) {
        *cut = true;
        return false;
    }
    field->assign(reinterpret_cast<const char*>(bytes.data() + i), length);
    if (field->find('\0') != std::string::npos)
        return false;
    *at = i + length;
    return true;
}

// Whether the rest of the bytes from *at start with the line; *cut when they are a beginning of it.
bool ReadJournalLine(const std::vector<uint8_t>& bytes, size_t* at, const char* line, bool* cut)
{
    const size_t length = std::strlen(line);
    const size_t left = bytes.size() - *at;
    const size_t n = std::min(left, length);
    if (n > 0 && std::memcmp(bytes.data() + *at, line, n) != 0)
        return false;
    if (n < length) {
        *cut = true;
        return false;
    }
    *at += length;
    return true;
}

// A file a commit makes beside its target: in the target's folder, of the shape no other file
// takes, so that a journal that is not ours can make us remove nothing else.
bool MadeBesideTarget(const std::string& made, const std::string& target, const char* suffix)
{
    return !made.empty() && FolderOfPath(made) == FolderOfPath(target) && IsSideFileOf(NameOfPath(made), NameOfPath(target), suffix);
}

bool Present(const std::string& path, struct stat* st = nullptr)
{
    struct stat own;
    return lstat(path.c_str(), st ? st : &own) == 0;
}

bool ReadJournal(const std::string& journal, std::vector<uint8_t>* bytes, int* err)
{
    if (ReadWholeFile(journal, bytes, nullptr, int64_t(kMaxJournal)))
        return true;
    *err = errno;
    return false;
}

// How far a line added to the journal got.
enum class Added { No, Written, OnDisk };

// Adds a line to the journal and waits until the disk has it; errno says why when it is not
// OnDisk. A line Written reads back as written, though a crash may yet lose it.
Added AppendToJournal(const std::string& journal, const char* line)
{
    DiskCalls& disk = DiskCalls::Current();
    const int fd = disk.Open(journal.c_str(), O_WRONLY | O_APPEND, 0);
    if (fd < 0)
        return Added::No;
    Added added = Added::No;
    if (WriteAllBytes(fd, line, std::strlen(line)))
        added = disk.Flush(fd) == 0 ? Added::OnDisk : Added::Written;
    const int err = errno;
    if (disk.Close(fd) != 0 && added == Added::OnDisk)
        added = Added::Written;
    else
        errno = err;
    return added;
}

// The folders of the entries' targets and of the journal, each once.
std::vector<std::string> JournalFolders(const std::vector<FileTransaction::Entry>& entries, const std::string& journal)
{
    std::vector<std::string> folders{FolderOfPath(journal)};
    for (const FileTransaction::Entry& e : entries)
        if (std::find(folders.begin(), folders.end(), FolderOfPath(e.target)) == folders.end())
            folders.push_back(FolderOfPath(e.target));
    return folders;
}

bool FlushJournalFolders(const std::vector<std::string>& folders, int* err)
{
    for (const std::string& folder : folders) {
        if (DiskCalls::Current().FlushFolder(folder.c_str()) != 0) {
            *err = errno;
            return false;
        }
    }
    return true;
}

// Removes a file the commit made, when it is there; false with errno when it stays.
bool RemoveMadeFile(const std::string& path)
{
    struct stat st;
    if (path.empty() || !Present(path, &st))
        return true;
    if (S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return DiskCalls::Current().Remove(path.c_str()) == 0;
}

// Puts a file's old contents back from the file that kept them; a file that had none goes. True
// when the file is as it was before the commit (or was never touched).
bool PutBackOld(const FileTransaction::Entry& e)
{
    DiskCalls& disk = DiskCalls::Current();
    struct stat kept, now;
    if (e.aside.empty()) {
        if (!Present(e.target, &now) || S_ISDIR(now.st_mode))
            return true;
        return disk.Remove(e.target.c_str()) == 0;
    }
    if (!Present(e.aside, &kept))
        return true; // put back already
    // A second name of the file still in place: the file was never replaced.
    if (Present(e.target, &now) && now.st_dev == kept.st_dev && now.st_ino == kept.st_ino)
        return disk.Remove(e.aside.c_str()) == 0;
    return disk.Rename(e.aside.c_str(), e.target.c_str()) == 0;
}

// "a", "a and b", "a, b and c".
std::string ListedPaths(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

// Who owns a file, as the player reads it.
std::string OwnerOf(const struct stat& st)
{
    return "user " + std::to_string(st.st_uid);
}

// Copies a plain file's bytes to a new file (flushed by the caller's step 4 alike: here, before
// it returns); false with errno and *why naming the file and the real cause.
bool CopyOldFile(const std::string& from, const std::string& to, std::string* why)
{
    DiskCalls& disk = DiskCalls::Current();
    struct stat st;
    if (lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno ? errno : EINVAL;
        *why = "cannot keep the old contents of " + from + " (no plain file)";
        errno = err;
        return false;
    }
    const int in = disk.Open(from.c_str(), O_RDONLY, 0);
    if (in < 0) {
        const int err = errno;
        *why = "cannot read " + from;
        if ((err == EACCES || err == EPERM) && st.st_uid != geteuid())
            *why += ", which belongs to " + OwnerOf(st) + " and does not let you read it";
        errno = err;
        return false;
    }
    const int out = disk.Open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (out < 0) {
        const int err = errno;
        disk.Close(in);
        *why = "cannot create a file beside " + from;
        errno = err;
        return false;
    }
    bool ok = true;
    int err = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = disk.Read(in, buffer.data(), buffer.size());
        if (n < 0) {
            err = errno;
            *why = "cannot read " + from;
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (!WriteAllBytes(out, buffer.data(), size_t(n))) {
            err = errno;
            *why = "cannot copy " + from;
            ok = false;
            break;
        }
    }
    disk.Close(in);
    if (ok && disk.Flush(out) != 0) {
        err = errno;
        *why = "cannot copy " + from;
        ok = false;
    }
    if (disk.Close(out) != 0 && ok) {
        err = errno;
        *why = "cannot copy " + from;
        ok = false;
    }
    if (!ok) {
        disk.Remove(to.c_str());
        errno = err;
    }
    return ok;
}

} // namespace

FileTransaction::FileTransaction(std::string journal, OwnFiles own) : mJournal(std::move(journal)), mOwn(std::move(own)) {}

void FileTransaction::Add(const std::string& path, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mPending.push_back({path, std::vector<uint8_t>(bytes, bytes + size)});
}

FileTransaction::Stage FileTransaction::Parse(const std::vector<uint8_t>& bytes, const std::string& /*folder*/,
                                              const OwnFiles& /*own*/, std::vector<Entry>* entries)
{
    entries->clear();
    size_t at = 0;
    bool cut = false;
    if (!ReadJournalLine(bytes, &at, kHeader, &cut))
        return cut ? Stage::Planned : Stage::Foreign;
    for (;;) {
        if (ReadJournalLine(bytes, &at, "end\n", &cut))
            break;
        if (cut || at == bytes.size())
            return Stage::Planned;
        if (!ReadJournalLine(bytes, &at, "file ", &cut))
            return cut ? Stage::Planned : Stage::Foreign;
        Entry e;
        std::string* fields[] = {&e.target, &e.temp, &e.aside};
        for (size_t f = 0; f < 3; ++f) {
            if (!ReadJournalField(bytes, &at, fields[f], &cut))
                return cut ? Stage::Planned : Stage::Foreign;
            if (at == bytes.size())
                return Stage::Planned;
            if (bytes[at++] != (f == 2 ? '\n' : ' '))
                return Stage::Foreign;
        }
        if (e.target.empty() || e.target.back() == '/' || !MadeBesideTarget(e.temp, e.target, kNewSuffix) ||
            (!e.aside.empty() && !MadeBesideTarget(e.aside, e.target, kKeptSuffix)))
            return Stage::Foreign;
        entries->push_back(std::move(e));
    }
    Stage stage = Stage::Begun;
    if (ReadJournalLine(bytes, &at, "armed\n", &cut)) {
        stage = Stage::Armed;
        if (ReadJournalLine(bytes, &at, "done\n", &cut))
            stage = Stage::Done;
    }
    // Only a line cut short may follow.
    if (at != bytes.size() && !cut)
        return Stage::Foreign;
    return stage;
}

FileTransaction::Recovery FileTransaction::Recover(const std::string& journal, const OwnFiles& own)
{
    Recovery r;
    if (!Present(journal))
        return r;
    std::vector<uint8_t> bytes;
    int err = 0;
    if (!ReadJournal(journal, &bytes, &err)) {
        r.whole = false;
        r.error = "cannot read " + journal + ", the record of an earlier save: " + SystemReason(err);
        return r;
    }
    std::vector<Entry> entries;
    const Stage stage = Parse(bytes, FolderOfPath(journal), own, &entries);
    if (stage == Stage::Foreign) {
        r.whole = false;
        r.error = journal + " is in the way of the saves' record: it is no record this game wrote; move it away";
        return r;
    }
    DiskCalls& disk = DiskCalls::Current();
    std::vector<std::string> failures;
    if (stage == Stage::Armed) {
        // Cut short while files were replaced: every old file comes back.
        for (const Entry& e : entries) {
            if (!PutBackOld(e)) {
                failures.push_back("cannot put back " + e.target + " from " +
                                   (e.aside.empty() ? std::string("nothing") : e.aside) + ": " + SystemReason(errno));
                r.changed.push_back(e.target);
            }
        }
        r.undid = failures.empty();
    }
    // What the commit made and no longer needs: its new bytes, and (before it replaced a file or
    // once it had replaced all) the old contents it kept.
    if (stage != Stage::Planned) {
        for (const Entry& e : entries) {
            if (!RemoveMadeFile(e.temp))
                failures.push_back("cannot remove " + e.temp + ": " + SystemReason(errno));
            if (stage != Stage::Armed && !RemoveMadeFile(e.aside))
                failures.push_back("cannot remove " + e.aside + ": " + SystemReason(errno));
        }
    }
    // The journal goes last, once what it names is settled on the disk.
    if (failures.empty() && !FlushJournalFolders(JournalFolders(entries, journal), &err))
        failures.push_back("cannot settle the folder of " + journal + ": " + SystemReason(err));
    if (failures.empty() && disk.Remove(journal.c_str()) != 0)
        failures.push_back("cannot remove " + journal + ": " + SystemReason(errno));
    if (!failures.empty()) {
        r.whole = false;
        r.undid = false;
        r.error = "an earlier save that was cut short cannot be ended: " + ListedPaths(failures);
        return r;
    }
    disk.FlushFolder(FolderOfPath(journal).c_str());
    return r;
}

std::string FileTransaction::Source(const std::string& journal, const OwnFiles& own, const std::string& path)
{
    std::string target;
    if (!ReplacedFile(path, &target))
        return path;
    std::vector<uint8_t> bytes;
    int err = 0;
    if (!Present(journal) || !ReadJournal(journal, &bytes, &err))
        return path;
    std::vector<Entry> entries;
    if (Parse(bytes, FolderOfPath(journal), own, &entries) != Stage::Armed)
        return path;
    for (const Entry& e : entries) {
        if (e.target != target)
            continue;
        if (e.aside.empty())
            return std::string();
        return Present(e.aside) ? e.aside : path;
    }
    return path;
}

FileTransaction::Outcome FileTransaction::Commit()
{
    Outcome out;
    DiskCalls& disk = DiskCalls::Current();
    std::vector<Pending> pending = std::move(mPending);
    mPending.clear();

    const Recovery earlier = Recover(mJournal, mOwn);
    if (!earlier.whole) {
        out.error = earlier.error;
        out.failedErrno = EBUSY;
        out.changed = !earlier.changed.empty();
        for (const std::string& file : earlier.changed)
            out.notPutBack.push_back({file, std::string()});
        return out;
    }

    // Per file: its names, and how far it got.
    struct Step {
        Entry e;
        int fd = -1;        // the new bytes, open
        bool made = false;  // the new bytes' file exists
        bool kept = false;  // the old contents' file exists
        bool placed = false; // the new bytes are in place
    };
    std::vector<Step> steps(pending.size());
    auto fail = [&](size_t i, const std::string& what, int err) {
        out.error = what + ": " + SystemReason(err);
        out.failedPath = i < pending.size() ? pending[i].path : std::string();
        out.failedErrno = err;
    };
    // Before any file is replaced: removes what was made, then the journal once nothing it names
    // is left (a recovery ends it otherwise).
    auto removeMade = [&] {
        bool all = true;
        for (Step& s : steps) {
            if (s.fd >= 0)
                disk.Close(s.fd);
            s.fd = -1;
            // Every name the journal gives may be there: a file made in part is the commit's too.
            if (!RemoveMadeFile(s.e.temp) || !RemoveMadeFile(s.e.aside))
                all = false;
        }
        if (all)
            disk.Remove(mJournal.c_str());
    };

    // The plan: beside each file, a name for its new bytes and one for its old contents.
    std::vector<Entry> entries;
    for (size_t i = 0; i < pending.size(); ++i) {
        Entry& e = steps[i].e;
        if (!ReplacedFile(pending[i].path, &e.target)) {
            fail(i, "cannot write " + pending[i].path + " through its link", errno);
            return out;
        }
        struct stat st;
        if (e.target.empty() || e.target.back() == '/' || (Present(e.target, &st) && S_ISDIR(st.st_mode))) {
            fail(i, "cannot write " + pending[i].path, EISDIR);
            return out;
        }
        e.temp = SideFileName(e.target, kNewSuffix);
        if (Present(e.target))
            e.aside = SideFileName(e.target, kKeptSuffix);
        entries.push_back(e);
    }

    // 1. The journal names every file the commit will make, before it makes any.
    std::string journal = kHeader;
    for (const Entry& e : entries) {
        journal += "file ";
        AddJournalField(&journal, e.target);
        journal += ' ';
        AddJournalField(&journal, e.temp);
        journal += ' ';
        AddJournalField(&journal, e.aside);
        journal += '\n';
    }
    journal += "end\n";
    {
        const int fd = disk.Open(mJournal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            fail(pending.size(), "cannot write " + mJournal, errno);
            return out;
        }
        bool ok = WriteAllBytes(fd, journal.data(), journal.size()) && disk.Flush(fd) == 0;
        int err = errno;
        if (disk.Close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok && disk.FlushFolder(FolderOfPath(mJournal).c_str()) != 0) {
            ok = false;
            err = errno;
        }
        if (!ok) {
            fail(pending.size(), "cannot write " + mJournal, err);
            disk.Remove(mJournal.c_str());
            return out;
        }
    }

    // 2. The new bytes, each beside its file.
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        s.fd = disk.Open(s.e.temp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        if (s.fd < 0) {
            fail(i, "cannot create a file beside " + pending[i].path, errno);
            removeMade();
            return out;
        }
        s.made = true;
        const std::vector<uint8_t>& bytes = pending[i].bytes;
        if (!WriteAllBytes(s.fd, bytes.data(), bytes.size()) || !KeepMode(s.fd, s.e.target)) {
            fail(i, "cannot write " + pending[i].path, errno);
            removeMade();
            return out;
        }
    }
    // 3. The old contents kept aside: a second name of each old file, or a copy where the folder
    // or the file's owner refuses one.
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        if (s.e.aside.empty())
            continue;
        if (disk.Link(s.e.target.c_str(), s.e.aside.c_str()) == 0) {
            s.kept = true;
            continue;
        }
        std::string why;
        s.kept = CopyOldFile(s.e.target, s.e.aside, &why);
        if (!s.kept) {
            fail(i, why, errno);
            removeMade();
            return out;
        }
    }
    // 4. All of it on the disk, and only then may files be replaced.
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        const int fd = s.fd;
        s.fd = -1;
        const bool flushed = disk.Flush(fd) == 0;
        const int err = errno;
        if (disk.Close(fd) != 0 || !flushed) {
            fail(i, "cannot write " + pending[i].path, flushed ? errno : err);
            removeMade();
            return out;
        }
    }
    const std::vector<std::string> folders = JournalFolders(entries, mJournal);
    int err = 0;
    if (!FlushJournalFolders(folders, &err) || AppendToJournal(mJournal, "armed\n") != Added::OnDisk) {
        fail(pending.size(), "cannot write " + mJournal, err ? err : errno);
        removeMade();
        return out;
    }

    // 5. Each file in place.
    size_t failed = steps.size();
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        if (disk.Rename(s.e.temp.c_str(), s.e.target.c_str()) != 0) {
            fail(i, "cannot write " + pending[i].path, errno);
            failed = i;
            break;
        }
        s.placed = true;
        s.made = false;
        out.changed = true;
    }
    if (failed == steps.size() && !FlushJournalFolders(folders, &err)) {
        fail(0, "cannot write " + pending[0].path, err);
        failed = 0;
    }
    // 6. The commit holds once the journal says so (a disk that cannot confirm it may yet lose
    // the line in a crash: the recovery then finds every file put in place and puts the old
    // ones back, which is whole too); a failure before that puts every file back.
    if (failed == steps.size() && AppendToJournal(mJournal, "done\n") == Added::No) {
        fail(pending.size(), "cannot write " + mJournal, errno);
        failed = 0;
    }
    if (failed < steps.size()) {
        std::vector<std::string> left;
        for (size_t i = steps.size(); i-- > 0;) {
            Step& s = steps[i];
            if (!s.placed)
                continue;
            if (PutBackOld(s.e)) {
                s.placed = false;
                s.kept = false;
                continue;
            }
            out.notPutBack.push_back({pending[i].path, s.e.aside});
            left.push_back(pending[i].path + " (" + SystemReason(errno) +
                           (s.e.aside.empty() ? std::string("; a new file")
                                              : "; its earlier contents are kept in " + s.e.aside) +
                           ")");
        }
        if (left.empty()) {
            out.changed = false;
            // Nothing replaced any more: the rest of what was made goes, and the journal with it.
            bool settled = FlushJournalFolders(folders, &err);
            if (settled)
                removeMade();
            return out;
        }
        // Files that could not come back keep the journal and every file it names, so that the
        // next recovery puts them back.
        std::reverse(out.notPutBack.begin(), out.notPutBack.end());
        out.error += "; and " + ListedPaths(left) + " could not be put back until the next start or save";
        return out;
    }
    out.saved = true;
    // What was kept aside goes; the journal last. What stays is ended by the next recovery.
    bool all = true;
    for (Step& s : steps)
        if (s.kept && disk.Remove(s.e.aside.c_str()) != 0 && errno != ENOENT)
            all = false;
    if (all)
        disk.Remove(mJournal.c_str());
    disk.FlushFolder(FolderOfPath(mJournal).c_str());
    return out;
}

} // namespace plat
