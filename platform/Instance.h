// Single instance of a program: the first process of a name holds a lock, later ones find it
// held and send the first a message number over a local socket.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace plat {

class InstanceLock {
public:
    // Tries to become the running instance of 'name'. Returns the lock, or null with
    // *alreadyRunning true when another live process holds it (null with *alreadyRunning false
    // and *error, when given, saying why when a lock file cannot be made at all). A lock left by
    // a process that has died is free. With a dataFolder (made when missing) the instance also
    // holds a lock file there: two processes on the same files exclude each other even when
    // their runtime folders or their accounts differ; *folderInUse (when given) is then true
    // when that lock is what another process holds. A folder in which this account can make no
    // files, and that holds no lock file yet, is not locked: nothing can be written there.
    static std::unique_ptr<InstanceLock> Acquire(const std::string& name, bool* alreadyRunning,
                                                 const std::string& dataFolder = std::string(),
                                                 std::string* error = nullptr, bool* folderInUse = nullptr);

    ~InstanceLock(); // releases the lock and removes the socket

    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // The next message sent by a later instance; false when none is waiting. Never blocks.
    bool PollNotify(uint32_t* message, uint32_t* wParam, uint32_t* lParam);

private:
    InstanceLock() = default;
    int mLockFd = -1;
    int mDataLockFd = -1;
    int mSocketFd = -1;
    std::string mSocketPath;
};

// Sends a message to the running instance of 'name'; false when none listens.
bool NotifyRunningInstance(const std::string& name, uint32_t message, uint32_t wParam,
                           uint32_t lParam);

// A message number for a name, the same in every process (0xC000-0xFFFF, like registered
// window messages).
uint32_t RegisterMessage(const std::string& name);

} // namespace plat
