/*
 * Answers WinSock calls with non-blocking POSIX TCP sockets and turns their readiness into window
 * messages. Callers hold small numbers, which m_sockets maps to an entry with the descriptor, its
 * state and the notification request. Calls that change what a socket waits for end in Rewatch,
 * which passes the wish to m_readiness; OnSocketReady comes back from there, posts the event and
 * rewatches. The posted flags hold back a repeated FD_ACCEPT or FD_READ until accept or recv is
 * called. Failures leave through Fail with a WinSock code, translated from errno where the system
 * refused.
 */
#include "platform/PosixWinSock.h"

#include "platform/MessageWindow.h"

// WinSock's numbers, taken before the POSIX headers define macros of the same names.
namespace {
// Once the system headers are in, the macro would turn winsock::AF_INET into a number behind a
// scope operator, which does not compile, so the code below uses these copies.
constexpr int kWsAfInet = winsock::AF_INET;
constexpr int kWsSockStream = winsock::SOCK_STREAM;
constexpr int kWsIpProtoTcp = winsock::IPPROTO_TCP;
constexpr int kWsTcpNoDelay = winsock::TCP_NODELAY;
constexpr int kWsSolSocket = winsock::SOL_SOCKET;
constexpr int kWsReuseAddress = winsock::SO_REUSEADDR;
constexpr winsock::u_long kWsAddressNone = winsock::INADDR_NONE;
} // namespace

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ws = winsock;

namespace {

// The highest socket number handed out; Add wraps from here to 1, so wrapping never yields 0.
constexpr ws::SOCKET kLastNumber = 0x7fff;

::sockaddr_in ToPosix(const ws::sockaddr& address) {
    const ws::sockaddr_in in = ws::AsSockaddrIn(address);
    ::sockaddr_in out{};
    out.sin_family = AF_INET;
    out.sin_port = in.sin_port; // both in network order
    out.sin_addr.s_addr = in.sin_addr.s_addr;
    return out;
}

ws::sockaddr FromPosix(const ::sockaddr_in& address) {
    ws::sockaddr_in out;
    out.sin_family = kWsAfInet;
    out.sin_port = address.sin_port;
    out.sin_addr.s_addr = address.sin_addr.s_addr;
    return ws::AsSockaddr(out);
}

bool IsWouldBlock(int error) {
    return error == EAGAIN || error == EWOULDBLOCK;
}

} // namespace

// Several errno values share one code, and an unlisted one becomes WSAENETDOWN, so a caller cannot
// tell that answer from a real ENETDOWN.
int WinSockErrorOf(int error) {
    switch (error) {
    case EINTR:
        return ws::WSAEINTR;
    case EBADF:
        return ws::WSAENOTSOCK;
    case EACCES:
        return ws::WSAEACCES;
    case EFAULT:
        return ws::WSAEFAULT;
    case EINVAL:
        return ws::WSAEINVAL;
    case EMFILE:
    case ENFILE:
        return ws::WSAEMFILE;
    // On Linux EWOULDBLOCK has the same value as EAGAIN; a second case label for it would not
    // compile.
    case EAGAIN:
        return ws::WSAEWOULDBLOCK;
    // POSIX says EINPROGRESS for a non-blocking connect under way, where WinSock clients expect
    // WSAEWOULDBLOCK.
    case EINPROGRESS:
        return ws::WSAEWOULDBLOCK;
    case EALREADY:
        return ws::WSAEALREADY;
    case ENOTSOCK:
        return ws::WSAENOTSOCK;
    case EDESTADDRREQ:
        return ws::WSAEDESTADDRREQ;
    case EMSGSIZE:
        return ws::WSAEMSGSIZE;
    case EPROTOTYPE:
        return ws::WSAEPROTOTYPE;
    case ENOPROTOOPT:
        return ws::WSAENOPROTOOPT;
    case EPROTONOSUPPORT:
        return ws::WSAEPROTONOSUPPORT;
    case EOPNOTSUPP:
        return ws::WSAEOPNOTSUPP;
    case EAFNOSUPPORT:
        return ws::WSAEAFNOSUPPORT;
    case EADDRINUSE:
        return ws::WSAEADDRINUSE;
    case EADDRNOTAVAIL:
        return ws::WSAEADDRNOTAVAIL;
    case ENETDOWN:
        return ws::WSAENETDOWN;
    case ENETUNREACH:
        return ws::WSAENETUNREACH;
    case ENETRESET:
        return ws::WSAENETRESET;
    case ECONNABORTED:
        return ws::WSAECONNABORTED;
    // Writing to a connection the peer has closed gives EPIPE; WinSock has no such code, so it is
    // told as a reset.
    case EPIPE:
    case ECONNRESET:
        return ws::WSAECONNRESET;
    case ENOBUFS:
    case ENOMEM:
        return ws::WSAENOBUFS;
    case EISCONN:
        return ws::WSAEISCONN;
    case ENOTCONN:
        return ws::WSAENOTCONN;
    case ESHUTDOWN:
        return ws::WSAESHUTDOWN;
    case ETIMEDOUT:
        return ws::WSAETIMEDOUT;
    case ECONNREFUSED:
        return ws::WSAECONNREFUSED;
    case EHOSTDOWN:
        return ws::WSAEHOSTDOWN;
    case EHOSTUNREACH:
        return ws::WSAEHOSTUNREACH;
    default:
        return ws::WSAENETDOWN;
    }
}

