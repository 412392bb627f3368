// A talk for the relay benchmarks.
#pragma once

#include "net/Talk.h"

#include <cstring>

// A child talk that takes packets as a transport's send buffer would, without keeping them.
class CountingTalk final : public CTalk {
public:
    explicit CountingTalk(CNetStation& station) : CTalk(station, TalkKindTcp) {}
    BOOL Connect(const CString&) override { return FALSE; }
    CString GetPeerName(const CString& address) override { return address; }
    int Disconnect() override { return 0; }
    CString GetLocalName() override { return {}; }
    CString GetDescription(DWORD) override { return {}; }
    DWORD GetHandle() override { return 0; }
    BOOL AcceptPeer(const CString&) override { return FALSE; }
    BOOL SendData(const void* packet, UINT length) override {
        std::memcpy(m_buffer, packet, length);
        StampSequence(m_buffer, length);
        return TRUE;
    }
    void SetHandle(DWORD) override {}
    DWORD GetLinkId() override { return 0; }
    BOOL IsIncomingHandle(UINT, DWORD) override { return FALSE; }
    BOOL IsOutgoingHandle(UINT, DWORD) override { return FALSE; }

private:
    BYTE m_buffer[256];
};
