// A talk: one connection between this station and one neighbouring station, whatever carries
// it. The transports derive from it; the talk monitor, the relays and the network part of a
// document work on it. TalkRef is how a transport hands a received packet's talk to the
// monitor, and TalkGuard how anyone who holds a talk across a call that can delete it (a
// modal box, a send that fails, a close) learns that it is gone.
#pragma once

#include "net/TimerClient.h"
#include "platform/ObList.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <string_view>

class CNetStation;
class CVornDoc;
class NetPacketReader;
struct NetPacketHeader;

// Transport kinds.
inline constexpr WORD TalkKindTcp = 1;
inline constexpr WORD TalkKindNetDde = 10;

// Connect states.
inline constexpr std::int16_t TalkNotConnecting = 0;
inline constexpr std::int16_t TalkConnecting = 1;
inline constexpr std::int16_t TalkClosing = 2;

// Timers of a talk.
inline constexpr UINT TalkLinkTimer = 512;   // the link did not open in time
inline constexpr UINT TalkAnswerTimer = 513; // no answer to NET_CONNECT in time
inline constexpr int TalkAnswerTimeoutMs = 4000;

// Steps of the connection handshake: which of packets 2 to 7 a talk takes next. A talk outside
// the handshake (joined, or never in one) takes none of them.
enum class JoinStep : std::int16_t {
    none,              // outside the handshake
    incoming,          // a link a peer opened: NET_CONNECT
    awaitConnect,      // NET_CONNECT sent: NET_ANS_CONNECT
    connected,         // NET_CONNECT answered: NET_OPEN_DOC or NET_CREATE_DOC
    choosing,          // the user picks a document: nothing
    awaitOpen,         // NET_OPEN_DOC sent: NET_CREATE_DOC or NET_ANS_OPEN_DOC
    awaitCreateAnswer, // NET_CREATE_DOC sent: NET_ANS_CREATE_DOC
};

// The remote name of a talk until it learns its peer's.
inline constexpr const char* DefaultPeerName = "Unknown peer";

class CTalk : public CTimerClient {
    DECLARE_DYNAMIC(CTalk)

public:
    // Removes the talk's timers. Deleting a talk does not close its link: the close path
    // disconnects first. Every TalkGuard on the talk reports it gone from now on.
    ~CTalk() override;
    CTalk(const CTalk&) = delete;
    CTalk& operator=(const CTalk&) = delete;

    // Kills the timer, then reports the time-out: to the document's network part when the
    // talk has a document, else to the application. Either closes and may delete the talk.
    void OnTimer(UINT id, void* param) override;

    // --- What each transport implements -------------------------------------------------------
    // Opens the link to a peer; starts timer 512.
    virtual BOOL Connect(const CString& address) = 0;
    // The peer name in the transport's form.
    virtual CString GetPeerName(const CString& address) = 0;
    // Closes the link; nobody relies on the result.
    virtual int Disconnect() = 0;
    // This station's name.
    virtual CString GetLocalName() = 0;
    // The text that names a link in the box of a closed connection.
    virtual CString GetDescription(DWORD handle) = 0;
    virtual DWORD GetHandle() = 0;
    // Completes this side of a link that the peer opened.
    virtual BOOL AcceptPeer(const CString& peerName) = 0;
    // Sends one packet of length bytes; the transport sends a copy in which it stamps the
    // talk's next output sequence number (StampSequence). Sending can fail, and a failure can
    // show a box and close talks, this one included.
    virtual BOOL SendData(const void* packet, UINT length) = 0;
    virtual void SetHandle(DWORD handle) = 0;
    // The identifier sent to the peer in NET_CONNECT.
    virtual DWORD GetLinkId() = 0;
    // The pair names this talk's incoming or outgoing link.
    virtual BOOL IsIncomingHandle(UINT kind, DWORD handle) = 0;
    virtual BOOL IsOutgoingHandle(UINT kind, DWORD handle) = 0;

