// Stand-ins for members that other work builds: the packet builders (their byte layouts, so
// that the tool commands can be followed on the network part), the network and change
// brackets and grouping selected ink.
#include "document/DocumentPacket.h"
#include "document/VornDoc.h"

#include <array>

namespace {

template <std::size_t Size>
void Broadcast(CNetDoc& net, WORD type, std::array<BYTE, Size>& packet) {
    InitPacketHeader(packet, static_cast<WORD>(Size), type, net.GetCnid());
    net.BroadcastPacket(nullptr, packet.data(), static_cast<DWORD>(Size));
}

} // namespace

void CVornDoc::SendCommandPacket(UINT commandId) {
    if (m_replaying)
        return;
    std::array<BYTE, 10> packet{};
    LittleEndianWriter(packet).PutU16At(8, static_cast<WORD>(commandId));
    Broadcast(*m_netDoc, 28, packet);
}

void CVornDoc::SendPenPacket(COLORREF colour, std::int16_t width) {
    std::array<BYTE, 14> packet{};
    LittleEndianWriter writer(packet);
    writer.PutU32At(8, colour);
    writer.PutU16At(12, static_cast<WORD>(width));
    Broadcast(*m_netDoc, 52, packet);
}

void CVornDoc::SendMediaToolPacket(BYTE flags, WORD width, WORD height, WORD tool) {
    std::array<BYTE, 16> packet{};
    LittleEndianWriter writer(packet);
    writer.PutU8At(8, flags);
    writer.PutU16At(10, width);
    writer.PutU16At(12, height);
    writer.PutU16At(14, tool);
    Broadcast(*m_netDoc, 53, packet);
}

BOOL CVornDoc::NetHasPen() {
    return TRUE;
}

void CVornDoc::BeginChange() {}

void CVornDoc::EndChange() {}

void CVornDoc::GroupSelectedInk() {}
