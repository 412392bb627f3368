// The network part's side of joining and admission: the reactions to a talk that opened, timed
// out or was answered, the start of the transfer, the end of a copy's join, and the ids that
// the participant table hands out.
#include "document/VornDoc.h"
#include "net/Joining.h"
#include "net/NetAppServices.h"
#include "net/NetDocPart.h"
#include "net/NetPacket.h"
#include "net/NetStation.h"
#include "net/Talk.h"
#include "net/TalkSenders.h"
#include "platform/Diagnostics.h"

void CNetDocPart::OnTalkConnected(CTalk* talk) {
    SetStatusText(("Connected to : " + talk->GetRemoteName()).Std());
    SendNetConnect(talk);
}

void CNetDocPart::OnTalkTimeout(UINT id, CTalk* talk) {
    if (id != TalkLinkTimer && id != TalkAnswerTimer)
        return;
    // The name first: the talk goes below. A failed attempt is not counted as a connection.
    const CString host = AfterLastBackslash(talk->GetRemoteName());
    SetStatusText(("Connect : Can't connect to " + host).Std());
    DetachTalk(talk); // frees its id
    delete talk;
    ShowNetError("Connection failed");
}

void CNetDocPart::OnConnectAnswer(CTalk* talk, BOOL ok) {
    const CString text = "Create : " + talk->GetDocName();
    if (!ok) {
        ShowNetError((text + "failed !").Std());
        return;
    }
    SetStatusText((text + " on " + talk->GetRemoteName()).Std());
    talk->SetJoinStep(JoinStep::awaitCreateAnswer);
    SendDocRequest(talk, CString(), NET_CREATE_DOC);
}

BOOL CNetDocPart::OnDocumentLoaded() {
    SetPenFree();
    SetActive(TRUE, 0);
    CNetAppServices& app = m_station.App();
    InitNetUserName(app);
    const CString userName = app.RequireUserName();
    if (!m_parentTalk)
        return FALSE;
    return SendUserName(m_ownCnid, userName, m_parentTalk);
}

BYTE CNetDocPart::AddNode(const CString& name) {
    if (m_parentTalk) {
        const CString text = m_parentTalk->GetLocalName() + '\f' + name;
        SendNodeRequest(text.c_str(), m_parentTalk);
        return JoinPending;
    }
    return m_nodes.Allocate(name);
}

void CNetDocPart::AddParticipant(BYTE cnid, const CString& userName) {
    if (!m_nodes.SetUserName(cnid, userName))
        TRACE("NET_USER_NAME : connection id %d unknown\n", cnid);
}

void CNetDocPart::SetParticipantRoute(BYTE cnid, CTalk* talk) {
    m_nodes.SetRoute(cnid, talk);
}

void CNetDocPart::ReleaseJoinId(BYTE cnid) {
    if (!IsJoinCnid(cnid))
        return;
    if (m_parentTalk) {
        // The owner keeps the id: it learns that the station it was meant for is not coming.
        SendDelCnidFor(cnid, m_station.App().GetUserName(), m_parentTalk);
        return;
    }
    m_nodes.Remove(cnid);
}
