/*
 * Accepts local connections, collects one fixed-size block from each and passes it to the handler,
 * then answers with a single byte of 1. Everything runs on signals from the event loop: Accept
 * sets up a deadline and the signal handlers, and Receive runs whenever data comes in. A
 * connection that fails is dropped without an answer.
 */
#include "platform/qt/HandOverServer.h"

#include "platform/Diagnostics.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <vector>

CHandOverServer::CHandOverServer(Handler handler)
    : m_handler(std::move(handler)), m_server(std::make_unique<QLocalServer>()) {
    // The access option takes effect when listening starts, so it is set before Listen.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(m_server.get(), &QLocalServer::newConnection, m_server.get(),
                     [this] { Accept(); });
}

CHandOverServer::~CHandOverServer() = default;

bool CHandOverServer::Listen(const std::string& socketPath) {
    const QString path = QString::fromStdString(socketPath);
    QLocalServer::removeServer(path);
    if (m_server->listen(path))
        return true;
    TRACE("Hand-over socket %s: %s\n", socketPath.c_str(),
          m_server->errorString().toLocal8Bit().constData());
    return false;
}

bool CHandOverServer::IsListening() const {
    return m_server->isListening();
}

void CHandOverServer::Accept() {
    // Several connections may be waiting behind one signal, so the queue is emptied.
    while (QLocalSocket* socket = m_server->nextPendingConnection()) {
        // As a child of the socket, the timer is deleted together with it.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        QObject::connect(deadline, &QTimer::timeout, m_server.get(), [socket] {
            TRACE("Hand-over: no block in time, connection dropped\n");
            socket->abort();
            socket->deleteLater();
        });
        QObject::connect(socket, &QLocalSocket::readyRead, m_server.get(),
                         [this, socket] { Receive(socket); });
        QObject::connect(socket, &QLocalSocket::disconnected, m_server.get(), [socket] {
            if (socket->bytesAvailable() > 0 &&
                socket->bytesAvailable() < static_cast<qint64>(CHandOverBlock::kSize))
                TRACE("Hand-over: incomplete block refused\n");
            socket->deleteLater();
        });
        deadline->start(kReceiveTimeoutMs);
        Receive(socket); // the block may have arrived with the connection
    }
}

void CHandOverServer::Receive(QLocalSocket* socket) {
    // A partial block stays in the socket's buffer, and the next readyRead tries again.
    if (socket->bytesAvailable() < static_cast<qint64>(CHandOverBlock::kSize))
        return;
    // From here on this connection is handled: no more reading, no deadline, and the socket
    // lives until the answer has gone, whatever the handler's modal loops deliver.
    QObject::disconnect(socket, nullptr, m_server.get(), nullptr);
    // The disconnect covers the socket's signals, not the timer's; a deadline left running would
    // abort the socket while the handler is still at work.
    for (QTimer* timer : socket->findChildren<QTimer*>())
        timer->stop();

    std::vector<std::byte> bytes(CHandOverBlock::kSize);
    const qint64 read =
        socket->read(reinterpret_cast<char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    const auto block =
        read == static_cast<qint64>(bytes.size()) ? CHandOverBlock::FromBytes(bytes) : std::nullopt;
    if (!block) {
        TRACE("Hand-over: block without a NUL refused\n");
        socket->abort();
        socket->deleteLater();
        return;
    }

    // The socket is a child of the server object and goes with it, which clears guard. After the
    // handler, no member may be used, only guard.
    QPointer<QLocalSocket> guard(socket);
    m_handler(*block); // may run modal loops, and may even destroy this server
    if (!guard)
        return;
    const char answer = 1;
    guard->write(&answer, 1);
    guard->flush();
    // Closing waits until pending bytes are written, so the answer is not cut off.
    guard->disconnectFromServer();
    guard->deleteLater();
}
