// Socket readiness from Qt's event loop: a read and a write QSocketNotifier per watched
// socket, enabled as the sockets library asks. Make it after the QCoreApplication.
#pragma once

#include "platform/SocketReadiness.h"

#include <map>
#include <memory>

class QSocketNotifier;

class CQtSocketReadiness final : public CSocketReadiness {
public:
    CQtSocketReadiness();
    ~CQtSocketReadiness() override;
    CQtSocketReadiness(const CQtSocketReadiness&) = delete;
    CQtSocketReadiness& operator=(const CQtSocketReadiness&) = delete;

    void Watch(unsigned socket, int descriptor, bool read, bool write) override;
    void Forget(unsigned socket) override;

private:
    struct Notifiers {
        int descriptor;
        QSocketNotifier* read;
        QSocketNotifier* write;
    };
    void Ready(unsigned socket, bool readable, bool writable);
    static void Drop(Notifiers& notifiers);

    std::map<unsigned, Notifiers> m_watches;
};
