// The calls that change files on disk, in one place: the saves of the user's files make them
// through here, so that a test can stand in for the disk (fail a chosen call, or stop answering
// as a disk that is pulled out or a program that crashes) without root or a special file system.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace plat {

class DiskCalls {
public:
    virtual ~DiskCalls() = default;

    // Each as the system call of the same use: -1 (or a negative count) with errno on failure.
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t Read(int fd, void* buffer, size_t size);
    virtual ssize_t Write(int fd, const void* data, size_t size);
    virtual int SetMode(int fd, mode_t mode);
    virtual int Flush(int fd); // the file's bytes and size on the disk (fsync)
    virtual int Close(int fd);
    virtual int Link(const char* from, const char* to);
    virtual int Rename(const char* from, const char* to);
    virtual int RenameNoReplace(const char* from, const char* to); // EEXIST when `to` is taken
    virtual int Remove(const char* path); // a file, never a folder
    virtual int MakeFolder(const char* path, mode_t mode);
    virtual int RemoveFolder(const char* path); // an empty one
    // The folder's entries on the disk. Some file systems have no such flush and answer EINVAL
    // or ENOTSUP: the callers take that as done (there is nothing more to wait for).
    virtual int FlushFolder(const char* folder);
    // A lock on a folder that every process of every user that uses it takes alike (flock):
    // waits up to waitMs for the holder, then fails with EWOULDBLOCK; a file system without such
    // locks gives the folder unlocked. Its descriptor (closed through Close to let go), or -1.
    virtual int LockFolder(const char* folder, int waitMs);

    // The calls in use: the system's, unless a test put others in place.
    static DiskCalls& Current();
    // Puts calls in place (null: the system's again); returns the ones that were.
    static DiskCalls* Replace(DiskCalls* calls);
};

} // namespace plat
