/*
 * Decides by a lock file whether this copy is the first or the second, and puts the lock and the
 * socket side by side in one directory. The constructor settles the role once; HandOver then works
 * for the second copy and Listen for the first. When a hand-over fails, the caller is told to
 * start on its own.
 */
#include "platform/qt/InstanceHandOver.h"

#include "platform/CommandLine.h"
#include "platform/Diagnostics.h"
#include "platform/RuntimeDirectory.h"
#include "platform/qt/HandOverClient.h"

#include <filesystem>
#include <system_error>

namespace {

const char* Describe(HandOverResult result) {
    switch (result) {
    case HandOverResult::handedOver:
        return "handed over";
    case HandOverResult::noFirstCopy:
        return "no first copy listens";
    case HandOverResult::refused:
        return "the first copy refused it";
    case HandOverResult::noAnswer:
        return "the first copy did not answer in time";
    }
    return "";
}

// Gives an empty string instead of throwing when the current directory cannot be read.
std::string CurrentDirectory() {
    std::error_code error;
    std::filesystem::path path = std::filesystem::current_path(error);
    return error ? std::string() : path.string();
}

} // namespace

// Without a usable directory the lock is not tried and the role stays noHandOver.
CInstanceHandOver::CInstanceHandOver() {
    if (auto directory = PrepareRuntimeDirectory()) {
        m_directory = std::move(*directory);
        TakeLock();
    }
}

CInstanceHandOver::CInstanceHandOver(std::string directory) : m_directory(std::move(directory)) {
    TakeLock();
}

CInstanceHandOver::~CInstanceHandOver() = default;

void CInstanceHandOver::TakeLock() {
    switch (m_lock.TryLock(m_directory + "/tandrel.lock")) {
    case CInstanceLock::acquired:
        m_role = firstCopy;
        break;
    case CInstanceLock::heldElsewhere:
        m_role = secondCopy;
        break;
    case CInstanceLock::failed:
        m_role = noHandOver;
        break;
    }
}

std::string CInstanceHandOver::SocketPath() const {
    return m_directory + "/tandrel.socket";
}

bool CInstanceHandOver::HandOver(std::string_view commandLine, int timeoutMs) {
    if (m_role != secondCopy)
        return false;
    // The other copy may run in a different directory, so relative paths have to be resolved
    // before sending.
    const auto absolute = AbsoluteCommandLine(commandLine, CurrentDirectory());
    const auto block = absolute ? CHandOverBlock::FromText(*absolute) : std::nullopt;
    if (!block) {
        TRACE("Hand-over: the command line does not fit, starting on our own\n");
        return false;
    }
    const HandOverResult result = SendHandOverBlock(SocketPath(), *block, timeoutMs);
    if (result == HandOverResult::handedOver)
        return true;
    TRACE("Hand-over failed (%s), starting on our own\n", Describe(result));
    return false;
}

bool CInstanceHandOver::Listen(CHandOverServer::Handler handler) {
    // A second call while a server is already listening is refused too.
    if (m_role != firstCopy || m_server)
        return false;
    // The server becomes a member only once it listens, so a failed attempt leaves m_server null
    // and Listen may be tried again.
    auto server = std::make_unique<CHandOverServer>(std::move(handler));
    if (!server->Listen(SocketPath()))
        return false;
    m_server = std::move(server);
    return true;
}
