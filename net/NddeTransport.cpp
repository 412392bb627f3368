/*
 * Runs the network-DDE side of a station, from publishing the share and registering the service to
 * releasing both the instance and its handles. DDEML reports each event through Callback, which
 * passes pokes to OnPoke, completed transactions to the connect logic and disconnects to the talk
 * that holds the conversation. OnPoke finds or makes the talk of a conversation and gives whole
 * packets to TalkMonitor, whose answer decides whether the talk stays. A talk made here waits in
 * m_incoming until it is registered elsewhere or its conversation ends. Startup must have
 * succeeded before any call that needs m_instance.
 */
#include "net/NddeTransport.h"

#include "document/DocumentPacket.h"
#include "net/NetAppServices.h"
#include "net/NetStation.h"
#include "net/TalkHandlers.h"
#include "net/TalkMonitor.h"
#include "net/TalkNDDE.h"
#include "platform/Clipboard.h"
#include "platform/Diagnostics.h"
#include "platform/NDdeApi.h"

// Two TRACE calls build one output line, so text has to bring its own newline. It goes through
// "%s", which keeps a percent sign in it from being read as a format.
void TraceNddeHandle(DWORD handle, const char* text) {
    TRACE("NDDE Handle : %d ", static_cast<int>(handle));
    TRACE("%s", text);
}

CNddeTransport::~CNddeTransport() {
    // The loop ends only because each delete shortens the list; a talk that stayed on it would be
    // the head again on the next pass.
    while (!m_incoming.IsEmpty())
        delete static_cast<CTalkNDDE*>(m_incoming.GetHead()); // leaves the list itself
}

CDdeml* CNddeTransport::Library() const {
    return m_library ? m_library : NDdeApiLibrary();
}

// Answers 1 just as a successful Startup does, so a caller tells the two apart by GetInstance()
// being 0. The share data and the callback thunk stay until Shutdown.
BOOL CNddeTransport::Fail() {
    // Nothing of a half-made set-up stays: the instance goes with its handles.
    if (m_instance != 0 && Library())
        Library()->DdeUninitialize(m_instance);
    m_instance = 0;
    m_service = m_topic = m_nodeService = 0;
    TRACE("NddeStartup : the network-DDE transport is not set up\n");
    return 1;
}

BOOL CNddeTransport::Startup() {
    m_share = std::make_unique<NDDESHAREINFO>();
    m_share->szShareName = NddeShareName;
    m_share->lpszTargetApp = NddeServiceName;
    m_share->lpszTargetTopic = NddeServiceName;
    m_share->dwPermissions1 = NddeSharePermissions;
    m_share->dwPermissions2 = NddeSharePermissions;
    CDdeml* dde = Library();
    if (!dde) {
        TRACE("NddeStartup : the network-DDE library is not loaded\n");
        return Fail();
    }
    // A share left from an earlier run would make NDdeShareAdd fail because its name is taken, so
    // it is deleted first. Having none to delete is no error, hence the ignored result.
    dde->NDdeShareDel(nullptr, NddeShareName, 0);
    if (dde->NDdeShareAdd(nullptr, 2, m_share.get(), sizeof(NDDESHAREINFO)) != NDDE_NO_ERROR)
        return Fail();
    m_callback = MakeProcInstance(
        [this](UINT type, UINT format, HCONV conversation, HSZ hsz1, HSZ hsz2, HDDEDATA data,
               DWORD data1, DWORD data2) {
            return Callback(type, format, conversation, hsz1, hsz2, data, data1, data2);
        },
        0);
    if (!m_callback)
        return Fail();
    // DdeInitialize needs m_instance to be 0 on entry, since any other value asks it to
    // reinitialize an existing instance. On failure the id is zeroed again, so Fail does not
    // uninitialize an instance that was never made.
    if (dde->DdeInitialize(&m_instance, m_callback, DdeTransportFlags, 0) != DMLERR_NO_ERROR) {
        m_instance = 0;
        return Fail();
    }
    m_format = RegisterClipboardFormat(NddeFormatName);
    m_service = dde->DdeCreateStringHandle(m_instance, NddeServiceName, CP_WINANSI);
    m_topic = dde->DdeCreateStringHandle(m_instance, NddeTopicName, CP_WINANSI);
    if (m_service != 0 && !dde->DdeNameService(m_instance, m_service, 0, DNS_REGISTER))
        return Fail();
    char node[NDdeNodeNameSize] = {};
    // Without a node name the station name stays as it was and the startup still counts as done.
    if (dde->NDdeGetNodeName(node, sizeof node) == NDDE_NO_ERROR)
        m_station.App().SetStationName(CString(node));
    return 1;
}

void CNddeTransport::Shutdown() {
    CDdeml* dde = Library();
    if (m_instance != 0 && dde) {
        // A zero service handle with DNS_UNREGISTER takes back every service name of this
        // instance. The string handles go next, while the instance id they need is still valid.
        dde->DdeNameService(m_instance, 0, 0, DNS_UNREGISTER);
        for (HSZ* handle : {&m_service, &m_topic, &m_nodeService})
            if (*handle != 0)
                dde->DdeFreeStringHandle(m_instance, *handle);
        dde->DdeUninitialize(m_instance);
    }
    m_service = m_topic = m_nodeService = 0;
    m_instance = 0;
    // The thunk is freed only after DdeUninitialize, because the library may call it for as long
    // as the instance lives. With the members zeroed, a second Shutdown releases nothing twice.
    if (m_callback)
        FreeProcInstance(m_callback);
    m_callback = nullptr;
    m_share.reset();
}

