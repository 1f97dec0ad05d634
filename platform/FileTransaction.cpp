// The record of a commit of several files, and the commit and recovery that follow it.
//
// The record, written whole and flushed before the commit makes any file, then added to; each
// line ends in " ~" and the CRC-32 of what comes before, in eight hex digits:
//   "save record 3"
//   per file: "file " <target> " " <temp> " " <aside> " " <new sum> " " <old sum>, each field its
//             length, ':' and its bytes: the names are plain names of the record's folder (no
//             '/'), the sums "<size>-<FNV-1a, 16 hex digits>" of the new bytes and of the old
//             contents; an empty aside and old sum: the file had no old contents
//   "end"      every file is named: from here on the commit may have made them
//   "armed"    every new file and every kept old file is whole on the disk: files may be replaced
//   "done"     every file is in place: what is kept aside may go
// A last line that is torn or damaged (a crash while it was added; zeros where a file system
// kept the new size but not the bytes) counts as not written; damage with a good line after it
// is no record of ours. The older kinds wrote down no bytes: "save record 2" (the same without the
// sums) and "save journal 1" (whole paths, no line sums, read only when every path is in the
// record's own folder). The recovery acts on a file only when it holds what the record wrote down
// for it; of an older record's files, only on those changed since its last line.
#include "platform/FileTransaction.h"

#include "platform/DiskCalls.h"
#include "platform/Files.h"
#include "platform/SideFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

const char kHeader[] = "save record 3";
const char kUnsummedHeader[] = "save record 2";
const char kOldHeader[] = "save journal 1\n";
constexpr size_t kMaxRecord = size_t(1) << 20;
// How long a commit or recovery waits for another program that holds the folder's lock (another
// copy's save, or a tool that locks the folder, such as a backup).
constexpr int kLockWaitMs = 5000;

std::string SystemReason(int err) { return std::strerror(err); }

// "a", "a and b", "a, b and c".
std::string Listed(const std::vector<std::string>& items)
{
    std::string text;
    for (size_t i = 0; i < items.size(); ++i)
        text += (i == 0 ? "" : i + 1 == items.size() ? " and " : ", ") + items[i];
    return text;
}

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

uint32_t Crc32(const std::string& text)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        crc ^= c;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

std::string SummedLine(const std::string& text)
{
    static const char kHex[] = "0123456789abcdef";
    const uint32_t crc = Crc32(text);
    std::string line = text + " ~";
    for (int shift = 28; shift >= 0; shift -= 4)
        line += kHex[(crc >> shift) & 0xF];
    return line + "\n";
}

// The text of a line (without its '\n') whose sum holds; false when it does not.
bool CheckedLine(const std::string& line, std::string* text)
{
    if (line.size() < 10 || line.compare(line.size() - 10, 2, " ~") != 0)
        return false;
    *text = line.substr(0, line.size() - 10);
    return SummedLine(*text) == line + "\n";
}

// One field at *at: its length, ':' and its bytes. False when the text ends first or the field
// is malformed.
bool ReadField(const std::string& text, size_t* at, std::string* field)
{
    size_t length = 0;
    size_t digits = 0;
    size_t i = *at;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        if (++digits > 5)
            return false;
        length = length * 10 + size_t(text[i] - '0');
    }
    if (digits == 0 || i == text.size() || text[i] != ':' || text.size() - i - 1 < length)
        return false;
    *field = text.substr(i + 1, length);
    *at = i + 1 + length;
    return field->find('\0') == std::string::npos;
}

uint64_t Fnv1a(uint64_t hash, const unsigned char* data, size_t size)
{
    for (size_t i = 0; i < size; ++i) {
        hash ^= data[i];
        hash *= 1099511628211ull;
    }
    return hash;
}
constexpr uint64_t kFnvStart = 14695981039346656037ull;

std::string SumText(uint64_t size, uint64_t hash)
{
    static const char kHex[] = "0123456789abcdef";
    std::string text = std::to_string(size) + "-";
    for (int shift = 60; shift >= 0; shift -= 4)
        text += kHex[(hash >> shift) & 0xF];
    return text;
}

// Whether a field has the shape of a sum; *size receives its size.
bool IsSum(const std::string& field, uint64_t* size = nullptr)
{
    const size_t dash = field.find('-');
    if (dash == std::string::npos || dash == 0 || dash > 15 || field.size() != dash + 17)
        return false;
    uint64_t n = 0;
    for (size_t i = 0; i < dash; ++i) {
        if (field[i] < '0' || field[i] > '9')
            return false;
        n = n * 10 + uint64_t(field[i] - '0');
    }
    for (size_t i = dash + 1; i < field.size(); ++i)
        if (!((field[i] >= '0' && field[i] <= '9') || (field[i] >= 'a' && field[i] <= 'f')))
            return false;
    if (size)
        *size = n;
    return true;
}

// The sum of a plain file's bytes (no link followed, no pipe waited on); false with errno.
bool SumOfFile(const std::string& path, std::string* sum)
{
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = errno;
        close(fd);
        errno = S_ISREG(st.st_mode) ? err : EINVAL;
        return false;
    }
    uint64_t hash = kFnvStart, size = 0;
    unsigned char buffer[1 << 14];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof(buffer));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int err = errno;
            close(fd);
            errno = err;
            return false;
        }
        if (n == 0)
            break;
        hash = Fnv1a(hash, buffer, size_t(n));
        size += uint64_t(n);
    }
    close(fd);
    *sum = SumText(size, hash);
    return true;
}

// Whether a file holds the bytes of that sum.
bool HoldsSum(const std::string& path, const std::string& sum)
{
    std::string now;
    return SumOfFile(path, &now) && now == sum;
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos;
}

