// The shared steps of the writers of whole files, through the disk calls.
#include "platform/SideFiles.h"

#include "platform/DiskCalls.h"
#include "platform/Files.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

namespace plat {

namespace {

// The file a path names for writing: the path itself, or the file its symbolic links lead to
// (a relative link read from the link's own folder), so that the replacement lands there and the
// links stay. A link that leads to anything but a plain file (a device, a pipe, a folder) is
// replaced itself, as a plain path is: the thing it leads to is never renamed over. False with
// errno ELOOP after 40 links, as the system's own lookup gives up.
bool FollowLinks(std::string* target)
{
    const std::string path = *target;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (lstat(target->c_str(), &st) != 0)
            return true;
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISREG(st.st_mode))
                *target = path;
            return true;
        }
        std::string link(size_t(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t n = readlink(target->c_str(), link.data(), link.size());
        if (n < 0)
            return false;
        if (size_t(n) >= link.size()) {
            // Grown since lstat: read it again.
            --hops;
            continue;
        }
        link.resize(size_t(n));
        const size_t slash = target->rfind('/');
        if (link.empty() || link[0] == '/' || slash == std::string::npos)
            *target = link;
        else
            *target = target->substr(0, slash + 1) + link;
    }
    errno = ELOOP;
    return false;
}

} // namespace

bool SideFiles::ReplacedFile(const std::string& path, std::string* target)
{
    *target = NativePath(path);
    return FollowLinks(target);
}

std::string SideFiles::Name(const std::string& target, const char* suffix)
{
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static std::atomic<uint64_t> counter{0};
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
    for (;;) {
        unsigned char random[6];
        if (getrandom(random, sizeof(random), 0) != ssize_t(sizeof(random))) {
            const uint64_t mixed = (uint64_t(time(nullptr)) * 2654435761u) ^ (uint64_t(getpid()) << 20) ^ counter++;
            for (size_t i = 0; i < sizeof(random); ++i)
                random[i] = static_cast<unsigned char>(mixed >> (8 * i));
        }
        std::string path = folder + "." + name + ".";
        for (unsigned char r : random)
            path += kLetters[r % (sizeof(kLetters) - 1)];
        path += suffix;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0)
            return path;
    }
}

int SideFiles::Create(const std::string& path)
{
    return DiskCalls::Current().Open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
}

bool SideFiles::WriteAll(int fd, const void* data, size_t size)
{
    DiskCalls& disk = DiskCalls::Current();
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = disk.Write(fd, bytes, size);
        if (n < 0)
            return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

// A folder that keeps no permissions of its own (FAT, exFAT, some network folders) refuses the
// change, and the file has what the folder gives every file.
bool SideFiles::KeepMode(int fd, const std::string& like)
{
    mode_t mode = 0644;
    struct stat old;
    if (stat(like.c_str(), &old) == 0 && S_ISREG(old.st_mode))
        mode = old.st_mode & 07777;
    if (DiskCalls::Current().SetMode(fd, mode) == 0)
        return true;
    return errno == EPERM || errno == ENOTSUP || errno == EOPNOTSUPP || errno == ENOSYS;
}

bool SideFiles::FlushFolder(const std::string& folder)
{
    if (DiskCalls::Current().FlushFolder(folder.c_str()) == 0)
        return true;
    return errno == EINVAL || errno == ENOTSUP || errno == EOPNOTSUPP;
}

} // namespace plat
