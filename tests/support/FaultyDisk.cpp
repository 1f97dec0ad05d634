#include "tests/support/FaultyDisk.h"

#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace quortest {

namespace {

bool Stat(const std::string& path, struct stat* st) { return lstat(path.c_str(), st) == 0; }

} // namespace

FaultyDisk::FaultyDisk() { mOld = plat::DiskCalls::Replace(this); }

FaultyDisk::~FaultyDisk() { plat::DiskCalls::Replace(mOld); }

bool FaultyDisk::Pass(const char* kind, const std::string& what)
{
    ++calls;
    log.push_back(std::to_string(calls) + " " + kind + " " + what);
    if (deadFrom > 0 && calls >= deadFrom) {
        errno = failErrno;
        return false;
    }
    if (calls == failAt) {
        errno = failErrno;
        return false;
    }
    return true;
}

bool FaultyDisk::PassChange(const char* kind, const std::string& what)
{
    if (!Pass(kind, what))
        return false;
    if (takesNoChanges == 0)
        return true;
    errno = takesNoChanges;
    return false;
}

int FaultyDisk::Answer(int result)
{
    if (calls != lieAt)
        return result;
    errno = failErrno;
    return -1;
}

int FaultyDisk::IdOf(const Node& node)
{
    auto it = mIds.find(node);
    if (it != mIds.end())
        return it->second;
    const int id = mNextId++;
    mIds[node] = id;
    return id;
}

std::string FaultyDisk::Bytes(const std::string& path) const
{
    std::string bytes;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return bytes;
    char buffer[65536];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof(buffer))) > 0)
        bytes.append(buffer, size_t(n));
    ::close(fd);
    return bytes;
}

void FaultyDisk::Forget(const std::string& path)
{
    struct stat st;
    if (!Stat(path, &st) || !S_ISREG(st.st_mode) || st.st_nlink > 1)
        return;
    const Node node{st.st_dev, st.st_ino};
    const int id = IdOf(node);
    mGone[id] = Bytes(path);
    mModes[id] = st.st_mode & 07777;
    mIds.erase(node);
}

std::map<std::string, int> FaultyDisk::Listing(const std::string& folder)
{
    std::map<std::string, int> names;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return names;
    while (dirent* entry = readdir(dir)) {
        struct stat st;
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && Stat(folder + "/" + name, &st) && S_ISREG(st.st_mode)) {
            const int id = IdOf({st.st_dev, st.st_ino});
            names[name] = id;
            mModes[id] = st.st_mode & 07777;
        }
    }
    closedir(dir);
    return names;
}

void FaultyDisk::Watch(const std::string& folder)
{
    struct stat st;
    if (stat(folder.c_str(), &st) != 0)
        return;
    std::map<std::string, int> names = Listing(folder);
    for (const auto& [name, id] : names)
        mFlushed[id] = Bytes(folder + "/" + name);
    mFolders[folder] = Watched{{st.st_dev, st.st_ino}, std::move(names), {}};
}

FaultyDisk::Watched* FaultyDisk::FolderOf(const std::string& path, std::string* name)
{
    const size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string(".") : path.substr(0, slash);
    struct stat st;
    if (stat(folder.empty() ? "/" : folder.c_str(), &st) != 0)
        return nullptr;
    for (auto& [watchedPath, watched] : mFolders)
        if (watched.node == Node{st.st_dev, st.st_ino}) {
            *name = slash == std::string::npos ? path : path.substr(slash + 1);
            return &watched;
        }
    return nullptr;
}

void FaultyDisk::Changed(Change::Kind kind, const std::string& path, int id, const std::string& from)
{
    std::string name;
    if (Watched* w = FolderOf(path, &name))
        w->changes.push_back({kind, name, from, id, mChanges++});
}

void FaultyDisk::Renamed(const std::string& from, const std::string& to, int id)
{
    std::string fromName, toName;
    Watched* a = FolderOf(from, &fromName);
    Watched* b = FolderOf(to, &toName);
    if (a && a == b) {
        a->changes.push_back({Change::Rename, toName, fromName, id, mChanges++});
        return;
    }
    if (a)
        a->changes.push_back({Change::Remove, fromName, std::string(), id, mChanges++});
    if (b)
        b->changes.push_back({Change::Make, toName, std::string(), id, mChanges++});
}

size_t FaultyDisk::ChangedEntries()
{
    size_t n = 0;
    for (const auto& [path, w] : mFolders)
        for (const Change& c : w.changes)
            n += c.kind != Change::Remove ? 1 : 0;
    return n;
}

size_t FaultyDisk::ChangesSinceFlush() const
{
    size_t n = 0;
    for (const auto& [path, w] : mFolders)
        n += w.changes.size();
    return n;
}

