// The first copy's end of the second-copy hand-over: a local socket that only this user can
// reach, taking one 260-byte block per connection and answering once it has been handled.
#pragma once

#include "platform/HandOverBlock.h"

#include <functional>
#include <memory>
#include <string>

class QLocalServer;
class QLocalSocket;

class CHandOverServer {
public:
    // Called from the event loop with each valid block. It may run modal loops; the answer
    // goes to the second copy only after it has returned.
    using Handler = std::function<void(const CHandOverBlock& block)>;

    // A connection that has not sent its block after this long is dropped.
    static constexpr int kReceiveTimeoutMs = 5000;

    explicit CHandOverServer(Handler handler);
    ~CHandOverServer();
    CHandOverServer(const CHandOverServer&) = delete;
    CHandOverServer& operator=(const CHandOverServer&) = delete;

    // Removes whatever is left at socketPath and listens there, user only. Only the holder of
    // the instance lock may call it: the lock is what makes a socket left there stale.
    bool Listen(const std::string& socketPath);
    bool IsListening() const;

private:
    void Accept();
    void Receive(QLocalSocket* socket);

    Handler m_handler;
    std::unique_ptr<QLocalServer> m_server;
};
