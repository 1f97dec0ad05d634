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
    std::map<std::string, int> names = Listing(folder);
    for (const auto& [name, id] : names)
        mFlushed[id] = Bytes(folder + "/" + name);
    mFolders[folder] = std::move(names);
}

size_t FaultyDisk::ChangedEntries()
{
    size_t n = 0;
    for (const auto& [folder, flushed] : mFolders)
        for (const auto& [name, id] : Listing(folder))
            n += !flushed.count(name) && mMade.count(folder + "/" + name) ? 1 : 0;
    return n + mRenamed.size();
}

void FaultyDisk::Crash(Loss loss, size_t entry)
{
    if (loss == Loss::None)
        return;
    std::vector<std::string> folders;
    for (const auto& [folder, flushed] : mFolders) {
        folders.push_back(folder);
        const std::map<std::string, int> now = Listing(folder);
        std::map<std::string, int> names = loss == Loss::Data || loss == Loss::Entry ? now : flushed;
        if (loss == Loss::Entry) {
            for (const auto& [name, id] : now) {
                if (flushed.count(name) || !mMade.count(folder + "/" + name))
                    continue;
                if (entry-- == 0) {
                    names.erase(name);
                    break;
                }
            }
            // Then the renames: both names as the last flush found them.
            for (const auto& [from, to] : mRenamed) {
                if (entry-- != 0)
                    continue;
                for (const std::string& path : {from, to}) {
                    const size_t slash = path.rfind('/');
                    if (slash == std::string::npos || path.substr(0, slash) != folder)
                        continue;
                    const std::string name = path.substr(slash + 1);
                    if (flushed.count(name))
                        names[name] = flushed.at(name);
                    else
                        names.erase(name);
                }
            }
        }
        // Each file's bytes as the crash leaves them, before anything is rewritten.
        std::map<int, std::string> bytes;
        for (const auto& [name, id] : names) {
            if (bytes.count(id))
                continue;
            if (loss == Loss::All || loss == Loss::Data) {
                bytes[id] = mFlushed.count(id) && mFlushed[id] ? *mFlushed[id] : std::string();
                continue;
            }
            std::string current;
            bool found = false;
            for (const auto& [other, otherId] : now)
                if (otherId == id && !found) {
                    current = Bytes(folder + "/" + other);
                    found = true;
                }
            bytes[id] = found ? current : mGone[id];
        }
        for (const auto& [name, id] : now)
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
    mMade.clear();
    mRenamed.clear();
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
        mFlushed[IdOf(node)] = std::nullopt;
        mMade.insert(path);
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
    const int r = plat::DiskCalls::Link(from, to);
    if (r == 0)
        mMade.insert(to);
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::Rename(const char* from, const char* to)
{
    if (!PassChange("Rename", std::string(from) + " " + to))
        return -1;
    struct stat a, b;
    if (Stat(from, &a) && Stat(to, &b) && (a.st_dev != b.st_dev || a.st_ino != b.st_ino))
        Forget(to);
    const int r = plat::DiskCalls::Rename(from, to);
    if (r == 0) {
        mMade.erase(from);
        mMade.erase(to);
        mRenamed.push_back({from, to});
    }
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::RenameNoReplace(const char* from, const char* to)
{
    if (!PassChange("RenameNoReplace", std::string(from) + " " + to))
        return -1;
    const int r = plat::DiskCalls::RenameNoReplace(from, to);
    return r < 0 ? r : Answer(r);
}

int FaultyDisk::Remove(const char* path)
{
    if (!PassChange("Remove", path))
        return -1;
    Forget(path);
    const int r = plat::DiskCalls::Remove(path);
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
    struct stat st, watched;
    if (stat(folder, &st) == 0)
        for (auto& [path, names] : mFolders)
            if (stat(path.c_str(), &watched) == 0 && watched.st_dev == st.st_dev && watched.st_ino == st.st_ino) {
                names = Listing(path);
                for (auto it = mMade.begin(); it != mMade.end();)
                    it = it->rfind(path + "/", 0) == 0 ? mMade.erase(it) : std::next(it);
                mRenamed.clear(); // the tests watch one folder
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
