// The network-DDE library: there when the station's agent can have its port, loaded once.
#include "platform/NDdeApi.h"

#include "platform/Ddeml.h"
#include "platform/Diagnostics.h"
#include "platform/PosixWinSock.h"
#include "platform/SocketReadiness.h"

#include <arpa/inet.h>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A listener on a port of the kernel's choice: the port is taken while it lives.
struct TakenPort {
    TakenPort() {
        descriptor = ::socket(AF_INET, SOCK_STREAM, 0);
        // The zeroed address leaves port 0, which asks the kernel for a free port; getsockname
        // then tells which one it chose.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        ::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        ::listen(descriptor, 1);
        socklen_t size = sizeof address;
        ::getsockname(descriptor, reinterpret_cast<sockaddr*>(&address), &size);
        port = ntohs(address.sin_port);
    }
    ~TakenPort() { Release(); }
    void Release() {
        if (descriptor >= 0)
            ::close(descriptor);
        // Marks the descriptor as closed, because the destructor calls Release again after a test
        // has done so. A second close could hit a descriptor reused in the meantime.
        descriptor = -1;
    }
    int descriptor;
    WORD port;
};

TEST(NDdeApiTest, LoadsWhereItsAgentCanListenAndOnce) {
    CDiagnosticCapture diagnostics;
    CPollSocketReadiness readiness;
    CPosixWinSock sockets(readiness);
    // The agent listens through the process-wide sockets library, so this one is installed and
    // loaded first. The end of the test undoes the steps in reverse order.
    CWinSockLibrary* previous = SetWinSockLibrary(&sockets);
    ASSERT_TRUE(LoadWinSock());
    TakenPort taken;
    // Set before the load, since that is when the agent tries to listen.
    SetNDdeApiPort(taken.port);
    // The port is held by taken, so the load fails, leaves no library behind and names the port in
    // the trace.
    EXPECT_FALSE(LoadNDdeApi());
    EXPECT_FALSE(IsNDdeApiLoaded());
    EXPECT_EQ(NDdeApiLibrary(), nullptr);
    EXPECT_NE(diagnostics.TraceText().find("cannot listen on port " + std::to_string(taken.port)),
              std::string::npos);
    taken.Release();
    ASSERT_TRUE(LoadNDdeApi());
    CDdeml* library = NDdeApiLibrary();
    ASSERT_NE(library, nullptr);
    // A second load succeeds and keeps the same library. The single FreeNDdeApi below still
    // unloads it, so loads are not counted.
    EXPECT_TRUE(LoadNDdeApi());
    EXPECT_EQ(NDdeApiLibrary(), library);
    char name[NDdeNodeNameSize] = {};
    EXPECT_EQ(library->NDdeGetNodeName(name, sizeof name), NDDE_NO_ERROR);
    EXPECT_GT(std::strlen(name), 0u);
    // The agent listens through the sockets library, on every address.
    EXPECT_EQ(sockets.SocketCount(), 1u);
    FreeNDdeApi();
    EXPECT_FALSE(IsNDdeApiLoaded());
    // Unloading also closes the agent's listening socket.
    EXPECT_EQ(sockets.SocketCount(), 0u);
    // The port setting outlives this test, so the default is put back.
    SetNDdeApiPort(NDdeDefaultPort);
    FreeWinSock();
    SetWinSockLibrary(previous);
}

TEST(NDdeApiTest, ThePeerPortComesFromItsVariableWhenThatNamesAPort) {
    // A text counts only if all of it is a number from 1 to 65535; otherwise the default passed
    // in, 1879, is used. "65535" is just within the range and "65536" just outside, "12x" fails on
    // its last letter, and null stands for a variable that is not set.
    const struct {
        const char* text;
        WORD port;
    } cases[] = {{nullptr, 1879}, {"", 1879},    {"20701", 20701}, {"0", 1879},
                 {"65536", 1879}, {"12x", 1879}, {"-5", 1879},     {"65535", 65535}};
    for (const auto& c : cases)
        EXPECT_EQ(NDdePeerPort(c.text, 1879), c.port) << (c.text ? c.text : "(unset)");
}

} // namespace
