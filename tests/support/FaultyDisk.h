// A disk for the tests of the saves: stands in for the system's file calls while it lives, counts
// them, and fails one chosen call, or does it and answers an error all the same (a network folder
// that retried a rename), or every call from a chosen one on without doing it (a disk pulled out,
// or a program that crashed there), or every second name (a FAT folder, or files of another owner
// under the kernel's protected hard links). It also keeps what a real disk has flushed: per file
// the bytes its last flush found, per watched folder the entries its last flush found, so that
// a crash can lose what was only written.
#pragma once

#include "platform/DiskCalls.h"

#include <cerrno>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace quortest {

class FaultyDisk : public plat::DiskCalls {
public:
    FaultyDisk();
    ~FaultyDisk() override;
    FaultyDisk(const FaultyDisk&) = delete;
    FaultyDisk& operator=(const FaultyDisk&) = delete;

    int failAt = 0;        // the call (counted from 1) that fails without being done; 0 for none
    int lieAt = 0;         // the call that is done, and then answers failErrno all the same (only
                           // a change of names or a flush: a link, rename, remove, folder, flush)
    int failErrno = EIO;   // what they answer
    int deadFrom = 0;      // from this call on, every call fails with failErrno and does nothing;
                           // 0 for never
    bool refuseLinks = false; // every second name refused with EPERM
    int folderFlushErrno = 0; // when set, every folder flush answers it (a file system without one)
    int takesNoChanges = 0;   // when set, folders take no change of names: every call that makes
                              // (a new file, a second name, a folder), renames or removes one
                              // fails with it undone (a folder the player made read-only)
    int lockWaitMs = 5000;    // how long a folder lock waits for its holder
    int calls = 0;         // calls made so far
    std::vector<std::string> log; // "N Kind path" per call

    // What a crash loses of what was not flushed: nothing, everything, only the files' bytes
    // (their names stay as they are), or only the folders' entries (the bytes of each file that
    // is there stay).
    // Entry: one change of names since its folder's last flush is lost alone, the `entry`-th: a
    // name made (a file or a second name), then a rename (both of its names as they were: a
    // rename is never half kept); everything else is kept.
    enum class Loss { None, All, Data, Names, Entry };
    // Starts keeping what is flushed of a folder; its files and entries as they are count as on
    // the disk.
    void Watch(const std::string& folder);
    // The watched folders as a crash leaves them; what is left then counts as on the disk.
    void Crash(Loss loss, size_t entry = 0);
    // The names Entry may lose.
    size_t ChangedEntries();

    int Open(const char* path, int flags, mode_t mode) override;
    ssize_t Read(int fd, void* buffer, size_t size) override;
    ssize_t Write(int fd, const void* data, size_t size) override;
    int SetMode(int fd, mode_t mode) override;
    int Flush(int fd) override;
    int Close(int fd) override;
    int Link(const char* from, const char* to) override;
    int Rename(const char* from, const char* to) override;
    int RenameNoReplace(const char* from, const char* to) override;
    int Remove(const char* path) override;
    int MakeFolder(const char* path, mode_t mode) override;
    int RemoveFolder(const char* path) override;
    int FlushFolder(const char* folder) override;
    int LockFolder(const char* folder, int waitMs) override;

    // The log from call `from` on, a line each.
    std::string Calls(int from = 1) const;

private:
    // Counts a call; false when it is to fail undone (errno set).
    bool Pass(const char* kind, const std::string& what);
    // Counts a call that changes a folder's names; false when it is to fail undone.
    bool PassChange(const char* kind, const std::string& what);
    // After a call that was done: its answer, or -1 with failErrno when it is the one that lies.
    int Answer(int result);

    using Node = std::pair<dev_t, ino_t>;
    // A file's identity across inode numbers the file system gives again.
    int IdOf(const Node& node);
    void Forget(const std::string& path); // before a name goes: its file, when it is the last name
    std::map<std::string, int> Listing(const std::string& folder);
    std::string Bytes(const std::string& path) const;

    plat::DiskCalls* mOld = nullptr;
    int mNextId = 1;
    std::map<Node, int> mIds;                      // live files
    std::map<int, std::optional<std::string>> mFlushed; // per file: its bytes at its last flush
    std::map<int, std::string> mGone;              // per file no longer there: its last bytes
    std::map<int, mode_t> mModes;
    std::map<std::string, std::map<std::string, int>> mFolders; // watched: entries at the last flush
    std::set<std::string> mMade; // paths made by a create or a link since their folder's flush
    std::vector<std::pair<std::string, std::string>> mRenamed; // renames since then, in order
};

} // namespace quortest
