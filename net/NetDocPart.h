// The network part of a document: the talks to its neighbouring stations, its parent talk and
// its own connection id, the pen-token state, the broadcast of its packets and the software
// timers of its views. Every document owns one (made by the network parts factory below); the
// document reaches it through CNetDoc, and the talk layer through the talk's document.
#pragma once

#include "document/DocParts.h"
#include "document/NetDoc.h"
#include "net/NodeTable.h"
#include "net/PenRequest.h"
#include "net/TimerClient.h"
#include "platform/ObList.h"
#include "platform/PosixFile.h"
#include "platform/String.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CNetStation;
class CTalk;
class CVornDoc;

// Pen states.
inline constexpr int PenStateOther = 0;     // another station holds the pen
inline constexpr int PenStateFree = 1;      // nobody holds it
inline constexpr int PenStateRequested = 2; // this station asked for it

class CNetDocPart final : public CTimerClient, public CNetDoc {
public:
    // station: where the talks of this document belong; outlives the network part.
    CNetDocPart(CVornDoc& document, CNetStation& station);
    // The talks are gone by now (DisconnectAll); removes this owner's timers from the wheel.
    ~CNetDocPart() override;
    CNetDocPart(const CNetDocPart&) = delete;
    CNetDocPart& operator=(const CNetDocPart&) = delete;

    // param is the view that set the timer: its timer entry runs with the document current.
    void OnTimer(UINT id, void* param) override;

    // --- Talks ---------------------------------------------------------------------------------
    // Every talk but source that is ready for the packet's type (any talk for types up to 10)
    // gets it; a talk closed by an earlier send is skipped. Answers how many took it.
    int BroadcastPacket(CTalk* source, const void* packet, DWORD length) override;
    // Header and data joined into one packet, broadcast.
    int BroadcastPacketData(CTalk* source, const void* header, DWORD headerSize, const void* data,
                            DWORD dataSize);
    BYTE GetCnid() const override { return m_ownCnid; }
    void SetCnid(BYTE cnid) override { m_ownCnid = cnid; }
    CTalk* GetParentTalk() const override { return m_parentTalk; }
    CObList& GetTalkList() override { return m_talks; }
    BOOL HasParent() const override { return m_parentTalk != nullptr; }
    void SetParentTalkOnly(CTalk* talk) override { m_parentTalk = talk; }
    BOOL SetParentTalk(BYTE cnid, CTalk* talk) override;
    int RemTalkFromDocList(CTalk* talk) override;
    void Connect(int transport, BYTE cnid, const CString& host) override;
    // How Connect makes the talk of a transport: a CTalkTCP for TransportTcp, nothing yet for
    // TransportNetDde (null ends the connect silently). Tests put their own talks in.
    using TalkMaker = std::function<CTalk*(CNetStation& station, int transport)>;
    void SetTalkMaker(TalkMaker maker) { m_makeTalk = std::move(maker); }
    // The first talk whose remote station name is name (exact), or null.
    CTalk* FindTalkByRemoteName(const CString& name);
    void ShowConnections() override;
    void DisconnectAll() override;

    // --- Identity and shared state ---------------------------------------------------------------
    CVornDoc& GetDocument() const { return m_document; }
    CNetStation& GetStation() const { return m_station; }
    // The pen holder's user name follows the application's, while this station holds the pen.
    void SetUserName(const CString& name) override;
    // Counts one connection up; the first makes the document shared. Answers the new count.
    int AddConnection();
    int GetConnectionCount() const { return m_connectionCount; }
    int GetPenState() const { return m_penState; }
    void SetActive(BOOL on, int buttonState) override;
    BOOL IsActive() const override { return m_active; }
    void ResetSession(BYTE cnid) override;
    void LeaveSession() override;
    // Runs the application's messages and idle steps until the leave is through; TRUE when
    // the parent talk's connect state went back to 0.
    BOOL PumpMessages();
    void SetStatusText(std::string_view text);
    void ShowNetError(std::string_view text);

