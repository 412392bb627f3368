/*
 * Carries a talk over network DDE on a pair of conversations: the incoming one, and the outgoing
 * one that this side opens and sends on. Connect opens the outgoing one to a named node and starts
 * the wait for an answer, while AcceptPeer opens it back to whoever holds the incoming one.
 * SendData needs that outgoing conversation and pokes packets into it. The DDE library, instance,
 * string handles, format and send slot belong to the station's CNddeTransport.
 */
#include "net/TalkNDDE.h"

#include "document/DocumentPacket.h"
#include "net/NddeTransport.h"
#include "net/NetAppServices.h"
#include "net/NetStation.h"
#include "net/TimerWheel.h"
#include "platform/BrowseForComputer.h"
#include "platform/Diagnostics.h"

#include <cstdint>
#include <cstring>
#include <vector>

IMPLEMENT_DYNAMIC(CTalkNDDE, CTalk)

namespace {

constexpr const char* NodeServiceSuffix = "\\NDDE$";

// The computer of a peer's name "\\name": 1 to 15 characters, no backslash or control
// character; empty when it is not one.
CString PeerComputer(const CString& peerName) {
    std::string name = peerName.Std();
    // The search is anchored at position 0, so only a leading pair of backslashes is removed:
    // "\\ALPHA" and "ALPHA" both give "ALPHA".
    if (name.rfind("\\\\", 0) == 0)
        name.erase(0, 2);
    return IsComputerName(name) ? CString(name) : CString();
}

} // namespace

CTalkNDDE::CTalkNDDE(CNetStation& station) : CTalk(station, TalkKindNetDde) {
    TRACE("CTalkNDDE : Constructor\n");
}

CTalkNDDE::~CTalkNDDE() {
    TRACE("CTalkNDDE : Destructor\n");
    // GetStation still works at this point, since the CTalk base is destroyed only after this body
    // has run.
    Transport().Forget(this);
}

CNddeTransport& CTalkNDDE::Transport() const {
    return GetStation().Ndde();
}

BOOL CTalkNDDE::IsAvailable(const CNetStation& station) {
    return station.IsNetDdeUp();
}

CString CTalkNDDE::BrowseNodeName() {
    // 16 of the 18 bytes are offered to the browse, as its driver wants.
    char buffer[kComputerNameBuffer + 2] = {};
    // The bytes past the offered part stay zero, so a name that fills all 16 is still terminated
    // when it is read back.
    char(&offered)[kComputerNameBuffer] = *reinterpret_cast<char(*)[kComputerNameBuffer]>(buffer);
    if (BrowseForComputer(nullptr, offered) != 1)
        return CString();
    return CString(offered);
}

// Opens the outgoing conversation. With a partner it connects to exactly that agent; without one,
// to whichever server answers for the service and topic.
BOOL CTalkNDDE::OpenConversation(const CString& node, const DdePartner* partner) {
    CNddeTransport& transport = Transport();
    CDdeml* dde = transport.Library();
    const DWORD instance = transport.GetInstance();
    if (!dde || instance == 0)
        return FALSE;
    // For the node "\\ALPHA" the service is "\\ALPHA\NDDE$".
    const std::string service = node.Std() + NodeServiceSuffix;
    const HSZ handle = dde->DdeCreateStringHandle(instance, service.c_str(), CP_WINANSI);
    if (handle == 0)
        return FALSE;
    // The string handle is handed to the transport and not freed here, whether or not the
    // connection succeeds.
    transport.SetNodeServiceHandle(handle);
    m_outgoing =
        partner ? dde->DdeConnectToPartner(instance, handle, transport.GetTopicHandle(), *partner)
                : dde->DdeConnect(instance, handle, transport.GetTopicHandle(), nullptr);
    if (m_outgoing == 0)
        return FALSE;
    // On an error reported here m_outgoing stays set, so Disconnect can still close the
    // conversation.
    return dde->DdeGetLastError(instance) == DMLERR_NO_ERROR;
}

// TRUE means that the request is on its way, not that the peer has agreed. After FALSE the remote
// name, and perhaps an open outgoing conversation, remain on the talk.
BOOL CTalkNDDE::Connect(const CString& node) {
    SetRemoteName(node);
    if (!OpenConversation(node))
        return FALSE;
    CNddeTransport& transport = Transport();
    CDdeml* dde = transport.Library();
    DWORD transaction = 0;
    const std::string text = node.Std();
    // The length includes the terminating null. An asynchronous transaction returns at once, and
    // its id is what CheckDdeTransaction needs to follow it up.
    if (!dde->DdeClientTransaction(reinterpret_cast<const BYTE*>(text.c_str()),
                                   static_cast<DWORD>(text.size() + 1), m_outgoing,
                                   transport.GetServiceHandle(), transport.GetFormat(),
                                   XTYP_EXECUTE, TIMEOUT_ASYNC, &transaction))
        return FALSE;
    if (!transport.CheckDdeTransaction(m_outgoing, transaction))
        return FALSE;
    // The state and the answer timer are set last, so a request that failed to start leaves no
    // timer running.
    SetConnectState(TalkConnecting);
    CTimerWheel::Current().SetTimer(this, TalkLinkTimer, TalkAnswerTimeoutMs, nullptr);
    return TRUE;
}

