/*
 * Implements the application's network services on top of the lists, names and boxes that a
 * derived class supplies. A talk made by Connect waits on the pending list until the peer answers,
 * then either asks for the document the user picks or is closed by a refusal, a cancel or a
 * time-out. Closing deletes the talk, so whatever a message needs from it is copied beforehand.
 * The remaining functions walk the open documents to list titles, find one or spread a new user
 * name.
 */
#include "net/NetAppServices.h"

#include "document/NetDialogs.h"
#include "document/VornDoc.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/Talk.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"

#include <string>

CString AfterLastBackslash(const CString& name) {
    // Without a backslash ReverseFind gives -1, so Mid(0) keeps the whole name; "NET\ANN" gives 3,
    // and Mid(4) leaves "ANN".
    return name.Mid(name.ReverseFind('\\') + 1);
}

void CNetAppServices::Connect(WORD kind, const CString& host) {
    if (kind != TalkKindTcp && kind != TalkKindNetDde)
        return;
    CTalk* talk = m_makeTalk ? m_makeTalk(kind) : nullptr;
    if (!talk)
        return;
    const CString peer = talk->GetPeerName(host);
    SetStatusText(("Connect : Connecting to " + peer + "...").Std());
    if (talk->Connect(peer)) {
        // From here the pending list holds the talk, and CloseTalk is the way to end it. A talk
        // that failed to connect was never listed, so it is deleted directly below.
        GetPendingTalks().AddTail(talk);
        return;
    }
    SetStatusText(("Connect : Can't connect to " + peer).Std());
    delete talk;
    MessageBox("Connection failed", MB_OK);
}

// The pointer is dead once this returns, so callers read names from the talk before the call.
int CNetAppServices::CloseTalk(CTalk* talk) {
    DetachTalk(talk); // off the pending list, disconnected
    delete talk;
    return 1;
}

void CNetAppServices::ChooseRemoteDocument(CTalk* talk, const std::vector<CString>& names,
                                           const CString& host) {
    const CString shown = AfterLastBackslash(host);
    if (names.empty()) {
        const std::string text = "Nothing to open on " + shown.Std();
        SetStatusText(text);
        // The talk is closed before the box opens, so nothing that runs during its modal loop can
        // still find it.
        CloseTalk(talk);
        MessageBox(text, MB_OK);
        return;
    }
    // The dialog's modal loop may take the talk away: it is looked up again after.
    const TalkGuard alive(talk);
    CString chosen;
    const int answer = NetDialogs().RunRemoteDocuments(names, chosen);
    if (!alive.IsAlive())
        return;
    if (answer != IDOK) {
        SetStatusText("See you soon !");
        CloseTalk(talk);
        return;
    }
    // The step is set before the request goes out, so the peer's answer finds the talk already
    // waiting for it.
    talk->SetJoinStep(JoinStep::awaitOpen);
    SendDocRequest(talk, chosen, NET_OPEN_DOC);
    SetStatusText(("Open " + chosen + " on " + shown).Std());
}

void CNetAppServices::OnConnectTimeout(UINT id, CTalk* talk) {
    if (id != TalkLinkTimer && id != TalkAnswerTimer)
        return;
    // The name first: the close deletes the talk.
    const CString host = AfterLastBackslash(talk->GetRemoteName());
    CloseTalk(talk);
    SetStatusText(("Connect : Can't connect to " + host).Std());
    MessageBox("Connection failed", MB_OK);
}

void CNetAppServices::ReportOpenFailure(CTalk* talk) {
    const CString remote = talk->GetRemoteName();
    CloseTalk(talk);
    MessageBox(("Failed to open document on " + remote).Std(), MB_OK);
}

// Appends to titles without clearing it and counts only what it adds: with two titles already
// there and three documents, one of them a copy, it answers 2 and leaves four.
int CNetAppServices::ListOwnedDocuments(std::vector<CString>& titles) const {
    const CObList& documents = GetDocumentList();
    int count = 0;
    for (POSITION position = documents.GetHeadPosition(); position;) {
        auto* document = static_cast<CVornDoc*>(documents.GetNext(position));
        if (document->HasParentTalk())
            continue;
        titles.push_back(document->GetTitle());
        ++count;
    }
    return count;
}

// Copies of a peer's documents are searched too, and among equal titles the document opened first
// wins.
CVornDoc* CNetAppServices::FindDocumentByTitle(const CString& title) const {
    const CObList& documents = GetDocumentList();
    for (POSITION position = documents.GetHeadPosition(); position;) {
        auto* document = static_cast<CVornDoc*>(documents.GetNext(position));
        if (document->GetTitle() == title)
            return document;
    }
    return nullptr;
}

// The answer can still be empty, when the user cancels the dialog or confirms it without a name;
// nothing is stored then, and the next call asks again.
CString CNetAppServices::RequireUserName() {
    if (IsUserNameEmpty()) {
        CString name;
        if (NetDialogs().RunUserDialog(name) == IDOK && !name.IsEmpty()) {
            NetDialogs().AddUserToHistory(name);
            SetUserName(name);
        }
    }
    return GetUserName();
}

void CNetAppServices::ChangeUserName(const CString& name) {
    SetUserName(name);
    const CObList& documents = GetDocumentList();
    for (POSITION position = documents.GetHeadPosition(); position;) {
        auto* document = static_cast<CVornDoc*>(documents.GetNext(position));
        CNetDoc& net = document->GetNetDoc();
        net.SetUserName(name);
        // Only a copy has a parent talk to tell. A document owned here just gets the name in its
        // network part, and this function sends nothing for it.
        if (CTalk* parent = document->HasParentTalk() ? net.GetParentTalk() : nullptr)
            SendUserName(document->GetConnectionId(), name, parent);
    }
}
