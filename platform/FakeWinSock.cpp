/*
 * Joins pairs of endpoints in a map and carries bytes by appending them to the peer's inbound
 * queue, from send or from the test's Write. Each change of state then tries a notification, which
 * is posted only if the endpoint has asked for that event through WSAAsyncSelect. Flags on the
 * endpoint hold back repeats until recv or accept arms them again. Closing marks an endpoint as
 * not open but leaves its entry in the map, so its number stays taken and its peer and options can
 * still be asked for. Failing calls leave their error in m_lastError through Fail, and most can be
 * made to fail by name through Scripted.
 */
#include "platform/FakeWinSock.h"

#include "platform/MessageWindow.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

using namespace winsock;

// Closed endpoints are treated as unknown. The pointer stays good while other endpoints are added,
// since std::map does not move its elements; callers such as Link rely on that.
CFakeWinSock::Endpoint* CFakeWinSock::Find(SOCKET s) {
    auto found = m_endpoints.find(s);
    return found != m_endpoints.end() && found->second.open ? &found->second : nullptr;
}

const CFakeWinSock::Endpoint* CFakeWinSock::Find(SOCKET s) const {
    auto found = m_endpoints.find(s);
    return found != m_endpoints.end() && found->second.open ? &found->second : nullptr;
}

SOCKET CFakeWinSock::NewEndpoint() {
    const SOCKET s = m_next++;
    m_endpoints[s] = Endpoint{};
    return s;
}

int CFakeWinSock::Scripted(const char* call) {
    auto found = m_failNext.find(call);
    if (found == m_failNext.end())
        return 0;
    const int error = found->second;
    // Erased on use, so the script covers one call. Scripting the same name twice before that call
    // leaves just the later error.
    m_failNext.erase(found);
    return error;
}

void CFakeWinSock::Notify(SOCKET s, LONG event, int error) {
    Endpoint* end = Find(s);
    // An endpoint that has not called WSAAsyncSelect has an empty event mask, so nothing is posted
    // to its unset window.
    if (!end || end->testEnd || !(end->events & event))
        return;
    PostMessage(end->window, end->message, s,
                WSAMAKESELECTREPLY(static_cast<WORD>(event), static_cast<WORD>(error)));
}

void CFakeWinSock::NotifyRead(SOCKET s) {
    Endpoint* end = Find(s);
    // At most one FD_READ is outstanding. Writes of 10 and 5 bytes before any recv post one
    // message; a recv of 10 then finds 5 left and posts the next. The mask is tested before the
    // flag is set, so data that arrives before WSAAsyncSelect is still announced by it later.
    if (!end || end->readPosted || end->inbound.empty() || !(end->events & FD_READ))
        return;
    end->readPosted = true;
    Notify(s, FD_READ);
}

void CFakeWinSock::NotifyClose(SOCKET s) {
    Endpoint* end = Find(s);
    if (!end || !end->peerClosed || end->closePosted || !(end->events & FD_CLOSE))
        return;
    // An orderly close waits behind unread data, and recv tries again as the queue drains. A reset
    // has a closeError and is announced at once. closePosted is never cleared, so an endpoint
    // hears of its close once.
    if (!end->inbound.empty() && end->closeError == 0)
        return; // once everything is read
    end->closePosted = true;
    Notify(s, FD_CLOSE, end->closeError);
}

void CFakeWinSock::NotifyAccept(SOCKET s) {
    Endpoint* end = Find(s);
    // One FD_ACCEPT stands for the whole backlog until accept clears the flag.
    if (!end || end->acceptPosted || end->backlog.empty() || !(end->events & FD_ACCEPT))
        return;
    end->acceptPosted = true;
    Notify(s, FD_ACCEPT);
}

void CFakeWinSock::SetRecvChunk(SOCKET s, int bytes) {
    if (Endpoint* end = Find(s))
        end->recvChunk = bytes;
}

void CFakeWinSock::SetSendLimit(SOCKET s, int bytes) {
    if (Endpoint* end = Find(s))
        end->sendLimit = bytes;
}

