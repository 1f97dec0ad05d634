// Single instance by flock on "<name>.lock" and a datagram socket "<name>.sock", both in
// $XDG_RUNTIME_DIR (else the temporary folder) and named for the user, and, when the caller names
// a data folder, by a second lock file there, named for the program alone: every session and
// every account that uses the folder shares it. The kernel drops the locks of a process that
// dies, so a killed instance never blocks the next start; its stale socket file is replaced.
#include "platform/Instance.h"

#include "platform/Sys.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace plat {

namespace {

std::string RuntimeFolder()
{
    std::string folder = GetEnv("XDG_RUNTIME_DIR");
    if (folder.empty() || access(folder.c_str(), W_OK) != 0) {
        folder = GetEnv("TMPDIR");
        if (folder.empty())
            folder = "/tmp";
    }
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The name as a file name: characters other than letters, digits, '-', '_' and '.' become '_'.
std::string PlainName(const std::string& name)
{
    std::string safe;
    for (unsigned char c : name)
        safe += (isalnum(c) || c == '-' || c == '_' || c == '.') ? char(c) : '_';
    if (safe.empty() || safe[0] == '.')
        safe = "_" + safe;
    return safe;
}

// The user's own files of the name, in a runtime folder that other users may share.
std::string SafeName(const std::string& name) { return "quor-" + std::to_string(getuid()) + "-" + PlainName(name); }

std::string BasePath(const std::string& name) { return RuntimeFolder() + "/" + SafeName(name); }

bool MakeAddress(const std::string& path, sockaddr_un* address, socklen_t* length)
{
    std::memset(address, 0, sizeof(*address));
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof(address->sun_path))
        return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    *length = socklen_t(offsetof(sockaddr_un, sun_path) + path.size() + 1);
    return true;
}

// Locks a lock file just opened (fd, or -1 with the reason in `why`): its descriptor, or -1 with
// *busy (another process holds it) or *error set; a descriptor not returned is closed.
int LockOpened(int fd, const std::string& path, std::string why, bool* busy, std::string* error)
{
    if (fd >= 0) {
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            why = "not a regular file";
        } else if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            return fd;
        } else if (errno == EWOULDBLOCK) {
            close(fd);
            *busy = true;
            return -1;
        } else {
            why = std::strerror(errno);
        }
        close(fd);
    }
    if (error)
        *error = path + ": " + why;
    return -1;
}

// Opens and locks one lock file: its descriptor, or -1 with *busy (another process holds it)
// or *error set.
int LockFile(const std::string& path, bool* busy, std::string* error)
{
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    return LockOpened(fd, path, fd < 0 ? std::strerror(errno) : "", busy, error);
}

// Opens and locks the lock file of a data folder, which any account that uses the folder must be
// able to lock: it is made readable by all (a shared lock needs no write access; the file holds
// nothing), and one made by another account is opened for reading. Its descriptor, or -1 with
// *busy (another process holds it), with *unwritable (there is none, and this account cannot
// make files in the folder, so no save of its can change the folder either: a save makes its new
// files beside the old) or with *error set.
int LockSharedFile(const std::string& path, bool* busy, bool* unwritable, std::string* error)
{
    std::string why;
    int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd >= 0 && fchmod(fd, 0644) != 0) {
        why = std::strerror(errno);
        close(fd);
        fd = -1;
    } else if (fd < 0 && errno == EEXIST) {
        fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        why = fd < 0 ? std::strerror(errno) : "";
    } else if (fd < 0) {
        const int err = errno;
        struct stat st {};
        if ((err == EACCES || err == EPERM || err == EROFS) && lstat(path.c_str(), &st) != 0 && errno == ENOENT) {
            *unwritable = true;
            return -1;
        }
        why = std::strerror(err);
    }
    return LockOpened(fd, path, why, busy, error);
}

void MakeInstanceFolders(const std::string& folder)
{
    for (size_t pos = 1; pos <= folder.size(); ++pos)
        if (pos == folder.size() || folder[pos] == '/')
            mkdir(folder.substr(0, pos).c_str(), 0755);
}

} // namespace

std::unique_ptr<InstanceLock> InstanceLock::Acquire(const std::string& name, bool* alreadyRunning,
                                                    const std::string& dataFolder, std::string* error,
                                                    bool* folderInUse)
{
    bool busy = false;
    if (alreadyRunning)
        *alreadyRunning = false;
    if (folderInUse)
        *folderInUse = false;
    std::string base = BasePath(name);
    int fd = LockFile(base + ".lock", &busy, error);
    if (fd < 0) {
        if (alreadyRunning)
            *alreadyRunning = busy;
        return nullptr;
    }
    std::unique_ptr<InstanceLock> lock(new InstanceLock());
    lock->mLockFd = fd;
    if (!dataFolder.empty()) {
        std::string folder = dataFolder;
        while (folder.size() > 1 && folder.back() == '/')
            folder.pop_back();
        MakeInstanceFolders(folder);
        bool unwritable = false;
        lock->mDataLockFd = LockSharedFile(folder + "/quor-" + PlainName(name) + ".lock", &busy, &unwritable, error);
        if (lock->mDataLockFd < 0 && !unwritable) {
            if (alreadyRunning)
                *alreadyRunning = busy;
            if (folderInUse)
                *folderInUse = busy;
            return nullptr;
        }
    }

    // The socket of a previous holder that died is stale: replace it.
    std::string socketPath = base + ".sock";
    sockaddr_un address;
    socklen_t length = 0;
    if (MakeAddress(socketPath, &address, &length)) {
        unlink(socketPath.c_str());
        int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (sock >= 0 && bind(sock, reinterpret_cast<sockaddr*>(&address), length) == 0) {
            lock->mSocketFd = sock;
            lock->mSocketPath = socketPath;
        } else if (sock >= 0) {
            close(sock);
        }
    }
    return lock;
}

InstanceLock::~InstanceLock()
{
    if (mSocketFd >= 0) {
        close(mSocketFd);
        unlink(mSocketPath.c_str());
    }
    for (int fd : {mDataLockFd, mLockFd}) {
        if (fd >= 0) {
            flock(fd, LOCK_UN);
            close(fd);
        }
    }
}

bool InstanceLock::PollNotify(uint32_t* message, uint32_t* wParam, uint32_t* lParam)
{
    if (mSocketFd < 0)
        return false;
    for (;;) {
        uint32_t packet[3] = {0, 0, 0};
        ssize_t got = recv(mSocketFd, packet, sizeof(packet), 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return false;
        if (got != ssize_t(sizeof(packet)))
            continue; // not one of ours
        if (message)
            *message = packet[0];
        if (wParam)
            *wParam = packet[1];
        if (lParam)
            *lParam = packet[2];
        return true;
    }
}

bool NotifyRunningInstance(const std::string& name, uint32_t message, uint32_t wParam,
                           uint32_t lParam)
{
    sockaddr_un address;
    socklen_t length = 0;
    if (!MakeAddress(BasePath(name) + ".sock", &address, &length))
        return false;
    int sock = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (sock < 0)
        return false;
    uint32_t packet[3] = {message, wParam, lParam};
    ssize_t sent = sendto(sock, packet, sizeof(packet), MSG_NOSIGNAL,
                          reinterpret_cast<sockaddr*>(&address), length);
    close(sock);
    return sent == ssize_t(sizeof(packet));
}

uint32_t RegisterMessage(const std::string& name)
{
    uint32_t hash = 2166136261u; // FNV-1a
    for (unsigned char c : name) {
        hash ^= c;
        hash *= 16777619u;
    }
    return 0xC000u + (hash % 0x4000u);
}

} // namespace plat
