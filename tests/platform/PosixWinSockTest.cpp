/*
 * Runs the Winsock calls against real loopback sockets and checks results, error codes and window
 * notifications. Pumping the readiness object finds sockets with something to report, which leads
 * to kNotify messages in the queue; delivering the queue hands them to a window that keeps them
 * for counting. Notifications therefore arrive only while a test runs this loop, through PumpUntil
 * or Settle. The fixture installs its own sockets library for the process and puts the previous
 * one back at the end.
 */
#include "platform/PosixWinSock.h"

#include "platform/MessageWindow.h"
#include "platform/RecordingMessageQueue.h"
#include "platform/SocketReadiness.h"
#include "tests/support/SocketPump.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Inside the library's namespace, so that its names come before the POSIX ones.
namespace winsock {
namespace {

// WM_USER is 0x0400, so this lies in the range left to a program's own messages.
constexpr UINT kNotify = 0x0401;

// A window that keeps every socket notification it gets.
class CNotifiedWindow final : public CMessageWindow {
public:
    struct Notification {
        SOCKET socket;
        WORD event;
        WORD error;
    };
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // wParam is the socket; lParam holds the event in its low word and the error in its high
        // word.
        if (message == kNotify)
            got.push_back({wParam, WSAGETSELECTEVENT(lParam), WSAGETSELECTERROR(lParam)});
        return 0;
    }
    // Compares for equality, so it takes one event at a time; a combination such as FD_READ |
    // FD_WRITE would match nothing.
    int Count(SOCKET socket, LONG event) const {
        int count = 0;
        for (const Notification& n : got)
            count += n.socket == socket && n.event == event ? 1 : 0;
        return count;
    }
    std::vector<Notification> got;
};

class PosixWinSockTest : public ::testing::Test {
protected:
    // m_previous is the last member, so library is already constructed when its address is handed
    // over here.
    PosixWinSockTest() : m_previous(SetWinSockLibrary(&library)) {
        LoadWinSock();
        WSADATA data;
        // Pairs with the WSACleanup in the destructor. A test that uses up this start has to make
        // another.
        EXPECT_EQ(WSAStartup(0x0101, &data), 0);
        EXPECT_EQ(data.wVersion, 0x0101);
        EXPECT_GE(data.iMaxSockets, 6);
    }
    ~PosixWinSockTest() override {
        WSACleanup();
        FreeWinSock();
        SetWinSockLibrary(m_previous);
    }

    bool PumpUntil(const std::function<bool()>& done) {
        return PumpSocketsUntil(queue, readiness, done);
    }
    // A little more of the loop, for what must not come.
    void Settle() {
        // Gives an unwanted notification ten chances to be found and delivered before a test
        // counts.
        for (int i = 0; i < 10; ++i) {
            readiness.Pump(2);
            queue.DeliverAll();
        }
    }
    static sockaddr Loopback(u_short port) {
        sockaddr_in address;
        address.sin_family = AF_INET;
        // Port and address are both kept in network byte order; inet_addr returns its result that
        // way already.
        address.sin_port = htons(port);
        address.sin_addr.s_addr = inet_addr("127.0.0.1");
        return AsSockaddr(address);
    }
    // A listening socket on a loopback port the kernel chose; port set.
    SOCKET Listen(u_short& port) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr any = Loopback(0);
        EXPECT_EQ(bind(s, &any, sizeof any), 0);
        EXPECT_EQ(listen(s, 4), 0);
        sockaddr own;
        int length = sizeof own;
        EXPECT_EQ(getsockname(s, &own, &length), 0);
        // Brings the port back to host order. The byte swap undoes itself, so htons serves here as
        // ntohs would.
        port = htons(AsSockaddrIn(own).sin_port);
        EXPECT_EQ(WSAAsyncSelect(s, window.GetSafeHwnd(), kNotify, FD_ACCEPT), 0);
        return s;
    }
    SOCKET Dial(u_short port) {
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        // Asking for notifications makes the socket non-blocking. connect then returns at once
        // with WSAEWOULDBLOCK, and the outcome comes later as FD_CONNECT.
        EXPECT_EQ(WSAAsyncSelect(s, window.GetSafeHwnd(), kNotify, FD_CONNECT), 0);
        const sockaddr target = Loopback(port);
        if (connect(s, &target, sizeof target) != 0) {
            EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
        }
        return s;
    }