    // --- Joining and admission (NetDocJoining.cpp) ----------------------------------------------
    // Says so and sends NET_CONNECT.
    void OnTalkConnected(CTalk* talk) override;
    // Timers 512 and 513 only: the talk goes (its id freed) and the user is told.
    void OnTalkTimeout(UINT id, CTalk* talk) override;
    void OnConnectAnswer(CTalk* talk, BOOL ok) override;
    // Counts the connection and starts the transfer; FALSE when it could not start.
    BOOL AttachTalk(CTalk* talk) override;
    BOOL OnDocumentLoaded() override;
    // At the owner AddNode hands out the next free id of the participant table (0 when none
    // is free); at a copy it asks the owner and answers 0xFF.
    BYTE AddNode(const CString& name) override;
    void AddParticipant(BYTE cnid, const CString& userName) override;
    // At the owner: the pen passed on first when cnid holds it, then its slot goes; the last
    // connection gone ends the shared state.
    void RemoveParticipant(BYTE cnid) override;
    void ReleaseJoinId(BYTE cnid) override;
    void SetParticipantRoute(BYTE cnid, CTalk* talk) override;
    // At the owner, a child talk went: every participant reached through it goes (the pen
    // passed on when one of them held it), and the table forgets the talk.
    void RemoveRoutedThrough(CTalk* talk);
    // The owner's participant table (empty at a copy).
    const NodeTable& Nodes() const { return m_nodes; }

    void SetNetDocName(const CString& name) override { m_netDocName = name; }
    const CString& GetNetDocName() const { return m_netDocName; }
    void GetPenHolderText(CString& out) const override;

    // --- Pen token (NetDocPen.cpp) ------------------------------------------------------------
    BOOL HasPen() const override { return m_penState == PenStateHolding; }
    BOOL RequestPen(CTalk* talk, BYTE id) override;
    // This station holds the pen; the owner announces itself as holder to every station.
    void TakePen() override;
    // At the owner only the holder's release is taken (FALSE, traced, for any other).
    BOOL ReleasePen(BYTE id) override;
    // The owner hands on the pen that releasing gave back (timedOut: its idle countdown ran
    // out, which leaves the pen free when nobody waits).
    void PassPenOn(BYTE releasing, bool timedOut = false);
    // NET_GIVE_PEN for id with "user\fstation" to every talk.
    void BroadcastPenGrant(BYTE id, const CString& station, const CString& user);
    void SetPenFree() override { m_penState = PenStateFree; }
    void SetPenHolder(const CString& names) override;
    void OnGetPen() override;
    void OnPenRequestTick() override;
    void ClearPenRequest() override;
    UINT GetPenRequestPeriod() const override { return kPenTickMs; }
    // Hint 15 (with the tick period) to the views while shared, the count at 0; hint 14.
    void StartPenCountdown();
    void StopPenCountdown();
    // A copy this station sent the document to has loaded it. The owner takes the pen when it
    // is free or its own, and otherwise announces the holder again, so that the new copy shows
    // who writes; a copy that sent it leaves the pen where it is.
    void TakePenAfterTransfer();
    // The countdown's seconds so far (0 without a countdown object).
    int GetPenTickCount() const { return m_penRequest ? m_penRequest->m_tickCount : 0; }

    // --- Whole-document transfer (NetDocTransfer.cpp) -------------------------------------------
    // A talk's transfer: its temporary file (made exclusively, "vrn" in the temporary
    // directory) and its step. Each talk has its own, so that two stations admitted one after
    // the other each read their own file. The file is deleted on every way out.
    enum class TransferStep {
        awaitReady,  // sender: 17 sent
        awaitAck,    // sender: a chunk sent
        awaitLoaded, // sender: 19 sent, the file deleted
        receiving,   // receiver: 20 sent
    };
    // Makes talk's transfer file; 0 (traced "File could not be opened ") when it cannot.
    int CreateTransferFile(CTalk* talk);
    // Writes the document in its transfer form into a new transfer file of talk and rewinds
    // it; 0, with no file left, when the file cannot be made or written.
    int SaveTransferFile(CTalk* talk);
    // 17 from the parent while this copy waits for its document.
    int CreateReceiveFile(CTalk* talk) override;
    int WriteReceiveFile(CTalk* talk, const BYTE* data, std::size_t length) override;
    // Loads the received file. A file that does not load closes the copy (nothing half-loaded
    // stays) after 23 went back; answers 0 then.
    int LoadReceivedFile(CTalk* talk) override;
    int OnRemoteTmpFile(CTalk* talk, BOOL ready) override;
    int SendNextFileChunk(CTalk* talk) override;
    int OnParentNetFileCloseOk(CTalk* talk) override;
    // The step of talk's transfer, or none.
    std::optional<TransferStep> GetTransferStep(CTalk* talk) const;
    // This copy has received its document (or is the owner's).
    bool HasDocument() const { return !m_parentTalk || m_documentLoaded; }
    // The received document did not load: the copy is to be closed once its talk is gone.
    bool DiscardsCopy() const { return m_discardCopy; }

