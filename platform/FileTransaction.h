// Several files of one folder replaced together. Before any file is replaced, a record in that
// folder names, relative to it, every file the commit will make (the new bytes of each file, and
// the old contents of each, kept aside by a second name, or by a copy where the folder or the
// file's owner refuses second names); the files are then put in place, and only once all are,
// and the disk confirms it, does the record say so. Whatever stops a commit (a failing disk, a
// crash, a power cut that loses what was not flushed), Recover, run before the next read or write
// of the files, ends it: all of the old contents, or once the record says every file is in place,
// all of the new ones. It acts only in its own folder, on the files its owner calls the save's
// own and the files made beside them, and one commit or recovery at a time runs per record, in
// any process of any user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plat {

class FileTransaction {
public:
    // Whether a plain name (no folder) is one of the save's own files: only those, and the files
    // a commit makes beside them, may a record name. It is asked about the name a file is added
    // under, whatever letter case the file found under that name has.
    using OwnFiles = std::function<bool(const std::string& name)>;

    // journal: the path of the record; the files of the save are in its folder.
    FileTransaction(std::string journal, OwnFiles own);

    // The new bytes of a file of the record's folder, one of the save's own (a path that is a
    // symbolic link to a plain file has the file it leads to replaced, in whatever folder that
    // is; a name found in another letter case is replaced under the name it has).
    void Add(const std::string& path, const void* data, size_t size);

    // What a commit did.
    struct Outcome {
        bool saved = false;        // every file holds its new bytes, and the disk has it so
        bool changed = false;      // some file no longer holds its old bytes
        // Every file holds its new bytes, but the disk did not confirm that the record says so:
        // Recover, reading the record, keeps the new save or puts the old contents back.
        bool unconfirmed = false;
        std::string error;         // why it failed: the file and the system's reason
        std::string failedPath;    // that file as added (empty when the record failed)
        int failedErrno = 0;       // the errno of the call that failed (0: no call failed)
        // Something at the record's name that is no live record of this game (a folder, a named
        // pipe, a file this game did not write): nothing was written, and `found` says what it
        // is in a player's words ("a folder", "a named pipe", "a device", "a file of 12 MB",
        // "a file this game did not write").
        bool foreign = false;
        std::string found;
        // Files left with their new bytes (a put-back that failed too), each with the file that
        // keeps its old contents until Recover puts them back.
        std::vector<std::pair<std::string, std::string>> notPutBack;
    };
    // Replaces every added file or none. An earlier commit that did not end is recovered first;
    // when it cannot be, nothing is written and the outcome says why.
    Outcome Commit();

    // What Recover found and did.
    struct Recovery {
        bool whole = true;    // no commit is under way any more (or none was)
        bool undid = false;   // the old contents of a commit that was cut short came back
        std::string error;    // why it is not whole
        int cause = 0;        // the errno of the call that stopped it (0: none did)
        bool foreign = false; // as in Outcome: left as it is, and not whole
        std::string found;
        // Exactly the files that hold new bytes of a commit being undone: those whose old
        // contents could not be put back yet (a file only left untidied is not one of them).
        std::vector<std::string> changed;
    };
    // Ends the record's commit that was cut short: before its files were replaced, removes what
    // it made; while they were being replaced, puts every old file back; once all were in place,
    // removes the old contents it kept. What is not a record of this game is left as it is, and
    // so is every file that does not hold what the record wrote down for it (it is named).
    // Waits a bounded time for another commit or recovery of the same record, then gives up.
    static Recovery Recover(const std::string& journal, const OwnFiles& own);

    // Where a file's contents are as they stand for the reader while a commit that was cut short
    // could not yet be recovered: the file itself, or the file that keeps its old contents;
    // empty when it had no old contents (it was made by that commit).
    static std::string Source(const std::string& journal, const OwnFiles& own, const std::string& path);

    // The record, as read from its bytes (public for its fuzz target); names are plain names
    // of the record's folder.
    struct Entry {
        std::string target; // the file replaced
        std::string temp;   // its new bytes before they are put in place
        std::string aside;  // its old contents kept aside; empty when it had none
        // What the record wrote down of the bytes: of the new file, and of the old contents (empty
        // when it had none), each "<size>-<16 hex digits>". Both empty in a record of an older
        // kind, which wrote down no bytes.
        std::string newSum;
        std::string oldSum;
    };
    // The sum a record writes down of a file's bytes.
    static std::string Sum(const void* data, size_t size);
    enum class Stage { Foreign, Planned, Begun, Armed, Done };
    // folder: the record's folder as the caller reaches it (a record of the older kind, which
    // named whole paths, is read only when every path is in that folder).
    static Stage Parse(const std::vector<uint8_t>& bytes, const std::string& folder, const OwnFiles& own,
                       std::vector<Entry>* entries);

private:
    struct Pending {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::string mJournal;
    OwnFiles mOwn;
    std::vector<Pending> mPending;
};

} // namespace plat
