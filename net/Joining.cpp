/*
 * Runs the packet handshake by which stations link and share a document, and admits further
 * stations to a shared one. A talk's join step and its place on the pending list decide which
 * handshake packet it may take next; one out of turn is dropped. NET_CONNECT is answered with
 * document titles, NET_OPEN_DOC with a refusal or a NET_CREATE_DOC, and once the latter is
 * accepted the talk moves from the pending list to the document's talk list. A message box may
 * outlast the talk, so a TalkGuard is asked before the talk is used again.
 */
#include "net/Joining.h"

#include "document/NetDialogs.h"
#include "document/VornDoc.h"
#include "net/NetAppServices.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "net/TalkHandlers.h"
#include "net/TalkSenders.h"
#include "net/TimerWheel.h"
#include "platform/Diagnostics.h"

#include <algorithm>
#include <string>

namespace {

constexpr std::size_t kMaxPeerName = 255;

// A handshake packet that its talk did not expect, or that carries a name no station sends:
// the talk is dropped.
int Drop(const char* packet, const char* why) {
    TRACE("%s refused : %s\n", packet, why);
    return 0;
}

// A packet whose bytes go on past its fields (its text's NUL, or its fixed part) carries
// something else inside: refused.
bool CarriesMore(const NetPacketReader& packet) {
    const std::size_t offset = NetPacketReader::TextOffset(packet.Type());
    // Text().size() leaves out the NUL, hence the 1: with a text at offset 10, "abc" must make a
    // packet of 14 bytes. A type without text must be exactly 10 bytes long. A shorter packet
    // fails the test as well.
    const std::size_t expected = offset ? offset + packet.Text().size() + 1 : 10;
    return packet.Length() != expected;
}

bool IsPending(CTalk* talk) {
    CObList& pending = talk->GetStation().App().GetPendingTalks();
    return !pending.IsEmpty() && pending.Find(talk) != nullptr;
}

void TakeOffPending(CTalk* talk) {
    CObList& pending = talk->GetStation().App().GetPendingTalks();
    // A talk that is not on the list is left alone, so this may be called more than once.
    if (POSITION position = pending.IsEmpty() ? nullptr : pending.Find(talk))
        pending.RemoveAt(position);
}

// A lone talk on the pending list in the given step.
bool IsPendingIn(CTalk* talk, JoinStep step) {
    return talk->GetJoinStep() == step && IsPending(talk);
}

// "requester\fnew station" of NET_REQ_NODE and NET_ANS_NODE, split and checked; the new station
// is the part after its last backslash.
struct NodeText {
    CString station;
    CString newStation;
};

// Splits at the first form feed: "desk\fhost\lab" gives station "desk" and new station "lab". A
// second form feed ends up in the new station's name and fails there as a control character. The
// first name may be empty, the second may not. Nothing is written to out unless both names pass.
bool SplitNodeText(std::string_view text, NodeText& out) {
    const std::size_t feed = text.find('\f');
    if (feed == std::string_view::npos)
        return false;
    const std::string_view station = text.substr(0, feed);
    std::string_view added = text.substr(feed + 1);
    if (const std::size_t backslash = added.rfind('\\'); backslash != std::string_view::npos)
        added = added.substr(backslash + 1);
    if (!IsPeerName(station) || !IsPeerStationName(added))
        return false;
    out.station = CString(station);
    out.newStation = CString(added);
    return true;
}

// The node text of a request or an answer, checked; false when the handler stops: without a form
// feed nothing happens, and a name that no station sends, or bytes after the text, drop the
// talk.
bool TakeNodeText(CTalkHandlers& handlers, CTalk* talk, const NetPacketReader& packet,
                  const char* what, NodeText& names) {
    const std::string_view text = packet.Text();
    if (CarriesMore(packet) ||
        (text.find('\f') != std::string_view::npos && !SplitNodeText(text, names))) {
        TRACE("%s refused : not a station name\n", what);
        handlers.CloseTalk(talk, talk->GetHandle(), what);
        return false;
    }
    return text.find('\f') != std::string_view::npos;
}

} // namespace

// Accepts up to 255 bytes without control characters; an empty name passes.
bool IsPeerName(std::string_view name) {
    return name.size() <= kMaxPeerName && std::none_of(name.begin(), name.end(), [](char c) {
               // Compared unsigned so that bytes from 0x80 up pass: where char is signed, 0xE9
               // would be -23 and count as below 0x20.
               const auto byte = static_cast<unsigned char>(c);
               return byte < 0x20 || byte == 0x7f;
           });
}

