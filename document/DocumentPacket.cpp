/*
 * Builds and checks packets as flat byte ranges, one field at a time, so neither struct padding
 * nor the machine's byte order reaches the wire. A builder sizes its buffer, has the header
 * written and then puts its fields by offset; a received packet takes the opposite path, from
 * header to framing to the body rules of its type. Each check hands back a PacketCheck, and the
 * first one refused ends the run with its reason. Sizes are tested before the fields they cover
 * are read, because the reader asserts on an offset outside its range.
 */
#include "document/DocumentPacket.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <initializer_list>
#include <iterator>

// The one failure path of the inline field readers; its zero byte widens to the WORD or DWORD they
// return.
BYTE LittleEndianReader::OutOfBounds() {
    ASSERT(false);
    return 0;
}

// The result is a view into the packet, not a copy, so it lasts only as long as the packet's bytes
// do.
std::span<const BYTE> LittleEndianReader::BytesAt(std::size_t offset, std::size_t size) const {
    if (!Has(offset, size)) {
        ASSERT(false);
        return {};
    }
    return m_bytes.subspan(offset, size);
}

bool LittleEndianWriter::Fits(std::size_t offset, std::size_t size) const {
    // The offset is tested first because the subtraction would wrap if it lay past the end. With
    // 10 bytes, offset 8 and size 4, 4 is compared with the 2 left and the field does not fit;
    // summing offset and size instead could overflow.
    const bool fits = offset <= m_bytes.size() && size <= m_bytes.size() - offset;
    ASSERT(fits);
    return fits;
}

void LittleEndianWriter::PutU8At(std::size_t offset, BYTE value) {
    if (Fits(offset, 1))
        m_bytes[offset] = value;
}

void LittleEndianWriter::PutU16At(std::size_t offset, WORD value) {
    // Both bytes are tested together, so a field at the edge is left out whole, never half
    // written.
    if (!Fits(offset, 2))
        return;
    // The cast keeps the low byte: 0x1234 is stored as 0x34, then 0x12.
    m_bytes[offset] = static_cast<BYTE>(value);
    m_bytes[offset + 1] = static_cast<BYTE>(value >> 8);
}

void LittleEndianWriter::PutU32At(std::size_t offset, DWORD value) {
    if (!Fits(offset, 4))
        return;
    for (int i = 0; i < 4; ++i)
        m_bytes[offset + i] = static_cast<BYTE>(value >> (8 * i));
}

// An empty range fits even at the very end of the buffer and writes nothing.
void LittleEndianWriter::PutBytesAt(std::size_t offset, std::span<const BYTE> bytes) {
    if (Fits(offset, bytes.size()))
        std::copy(bytes.begin(), bytes.end(),
                  m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
}

void LittleEndianWriter::PutTextAt(std::size_t offset, std::string_view text) {
    // The extra byte is the NUL's. A text that would fit only without it is not written at all, so
    // no unterminated string is left behind.
    if (!Fits(offset, text.size() + 1))
        return;
    std::copy(text.begin(), text.end(), m_bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    m_bytes[offset + text.size()] = 0;
}

// The length is stored as passed, not taken from the packet's size; the receiving side refuses a
// packet where the two differ.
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

// On false the header keeps what it held before, so callers must not use it then.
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
    // Equality with the received size would not be enough: a 40000-byte packet that states 40000
    // agrees with itself but is longer than a transport carries.
    if (header.length < NetPacketHeaderSize || header.length > MaxNetPacketLength)
        return PacketCheck::Refuse("length field out of range");
    if (header.length != received)
        return PacketCheck::Refuse("length field differs from the bytes received");
    return PacketCheck::Accept();
}

// Only the type is looked at, so true says nothing about the length or the body.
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
    // Surplus bytes are refused just as missing ones are. With base 22, unit 4 and a count of 3
    // the packet must be exactly 34 bytes; a count of 0 passes when the size equals the base.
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
    constexpr std::size_t findOffset = FindStringsOffset;
    const std::span<const BYTE> bytes = reader.Bytes();
    // Two empty strings still need their two NULs, so 16 bytes is the least. This also keeps the
    // start of the search below inside the packet.
    if (bytes.size() < findOffset + 2)
        return PacketCheck::Refuse("too short for its strings");
    const auto findEnd = std::find(bytes.begin() + findOffset, bytes.end(), BYTE{0});
    if (findEnd == bytes.end() || findEnd + 1 == bytes.end())
        return PacketCheck::Refuse("find string without its NUL");
    const auto replaceEnd = std::find(findEnd + 1, bytes.end(), BYTE{0});
    if (replaceEnd + 1 != bytes.end())
        return PacketCheck::Refuse("replace string does not end with the packet");
    // A find packet still carries the NUL of an empty replace string: searching for "ab" takes 14
    // + 3 + 1 = 18 bytes.
    if (type == 40 && replaceEnd != findEnd + 1)
        return PacketCheck::Refuse("find packet with a replace string");
    return PacketCheck::Accept();
}

