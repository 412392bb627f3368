#include "platform/NDdeApi.h"

#include "platform/DdeAgent.h"
#include "platform/Diagnostics.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <memory>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

constexpr const char* LoopbackAddress = "127.0.0.1";

struct Library {
    WORD port = NDdeDefaultPort;
    int listener = -1; // the agent's port, held while the library is loaded
    std::unique_ptr<CDdeNetwork> network;
    std::unique_ptr<CDdeAgent> agent;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

// The agent's listening socket on the port; -1 (traced) when the port cannot be had.
int ListenOn(WORD port) {
    const int descriptor = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (descriptor < 0) {
        TRACE("NDdeApi : no socket : %s\n", std::strerror(errno));
        return -1;
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(descriptor, 4) != 0) {
        TRACE("NDdeApi : the DDE agent cannot listen on port %u : %s\n",
              static_cast<unsigned>(port), std::strerror(errno));
        ::close(descriptor);
        return -1;
    }
    return descriptor;
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

} // namespace

void SetNDdeApiPort(WORD port) {
    TheLibrary().port = port == 0 ? NDdeDefaultPort : port;
}

BOOL LoadNDdeApi() {
    Library& library = TheLibrary();
    if (library.agent)
        return TRUE;
    library.listener = ListenOn(library.port);
    if (library.listener < 0)
        return FALSE;
    library.network = std::make_unique<CDdeNetwork>();
    const std::string host = HostName();
    // This computer answers under its name, as its first label and as localhost.
    const CDdeNetwork::Endpoint self{LoopbackAddress, library.port};
    library.network->AddName(host, self);
    library.network->AddName(host.substr(0, host.find('.')), self);
    library.network->AddName("localhost", self);
    library.agent =
        std::make_unique<CDdeAgent>(*library.network, host, LoopbackAddress, library.port);
    return TRUE;
}

BOOL IsNDdeApiLoaded() {
    return TheLibrary().agent != nullptr;
}

void FreeNDdeApi() {
    Library& library = TheLibrary();
    library.agent.reset();
    library.network.reset();
    if (library.listener >= 0)
        ::close(library.listener);
    library.listener = -1;
}

CDdeml* NDdeApiLibrary() {
    return TheLibrary().agent.get();
}
