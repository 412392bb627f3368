/*
 * Routes socket calls to the installed library while it is loaded. g_library says which
 * implementation answers and g_loaded whether it may be called at all; the wrappers in winsock
 * share Forward, which tests the flag and either calls through or hands back the failure value.
 * The order to keep is SetWinSockLibrary, LoadWinSock, the socket calls, then FreeWinSock. Until
 * another library is installed, a built-in one answers.
 */
#include "platform/WinSock.h"

namespace {

using namespace winsock;

// The built-in library until the TCP transport installs its own: always there, never working.
class CNoSocketsLibrary final : public CWinSockLibrary {
public:
    // Loading succeeds so that the failure shows up in the calls themselves, with a network error
    // code to report.
    BOOL Load() override { return TRUE; }
    void Free() override {}
    SOCKET accept(SOCKET, sockaddr*, int*) override { return Fail(INVALID_SOCKET); }
    int bind(SOCKET, const sockaddr*, int) override { return Fail(SOCKET_ERROR); }
    int closesocket(SOCKET) override { return Fail(SOCKET_ERROR); }
    int connect(SOCKET, const sockaddr*, int) override { return Fail(SOCKET_ERROR); }
    int getsockname(SOCKET, sockaddr*, int*) override { return Fail(SOCKET_ERROR); }
    // Needs no network, so it gives a real result: 0x1F90 becomes 0x901F. The swap is
    // unconditional, which yields network order on a little-endian host.
    u_short htons(u_short value) override {
        return static_cast<u_short>((value >> 8) | (value << 8));
    }
    // This call and inet_ntoa answer their failure value without recording an error.
    u_long inet_addr(const char*) override { return INADDR_NONE; }
    char* inet_ntoa(in_addr) override { return nullptr; }
    int listen(SOCKET, int) override { return Fail(SOCKET_ERROR); }
    int recv(SOCKET, char*, int, int) override { return Fail(SOCKET_ERROR); }
    int send(SOCKET, const char*, int, int) override { return Fail(SOCKET_ERROR); }
    int setsockopt(SOCKET, int, int, const char*, int) override { return Fail(SOCKET_ERROR); }
    int shutdown(SOCKET, int) override { return Fail(SOCKET_ERROR); }
    SOCKET socket(int, int, int) override { return Fail(INVALID_SOCKET); }
    hostent* gethostbyaddr(const char*, int, int) override { return Fail<hostent*>(nullptr); }
    hostent* gethostbyname(const char*) override { return Fail<hostent*>(nullptr); }
    int gethostname(char*, int) override { return Fail(SOCKET_ERROR); }
    // WSAStartup returns its error code directly, so nothing is stored for WSAGetLastError.
    int WSAStartup(WORD, WSADATA*) override { return WSASYSNOTREADY; }
    int WSACleanup() override { return Fail(SOCKET_ERROR); }
    int WSAGetLastError() override { return m_lastError; }
    int WSACancelBlockingCall() override { return Fail(SOCKET_ERROR); }
    int WSAAsyncSelect(SOCKET, HWND, UINT, LONG) override { return Fail(SOCKET_ERROR); }

private:
    // Records the error and passes the given value back, so that one expression serves integer,
    // socket and pointer results.
    template <typename T>
    T Fail(T value) {
        m_lastError = WSAENETDOWN;
        return value;
    }
    // 0 until the first failure; nothing resets it after that.
    int m_lastError = 0;
};

CNoSocketsLibrary g_builtIn;
// Never null, since SetWinSockLibrary turns null into the built-in library; Forward relies on
// this. The pointer does not own its target, so an installed library must live until it is
// replaced.
CWinSockLibrary* g_library = &g_builtIn;
// One flag for whichever library is installed, not one for each.
bool g_loaded = false;

// The call while the library is loaded; else its failure value, and no call.
template <typename Result, typename Call>
Result Forward(Result failure, Call call) {
    // No error is recorded on this path; WSAGetLastError takes it too and so reports the unloaded
    // state by its own failure value.
    if (!g_loaded)
        return failure;
    return call(*g_library);
}

} // namespace

CWinSockLibrary* SetWinSockLibrary(CWinSockLibrary* library) {
    CWinSockLibrary* previous = g_library;
    // g_loaded is left alone. Swapping while loaded would send calls to a library whose Load never
    // ran, and FreeWinSock would then free the new library instead of the old one.
    g_library = library ? library : &g_builtIn;
    return previous;
}

