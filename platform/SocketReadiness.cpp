/*
 * Keeps the wanted directions of each socket in a map, which Pump copies into a poll(2) call and
 * consults again before each report to the sink.
 */
#include "platform/SocketReadiness.h"

#include <poll.h>
#include <vector>

void CPollSocketReadiness::Watch(unsigned socket, int descriptor, bool read, bool write) {
    if (!read && !write) {
        m_watches.erase(socket);
        return;
    }
    m_watches[socket] = WatchEntry{descriptor, read, write};
}

int CPollSocketReadiness::Pump(int timeoutMs) {
    // Entry i of both arrays belongs to the same socket, since poll only knows descriptors.
    std::vector<pollfd> descriptors;
    std::vector<unsigned> sockets;
    for (const auto& [socket, watch] : m_watches) {
        short events = 0;
        if (watch.read)
            events |= POLLIN;
        if (watch.write)
            events |= POLLOUT;
        descriptors.push_back(pollfd{watch.descriptor, events, 0});
        sockets.push_back(socket);
    }
    // With nothing watched this returns at once without waiting; a timeout and a failed or
    // interrupted poll answer 0 too.
    if (descriptors.empty() || ::poll(descriptors.data(), descriptors.size(), timeoutMs) <= 0)
        return 0;
    int reported = 0;
    for (std::size_t i = 0; i < descriptors.size(); ++i) {
        const short ready = descriptors[i].revents;
        if (!ready)
            continue;
        // The sink may have changed or dropped this watch while reporting an earlier one.
        auto watch = m_watches.find(sockets[i]);
        // A socket now watched on another descriptor is skipped: the result belongs to the old
        // one.
        if (watch == m_watches.end() || watch->second.descriptor != descriptors[i].fd)
            continue;
        // poll sets these flags unasked; they count as ready in each direction still watched.
        const bool broken = (ready & (POLLERR | POLLHUP | POLLNVAL)) != 0;
        const bool readable = watch->second.read && (broken || (ready & POLLIN));
        const bool writable = watch->second.write && (broken || (ready & POLLOUT));
        if ((readable || writable) && Sink()) {
            ++reported;
            Sink()->OnSocketReady(sockets[i], readable, writable);
        }
    }
    return reported;
}