// Stricter than IsPeerName because the handlers put two backslashes before a station name to form
// its address; a backslash inside would change what is addressed.
bool IsPeerStationName(std::string_view name) {
    return !name.empty() && IsPeerName(name) && name.find('\\') == std::string_view::npos;
}

// Appends each name with a closing NUL: "a" and "bc" become the five bytes a, 0, b, c, 0, and the
// answer is 2. A name must not hold a NUL itself, or UnpackNameList would read it as two.
int PackNameList(std::vector<BYTE>& buffer, const std::vector<CString>& names) {
    for (const CString& name : names) {
        buffer.insert(buffer.end(), name.View().begin(), name.View().end());
        buffer.push_back(0);
    }
    return static_cast<int>(names.size());
}

// Reads up to count names, appends them to names and answers how many were whole. With count 2 and
// the bytes a, 0, b the answer is 1: the last name has no NUL and is left out.
int UnpackNameList(std::span<const BYTE> buffer, int count, std::vector<CString>& names) {
    int whole = 0;
    auto begin = buffer.begin();
    for (; whole < count; ++whole) {
        const auto nul = std::find(begin, buffer.end(), BYTE{0});
        // Also ends the loop when the buffer is used up, before begin is dereferenced below.
        if (nul == buffer.end())
            break;
        names.emplace_back(std::string_view(reinterpret_cast<const char*>(&*begin),
                                            static_cast<std::size_t>(nul - begin)));
        begin = nul + 1;
    }
    return whole;
}

void InitNetUserName(CNetAppServices& app) {
    if (!app.IsUserNameEmpty())
        return;
    CString name;
    // A hand-edited history's name that peers could not be shown stays unused.
    if (!NetDialogs().GetNewestUser(name) || RefusedUserNameReason(name))
        name = "Unknown";
    app.SetUserName(name);
}

// --- The handshake ---------------------------------------------------------------------------

int CTalkHandlers::OnNetConnect(TalkRef& ref, const NetPacketReader& packet) {
    CTalk* talk = ref.talk;
    CNetAppServices& app = talk->GetStation().App();
    // Only a fresh incoming talk gets through. The step set further down makes a second
    // NET_CONNECT on the same talk fail here.
    if (talk->GetJoinStep() != JoinStep::incoming || talk->HasDocument() || IsPending(talk))
        return Drop("NET_CONNECT", "the talk is not a new link");
    TRACE("NET_CONNECT\n");
    if (CarriesMore(packet))
        return Drop("NET_CONNECT", "bytes after its text");
    const CString station(packet.Text());
    if (!IsPeerStationName(station.View()))
        return Drop("NET_CONNECT", "not a station name");
    talk->SetHandle(ref.handle);
    // A refused peer returns before the talk is put on the pending list, so no later handshake
    // packet is taken from it.
    if (!talk->AcceptPeer("\\\\" + station))
        return 0;
    talk->SetRemoteName(station);
    talk->SetJoinStep(JoinStep::connected);
    // Being on this list in step connected is what lets OnNetOpenDoc or OnNetCreateDoc take the
    // next packet.
    app.GetPendingTalks().AddTail(talk);

    std::vector<CString> titles;
    app.ListOwnedDocuments(titles);
    std::vector<BYTE> names;
    WORD count = static_cast<WORD>(PackNameList(names, titles));
    WORD ok = 1;
    // The titles are counted as well as measured, because count is only 16 bits wide: 65536 titles
    // would be sent as 0. A list that does not fit is replaced by an empty one with ok 0, on which
    // the requester disconnects.
    if (AnsConnectNamesOffset + names.size() > MaxNetPacketLength || titles.size() > 0xFFFF) {
        names.clear();
        count = 0;
        ok = 0;
    }
    std::vector<BYTE> answer(AnsConnectNamesOffset + names.size(), 0);
    InitPacketHeader(answer, static_cast<WORD>(answer.size()), NET_ANS_CONNECT, packet.Cnid());
    LittleEndianWriter writer(answer);
    // The four bytes at offset 8 go back as they came; ok and count follow, then the names.
    writer.PutU32At(8, packet.U32At(8));
    writer.PutU16At(12, ok);
    writer.PutU16At(14, count);
    if (!names.empty())
        writer.PutBytesAt(AnsConnectNamesOffset, names);
    return talk->SendData(answer.data(), static_cast<UINT>(answer.size()));
}

