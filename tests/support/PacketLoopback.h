// Two documents joined as two stations would be, for tests of replays: each packet that one
// document broadcasts passes the packet check and goes at once, in order, to the other
// document's ApplyPacket. Both network parts must be recording ones; the loopback leaves them
// as it found them.
#pragma once

#include "document/DocumentPacket.h"
#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"

#include <cassert>

class PacketLoopback {
public:
    PacketLoopback(CVornDoc& a, CVornDoc& b) : m_a(NetOf(a)), m_b(NetOf(b)) {
        m_a.onBroadcast = [this, &b](CTalk*, const void* packet, DWORD length) {
            return Deliver(b, packet, length);
        };
        m_b.onBroadcast = [this, &a](CTalk*, const void* packet, DWORD length) {
            return Deliver(a, packet, length);
        };
    }
    ~PacketLoopback() {
        m_a.onBroadcast = nullptr;
        m_b.onBroadcast = nullptr;
    }
    PacketLoopback(const PacketLoopback&) = delete;
    PacketLoopback& operator=(const PacketLoopback&) = delete;

    int delivered = 0; // packets the receiving document applied
    int refused = 0;   // packets the check or the receiver refused

private:
    static CRecordingNetDoc& NetOf(CVornDoc& document) {
        auto* net = dynamic_cast<CRecordingNetDoc*>(&document.GetNetDoc());
        assert(net);
        return *net;
    }
    int Deliver(CVornDoc& to, const void* packet, DWORD length) {
        const std::span<const BYTE> bytes(static_cast<const BYTE*>(packet), length);
        if (!ValidateDocumentPacket(bytes).Ok() || !to.ApplyPacket(packet, length, nullptr)) {
            ++refused;
            return 0;
        }
        ++delivered;
        return 1;
    }

    CRecordingNetDoc& m_a;
    CRecordingNetDoc& m_b;
};