// The readiness object is kept by reference and used again in the destructor, so it must outlive
// this one.
CPosixWinSock::CPosixWinSock(CSocketReadiness& readiness) : m_readiness(readiness) {
    m_readiness.SetSink(this);
}

CPosixWinSock::~CPosixWinSock() {
    // The sockets are forgotten and closed while the sink is still set; only then is it detached,
    // so no callback can reach a destroyed object.
    CloseAll();
    m_readiness.SetSink(nullptr);
}

template <typename T>
T CPosixWinSock::FailErrno(T value) {
    return Fail(WinSockErrorOf(errno), value);
}

CPosixWinSock::Entry* CPosixWinSock::Find(ws::SOCKET s) {
    auto found = m_sockets.find(s);
    return found == m_sockets.end() ? nullptr : &found->second;
}

// Takes ownership of the descriptor: it is stored under a free number or, when all are in use,
// closed here. The loop makes 32767 tries, one for each number from 1 up. With m_next at 32767 and
// that number taken, the next try is 1.
ws::SOCKET CPosixWinSock::Add(int descriptor, State state) {
    for (ws::SOCKET tries = 0; tries < kLastNumber; ++tries) {
        const ws::SOCKET number = m_next;
        m_next = m_next == kLastNumber ? 1 : m_next + 1;
        if (m_sockets.count(number))
            continue;
        Entry entry;
        entry.descriptor = descriptor;
        entry.state = state;
        m_sockets.emplace(number, entry);
        return number;
    }
    ::close(descriptor);
    return Fail(ws::WSAEMFILE, ws::INVALID_SOCKET);
}

// Drops an event the client did not ask for, so callers need not test the mask. The message
// carries the socket number in wParam, and in lParam the event in the low word and the error in
// the high word.
void CPosixWinSock::Post(ws::SOCKET s, const Entry& entry, LONG event, int error) {
    if (!(entry.events & event))
        return;
    PostMessage(entry.window, entry.message, s,
                ws::WSAMAKESELECTREPLY(static_cast<WORD>(event), static_cast<WORD>(error)));
}

// Derives the whole wish from the entry, so it must run after each change of state, events or
// flags. A fresh or failed socket is watched for neither direction.
void CPosixWinSock::Rewatch(ws::SOCKET s, const Entry& entry) {
    bool read = false;
    bool write = false;
    switch (entry.state) {
    case State::listening:
        // A waiting connection keeps the listener readable, so the watch rests from the posted
        // FD_ACCEPT until the client calls accept.
        read = (entry.events & ws::FD_ACCEPT) && !entry.acceptPosted;
        break;
    case State::connecting:
        // Watched whatever events were asked for: the state must move on from connecting even when
        // nobody wants FD_CONNECT, or send would go on answering WSAENOTCONN.
        write = true;
        break;
    case State::connected:
        // A stream at its end stays readable for good, so after FD_CLOSE reading is not watched
        // again.
        read = (entry.events & ws::FD_READ) && !entry.readPosted && !entry.closePosted;
        write = (entry.events & ws::FD_WRITE) && entry.writeWanted;
        break;
    default:
        break;
    }
    m_readiness.Watch(s, entry.descriptor, read, write);
}

