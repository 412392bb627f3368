/*
 * Sends one block over a local socket and waits for a one-byte answer, blocking the caller.
 * Connecting, writing and reading draw on one deadline, so a slow step leaves less time for the
 * next.
 */
#include "platform/qt/HandOverClient.h"

#include <QDeadlineTimer>
#include <QLocalSocket>

namespace {

int Remaining(const QDeadlineTimer& deadline) {
    return static_cast<int>(deadline.remainingTime());
}

// A failed wait on a closed connection means the other side hung up; if the connection still
// stands, time ran out.
HandOverResult Failure(const QLocalSocket& socket) {
    return socket.state() == QLocalSocket::UnconnectedState ? HandOverResult::refused
                                                            : HandOverResult::noAnswer;
}

} // namespace

HandOverResult SendHandOverBlock(const std::string& socketPath, const CHandOverBlock& block,
                                 int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath));
    if (!socket.waitForConnected(Remaining(deadline)))
        return socket.error() == QLocalSocket::SocketTimeoutError ? HandOverResult::noAnswer
                                                                  : HandOverResult::noFirstCopy;
    const auto& bytes = block.Bytes();
    socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
    // write() only queues the bytes; without an event loop, these waits are what sends them.
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(Remaining(deadline)))
            return Failure(socket);
    while (socket.bytesAvailable() < 1)
        if (!socket.waitForReadyRead(Remaining(deadline)))
            return Failure(socket);
    char answer = 0;
    if (socket.read(&answer, 1) != 1 || answer != 1)
        return HandOverResult::refused;
    return HandOverResult::handedOver;
}
