#include "tests/support/FaultyDisk.h"

#include <unistd.h>

namespace quortest {

FaultyDisk::FaultyDisk() { mOld = plat::DiskCalls::Replace(this); }

FaultyDisk::~FaultyDisk() { plat::DiskCalls::Replace(mOld); }

bool FaultyDisk::Pass(const char* kind, const std::string& what)
{
    ++calls;
    log.push_back(std::to_string(calls) + " " + kind + " " + what);
    if (deadFrom > 0 && calls >= deadFrom) {
        errno = EIO;
        return false;
    }
    if (calls == failAt) {
        errno = failErrno;
        return false;
    }
    return true;
}

int FaultyDisk::Open(const char* path, int flags, mode_t mode)
{
    return Pass("Open", path) ? plat::DiskCalls::Open(path, flags, mode) : -1;
}

ssize_t FaultyDisk::Read(int fd, void* buffer, size_t size)
{
    return Pass("Read", std::to_string(fd)) ? plat::DiskCalls::Read(fd, buffer, size) : -1;
}

ssize_t FaultyDisk::Write(int fd, const void* data, size_t size)
{
    return Pass("Write", std::to_string(fd)) ? plat::DiskCalls::Write(fd, data, size) : -1;
}

int FaultyDisk::SetMode(int fd, mode_t mode)
{
    return Pass("SetMode", std::to_string(fd)) ? plat::DiskCalls::SetMode(fd, mode) : -1;
}

int FaultyDisk::Flush(int fd) { return Pass("Flush", std::to_string(fd)) ? 0 : -1; }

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
    if (!Pass("Link", std::string(from) + " " + to))
        return -1;
    if (refuseLinks) {
        errno = EPERM;
        return -1;
    }
    return plat::DiskCalls::Link(from, to);
}

int FaultyDisk::Rename(const char* from, const char* to)
{
    return Pass("Rename", std::string(from) + " " + to) ? plat::DiskCalls::Rename(from, to) : -1;
}

int FaultyDisk::Remove(const char* path) { return Pass("Remove", path) ? plat::DiskCalls::Remove(path) : -1; }

int FaultyDisk::FlushFolder(const char* folder) { return Pass("FlushFolder", folder) ? 0 : -1; }

std::string FaultyDisk::Calls(int from) const
{
    std::string text;
    for (size_t i = size_t(from > 0 ? from - 1 : 0); i < log.size(); ++i)
        text += log[i] + "\n";
    return text;
}

} // namespace quortest
