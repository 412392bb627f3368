/*
 * Builds outgoing packets as byte vectors and hands them to the talk's SendData. The typed senders
 * choose a packet type and a header cnid, then go through NewPacket, which checks the size and
 * writes the header, and end in Send. An empty vector marks a refusal along that path: NewPacket
 * returns it for a size over the limit, the filling steps skip it and Send turns it into FALSE.
 * SendTalkPacket stands apart: it joins bytes the caller has laid out, header included, and checks
 * no size itself.
 */
#include "net/TalkSenders.h"

#include "document/DocumentPacket.h"
#include "document/VornDoc.h"
#include "net/NetPacket.h"
#include "net/Talk.h"
#include "net/TimerWheel.h"
#include "platform/Diagnostics.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace {

BYTE OwnCnid(const CTalk* talk) {
    const CVornDoc* document = talk->GetDocument();
    return document ? const_cast<CVornDoc*>(document)->GetNetDoc().GetCnid() : 0;
}

// A zero-filled packet of size bytes with its header written; empty when it would be too long.
std::vector<BYTE> NewPacket(std::size_t size, WORD type, BYTE cnid) {
    // Checked before the size is narrowed to a WORD for the header.
    if (size > MaxNetPacketLength) {
        TRACE("Packet %d too long to send : %zu bytes\n", type, size);
        return {};
    }
    std::vector<BYTE> packet(size, 0);
    InitPacketHeader(packet, static_cast<WORD>(size), type, cnid);
    return packet;
}

BOOL Send(CTalk* talk, const std::vector<BYTE>& packet) {
    if (packet.empty())
        return FALSE;
    return talk->SendData(packet.data(), static_cast<UINT>(packet.size()));
}

// A packet whose text starts at offset and ends it: offset + text + NUL; byte 8 value when
// the text starts at 10.
std::vector<BYTE> TextPacket(WORD type, BYTE cnid, std::size_t offset, std::string_view text) {
    // The extra byte is the closing NUL: "DBG" at offset 10 makes a packet of 14 bytes, with the
    // text in 10 to 12 and the NUL in 13.
    std::vector<BYTE> packet = NewPacket(offset + text.size() + 1, type, cnid);
    if (!packet.empty())
        LittleEndianWriter(packet).PutTextAt(offset, text);
    return packet;
}

BOOL SendTextPacket(CTalk* talk, WORD type, BYTE cnid, BYTE value8, std::string_view text) {
    std::vector<BYTE> packet = TextPacket(type, cnid, NetPacketReader::TextOffset(type), text);
    // value8 is dropped for types whose text starts elsewhere; in NET_CONNECT, for one, byte 8
    // belongs to the link id.
    if (!packet.empty() && NetPacketReader::TextOffset(type) == 10)
        packet[8] = value8;
    return Send(talk, packet);
}

} // namespace

// The length field inside header must already count both parts, since SendData compares it with
// the total. Either pointer may be null when its size is 0, because the copy is then skipped.
BOOL SendTalkPacket(CTalk* talk, const void* header, std::size_t headerSize, const void* data,
                    std::size_t dataSize) {
    std::vector<BYTE> packet(headerSize + dataSize);
    if (headerSize)
        std::memcpy(packet.data(), header, headerSize);
    if (dataSize)
        std::memcpy(packet.data() + headerSize, data, dataSize);
    return talk->SendData(packet.data(), static_cast<UINT>(packet.size()));
}

BOOL SendNetDebug(CTalk* talk, std::size_t textLength) {
    std::string text = "DBG";
    // A textLength of 10 gives "DBG" and seven dots; anything below 3 still sends the whole "DBG".
    if (textLength > text.size())
        text.append(textLength - text.size(), '.');
    return SendTextPacket(talk, NET_DEBUG, OwnCnid(talk), 0, text);
}

BOOL SendNetConnect(CTalk* talk) {
    const CString name = talk->GetLocalName();
    std::vector<BYTE> packet = TextPacket(NET_CONNECT, OwnCnid(talk), 12, name.View());
    if (!packet.empty())
        LittleEndianWriter(packet).PutU32At(8, talk->GetLinkId());
    // Set before the send, because afterwards the talk may no longer exist to be written to. The
    // timer below is armed even if the send failed, as long as the talk survived it.
    talk->SetJoinStep(JoinStep::awaitConnect);
    const TalkGuard alive(talk);
    Send(talk, packet);
    if (alive.IsAlive()) // a failed send can close the talk
        CTimerWheel::Current().SetTimer(talk, TalkAnswerTimer, TalkAnswerTimeoutMs, nullptr);
    return 0;
}

BOOL SendDocRequest(CTalk* talk, const CString& name, WORD type) {
    // name is ignored for this type; the text comes from the talk itself.
    if (type == NET_CREATE_DOC)
        return SendTextPacket(talk, type, OwnCnid(talk), talk->GetCnid(),
                              talk->GetDocName().View());
    if (type == NET_OPEN_DOC)
        return SendTextPacket(talk, type, 0, talk->GetCnid(), name.View());
    ASSERT(false);
    return FALSE;
}

BOOL SendFileBegin(CTalk* talk) {
    return SendHeaderPacket(NET_FILE_BEGIN, OwnCnid(talk), talk);
}

BOOL SendHeaderPacket(WORD type, BYTE cnid, CTalk* talk) {
    return Send(talk, NewPacket(NetPacketHeaderSize, type, cnid));
}

BOOL SendChunkPacket(WORD type, std::size_t length, const void* data, BYTE value, CTalk* talk) {
    std::vector<BYTE> packet = NewPacket(ChunkDataOffset + length, type, OwnCnid(talk));
    if (packet.empty())
        return FALSE;
    LittleEndianWriter writer(packet);
    writer.PutU8At(8, value);
    // Counts the data alone, while the length in the header counts the whole packet. The cast
    // follows NewPacket's size check.
    writer.PutU16At(ChunkLengthOffset, static_cast<WORD>(length));
    if (length)
        writer.PutBytesAt(ChunkDataOffset, {static_cast<const BYTE*>(data), length});
    return Send(talk, packet);
}

BOOL SendPenRequest(CTalk* talk) {
    return SendHeaderPacket(NET_REQ_PEN, OwnCnid(talk), talk);
}

BOOL SendPenRelease(CTalk* talk) {
    return SendHeaderPacket(NET_FREE_PEN, OwnCnid(talk), talk);
}

BOOL SendNotify(BYTE cnid, CTalk* talk) {
    return SendHeaderPacket(NET_NOTIFY, cnid, talk);
}

BOOL SendUserName(BYTE cnid, const CString& userName, CTalk* talk) {
    return SendTextPacket(talk, NET_USER_NAME, cnid, 0, userName.View());
}

BOOL SendNodeRequest(const char* text, CTalk* talk) {
    // A null pointer must not reach the string_view parameter, which would read through it to find
    // the length.
    if (!text)
        return 0;
    return SendTextPacket(talk, NET_REQ_NODE, OwnCnid(talk), 0, text);
}

BOOL SendNodeAnswer(BYTE requestCnid, BYTE newCnid, const char* text, CTalk* talk) {
    if (!text)
        return 0;
    return SendTextPacket(talk, NET_ANS_NODE, requestCnid, newCnid, text);
}

BOOL SendDelCnid(const CString& userName, CTalk* talk) {
    return SendTextPacket(talk, NET_DEL_CNID, OwnCnid(talk), 0, userName.View());
}

BOOL SendDelCnidFor(BYTE cnid, const CString& userName, CTalk* talk) {
    return SendTextPacket(talk, NET_DEL_CNID, cnid, 0, userName.View());
}