int CTalkHandlers::OnNetAnsConnect(TalkRef& ref, const NetPacketReader& packet) {
    CTalk* talk = ref.talk;
    if (!IsPendingIn(talk, JoinStep::awaitConnect))
        return Drop("NET_ANS_CONNECT", "no NET_CONNECT waits for it");
    // The timer is stopped only once the packet is known to be the awaited answer; a stray one
    // leaves it running.
    CTimerWheel::Current().KillTimer(talk, TalkAnswerTimer, nullptr);
    TRACE("NET_ANS_CONNECT\n");
    const WORD ok = packet.U16At(12);
    const WORD count = packet.U16At(14);
    std::vector<CString> names;
    // The announced count is only an upper limit: names cut off by the end of the packet are left
    // out, and the list goes on with the whole ones.
    UnpackNameList(packet.Bytes().subspan(AnsConnectNamesOffset), count, names);
    TRACE("Doc Names :\n");
    for (const CString& name : names) {
        if (!IsPeerName(name.View()))
            return Drop("NET_ANS_CONNECT", "not a document name");
        TRACE("%s\n", name.c_str());
    }
    CNetAppServices& app = talk->GetStation().App();
    // Every value but 1 is a refusal. A talk with a document reports to it and stays on the
    // pending list for the close path; one without is taken off here.
    if (ok != 1) {
        talk->Disconnect();
        if (CVornDoc* document = talk->GetDocument()) {
            document->GetNetDoc().OnConnectAnswer(talk, FALSE);
            return 0; // the close path takes it off the pending list and frees its id
        }
        TakeOffPending(talk);
        app.ChooseRemoteDocument(talk, {}, talk->GetRemoteName()); // closes it
        return 0;
    }
    talk->SetHandle(ref.handle);
    // A talk that already has a document lets that document's network part carry on; only a talk
    // without one goes on to choosing from the names.
    if (CVornDoc* document = talk->GetDocument()) {
        document->GetNetDoc().OnConnectAnswer(talk, TRUE);
        return 1;
    }
    // Set before the call below, so that a step set during the choice is not overwritten.
    talk->SetJoinStep(JoinStep::choosing);
    app.ChooseRemoteDocument(talk, names, talk->GetRemoteName());
    return 1;
}

int CTalkHandlers::OnNetOpenDoc(CTalk* talk, const NetPacketReader& packet) {
    if (!IsPendingIn(talk, JoinStep::connected) || talk->HasDocument())
        return Drop("NET_OPEN_DOC", "the talk is not waiting for a request");
    TRACE("NET_OPEN_DOC\n");
    if (CarriesMore(packet))
        return Drop("NET_OPEN_DOC", "bytes after its text");
    const CString name(packet.Text());
    if (!IsPeerName(name.View()))
        return Drop("NET_OPEN_DOC", "not a document name");
    const BYTE requestCnid = packet.Cnid();
    const CString remote = talk->GetRemoteName();
    CNetAppServices& app = talk->GetStation().App();
    // No further request on this talk, whatever the answer.
    talk->SetJoinStep(JoinStep::none);

    BYTE id = 0;
    CVornDoc* document = app.FindDocumentByTitle(name);
    // A document with a parent talk came from another station (see OnNetCreateDoc). For it, as for
    // an unknown title, no question is asked and the id stays 0, which leads to the refusal below.
    if (document && !document->HasParentTalk()) {
        // The talk may be closed while the box is up; the guard tells whether the pointer may
        // still be used.
        const TalkGuard alive(talk);
        const int answer = app.MessageBox(
            (remote + " requests opening " + name + " on this station").Std(), MB_OKCANCEL);
        if (!alive.IsAlive())
            return 0;
        // The box may have closed documents: the document is looked up again.
        document = app.FindDocumentByTitle(name);
        if (answer == IDOK && document && !document->HasParentTalk())
            id = document->RequestJoin(remote);
    }
    // The document, id and route are in place before NET_CREATE_DOC goes out, because
    // OnNetAnsCreateDoc takes the reply only from a talk that has a document and is in step
    // awaitCreateAnswer.
    if (IsJoinCnid(id)) {
        talk->SetDocument(document);
        talk->SetCnid(id);
        talk->SetDocName(name);
        document->GetNetDoc().SetParticipantRoute(id, talk);
        talk->SetJoinStep(JoinStep::awaitCreateAnswer);
        SendDocRequest(talk, name, NET_CREATE_DOC);
        return 1;
    }
    // An id that is no join id cannot be used, so it is given back. A nonzero id came from
    // RequestJoin, so document is not null here.
    if (id != 0)
        document->GetNetDoc().ReleaseJoinId(id);
    // Refused. The talk stays on the pending list, taking no further handshake packet, until
    // the requester, told, closes the link.
    std::vector<BYTE> answer(10, 0);
    // Byte 8 of the zero-filled answer stays 0, which OnNetAnsOpenDoc reads as a refusal.
    InitPacketHeader(answer, static_cast<WORD>(answer.size()), NET_ANS_OPEN_DOC, requestCnid);
    return talk->SendData(answer.data(), static_cast<UINT>(answer.size())) ? 1 : 0;
}

