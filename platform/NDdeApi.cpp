/*
 * Keeps the one process-wide agent and the resolver it is built on, with the port that a load
 * uses. A load works on local objects and hands them to the shared record only once the agent
 * listens. A non-null agent is therefore what counts as loaded everywhere else.
 */
#include "platform/NDdeApi.h"

#include "platform/DdeAgent.h"
#include "platform/DdeResolver.h"
#include "platform/Diagnostics.h"

#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

struct Library {
    WORD port = NDdeDefaultPort;
    // Declared before the agent so that at exit the agent, which is built on it, is destroyed
    // first; FreeNDdeApi keeps the same order.
    std::unique_ptr<CDdeResolver> resolver;
    std::unique_ptr<CDdeAgent> agent;
};

Library& TheLibrary() {
    static Library library;
    return library;
}

std::string HostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "localhost";
    return name;
}

} // namespace

WORD NDdePeerPort(const char* text, WORD ownPort) {
    if (!text || !*text)
        return ownPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // The whole text must be a number: "1880" gives 1880, while "1880x", "0" and "70000" give
    // ownPort.
    return *end == '\0' && port > 0 && port <= 0xffff ? static_cast<WORD>(port) : ownPort;
}

void SetNDdeApiPort(WORD port) {
    TheLibrary().port = port == 0 ? NDdeDefaultPort : port;
}

BOOL LoadNDdeApi() {
    Library& library = TheLibrary();
    if (library.agent)
        return TRUE;
    const std::string host = HostName();
    // Other computers' agents listen where this one does, unless the testing aid says where.
    const WORD peerPort = NDdePeerPort(std::getenv(NDdePeerPortVariable), library.port);
    auto resolver = std::make_unique<CSystemDdeResolver>(host, peerPort);
    auto agent = std::make_unique<CDdeAgent>(host, library.port, *resolver);
    if (!agent->IsListening())
        return FALSE;
    library.resolver = std::move(resolver);
    library.agent = std::move(agent);
    return TRUE;
}

BOOL IsNDdeApiLoaded() {
    return TheLibrary().agent != nullptr;
}

void FreeNDdeApi() {
    Library& library = TheLibrary();
    library.agent.reset();
    library.resolver.reset();
}

CDdeml* NDdeApiLibrary() {
    return TheLibrary().agent.get();
}
