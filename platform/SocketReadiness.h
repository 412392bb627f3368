// Where the sockets library learns that a socket can be read or written: the program's event
// loop (QSocketNotifier, platform/qt) or, in tests with real sockets, a poll(2) pump that the
// test runs. The library asks it to watch a socket's descriptor in one or both directions and
// is told, under the socket's number, when the descriptor is ready.
#pragma once

#include <map>

class CSocketReadinessSink {
public:
    virtual ~CSocketReadinessSink() = default;
    // The socket's descriptor is ready for what is flagged (errors and hang-ups count as
    // both). The sink may change any watch, or forget any socket, from here.
    virtual void OnSocketReady(unsigned socket, bool readable, bool writable) = 0;
};

class CSocketReadiness {
public:
    virtual ~CSocketReadiness() = default;
    void SetSink(CSocketReadinessSink* sink) { m_sink = sink; }
    // Watches the socket's descriptor for reading and writing as flagged (both false: for
    // nothing), in place of any earlier watch of the socket.
    virtual void Watch(unsigned socket, int descriptor, bool read, bool write) = 0;
    // Stops watching the socket (its descriptor is about to close).
    virtual void Forget(unsigned socket) = 0;

protected:
    CSocketReadinessSink* Sink() const { return m_sink; }

private:
    CSocketReadinessSink* m_sink = nullptr;
};

// Readiness by poll(2), run by the test: Pump waits up to timeoutMs and reports each ready
// socket once.
class CPollSocketReadiness final : public CSocketReadiness {
public:
    void Watch(unsigned socket, int descriptor, bool read, bool write) override;
    void Forget(unsigned socket) override { m_watches.erase(socket); }
    // Answers how many sockets were reported.
    int Pump(int timeoutMs);
    std::size_t WatchCount() const { return m_watches.size(); }

private:
    struct WatchEntry {
        int descriptor;
        bool read;
        bool write;
    };
    std::map<unsigned, WatchEntry> m_watches;
};