// The file name of a path as its caller wrote it (either slash divides).
std::string AskedName(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return NameOfPath(path);
}

bool SameNameButCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether a name has the shape of a file a commit makes beside some file, with that suffix.
bool IsSideShape(const std::string& name, const char* suffix)
{
    const size_t tail = 7 + std::strlen(suffix); // ".XXXXXX" and the suffix
    if (name.size() < 2 + tail || name[0] != '.' || name.find('/') != std::string::npos)
        return false;
    return IsSideFileOf(name, name.substr(1, name.size() - 1 - tail), suffix);
}

// An entry a record of ours can hold: a file of the save's own, and beside the file it leads to
// only files of the shape no other file takes, so that a record that is not ours can make us
// touch nothing else.
bool Acceptable(const FileTransaction::Entry& e, const FileTransaction::OwnFiles& own,
                const std::vector<FileTransaction::Entry>& earlier)
{
    if (!IsPlainName(e.target) || !own || !own(e.target) || !IsSideShape(e.temp, kNewSuffix) ||
        (!e.aside.empty() && !IsSideShape(e.aside, kKeptSuffix)))
        return false;
    // Sums: both or neither (an older record), and one of the old contents exactly when kept.
    if (!e.newSum.empty() || !e.oldSum.empty())
        if (!IsSum(e.newSum) || e.aside.empty() != e.oldSum.empty() || (!e.oldSum.empty() && !IsSum(e.oldSum)))
            return false;
    return std::none_of(earlier.begin(), earlier.end(),
                        [&](const FileTransaction::Entry& o) { return o.target == e.target; });
}

// The older kind of record: whole paths, no sums, a line cut short counts as not written.
FileTransaction::Stage ParseOld(const std::string& text, const std::string& folder,
                                const FileTransaction::OwnFiles& own, std::vector<FileTransaction::Entry>* entries)
{
    using Stage = FileTransaction::Stage;
    // Whether the rest from *at starts with `line`; *cut when it is a beginning of it.
    auto starts = [&](size_t* at, const char* line, bool* cut) {
        const size_t length = std::strlen(line);
        const size_t n = std::min(text.size() - *at, length);
        if (text.compare(*at, n, line, n) != 0)
            return false;
        if (n < length) {
            *cut = true;
            return false;
        }
        *at += length;
        return true;
    };
    size_t at = 0;
    bool cut = false;
    if (!starts(&at, kOldHeader, &cut))
        return cut ? Stage::Planned : Stage::Foreign;
    for (;;) {
        if (starts(&at, "end\n", &cut))
            break;
        if (cut || at == text.size())
            return Stage::Planned;
        if (!starts(&at, "file ", &cut))
            return cut ? Stage::Planned : Stage::Foreign;
        const size_t lineEnd = text.find('\n', at);
        if (lineEnd == std::string::npos)
            return Stage::Planned;
        const std::string line = text.substr(at, lineEnd - at);
        at = lineEnd + 1;
        std::string paths[3];
        size_t i = 0;
        for (size_t f = 0; f < 3; ++f) {
            if (!ReadField(line, &i, &paths[f]) || (f < 2 && (i == line.size() || line[i++] != ' ')))
                return Stage::Foreign;
        }
        if (i != line.size())
            return Stage::Foreign;
        // Only paths of the record's own folder: a record moved or copied elsewhere names files
        // that are not beside it, and is left alone.
        for (const std::string& path : paths)
            if (!path.empty() && (path.rfind('/') == std::string::npos || FolderOfPath(path) != folder))
                return Stage::Foreign;
        FileTransaction::Entry e{NameOfPath(paths[0]), NameOfPath(paths[1]), NameOfPath(paths[2]), {}, {}};
        if (!Acceptable(e, own, *entries))
            return Stage::Foreign;
        entries->push_back(std::move(e));
    }
    Stage stage = Stage::Begun;
    if (starts(&at, "armed\n", &cut)) {
        stage = Stage::Armed;
        if (starts(&at, "done\n", &cut))
            stage = Stage::Done;
    }
    return at != text.size() && !cut ? Stage::Foreign : stage;
}

bool Present(const std::string& path, struct stat* st = nullptr)
{
    struct stat own;
    return lstat(path.c_str(), st ? st : &own) == 0;
}

bool SameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// What is at a path, in a player's words, when it is nothing a record could be.
std::string Described(const struct stat& st, const std::string& path)
{
    if (S_ISDIR(st.st_mode))
        return "a folder";
    if (S_ISFIFO(st.st_mode))
        return "a named pipe";
    if (S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode))
        return "a device";
    if (S_ISSOCK(st.st_mode))
        return "a socket";
    if (S_ISLNK(st.st_mode)) {
        struct stat target;
        if (stat(path.c_str(), &target) != 0)
            return "a link that leads nowhere";
        return S_ISLNK(target.st_mode) || S_ISREG(target.st_mode) ? "a link to a file"
                                                                   : "a link to " + Described(target, path);
    }
    const int64_t mb = int64_t(st.st_size) >> 20;
    return mb > 0 ? "a file of " + std::to_string(mb) + " MB"
                  : "a file of " + std::to_string((int64_t(st.st_size) + 1023) >> 10) + " KB";
}

// The folder's entries on the disk: *err set when they are not.
bool FlushFolderOf(const std::string& folder, int* err)
{
    if (SideFiles::FlushFolder(folder))
        return true;
    if (err)
        *err = errno;
    return false;
}

