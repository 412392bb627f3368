// Talk handlers for tests: every call recorded in order with its talk and packet type, each
// answer scripted, and a step that may run inside a handler as a box's modal loop would (to
// close talks under it). The close path records its call and then closes as the program's
// does, deleting the talk once.
#pragma once

#include "net/TalkHandlers.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

class CRecordingTalkHandlers final : public CTalkHandlers {
public:
    struct Call {
        std::string name;
        CTalk* talk;
        WORD type; // the packet's type; 0 for calls without a packet
        BYTE cnid; // the packet's header cnid, or the cnid argument
    };

    // The talk's own cnid, and those a test lists in cnidsBehind for it.
    bool IsCnidBehindTalk(CTalk* talk, BYTE cnid) override;
    int OnNetConnect(TalkRef& ref, const NetPacketReader& packet) override;
    int OnNetAnsConnect(TalkRef& ref, const NetPacketReader& packet) override;
    int OnNetCreateDoc(CTalk* talk, const NetPacketReader& packet) override;
    int OnNetAnsCreateDoc(CTalk* talk, const NetPacketReader& packet) override;
    int OnNetOpenDoc(CTalk* talk, const NetPacketReader& packet) override;
    int OnNetAnsOpenDoc(CTalk* talk, const NetPacketReader& packet) override;
    void OnOwnerRequest(CTalk* talk, const NetPacketReader& packet) override;
    void OnAddressedAnswer(CTalk* talk, const NetPacketReader& packet) override;
    void OnPenRequest(CTalk* talk, BYTE cnid) override;
    void OnPenRelease(CTalk* talk, BYTE cnid) override;
    void OnPenGranted(CTalk* talk, const NetPacketReader& packet) override;
    int OnTransferPacket(CTalk* talk, const NetPacketReader& packet) override;
    int OnExchangePacket(CTalk* talk, const NetPacketReader& packet) override;
    void ApplyDocumentPacket(CVornDoc& document, const NetPacketReader& packet,
                             CTalk* talk) override;
    void CloseTalk(CTalk* talk, DWORD handle, const char* reason) override;
    // Recorded with the talk found (null when none), then as the program's.
    void DisconnectHandler(CNetStation& station, UINT kind, DWORD handle) override;

    // The names of the calls, in order.
    std::vector<std::string> Names() const;
    // How many calls had this name.
    int Count(const std::string& name) const;

    std::vector<Call> calls;
    // The reasons of the CloseTalk calls, in order.
    std::vector<std::string> closeReasons;
    std::map<const CTalk*, std::vector<BYTE>> cnidsBehind;
    // Answers of the handlers that answer, by name; 1 when not scripted.
    std::map<std::string, int> answers;
    // Runs inside the handler of that name, after the call is recorded (the talk as given).
    std::map<std::string, std::function<void(CTalk*)>> during;

private:
    int Record(const char* name, CTalk* talk, WORD type, BYTE cnid);
};
