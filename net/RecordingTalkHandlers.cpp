/*
 * Funnels the recorded handlers through Record, which logs the call, runs the step scripted for
 * its name and looks up the scripted answer. The void handlers drop that answer. CloseTalk and
 * DisconnectHandler go on to the base class after recording, so their steps run before the real
 * work, while IsCnidBehindTalk asks the base first and leaves no record.
 */
#include "net/RecordingTalkHandlers.h"

#include "net/NetPacket.h"
#include "net/Talk.h"

#include <algorithm>

int CRecordingTalkHandlers::Record(const char* name, CTalk* talk, WORD type, BYTE cnid) {
    // Logged before the step runs, so calls that the step itself sets off come later in the list.
    calls.push_back({name, talk, type, cnid});
    if (auto step = during.find(name); step != during.end() && step->second)
        step->second(talk);
    // Looked up after the step, which can therefore still set the answer of this very call.
    auto answer = answers.find(name);
    return answer == answers.end() ? 1 : answer->second;
}

bool CRecordingTalkHandlers::IsCnidBehindTalk(CTalk* talk, BYTE cnid) {
    // The lists of a test can only add ids to what the base class accepts, not take one away.
    if (CTalkHandlers::IsCnidBehindTalk(talk, cnid))
        return true;
    auto behind = cnidsBehind.find(talk);
    return behind != cnidsBehind.end() &&
           std::find(behind->second.begin(), behind->second.end(), cnid) != behind->second.end();
}

int CRecordingTalkHandlers::OnNetConnect(TalkRef& ref, const NetPacketReader& packet) {
    return Record("OnNetConnect", ref.talk, packet.Type(), packet.Cnid());
}

int CRecordingTalkHandlers::OnNetAnsConnect(TalkRef& ref, const NetPacketReader& packet) {
    return Record("OnNetAnsConnect", ref.talk, packet.Type(), packet.Cnid());
}

int CRecordingTalkHandlers::OnNetCreateDoc(CTalk* talk, const NetPacketReader& packet) {
    return Record("OnNetCreateDoc", talk, packet.Type(), packet.Cnid());
}

int CRecordingTalkHandlers::OnNetAnsCreateDoc(CTalk* talk, const NetPacketReader& packet) {
    return Record("OnNetAnsCreateDoc", talk, packet.Type(), packet.Cnid());
}

int CRecordingTalkHandlers::OnNetOpenDoc(CTalk* talk, const NetPacketReader& packet) {
    return Record("OnNetOpenDoc", talk, packet.Type(), packet.Cnid());
}

int CRecordingTalkHandlers::OnNetAnsOpenDoc(CTalk* talk, const NetPacketReader& packet) {
    return Record("OnNetAnsOpenDoc", talk, packet.Type(), packet.Cnid());
}

void CRecordingTalkHandlers::OnOwnerRequest(CTalk* talk, const NetPacketReader& packet) {
    Record("OnOwnerRequest", talk, packet.Type(), packet.Cnid());
}

void CRecordingTalkHandlers::OnAddressedAnswer(CTalk* talk, const NetPacketReader& packet) {
    Record("OnAddressedAnswer", talk, packet.Type(), packet.Cnid());
}

void CRecordingTalkHandlers::OnPenRequest(CTalk* talk, BYTE cnid) {
    // No packet reaches this handler, so the matching type is filled in to let a test check it
    // like the others.
    Record("OnPenRequest", talk, NET_REQ_PEN, cnid);
}

void CRecordingTalkHandlers::OnPenRelease(CTalk* talk, BYTE cnid) {
    Record("OnPenRelease", talk, NET_FREE_PEN, cnid);
}

void CRecordingTalkHandlers::OnPenGranted(CTalk* talk, const NetPacketReader&) {
    // The cnid is logged as 0 whatever the packet carries.
    Record("OnPenGranted", talk, NET_GIVE_PEN, 0);
}

int CRecordingTalkHandlers::OnTransferPacket(CTalk* talk, const NetPacketReader& packet) {
    // The step still runs, but a scripted answer has no effect: the result is 1.
    Record("OnTransferPacket", talk, packet.Type(), packet.Cnid());
    return 1;
}

int CRecordingTalkHandlers::OnExchangePacket(CTalk* talk, const NetPacketReader& packet) {
    Record("OnExchangePacket", talk, packet.Type(), packet.Cnid());
    return 1;
}

void CRecordingTalkHandlers::ApplyDocumentPacket(CVornDoc&, const NetPacketReader& packet,
                                                 CTalk* talk) {
    Record("ApplyDocumentPacket", talk, packet.Type(), packet.Cnid());
}

void CRecordingTalkHandlers::CloseTalk(CTalk* talk, DWORD handle, const char* reason) {
    // Stored before Record, so a step can already read the reason; a null reason becomes an empty
    // string.
    closeReasons.emplace_back(reason ? reason : "");
    // The talk must not be null, and a step must leave it alive, because the base class still
    // closes it below.
    Record("CloseTalk", talk, 0, talk->GetCnid());
    CTalkHandlers::CloseTalk(talk, handle, reason);
}

void CRecordingTalkHandlers::DisconnectHandler(CNetStation& station, UINT kind, DWORD handle) {
    // Found for the record alone: the base class gets the handle, so the pointer is not used once
    // the step has run.
    CTalk* talk = FindTalkByIncomingHandle(station, kind, handle);
    Record("DisconnectHandler", talk, 0, talk ? talk->GetCnid() : 0);
    CTalkHandlers::DisconnectHandler(station, kind, handle);
}

std::vector<std::string> CRecordingTalkHandlers::Names() const {
    std::vector<std::string> names;
    for (const Call& call : calls)
        names.push_back(call.name);
    return names;
}

int CRecordingTalkHandlers::Count(const std::string& name) const {
    // Whole names are compared, so "OnNetConnect" does not count "OnNetAnsConnect".
    return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                          [&](const Call& call) { return call.name == name; }));
}
