/*
 * Passes socket readiness from Qt's event loop to Sink(). Watch makes a pair of notifiers for a
 * socket on first need and afterwards only switches them; Forget and the destructor drop them.
 * m_watches is keyed by the socket number, while the notifiers are bound to its descriptor.
 */
#include "platform/qt/QtSocketReadiness.h"

#include <QSocketNotifier>

CQtSocketReadiness::CQtSocketReadiness() = default;

CQtSocketReadiness::~CQtSocketReadiness() {
    for (auto& [socket, notifiers] : m_watches)
        Drop(notifiers);
}

void CQtSocketReadiness::Drop(Notifiers& notifiers) {
    // Not deleted at once: this may run inside one of their own signals.
    for (QSocketNotifier* notifier : {notifiers.read, notifiers.write}) {
        // deleteLater waits for the event loop, so the notifier is switched off now to stop
        // further signals.
        notifier->setEnabled(false);
        notifier->deleteLater();
    }
}

void CQtSocketReadiness::Watch(unsigned socket, int descriptor, bool read, bool write) {
    auto found = m_watches.find(socket);
    // A notifier keeps the descriptor it was made with, so a changed one needs a new pair.
    if (found != m_watches.end() && found->second.descriptor != descriptor) {
        Drop(found->second);
        m_watches.erase(found);
        found = m_watches.end();
    }
    if (found == m_watches.end()) {
        if (!read && !write)
            return;
        Notifiers notifiers{descriptor, new QSocketNotifier(descriptor, QSocketNotifier::Read),
                            new QSocketNotifier(descriptor, QSocketNotifier::Write)};
        QObject::connect(notifiers.read, &QSocketNotifier::activated,
                         [this, socket] { Ready(socket, true, false); });
        QObject::connect(notifiers.write, &QSocketNotifier::activated,
                         [this, socket] { Ready(socket, false, true); });
        found = m_watches.emplace(socket, notifiers).first;
    }
    // A new QSocketNotifier starts enabled, so these calls also silence the direction not asked
    // for.
    found->second.read->setEnabled(read);
    found->second.write->setEnabled(write);
}

void CQtSocketReadiness::Forget(unsigned socket) {
    auto found = m_watches.find(socket);
    if (found == m_watches.end())
        return;
    Drop(found->second);
    m_watches.erase(found);
}

void CQtSocketReadiness::Ready(unsigned socket, bool readable, bool writable) {
    // A signal for a socket no longer watched is ignored.
    if (m_watches.count(socket) && Sink())
        Sink()->OnSocketReady(socket, readable, writable);
}
