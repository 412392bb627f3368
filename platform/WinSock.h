// The sockets library, reached as the program reaches Windows Sockets 1.1: loaded once at
// start-up, freed at exit, and called through wrappers of WinSock's names, argument lists and
// results. The wrappers live in namespace winsock, with WinSock's types, so that they never
// meet the POSIX functions of the same names.
//
// The library itself is an interface with an installed implementation (CWinSockLibrary). The
// wrappers call it only while the library is loaded; otherwise they make no call and answer
// their failure value (INVALID_SOCKET, SOCKET_ERROR, INADDR_NONE or null; htons 0; WSAStartup
// WSASYSNOTREADY), and WSAGetLastError answers WSANOTINITIALISED. The built-in implementation
// loads (the sockets are always there) and fails every call with WSAENETDOWN; the program
// installs the POSIX one before it loads the library.
//
// The wrappers are those the program calls: the 22 entry points of the TCP transport and
// WSAStartup's data for the network dialogs. WinSock's other entry points have no caller.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <bit>
#include <cstdint>

namespace winsock {

using SOCKET = unsigned int;
using u_short = std::uint16_t;
using u_long = std::uint32_t;

inline constexpr SOCKET INVALID_SOCKET = ~0u;
inline constexpr int SOCKET_ERROR = -1;
inline constexpr u_long INADDR_NONE = 0xffffffffu;

// Error codes, as WSAGetLastError and the error half of a notification carry them.
inline constexpr int WSAEINTR = 10004;
inline constexpr int WSAEBADF = 10009;
inline constexpr int WSAEACCES = 10013;
inline constexpr int WSAEFAULT = 10014;
inline constexpr int WSAEINVAL = 10022;
inline constexpr int WSAEMFILE = 10024;
inline constexpr int WSAEWOULDBLOCK = 10035;
inline constexpr int WSAEINPROGRESS = 10036;
inline constexpr int WSAEALREADY = 10037;
inline constexpr int WSAENOTSOCK = 10038;
inline constexpr int WSAEDESTADDRREQ = 10039;
inline constexpr int WSAEMSGSIZE = 10040;
inline constexpr int WSAEPROTOTYPE = 10041;
inline constexpr int WSAENOPROTOOPT = 10042;
inline constexpr int WSAEPROTONOSUPPORT = 10043;
inline constexpr int WSAEOPNOTSUPP = 10045;
inline constexpr int WSAEAFNOSUPPORT = 10047;
inline constexpr int WSAEADDRINUSE = 10048;
inline constexpr int WSAEADDRNOTAVAIL = 10049;
inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSAENETUNREACH = 10051;
inline constexpr int WSAENETRESET = 10052;
inline constexpr int WSAECONNABORTED = 10053;
inline constexpr int WSAECONNRESET = 10054;
inline constexpr int WSAENOBUFS = 10055;
inline constexpr int WSAEISCONN = 10056;
inline constexpr int WSAENOTCONN = 10057;
inline constexpr int WSAESHUTDOWN = 10058;
inline constexpr int WSAETIMEDOUT = 10060;
inline constexpr int WSAECONNREFUSED = 10061;
inline constexpr int WSAEHOSTDOWN = 10064;
inline constexpr int WSAEHOSTUNREACH = 10065;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSAVERNOTSUPPORTED = 10092;
inline constexpr int WSANOTINITIALISED = 10093;
inline constexpr int WSAHOST_NOT_FOUND = 11001;
inline constexpr int WSANO_DATA = 11004;

// Address family, socket type, levels and options as WinSock numbers them.
inline constexpr int AF_INET = 2;
inline constexpr int SOCK_STREAM = 1;
inline constexpr int IPPROTO_TCP = 6;
inline constexpr int TCP_NODELAY = 0x0001;
inline constexpr int SOL_SOCKET = 0xffff;
inline constexpr int SO_REUSEADDR = 0x0004;
inline constexpr u_long INADDR_ANY = 0;
// shutdown: both directions.
inline constexpr int SD_BOTH = 2;

// The events of WSAAsyncSelect. A notification carries the socket in wParam and, in lParam,
// the event in the low word and the error in the high word.
inline constexpr LONG FD_READ = 0x01;
inline constexpr LONG FD_WRITE = 0x02;
inline constexpr LONG FD_OOB = 0x04;
inline constexpr LONG FD_ACCEPT = 0x08;
inline constexpr LONG FD_CONNECT = 0x10;
inline constexpr LONG FD_CLOSE = 0x20;
constexpr LONG WSAMAKESELECTREPLY(WORD event, WORD error) {
    return static_cast<LONG>(MAKELONG(event, error));
}
constexpr WORD WSAGETSELECTEVENT(LONG lParam) {
    return LOWORD(static_cast<DWORD>(lParam));
}
constexpr WORD WSAGETSELECTERROR(LONG lParam) {
    return HIWORD(static_cast<DWORD>(lParam));
}

struct in_addr {
    u_long s_addr = 0;
};

struct sockaddr {
    u_short sa_family = 0;
    char sa_data[14] = {};
};

struct sockaddr_in {
    short sin_family = 0;
    u_short sin_port = 0;
    in_addr sin_addr;
    char sin_zero[8] = {};
};

// The two views of one 16-byte address.
inline sockaddr AsSockaddr(const sockaddr_in& address) {
    return std::bit_cast<sockaddr>(address);
}
inline sockaddr_in AsSockaddrIn(const sockaddr& address) {
    return std::bit_cast<sockaddr_in>(address);
}

struct hostent {
    char* h_name = nullptr;
    char** h_aliases = nullptr;
    short h_addrtype = 0;
    short h_length = 0;
    char** h_addr_list = nullptr;
};

inline constexpr int WSADESCRIPTION_LEN = 256;
inline constexpr int WSASYS_STATUS_LEN = 128;

struct WSADATA {
    WORD wVersion = 0;
    WORD wHighVersion = 0;
    char szDescription[WSADESCRIPTION_LEN + 1] = {};
    char szSystemStatus[WSASYS_STATUS_LEN + 1] = {};
    unsigned short iMaxSockets = 0;
    unsigned short iMaxUdpDg = 0;
    char* lpVendorInfo = nullptr;
};

// The wrappers, each as WinSock 1.1 gives it.
SOCKET accept(SOCKET s, sockaddr* addr, int* addrlen);
int bind(SOCKET s, const sockaddr* addr, int namelen);
int closesocket(SOCKET s);
int connect(SOCKET s, const sockaddr* name, int namelen);
int getsockname(SOCKET s, sockaddr* name, int* namelen);
u_short htons(u_short hostshort);
u_long inet_addr(const char* cp);
char* inet_ntoa(in_addr in);
int listen(SOCKET s, int backlog);
int recv(SOCKET s, char* buf, int len, int flags);
int send(SOCKET s, const char* buf, int len, int flags);
int setsockopt(SOCKET s, int level, int optname, const char* optval, int optlen);
int shutdown(SOCKET s, int how);
SOCKET socket(int af, int type, int protocol);
hostent* gethostbyaddr(const char* addr, int len, int type);
hostent* gethostbyname(const char* name);
int gethostname(char* name, int namelen);
int WSAStartup(WORD versionRequired, WSADATA* data);
int WSACleanup();
int WSAGetLastError();
int WSACancelBlockingCall();
int WSAAsyncSelect(SOCKET s, HWND window, UINT message, LONG events);

} // namespace winsock