void CPosixWinSock::OnSocketReady(unsigned socket, bool readable, bool writable) {
    Entry* entry = Find(socket);
    // The number may have been closed since the readiness was noticed.
    if (!entry)
        return;
    switch (entry->state) {
    case State::listening:
        if (readable && !entry->acceptPosted) {
            entry->acceptPosted = true;
            Post(socket, *entry, ws::FD_ACCEPT);
        }
        break;
    case State::connecting: {
        int error = 0;
        socklen_t length = sizeof error;
        // A socket turns writable when its connect ends, well or badly; SO_ERROR tells which, 0
        // meaning connected.
        if (::getsockopt(entry->descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            error = errno;
        entry->state = error ? State::failed : State::connected;
        Post(socket, *entry, ws::FD_CONNECT, error ? WinSockErrorOf(error) : 0);
        break;
    }
    case State::connected:
        if (readable && !entry->readPosted && !entry->closePosted) {
            char byte;
            // Peeking at one byte tells data from the end of the stream and leaves that byte for
            // the client's recv. As the end shows only once the queue is empty, FD_CLOSE comes
            // after the last data has been read.
            const ssize_t peeked = ::recv(entry->descriptor, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
            if (peeked > 0) {
                entry->readPosted = true;
                Post(socket, *entry, ws::FD_READ);
            } else if (peeked == 0 || !IsWouldBlock(errno)) {
                // A result of 0 is an orderly close and is posted with error 0; a failure such as
                // ECONNRESET travels as the error of FD_CLOSE. A would-block answer was a false
                // alarm and posts nothing.
                entry->closePosted = true;
                Post(socket, *entry, ws::FD_CLOSE, peeked == 0 ? 0 : WinSockErrorOf(errno));
            }
        }
        if (writable && entry->writeWanted) {
            // One FD_WRITE for each blocked spell: a connected socket is nearly always writable,
            // so the wish is dropped until send blocks again.
            entry->writeWanted = false;
            Post(socket, *entry, ws::FD_WRITE);
        }
        break;
    default:
        break;
    }
    Rewatch(socket, *entry);
}

ws::SOCKET CPosixWinSock::accept(ws::SOCKET s, ws::sockaddr* addr, int* addrlen) {
    Entry* entry = Find(s);
    if (!entry || entry->state != State::listening)
        return Fail(entry ? ws::WSAEINVAL : ws::WSAENOTSOCK, ws::INVALID_SOCKET);
    ::sockaddr_in peer{};
    socklen_t length = sizeof peer;
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so both flags
    // are asked for again.
    const int descriptor = ::accept4(entry->descriptor, reinterpret_cast<::sockaddr*>(&peer),
                                     &length, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Cleared whether or not accept worked, so that connections still in the queue bring another
    // FD_ACCEPT.
    entry->acceptPosted = false;
    Rewatch(s, *entry);
    if (descriptor < 0)
        return FailErrno(ws::INVALID_SOCKET);
    // The peer's address is optional; with a null pointer or too small a length it is left out and
    // the accept still succeeds.
    if (addr && addrlen && *addrlen >= static_cast<int>(sizeof(ws::sockaddr))) {
        *addr = FromPosix(peer);
        *addrlen = sizeof(ws::sockaddr);
    }
    return Add(descriptor, State::connected);
}

int CPosixWinSock::bind(ws::SOCKET s, const ws::sockaddr* addr, int namelen) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (!addr || namelen < static_cast<int>(sizeof(ws::sockaddr)))
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    // Lets a server bind its port again while connections from an earlier run linger in TIME_WAIT.
    const int on = 1;
    ::setsockopt(entry->descriptor, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const ::sockaddr_in address = ToPosix(*addr);
    if (::bind(entry->descriptor, reinterpret_cast<const ::sockaddr*>(&address), sizeof address))
        return FailErrno(ws::SOCKET_ERROR);
    return 0;
}

int CPosixWinSock::closesocket(ws::SOCKET s) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    // Forgotten before the close, because the system may give the same descriptor to the next
    // socket while the old watch still names it.
    m_readiness.Forget(s);
    ::close(entry->descriptor);
    m_sockets.erase(s);
    return 0;
}

int CPosixWinSock::connect(ws::SOCKET s, const ws::sockaddr* name, int namelen) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (!name || namelen < static_cast<int>(sizeof(ws::sockaddr)))
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    // A socket gets one attempt: only a fresh one may connect. A connected one answers WSAEISCONN,
    // and one that is connecting, listening or failed answers WSAEALREADY.
    if (entry->state != State::fresh)
        return Fail(entry->state == State::connected ? ws::WSAEISCONN : ws::WSAEALREADY,
                    ws::SOCKET_ERROR);
    const ::sockaddr_in address = ToPosix(*name);
    const int result =
        ::connect(entry->descriptor, reinterpret_cast<const ::sockaddr*>(&address), sizeof address);
    if (result == 0 || errno == EINPROGRESS) {
        // Done or under way: FD_CONNECT tells, once the socket is writable.
        entry->state = State::connecting;
        Rewatch(s, *entry);
        // Even when the system connects at once the state stays connecting, and send is refused
        // until OnSocketReady has seen the socket writable.
        return result == 0 ? 0 : Fail(ws::WSAEWOULDBLOCK, ws::SOCKET_ERROR);
    }
    if (errno == ECONNREFUSED) {
        // As WinSock: the refusal comes as the connect's notification.
        entry->state = State::failed;
        // No readiness will follow for a failed socket, so the notification is posted from here,
        // and the caller sees the same WSAEWOULDBLOCK as for a connect under way.
        Post(s, *entry, ws::FD_CONNECT, ws::WSAECONNREFUSED);
        return Fail(ws::WSAEWOULDBLOCK, ws::SOCKET_ERROR);
    }
    return FailErrno(ws::SOCKET_ERROR);
}

int CPosixWinSock::getsockname(ws::SOCKET s, ws::sockaddr* name, int* namelen) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (!name || !namelen || *namelen < static_cast<int>(sizeof(ws::sockaddr)))
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    ::sockaddr_in address{};
    socklen_t length = sizeof address;
    // After a bind to port 0 this is how the client learns the port the system chose.
    if (::getsockname(entry->descriptor, reinterpret_cast<::sockaddr*>(&address), &length) != 0)
        return FailErrno(ws::SOCKET_ERROR);
    *name = FromPosix(address);
    *namelen = sizeof(ws::sockaddr);
    return 0;
}

ws::u_short(CPosixWinSock::htons)(ws::u_short value) {
    return ::htons(value);
}

ws::u_long CPosixWinSock::inet_addr(const char* cp) {
    if (!cp)
        return kWsAddressNone;
    return ::inet_addr(cp);
}

// The text lives in m_dotted, so the next call overwrites it.
char* CPosixWinSock::inet_ntoa(ws::in_addr in) {
    ::in_addr address{};
    address.s_addr = in.s_addr;
    if (!::inet_ntop(AF_INET, &address, m_dotted, sizeof m_dotted))
        return nullptr;
    return m_dotted;
}

int CPosixWinSock::listen(ws::SOCKET s, int backlog) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (::listen(entry->descriptor, backlog) != 0)
        return FailErrno(ws::SOCKET_ERROR);
    // Set only after the system agreed, since accept and Rewatch go by this state.
    entry->state = State::listening;
    Rewatch(s, *entry);
    return 0;
}