    // --- Acknowledged chunk exchange (NetDocExchange.cpp) ---------------------------------------
    int BeginExchange(BYTE count, CTalk* source) override;
    int SendExchangeItem(CTalk* talk, int item, const BYTE* data, std::size_t length) override;
    int SendExchangeNext(CTalk* talk, int item);
    int OnExchangeAck(CTalk* talk, BYTE cnid) override;
    int OnExchangeItem(CTalk* talk, BYTE cnid, const BYTE* data, std::size_t length, WORD type,
                       DWORD value) override;
    // Every talk of the run has acknowledged every item (those marked done).
    bool AllExchangeDone();
    void EndExchange();
    bool IsExchangeActive() const { return m_exchangeActive != 0; }

    UINT SetWheelTimer(UINT id, UINT periodMs, CView* view) override;
    BOOL KillWheelTimer(UINT id, CView* view) override;

    static constexpr UINT kPenHoldMs = 20000;
    static constexpr UINT kPenTickMs = 1000;

private:
    struct Transfer {
        Transfer(CTalk* owner, int descriptor, std::string path)
            : talk(owner), file(descriptor, path), name(std::move(path)) {}
        CTalk* talk; // not owned
        TransferStep step = TransferStep::awaitReady;
        CPosixFile file;
        std::string name; // empty once the file is deleted
    };
    // The release of id, once refused or accepted; see ReleasePen.
    BOOL ReleasePenBy(BYTE id, bool timedOut);
    // At the owner with no connection left: the shared state ends.
    void EndSharingWhenAlone();
    // RemoveRoutedThrough for a talk that may be off the list already; cnid is its own id.
    void RemoveRoutedThrough(const CTalk* talk, BYTE cnid);
    Transfer* FindTransfer(CTalk* talk) const;
    // Closes and deletes talk's transfer file and forgets the transfer.
    void EndTransfer(CTalk* talk);
    // A bad step: the run is dropped and so is the talk (answers 0).
    int DropExchange(CTalk* talk, const char* why);
    // A talk leaves the list during a run: the run ends when it came by that talk (dropped)
    // or when nobody below is left in it and every item is here.
    void OnExchangeTalkGone(CTalk* talk);

    // Fields in their order.
    CVornDoc& m_document;
    std::int16_t m_connectionCount = 0;
    CTalk* m_parentTalk = nullptr;
    BYTE m_ownCnid = 1;
    CObList m_talks{10};                                // CTalk*, owned
    std::vector<std::unique_ptr<Transfer>> m_transfers; // one per talk in a transfer
    CString m_holderStation;
    CString m_holderUser;
    std::int16_t m_active = 0;
    std::int16_t m_penState = PenStateHolding;
    std::int16_t m_exchangeOriginator = 0;
    std::int16_t m_exchangeActive = 0;
    BYTE m_itemsAvailable = 0;
    BYTE m_itemCount = 0;
    bool m_documentLoaded = false;
    bool m_discardCopy = false;

    CNetStation& m_station;
    TalkMaker m_makeTalk;
    CString m_netDocName; // kept; nothing reads it
    NodeTable m_nodes;
    std::unique_ptr<CPenRequest> m_penRequest; // null when it could not be made
};

// The text of NET_GIVE_PEN: a user name, a form feed and a station name, each as peers send
// names (no control characters).
bool IsPenHolderText(std::string_view text);

// Takes a talk out of wherever it belongs, the talk's document current for the time: off the
// application's pending list (answers 1), else off its document's talk list (0 when it is not
// there); a talk of neither (an incoming link its transport holds) answers 1. A lost parent ends
// the shared state of the copy; a lost child is a participant gone. While the document no longer
// accepts packets (its close) only the parent pointer is cleared. Answers whether the caller
// deletes the talk.
int DetachTalk(CTalk* talk);

// The network subsystem's parts: a CNetDocPart on station for every document; the recognizer
// and collector of the factory it builds on.
class CNetDocParts : public CDocPartsFactory {
public:
    explicit CNetDocParts(CNetStation* station = nullptr) : m_station(station) {}
    void SetStation(CNetStation* station) { m_station = station; }
    // Without a station, the default factory's recording part.
    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override;
    // The station's application takes its user name (Joining.h), when there is a station.
    void InitNetUserName(CNetDoc& net) override;

private:
    CNetStation* m_station;
};
