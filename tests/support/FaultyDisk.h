// A disk for the tests of the saves: stands in for the system's file calls while it lives, counts
// them, and fails one chosen call, or does it and answers an error all the same (a network folder
// that retried a rename), or every call from a chosen one on without doing it (a disk pulled out,
// or a program that crashed there), or every second name (a FAT folder, or files of another owner
// under the kernel's protected hard links), or answers a chosen flush as done while doing
// nothing. It also keeps what a real disk has flushed: per file the bytes its last flush found,
// per watched folder the entries its last flush found and each change of names since, in order,
// so that a crash can lose what was only written. Each watched folder is flushed on its own.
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
    int hollowAt = 0;      // the flush (of a file or a folder) that answers success and keeps
                           // nothing on the disk; 0 for none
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
    // Entry: one change of names since its folder's last flush is lost alone, the `entry`-th of
    // those ChangedEntries counts (a name made: a file or a second name; or a rename, never half
    // kept), every later change kept.
    // Prefix: the watched folders go back to an earlier state: the first `entry` changes of
    // names made since their last flushes (of all ChangesSinceFlush, in the order they were
    // made, removals too) are kept, the rest lost.
    // Torn: every name and every byte kept but in one file, the `entry`-th of TornFiles: the tail
    // of what it had not flushed reads as zeros (the disk kept its new size, not its bytes).
    enum class Loss { None, All, Data, Names, Entry, Prefix, Torn };
    // Starts keeping what is flushed of a folder; its files and entries as they are count as on
    // the disk.
    void Watch(const std::string& folder);
    // The watched folders as a crash leaves them; what is left then counts as on the disk.
    void Crash(Loss loss, size_t entry = 0);
    // The names Entry may lose.
    size_t ChangedEntries();
    // The changes of names Prefix counts.
    size_t ChangesSinceFlush() const;
    // The files Torn may tear: those whose bytes are not all flushed.
    size_t TornFiles();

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
    // A change of one watched folder's names since its last flush; `order` counts the changes
    // of every folder.
    struct Change {
        enum Kind { Make, Rename, Remove } kind;
        std::string name; // made, removed, or the new name of a rename
        std::string from; // a rename's old name in the same folder ("" when it came from another)
        int id;
        size_t order;
    };
    struct Watched {
        Node node;                       // the folder itself
        std::map<std::string, int> names; // the entries at its last flush
        std::vector<Change> changes;
    };
    // The watched folder a path's name is in, or null.
    Watched* FolderOf(const std::string& path, std::string* name);
    void Changed(Change::Kind kind, const std::string& path, int id, const std::string& from = std::string());
    void Renamed(const std::string& from, const std::string& to, int id);
    // The files a crash leaves with their bytes not all flushed, by folder and name.
    std::vector<int> Unflushed();

    std::map<std::string, Watched> mFolders; // by path
    size_t mChanges = 0;
};

} // namespace quortest