// The field at offset (a word) is one of values.
PacketCheck CheckWordIn(const LittleEndianReader& reader, std::size_t offset,
                        std::initializer_list<WORD> values, const char* refusal) {
    // The caller must have made sure that the word lies inside the packet. The values are a set,
    // not a range: {1, 2, 4, 8} refuses 3.
    const WORD value = reader.U16At(offset);
    return std::find(values.begin(), values.end(), value) != values.end()
               ? PacketCheck::Accept()
               : PacketCheck::Refuse(refusal);
}

// A fixed size, then one field in range.
PacketCheck CheckSizeAndWord(const LittleEndianReader& reader, std::size_t size, std::size_t offset,
                             std::initializer_list<WORD> values, const char* refusal) {
    if (PacketCheck check = CheckSize(reader, size); !check.Ok())
        return check;
    return CheckWordIn(reader, offset, values, refusal);
}

PacketCheck CheckCommand(const LittleEndianReader& reader) {
    // Ten bytes are the header and the command id at +8, with nothing after it.
    if (PacketCheck check = CheckSize(reader, 10); !check.Ok())
        return check;
    return IsReplayedCommand(reader.U16At(8)) ? PacketCheck::Accept()
                                              : PacketCheck::Refuse("command that is not replayed");
}

PacketCheck CheckPen(const LittleEndianReader& reader) {
    if (PacketCheck check = CheckSize(reader, 14); !check.Ok())
        return check;
    // The width is signed on the wire: 0xFFFF has to become -1 to match the colour-only value.
    // Zero and other negative widths are refused.
    const auto width = static_cast<std::int16_t>(reader.U16At(12));
    return width == PenWidthColourOnly || (width >= MinPenWidth && width <= MaxPenWidth)
               ? PacketCheck::Accept()
               : PacketCheck::Refuse("pen width out of range");
}

// The ids, sorted.
constexpr WORD kReplayedCommands[] = {
    32784, // Zoom in
    32785, // Zoom out
    32790, // Brush
    32792, // Rectangle
    32793, // Ellipse
    32794, // Eraser
    32795, // Line
    32800, // Delete
    32808, // Next page
    32809, // Previous page
    32828, // Break
    32829, // Join
    32830, // Pen
    32842, // Immediate recognition
    32844, // Word grouping
    32845, // Show remote view
    32849, // Correct word
    32850, // Show guides
    32855, // Find Prev
    32856, // Find Next
    32864, // Enlarge Font
    32865, // Reduce Font
    32869, // Bold
    32870, // Italic
    32871, // Strikethrough
    32872, // Underline
    32874, // Select
    32875, // Remote writing
    32876, // Left
    32877, // Right
    32878, // Center
    32879, // Format Painter
    57635, // Cut
    57637, // Paste
    57643, // Undo
};
// The binary search below relies on this order; an id added in the wrong place stops the build
// instead of going unfound.
static_assert(std::is_sorted(std::begin(kReplayedCommands), std::end(kReplayedCommands)));

} // namespace

bool IsReplayedCommand(WORD id) {
    return std::binary_search(std::begin(kReplayedCommands), std::end(kReplayedCommands), id);
}