// Setting the handle already held must not free it, or the member would keep a released handle.
void CNddeTransport::SetNodeServiceHandle(HSZ handle) {
    if (m_nodeService != 0 && m_nodeService != handle && Library())
        Library()->DdeFreeStringHandle(m_instance, m_nodeService);
    m_nodeService = handle;
}

// DdeGetLastError also resets the error it reports, so one failure makes only one call answer
// FALSE through that test, and a later caller no longer sees the error.
BOOL CNddeTransport::CheckDdeTransaction(HCONV conversation, DWORD transaction) {
    CDdeml* dde = Library();
    if (!dde || dde->DdeGetLastError(m_instance) != DMLERR_NO_ERROR)
        return FALSE;
    CONVINFO info;
    if (!dde->DdeQueryConvInfo(conversation, transaction, &info))
        return FALSE;
    return info.wStatus != ST_TERMINATED && (info.wStatus & ST_TERMINATED) == 0 &&
           info.wConvst != XST_INCOMPLETE;
}

HDDEDATA CNddeTransport::Callback(UINT type, UINT, HCONV conversation, HSZ, HSZ, HDDEDATA data,
                                  DWORD, DWORD data2) {
    switch (type) {
    case XTYP_CONNECT:
        return TRUE;
    case XTYP_CONNECT_CONFIRM:
        ASSERT(conversation != 0);
        return TRUE;
    case XTYP_POKE:
        return OnPoke(conversation, data);
    case XTYP_EXECUTE:
    case XTYP_ADVDATA:
        return DDE_FACK;
    case XTYP_XACT_COMPLETE:
        // Cleared before the completion is reported, so that code run from there already finds the
        // slot empty.
        m_sendSlot = 0;
        // The link is open only when the transaction was acknowledged.
        OnTalkConnectComplete(m_station, TalkKindNetDde, conversation,
                              data != 0 && (data2 & DDE_FACK) != 0);
        return 1;
    case XTYP_DISCONNECT:
        // A talk still waiting in m_incoming is dropped here; only a conversation without one goes
        // on to the DisconnectHandler.
        if (!DropIncoming(conversation))
            m_station.Handlers().DisconnectHandler(m_station, TalkKindNetDde, conversation);
        return 0;
    case XTYP_REGISTER:
        return 1;
    default:
        return 0;
    }
}

CTalkNDDE* CNddeTransport::FindIncoming(HCONV conversation) const {
    for (POSITION position = m_incoming.GetHeadPosition(); position;) {
        auto* talk = static_cast<CTalkNDDE*>(m_incoming.GetNext(position));
        if (talk->GetIncoming() == conversation)
            return talk;
    }
    return nullptr;
}

// Takes the talk off the list without deleting it; a talk that is not listed is ignored.
void CNddeTransport::Forget(CTalkNDDE* talk) {
    if (POSITION position = m_incoming.Find(talk))
        m_incoming.RemoveAt(position);
}

bool CNddeTransport::DropIncoming(HCONV conversation) {
    CTalkNDDE* talk = FindIncoming(conversation);
    if (!talk)
        return false;
    TraceNddeHandle(conversation, "conversation ended before the peer protocol took it\n");
    talk->Disconnect();
    delete talk;
    return true;
}

HDDEDATA CNddeTransport::OnPoke(HCONV conversation, HDDEDATA data) {
    CDdeml* dde = Library();
    DWORD size = 0;
    const BYTE* bytes = dde ? dde->DdeAccessData(data, &size) : nullptr;
    ASSERT(bytes);
    if (!bytes)
        return 0;
    // The lists are searched in the order document talks, pending talks, waiting talks, and the
    // first hit wins. A new talk is made only when all three miss, so later pokes of a
    // conversation reach the talk its first one made.
    TalkRef ref;
    ref.handle = conversation;
    FindDocTalkByIncomingHandle(m_station, TalkKindNetDde, ref);
    if (!ref.talk)
        FindPendingTalkByIncomingHandle(m_station, TalkKindNetDde, ref);
    if (!ref.talk)
        ref.talk = FindIncoming(conversation);
    if (!ref.talk) {
        // A conversation a peer opened: its talk waits here until the peer protocol
        // registers it on NET_CONNECT.
        auto* talk = new CTalkNDDE(m_station);
        talk->SetHandle(conversation);
        talk->SetJoinStep(JoinStep::incoming);
        m_incoming.AddTail(talk);
        ref.talk = talk;
    }
    if (m_inCallback)
        TRACE("NDDEInTalk !\n");
    // Only the outermost call clears the flag. A poke that arrives while TalkMonitor is still
    // running finds it set, leaves outer false and keeps the flag for the call around it.
    const bool outer = !m_inCallback;
    m_inCallback = true;
    // Stays 0 for a refused packet, so its talk is closed below just like one the monitor gives
    // up.
    int kept = 0;
    // Only a whole packet goes to the monitor: at least a header, and as long as it says.
    if (size < NetPacketHeaderSize ||
        (bytes[PacketLengthOffset] | bytes[PacketLengthOffset + 1] << 8) !=
            static_cast<int>(size)) {
        TraceNddeHandle(conversation, "poke refused : not a whole packet\n");
    } else {
        kept = TalkMonitor(ref, bytes, size);
    }
    if (outer)
        m_inCallback = false;
    // The talk the monitor left stands for the link; one it discarded is never touched.
    if (kept == 0 && ref.talk) {
        TraceNddeHandle(conversation, "TalkMon delets CTalkNDDE\n");
        m_station.Handlers().CloseTalk(ref.talk, conversation, "TalkMon delets CTalkNDDE\n");
    } else if (ref.talk) {
        if (auto* talk = dynamic_cast<CTalkNDDE*>(ref.talk))
            ::ForgetWhenRegistered(m_incoming, talk);
    }
    return dde->DdeUnaccessData(data) ? DDE_FACK : 0;
}
