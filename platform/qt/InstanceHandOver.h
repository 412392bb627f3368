// The second-copy hand-over as start-up uses it: whether this copy is the first, the second
// copy's hand-over of its command line, and the first copy's socket.
#pragma once

#include "platform/InstanceLock.h"
#include "platform/qt/HandOverServer.h"

#include <memory>
#include <string>
#include <string_view>

class CInstanceHandOver {
public:
    enum Role {
        firstCopy,  // holds the lock for its whole run; listens once asked to
        secondCopy, // another copy holds the lock
        noHandOver, // no safe run-time directory or no lock: start alone, never listen
    };

    // How long a second copy waits for the first copy to take and handle its command line.
    static constexpr int kAnswerTimeoutMs = 5000;

    // Prepares the run-time directory named by the environment and tries the lock there.
    CInstanceHandOver();
    // The same in directory, which the caller has prepared.
    explicit CInstanceHandOver(std::string directory);
    ~CInstanceHandOver();
    CInstanceHandOver(const CInstanceHandOver&) = delete;
    CInstanceHandOver& operator=(const CInstanceHandOver&) = delete;

    Role GetRole() const { return m_role; }
    std::string SocketPath() const;

    // Second copy: hands commandLine (a relative path made absolute against the current
    // directory) to the first copy. True when the first copy has handled it and this copy
    // should end; false, traced, when this copy should start as a first copy would: the
    // command line does not fit the block, or the first copy is not there, refuses it or does
    // not answer in time. Always false for the other roles.
    bool HandOver(std::string_view commandLine, int timeoutMs = kAnswerTimeoutMs);

    // First copy: removes a stale socket and listens, handing every valid block to handler.
    // False, doing nothing, for the other roles and when listening fails (traced).
    bool Listen(CHandOverServer::Handler handler);

private:
    void TakeLock();

    std::string m_directory;
    Role m_role = noHandOver;
    CInstanceLock m_lock;
    std::unique_ptr<CHandOverServer> m_server;
};
