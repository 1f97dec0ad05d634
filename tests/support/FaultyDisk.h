// A disk for the tests of the saves: stands in for the system's file calls while it lives, counts
// them, and fails one chosen call, or every call from a chosen one on without doing it (a disk
// pulled out, or a program that crashed there), or every second name (a FAT folder, or files of
// another owner under the kernel's protected hard links).
#pragma once

#include "platform/DiskCalls.h"

#include <cerrno>
#include <string>
#include <vector>

namespace quortest {

class FaultyDisk : public plat::DiskCalls {
public:
    FaultyDisk();
    ~FaultyDisk() override;
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    int failAt = 0;        // the call (counted from 1) that fails; 0 for none
    int failErrno = EIO;   // what it answers
    int deadFrom = 0;      // from this call on, every call fails and does nothing; 0 for never
    bool refuseLinks = false; // every second name refused with EPERM
    int calls = 0;         // calls made so far
    std::vector<std::string> log; // "N Kind path" per call

    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* data, size_t size) override;
    int SetMode(int fd, mode_t mode) override;
    int Flush(int fd) override; // answers without waiting for the disk: no crash is real here
    int Close(int fd) override;
    int Link(const char* from, const char* to) override;
    int Rename(const char* from, const char* to) override;
    int Remove(const char* path) override;
    int FlushFolder(const char* folder) override;

    // The log from call `from` on, a line each.
    std::string Calls(int from = 1) const;

private:
    // Counts a call; false when it is to fail (errno set).
    bool Pass(const char* kind, const std::string& what);
    plat::DiskCalls* mOld = nullptr;
};

} // namespace quortest