int CTalkHandlers::OnNetAnsOpenDoc(CTalk* talk, const NetPacketReader& packet) {
    if (!IsPendingIn(talk, JoinStep::awaitOpen) || talk->HasDocument())
        return Drop("NET_ANS_OPEN_DOC", "no NET_OPEN_DOC waits for it");
    TRACE("NET_ANS_OPEN_DOC\n");
    if (CarriesMore(packet))
        return Drop("NET_ANS_OPEN_DOC", "bytes after its fields");
    // Nonzero is no refusal: the step stays awaitOpen, in which OnNetCreateDoc still accepts the
    // document.
    if (packet.U8At(8) != 0)
        return 1;
    talk->GetStation().App().ReportOpenFailure(talk); // closes it
    return 0;
}

int CTalkHandlers::OnNetCreateDoc(CTalk* talk, const NetPacketReader& packet) {
    const JoinStep step = talk->GetJoinStep();
    // Two ways lead here: in step awaitOpen this station asked for a document, in step connected
    // the peer that linked to it offers one unasked.
    if ((step != JoinStep::connected && step != JoinStep::awaitOpen) || talk->HasDocument() ||
        !IsPending(talk))
        return Drop("NET_CREATE_DOC", "the talk is not waiting for a document");
    TRACE("NET_CREATE_DOC\n");
    if (CarriesMore(packet))
        return Drop("NET_CREATE_DOC", "bytes after its text");
    CString name(packet.Text());
    if (!IsPeerName(name.View()))
        return Drop("NET_CREATE_DOC", "not a document name");
    // "notes" becomes "\notes", so AfterLastBackslash finds a backslash in either form of the
    // name.
    if (name.Find('\\') < 0)
        name = "\\" + name;
    // Byte 8 holds the connection id that the talk and the document take on here; the header's id
    // only goes back in the answer.
    const BYTE ownCnid = packet.U8At(8);
    const BYTE headerCnid = packet.Cnid();
    const CString remote = talk->GetRemoteName();
    CNetAppServices& app = talk->GetStation().App();
    talk->SetJoinStep(JoinStep::none);

    CVornDoc* document = nullptr;
    // An unusable id is not put to the user; document stays null and the peer is sent a refusal.
    if (!IsJoinCnid(ownCnid)) {
        TRACE("NET_CREATE_DOC : connection id %d refused\n", ownCnid);
    } else {
        const TalkGuard alive(talk);
        const int answer = app.MessageBox(
            (remote + " offers to share " + AfterLastBackslash(name) + " with this station").Std(),
            MB_OKCANCEL);
        // The guard is asked before the document is created, so none is made for a link that has
        // gone, and again afterwards, since the creation itself may take time in which the talk
        // closes.
        if (answer == IDOK && alive.IsAlive())
            document = app.CreateDocumentForPeer();
        if (!alive.IsAlive())
            return 0;
    }
    talk->SetCnid(ownCnid);
    talk->SetReady(TRUE);
    std::vector<BYTE> answer(10, 0);
    InitPacketHeader(answer, static_cast<WORD>(answer.size()), NET_ANS_CREATE_DOC, headerCnid);
    answer[8] = document ? 1 : 0;
    const TalkGuard alive(talk);
    const BOOL sent = talk->SendData(answer.data(), static_cast<UINT>(answer.size()));
    // A refusal is sent first and the talk dropped after it. The document is tied to the talk only
    // when the acceptance went out and the talk outlived the sending.
    if (!sent || !document || !alive.IsAlive())
        return 0;
    // From here the talk belongs to the document: it leaves the pending list, joins the document's
    // talk list and is marked as the parent, the way to the station the document came from.
    TakeOffPending(talk);
    const CString docName = AfterLastBackslash(name);
    talk->SetDocName(docName);
    talk->SetDocument(document);
    talk->SetParent(TRUE);
    document->GetNetDoc().GetTalkList().AddTail(talk);
    document->SetRemoteDocName(docName);
    document->NetSetParentTalk(ownCnid, talk);
    return 1;
}

