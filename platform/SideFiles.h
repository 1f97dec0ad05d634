// The steps the writers of whole files share (WriteWholeFile, FileTransaction): the file a write
// replaces, the files made beside it, their bytes, permissions and flushes, every change through
// plat::DiskCalls. For the platform layer's own writers only.
#pragma once

#include <cstddef>
#include <string>

namespace plat {

class SideFiles {
public:
    // The file that a write of `path` replaces: its native path, or the plain file its symbolic
    // links lead to (a relative link read from the link's own folder), so that the replacement
    // lands there and the links stay; a link to anything but a plain file (a device, a pipe, a
    // folder) is replaced itself. False with errno ELOOP after 40 links.
    static bool ReplacedFile(const std::string& path, std::string* target);
    // A name beside `target` of the shape of Files.h's side files that no file has now.
    static std::string Name(const std::string& target, const char* suffix);
    // Makes such a file, new and empty (never over an existing file): its descriptor for
    // writing, or -1 with errno.
    static int Create(const std::string& path);
    // Writes every byte; false with errno.
    static bool WriteAll(int fd, const void* data, size_t size);
    // Gives a new file (open for writing) the permissions of `like`, 0644 when that is no plain
    // file; a folder that keeps no permissions of its own refuses the change, and that is no
    // failure.
    static bool KeepMode(int fd, const std::string& like);
    // Flushes a folder's entries; a file system without such a flush (EINVAL, ENOTSUP) has
    // nothing to wait for. False with errno otherwise.
    static bool FlushFolder(const std::string& folder);
};

} // namespace plat
