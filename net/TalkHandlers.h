// What the talk monitor hands a packet to once it has checked it: the handlers of joining and
// admission, of the pen token, of the whole-document transfer and of the chunk exchange, the
// document's replay, and the close path of a talk. Each later part of the network gives its
// handlers their bodies here; until then the bodies below stand (see each), and tests record
// the calls with CRecordingTalkHandlers.
//
// Every handler gets a packet that passed the reader and the talk's sequence check. A handler
// that shows a box (or sends, which can fail and show one) may find its talk and the packet's
// bytes gone afterwards: it copies the fields it needs first, watches the talk with a
// TalkGuard, and touches neither once it is gone. Handlers that answer int answer 1 to keep
// the talk and 0 to have the transport drop it (the monitor checks the talk is still there).
#pragma once

#include "platform/WinTypes.h"

class CNetStation;
class CTalk;
class CVornDoc;
class NetPacketReader;
struct TalkRef;

class CTalkHandlers {
public:
    virtual ~CTalkHandlers() = default;

    // --- Joining and admission (the talk may be pending) ----------------------------------------
    // NET_CONNECT and NET_ANS_CONNECT take the transport handle from ref.
    virtual int OnNetConnect(TalkRef& ref, const NetPacketReader& packet);
    virtual int OnNetAnsConnect(TalkRef& ref, const NetPacketReader& packet);
    virtual int OnNetCreateDoc(CTalk* talk, const NetPacketReader& packet);
    virtual int OnNetAnsCreateDoc(CTalk* talk, const NetPacketReader& packet);
    virtual int OnNetOpenDoc(CTalk* talk, const NetPacketReader& packet);
    virtual int OnNetAnsOpenDoc(CTalk* talk, const NetPacketReader& packet);
    // Whether a request with this header cnid may come by talk, a child talk of the owner: the
    // talk's own cnid, or one admitted behind it. Joining and admission records those; until
    // then only the talk's own.
    virtual bool IsCnidBehindTalk(CTalk* talk, BYTE cnid);
    // At the owner: NET_REQ_NODE and NET_USER_NAME, from a cnid the talk may speak for.
    virtual void OnOwnerRequest(CTalk* talk, const NetPacketReader& packet);
    // At the addressed station: NET_ANS_NODE.
    virtual void OnAddressedAnswer(CTalk* talk, const NetPacketReader& packet);

    // --- Pen token (the talk has a document) ----------------------------------------------------
    // At the owner: NET_REQ_PEN and NET_FREE_PEN of cnid, forwarded to the network part's
    // RequestPen (talk, cnid) and ReleasePen (cnid), which refuse an id that is no
    // participant and a release from any station but the holder.
    virtual void OnPenRequest(CTalk* talk, BYTE cnid);
    virtual void OnPenRelease(CTalk* talk, BYTE cnid);
    // At the addressed station: NET_GIVE_PEN. Forwards to the network part's TakePen; a grant
    // whose text is not a user and a station name after a form feed is refused.
    virtual void OnPenGranted(CTalk* talk, const NetPacketReader& packet);

    // --- Transfer (17 to 23) and exchange (24 to 26); the talk has a document -----------------
    // Forward to the network part's transfer and exchange operations; 0 drops the talk. A copy
    // whose received document did not load is closed once its talk is gone.
    virtual int OnTransferPacket(CTalk* talk, const NetPacketReader& packet);
    virtual int OnExchangePacket(CTalk* talk, const NetPacketReader& packet);

    // --- The document's replay of a document packet -------------------------------------------
    // Called only while the document accepts packets, with the document current.
    virtual void ApplyDocumentPacket(CVornDoc& document, const NetPacketReader& packet,
                                     CTalk* talk);

    // --- The close path --------------------------------------------------------------------------
    // Closes the talk's link and deletes the talk, exactly once: DetachTalk (NetDocPart.h) says
    // what the loss does to its document, then it is deleted. reason is traced.
    virtual void CloseTalk(CTalk* talk, DWORD handle, const char* reason);
    // A transport lost the link (kind, handle): the talk whose incoming link it is, among the
    // documents' talks and then the pending ones, is detached (DetachTalk) and deleted; none:
    // traced "DisconnectHandler() - FAILED !".
    virtual void DisconnectHandler(CNetStation& station, UINT kind, DWORD handle);
};
