// The program's sockets library: WinSock's calls over POSIX non-blocking IPv4 stream sockets.
//
// Sockets are numbers of this library (1 to 32767, fitting a 16-bit field), not descriptors;
// a closed number is handed out again only after all the others. Errors are WinSock's codes,
// answered by WSAGetLastError; a connect in progress answers WSAEWOULDBLOCK and a refusal
// arrives as FD_CONNECT with WSAECONNREFUSED. send never raises SIGPIPE. bind allows the
// address to be reused at once (a port whose old links still linger can be listened on).
//
// WSAAsyncSelect posts its events as WinSock does, from the readiness that the given source
// reports: FD_ACCEPT while a connection waits (again after each accept); FD_CONNECT once;
// FD_READ when data waits, one at a time, armed again by each recv; FD_WRITE once when a
// connected socket is first selected for it, and then only after a send answered
// WSAEWOULDBLOCK and the socket can take data again; FD_CLOSE once, when the peer closed and
// nothing unread is left (with the error of a reset).
//
// The host entry of gethostbyname and gethostbyaddr, and inet_ntoa's text, are held by the
// library until the next such call.
#pragma once

#include "platform/SocketReadiness.h"
#include "platform/WinSock.h"

#include <map>
#include <string>
#include <vector>

class CPosixWinSock final : public CWinSockLibrary, private CSocketReadinessSink {
public:
    explicit CPosixWinSock(CSocketReadiness& readiness);
    // Closes every socket left.
    ~CPosixWinSock() override;
    CPosixWinSock(const CPosixWinSock&) = delete;
    CPosixWinSock& operator=(const CPosixWinSock&) = delete;

    BOOL Load() override { return TRUE; }
    void Free() override { CloseAll(); }
    winsock::SOCKET accept(winsock::SOCKET s, winsock::sockaddr* addr, int* addrlen) override;
    int bind(winsock::SOCKET s, const winsock::sockaddr* addr, int namelen) override;
    int closesocket(winsock::SOCKET s) override;
    int connect(winsock::SOCKET s, const winsock::sockaddr* name, int namelen) override;
    int getsockname(winsock::SOCKET s, winsock::sockaddr* name, int* namelen) override;
    winsock::u_short htons(winsock::u_short value) override;
    winsock::u_long inet_addr(const char* cp) override;
    char* inet_ntoa(winsock::in_addr in) override;
    int listen(winsock::SOCKET s, int backlog) override;
    int recv(winsock::SOCKET s, char* buf, int len, int flags) override;
    int send(winsock::SOCKET s, const char* buf, int len, int flags) override;
    int setsockopt(winsock::SOCKET s, int level, int optname, const char* optval,
                   int optlen) override;
    int shutdown(winsock::SOCKET s, int how) override;
    winsock::SOCKET socket(int af, int type, int protocol) override;
    winsock::hostent* gethostbyaddr(const char* addr, int len, int type) override;
    winsock::hostent* gethostbyname(const char* name) override;
    int gethostname(char* name, int namelen) override;
    // Version 1.1 and 32767 sockets. Counted: the last WSACleanup closes every socket.
    int WSAStartup(WORD versionRequired, winsock::WSADATA* data) override;
    int WSACleanup() override;
    int WSAGetLastError() override { return m_lastError; }
    int WSACancelBlockingCall() override { return 0; }
    int WSAAsyncSelect(winsock::SOCKET s, HWND window, UINT message, LONG events) override;

    std::size_t SocketCount() const { return m_sockets.size(); }

private:
    enum class State { fresh, listening, connecting, connected, failed };
    struct Entry {
        int descriptor;
        State state = State::fresh;
        HWND window;
        UINT message = 0;
        LONG events = 0;
        bool acceptPosted = false;
        bool readPosted = false;
        bool closePosted = false;
        bool writeWanted = false;
        bool firstWritePosted = false;
    };

    void OnSocketReady(unsigned socket, bool readable, bool writable) override;
    Entry* Find(winsock::SOCKET s);
    // The call's failure: the error as WinSock numbers it, and value.
    template <typename T>
    T Fail(int error, T value) {
        m_lastError = error;
        return value;
    }
    template <typename T>
    T FailErrno(T value);
    winsock::SOCKET Add(int descriptor, State state);
    void Post(winsock::SOCKET s, const Entry& entry, LONG event, int error = 0);
    // Watches the socket for what its state and its selected events wait for.
    void Rewatch(winsock::SOCKET s, const Entry& entry);
    void CloseAll();
    winsock::hostent* Host(std::string name, std::vector<winsock::u_long> addresses);

    CSocketReadiness& m_readiness;
    std::map<winsock::SOCKET, Entry> m_sockets;
    winsock::SOCKET m_next = 1;
    int m_lastError = 0;
    int m_startups = 0;
    std::string m_hostName;
    std::vector<winsock::u_long> m_hostAddresses;
    std::vector<char*> m_hostAddressList;
    winsock::hostent m_host;
    char m_dotted[16] = {};
};

// The WinSock error code of an errno value.
int WinSockErrorOf(int error);