// The flags argument is ignored. The state is not tested here; the system itself refuses a socket
// without a connection.
int CPosixWinSock::recv(ws::SOCKET s, char* buf, int len, int) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (!buf || len < 0)
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    const ssize_t got = ::recv(entry->descriptor, buf, static_cast<std::size_t>(len), MSG_DONTWAIT);
    // Copied before Rewatch, whose work may change errno.
    const int error = errno;
    entry->readPosted = false; // a read notification comes again while data waits
    // Turns the read watch on again: with 100 bytes waiting and a recv of 40, the remaining 60
    // bring a new FD_READ.
    Rewatch(s, *entry);
    if (got < 0)
        return Fail(WinSockErrorOf(error), ws::SOCKET_ERROR);
    return static_cast<int>(got);
}

// May take fewer than len bytes and answers how many; the caller sends the rest. A partial send
// does not arrange an FD_WRITE, only one that would block does. The flags argument is ignored.
int CPosixWinSock::send(ws::SOCKET s, const char* buf, int len, int) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (!buf || len < 0)
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    if (entry->state != State::connected)
        return Fail(ws::WSAENOTCONN, ws::SOCKET_ERROR);
    // MSG_NOSIGNAL turns the SIGPIPE of a closed connection, which would end the process by
    // default, into EPIPE.
    const ssize_t sent =
        ::send(entry->descriptor, buf, static_cast<std::size_t>(len), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent >= 0)
        return static_cast<int>(sent);
    const int error = errno;
    if (IsWouldBlock(error)) {
        entry->writeWanted = true;
        Rewatch(s, *entry);
    }
    return Fail(WinSockErrorOf(error), ws::SOCKET_ERROR);
}

