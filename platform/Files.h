// Files and folders on disk for the rest of the program. Paths may use '\' or '/' as the
// separator, and a name that does not exist as written is looked up without regard to letter
// case, so the Windows-style names used throughout the program find their files here.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace plat {

// The path as the disk knows it: every '\' becomes '/', and each component that does not exist
// as written is replaced by the entry of its folder that differs from it only in letter case,
// when there is one. Components that match nothing are kept as written (so a file about to be
// created keeps the name it was given).
std::string NativePath(const std::string& path);

// fopen on the native path.
FILE* OpenFile(const std::string& path, const char* mode);

// The largest file the program reads at all: loose files beside its archive, and the ceiling of
// the kinds below, so that a file of another kind is refused before it fills the memory.
constexpr int64_t kMaxReadFileSize = int64_t(256) << 20;

// The kinds of file the player's folders hold, each read up to a limit of its own.
enum class FileKind { Settings, Profile, Demo, SoundCache };
// The limits, in one table: each well above the largest file of its kind the program writes
// (settings: a few hundred bytes; a profile: every list at its longest is about 6 MB, a long
// campaign a few KB; a demo: hours of input and the files it read; a cached sound: a decoded
// song), and far below what would cost the player a wait.
int64_t MaxFileSize(FileKind kind);

// Opens a file for reading in binary mode only when it is a regular file (never a FIFO, a
// device or a folder, so opening never waits) of at most maxBytes. Otherwise null, with *error
// (when given) naming the path and why: "not a regular file", "larger than N bytes", or the
// system's reason (errno is set in every case).
FILE* OpenFileForReading(const std::string& path, int64_t maxBytes = kMaxReadFileSize,
                         std::string* error = nullptr);

// Moves a file (or whatever else has its name, through plat::DiskCalls) out of the way under the name path + suffix,
// or path + suffix + "-2", "-3", ... when that is taken: nothing is ever overwritten. *kept
// (when given) receives the new name; false with *error (when given) when it cannot be moved.
bool MoveAside(const std::string& path, const std::string& suffix, std::string* kept = nullptr,
               std::string* error = nullptr);

bool FileExists(const std::string& path);   // a file or a folder
// A file that exists and whose permissions let no one write it (as the file's owner may have
// set them to keep it): false for a missing file or a folder.
bool IsReadOnlyFile(const std::string& path);
bool IsDirectory(const std::string& path);
// Who owns a file or folder, and whether this program may write it, as advice to the player
// needs it; false when it cannot be looked at (a missing path).
struct Ownership {
    uint32_t owner = 0;       // the owner's user id
    bool mine = false;        // the owner is the user this program runs as
    bool ownerWrites = false; // its permissions let its owner write it
    bool writable = false;    // this program may write it (make files in it, for a folder)
};
bool GetOwnership(const std::string& path, Ownership* out);
// These three change the disk through plat::DiskCalls.
bool MakeDirectory(const std::string& path);   // false when it exists or cannot be made
bool RemoveDirectory(const std::string& path); // an empty folder only
bool DeleteFile(const std::string& path);      // a file, not a folder
bool GetFileSize(const std::string& path, int64_t* size);
// Last write of a file that can be opened for reading, in 100-ns units since 1601-01-01 00:00
// UTC; false for a folder, a missing or an unreadable file.
bool GetFileWriteTime(const std::string& path, int64_t* time);

// Reads a whole file as OpenFileForReading allows it; false (and an empty vector) when it
// cannot be opened or read, or holds more than maxBytes by the time it is read (*error, when
// given, says why).
bool ReadWholeFile(const std::string& path, std::vector<uint8_t>* data, std::string* error = nullptr,
                   int64_t maxBytes = kMaxReadFileSize);

// Replaces a file as a whole: the bytes go to a temporary file in the same folder, which is
// flushed to disk and then renamed over the old file; the folder is then flushed too, so the
// rename itself lasts (unless syncFolder is false: a file that may be lost in a crash). On
// failure the old file is left as it was, the temporary file is removed and *error (when
// given) says what went wrong. A path that is a symbolic link keeps it: the file the link leads
// to is replaced, in its own folder (a link that leads nowhere gets its file made there); a link
// to anything but a plain file (a device, a pipe, a folder) is replaced itself. Several files
// that must change all or none are a FileTransaction's. A folder flush that fails leaves the
// file with its new bytes, and the write succeeds; *unconfirmed (when given) then says why the
// disk may yet bring the old file back after a crash, and is emptied otherwise.
bool WriteWholeFile(const std::string& path, const void* data, size_t size,
                    std::string* error = nullptr, bool syncFolder = true, std::string* unconfirmed = nullptr);
// The same for a file a program makes for itself beside the player's files: whatever is at its
// name is replaced, a symbolic link too, never written through (the file a link there leads to,
// which the program did not make, is kept as it is).
bool ReplaceWholeFile(const std::string& path, const void* data, size_t size, std::string* error = nullptr);

// The ending of the files a save makes beside the files it replaces: ".<name>.XXXXXX" and this,
// six random letters or digits in place of the X's. No other file takes such a name.
constexpr const char* kNewSuffix = ".tmp-save";  // new bytes not yet in place
constexpr const char* kKeptSuffix = ".tmp-keep"; // old contents kept until a save is whole
// Whether a name is one a save gives beside a file of that name, with that suffix.
bool IsSideFileOf(const std::string& name, const std::string& of, const char* suffix);

// One entry found by FindFiles.
struct FindData {
    std::string name;      // the entry's name as it is on disk, without its folder
    bool isDirectory = false; // a folder, or a link to one
    bool isLink = false;      // a symbolic link (removing it leaves its target alone)
    int64_t size = 0;      // bytes (0 for folders)
    int64_t writeTime = 0; // last write, in 100-ns units since 1601-01-01 00:00 UTC
};

// The entries of a folder whose names match the last component of the pattern: '*' stands for
// any run of characters and '?' for one, letters match in either case, "*.*" matches every
// name and a pattern ending in ".*" also matches the name without any extension. "." and ".."
// are not listed. Sorted by name. Empty when the folder does not exist or nothing matches.
std::vector<FindData> FindFiles(const std::string& pattern);

// Whether a name matches a pattern by the rules of FindFiles.
bool MatchPattern(const std::string& name, const std::string& pattern);

std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

} // namespace plat
