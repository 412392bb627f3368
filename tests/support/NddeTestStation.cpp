/*
 * Gives a test station its own DDE agent and links the talks of two such stations in both
 * directions. The constructor makes the agent known to the resolver and the transport, Start
 * brings the transport up on it, and LinkNddeTalks then needs both stations started.
 */
#include "tests/support/NddeTestStation.h"

#include "net/NddeTransport.h"
#include "net/TransportStartup.h"

NddeTestStation::NddeTestStation(const std::string& computer, WORD port,
                                 CTableDdeResolver& resolver)
    : agent(computer, port, resolver) {
    // The port is read back from the agent, since a requested port of 0 is replaced by the
    // system's choice.
    resolver.AddName(computer, {"127.0.0.1", agent.Port()});
    station.Ndde().SetLibrary(&agent);
}

// Stopping here, in the body, lets the transport finish while the agent member still exists.
NddeTestStation::~NddeTestStation() {
    Stop();
}

BOOL NddeTestStation::Start() {
    InitTalkTransports(station, nullptr);
    // Set whatever the outcome, so that Stop also cleans up after a start that failed.
    m_started = true;
    return station.IsNetDdeUp() && station.Ndde().GetInstance() != 0;
}

void NddeTestStation::Stop() {
    if (!m_started)
        return;
    m_started = false;
    StopTransports();
}

NddeTalkPair LinkNddeTalks(NddeTestStation& from, CVornDoc* fromDocument, NddeTestStation& to,
                           CVornDoc* toDocument,
                           const std::function<bool(const std::function<bool()>&)>& pump) {
    NddeTalkPair pair;
    char computer[NDdeNodeNameSize] = {};
    // Noted before the conversation opens, so that a change of handle shows that the new one has
    // arrived. The way back does the same at the other station.
    const HCONV servedAtTo = to.agent.NewestServingConversation();
    pair.from = new CTalkNDDE(from.station);
    to.agent.NDdeGetNodeName(computer, sizeof computer);
    pair.from->OpenConversation(CString("\\\\") + computer);
    pump([&] { return to.agent.NewestServingConversation() != servedAtTo; });
    pair.to = new CTalkNDDE(to.station);
    pair.to->SetHandle(to.agent.NewestServingConversation());
    const HCONV servedAtFrom = from.agent.NewestServingConversation();
    from.agent.NDdeGetNodeName(computer, sizeof computer);
    pair.to->OpenConversation(CString("\\\\") + computer);
    pump([&] { return from.agent.NewestServingConversation() != servedAtFrom; });
    pair.from->SetHandle(from.agent.NewestServingConversation());
    for (auto [talk, document] :
         {std::pair{pair.from, fromDocument}, std::pair{pair.to, toDocument}}) {
        talk->SetDocument(document);
        talk->SetReady(TRUE);
        // From here the talk belongs to the document's list, and the station's destructor deletes
        // it.
        document->GetNetDoc().GetTalkList().AddTail(talk);
    }
    pair.to->SetParent(TRUE);
    return pair;
}
