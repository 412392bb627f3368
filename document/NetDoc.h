// The network part of a document as the document sees it: its talks, its participants, the pen
// token, the whole-document transfer and the numbered-item exchange. The network subsystem
// implements it; a talk is opaque here. The document makes its network part through the
// factory of DocParts.h and owns it.
#pragma once

#include "platform/ObList.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>

class CTalk;
class CView;

// Transports of CNetDoc::Connect.
inline constexpr int TransportTcp = 1;
inline constexpr int TransportNetDde = 10;
// The pen state of a station that holds the pen, and of a document outside shared editing.
inline constexpr int PenStateHolding = 3;

class CNetDoc {
public:
    virtual ~CNetDoc() = default;

    // --- Packets ------------------------------------------------------------------------------
    // Sends the packet to every talk but source (null: none) that is ready for its type;
    // answers how many took it.
    virtual int BroadcastPacket(CTalk* source, const void* packet, DWORD length) = 0;

    // --- Connections and participants ---------------------------------------------------------
    virtual BYTE GetCnid() const = 0;
    virtual void SetCnid(BYTE cnid) = 0;
    // Null on the owner station.
    virtual CTalk* GetParentTalk() const = 0;
    // CTalk* in the order the talks were added.
    virtual CObList& GetTalkList() = 0;
    virtual BOOL HasParent() const = 0;
    // The parent talk becomes talk (null: none); the own cnid stays.
    virtual void SetParentTalkOnly(CTalk* talk) = 0;
    // 0 when the talk is not on the list; else removes it and counts the connection down.
    virtual int RemTalkFromDocList(CTalk* talk) = 0;
    // A participant left; the pen is passed on when it held it.
    virtual void RemoveParticipant(BYTE cnid) = 0;
    // The parent went away: the shared editing ends.
    virtual void ResetSession(BYTE cnid) = 0;
    // Makes talk the parent and takes cnid as this station's own.
    virtual BOOL SetParentTalk(BYTE cnid, CTalk* talk) = 0;
    // Opens a talk to host over transport (TransportTcp, TransportNetDde); progress and failure
    // show on the status bar.
    virtual void Connect(int transport, BYTE cnid, const CString& host) = 0;
    // The transport opened the link of a talk of this document: it says so and sends
    // NET_CONNECT.
    virtual void OnTalkConnected(CTalk* talk) = 0;
    // Timer 512 (no link) or 513 (no answer) of a talk of this document ran out, or its connect
    // failed (512): the talk is closed and deleted, and the user told.
    virtual void OnTalkTimeout(UINT id, CTalk* talk) = 0;
    // A peer accepted the document: it is saved to a temporary file and its transfer starts.
    // FALSE when it could not start (the talk is then the caller's to drop).
    virtual BOOL AttachTalk(CTalk* talk) = 0;
    virtual void AddParticipant(BYTE cnid, const CString& userName) = 0;
    // On the owner a free connection id, 0 when none is free; on a copy 0xFF after the request
    // went to the parent.
    virtual BYTE AddNode(const CString& userName) = 0;
    virtual void SetNetDocName(const CString& name) = 0;
    // The pen holder's user and host names joined by " at ".
    virtual void GetPenHolderText(CString& out) const = 0;
    // Runs the Connections dialog over the talks.
    virtual void ShowConnections() = 0;
    // At a copy, tells the owner that this station leaves and waits until that is done;
    // nothing at the owner.
    virtual void LeaveSession() = 0;
    // Disconnects and deletes every talk and takes the document off the application's list.
    virtual void DisconnectAll() = 0;

    // --- Joining and admission -----------------------------------------------------------------
    // The user name of this station's pen hold follows the application's.
    virtual void SetUserName(const CString&) {}
    // The invited host answered NET_CONNECT on talk: ok, or refused.
    virtual void OnConnectAnswer(CTalk*, BOOL) {}
    // At a copy, the transferred document has loaded: the shared state starts and the user
    // name goes up. Answers the result of that send.
    virtual BOOL OnDocumentLoaded() { return FALSE; }
    // An id handed out for a station that then did not join is free again (at a copy the
    // owner is told).
    virtual void ReleaseJoinId(BYTE) {}
    // At the owner: the child talk through which the station of cnid is reached.
    virtual void SetParticipantRoute(BYTE, CTalk*) {}

    // --- Pen token ----------------------------------------------------------------------------
    virtual void SetActive(BOOL on, int buttonState) = 0;
    // The pen-token mode is active.
    virtual BOOL IsActive() const = 0;
    // The pen state is PenStateHolding.
    virtual BOOL HasPen() const = 0;
    // A request for the pen by the station of id: the own user's (talk null) or, at the owner,
    // a peer's that came by talk. TRUE when this station now holds the pen.
    virtual BOOL RequestPen(CTalk* talk, BYTE id) = 0;
    virtual void TakePen() = 0;
    // The station of id gives the pen back; FALSE when it is refused (not the holder).
    virtual BOOL ReleasePen(BYTE id) = 0;
    virtual void SetPenFree() = 0;
    // User and host names separated by a form feed; without one nothing changes.
    virtual void SetPenHolder(const CString& names) = 0;
    // In pen-token mode releases the pen when held, else requests it; nothing otherwise.
    virtual void OnGetPen() = 0;
    // One second of the holder's idle countdown.
    virtual void OnPenRequestTick() = 0;
    // The holder's input: the countdown starts again.
    virtual void ClearPenRequest() = 0;
    // The countdown's tick period in milliseconds (1000).
    virtual UINT GetPenRequestPeriod() const = 0;

    // --- Whole-document transfer (packets 17 to 23) -------------------------------------------
    // Each takes its packet from talk and answers 1 to keep the talk, 0 to have it dropped (a
    // packet from the wrong talk or out of step, or a transfer that failed).
    virtual int CreateReceiveFile(CTalk* talk) = 0;
    virtual int WriteReceiveFile(CTalk* talk, const BYTE* data, std::size_t length) = 0;
    virtual int LoadReceivedFile(CTalk* talk) = 0;
    virtual int OnRemoteTmpFile(CTalk* talk, BOOL ready) = 0;
    virtual int SendNextFileChunk(CTalk* talk) = 0;
    virtual int OnParentNetFileCloseOk(CTalk* talk) = 0;

    // --- Numbered-item exchange (pictures and sounds) -----------------------------------------
    // Starts a run of count items, leaving out the talk it came by (null: none, this station
    // starts it); answers how many talks take part, 0 without talks.
    virtual int BeginExchange(BYTE count, CTalk* source) = 0;
    // Item n to talk when the talk is ready for it; 0 when nothing was sent.
    virtual int SendExchangeItem(CTalk* talk, int item, const BYTE* data, std::size_t length) = 0;
    // NET_EXCH_ACK and NET_EXCH_ITEM/BEGIN from talk: 1 keeps the talk, 0 drops it.
    virtual int OnExchangeAck(CTalk* talk, BYTE cnid) = 0;
    virtual int OnExchangeItem(CTalk* talk, BYTE cnid, const BYTE* data, std::size_t length,
                               WORD type, DWORD value) = 0;

    // --- The views' timers --------------------------------------------------------------------
    // A timer of the timer wheel owned by the network part; on expiry the network part calls
    // the view's OnTimer(id). Answers the id, or 0 when the wheel refused.
    virtual UINT SetWheelTimer(UINT id, UINT periodMs, CView* view) = 0;
    // Answers whether a timer was killed: removed, or marked for removal when killed during a
    // tick of the wheel (it never runs again either way).
    virtual BOOL KillWheelTimer(UINT id, CView* view) = 0;
};