bool IsWinSockLibraryInstalled() {
    return g_library != &g_builtIn;
}

BOOL LoadWinSock() {
    // A failed load leaves the flag false, so a later call tries again.
    if (!g_loaded)
        g_loaded = g_library->Load() != FALSE;
    return g_loaded ? TRUE : FALSE;
}

BOOL IsWinSockLoaded() {
    return g_loaded ? TRUE : FALSE;
}

void FreeWinSock() {
    if (!g_loaded)
        return;
    // The flag is still set during Free, so wrapper calls made from inside it would reach the
    // library.
    g_library->Free();
    g_loaded = false;
}

namespace winsock {

SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen) {
    // Capturing by reference is enough in these wrappers, as Forward runs the lambda before it
    // returns.
    return Forward(INVALID_SOCKET, [&](CWinSockLibrary& l) { return l.accept(s, addr, addrlen); });
}
int bind(SOCKET s, const sockaddr* addr, int namelen) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.bind(s, addr, namelen); });
}
int closesocket(SOCKET s) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.closesocket(s); });
}
int connect(SOCKET s, const sockaddr* name, int namelen) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.connect(s, name, namelen); });
}
int getsockname(SOCKET s, sockaddr* name, int* namelen) {
    return Forward(SOCKET_ERROR,
                   [&](CWinSockLibrary& l) { return l.getsockname(s, name, namelen); });
}
u_short htons(u_short hostshort) {
    // 0 is also the proper result for 0, so the answer alone does not reveal an unloaded library.
    return Forward(u_short{0}, [&](CWinSockLibrary& l) { return l.htons(hostshort); });
}
u_long inet_addr(const char* cp) {
    return Forward(INADDR_NONE, [&](CWinSockLibrary& l) { return l.inet_addr(cp); });
}
char* inet_ntoa(in_addr in) {
    // The pointer wrappers name Result themselves: deduced from nullptr it would be
    // std::nullptr_t, to which the library's pointer result does not convert.
    return Forward<char*>(nullptr, [&](CWinSockLibrary& l) { return l.inet_ntoa(in); });
}
int listen(SOCKET s, int backlog) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.listen(s, backlog); });
}
int recv(SOCKET s, char* buf, int len, int flags) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.recv(s, buf, len, flags); });
}
int send(SOCKET s, const char* buf, int len, int flags) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.send(s, buf, len, flags); });
}
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) {
        return l.setsockopt(s, level, optname, optval, optlen);
    });
}
int shutdown(SOCKET s, int how) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.shutdown(s, how); });
}
SOCKET socket(int af, int type, int protocol) {
    return Forward(INVALID_SOCKET,
                   [&](CWinSockLibrary& l) { return l.socket(af, type, protocol); });
}
hostent* gethostbyaddr(const char* addr, int len, int type) {
    return Forward<hostent*>(nullptr,
                             [&](CWinSockLibrary& l) { return l.gethostbyaddr(addr, len, type); });
}
hostent* gethostbyname(const char* name) {
    return Forward<hostent*>(nullptr, [&](CWinSockLibrary& l) { return l.gethostbyname(name); });
}
int gethostname(char* name, int namelen) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) { return l.gethostname(name, namelen); });
}
int WSAStartup(WORD versionRequired, WSADATA* data) {
    // The failure value is an error code rather than SOCKET_ERROR, because callers read the reason
    // from the result itself.
    return Forward(WSASYSNOTREADY,
                   [&](CWinSockLibrary& l) { return l.WSAStartup(versionRequired, data); });
}
int WSACleanup() {
    return Forward(SOCKET_ERROR, [](CWinSockLibrary& l) { return l.WSACleanup(); });
}
int WSAGetLastError() {
    return Forward(WSANOTINITIALISED, [](CWinSockLibrary& l) { return l.WSAGetLastError(); });
}
int WSACancelBlockingCall() {
    return Forward(SOCKET_ERROR, [](CWinSockLibrary& l) { return l.WSACancelBlockingCall(); });
}
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events) {
    return Forward(SOCKET_ERROR, [&](CWinSockLibrary& l) {
        return l.WSAAsyncSelect(s, window, message, events);
    });
}

} // namespace winsock
