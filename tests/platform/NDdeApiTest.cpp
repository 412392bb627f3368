// The network-DDE library: there when the station's agent can have its port, loaded once.
#include "platform/NDdeApi.h"

#include "platform/Ddeml.h"
#include "platform/Diagnostics.h"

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
        descriptor = -1;
    }
    int descriptor;
    WORD port;
};

TEST(NDdeApiTest, LoadsWhereItsAgentCanListenAndOnce) {
    CDiagnosticCapture diagnostics;
    TakenPort taken;
    SetNDdeApiPort(taken.port);
    EXPECT_FALSE(LoadNDdeApi());
    EXPECT_FALSE(IsNDdeApiLoaded());
    EXPECT_EQ(NDdeApiLibrary(), nullptr);
    EXPECT_NE(diagnostics.TraceText().find("cannot listen on port " + std::to_string(taken.port)),
              std::string::npos);
    taken.Release();
    ASSERT_TRUE(LoadNDdeApi());
    CDdeml* library = NDdeApiLibrary();
    ASSERT_NE(library, nullptr);
    EXPECT_TRUE(LoadNDdeApi());
    EXPECT_EQ(NDdeApiLibrary(), library);
    char name[NDdeNodeNameSize] = {};
    EXPECT_EQ(library->NDdeGetNodeName(name, sizeof name), NDDE_NO_ERROR);
    EXPECT_GT(std::strlen(name), 0u);
    FreeNDdeApi();
    EXPECT_FALSE(IsNDdeApiLoaded());
    SetNDdeApiPort(NDdeDefaultPort);
}

} // namespace