void CFakeWinSock::MakeWritable(SOCKET s, int limit) {
    Endpoint* end = Find(s);
    if (!end)
        return;
    end->sendLimit = limit;
    // FD_WRITE answers an earlier send that would have blocked; without one, only the limit
    // changes.
    if (!end->writeWanted)
        return;
    end->writeWanted = false;
    Notify(s, FD_WRITE);
}

bool CFakeWinSock::Link(SOCKET client, WORD port) {
    auto listener = std::find_if(m_endpoints.begin(), m_endpoints.end(), [&](const auto& entry) {
        return entry.second.open && entry.second.listening && entry.second.port == port;
    });
    if (refuseConnects || listener == m_endpoints.end())
        return false;
    const SOCKET listenSocket = listener->first;
    // The server end is created and linked before anyone accepts it. The client can therefore send
    // at once, and the bytes wait in the server end's queue until it is accepted and read.
    const SOCKET server = NewEndpoint();
    Endpoint& serverEnd = m_endpoints[server];
    serverEnd.connected = true;
    serverEnd.peer = client;
    serverEnd.port = port;
    Endpoint& clientEnd = m_endpoints[client];
    clientEnd.connected = true;
    clientEnd.peer = server;
    // Queued before NotifyAccept, which posts nothing for an empty backlog.
    m_endpoints[listenSocket].backlog.push_back(server);
    NotifyAccept(listenSocket);
    return true;
}

SOCKET CFakeWinSock::Dial(WORD port) {
    const SOCKET client = NewEndpoint();
    m_endpoints[client].testEnd = true;
    if (!Link(client, port)) {
        // The unlinked end is removed altogether, so OpenCount does not see it. Its number is
        // still spent, as m_next has moved on.
        m_endpoints.erase(client);
        return INVALID_SOCKET;
    }
    return client;
}

void CFakeWinSock::Write(SOCKET s, const std::vector<std::uint8_t>& bytes) {
    Endpoint* end = Find(s);
    if (!end)
        return;
    // Goes straight to the peer's queue, past any send limit. Bytes for a closed peer are dropped.
    if (Endpoint* peer = Find(end->peer)) {
        peer->inbound.insert(peer->inbound.end(), bytes.begin(), bytes.end());
        NotifyRead(end->peer);
    }
}

std::vector<std::uint8_t> CFakeWinSock::Read(SOCKET s) {
    Endpoint* end = Find(s);
    if (!end)
        return {};
    std::vector<std::uint8_t> bytes(end->inbound.begin(), end->inbound.end());
    end->inbound.clear();
    return bytes;
}

void CFakeWinSock::Reset(SOCKET s) {
    Endpoint* end = Find(s);
    if (!end)
        return;
    const SOCKET peer = end->peer;
    end->open = false;
    if (Endpoint* other = Find(peer)) {
        other->peerClosed = true;
        // Set before NotifyClose so that the message carries the error and does not wait for
        // unread data. Bytes already queued can still be read; after them recv fails with this
        // error.
        other->closeError = WSAECONNRESET;
        NotifyClose(peer);
    }
}

bool CFakeWinSock::IsOpen(SOCKET s) const {
    return Find(s) != nullptr;
}

bool CFakeWinSock::HasNoDelay(SOCKET s) const {
    // Looks in the map directly, not through Find, so the option can be checked after the socket
    // is closed.
    auto found = m_endpoints.find(s);
    return found != m_endpoints.end() && found->second.noDelay;
}

SOCKET CFakeWinSock::PeerOf(SOCKET s) const {
    auto found = m_endpoints.find(s);
    return found == m_endpoints.end() ? INVALID_SOCKET : found->second.peer;
}

int CFakeWinSock::OpenCount() const {
    return static_cast<int>(std::count_if(m_endpoints.begin(), m_endpoints.end(),
                                          [](const auto& entry) { return entry.second.open; }));
}