int CTalkHandlers::OnNetAnsCreateDoc(CTalk* talk, const NetPacketReader& packet) {
    if (!IsPendingIn(talk, JoinStep::awaitCreateAnswer) || !talk->HasDocument())
        return Drop("NET_ANS_CREATE_DOC", "no NET_CREATE_DOC waits for it");
    TRACE("NET_ANS_CREATE_DOC\n");
    if (CarriesMore(packet))
        return Drop("NET_ANS_CREATE_DOC", "bytes after its fields");
    if (packet.U8At(8) != 1)
        return 0; // the close path frees its id
    // The requester has accepted, so the talk leaves the pending list for the document's talk list
    // before the document attaches it.
    TakeOffPending(talk);
    talk->SetJoinStep(JoinStep::none);
    CVornDoc* document = talk->GetDocument();
    document->GetNetDoc().GetTalkList().AddTail(talk);
    talk->SetReady(TRUE);
    const TalkGuard alive(talk);
    // The guard is read after NetAttachTalk has run, so a talk closed while being attached also
    // answers 0.
    return document->NetAttachTalk(talk) && alive.IsAlive() ? 1 : 0;
}

// --- Admission -------------------------------------------------------------------------------

bool CTalkHandlers::IsCnidBehindTalk(CTalk* talk, BYTE cnid) {
    return talk->IsCnidBehind(cnid);
}

// Takes a user name for the participant list or a request to bring in another station; other types
// are ignored. The talk must have a document.
void CTalkHandlers::OnOwnerRequest(CTalk* talk, const NetPacketReader& packet) {
    CVornDoc* document = talk->GetDocument();
    const BYTE requestCnid = packet.Cnid();
    if (CarriesMore(packet)) {
        CloseTalk(talk, talk->GetHandle(), "owner request : bytes after its text");
        return;
    }
    if (packet.Type() == NET_USER_NAME) {
        const CString userName(packet.Text());
        if (!IsPeerName(userName.View())) {
            CloseTalk(talk, talk->GetHandle(), "NET_USER_NAME : not a user name");
            return;
        }
        document->NetAddParticipant(requestCnid, userName);
        return;
    }
    NodeText names;
    // The type is tested first, so that TakeNodeText parses, and possibly closes the talk over,
    // nothing but a NET_REQ_NODE.
    if (packet.Type() != NET_REQ_NODE || !TakeNodeText(*this, talk, packet, "NET_REQ_NODE", names))
        return;
    const CString title = document->GetTitle();
    const TalkGuard alive(talk);
    const int answer = talk->GetStation().App().MessageBox(
        (names.station + " requests creating " + title + " on " + names.newStation).Std(),
        MB_OKCANCEL);
    if (!alive.IsAlive())
        return;
    BYTE id = answer == IDOK ? document->RequestJoin(names.newStation) : 0;
    // The answer carries either a usable id or 0, which OnAddressedAnswer shows as a rejection.
    if (!IsJoinCnid(id))
        id = 0;
    if (id) {
        // The requester makes the link to the new station itself, so from here that station is
        // reached through this talk: its route points to the talk and its id is recorded as behind
        // it.
        document->GetNetDoc().SetParticipantRoute(id, talk);
        talk->AddCnidBehind(id);
    }
    // Same form as the request, with this station's name first: "owner\flab" tells the requester
    // who answered and about which station.
    const CString reply = talk->GetLocalName() + '\f' + names.newStation;
    SendNodeAnswer(requestCnid, id, reply.c_str(), talk);
}

void CTalkHandlers::OnAddressedAnswer(CTalk* talk, const NetPacketReader& packet) {
    NodeText names;
    if (!TakeNodeText(*this, talk, packet, "NET_ANS_NODE", names))
        return;
    const BYTE id = packet.U8At(8);
    CVornDoc* document = talk->GetDocument();
    // Id 0 is a rejection. The talk is not used after the box, so no guard is needed.
    if (id == 0) {
        talk->GetStation().App().MessageBox(
            (names.station + " rejected connection to " + names.newStation).Std(), MB_OK);
        return;
    }
    // The new link is opened with the same kind as the talk that brought the answer, and only TCP
    // and NetDDE talks qualify. Otherwise the answer is traced and ignored, and the talk stays
    // open.
    const WORD kind = talk->GetKind();
    if (!IsJoinCnid(id) || (kind != TalkKindTcp && kind != TalkKindNetDde)) {
        TRACE("NET_ANS_NODE : connection id %d refused\n", id);
        return;
    }
    document->NetConnect(id, kind, "\\\\" + names.newStation);
}
