// POSIX side of the file functions: separators, case-insensitive lookup, folder search and
// whole-file replacement through a temporary file.
#include "platform/Files.h"

#include "platform/DiskCalls.h"
#include "platform/SideFiles.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <strings.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

std::string Slashes(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    return p;
}

// The folder of a path ("." for a plain name).
std::string FolderOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool Exists(const std::string& p)
{
    struct stat st;
    return lstat(p.c_str(), &st) == 0;
}

// Folder listings of the case-insensitive lookup, kept while the folder stays as it was read:
// the same folder (device and inode) with the same change times. A listing is kept only when
// those times lie two seconds or more in the past as it is read, so that a change landing within
// one step of the file system's clock cannot hide behind an unchanged time.
struct Listing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::vector<std::string> names;
};

std::mutex gListingLock;
std::map<std::string, Listing> gListings;
constexpr size_t kMaxListings = 64;

bool SameTime(const timespec& a, const timespec& b)
{
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool SameFolder(const Listing& listing, const struct stat& st)
{
    return listing.device == st.st_dev && listing.inode == st.st_ino && SameTime(listing.modified, st.st_mtim) &&
           SameTime(listing.changed, st.st_ctim);
}

bool SettledFor2s(const struct stat& st)
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const time_t last = std::max(st.st_mtim.tv_sec, st.st_ctim.tv_sec);
    return now.tv_sec - last >= 2;
}

// The smallest of the names equal to 'name' apart from letter case, so the answer does not
// depend on the folder's order.
bool PickNoCase(const std::vector<std::string>& names, const std::string& name, std::string* found)
{
    bool any = false;
    for (const std::string& entry : names) {
        if (strcasecmp(entry.c_str(), name.c_str()) == 0) {
            if (!any || entry < *found)
                *found = entry;
            any = true;
        }
    }
    return any;
}