// The folders whose entries a commit or recovery changes: the record's, and each folder a file's
// link leads to (its new bytes, its kept second name and its rename are made beside the file
// itself, on that folder's file system). Each once, however it is reached.
std::vector<std::string> FoldersOf(const std::string& folder, const std::vector<std::string>& targets)
{
    std::vector<std::string> folders;
    std::vector<std::pair<dev_t, ino_t>> seen;
    auto add = [&](const std::string& f) {
        struct stat st;
        if (stat(f.c_str(), &st) == 0) {
            const std::pair<dev_t, ino_t> id{st.st_dev, st.st_ino};
            if (std::find(seen.begin(), seen.end(), id) != seen.end())
                return;
            seen.push_back(id);
        } else if (std::find(folders.begin(), folders.end(), f) != folders.end()) {
            return;
        }
        folders.push_back(f);
    };
    add(folder);
    for (const std::string& target : targets)
        add(FolderOfPath(target));
    return folders;
}

// Every folder's entries on the disk: *err set from the first that are not, and *failed (when
// given) to that folder.
bool FlushFoldersOf(const std::vector<std::string>& folders, int* err, std::string* failed = nullptr)
{
    for (const std::string& folder : folders) {
        if (!FlushFolderOf(folder, err)) {
            if (failed)
                *failed = folder;
            return false;
        }
    }
    return true;
}

// How far a line added to the record got.
enum class Added { No, Written, OnDisk };

// Adds a line to the record and waits until the disk has it; errno says why when it is not
// OnDisk. A line Written may be read back, though a crash may yet lose it.
Added AppendToRecord(const std::string& record, const std::string& line)
{
    DiskCalls& disk = DiskCalls::Current();
    const int fd = disk.Open(record.c_str(), O_WRONLY | O_APPEND | O_NOFOLLOW, 0);
    if (fd < 0)
        return Added::No;
    const std::string summed = SummedLine(line);
    // A write that fails wrote nothing of its own; one that wrote a part left a line cut short,
    // which reads as not written, though a later write might yet complete it.
    Added added = Added::No;
    size_t written = 0;
    while (written < summed.size()) {
        const ssize_t n = disk.Write(fd, summed.data() + written, summed.size() - written);
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            break;
        }
        written += size_t(n);
    }
    if (written == summed.size())
        added = disk.Flush(fd) == 0 ? Added::OnDisk : Added::Written;
    else if (written > 0)
        added = Added::Written;
    const int err = errno;
    if (disk.Close(fd) != 0 && added == Added::OnDisk)
        added = Added::Written;
    else
        errno = err;
    return added;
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

// An entry's files as paths: the file its name in the record's folder leads to (a symbolic link
// is written through, as WriteWholeFile does), and the files beside that one. False when the
// names beside it are not of that file's side files (the record is then no record of ours).
struct Paths {
    std::string target, temp, aside;
};
bool PathsOf(const std::string& folder, const FileTransaction::Entry& e, Paths* p)
{
    std::string target;
    if (!SideFiles::ReplacedFile(folder + "/" + e.target, &target))
        return false;
    const std::string name = NameOfPath(target);
    if (!IsSideFileOf(e.temp, name, kNewSuffix) || (!e.aside.empty() && !IsSideFileOf(e.aside, name, kKeptSuffix)))
        return false;
    const std::string at = FolderOfPath(target) + "/";
    *p = {target, at + e.temp, e.aside.empty() ? std::string() : at + e.aside};
    return true;
}

// What stops a recovery, said once for each step and reason, with the names the files have in
// the record's folder: "cannot put back the earlier contents of P0.dat and P1.dat: Permission
// denied".
class RecoveryFailures {
public:
    static constexpr const char* kPutBack = "cannot put back the earlier contents of %";
    static constexpr const char* kRemoveMade = "cannot remove %, made by that save";
    static constexpr const char* kTidyKept = "cannot tidy away the files kept beside %";
    static constexpr const char* kTidyNew = "cannot tidy away the new files made beside %";
    static constexpr const char* kSettle = "cannot settle the files in the folder";
    static constexpr const char* kRemoveRecord = "cannot remove the record %";
    // Files left as they are (no call failed): their bytes are not the ones the record names.
    static constexpr const char* kNotWritten = "kept % as found: not the bytes that save wrote";
    static constexpr const char* kNotKept = "kept the copy beside % as found: not the bytes that save kept";
    static bool Refused(const char* step) { return step == kNotWritten || step == kNotKept; }

    void Add(const char* step, const std::string& name, int err)
    {
        if (Refused(step))
            err = 0;
        mRefused = mRefused || Refused(step);
        if (mGroups.empty())
            mCause = err;
        for (Group& g : mGroups) {
            if (g.step == step && g.err == err) {
                if (!name.empty())
                    g.names.push_back(name);
                return;
            }
        }
        mGroups.push_back({step, err, name.empty() ? std::vector<std::string>() : std::vector<std::string>{name}});
    }
    bool Empty() const { return mGroups.empty(); }
    bool AnyRefused() const { return mRefused; }
    int Cause() const { return mCause; }
    std::string Text() const
    {
        std::string text;
        for (const Group& g : mGroups) {
            std::string said = g.step;
            const size_t at = said.find('%');
            if (at != std::string::npos)
                said.replace(at, 1, Listed(g.names));
            text += (text.empty() ? "" : "; ") + said + (g.err != 0 ? ": " + SystemReason(g.err) : std::string());
        }
        return text;
    }

private:
    struct Group {
        const char* step;
        int err;
        std::vector<std::string> names;
    };
    std::vector<Group> mGroups;
    int mCause = 0;
    bool mRefused = false;
};

// What a recovery knows of the files of an entry it read: the sums the record wrote down, or,
// for a record of an older kind, the time of its last line (every file the commit put in place
// changed no earlier than that).
struct Witness {
    const FileTransaction::Entry* e = nullptr;
    struct timespec since {};