// An implementation of the sockets library: what the wrappers call while it is loaded.
class CWinSockLibrary {
public:
    virtual ~CWinSockLibrary() = default;

    // Brings the library in; FALSE when it is not there.
    virtual BOOL Load() = 0;
    virtual void Free() = 0;

    virtual winsock::SOCKET accept(winsock::SOCKET s, winsock::sockaddr* addr, int* addrlen) = 0;
    virtual int bind(winsock::SOCKET s, const winsock::sockaddr* addr, int namelen) = 0;
    virtual int closesocket(winsock::SOCKET s) = 0;
    virtual int connect(winsock::SOCKET s, const winsock::sockaddr* name, int namelen) = 0;
    virtual int getsockname(winsock::SOCKET s, winsock::sockaddr* name, int* namelen) = 0;
    virtual winsock::u_short htons(winsock::u_short hostshort) = 0;
    virtual winsock::u_long inet_addr(const char* cp) = 0;
    virtual char* inet_ntoa(winsock::in_addr in) = 0;
    virtual int listen(winsock::SOCKET s, int backlog) = 0;
    virtual int recv(winsock::SOCKET s, char* buf, int len, int flags) = 0;
    virtual int send(winsock::SOCKET s, const char* buf, int len, int flags) = 0;
    virtual int setsockopt(winsock::SOCKET s, int level, int optname, const char* optval,
                           int optlen) = 0;
    virtual int shutdown(winsock::SOCKET s, int how) = 0;
    virtual winsock::SOCKET socket(int af, int type, int protocol) = 0;
    virtual winsock::hostent* gethostbyaddr(const char* addr, int len, int type) = 0;
    virtual winsock::hostent* gethostbyname(const char* name) = 0;
    virtual int gethostname(char* name, int namelen) = 0;
    virtual int WSAStartup(WORD versionRequired, winsock::WSADATA* data) = 0;
    virtual int WSACleanup() = 0;
    virtual int WSAGetLastError() = 0;
    virtual int WSACancelBlockingCall() = 0;
    virtual int WSAAsyncSelect(winsock::SOCKET s, HWND window, UINT message, LONG events) = 0;
};

// Installs an implementation and answers the one it replaces; null restores the built-in one.
// Installing frees nothing: free the library first.
CWinSockLibrary* SetWinSockLibrary(CWinSockLibrary* library);
// Whether an implementation other than the built-in one is installed.
bool IsWinSockLibraryInstalled();

// Loads the installed library unless it is loaded already (a second load loads nothing);
// answers whether it is loaded now.
BOOL LoadWinSock();
BOOL IsWinSockLoaded();
// Frees the library when it is loaded.
void FreeWinSock();
