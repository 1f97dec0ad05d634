// Several files replaced together, all or none, across a crash and a failing disk. Before any
// file is replaced, a journal beside them names every file the commit will make (the new bytes of
// each file, and the old contents of each, kept aside by a second name, or by a copy where the
// folder or the file's owner refuses second names); the files are then put in place, and only
// once all are does the journal say so. Whatever stops a commit, Recover (run before the next
// read or write of the files) puts the old contents back, or finishes removing what the commit
// made; it removes nothing the journal does not name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

class FileTransaction {
public:
    // journal: the path of the journal; one at a time may be under way there.
    explicit FileTransaction(std::string journal);

    // The new bytes of a file (a path that is a symbolic link to a plain file has the file it
    // leads to replaced, as WriteWholeFile does).
    void Add(const std::string& path, const void* data, size_t size);

    // What a commit did.
    struct Outcome {
        bool saved = false;        // every file holds its new bytes
        bool changed = false;      // some file no longer holds its old bytes
        std::string error;         // why it failed: the file and the system's reason
        std::string failedPath;    // that file as added (empty when the journal failed)
        int failedErrno = 0;       // the system's reason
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
        std::vector<std::string> changed; // files that still hold new bytes while not whole
    };
    // Ends the journal's commit that was cut short: before its files were replaced, removes what
    // it made; while they were being replaced, puts every old file back; once all were in place,
    // removes the old contents it kept. A journal that is not one of ours is left as it is (not
    // whole).
    static Recovery Recover(const std::string& journal);

    // Where a file's contents are as they stand for the reader while a commit that was cut short
    // could not yet be recovered: the file itself, or the file that keeps its old contents;
    // empty when it had no old contents (it was made by that commit).
    static std::string Source(const std::string& journal, const std::string& path);

    // The journal's record, as read from its bytes (public for its fuzz target).
    struct Entry {
        std::string target; // the file replaced (its links followed)
        std::string temp;   // its new bytes before they are put in place
        std::string aside;  // its old contents kept aside; empty when it had none
    };
    enum class Stage { Foreign, Planned, Begun, Armed, Done };
    static Stage Parse(const std::vector<uint8_t>& bytes, std::vector<Entry>* entries);

private:
    struct Pending {
        std::string path;
        std::vector<uint8_t> bytes;
    };
    std::string mJournal;
    std::vector<Pending> mPending;
};

} // namespace plat