BOOL CTalkNDDE::AcceptPeer(const CString& peerName) {
    // The peer's name is only shown: the conversation goes back to the agent the incoming
    // one came from, whatever computer the peer names.
    const CString computer = PeerComputer(peerName);
    if (computer.IsEmpty()) {
        TRACE("CTalkNDDE : AcceptPeer : not a computer name\n");
        return FALSE;
    }
    CNddeTransport& transport = Transport();
    CDdeml* dde = transport.Library();
    CONVINFO info;
    // The incoming conversation must already be set, since the agent to answer is read from it. An
    // identity of 0 names nobody to connect back to.
    if (!dde || m_incoming == 0 || !dde->DdeQueryConvInfo(m_incoming, 0, &info) ||
        info.partner.identity == 0) {
        TRACE("CTalkNDDE : AcceptPeer : no partner for the incoming conversation\n");
        return FALSE;
    }
    SetRemoteName("\\\\" + computer);
    return OpenConversation("\\\\" + computer, &info.partner);
}

// Compares the agents at the far end of the two conversations. The monitor relies on this before
// it lets an arriving answer take over a pending talk. An identity of 0 never matches, so two
// unknown partners do not count as the same peer.
BOOL CTalkNDDE::IsSamePeer(DWORD incoming) {
    CDdeml* dde = Transport().Library();
    CONVINFO mine;
    CONVINFO theirs;
    return dde && dde->DdeQueryConvInfo(m_outgoing, 0, &mine) &&
           dde->DdeQueryConvInfo(incoming, 0, &theirs) && mine.partner.identity != 0 &&
           mine.partner.identity == theirs.partner.identity;
}

int CTalkNDDE::Disconnect() {
    CDdeml* dde = Transport().Library();
    if (!dde)
        return FALSE;
    BOOL incoming = FALSE;
    BOOL outgoing = FALSE;
    if (m_incoming != 0)
        incoming = dde->DdeDisconnect(m_incoming);
    if (m_outgoing != 0)
        outgoing = dde->DdeDisconnect(m_outgoing);
    // Both conversations are closed even if the first fails, but the answer is true only when both
    // closed: with no incoming conversation it is 0 even though the outgoing one was closed.
    return incoming && outgoing;
}

CString CTalkNDDE::GetLocalName() {
    CDdeml* dde = Transport().Library();
    char name[NDdeNodeNameSize] = {};
    if (!dde || dde->NDdeGetNodeName(name, sizeof name) != NDDE_NO_ERROR)
        return CString();
    return CString(name);
}

CString CTalkNDDE::GetDescription(DWORD handle) {
    char text[32];
    // Only the low word is shown: 0x00050012 gives "Handle : 18".
    std::snprintf(text, sizeof text, "Handle : %d", static_cast<int>(LOWORD(handle)));
    return CString(text);
}

BOOL CTalkNDDE::SendData(const void* packet, UINT length) {
    ASSERT(length != 0);
    CNddeTransport& transport = Transport();
    CDdeml* dde = transport.Library();
    if (m_outgoing == 0 || !dde || length == 0)
        return FALSE;
    if (transport.GetSendSlot() != 0)
        return FALSE; // another send is being started
    const auto* bytes = static_cast<const BYTE*>(packet);
    // The header size is tested first so that the length field is read only from a complete
    // header. The field is two bytes, low byte first: 0x2C 0x01 stands for 300 and must equal
    // length, so a packet above 65535 bytes cannot pass.
    if (length < NetPacketHeaderSize ||
        (bytes[PacketLengthOffset] | bytes[PacketLengthOffset + 1] << 8) !=
            static_cast<int>(length)) {
        GetStation().App().MessageBox("Wrong packet size !", MB_OK);
        return FALSE;
    }
    // The copy carries the next sequence number; the number is used only once the poke is
    // under way, so a packet never sent takes none.
    std::vector<BYTE> copy(bytes, bytes + length);
    // The cast makes the number wrap: 65535 is followed by 0.
    const WORD next = static_cast<WORD>(GetOutputSequence() + 1);
    // The low byte goes first: number 258 is stored as 2, then 1. The caller's packet is left
    // unchanged.
    copy[4] = static_cast<BYTE>(next);
    copy[5] = static_cast<BYTE>(next >> 8);
    const HDDEDATA data =
        dde->DdeCreateDataHandle(transport.GetInstance(), copy.data(), length, 0,
                                 transport.GetServiceHandle(), transport.GetFormat(), 0);
    if (data == 0)
        return FALSE;
    // The slot is occupied only while the transaction is being started. A SendData entered during
    // that call finds it taken and gives up, so two packets cannot claim the same sequence number.
    transport.SetSendSlot(data);
    DWORD transaction = 0;
    // The length 0xFFFFFFFF tells DDEML that the first argument is a data handle and not a pointer
    // to bytes.
    const HDDEDATA started =
        dde->DdeClientTransaction(reinterpret_cast<const BYTE*>(static_cast<std::uintptr_t>(data)),
                                  0xFFFFFFFF, m_outgoing, transport.GetServiceHandle(),
                                  transport.GetFormat(), XTYP_POKE, TIMEOUT_ASYNC, &transaction);
    transport.SetSendSlot(0);
    if (!started)
        return FALSE;
    // This comes before the transaction check, so the number is spent even when that check then
    // answers FALSE.
    StampSequence(copy.data(), length);
    return transport.CheckDdeTransaction(m_outgoing, transaction);
}
