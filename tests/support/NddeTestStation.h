// A station of the network-DDE transport for tests: a test station with a DDE agent of its own
// on the installed sockets library (loaded), its transport started on that agent. With a
// resolver that names the other stations' agents, stations of one process reach each other
// as computers do.
#pragma once

#include "net/TalkNDDE.h"
#include "platform/DdeAgent.h"
#include "tests/support/NetStationHarness.h"

#include <functional>
#include <string>

class NddeTestStation : public TestStation {
public:
    // The agent listens on port (0: the system's choice) and is named computer in resolver.
    NddeTestStation(const std::string& computer, WORD port, CTableDdeResolver& resolver);
    ~NddeTestStation();

    // InitTalkTransports; answers whether the transport came up with an instance.
    BOOL Start();
    // The talks of the pending list go first, then the transport.
    void Stop();

    CDdeAgent agent;

private:
    bool m_started = false;
};

// A talk of each station's document whose two conversations lead to each other, as after a
// join: from's talk opens the conversation to to's computer and to's talk opens the one back;
// both ready, to's talk the parent. pump runs the loop until its condition holds.
struct NddeTalkPair {
    CTalkNDDE* from = nullptr;
    CTalkNDDE* to = nullptr;
};
NddeTalkPair LinkNddeTalks(NddeTestStation& from, CVornDoc* fromDocument, NddeTestStation& to,
                           CVornDoc* toDocument,
                           const std::function<bool(const std::function<bool()>&)>& pump);
