#include "document/DocumentPacket.h"

#include "platform/Diagnostics.h"

#include <algorithm>

BYTE LittleEndianReader::OutOfBounds() {
    ASSERT(false);
    return 0;
}

std::span<const BYTE> LittleEndianReader::BytesAt(std::size_t offset, std::size_t size) const {
    if (!Has(offset, size)) {
        ASSERT(false);
        return {};
    }
    return m_bytes.subspan(offset, size);
}

bool LittleEndianWriter::Fits(std::size_t offset, std::size_t size) const {
    const bool fits = offset <= m_bytes.size() && size <= m_bytes.size() - offset;
    ASSERT(fits);
    return fits;
}

void LittleEndianWriter::PutU8At(std::size_t offset, BYTE value) {
    if (Fits(offset, 1))
        m_bytes[offset] = value;
}

void LittleEndianWriter::PutU16At(std::size_t offset, WORD value) {
    if (!Fits(offset, 2))
        return;
    m_bytes[offset] = static_cast<BYTE>(value);
    m_bytes[offset + 1] = static_cast<BYTE>(value >> 8);
}

void LittleEndianWriter::PutU32At(std::size_t offset, DWORD value) {
    if (!Fits(offset, 4))
        return;
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

void LittleEndianWriter::PutBytesAt(std::size_t offset, std::span<const BYTE> bytes) {
    if (Fits(offset, bytes.size()))
        std::copy(bytes.begin(), bytes.end(),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void LittleEndianWriter::PutTextAt(std::size_t offset, std::string_view text) {
    if (!Fits(offset, text.size() + 1))
        return;
    std::copy(text.begin(), text.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    m_bytes[offset + text.size()] = 0;
}

void InitPacketHeader(std::span<BYTE> packet, WORD length, WORD type, BYTE cnid) {
    if (packet.size() < NetPacketHeaderSize) {
        ASSERT(false);
        return;
    }
    LittleEndianWriter writer(packet);
    writer.PutU16At(PacketTypeOffset, type);
    writer.PutU16At(PacketLengthOffset, length);
    writer.PutU8At(PacketCnidOffset, cnid);
}

bool ReadPacketHeader(std::span<const BYTE> bytes, NetPacketHeader& header) {
    if (bytes.size() < NetPacketHeaderSize)
        return false;
    const LittleEndianReader reader(bytes);
    header.type = reader.U16At(PacketTypeOffset);
    header.length = reader.U16At(PacketLengthOffset);
    header.sequence = reader.U16At(PacketSequenceOffset);
    header.cnid = reader.U8At(PacketCnidOffset);
    return true;
}

PacketCheck CheckPacketFraming(std::span<const BYTE> bytes) {
    NetPacketHeader header;
    if (!ReadPacketHeader(bytes, header))
        return PacketCheck::Refuse("shorter than a header");
    return CheckPacketFraming(header, bytes.size());
}

PacketCheck CheckPacketFraming(const NetPacketHeader& header, std::size_t received) {
    if (received < NetPacketHeaderSize)
        return PacketCheck::Refuse("shorter than a header");
    if (header.length < NetPacketHeaderSize || header.length > MaxNetPacketLength)
        return PacketCheck::Refuse("length field out of range");
    if (header.length != received)
        return PacketCheck::Refuse("length field differs from the bytes received");
    return PacketCheck::Accept();
}

bool IsDocumentPacket(std::span<const BYTE> bytes) {
    NetPacketHeader header;
    return ReadPacketHeader(bytes, header) && IsDocumentPacketType(header.type);
}

namespace {

// A count at offset: the packet is long enough to hold it, and the length is base plus count
// times unit.
PacketCheck CheckCounted(const LittleEndianReader& reader, std::size_t countOffset,
                         std::size_t base, std::size_t unit) {
    if (!reader.Has(countOffset, 2))
        return PacketCheck::Refuse("too short for its count");
    if (reader.Size() != base + unit * reader.U16At(countOffset))
        return PacketCheck::Refuse("length differs from its count");
    return PacketCheck::Accept();
}

PacketCheck CheckSize(const LittleEndianReader& reader, std::size_t size) {
    return reader.Size() == size ? PacketCheck::Accept()
                                 : PacketCheck::Refuse("wrong size for its type");
}

// Find and replace: +14 the find string with its NUL, then the replace string ending with the
// packet's last byte, a NUL, and no NUL before it.
PacketCheck CheckFindStrings(const LittleEndianReader& reader, WORD type) {
    constexpr std::size_t findOffset = 14;
    const std::span<const BYTE> bytes = reader.Bytes();
    if (bytes.size() < findOffset + 2)
        return PacketCheck::Refuse("too short for its strings");
    const auto findEnd = std::find(bytes.begin() + findOffset, bytes.end(), BYTE{0});
    if (findEnd == bytes.end() || findEnd + 1 == bytes.end())
        return PacketCheck::Refuse("find string without its NUL");
    const auto replaceEnd = std::find(findEnd + 1, bytes.end(), BYTE{0});
    if (replaceEnd + 1 != bytes.end())
        return PacketCheck::Refuse("replace string does not end with the packet");
    if (type == 40 && replaceEnd != findEnd + 1)
        return PacketCheck::Refuse("find packet with a replace string");
    return PacketCheck::Accept();
}

} // namespace

PacketCheck ValidateDocumentPacket(std::span<const BYTE> bytes) {
    NetPacketHeader header;
    if (!ReadPacketHeader(bytes, header))
        return PacketCheck::Refuse("shorter than a header");
    if (const PacketCheck framing = CheckPacketFraming(header, bytes.size()); !framing.Ok())
        return framing;
    return ValidateDocumentPacketBody(header, bytes);
}

PacketCheck ValidateDocumentPacketBody(const NetPacketHeader& header, std::span<const BYTE> bytes) {
    const LittleEndianReader reader(bytes);
    const WORD type = header.type;
    switch (type) {
    case 28:
        return CheckSize(reader, 10);
    case 29:
    case 31:
    case 34:
        if (!CheckSize(reader, 24).Ok() || reader.U16At(14) != 1)
            return PacketCheck::Refuse("pen packet without exactly one point");
        return PacketCheck::Accept();
    case 30:
    case 32:
        return CheckCounted(reader, 14, 25, 1);
    case 33:
        return CheckCounted(reader, 14, 16, 8);
    case 35:
    case 36:
    case 37:
    case 53:
        return CheckSize(reader, 16);
    case 38:
    case 39:
        return CheckSize(reader, 574);
    case 40:
    case 41:
    case 42:
        return CheckFindStrings(reader, type);
    case 43:
        return CheckSize(reader, 66);
    case 44:
        return CheckCounted(reader, 8, 22, 4);
    case 45:
        return CheckCounted(reader, 8, 11, 1);
    case 46:
        return CheckCounted(reader, 8, 10, 2);
    case 47:
    case 48:
    case 49:
    case 51:
        return CheckSize(reader, 20);
    case 50:
    case 52:
        return CheckSize(reader, 14);
    default:
        return PacketCheck::Refuse("not a document packet");
    }
}
