// The system's file calls behind DiskCalls.
#include "platform/DiskCalls.h"

#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

namespace {

DiskCalls gSystem;
std::atomic<DiskCalls*> gCurrent{nullptr};

} // namespace

int DiskCalls::Open(const char* path, int flags, mode_t mode) { return open(path, flags | O_CLOEXEC, mode); }

ssize_t DiskCalls::Read(int fd, void* buffer, size_t size)
{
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

int DiskCalls::Remove(const char* path) { return unlink(path); }

int DiskCalls::FlushFolder(const char* folder)
{
    const int fd = open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    const int synced = fsync(fd);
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
    DiskCalls* old = gCurrent.exchange(calls);
    return old ? old : &gSystem;
}

} // namespace plat
