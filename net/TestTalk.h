// A talk kind for tests: no link, every sent packet kept as the peer would receive it
// (stamped with the talk's output sequence), handles and names as a test sets them, and a
// send that fails on demand (running a step first, as a failing transport's box would).
#pragma once

#include "net/Talk.h"

#include <cstdint>
#include <functional>
#include <vector>

class CTestTalk final : public CTalk {
public:
    // kind: TalkKindTcp by default; TalkKindNetDde for the network-DDE hand-over.
    explicit CTestTalk(CNetStation& station, WORD kind = TalkKindTcp) : CTalk(station, kind) {}

    BOOL Connect(const CString& address) override;
    CString GetPeerName(const CString& address) override { return address; }
    int Disconnect() override;
    CString GetLocalName() override { return localName; }
    CString GetDescription(DWORD) override { return "test link"; }
    DWORD GetHandle() override { return handle; }
    BOOL AcceptPeer(const CString&) override { return acceptAnswer; }
    BOOL SendData(const void* packet, UINT length) override;
    void SetHandle(DWORD value) override { handle = value; }
    DWORD GetLinkId() override { return linkId; }
    BOOL IsIncomingHandle(UINT kind, DWORD value) override {
        return kind == GetKind() && value == handle;
    }
    BOOL IsOutgoingHandle(UINT kind, DWORD value) override {
        return kind == GetKind() && value == outgoingHandle;
    }

    // Sent packets, as stamped.
    std::vector<std::vector<std::uint8_t>> sent;
    // Runs at every send before the packet is taken (it may delete talks, this one included:
    // then nothing more is done).
    std::function<void(const void* packet, UINT length)> onSend;
    BOOL sendAnswer = TRUE;
    BOOL connectAnswer = TRUE;
    BOOL acceptAnswer = TRUE;
    int disconnects = 0;
    DWORD handle = 0;
    DWORD outgoingHandle = 0;
    DWORD linkId = 0;
    CString localName = "station";
};