    CRecordingMessageQueue queue;
    // library holds on to readiness, so readiness is declared first and destroyed later.
    CPollSocketReadiness readiness;
    CPosixWinSock library{readiness};
    CNotifiedWindow window;

private:
    CWinSockLibrary* m_previous;
};

TEST_F(PosixWinSockTest, NumbersFitSixteenBitsAndAClosedOneIsNotHandedOutAgainSoon) {
    const SOCKET first = socket(AF_INET, SOCK_STREAM, 0);
    const SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(closesocket(first), 0);
    const SOCKET third = socket(AF_INET, SOCK_STREAM, 0);
    // If the number came back at once, a late message or call meant for the closed socket would
    // hit the new one.
    EXPECT_NE(third, first);
    EXPECT_NE(third, second);
    // 0x7fff is the largest signed 16-bit value, so a number also survives being kept in such a
    // field.
    EXPECT_LE(third, 0x7fffu);
    EXPECT_EQ(closesocket(first), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST_F(PosixWinSockTest, EventsComeAsWinSockPostsThem) {
    u_short port = 0;
    const SOCKET listener = Listen(port);
    const SOCKET client = Dial(port);
    // A second link before any accept, so that two are waiting on the listener.
    const SOCKET other = Dial(port);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(client, FD_CONNECT) == 1; }));
    ASSERT_TRUE(PumpUntil([&] { return window.Count(listener, FD_ACCEPT) == 1; }));
    Settle();
    EXPECT_EQ(window.Count(listener, FD_ACCEPT), 1); // two wait, one notification
    sockaddr peer;
    int length = sizeof peer;
    // accept takes one link and arms FD_ACCEPT again. The other link is still waiting, so a second
    // notification follows.
    const SOCKET server = accept(listener, &peer, &length);
    ASSERT_NE(server, INVALID_SOCKET);
    EXPECT_STREQ(inet_ntoa(AsSockaddrIn(peer).sin_addr), "127.0.0.1");
    ASSERT_TRUE(PumpUntil([&] { return window.Count(listener, FD_ACCEPT) == 2; })); // again
    const LONG all = FD_READ | FD_WRITE | FD_CLOSE;
    ASSERT_EQ(WSAAsyncSelect(server, window.GetSafeHwnd(), kNotify, all), 0);
    // Replaces the client's earlier choice of FD_CONNECT.
    ASSERT_EQ(WSAAsyncSelect(client, window.GetSafeHwnd(), kNotify, all), 0);
    Settle();
    // A new link can be written to at once, which is told one time and not in every round of the
    // loop.
    EXPECT_EQ(window.Count(server, FD_WRITE), 1);
    EXPECT_EQ(window.Count(client, FD_WRITE), 1);

    ASSERT_EQ(send(client, "0123456789", 10, 0), 10);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(server, FD_READ) == 1; }));
    ASSERT_EQ(send(client, "abc", 3, 0), 3);
    Settle();
    EXPECT_EQ(window.Count(server, FD_READ), 1); // one waits until a recv
    char buffer[32];
    // Takes 5 of the 13 bytes sent. 8 are left, so this recv leads to the second FD_READ.
    EXPECT_EQ(recv(server, buffer, 5, 0), 5);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(server, FD_READ) == 2; }));
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 8);
    // Nothing is left but the link is open, so this is an error; 0 would mean that the peer had
    // closed.
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    EXPECT_EQ(closesocket(client), 0);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(server, FD_CLOSE) == 1; }));
    Settle();
    EXPECT_EQ(window.Count(server, FD_CLOSE), 1);
    EXPECT_EQ(recv(server, buffer, sizeof buffer, 0), 0);
    // The peer is gone: an error, never the end of the process.
    int result = 0;
    // The first send after the peer's close can still succeed, because the reset comes back only
    // after the data has arrived there. So the loop tries up to 50 times and pumps in between.
    for (int i = 0; i < 50 && result != SOCKET_ERROR; ++i) {
        result = send(server, "x", 1, 0);
        readiness.Pump(2);
    }
    EXPECT_EQ(result, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAECONNRESET);
    closesocket(other);
}