int CPosixWinSock::setsockopt(ws::SOCKET s, int level, int optname, const char* optval,
                              int optlen) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (!optval || (optlen != 2 && optlen != 4))
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    int value = 0;
    // Clients pass the option as a 16-bit or 32-bit integer, while the system wants an int. The
    // 2-byte form is copied into a short and widened, so bytes 01 00 become 1 on a little-endian
    // machine. memcpy is used because optval need not be aligned.
    if (optlen == 2) {
        std::int16_t shortValue = 0;
        std::memcpy(&shortValue, optval, sizeof shortValue);
        value = shortValue;
    } else {
        std::memcpy(&value, optval, sizeof value);
    }
    int posixLevel = 0;
    int posixName = 0;
    if (level == kWsIpProtoTcp && optname == kWsTcpNoDelay) {
        posixLevel = IPPROTO_TCP;
        posixName = TCP_NODELAY;
    } else if (level == kWsSolSocket && optname == kWsReuseAddress) {
        posixLevel = SOL_SOCKET;
        posixName = SO_REUSEADDR;
    } else {
        // Only TCP_NODELAY and SO_REUSEADDR are passed on; the rest is refused rather than
        // silently accepted.
        return Fail(ws::WSAENOPROTOOPT, ws::SOCKET_ERROR);
    }
    if (::setsockopt(entry->descriptor, posixLevel, posixName, &value, sizeof value) != 0)
        return FailErrno(ws::SOCKET_ERROR);
    return 0;
}

int CPosixWinSock::shutdown(ws::SOCKET s, int how) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    // 0 stops receiving, 1 stops sending, and any other value stops both. The number stays valid
    // until closesocket.
    const int posixHow = how == 0 ? SHUT_RD : how == 1 ? SHUT_WR : SHUT_RDWR;
    if (::shutdown(entry->descriptor, posixHow) != 0)
        return FailErrno(ws::SOCKET_ERROR);
    return 0;
}

ws::SOCKET CPosixWinSock::socket(int af, int type, int protocol) {
    if (af != kWsAfInet)
        return Fail(ws::WSAEAFNOSUPPORT, ws::INVALID_SOCKET);
    if (type != kWsSockStream || (protocol != 0 && protocol != kWsIpProtoTcp))
        return Fail(ws::WSAEPROTONOSUPPORT, ws::INVALID_SOCKET);
    // Non-blocking from birth, so WSAAsyncSelect has no mode to switch and connect returns without
    // waiting.
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return FailErrno(ws::INVALID_SOCKET);
    return Add(descriptor, State::fresh);
}

// Builds the answer in members, so the pointer stays valid only until the next host look-up. The
// address pointers are taken after the vector has been moved into place; changing m_hostAddresses
// later would leave them dangling.
ws::hostent* CPosixWinSock::Host(std::string name, std::vector<ws::u_long> addresses) {
    m_hostName = std::move(name);
    m_hostAddresses = std::move(addresses);
    m_hostAddressList.clear();
    for (ws::u_long& address : m_hostAddresses)
        m_hostAddressList.push_back(reinterpret_cast<char*>(&address));
    // Clients walk the list up to this null.
    m_hostAddressList.push_back(nullptr);
    m_host.h_name = m_hostName.data();
    m_host.h_aliases = nullptr;
    m_host.h_addrtype = kWsAfInet;
    m_host.h_length = 4;
    m_host.h_addr_list = m_hostAddressList.data();
    return &m_host;
}

ws::hostent* CPosixWinSock::gethostbyaddr(const char* addr, int len, int type) {
    if (!addr || len != 4 || type != kWsAfInet)
        return Fail<ws::hostent*>(ws::WSAEINVAL, nullptr);
    ::sockaddr_in address{};
    address.sin_family = AF_INET;
    std::memcpy(&address.sin_addr.s_addr, addr, 4);
    char name[NI_MAXHOST] = {};
    // With NI_NAMEREQD an address without a name is a failure; otherwise getnameinfo would succeed
    // with the dotted number as the name.
    if (::getnameinfo(reinterpret_cast<const ::sockaddr*>(&address), sizeof address, name,
                      sizeof name, nullptr, 0, NI_NAMEREQD) != 0)
        return Fail<ws::hostent*>(ws::WSAHOST_NOT_FOUND, nullptr);
    return Host(name, {address.sin_addr.s_addr});
}