// The entry of 'folder' named 'name' as written when there is one, otherwise the one whose name
// equals it apart from letter case. A folder whose kept listing is still valid answers from it
// with one look at the folder's times; otherwise the name as written is tried first and the
// folder is read only when it is not there.
bool FindEntry(const std::string& folder, const std::string& name, std::string* found)
{
    const std::string path = folder.empty() ? "." : folder;
    bool listed = false;
    {
        std::lock_guard<std::mutex> lock(gListingLock);
        listed = gListings.count(path) != 0;
    }
    struct stat st;
    if (listed) {
        if (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            return false;
        std::lock_guard<std::mutex> lock(gListingLock);
        auto it = gListings.find(path);
        if (it != gListings.end() && SameFolder(it->second, st)) {
            if (std::find(it->second.names.begin(), it->second.names.end(), name) != it->second.names.end()) {
                *found = name;
                return true;
            }
            return PickNoCase(it->second.names, name, found);
        }
    }
    if (Exists(folder + name)) {
        *found = name;
        return true;
    }
    // The folder's times are taken before it is read: a change while it is read gives it new ones.
    if (!listed && (stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return false;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        return false;
    Listing listing{st.st_dev, st.st_ino, st.st_mtim, st.st_ctim, {}};
    while (dirent* entry = readdir(dir))
        listing.names.emplace_back(entry->d_name);
    closedir(dir);
    const bool any = PickNoCase(listing.names, name, found);
    if (SettledFor2s(st)) {
        std::lock_guard<std::mutex> lock(gListingLock);
        if (gListings.size() >= kMaxListings)
            gListings.clear();
        gListings[path] = std::move(listing);
    }
    return any;
}

// NativePath; *missing tells whether some component matched nothing, so that nothing is there.
std::string ResolvePath(const std::string& path, bool* missing)
{
    *missing = false;
    std::string p = Slashes(path);
    if (p.empty() || Exists(p))
        return p;

    std::string result;
    size_t i = 0;
    if (p[0] == '/') {
        result = "/";
        i = p.find_first_not_of('/');
        if (i == std::string::npos)
            return result;
    }
    while (i < p.size()) {
        size_t j = p.find('/', i);
        if (j == std::string::npos)
            j = p.size();
        std::string comp = p.substr(i, j - i);
        std::string candidate = result + comp;
        // Below a missing folder nothing more can be found.
        if (!*missing && comp != "." && comp != "..") {
            std::string found;
            if (FindEntry(result, comp, &found))
                candidate = result + found;
            else
                *missing = true;
        }
        result = candidate;
        size_t next = p.find_first_not_of('/', j);
        if (j < p.size())
            result += '/';
        i = next == std::string::npos ? p.size() : next;
    }
    return result;
}

int64_t FileTime(const struct stat& st)
{
    const int64_t kUnixEpochIn1601 = 116444736000000000LL;
    return static_cast<int64_t>(st.st_mtim.tv_sec) * 10000000LL + st.st_mtim.tv_nsec / 100 +
           kUnixEpochIn1601;
}

bool Glob(const char* name, const char* pat)
{
    // Iterative wildcard match with one back-track point for the last '*'.
    const char* starPat = nullptr;
    const char* starName = nullptr;
    while (*name) {
        if (*pat == '*') {
            starPat = pat++;
            starName = name;
        } else if (*pat == '?' ||
                   (*pat && std::tolower(static_cast<unsigned char>(*pat)) ==
                                std::tolower(static_cast<unsigned char>(*name)))) {
            ++pat;
            ++name;
        } else if (starPat) {
            pat = starPat + 1;
            name = ++starName;
        } else {
            return false;
        }
    }
    while (*pat == '*')
        ++pat;
    return *pat == 0;
}

} // namespace

std::string NativePath(const std::string& path)
{
    bool missing = false;
    return ResolvePath(path, &missing);
}

FILE* OpenFile(const std::string& path, const char* mode)
{
    bool missing = false;
    const std::string native = ResolvePath(path, &missing);
    // A file only to be read that the lookup found missing cannot be opened: no need to try.
    if (missing && std::strpbrk(mode, "wa+") == nullptr) {
        errno = ENOENT;
        return nullptr;
    }
    return std::fopen(native.c_str(), mode);
}

FILE* OpenFileForReading(const std::string& path, int64_t maxBytes, std::string* error)
{
    auto refuse = [&](const std::string& why, int err) -> FILE* {
        if (error)
            *error = path + ": " + why;
        errno = err;
        return nullptr;
    };
    bool missing = false;
    const std::string native = ResolvePath(path, &missing);
    if (missing)
        return refuse(std::strerror(ENOENT), ENOENT);
    // Without O_NONBLOCK the open of a FIFO waits for a writer.
    int fd = open(native.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        return refuse(std::strerror(err), err);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return refuse("not a regular file", EINVAL);
    }
    if (st.st_size > maxBytes) {
        close(fd);
        return refuse("larger than " + std::to_string(maxBytes) + " bytes", EFBIG);
    }
    const int flags = fcntl(fd, F_GETFL);
    FILE* file = flags == -1 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1 ? nullptr : fdopen(fd, "rb");
    if (!file) {
        const int err = errno;
        close(fd);
        return refuse(std::strerror(err), err);
    }
    return file;
}

int64_t MaxFileSize(FileKind kind)
{
    switch (kind) {
    case FileKind::Settings: return int64_t(64) << 10;
    case FileKind::Profile: return int64_t(8) << 20;
    case FileKind::Demo: return int64_t(128) << 20;
    case FileKind::SoundCache: return int64_t(64) << 20;
    }
    return kMaxReadFileSize;
}

bool MoveAside(const std::string& path, const std::string& suffix, std::string* kept, std::string* error)
{
    const std::string native = NativePath(path);
    for (int n = 1; n <= 1000; ++n) {
        const std::string target = native + suffix + (n == 1 ? std::string() : "-" + std::to_string(n));
        // No replace: a name taken already (an earlier kept file) is never overwritten.
        if (DiskCalls::Current().RenameNoReplace(native.c_str(), target.c_str()) == 0) {
            if (kept)
                *kept = target;
            return true;
        }
        if (errno != EEXIST) {
            if (error)
                *error = path + ": cannot be moved aside: " + std::strerror(errno);
            return false;
        }
    }
    if (error)
        *error = path + ": cannot be moved aside: every name for it is taken";
    return false;
}

bool FileExists(const std::string& path)
{
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0;
}

bool IsReadOnlyFile(const std::string& path)
{
    const std::string native = NativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // The permission bits too: the superuser passes the access test of any file.
    return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 || access(native.c_str(), W_OK) != 0;
}

bool GetOwnership(const std::string& path, Ownership* out)
{
    const std::string native = NativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0)
        return false;
    out->owner = st.st_uid;
    out->mine = st.st_uid == geteuid();
    out->ownerWrites = (st.st_mode & S_IWUSR) != 0;
    out->writable = access(native.c_str(), W_OK) == 0;
    return true;
}

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(NativePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectory(const std::string& path)
{
    return DiskCalls::Current().MakeFolder(NativePath(path).c_str(), 0755) == 0;
}

bool RemoveDirectory(const std::string& path)
{
    return DiskCalls::Current().RemoveFolder(NativePath(path).c_str()) == 0;
}

bool DeleteFile(const std::string& path)
{
    std::string p = NativePath(path);
    struct stat st;
    if (lstat(p.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
        return false;
    return DiskCalls::Current().Remove(p.c_str()) == 0;
}

bool GetFileSize(const std::string& path, int64_t* size)
{
    struct stat st;
    if (stat(NativePath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    *size = st.st_size;
    return true;
}

bool GetFileWriteTime(const std::string& path, int64_t* time)
{
    std::string native = NativePath(path);
    struct stat st;
    if (stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(native.c_str(), R_OK) != 0)
        return false;
    *time = FileTime(st);
    return true;
}

bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* error, int64_t maxBytes)
{
    data->clear();
    FILE* f = OpenFileForReading(path, maxBytes, error);
    if (!f)
        return false;
    uint8_t chunk[65536];
    bool ok = true;
    for (;;) {
        size_t n = std::fread(chunk, 1, sizeof(chunk), f);
        data->insert(data->end(), chunk, chunk + n);
        // A file that grows while it is read is held to the same limit.
        if (int64_t(data->size()) > maxBytes) {
            ok = false;
            if (error)
                *error = path + ": larger than " + std::to_string(maxBytes) + " bytes";
            break;
        }
        if (n < sizeof(chunk)) {
            ok = !std::ferror(f);
            if (!ok && error)
                *error = path + ": " + std::strerror(errno);
            break;
        }
    }
    std::fclose(f);
    if (!ok)
        data->clear();
    return ok;
}

bool IsSideFileOf(const std::string& name, const std::string& of, const char* suffix)
{
    const std::string start = "." + of + ".";
    const std::string end = suffix;
    if (name.size() != start.size() + 6 + end.size() || name.compare(0, start.size(), start) != 0 ||
        name.compare(name.size() - end.size(), end.size(), end) != 0)
        return false;
    for (size_t i = start.size(); i < start.size() + 6; ++i)
        if (!((name[i] >= '0' && name[i] <= '9') || (name[i] >= 'A' && name[i] <= 'Z') ||
              (name[i] >= 'a' && name[i] <= 'z')))
            return false;
    return true;
}

namespace {

// WriteWholeFile, and (not followLinks) ReplaceWholeFile.
bool WriteFileAt(const std::string& path, bool followLinks, const void* data, size_t size, std::string* error,
                 bool syncFolder, std::string* unconfirmed)
{
    if (unconfirmed)
        unconfirmed->clear();
    DiskCalls& disk = DiskCalls::Current();
    auto fail = [&](const std::string& what, int err) {
        if (error)
            *error = what + ": " + std::strerror(err);
        errno = err;
        return false;
    };
    std::string target = NativePath(path);
    if (followLinks && !SideFiles::ReplacedFile(path, &target))
        return fail("cannot write " + path + " through its link", errno);
    if (target.empty() || target.back() == '/')
        return fail("cannot write " + path, EISDIR);
    std::string temp;
    int fd = -1;
    for (int tries = 0; fd < 0 && tries < 100; ++tries) {
        temp = SideFiles::Name(target, kNewSuffix);
        fd = SideFiles::Create(temp);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        return fail("cannot create a temporary file beside " + path, errno);
    bool ok = SideFiles::WriteAll(fd, data, size) && SideFiles::KeepMode(fd, target) && disk.Flush(fd) == 0;
    int err = errno;
    if (disk.Close(fd) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (ok) {
        struct stat made;
        const bool known = lstat(temp.c_str(), &made) == 0;
        if (disk.Rename(temp.c_str(), target.c_str()) != 0) {
            err = errno;
            // The file decides, not the answer: a rename that took place and then answered an
            // error (a network folder that retried it) has put the new file in place.
            struct stat now;
            ok = known && lstat(temp.c_str(), &now) != 0 && lstat(target.c_str(), &now) == 0 &&
                 now.st_dev == made.st_dev && now.st_ino == made.st_ino;
        }
    }
    if (!ok) {
        disk.Remove(temp.c_str());
        return fail("cannot write " + path, err);
    }
    // The file holds its new bytes now, whatever the folder's flush answers: a failure there
    // can only mean a crash might yet bring the old file back, which is no reason to call the
    // write failed (the caller would say the old contents stay).
    if (syncFolder && !SideFiles::FlushFolder(FolderOf(target))) {
        const int err = errno;
        if (unconfirmed)
            *unconfirmed = "cannot make sure the disk keeps " + path + ": " + std::strerror(err);
        errno = err;
    }
    return true;
}

} // namespace

bool WriteWholeFile(const std::string& path, const void* data, size_t size, std::string* error, bool syncFolder,
                    std::string* unconfirmed)
{
    return WriteFileAt(path, true, data, size, error, syncFolder, unconfirmed);
}

bool ReplaceWholeFile(const std::string& path, const void* data, size_t size, std::string* error)
{
    return WriteFileAt(path, false, data, size, error, true, nullptr);
}

bool MatchPattern(const std::string& name, const std::string& pattern)
{
    if (pattern == "*.*")
        return true;
    if (Glob(name.c_str(), pattern.c_str()))
        return true;
    if (pattern.size() >= 2 && pattern.compare(pattern.size() - 2, 2, ".*") == 0)
        return Glob(name.c_str(), pattern.substr(0, pattern.size() - 2).c_str());
    return false;
}

std::vector<FindData> FindFiles(const std::string& pattern)
{
    std::vector<FindData> result;
    std::string p = Slashes(pattern);
    size_t slash = p.rfind('/');
    std::string folder = slash == std::string::npos ? std::string() : p.substr(0, slash + 1);
    std::string mask = slash == std::string::npos ? p : p.substr(slash + 1);
    if (mask.empty())
        return result;
    std::string native = folder.empty() ? std::string() : NativePath(folder);
    if (!native.empty() && native.back() != '/')
        native += '/';
    DIR* dir = opendir(native.empty() ? "." : native.c_str());
    if (!dir)
        return result;
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name == "." || name == ".." || !MatchPattern(name, mask))
            continue;
        struct stat st;
        if (lstat((native + name).c_str(), &st) != 0)
            continue;
        FindData data;
        data.name = name;
        data.isLink = S_ISLNK(st.st_mode);
        if (data.isLink)
            stat((native + name).c_str(), &st); // a dangling link keeps its own record
        data.isDirectory = S_ISDIR(st.st_mode);
        data.size = data.isDirectory ? 0 : static_cast<int64_t>(st.st_size);
        data.writeTime = FileTime(st);
        result.push_back(std::move(data));
    }
    closedir(dir);
    std::sort(result.begin(), result.end(),
              [](const FindData& a, const FindData& b) { return a.name < b.name; });
    return result;
}

std::string GetCurrentDirectory()
{
    std::vector<char> buf(4096);
    while (!getcwd(buf.data(), buf.size())) {
        if (errno != ERANGE)
            return std::string();
        buf.resize(buf.size() * 2);
    }
    return buf.data();
}

bool SetCurrentDirectory(const std::string& path)
{
    return chdir(NativePath(path).c_str()) == 0;
}

} // namespace plat