std::vector<int> FaultyDisk::Unflushed()
{
    std::vector<int> ids;
    for (const auto& [folder, w] : mFolders)
        for (const auto& [name, id] : Listing(folder)) {
            if (std::find(ids.begin(), ids.end(), id) != ids.end())
                continue;
            const auto flushed = mFlushed.find(id);
            if (flushed == mFlushed.end() || !flushed->second || *flushed->second != Bytes(folder + "/" + name))
                ids.push_back(id);
        }
    return ids;
}

size_t FaultyDisk::TornFiles() { return Unflushed().size(); }

void FaultyDisk::Crash(Loss loss, size_t entry)
{
    if (loss == Loss::None)
        return;
    // Which changes of names the crash keeps, by their order: Entry loses one of those that make
    // or rename a name, Prefix keeps the first ones.
    std::vector<size_t> orders, entries;
    for (const auto& [path, w] : mFolders)
        for (const Change& c : w.changes) {
            orders.push_back(c.order);
            if (c.kind != Change::Remove)
                entries.push_back(c.order);
        }
    std::sort(orders.begin(), orders.end());
    std::sort(entries.begin(), entries.end());
    auto kept = [&](const Change& c) {
        switch (loss) {
        case Loss::All:
        case Loss::Names:
            return false;
        case Loss::Entry:
            return entry >= entries.size() || c.order != entries[entry];
        case Loss::Prefix:
            return size_t(std::lower_bound(orders.begin(), orders.end(), c.order) - orders.begin()) < entry;
        default:
            return true;
        }
    };
    // Every file's bytes now, before any folder is rewritten.
    std::map<int, std::string> current = mGone;
    std::map<std::string, std::map<std::string, int>> now;
    for (const auto& [folder, w] : mFolders) {
        now[folder] = Listing(folder);
        for (const auto& [name, id] : now[folder])
            current[id] = Bytes(folder + "/" + name);
    }
    int torn = 0;
    if (loss == Loss::Torn) {
        const std::vector<int> files = Unflushed();
        torn = entry < files.size() ? files[entry] : 0;
    }
    std::vector<std::string> folders;
    std::map<std::string, std::map<std::string, int>> after;
    for (const auto& [folder, w] : mFolders) {
        folders.push_back(folder);
        std::map<std::string, int>& names = after[folder];
        names = w.names;
        for (const Change& c : w.changes) {
            if (!kept(c))
                continue;
            if (c.kind == Change::Remove) {
                names.erase(c.name);
                continue;
            }
            if (c.kind == Change::Rename)
                names.erase(c.from);
            names[c.name] = c.id;
        }
    }
    std::map<int, std::string> bytes;
    for (const auto& [folder, names] : after)
        for (const auto& [name, id] : names) {
            if (bytes.count(id))
                continue;
            if (loss == Loss::All || loss == Loss::Data) {
                bytes[id] = mFlushed.count(id) && mFlushed[id] ? *mFlushed[id] : std::string();
                continue;
            }
            std::string b = current[id];
            if (id == torn) {
                const std::string flushed = mFlushed.count(id) && mFlushed[id] ? *mFlushed[id] : std::string();
                size_t same = 0;
                while (same < b.size() && same < flushed.size() && b[same] == flushed[same])
                    ++same;
                const size_t keep = same + (b.size() - same) / 2;
                std::fill(b.begin() + std::ptrdiff_t(keep), b.end(), '\0');
            }
            bytes[id] = b;
        }
    for (const auto& [folder, names] : after) {
        for (const auto& [name, id] : now[folder])
            ::unlink((folder + "/" + name).c_str());
        std::map<int, std::string> first;
        for (const auto& [name, id] : names) {
            const std::string path = folder + "/" + name;
            if (first.count(id) && ::link(first[id].c_str(), path.c_str()) == 0)
                continue;
            const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                                  mModes.count(id) ? mModes[id] : 0644);
            if (fd >= 0) {
                const std::string& b = bytes[id];
                if (!b.empty() && ::write(fd, b.data(), b.size()) != ssize_t(b.size()))
                    ::unlink(path.c_str());
                ::fchmod(fd, mModes.count(id) ? mModes[id] : 0644);
                ::close(fd);
            }
            first[id] = path;
        }
    }
    mIds.clear();
    mFlushed.clear();
    mGone.clear();
    mFolders.clear();
    for (const std::string& folder : folders)
        Watch(folder);
}

int FaultyDisk::Open(const char* path, int flags, mode_t mode)
{
    struct stat st;
    const bool existed = Stat(path, &st);
    if (!((flags & O_CREAT) && !existed ? PassChange("Open", path) : Pass("Open", path)))
        return -1;
    const int fd = plat::DiskCalls::Open(path, flags, mode);
    if (fd >= 0 && !existed && fstat(fd, &st) == 0) {
        // A new file: whatever had its inode number before is another file.
        const Node node{st.st_dev, st.st_ino};
        mIds.erase(node);
        const int id = IdOf(node);
        mFlushed[id] = std::nullopt;
        Changed(Change::Make, path, id);
    }
    return fd;
}

