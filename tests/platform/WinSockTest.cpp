/*
 * Checks the socket wrappers against a substitute library, without touching the network. The
 * fixture installs a counting library before each test, and the wrappers either forward to it or
 * answer their own failure values, depending on whether loading succeeded. One helper calls the
 * wrappers in turn and counts the failures, and the library counts the calls that arrive, so the
 * two numbers together show which path was taken. On the way out the fixture unloads first and
 * then puts the former library back, which keeps the tests independent.
 */
#include "platform/WinSock.h"

#include <gtest/gtest.h>

// Inside the library's namespace, so that its names come before the POSIX ones.
namespace winsock {
namespace {

// A sockets library that counts what reaches it and answers success.
class CCountingWinSock final : public CWinSockLibrary {
public:
    // The attempt is counted even when present is FALSE and the load is refused.
    BOOL Load() override {
        ++loads;
        return present;
    }
    void Free() override { ++frees; }
    SOCKET accept(SOCKET, sockaddr*, int*) override { return Call(SOCKET{5}); }
    int bind(SOCKET, const sockaddr*, int) override { return Call(0); }
    int closesocket(SOCKET) override { return Call(0); }
    int connect(SOCKET, const sockaddr*, int) override { return Call(0); }
    int getsockname(SOCKET, sockaddr*, int*) override { return Call(0); }
    // The value comes back unswapped; the caller passes a nonzero one so that the answer differs
    // from the failure value 0.
    u_short htons(u_short value) override { return Call(value); }
    u_long inet_addr(const char*) override { return Call(u_long{0x0100007f}); }
    char* inet_ntoa(in_addr) override { return Call(m_text); }
    int listen(SOCKET, int) override { return Call(0); }
    // Answering len stands for a complete transfer; the buffer is left alone.
    int recv(SOCKET, char*, int len, int) override { return Call(len); }
    int send(SOCKET, const char*, int len, int) override { return Call(len); }
    int setsockopt(SOCKET, int, int, const char*, int) override { return Call(0); }
    int shutdown(SOCKET, int) override { return Call(0); }
    SOCKET socket(int, int, int) override { return Call(SOCKET{4}); }
    hostent* gethostbyaddr(const char*, int, int) override { return Call(&m_host); }
    hostent* gethostbyname(const char*) override { return Call(&m_host); }
    int gethostname(char*, int) override { return Call(0); }
    int WSAStartup(WORD, WSADATA*) override { return Call(0); }
    int WSACleanup() override { return Call(0); }
    int WSAGetLastError() override { return Call(0); }
    int WSACancelBlockingCall() override { return Call(0); }
    int WSAAsyncSelect(SOCKET, HWND, UINT, LONG) override { return Call(0); }

    BOOL present = TRUE;
    int loads = 0;
    int frees = 0;
    int calls = 0;

private:
    // The socket functions above pass their answer through here, so calls grows by one for each
    // that is reached. Load and Free keep their own counters and stay out of it.
    template <typename T>
    T Call(T value) {
        ++calls;
        return value;
    }
    // Ten bytes hold the nine characters and the terminating null exactly.
    char m_text[10] = "127.0.0.1";
    hostent m_host;
};

class WinSockTest : public ::testing::Test {
protected:
    // The library member is declared before m_previous and so already exists when its address is
    // handed over here. Swapping the two declarations would install an object not yet constructed.
    WinSockTest() : m_previous(SetWinSockLibrary(&library)) {}
    ~WinSockTest() override {
        // Unloading has to come before the swap, so that any Free goes to the library that was
        // loaded and the next test starts unloaded.
        FreeWinSock();
        SetWinSockLibrary(m_previous);
    }

    // Every wrapper once; answers how many answered their failure value.
    int FailuresOfEveryWrapper() {
        char buffer[16] = {};
        sockaddr address;
        int length = sizeof address;
        WSADATA data;
        // Each comparison adds 0 or 1. A wrapper added here also needs an override that goes
        // through Call, and the 22 in both tests must rise with it.
        int failures = 0;
        failures += accept(1, &address, &length) == INVALID_SOCKET;
        failures += bind(1, &address, length) == SOCKET_ERROR;
        failures += closesocket(1) == SOCKET_ERROR;
        failures += connect(1, &address, length) == SOCKET_ERROR;
        failures += getsockname(1, &address, &length) == SOCKET_ERROR;
        failures += htons(0x1234) == 0;
        failures += inet_addr("127.0.0.1") == INADDR_NONE;
        failures += inet_ntoa(in_addr{}) == nullptr;
        failures += listen(1, 4) == SOCKET_ERROR;
        failures += recv(1, buffer, 4, 0) == SOCKET_ERROR;
        failures += send(1, buffer, 4, 0) == SOCKET_ERROR;
        failures += setsockopt(1, 0, 0, buffer, 1) == SOCKET_ERROR;
        failures += shutdown(1, 2) == SOCKET_ERROR;
        failures += socket(2, 1, 0) == INVALID_SOCKET;
        failures += gethostbyaddr(buffer, 4, 2) == nullptr;
        failures += gethostbyname("host") == nullptr;
        failures += gethostname(buffer, sizeof buffer) == SOCKET_ERROR;
        failures += WSAStartup(0x0101, &data) == WSASYSNOTREADY;
        failures += WSACleanup() == SOCKET_ERROR;
        failures += WSAGetLastError() == WSANOTINITIALISED;
        failures += WSACancelBlockingCall() == SOCKET_ERROR;
        failures += WSAAsyncSelect(1, nullptr, 0x401, 0x33) == SOCKET_ERROR;
        return failures;
    }

    CCountingWinSock library;

private:
    CWinSockLibrary* m_previous;
};

TEST_F(WinSockTest, WithoutTheLibraryNoWrapperReachesItAndEachAnswersItsFailure) {
    library.present = FALSE;
    EXPECT_FALSE(LoadWinSock());
    EXPECT_FALSE(IsWinSockLoaded());
    EXPECT_EQ(FailuresOfEveryWrapper(), 22);
    EXPECT_EQ(library.calls, 0);
    // Since the load failed there is nothing to release, and freeing must not reach the library.
    FreeWinSock();
    EXPECT_EQ(library.frees, 0);
}

TEST_F(WinSockTest, LoadingTwiceLoadsOnceAndTheWrappersForward) {
    EXPECT_TRUE(LoadWinSock());
    EXPECT_TRUE(LoadWinSock());
    EXPECT_EQ(library.loads, 1);
    EXPECT_TRUE(IsWinSockLoaded());
    EXPECT_EQ(FailuresOfEveryWrapper(), 0);
    EXPECT_EQ(library.calls, 22);
    FreeWinSock();
    // The second call must do nothing: loads are not matched by frees one for one, and the library
    // sees a single Free for the pair.
    FreeWinSock();
    EXPECT_EQ(library.frees, 1);
    EXPECT_FALSE(IsWinSockLoaded());
}

} // namespace
} // namespace winsock