    bool Summed() const { return !e->newSum.empty(); }
    bool ChangedSince(const std::string& path) const
    {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return false;
        return st.st_ctim.tv_sec != since.tv_sec ? st.st_ctim.tv_sec > since.tv_sec
                                                 : st.st_ctim.tv_nsec >= since.tv_nsec;
    }
    // Whether the file at the target is one that commit made there.
    bool MadeThere(const std::string& target) const
    {
        return Summed() ? HoldsSum(target, e->newSum) : ChangedSince(target);
    }
    // Whether a side file the commit made may go: whole (`sum`), or, while the commit was still
    // writing (not `whole`), no longer than the bytes it was to get. An older record's side
    // files have only their names.
    bool MadeSide(const std::string& path, const std::string& sum, bool whole) const
    {
        if (!Summed())
            return true;
        if (whole)
            return HoldsSum(path, sum);
        uint64_t size = 0;
        struct stat st;
        return IsSum(sum, &size) && lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && uint64_t(st.st_size) <= size;
    }
};

// Puts a file's old contents back from the file that kept them; a file that had none goes. The
// files say what is needed, whatever earlier calls answered; a recovery (`w`) acts only on files
// that are what its record says they are. True when the file is as it was before the commit, or
// is left as found; else errno (0 for a file left as found), and *step says what failed (a
// RecoveryFailures step).
bool PutBackOld(const Paths& p, const char** step = nullptr, const Witness* w = nullptr)
{
    DiskCalls& disk = DiskCalls::Current();
    const char* doing = RecoveryFailures::kPutBack;
    struct stat kept, now;
    bool done;
    auto refuse = [&](const char* why) {
        if (step)
            *step = why;
        errno = 0;
        return false;
    };
    if (p.aside.empty()) {
        if (!Present(p.target, &now) || S_ISDIR(now.st_mode) || Present(p.temp))
            return true;
        if (w && !w->MadeThere(p.target))
            return refuse(RecoveryFailures::kNotWritten);
        doing = RecoveryFailures::kRemoveMade;
        done = disk.Remove(p.target.c_str()) == 0;
    } else if (!Present(p.aside, &kept)) {
        return true; // put back already
    } else if (Present(p.target, &now) && SameFile(now, kept)) {
        // A second name of the file still in place: the file was never replaced.
        doing = RecoveryFailures::kTidyKept;
        done = disk.Remove(p.aside.c_str()) == 0;
    } else {
        if (w && w->Summed()) {
            if (!HoldsSum(p.aside, w->e->oldSum))
                return refuse(RecoveryFailures::kNotKept);
            if (Present(p.target) && !HoldsSum(p.target, w->e->newSum) && !HoldsSum(p.target, w->e->oldSum))
                return refuse(RecoveryFailures::kNotWritten);
        } else if (w && Present(p.target) && !w->ChangedSince(p.target)) {
            // An older record's file not replaced since: it holds its old contents, and the copy
            // that claims to keep them stays as found.
            return true;
        }
        done = disk.Rename(p.aside.c_str(), p.target.c_str()) == 0;
    }
    if (!done && step)
        *step = doing;
    return done;
}

// Whether a file holds the new bytes of a commit (its new file was put in place, and its old
// contents, when it had any, are not back).
bool HoldsNew(const Paths& p)
{
    struct stat now, kept;
    if (Present(p.temp) || !Present(p.target, &now))
        return false;
    if (p.aside.empty())
        return true;
    return Present(p.aside, &kept) && !SameFile(now, kept);
}

