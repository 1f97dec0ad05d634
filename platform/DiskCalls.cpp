// The system's file calls behind DiskCalls.
#include "platform/DiskCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

// The system's calls: used whenever no test has put other calls in place.
DiskCalls gSystem;
// Null means the system's calls are in use; atomic so that Current and Replace on different
// threads each see a whole pointer.
std::atomic<DiskCalls*> gCurrent{nullptr};

} // namespace

// O_CLOEXEC keeps every descriptor opened here out of programs this process starts.
int DiskCalls::Open(const char* path, int flags, mode_t mode) { return open(path, flags | O_CLOEXEC, mode); }

ssize_t DiskCalls::Read(int fd, void* buffer, size_t size)
{
    // A signal that interrupts the call before it moves any byte answers -1 with EINTR and is
    // simply retried; a short count comes back as it is.
    ssize_t n;
    do
        n = read(fd, buffer, size);
    while (n < 0 && errno == EINTR);
    return n;
}

ssize_t DiskCalls::Write(int fd, const void* data, size_t size)
{
    ssize_t n;
    do
        n = write(fd, data, size);
    while (n < 0 && errno == EINTR);
    return n;
}

int DiskCalls::SetMode(int fd, mode_t mode) { return fchmod(fd, mode); }

int DiskCalls::Flush(int fd) { return fsync(fd); }

int DiskCalls::Close(int fd) { return close(fd); }

int DiskCalls::Link(const char* from, const char* to) { return link(from, to); }

int DiskCalls::Rename(const char* from, const char* to) { return rename(from, to); }

int DiskCalls::RenameNoReplace(const char* from, const char* to)
{
    return renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
}

int DiskCalls::Remove(const char* path) { return unlink(path); }

int DiskCalls::MakeFolder(const char* path, mode_t mode) { return mkdir(path, mode); }

int DiskCalls::RemoveFolder(const char* path) { return rmdir(path); }

int DiskCalls::LockFolder(const char* folder, int waitMs)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    // Polls without blocking every 20 ms: with waitMs 5000, tries at waited 0, 20, …, 5000 before
    // giving up with EWOULDBLOCK.
    for (int waited = 0;; waited += 20) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0)
            return fd;
        const int err = errno;
        if (err == EINTR)
            continue;
        if (err != EWOULDBLOCK) {
            // No such locks here (some network file systems): nothing to wait for.
            if (err == ENOLCK || err == EOPNOTSUPP || err == ENOTSUP || err == EINVAL)
                return fd;
            // errno is saved before close, which may change it, so the caller sees why the lock
            // failed.
            close(fd);
            errno = err;
            return -1;
        }
        if (waited >= waitMs) {
            close(fd);
            errno = EWOULDBLOCK;
            return -1;
        }
        const timespec step{0, 20 * 1000 * 1000};
        nanosleep(&step, nullptr);
    }
}

int DiskCalls::FlushFolder(const char* folder)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = fsync(fd);
    // Taken before close so the caller reads fsync's reason, not close's.
    const int err = errno;
    close(fd);
    errno = err;
    return synced;
}

DiskCalls& DiskCalls::Current()
{
    DiskCalls* calls = gCurrent.load();
    return calls ? *calls : gSystem;
}

DiskCalls* DiskCalls::Replace(DiskCalls* calls)
{
    // A null previous pointer means the system's calls were in use; handing back &gSystem lets a
    // caller restore it through Replace.
    DiskCalls* old = gCurrent.exchange(calls);
    return old ? old : &gSystem;
}

} // namespace plat
