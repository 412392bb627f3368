/*
 * Turns computer names into agent endpoints through tickets and a queue: Start files a look-up
 * under the caller's ticket, and TakeAnswer hands finished answers out from the front of a deque.
 * The table resolver answers within Start. The system resolver does so for its own names and gives
 * other names to a detached thread, which reports back through a mutex-guarded state that both
 * hold.
 */
#include "platform/DdeResolver.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>

namespace {

constexpr const char* LoopbackAddress = "127.0.0.1";

// The first IPv4 address of the name, dotted; nothing when the resolver knows none.
std::optional<std::string> LookUp(const std::string& name) {
    addrinfo hints{};
    // Restricting the family to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &found) != 0 || !found)
        return std::nullopt;
    std::optional<std::string> address;
    char dotted[INET_ADDRSTRLEN] = {};
    const auto* in = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (found->ai_addr && ::inet_ntop(AF_INET, &in->sin_addr, dotted, sizeof dotted))
        address = dotted;
    ::freeaddrinfo(found);
    return address;
}

} // namespace

std::string FoldDdeName(std::string text) {
    // The parameter is unsigned char because tolower is undefined for negative char values.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

void CTableDdeResolver::AddName(const std::string& name, const DdeEndpoint& endpoint) {
    m_names[FoldDdeName(name)] = endpoint;
}

void CTableDdeResolver::Start(unsigned ticket, const std::string& name) {
    const auto found = m_names.find(FoldDdeName(name));
    // An unknown name queues an answer too, without an endpoint, so each ticket gets its reply.
    m_answers.push_back(
        {ticket, found == m_names.end() ? std::nullopt : std::optional{found->second}});
}

std::optional<CDdeResolver::Answer> CTableDdeResolver::TakeAnswer() {
    if (m_answers.empty())
        return std::nullopt;
    Answer answer = std::move(m_answers.front());
    m_answers.pop_front();
    return answer;
}

CSystemDdeResolver::CSystemDdeResolver(std::string hostName, WORD port)
    : m_hostName(FoldDdeName(std::move(hostName))), m_port(port),
      m_shared(std::make_shared<Shared>()) {}

CSystemDdeResolver::~CSystemDdeResolver() {
    // Under the lock, a worker has either queued its answer already, which is cleared here, or
    // will find open false and drop it.
    const std::lock_guard lock(m_shared->mutex);
    m_shared->open = false;
    m_shared->answers.clear();
}

void CSystemDdeResolver::Start(unsigned ticket, const std::string& name) {
    const std::string folded = FoldDdeName(name);
    // For "desk.office" this gives "desk"; without a dot, find answers npos and the whole name is
    // kept.
    const std::string firstLabel = m_hostName.substr(0, m_hostName.find('.'));
    if (folded == m_hostName || folded == firstLabel || folded == "localhost") {
        const std::lock_guard lock(m_shared->mutex);
        m_shared->answers.push_back({ticket, DdeEndpoint{LoopbackAddress, m_port}});
        return;
    }
    // The worker owns its share of the state: it may outlive the resolver.
    std::thread([shared = m_shared, ticket, name, port = m_port] {
        // The look-up runs before the lock is taken, so a slow one blocks neither TakeAnswer nor
        // the destructor. Answers therefore queue in the order look-ups finish, and the ticket
        // tells them apart.
        const std::optional<std::string> address = LookUp(name);
        const std::lock_guard lock(shared->mutex);
        if (!shared->open)
            return;
        shared->answers.push_back(
            {ticket, address ? std::optional{DdeEndpoint{*address, port}} : std::nullopt});
    }).detach();
}

std::optional<CDdeResolver::Answer> CSystemDdeResolver::TakeAnswer() {
    const std::lock_guard lock(m_shared->mutex);
    if (m_shared->answers.empty())
        return std::nullopt;
    Answer answer = std::move(m_shared->answers.front());
    m_shared->answers.pop_front();
    return answer;
}