TEST_F(PosixWinSockTest, RefusalComesAsTheConnectsNotification) {
    u_short port = 0;
    const SOCKET listener = Listen(port);
    closesocket(listener); // nobody listens there now
    const SOCKET client = Dial(port);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(client, FD_CONNECT) == 1; }));
    // connect itself could only say that it was under way; the refusal comes in the error half of
    // FD_CONNECT.
    EXPECT_EQ(window.got.back().error, WSAECONNREFUSED);
}

TEST_F(PosixWinSockTest, APortTakenCannotBeBoundTwiceButOneLeftCanAtOnce) {
    u_short port = 0;
    const SOCKET listener = Listen(port);
    const SOCKET second = socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr address = Loopback(port);
    EXPECT_EQ(bind(second, &address, sizeof address), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEADDRINUSE);
    // A link accepted and closed by this side leaves the port lingering; it is bound again.
    const SOCKET client = Dial(port);
    ASSERT_TRUE(PumpUntil([&] { return window.Count(listener, FD_ACCEPT) == 1; }));
    const SOCKET server = accept(listener, nullptr, nullptr);
    // Closed before the client, because the side that closes first is the one whose port lingers.
    closesocket(server);
    closesocket(listener);
    closesocket(client);
    const SOCKET again = socket(AF_INET, SOCK_STREAM, 0);
    // The port is free for a new listener although the old link has only just ended.
    EXPECT_EQ(bind(again, &address, sizeof address), 0);
    EXPECT_EQ(listen(again, 4), 0);
}

TEST_F(PosixWinSockTest, NamesAddressesAndOptions) {
    const BYTE loopback[4] = {127, 0, 0, 1}; // network order: the first part first
    u_long expected = 0;
    // Copied byte by byte, so the expected value is right whatever the byte order of the host.
    std::memcpy(&expected, loopback, 4);
    EXPECT_EQ(inet_addr("127.0.0.1"), expected);
    EXPECT_EQ(inet_addr("not an address"), INADDR_NONE);
    hostent* host = gethostbyname("localhost");
    ASSERT_NE(host, nullptr);
    EXPECT_EQ(host->h_length, 4);
    ASSERT_NE(host->h_addr_list[0], nullptr);
    // Names under .invalid are reserved and never resolve.
    EXPECT_EQ(gethostbyname("no.such.host.invalid"), nullptr);
    EXPECT_EQ(WSAGetLastError(), WSAHOST_NOT_FOUND);
    char name[82] = {};
    EXPECT_EQ(gethostname(name, sizeof name), 0);
    EXPECT_NE(name[0], '\0');
    const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
    const std::int16_t on = 1;
    // The option value is 2 bytes long, where POSIX expects an int, so the library has to accept
    // the shorter form.
    EXPECT_EQ(setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on), 2), 0);
    // An address family the library does not offer gives no socket, and the error says why.
    EXPECT_EQ(socket(23, SOCK_STREAM, 0), INVALID_SOCKET);
    EXPECT_EQ(WSAGetLastError(), WSAEAFNOSUPPORT);
}

TEST_F(PosixWinSockTest, TheLastCleanupClosesEverySocket) {
    WSADATA data;
    // Starts are counted; with the fixture's own there are now two.
    ASSERT_EQ(WSAStartup(0x0101, &data), 0); // a second user
    socket(AF_INET, SOCK_STREAM, 0);
    socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_EQ(WSACleanup(), 0);
    // One start is still open after the first cleanup, so both sockets remain. The second cleanup
    // brings the count to zero, closes them and ends their readiness watches.
    EXPECT_EQ(library.SocketCount(), 2u);
    EXPECT_EQ(WSACleanup(), 0);
    EXPECT_EQ(library.SocketCount(), 0u);
    EXPECT_EQ(readiness.WatchCount(), 0u);
    EXPECT_EQ(WSAStartup(0x0101, &data), 0); // for the fixture's own cleanup
}

} // namespace
} // namespace winsock