SOCKET CFakeWinSock::accept(SOCKET s, sockaddr* addr, int* addrlen) {
    if (int error = Scripted("accept"))
        return Fail(error, INVALID_SOCKET);
    Endpoint* end = Find(s);
    if (!end || !end->listening)
        return Fail(WSAEINVAL, INVALID_SOCKET);
    // Cleared before the backlog is examined, so that NotifyAccept below can post again. With two
    // links waiting there is one FD_ACCEPT at first, and the first accept posts the second.
    end->acceptPosted = false;
    if (end->backlog.empty())
        return Fail(WSAEWOULDBLOCK, INVALID_SOCKET);
    const SOCKET server = end->backlog.front();
    end->backlog.pop_front();
    NotifyAccept(s);
    // The address is optional: a buffer that is missing or too small is left alone and the accept
    // still succeeds. The port given is the current value of m_nextPort, not one stored for the
    // client.
    if (addr && addrlen && *addrlen >= static_cast<int>(sizeof(sockaddr))) {
        sockaddr_in peer;
        peer.sin_family = AF_INET;
        peer.sin_port = htons(m_nextPort);
        peer.sin_addr.s_addr = inet_addr("127.0.0.1");
        *addr = AsSockaddr(peer);
        *addrlen = sizeof(sockaddr);
    }
    return server;
}

int CFakeWinSock::bind(SOCKET s, const sockaddr* addr, int namelen) {
    if (int error = Scripted("bind"))
        return Fail(error, SOCKET_ERROR);
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    if (!addr || namelen < static_cast<int>(sizeof(sockaddr)))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    // Swapping two bytes undoes itself, so htons also serves to turn the port back to host order.
    // Port 0 asks for a free number, handed out upwards from 40000.
    WORD port = htons(AsSockaddrIn(*addr).sin_port);
    if (port == 0)
        port = m_nextPort++;
    // Only a listening endpoint holds its port against others; one that is merely bound does not.
    for (const auto& [number, other] : m_endpoints)
        if (other.open && other.listening && other.port == port)
            return Fail(WSAEADDRINUSE, SOCKET_ERROR);
    end->port = port;
    return 0;
}

int CFakeWinSock::closesocket(SOCKET s) {
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    // The entry stays in the map. The peer keeps its unread bytes and gets FD_CLOSE after the last
    // of them.
    end->open = false;
    const SOCKET peer = end->peer;
    if (Endpoint* other = Find(peer)) {
        other->peerClosed = true;
        NotifyClose(peer);
    }
    return 0;
}

int CFakeWinSock::connect(SOCKET s, const sockaddr* name, int namelen) {
    if (int error = Scripted("connect"))
        return Fail(error, SOCKET_ERROR);
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    if (!name || namelen < static_cast<int>(sizeof(sockaddr)))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    const WORD port = htons(AsSockaddrIn(*name).sin_port);
    // The outcome travels only in the FD_CONNECT message. Link has already posted the listener's
    // FD_ACCEPT, so that comes first in the queue. The call itself answers WSAEWOULDBLOCK whether
    // or not the link was made, as a non-blocking connect does.
    if (!Link(s, port))
        Notify(s, FD_CONNECT, WSAECONNREFUSED);
    else
        Notify(s, FD_CONNECT);
    return Fail(WSAEWOULDBLOCK, SOCKET_ERROR);
}

int CFakeWinSock::getsockname(SOCKET s, sockaddr* name, int* namelen) {
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(sockaddr)))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    sockaddr_in own;
    own.sin_family = AF_INET;
    own.sin_port = htons(end->port);
    own.sin_addr.s_addr = inet_addr("127.0.0.1");
    *name = AsSockaddr(own);
    *namelen = sizeof(sockaddr);
    return 0;
}

// Swaps unconditionally: 8080 is 0x1f90 and becomes 0x901f.
u_short CFakeWinSock::htons(u_short value) {
    return static_cast<u_short>((value >> 8) | (value << 8));
}

winsock::u_long CFakeWinSock::inet_addr(const char* cp) {
    unsigned parts[4];
    char end = 0;
    if (!cp ||
        std::sscanf(cp, "%3u.%3u.%3u.%3u%c", &parts[0], &parts[1], &parts[2], &parts[3], &end) != 4)
        return INADDR_NONE;
    winsock::u_long address = 0;
    for (int i = 3; i >= 0; --i) {
        if (parts[i] > 255)
            return INADDR_NONE;
        address = (address << 8) | parts[i];
    }
    return address; // network order: the first part in the lowest byte
}