ws::hostent* CPosixWinSock::gethostbyname(const char* name) {
    if (!name || !*name)
        return Fail<ws::hostent*>(ws::WSAHOST_NOT_FOUND, nullptr);
    ::addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    ::addrinfo* found = nullptr;
    // Waits for the resolver, so the calling thread stands still until the name is resolved or
    // fails.
    if (::getaddrinfo(name, nullptr, &hints, &found) != 0 || !found)
        return Fail<ws::hostent*>(ws::WSAHOST_NOT_FOUND, nullptr);
    std::vector<ws::u_long> addresses;
    for (const ::addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_family != AF_INET || entry->ai_addrlen < sizeof(::sockaddr_in))
            continue;
        ::sockaddr_in address;
        std::memcpy(&address, entry->ai_addr, sizeof address);
        // Keeps the resolver's order and drops repeats, so a client trying each address in turn
        // does not try one twice.
        if (std::find(addresses.begin(), addresses.end(), address.sin_addr.s_addr) ==
            addresses.end())
            addresses.push_back(address.sin_addr.s_addr);
    }
    ::freeaddrinfo(found);
    if (addresses.empty())
        return Fail<ws::hostent*>(ws::WSANO_DATA, nullptr);
    return Host(name, std::move(addresses));
}

int CPosixWinSock::gethostname(char* name, int namelen) {
    if (!name || namelen <= 0)
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    if (::gethostname(name, static_cast<std::size_t>(namelen)) != 0)
        return Fail(ws::WSAEFAULT, ws::SOCKET_ERROR);
    // POSIX leaves open whether a name cut to fit is terminated, so the last byte is forced to
    // zero.
    name[namelen - 1] = '\0';
    return 0;
}

// The low byte is the major version and the high byte the minor: 0x0101 is 1.1 and accepted,
// 0x0001 is 1.0 and refused. A request for 2.0 is accepted too, but the data says 1.1. The error
// is the return value itself and does not go through Fail.
int CPosixWinSock::WSAStartup(WORD versionRequired, ws::WSADATA* data) {
    const int major = versionRequired & 0xff;
    const int minor = versionRequired >> 8;
    if (major < 1 || (major == 1 && minor < 1))
        return ws::WSAVERNOTSUPPORTED;
    if (data) {
        *data = ws::WSADATA{};
        data->wVersion = 0x0101;
        data->wHighVersion = 0x0101;
        std::strcpy(data->szDescription, "POSIX sockets");
        std::strcpy(data->szSystemStatus, "Running");
        data->iMaxSockets = static_cast<unsigned short>(kLastNumber);
    }
    ++m_startups;
    return 0;
}

int CPosixWinSock::WSACleanup() {
    if (m_startups == 0)
        return Fail(ws::WSANOTINITIALISED, ws::SOCKET_ERROR);
    // Start-ups are counted: after two WSAStartup calls the first cleanup only lowers the count,
    // and the second closes each socket still open.
    if (--m_startups == 0)
        CloseAll();
    return 0;
}

// Erasing entries one by one would invalidate the loop's iterator, so the map is emptied after the
// loop.
void CPosixWinSock::CloseAll() {
    for (const auto& [number, entry] : m_sockets) {
        m_readiness.Forget(number);
        ::close(entry.descriptor);
    }
    m_sockets.clear();
}

// Replaces the earlier window, message and events as a whole. With events 0 the window is not
// checked and notifications stop, though messages already posted stay in the queue.
int CPosixWinSock::WSAAsyncSelect(ws::SOCKET s, HWND window, UINT message, LONG events) {
    Entry* entry = Find(s);
    if (!entry)
        return Fail(ws::WSAENOTSOCK, ws::SOCKET_ERROR);
    if (events && !IsWindow(window))
        return Fail(ws::WSAEINVAL, ws::SOCKET_ERROR);
    entry->window = window;
    entry->message = message;
    entry->events = events;
    // A socket already connected, as after accept, has had no blocked send to bring FD_WRITE, so
    // the first request for it is answered at once. The flag keeps a later call from posting it
    // again.
    if (entry->state == State::connected && (events & ws::FD_WRITE) && !entry->firstWritePosted) {
        entry->firstWritePosted = true;
        Post(s, *entry, ws::FD_WRITE);
    }
    Rewatch(s, *entry);
    return 0;
}
