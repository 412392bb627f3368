// The sockets library, reached as the program reaches Windows Sockets 1.1: loaded once at
// start-up, freed at exit, and called through wrappers of WinSock's names, argument lists and
// results. The wrappers live in namespace winsock, with WinSock's types, so that they never
// meet the POSIX functions of the same names.
//
// The library itself is an interface with an installed implementation (CWinSockLibrary). The
// wrappers call it only while the library is loaded; otherwise they make no call and answer
// their failure value (INVALID_SOCKET, SOCKET_ERROR, INADDR_NONE or null; htons 0; WSAStartup
// WSASYSNOTREADY), and WSAGetLastError answers WSANOTINITIALISED. Until the TCP transport
// installs the POSIX implementation, the installed one loads (the sockets are always there)
// and fails every call with WSAENETDOWN.
//
// The wrappers are those the program calls: the 22 entry points of the TCP transport and
// WSAStartup's data for the network dialogs. WinSock's other entry points have no caller.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <cstdint>

namespace winsock {

using SOCKET = unsigned int;
using u_short = std::uint16_t;
using u_long = std::uint32_t;

inline constexpr SOCKET INVALID_SOCKET = ~0u;
inline constexpr int SOCKET_ERROR = -1;
inline constexpr u_long INADDR_NONE = 0xffffffffu;

inline constexpr int WSAENETDOWN = 10050;
inline constexpr int WSASYSNOTREADY = 10091;
inline constexpr int WSANOTINITIALISED = 10093;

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

// Loads the installed library unless it is loaded already (a second load loads nothing);
// answers whether it is loaded now.
BOOL LoadWinSock();
BOOL IsWinSockLoaded();
// Frees the library when it is loaded.
void FreeWinSock();