char* CFakeWinSock::inet_ntoa(in_addr in) {
    const winsock::u_long a = in.s_addr;
    std::snprintf(m_dotted, sizeof m_dotted, "%u.%u.%u.%u", a & 0xff, (a >> 8) & 0xff,
                  (a >> 16) & 0xff, (a >> 24) & 0xff);
    return m_dotted;
}

int CFakeWinSock::listen(SOCKET s, int) {
    if (int error = Scripted("listen"))
        return Fail(error, SOCKET_ERROR);
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    end->listening = true;
    return 0;
}

int CFakeWinSock::recv(SOCKET s, char* buf, int len, int) {
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    // Any recv on an open socket arms FD_READ again, so this precedes the scripted failure;
    // otherwise data still queued would never be announced after it.
    end->readPosted = false;
    if (int error = Scripted("recv")) {
        NotifyRead(s); // armed again, as by any recv
        return Fail(error, SOCKET_ERROR);
    }
    // Queued bytes come before any news of the close. Once they are gone a reset gives its error,
    // an orderly close gives 0, and an open link would block.
    if (end->inbound.empty()) {
        if (end->closeError)
            return Fail(end->closeError, SOCKET_ERROR);
        if (end->peerClosed)
            return 0;
        return Fail(WSAEWOULDBLOCK, SOCKET_ERROR);
    }
    std::size_t count =
        std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), end->inbound.size());
    // With 10 bytes queued and a chunk of 4, large reads answer 4, 4 and 2.
    if (end->recvChunk > 0)
        count = std::min<std::size_t>(count, static_cast<std::size_t>(end->recvChunk));
    std::copy_n(end->inbound.begin(), count, buf);
    end->inbound.erase(end->inbound.begin(),
                       end->inbound.begin() + static_cast<std::ptrdiff_t>(count));
    // Both run after the bytes are removed: what is left posts another FD_READ, while an emptied
    // queue lets a waiting orderly FD_CLOSE go out.
    NotifyRead(s);
    NotifyClose(s);
    return static_cast<int>(count);
}

int CFakeWinSock::send(SOCKET s, const char* buf, int len, int) {
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    if (int error = Scripted("send"))
        return Fail(error, SOCKET_ERROR);
    if (!end->connected)
        return Fail(WSAENOTCONN, SOCKET_ERROR);
    Endpoint* peer = Find(end->peer);
    if (!peer)
        return Fail(WSAECONNRESET, SOCKET_ERROR);
    // Noting the refusal is what makes MakeWritable post FD_WRITE later.
    if (end->sendLimit == 0) {
        end->writeWanted = true;
        return Fail(WSAEWOULDBLOCK, SOCKET_ERROR);
    }
    // The limit applies to each call and is not used up: with a limit of 4, a send of 10 takes 4
    // and the caller must send the rest again.
    const int count = end->sendLimit < 0 ? len : std::min(len, end->sendLimit);
    peer->inbound.insert(peer->inbound.end(), buf, buf + count);
    NotifyRead(end->peer);
    return count;
}

int CFakeWinSock::setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    if (int error = Scripted("setsockopt"))
        return Fail(error, SOCKET_ERROR);
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    // The option value is a 16-bit flag, hence the length of 2; memcpy reads it without assuming
    // that optval is aligned.
    if (level == IPPROTO_TCP && optname == TCP_NODELAY && optval && optlen == 2) {
        std::int16_t value = 0;
        std::memcpy(&value, optval, sizeof value);
        end->noDelay = value != 0;
        return 0;
    }
    return Fail(WSAENOPROTOOPT, SOCKET_ERROR);
}

int CFakeWinSock::shutdown(SOCKET s, int) {
    // Checks the socket only: the link stays as it is and the peer is not told.
    return Find(s) ? 0 : Fail(WSAENOTSOCK, SOCKET_ERROR);
}