    // --- Network DDE ---------------------------------------------------------------------------
    // The hand-over of a network-DDE answer: whether the incoming link comes from the peer
    // this talk connected to. Only a network-DDE talk can tell; the others answer TRUE.
    virtual BOOL IsSamePeer(DWORD incoming) {
        (void)incoming;
        return TRUE;
    }

    // --- The talk layer -----------------------------------------------------------------------
    // Counts the packet in and checks that its sequence number is the count (16 bits, wrapping
    // at 65536 alike on both ends). On a mismatch the talk is closed first (CloseTalk, which
    // deletes it) and then the box "Connection closed : Wrong Input Packet Sequence" shows;
    // FALSE then means the talk is gone and nothing may use it again.
    BOOL CheckInputSequence(const NetPacketHeader& header);
    // Types below 11 go to every talk; the rest only to a ready one (else traced, FALSE).
    BOOL IsReadyFor(const NetPacketHeader& header) const;
    BOOL HasDocument() const { return m_document != nullptr; }

    // --- Fields -------------------------------------------------------------------------------
    WORD GetKind() const { return static_cast<WORD>(m_kind); }
    CNetStation& GetStation() const { return m_station; }
    std::int16_t GetConnectState() const { return m_connectState; }
    void SetConnectState(std::int16_t state) { m_connectState = state; }
    const CString& GetDocName() const { return m_docName; }
    void SetDocName(const CString& name) { m_docName = name; }
    CString GetRemoteName() const { return m_remoteName; }
    void SetRemoteName(const CString& name) { m_remoteName = name; }
    CVornDoc* GetDocument() const { return m_document; }
    void SetDocument(CVornDoc* document) { m_document = document; }
    BOOL IsParent() const { return m_parent; }
    void SetParent(BOOL parent) { m_parent = static_cast<std::int16_t>(parent); }
    BOOL IsReady() const { return m_ready; }
    void SetReady(BOOL ready) { m_ready = static_cast<std::int16_t>(ready); }
    // Low byte used.
    BYTE GetCnid() const { return static_cast<BYTE>(m_cnid); }
    void SetCnid(BYTE cnid) { m_cnid = cnid; }
    WORD GetInputSequence() const { return m_inputSequence; }

    // --- Joining --------------------------------------------------------------------------------
    JoinStep GetJoinStep() const { return m_joinStep; }
    void SetJoinStep(JoinStep step) { m_joinStep = step; }
    bool InHandshake() const { return m_joinStep != JoinStep::none; }
    // The connection ids that live behind this talk: its own, and each one handed out to a
    // station that asked through it.
    bool IsCnidBehind(BYTE cnid) const {
        return cnid == GetCnid() || (m_cnidsBehind[cnid / 64] >> (cnid % 64) & 1) != 0;
    }
    void AddCnidBehind(BYTE cnid) { m_cnidsBehind[cnid / 64] |= std::uint64_t{1} << (cnid % 64); }
    void RemoveCnidBehind(BYTE cnid) {
        m_cnidsBehind[cnid / 64] &= ~(std::uint64_t{1} << (cnid % 64));
    }
    WORD GetOutputSequence() const { return m_outputSequence; }

    // The liveness record that TalkGuard holds.
    struct Life {
        int holders = 1; // the talk and every guard on it
        bool alive = true;
    };

protected:
    // kind: TalkKindTcp or TalkKindNetDde (or a test kind); station: the station the talk
    // belongs to, which outlives it.
    CTalk(CNetStation& station, WORD kind);

    // Counts one packet out and writes its sequence number into the copy about to be sent
    // (at least a header's size: assertion).
    void StampSequence(BYTE* packet, UINT length);

private:
    friend class TalkGuard;