// Copies a plain file's bytes and permissions to a new file, flushed; false with errno and *why
// naming the file and what failed.
bool CopyOldFile(const std::string& from, const std::string& to, std::string* why)
{
    DiskCalls& disk = DiskCalls::Current();
    struct stat st;
    if (lstat(from.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = S_ISREG(st.st_mode) ? errno : EINVAL;
        *why = "cannot keep the old contents of " + from + " (no plain file)";
        errno = err;
        return false;
    }
    const int in = disk.Open(from.c_str(), O_RDONLY, 0);
    if (in < 0) {
        const int err = errno;
        *why = "cannot read " + from;
        if ((err == EACCES || err == EPERM) && st.st_uid != geteuid())
            *why += ", which belongs to user " + std::to_string(st.st_uid) + " and does not let you read it";
        errno = err;
        return false;
    }
    const int out = SideFiles::Create(to);
    if (out < 0) {
        const int err = errno;
        disk.Close(in);
        *why = "cannot create a file beside " + from;
        errno = err;
        return false;
    }
    int err = 0;
    std::vector<char> buffer(1 << 16);
    for (;;) {
        const ssize_t n = disk.Read(in, buffer.data(), buffer.size());
        if (n < 0) {
            err = errno;
            *why = "cannot read " + from;
            break;
        }
        if (n == 0)
            break;
        if (!SideFiles::WriteAll(out, buffer.data(), size_t(n))) {
            err = errno;
            *why = "cannot copy " + from;
            break;
        }
    }
    disk.Close(in);
    // The copy comes back in the file's place: it keeps the file's permissions.
    if (err == 0 && (!SideFiles::KeepMode(out, from) || disk.Flush(out) != 0)) {
        err = errno;
        *why = "cannot copy " + from;
    }
    if (disk.Close(out) != 0 && err == 0) {
        err = errno;
        *why = "cannot copy " + from;
    }
    if (err != 0) {
        disk.Remove(to.c_str());
        errno = err;
        return false;
    }
    return true;
}

// The lock of a record's folder while it lives.
class FolderLock {
public:
    explicit FolderLock(const std::string& folder) : mFd(DiskCalls::Current().LockFolder(folder.c_str(), kLockWaitMs))
    {
        mErr = mFd < 0 ? errno : 0;
    }
    ~FolderLock()
    {
        if (mFd >= 0)
            DiskCalls::Current().Close(mFd);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    int Error() const { return mErr; } // 0 once held
    std::string Why(const std::string& folder) const
    {
        if (mErr == EWOULDBLOCK)
            return "the folder " + folder + " is in use by another program (a copy of the game or another tool); "
                   "once it is done, try again";
        return "cannot lock " + folder + " for a save: " + SystemReason(mErr);
    }

private:
    int mFd = -1;
    int mErr = 0;
};

// Ends the record's commit, the folder's lock held (or none to be had).
void RecoverHeld(const std::string& record, const FileTransaction::OwnFiles& own, FileTransaction::Recovery* r)
{
    const std::string folder = FolderOfPath(record);
    auto stop = [&](const std::string& error, int cause) {
        r->whole = false;
        r->undid = false;
        r->error = error;
        r->cause = cause;
    };
    struct stat st;
    if (!Present(record, &st)) {
        if (errno != ENOENT && errno != ENOTDIR)
            stop("cannot look at " + record + ", the record of an earlier save: " + SystemReason(errno), errno);
        return;
    }
    auto foreign = [&](const std::string& found) {
        r->foreign = true;
        r->found = found;
        stop(record + " is in the way of the record of the saves: it is " + found + ", not one this game wrote; "
             "move it away",
             0);
    };
    if (!S_ISREG(st.st_mode))
        return foreign(Described(st, record));
    if (size_t(st.st_size) > kMaxRecord)
        return foreign(Described(st, record));
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(record, &bytes, nullptr, int64_t(kMaxRecord)))
        return stop("cannot read " + record + ", the record of an earlier save: " + SystemReason(errno), errno);
    std::vector<FileTransaction::Entry> entries;
    const FileTransaction::Stage stage = FileTransaction::Parse(bytes, folder, own, &entries);
    using Stage = FileTransaction::Stage;
    if (stage == Stage::Foreign)
        return foreign("a file this game did not write");
    std::vector<Paths> paths(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        if (!PathsOf(folder, entries[i], &paths[i]))
            return foreign("a file this game did not write");
    DiskCalls& disk = DiskCalls::Current();
    // What the record says is acted on only once the disk has it.
    if (stage != Stage::Planned) {
        const int fd = disk.Open(record.c_str(), O_RDONLY, 0);
        const bool flushed = fd >= 0 && disk.Flush(fd) == 0;
        const int err = errno;
        if (fd >= 0)
            disk.Close(fd);
        if (!flushed)
            return stop("cannot make sure the disk holds " + record + ": " + SystemReason(err), err);
    }
    std::vector<Witness> witnesses(entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        witnesses[i].e = &entries[i];
        witnesses[i].since = st.st_mtim;
    }
    RecoveryFailures failures;
    if (stage == Stage::Armed) {
        // Cut short while files were replaced: every old file comes back.
        for (size_t i = 0; i < paths.size(); ++i) {
            const Paths& p = paths[i];
            const char* step = nullptr;
            if (PutBackOld(p, &step, &witnesses[i]))
                continue;
            failures.Add(step, entries[i].target, errno);
            if (HoldsNew(p) && (!RecoveryFailures::Refused(step) || witnesses[i].MadeThere(p.target)))
                r->changed.push_back(p.target);
        }
    }
    // What the commit made and no longer needs: its new bytes, and (before it replaced a file or
    // once it had replaced all) the old contents it kept; each only while it is what the record
    // says (whole once the commit was armed).
    if (stage != Stage::Planned && failures.Empty()) {
        const bool whole = stage != Stage::Begun;
        for (size_t i = 0; i < paths.size(); ++i) {
            const Paths& p = paths[i];
            const Witness& w = witnesses[i];
            struct stat side, now;
            if (Present(p.temp) && !w.MadeSide(p.temp, entries[i].newSum, whole))
                failures.Add(RecoveryFailures::kNotWritten, NameOfPath(p.temp), 0);
            else if (!RemoveMadeFile(p.temp))
                failures.Add(RecoveryFailures::kTidyNew, entries[i].target, errno);
            if (stage == Stage::Armed)
                continue;
            // A second name of the file in place holds nothing of its own.
            const bool secondName = Present(p.aside, &side) && Present(p.target, &now) && SameFile(side, now);
            if (Present(p.aside) && !secondName && !w.MadeSide(p.aside, entries[i].oldSum, whole))
                failures.Add(RecoveryFailures::kNotKept, entries[i].target, 0);
            else if (!RemoveMadeFile(p.aside))
                failures.Add(RecoveryFailures::kTidyKept, entries[i].target, errno);
        }
    }
    // The record goes last, once what it names is settled on the disk, in every folder it touched.
    std::vector<std::string> targets;
    for (const Paths& p : paths)
        targets.push_back(p.target);
    int err = 0;
    if (failures.Empty() && !FlushFoldersOf(FoldersOf(folder, targets), &err))
        failures.Add(RecoveryFailures::kSettle, std::string(), err);
    if (failures.Empty() && disk.Remove(record.c_str()) != 0)
        failures.Add(RecoveryFailures::kRemoveRecord, NameOfPath(record), errno);
    if (failures.Empty() && !FlushFolderOf(folder, &err))
        failures.Add(RecoveryFailures::kSettle, std::string(), err);
    if (!failures.Empty()) {
        stop("an earlier save that was cut short cannot be ended in " + folder + ": " + failures.Text() +
                 (failures.AnyRefused() ? "; its record " + NameOfPath(record) +
                                              " stays until it is moved out of that folder"
                                        : std::string()),
             failures.Cause());
        return;
    }
    r->undid = stage == Stage::Armed;
}

} // namespace

std::string FileTransaction::Sum(const void* data, size_t size)
{
    return SumText(size, Fnv1a(kFnvStart, static_cast<const unsigned char*>(data), size));
}

FileTransaction::FileTransaction(std::string journal, OwnFiles own) : mJournal(std::move(journal)), mOwn(std::move(own)) {}

void FileTransaction::Add(const std::string& path, const void* data, size_t size)
{
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    mPending.push_back({path, std::vector<uint8_t>(bytes, bytes + size)});
}

FileTransaction::Stage FileTransaction::Parse(const std::vector<uint8_t>& bytes, const std::string& folder,
                                              const OwnFiles& own, std::vector<Entry>* entries)
{
    entries->clear();
    const std::string all(bytes.begin(), bytes.end());
    const size_t oldLength = std::min(all.size(), std::strlen(kOldHeader));
    if (oldLength > 0 && all.compare(0, oldLength, kOldHeader, oldLength) == 0) {
        const Stage stage = ParseOld(all, folder, own, entries);
        if (stage == Stage::Foreign)
            entries->clear();
        return stage;
    }
    // The lines whose sums hold, up to the first that is torn or damaged.
    std::vector<std::string> lines;
    size_t at = 0;
    bool damaged = false;
    while (at < all.size()) {
        const size_t end = all.find('\n', at);
        std::string text;
        if (end == std::string::npos || !CheckedLine(all.substr(at, end - at), &text)) {
            damaged = true;
            break;
        }
        lines.push_back(text);
        at = end + 1;
    }
    if (damaged) {
        // Cut short only when no good line follows the damage.
        for (size_t next = all.find('\n', at); next != std::string::npos;) {
            const size_t end = all.find('\n', next + 1);
            std::string text;
            if (end != std::string::npos && CheckedLine(all.substr(next + 1, end - next - 1), &text))
                return Stage::Foreign;
            next = end;
        }
    }
    if (lines.empty()) {
        // A record made and cut short before its first line was whole: a beginning of that line,
        // or zeros where the disk kept the size without the bytes.
        for (const char* kind : {kHeader, kUnsummedHeader}) {
            const std::string header = SummedLine(kind);
            size_t i = 0;
            while (i < all.size() && i < header.size() && all[i] == header[i])
                ++i;
            while (i < all.size() && all[i] == '\0')
                ++i;
            if (i == all.size())
                return Stage::Planned;
        }
        return Stage::Foreign;
    }
    const bool summed = lines[0] == kHeader;
    if (!summed && lines[0] != kUnsummedHeader)
        return Stage::Foreign;
    const size_t count = summed ? 5 : 3;
    size_t i = 1;
    for (; i < lines.size() && lines[i] != "end"; ++i) {
        const std::string& line = lines[i];
        if (line.compare(0, 5, "file ") != 0)
            return entries->clear(), Stage::Foreign;
        Entry e;
        std::string* fields[] = {&e.target, &e.temp, &e.aside, &e.newSum, &e.oldSum};
        size_t p = 5;
        for (size_t f = 0; f < count; ++f)
            if (!ReadField(line, &p, fields[f]) || (f + 1 < count && (p == line.size() || line[p++] != ' ')))
                return entries->clear(), Stage::Foreign;
        if (p != line.size() || (summed && e.newSum.empty()) || !Acceptable(e, own, *entries))
            return entries->clear(), Stage::Foreign;
        entries->push_back(std::move(e));
    }
    if (i == lines.size())
        return Stage::Planned;
    const char* const after[] = {"armed", "done"};
    Stage stage = Stage::Begun;
    for (++i; i < lines.size(); ++i) {
        const size_t k = stage == Stage::Begun ? 0 : stage == Stage::Armed ? 1 : 2;
        if (k == 2 || lines[i] != after[k])
            return entries->clear(), Stage::Foreign;
        stage = k == 0 ? Stage::Armed : Stage::Done;
    }
    return stage;
}

FileTransaction::Recovery FileTransaction::Recover(const std::string& journal, const OwnFiles& own)
{
    Recovery r;
    struct stat st;
    // Nothing to end: no lock needed (a folder that cannot be locked may hold no record at all).
    if (!Present(journal, &st) && (errno == ENOENT || errno == ENOTDIR))
        return r;
    const FolderLock lock(FolderOfPath(journal));
    if (lock.Error() != 0) {
        r.whole = false;
        r.cause = lock.Error();
        r.error = lock.Why(FolderOfPath(journal));
        return r;
    }
    RecoverHeld(journal, own, &r);
    return r;
}

std::string FileTransaction::Source(const std::string& journal, const OwnFiles& own, const std::string& path)
{
    const std::string native = NativePath(path);
    const std::string folder = FolderOfPath(journal);
    struct stat a, b;
    if (stat(FolderOfPath(native).c_str(), &a) != 0 || stat(folder.c_str(), &b) != 0 || !SameFile(a, b))
        return path;
    std::vector<uint8_t> bytes;
    struct stat record;
    if (!Present(journal, &record) || !ReadWholeFile(journal, &bytes, nullptr, int64_t(kMaxRecord)))
        return path;
    std::vector<Entry> entries;
    if (Parse(bytes, folder, own, &entries) != Stage::Armed)
        return path;
    // The record names each file as its owner asked for it; the file found may differ in case.
    const std::string asked = AskedName(path);
    for (const Entry& e : entries) {
        Paths p;
        if ((e.target != asked && e.target != NameOfPath(native)) || !PathsOf(folder, e, &p))
            continue;
        // Read as the record says only where the files are what it says (as Recover acts).
        const Witness w{&e, record.st_mtim};
        if (e.aside.empty())
            return Present(p.target) && !w.MadeThere(p.target) ? path : std::string();
        if (!Present(p.aside))
            return path;
        if (w.Summed() ? !HoldsSum(p.aside, e.oldSum) : Present(p.target) && !w.ChangedSince(p.target))
            return path;
        return p.aside;
    }
    return path;
}

FileTransaction::Outcome FileTransaction::Commit()
{
    Outcome out;
    DiskCalls& disk = DiskCalls::Current();
    std::vector<Pending> pending = std::move(mPending);
    mPending.clear();
    const std::string folder = FolderOfPath(mJournal);

    const FolderLock lock(folder);
    if (lock.Error() != 0) {
        out.error = lock.Why(folder);
        out.failedErrno = lock.Error();
        return out;
    }
    Recovery earlier;
    RecoverHeld(mJournal, mOwn, &earlier);
    if (!earlier.whole) {
        out.error = earlier.error;
        out.failedErrno = earlier.cause;
        out.foreign = earlier.foreign;
        out.found = earlier.found;
        out.changed = !earlier.changed.empty();
        for (const std::string& file : earlier.changed)
            out.notPutBack.push_back({file, std::string()});
        return out;
    }
    if (pending.empty()) {
        out.saved = true;
        return out;
    }

    // Per file: its names, and how far it got.
    struct Step {
        Entry e;
        Paths p;
        int fd = -1;       // the new bytes, open
        bool kept = false; // the old contents' file exists
    };
    std::vector<Step> steps(pending.size());
    auto fail = [&](size_t i, const std::string& what, int err) {
        out.error = err != 0 ? what + ": " + SystemReason(err) : what;
        out.failedPath = i < pending.size() ? pending[i].path : std::string();
        out.failedErrno = err;
    };
    // Before any file is replaced: removes what was made, then the record once nothing it names
    // is left (a recovery ends it otherwise).
    std::vector<std::string> folders{folder}; // every folder the commit makes files in, the record's first
    auto removeMade = [&] {
        bool all = true;
        for (Step& s : steps) {
            if (s.fd >= 0)
                disk.Close(s.fd);
            s.fd = -1;
            // Every name the record gives may be there: a file made in part is the commit's too.
            if (!RemoveMadeFile(s.p.temp) || !RemoveMadeFile(s.p.aside))
                all = false;
        }
        // The record goes only once those removals are on the disk: a file system that reorders
        // its changes would otherwise keep the record's removal and lose one of theirs, leaving a
        // file that nothing names.
        int flushErr = 0;
        if (all && FlushFoldersOf(folders, &flushErr))
            disk.Remove(mJournal.c_str());
    };

    // The plan: beside each file, a name for its new bytes and one for its old contents.
    struct stat folderStat;
    const bool folderThere = stat(folder.c_str(), &folderStat) == 0;
    for (size_t i = 0; i < pending.size(); ++i) {
        Step& s = steps[i];
        // The file's name in the record's folder, and the file it leads to.
        const std::string native = NativePath(pending[i].path);
        std::string target;
        if (!SideFiles::ReplacedFile(pending[i].path, &target)) {
            fail(i, "cannot write " + pending[i].path + " through its link", errno);
            return out;
        }
        struct stat st;
        if (target.empty() || target.back() == '/' || (Present(target, &st) && S_ISDIR(st.st_mode))) {
            fail(i, "cannot write " + pending[i].path, EISDIR);
            return out;
        }
        // Whether the file is one of the save's own is the owner's rule on the name it asked for:
        // the file found may have that name in another letter case (a copy put back by hand, a
        // folder from a disk that ignores case), and is replaced under the name it has.
        const std::string asked = AskedName(pending[i].path);
        if (!folderThere || stat(FolderOfPath(native).c_str(), &st) != 0 || !SameFile(st, folderStat) ||
            !IsPlainName(asked) || !SameNameButCase(asked, NameOfPath(native)) || !mOwn || !mOwn(asked)) {
            fail(i, "cannot write " + pending[i].path + ": the save writes only its own files in " + folder, 0);
            return out;
        }
        s.e.target = asked;
        s.e.temp = NameOfPath(SideFiles::Name(target, kNewSuffix));
        s.e.newSum = Sum(pending[i].bytes.data(), pending[i].bytes.size());
        if (Present(target, &st)) {
            s.e.aside = NameOfPath(SideFiles::Name(target, kKeptSuffix));
            // What the kept contents are to hold, for a recovery to know them by.
            if (!SumOfFile(target, &s.e.oldSum)) {
                const int err = errno;
                std::string why = "cannot read " + pending[i].path;
                if ((err == EACCES || err == EPERM) && st.st_uid != geteuid())
                    why += ", which belongs to user " + std::to_string(st.st_uid) + " and does not let you read it";
                fail(i, why, err);
                return out;
            }
        }
        if (!PathsOf(folder, s.e, &s.p)) {
            fail(i, "cannot write " + pending[i].path + " through its link", errno ? errno : ELOOP);
            return out;
        }
        for (size_t j = 0; j < i; ++j)
            if (steps[j].e.target == s.e.target || steps[j].p.target == s.p.target) {
                fail(i, "cannot write " + pending[i].path + " twice in one save", 0);
                return out;
            }
    }

    std::vector<std::string> targets;
    for (const Step& s : steps)
        targets.push_back(s.p.target);
    folders = FoldersOf(folder, targets);

    // 1. The record names every file the commit will make, before it makes any.
    std::string record = SummedLine(kHeader);
    for (const Step& s : steps) {
        std::string line = "file";
        for (const std::string* field : {&s.e.target, &s.e.temp, &s.e.aside, &s.e.newSum, &s.e.oldSum})
            line += " " + std::to_string(field->size()) + ":" + *field;
        record += SummedLine(line);
    }
    record += SummedLine("end");
    {
        const int fd = disk.Open(mJournal.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        if (fd < 0) {
            fail(pending.size(), "cannot write " + mJournal, errno);
            return out;
        }
        bool ok = SideFiles::WriteAll(fd, record.data(), record.size()) && disk.Flush(fd) == 0;
        int err = errno;
        if (disk.Close(fd) != 0 && ok) {
            ok = false;
            err = errno;
        }
        if (ok && !FlushFolderOf(folder, &err))
            ok = false;
        if (!ok) {
            fail(pending.size(), "cannot write " + mJournal, err);
            disk.Remove(mJournal.c_str());
            return out;
        }
    }

    // 2. The new bytes, each beside its file.
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        s.fd = SideFiles::Create(s.p.temp);
        if (s.fd < 0) {
            fail(i, "cannot create a file beside " + pending[i].path, errno);
            removeMade();
            return out;
        }
        const std::vector<uint8_t>& bytes = pending[i].bytes;
        if (!SideFiles::WriteAll(s.fd, bytes.data(), bytes.size()) || !SideFiles::KeepMode(s.fd, s.p.target)) {
            fail(i, "cannot write " + pending[i].path, errno);
            removeMade();
            return out;
        }
    }
    // 3. The old contents kept aside: a second name of each old file, or a copy where the folder
    // or the file's owner refuses one.
    for (size_t i = 0; i < steps.size(); ++i) {
        Step& s = steps[i];
        if (s.p.aside.empty())
            continue;
        if (disk.Link(s.p.target.c_str(), s.p.aside.c_str()) == 0) {
            s.kept = true;
            continue;
        }
        // A second name that answered an error may be there all the same: the copy needs its name.
        if (!RemoveMadeFile(s.p.aside)) {
            fail(i, "cannot keep the old contents of " + pending[i].path, errno);
            removeMade();
            return out;
        }
        std::string why;
        s.kept = CopyOldFile(s.p.target, s.p.aside, &why);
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
    int err = 0;
    if (std::string failed; !FlushFoldersOf(folders, &err, &failed)) {
        fail(pending.size(), failed == folder ? "cannot write " + mJournal : "cannot write the files in " + failed, err);
        removeMade();
        return out;
    }
    if (const Added armed = AppendToRecord(mJournal, "armed"); armed != Added::OnDisk) {
        // A line that reached the record but not surely the disk: the files are as they were,
        // and a recovery that reads it puts back what is already back.
        fail(pending.size(), "cannot write " + mJournal, errno);
        removeMade();
        return out;
    }

    // 5. Each file in place, then the folder's entries on the disk.
    bool placed = true;
    for (size_t i = 0; i < steps.size() && placed; ++i) {
        if (disk.Rename(steps[i].p.temp.c_str(), steps[i].p.target.c_str()) != 0) {
            fail(i, "cannot write " + pending[i].path, errno);
            placed = false;
        }
    }
    if (std::string failed; placed && !FlushFoldersOf(folders, &err, &failed)) {
        fail(pending.size(), "cannot write the files in " + failed, err);
        placed = false;
    }
    // 6. The commit holds once the disk has the record say so.
    Added done = Added::No;
    if (placed) {
        done = AppendToRecord(mJournal, "done");
        if (done != Added::OnDisk)
            fail(pending.size(), "cannot write " + mJournal, errno);
    }
    if (done == Added::Written) {
        // "done" may be in the record or not, whatever the call answered: a put-back now could be
        // cut short under a "done" that a crash keeps, and the kept files would then go. The
        // files hold the new save; the next recovery reads the record and decides.
        out.changed = true;
        out.unconfirmed = true;
        std::vector<std::string> left;
        for (size_t i = 0; i < steps.size(); ++i) {
            out.notPutBack.push_back({pending[i].path, steps[i].p.aside});
            left.push_back(pending[i].path +
                           (steps[i].p.aside.empty() ? std::string(" (a new file)")
                                                     : " (its earlier contents are kept in " + steps[i].p.aside + ")"));
        }
        out.error += "; so the disk may not keep the end of the save: " + Listed(left) +
                     " hold the new save, and the next start or save keeps it or puts the earlier files back";
        return out;
    }
    if (!placed || done != Added::OnDisk) {
        // The files decide what was replaced, not what the calls answered: every file whose old
        // contents were kept gets them back, and every new file goes.
        std::vector<std::string> left;
        for (size_t i = steps.size(); i-- > 0;) {
            const Step& s = steps[i];
            if (PutBackOld(s.p))
                continue;
            const int why = errno;
            if (!HoldsNew(s.p))
                continue;
            out.notPutBack.push_back({pending[i].path, s.p.aside});
            left.push_back(pending[i].path + " (" + SystemReason(why) +
                           (s.p.aside.empty() ? std::string("; a new file")
                                              : "; its earlier contents are kept in " + s.p.aside) +
                           ")");
        }
        if (left.empty()) {
            // Nothing replaced any more: once that is on the disk, the rest of what was made
            // goes, and the record with it (a recovery ends it otherwise).
            if (FlushFoldersOf(folders, &err))
                removeMade();
            return out;
        }
        // Files that could not come back keep the record and every file it names, so that the
        // next recovery puts them back.
        out.changed = true;
        std::reverse(out.notPutBack.begin(), out.notPutBack.end());
        std::reverse(left.begin(), left.end());
        out.error += "; and " + Listed(left) + " could not be put back until the next start or save";
        return out;
    }
    out.saved = true;
    // What was kept aside goes; the record last. What stays is ended by the next recovery.
    bool all = true;
    for (Step& s : steps)
        if (!RemoveMadeFile(s.p.aside))
            all = false;
    // As in removeMade: the removals on the disk before the record's; the record's folder last (a
    // record a crash brings back is ended by the next recovery).
    if (all && FlushFoldersOf(folders, &err) && disk.Remove(mJournal.c_str()) == 0)
        FlushFolderOf(folder, &err);
    return out;
}

} // namespace plat