ssize_t FaultyDisk::Read(int fd, void* buffer, size_t size)
{
    return Pass("Read", std::to_string(fd)) ? plat::DiskCalls::Read(fd, buffer, size) : -1;
}

ssize_t FaultyDisk::Write(int fd, const void* data, size_t size)
{
    if (!Pass("Write", std::to_string(fd)))
        return -1;
    return plat::DiskCalls::Write(fd, data, size);
}

int FaultyDisk::SetMode(int fd, mode_t mode)
{
    return Pass("SetMode", std::to_string(fd)) ? plat::DiskCalls::SetMode(fd, mode) : -1;
}

int FaultyDisk::Flush(int fd)
{
    if (!Pass("Flush", std::to_string(fd)))
        return -1;
    if (calls == hollowAt)
        return 0;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        std::string bytes;
        char buffer[65536];
        ssize_t n;
        for (off_t at = 0; (n = ::pread(fd, buffer, sizeof(buffer), at)) > 0; at += n)
            bytes.append(buffer, size_t(n));
        // A descriptor open for writing only cannot be read: its file through /proc.
        if (n < 0)
            bytes = Bytes("/proc/self/fd/" + std::to_string(fd));
        mFlushed[IdOf({st.st_dev, st.st_ino})] = bytes;
    }
    return Answer(0);
}

int FaultyDisk::Close(int fd)
{
    // The descriptor goes whatever the answer, as the system's close and a crash both do.
    if (Pass("Close", std::to_string(fd)))
        return plat::DiskCalls::Close(fd);
    const int err = errno;
    ::close(fd);
    errno = err;
    return -1;
}

int FaultyDisk::Link(const char* from, const char* to)
{
    if (!PassChange("Link", std::string(from) + " " + to))
        return -1;
    if (refuseLinks) {
        errno = EPERM;
        return -1;
    }
    struct stat st;
    const bool known = Stat(from, &st);
    const int r = plat::DiskCalls::Link(from, to);
    if (r == 0 && known)
        Changed(Change::Make, to, IdOf({st.st_dev, st.st_ino}));
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::Rename(const char* from, const char* to)
{
    if (!PassChange("Rename", std::string(from) + " " + to))
        return -1;
    struct stat a, b;
    const bool known = Stat(from, &a);
    if (known && Stat(to, &b) && (a.st_dev != b.st_dev || a.st_ino != b.st_ino))
        Forget(to);
    const int r = plat::DiskCalls::Rename(from, to);
    if (r == 0 && known)
        Renamed(from, to, IdOf({a.st_dev, a.st_ino}));
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::RenameNoReplace(const char* from, const char* to)
{
    if (!PassChange("RenameNoReplace", std::string(from) + " " + to))
        return -1;
    struct stat st;
    const bool known = Stat(from, &st);
    const int r = plat::DiskCalls::RenameNoReplace(from, to);
    if (r == 0 && known)
        Renamed(from, to, IdOf({st.st_dev, st.st_ino}));
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::Remove(const char* path)
{
    if (!PassChange("Remove", path))
        return -1;
    struct stat st;
    const int id = Stat(path, &st) && S_ISREG(st.st_mode) ? IdOf({st.st_dev, st.st_ino}) : 0;
    Forget(path);
    const int r = plat::DiskCalls::Remove(path);
    if (r == 0 && id != 0)
        Changed(Change::Remove, path, id);
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::MakeFolder(const char* path, mode_t mode)
{
    if (!PassChange("MakeFolder", path))
        return -1;
    const int r = plat::DiskCalls::MakeFolder(path, mode);
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::RemoveFolder(const char* path)
{
    if (!PassChange("RemoveFolder", path))
        return -1;
    const int r = plat::DiskCalls::RemoveFolder(path);
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::FlushFolder(const char* folder)
{
    if (!Pass("FlushFolder", folder))
        return -1;
    if (folderFlushErrno != 0) {
        errno = folderFlushErrno;
        return -1;
    }
    if (calls == hollowAt)
        return 0;
    // That folder alone: another folder's changes wait for its own flush.
    struct stat st;
    if (stat(folder, &st) == 0)
        for (auto& [path, w] : mFolders)
            if (w.node == Node{st.st_dev, st.st_ino}) {
                w.names = Listing(path);
                w.changes.clear();
            }
    return Answer(0);
}

int FaultyDisk::LockFolder(const char* folder, int /*waitMs*/)
{
    if (!Pass("LockFolder", folder))
        return -1;
    const int fd = plat::DiskCalls::LockFolder(folder, lockWaitMs);
    return fd;
}

std::string FaultyDisk::Calls(int from) const
{
    std::string text;
    for (size_t i = size_t(from > 0 ? from - 1 : 0); i < log.size(); ++i)
        text += log[i] + "\n";
    return text;
}

} // namespace quortest