    // Fields in their order.
    std::int16_t m_kind;
    std::int16_t m_connectState = TalkNotConnecting;
    CString m_docName;
    CString m_remoteName = DefaultPeerName;
    CVornDoc* m_document = nullptr;
    std::int16_t m_parent = 0;
    std::int16_t m_ready = 0;
    WORD m_cnid = 0;

public:
    // The chunk exchange's own fields.
    std::int16_t m_exchangeState = 2;
    std::int16_t m_exchangeFlag = 0;
    BYTE m_exchangeItem = 0;

private:
    WORD m_inputSequence = 0;  // packets received that passed the sequence check
    WORD m_outputSequence = 0; // packets sent

public:
    // Set once the talk showed "Alien Packet !!!": later alien packets are only traced.
    bool m_alienShown = false;

private:
    JoinStep m_joinStep = JoinStep::none;
    std::uint64_t m_cnidsBehind[4] = {};
    CNetStation& m_station;
    Life* m_life;
};

// Watches a talk across calls that can delete it. Cheap: a counter, no allocation.
class TalkGuard {
public:
    // talk may be null (then never alive).
    explicit TalkGuard(CTalk* talk);
    ~TalkGuard();
    TalkGuard(const TalkGuard&) = delete;
    TalkGuard& operator=(const TalkGuard&) = delete;

    bool IsAlive() const { return m_life && m_life->alive; }
    // The talk while it lives, else null.
    CTalk* Get() const { return IsAlive() ? m_talk : nullptr; }

private:
    CTalk* m_talk;
    CTalk::Life* m_life;
};

// A received packet's talk, as a transport hands it to the monitor and the searches fill it.
struct TalkRef {
    DWORD handle = 0;
    CTalk* talk = nullptr;
    CVornDoc* document = nullptr;
    POSITION position = nullptr; // the talk's position in the list where it was found
};

// The four searches by handle: over the application's open documents in order and each one's
// talk list in order, or over the pending talks; the first talk that answers wins. ref.handle
// is the handle looked for; talk, document and position are null when none answers.
void FindDocTalkByIncomingHandle(CNetStation& station, UINT kind, TalkRef& ref);
void FindPendingTalkByIncomingHandle(CNetStation& station, UINT kind, TalkRef& ref);
void FindDocTalkByOutgoingHandle(CNetStation& station, UINT kind, TalkRef& ref);
void FindPendingTalkByOutgoingHandle(CNetStation& station, UINT kind, TalkRef& ref);

// The talk whose incoming link is (kind, handle): among the documents' talks, then the pending
// ones; null when none.
CTalk* FindTalkByIncomingHandle(CNetStation& station, UINT kind, DWORD handle);

// --- Transports' incoming talks ---
// Takes the talk off a transport's list of talks of links that peers opened, once the
// station's pending list or its document's talk list has it.
void ForgetWhenRegistered(CObList& incoming, CTalk* talk);

// The transport opened (or failed to open) the outgoing link (kind, handle). Only a talk that
// was connecting goes on: timer 512 is killed; on success a talk of a document reports to its
// network part and a pending talk sends NET_CONNECT; a failure is reported as time-out 512.
// A talk in another state only has its state cleared; an unknown handle is ignored.
void OnTalkConnectComplete(CNetStation& station, UINT kind, DWORD handle, BOOL success);

// The box "Connection closed : " followed by text (OK only).
void ShowConnectionClosed(CNetStation& station, std::string_view text);

// A request that travels up, already sequence-checked and validated by the monitor: at the
// owner answers 1 and sends nothing (the caller handles it); at a copy sends the bytes
// unchanged to the parent talk and answers 0. The talk must have a document.
int RelayToParent(CTalk* talk, const NetPacketReader& packet);
// An answer that travels down, already sequence-checked and validated by the monitor: for a
// pen grant the holder text is recorded first; the packet goes to every other talk of the
// document; answers TRUE when its cnid is this station's own. FALSE too when the talk is gone
// after the broadcast (a send that failed can close it): the caller stops. The talk must
// have a document.
BOOL RelayFromParent(CTalk* talk, const NetPacketReader& packet);
