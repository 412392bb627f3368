/*
 * Takes an exclusive flock on a file and keeps its descriptor open for as long as the lock is
 * wanted. The file is neither written nor deleted, so finding it on disk does not mean that
 * another copy is running; only the lock tells.
 */
#include "platform/InstanceLock.h"

#include "platform/Diagnostics.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

CInstanceLock::~CInstanceLock() {
    Release();
}

CInstanceLock::Result CInstanceLock::TryLock(const std::string& path) {
    Release();
    const int descriptor =
        ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (descriptor < 0) {
        TRACE("Lock file %s cannot be opened: %s\n", path.c_str(), std::strerror(errno));
        return failed;
    }
    int result;
    // A signal can interrupt the call, which says nothing about the lock, so it is tried again.
    do
        result = ::flock(descriptor, LOCK_EX | LOCK_NB);
    while (result != 0 && errno == EINTR);
    if (result != 0) {
        // Saved first, because close may change errno.
        const int error = errno;
        ::close(descriptor);
        if (error == EWOULDBLOCK)
            return heldElsewhere;
        TRACE("Lock file %s cannot be locked: %s\n", path.c_str(), std::strerror(error));
        return failed;
    }
    m_descriptor = descriptor;
    return acquired;
}

void CInstanceLock::Release() {
    if (m_descriptor < 0)
        return;
    ::close(m_descriptor); // closing the only descriptor of the open file drops the lock
    m_descriptor = -1;
}
