// The lock that makes one copy of the program the first: an advisory lock (flock) on a file of
// the run-time directory, held for the whole run.
#pragma once

#include <string>

class CInstanceLock {
public:
    enum Result {
        acquired,      // this copy is the first
        heldElsewhere, // another copy holds it: this copy is a second copy
        failed,        // the lock file cannot be opened or locked (traced)
    };

    CInstanceLock() = default;
    ~CInstanceLock();
    CInstanceLock(const CInstanceLock&) = delete;
    CInstanceLock& operator=(const CInstanceLock&) = delete;

    // Opens (creating, mode 0600, never through a symbolic link) and locks path without waiting.
    // A lock this object held is released first.
    Result TryLock(const std::string& path);
    bool IsHeld() const { return m_descriptor >= 0; }
    void Release();

private:
    int m_descriptor = -1;
};