// The header is parsed once here and handed on, so the framing and body checks judge the same
// values.
PacketCheck ValidateDocumentPacket(std::span<const BYTE> bytes) {
    NetPacketHeader header;
    if (!ReadPacketHeader(bytes, header))
        return PacketCheck::Refuse("shorter than a header");
    if (const PacketCheck framing = CheckPacketFraming(header, bytes.size()); !framing.Ok())
        return framing;
    return ValidateDocumentPacketBody(header, bytes);
}

// Only the type is taken from the header; sizes come from the bytes themselves. Offsets and sizes
// in the cases count from the packet's start, header included.
PacketCheck ValidateDocumentPacketBody(const NetPacketHeader& header, std::span<const BYTE> bytes) {
    const LittleEndianReader reader(bytes);
    const WORD type = header.type;
    switch (type) {
    case NET_DOC_COMMAND:
        return CheckCommand(reader);
    case NET_DOC_PEN_DOWN:
    case NET_DOC_PEN_UP:
    case NET_DOC_DBLCLK:
        // The size test comes first so that the count is read only from a packet of 24 bytes, the
        // 16-byte base plus one 8-byte point.
        if (!CheckSize(reader, RawPenPacketBase + 8).Ok() || reader.U16At(PenCountOffset) != 1)
            return PacketCheck::Refuse("pen packet without exactly one point");
        return PacketCheck::Accept();
    case NET_DOC_PEN_UP_INK:
    case NET_DOC_INK:
        // The count here is of codec bytes, not points; whether they decode is not checked.
        return CheckCounted(reader, PenCountOffset, CompressedPenPacketBase, 1);
    case NET_DOC_PEN_POINTS:
        // Three points make 16 + 3 * 8 = 40 bytes.
        return CheckCounted(reader, PenCountOffset, RawPenPacketBase, 8);
    case NET_DOC_CHAR:
    case NET_DOC_KEYDOWN:
    case NET_DOC_KEYUP:
        return CheckSize(reader, 16);
    case NET_DOC_FONT:
    case NET_DOC_DEFAULT_FONT:
        return CheckSize(reader, FontPacketLength);
    case NET_DOC_FIND:
    case NET_DOC_REPLACE:
    case NET_DOC_REPLACE_ALL:
        return CheckFindStrings(reader, type);
    case NET_DOC_INK_RECTS:
        return CheckSizeAndWord(reader, 66, 10, {1, 2, 4, 8}, "timer kind out of range");
    case NET_DOC_STROKE_POINTS:
        return CheckCounted(reader, 8, 22, 4);
    case NET_DOC_RECO_TEXT:
        return CheckCounted(reader, 8, 11, 1);
    case NET_DOC_RECO_WORDS:
        return CheckCounted(reader, 8, 10, 2);
    case NET_DOC_RULER_MOVE:
    case NET_DOC_RULER_UP:
    case NET_DOC_RULER_DOWN:
        return CheckSizeAndWord(reader, 20, 8, {1, 2}, "ruler out of range");
    case NET_DOC_SCROLL:
        return CheckSizeAndWord(reader, 14, 8, {1, 2}, "scroll bar out of range");
    case NET_DOC_WORD_GUIDES:
        return CheckSize(reader, 20);
    case NET_DOC_PEN:
        return CheckPen(reader);
    case NET_DOC_MEDIA_TOOL:
        return CheckSizeAndWord(reader, 16, 14, {11, 16}, "media tool out of range");
    case NET_DOC_PASTE_CONTENTS:
        // This type has no count to compare with, so only a minimum holds: header, kind word and
        // one byte of contents. It also covers the read of the kind at +8.
        if (reader.Size() < 11)
            return PacketCheck::Refuse("paste contents without bytes");
        return CheckWordIn(reader, 8, {1, 2}, "paste contents of unknown kind");
    // Each type from 28 to 54 has a case above; one added to that range is refused here until it
    // gets its own.
    default:
        return PacketCheck::Refuse("not a document packet");
    }
}
