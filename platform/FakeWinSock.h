// A sockets library in memory for tests: endpoints, listening ports and connects inside one
// process, with every notification posted through the message layer (a test's recording
// queue), so that a test delivers them step by step and in a fixed order. Its numbers are
// never handed out twice.
//
// A test scripts what a socket does: at most so many bytes per recv or per send, a send that
// would block until the socket is made writable again, errors of the next call, refused
// connects, a resolver that knows some names, a peer that closes or resets. The test's own
// ends of links (Dial) get no notifications; it writes and reads them directly.
#pragma once

#include "platform/WinSock.h"

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

class CFakeWinSock final : public CWinSockLibrary {
public:
    // --- Scripts -------------------------------------------------------------------------------
    BOOL present = TRUE;          // whether Load finds the library
    int startupAnswer = 0;        // WSAStartup's answer
    WORD offeredVersion = 0x0101; // and the data it fills in
    unsigned short maxSockets = 32767;
    std::string hostName = "fakehost";
    // Names that gethostbyname knows, with their address (network order); the reverse table
    // of gethostbyaddr, which counts its calls.
    std::map<std::string, winsock::u_long> hosts;
    std::map<winsock::u_long, std::string> reverse;
    int reverseLookups = 0;
    bool refuseConnects = false;
    // The next call of that name ("socket", "bind", "listen", "accept", "connect", "send",
    // "recv", "WSAAsyncSelect", "setsockopt") fails with the error.
    void FailNext(const std::string& call, int error) { m_failNext[call] = error; }
    // recv answers at most bytes (0: as many as asked).
    void SetRecvChunk(winsock::SOCKET s, int bytes);
    // send takes at most bytes (-1: all; 0: would block).
    void SetSendLimit(winsock::SOCKET s, int bytes);
    // The socket takes data again (limit as SetSendLimit): FD_WRITE when a send would block.
    void MakeWritable(winsock::SOCKET s, int limit = -1);

    // --- The test as the peer -------------------------------------------------------------------
    // A link from the test to the listener on port; answers the test's end (INVALID_SOCKET
    // when nobody listens). The listener gets FD_ACCEPT.
    winsock::SOCKET Dial(WORD port);
    // Bytes written on an end reach its peer (FD_READ there).
    void Write(winsock::SOCKET s, const std::vector<std::uint8_t>& bytes);
    // Takes what has arrived at an end.
    std::vector<std::uint8_t> Read(winsock::SOCKET s);
    // The end closes: its peer gets FD_CLOSE once it has read everything.
    void Close(winsock::SOCKET s) { closesocket(s); }
    // The end resets the link: its peer gets FD_CLOSE with WSAECONNRESET.
    void Reset(winsock::SOCKET s);
    bool IsOpen(winsock::SOCKET s) const;
    bool HasNoDelay(winsock::SOCKET s) const;
    // The other end of a link.
    winsock::SOCKET PeerOf(winsock::SOCKET s) const;
    int OpenCount() const;

    // --- CWinSockLibrary ------------------------------------------------------------------------
    BOOL Load() override { return present; }
    void Free() override {}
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
    int WSAStartup(WORD versionRequired, winsock::WSADATA* data) override;
    int WSACleanup() override;
    int WSAGetLastError() override { return m_lastError; }
    int WSACancelBlockingCall() override { return 0; }
    int WSAAsyncSelect(winsock::SOCKET s, HWND window, UINT message, LONG events) override;

private:
    struct Endpoint {
        bool open = true;
        bool testEnd = false;
        bool listening = false;
        bool connected = false;
        WORD port = 0;
        winsock::SOCKET peer = winsock::INVALID_SOCKET;
        std::deque<std::uint8_t> inbound;
        bool peerClosed = false;
        int closeError = 0;
        HWND window;
        UINT message = 0;
        LONG events = 0;
        bool readPosted = false;
        bool closePosted = false;
        bool acceptPosted = false;
        bool writeWanted = false;
        bool firstWritePosted = false;
        std::deque<winsock::SOCKET> backlog;
        int recvChunk = 0;
        int sendLimit = -1;
        bool noDelay = false;
    };

    Endpoint* Find(winsock::SOCKET s);
    const Endpoint* Find(winsock::SOCKET s) const;
    winsock::SOCKET NewEndpoint();
    // The error scripted for the next call of that name (0: none), used up.
    int Scripted(const char* call);
    template <typename T>
    T Fail(int error, T value) {
        m_lastError = error;
        return value;
    }
    void Notify(winsock::SOCKET s, LONG event, int error = 0);
    void NotifyRead(winsock::SOCKET s);
    void NotifyClose(winsock::SOCKET s);
    void NotifyAccept(winsock::SOCKET s);
    // A link to the listener on port from the end client; false when nobody listens.
    bool Link(winsock::SOCKET client, WORD port);
    winsock::hostent* Host(const std::string& name, winsock::u_long address);

    std::map<winsock::SOCKET, Endpoint> m_endpoints;
    std::map<std::string, int> m_failNext;
    winsock::SOCKET m_next = 1;
    WORD m_nextPort = 40000;
    int m_lastError = 0;
    int m_startups = 0;
    // The host entry of the last look-up, held until the next.
    std::string m_hostName;
    winsock::u_long m_hostAddress = 0;
    char* m_addressList[2] = {};
    winsock::hostent m_host;
    char m_dotted[16] = {};
};