SOCKET CFakeWinSock::socket(int af, int type, int) {
    if (int error = Scripted("socket"))
        return Fail(error, INVALID_SOCKET);
    if (af != AF_INET || type != SOCK_STREAM)
        return Fail(WSAEAFNOSUPPORT, INVALID_SOCKET);
    return NewEndpoint();
}

// The entry points into this object's own members, so the next successful look-up overwrites what
// an earlier caller was given. The name is stored before its pointer is taken, since assigning to
// the string may move its buffer.
hostent* CFakeWinSock::Host(const std::string& name, winsock::u_long address) {
    m_hostName = name;
    m_hostAddress = address;
    m_addressList[0] = reinterpret_cast<char*>(&m_hostAddress);
    m_addressList[1] = nullptr;
    m_host.h_name = m_hostName.data();
    m_host.h_aliases = nullptr;
    m_host.h_addrtype = AF_INET;
    m_host.h_length = 4;
    m_host.h_addr_list = m_addressList;
    return &m_host;
}

hostent* CFakeWinSock::gethostbyaddr(const char* addr, int len, int type) {
    // Counts refused and unknown addresses as well as found ones.
    ++reverseLookups;
    if (!addr || len != 4 || type != AF_INET)
        return Fail<hostent*>(WSAEINVAL, nullptr);
    winsock::u_long address = 0;
    std::memcpy(&address, addr, 4);
    auto found = reverse.find(address);
    if (found == reverse.end())
        return Fail<hostent*>(WSAHOST_NOT_FOUND, nullptr);
    return Host(found->second, address);
}

hostent* CFakeWinSock::gethostbyname(const char* name) {
    auto found = name ? hosts.find(name) : hosts.end();
    if (found == hosts.end())
        return Fail<hostent*>(WSAHOST_NOT_FOUND, nullptr);
    return Host(found->first, found->second);
}

int CFakeWinSock::gethostname(char* name, int namelen) {
    // The terminator needs room too: "fakehost" has 8 characters and takes a buffer of at least 9.
    if (!name || namelen <= static_cast<int>(hostName.size()))
        return Fail(WSAEFAULT, SOCKET_ERROR);
    std::memcpy(name, hostName.c_str(), hostName.size() + 1);
    return 0;
}

int CFakeWinSock::WSAStartup(WORD, WSADATA* data) {
    // The error is the return value itself; m_lastError is not set and the start-up is not
    // counted.
    if (startupAnswer != 0)
        return startupAnswer;
    if (data) {
        *data = WSADATA{};
        data->wVersion = offeredVersion;
        data->wHighVersion = offeredVersion;
        data->iMaxSockets = maxSockets;
    }
    ++m_startups;
    return 0;
}

int CFakeWinSock::WSACleanup() {
    if (m_startups == 0)
        return Fail(WSANOTINITIALISED, SOCKET_ERROR);
    // Start-ups nest, and only the last clean-up closes the program's sockets; the test's own ends
    // stay open. Calling closesocket inside the loop is possible because it changes entries
    // without erasing them.
    if (--m_startups == 0)
        for (auto& [number, end] : m_endpoints)
            if (!end.testEnd && end.open)
                closesocket(number);
    return 0;
}

int CFakeWinSock::WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events) {
    if (int error = Scripted("WSAAsyncSelect"))
        return Fail(error, SOCKET_ERROR);
    Endpoint* end = Find(s);
    if (!end)
        return Fail(WSAENOTSOCK, SOCKET_ERROR);
    end->window = window;
    end->message = message;
    end->events = events;
    // The first FD_WRITE of a linked endpoint is posted once, however often the selection is
    // repeated. Later ones come from MakeWritable.
    if (end->connected && (events & FD_WRITE) && !end->firstWritePosted) {
        end->firstWritePosted = true;
        Notify(s, FD_WRITE);
    }
    // Announces what happened before the events were asked for, such as bytes sent to a server end
    // before it was accepted. The flags prevent a second message for news already posted.
    NotifyRead(s);
    NotifyClose(s);
    NotifyAccept(s);
    return 0;
}
