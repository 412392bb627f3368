// The network-DDE transport's talk: the conversation this side opened to the peer (packets go
// out on it as pokes) and the one the peer opened to this side (packets arrive on it). The
// transport-wide part is the station's CNddeTransport.
#pragma once

#include "net/Talk.h"
#include "platform/Ddeml.h"

class CNddeTransport;

class CTalkNDDE final : public CTalk {
    DECLARE_DYNAMIC(CTalkNDDE)

public:
    // The longest computer name a peer may give.
    static constexpr int MaxNodeName = 15;

    // Kind 10, no conversations.
    explicit CTalkNDDE(CNetStation& station);
    // The conversations are not ended here (the close path disconnects first).
    ~CTalkNDDE() override;

    // --- CTalk ---------------------------------------------------------------------------------
    // Opens the conversation to "node\NDDE$" and starts the execute that opens the link, with
    // timer 512; TRUE when it is under way.
    BOOL Connect(const CString& node) override;
    // This side's conversation to the peer that connected first: to the agent the incoming
    // conversation came from. peerName ("\\name") is only shown; a name longer than 15
    // characters or with a backslash or control character refuses the link.
    BOOL AcceptPeer(const CString& peerName) override;
    CString GetPeerName(const CString& address) override { return address; }
    // Ends the incoming, then the outgoing conversation; TRUE when both were there and ended.
    // The handles keep their values.
    int Disconnect() override;
    // The node name, or empty.
    CString GetLocalName() override;
    // "Handle : %d" of the low 16 bits.
    CString GetDescription(DWORD handle) override;
    DWORD GetHandle() override { return m_incoming; }
    void SetHandle(DWORD handle) override { m_incoming = handle; }
    DWORD GetLinkId() override { return m_outgoing; }
    BOOL IsIncomingHandle(UINT kind, DWORD handle) override {
        return kind == TalkKindNetDde && handle == m_incoming;
    }
    BOOL IsOutgoingHandle(UINT kind, DWORD handle) override {
        return kind == TalkKindNetDde && handle == m_outgoing;
    }
    // One packet as one poke on the outgoing conversation. FALSE when there is none, while
    // another send is being started, for a packet whose length field is not its length (box
    // "Wrong packet size !") and when the poke cannot be started; a sequence number is used
    // only by a poke that was started.
    BOOL SendData(const void* packet, UINT length) override;
    // The incoming conversation comes from the agent this talk's outgoing one went to.
    BOOL IsSamePeer(DWORD incoming) override;

    // --- Transport -------------------------------------------------------------------------------
    // Opens the outgoing conversation to "node\NDDE$" (to partner when given).
    BOOL OpenConversation(const CString& node, const DdePartner* partner = nullptr);
    // The network-DDE flag of the station's start-up.
    static BOOL IsAvailable(const CNetStation& station);
    // A computer the user picks in the browse dialog, or empty.
    static CString BrowseNodeName();

    HCONV GetOutgoing() const { return m_outgoing; }
    HCONV GetIncoming() const { return m_incoming; }

private:
    CNddeTransport& Transport() const;

    // Fields in their order.
    HCONV m_outgoing = 0;
    HCONV m_incoming = 0;
};
