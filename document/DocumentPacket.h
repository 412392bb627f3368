// The head every packet between stations starts with, the little-endian field reader and
// writer that packets are built and read with, and the check of a received document packet
// (types 28 to 54) before anything relays or applies it.
//
// The header, 8 bytes: +0 word type, +2 word total length (header included), +4 word sequence
// number (stamped by the sending talk, never by a builder), +6 byte connection id of the
// sender, +7 a byte nobody writes or reads. All fields little-endian; no native struct is ever
// copied to or from the wire.
#pragma once

#include "document/PenPrompt.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr std::size_t NetPacketHeaderSize = 8;
// The longest packet a transport carries; a length field outside 8 to this is no packet.
inline constexpr std::size_t MaxNetPacketLength = 32767;

// Offsets of the header fields.
inline constexpr std::size_t PacketTypeOffset = 0;
inline constexpr std::size_t PacketLengthOffset = 2;
inline constexpr std::size_t PacketSequenceOffset = 4;
inline constexpr std::size_t PacketCnidOffset = 6;

// The document packets.
inline constexpr WORD FirstDocumentPacketType = 28;
inline constexpr WORD LastDocumentPacketType = 54;
inline constexpr WORD NET_DOC_COMMAND = 28;
inline constexpr WORD NET_DOC_PEN_DOWN = 29;
inline constexpr WORD NET_DOC_PEN_UP_INK = 30;
inline constexpr WORD NET_DOC_PEN_UP = 31;
inline constexpr WORD NET_DOC_INK = 32;
inline constexpr WORD NET_DOC_PEN_POINTS = 33;
inline constexpr WORD NET_DOC_DBLCLK = 34;
inline constexpr WORD NET_DOC_CHAR = 35;
inline constexpr WORD NET_DOC_KEYDOWN = 36;
inline constexpr WORD NET_DOC_KEYUP = 37;
inline constexpr WORD NET_DOC_FONT = 38;
inline constexpr WORD NET_DOC_DEFAULT_FONT = 39;
inline constexpr WORD NET_DOC_FIND = 40;
inline constexpr WORD NET_DOC_REPLACE = 41;
inline constexpr WORD NET_DOC_REPLACE_ALL = 42;
inline constexpr WORD NET_DOC_INK_RECTS = 43;
inline constexpr WORD NET_DOC_STROKE_POINTS = 44;
inline constexpr WORD NET_DOC_RECO_TEXT = 45;
inline constexpr WORD NET_DOC_RECO_WORDS = 46;
inline constexpr WORD NET_DOC_RULER_MOVE = 47;
inline constexpr WORD NET_DOC_RULER_UP = 48;
inline constexpr WORD NET_DOC_RULER_DOWN = 49;
inline constexpr WORD NET_DOC_SCROLL = 50;
inline constexpr WORD NET_DOC_WORD_GUIDES = 51;
inline constexpr WORD NET_DOC_PEN = 52;
inline constexpr WORD NET_DOC_MEDIA_TOOL = 53;
// What a Paste read from the clipboard, ahead of its packet 28: +8 word kind (1 the private
// format's block, 2 the text), the bytes from +10 to the end (at least one).
inline constexpr WORD NET_DOC_PASTE_CONTENTS = 54;

// Body offsets shared by several types. The pen packets 29 to 34: the raw form carries n
// points from +16 (16 + 8n bytes), the compressed form m codec bytes from +24 behind the
// latest point at +16 (25 + m bytes, a pad byte last).
inline constexpr std::size_t PacketViewOffset = 8; // 29 to 37 and 43: 2 remote view, else local
inline constexpr std::size_t PenKeyFlagsOffset = 10;
inline constexpr std::size_t PenToleranceOffset = 12;
inline constexpr std::size_t PenCountOffset = 14;
inline constexpr std::size_t PenPointsOffset = 16;
inline constexpr std::size_t PenCodecOffset = 24;
inline constexpr std::size_t RawPenPacketBase = 16;
inline constexpr std::size_t CompressedPenPacketBase = 25;
// 38 and 39: the LOGFONT, the text colour and 256 character widths.
inline constexpr std::size_t FontLogFontOffset = 8;
inline constexpr std::size_t FontColourOffset = 58;
inline constexpr std::size_t FontWidthsOffset = 62;
inline constexpr std::size_t FontPacketLength = 574;
// 40 to 42: match case, whole word, search down, then the find and the replace string.
inline constexpr std::size_t FindStringsOffset = 14;
// The view selector that names the remote view.
inline constexpr BYTE PacketRemoteView = 2;
// Packet 52's width that changes the colour only (the widths a pen may have: PenPrompt.h).
inline constexpr std::int16_t PenWidthColourOnly = -1;

// The commands a peer may have replayed as packet 28: those whose handlers send themselves to
// the peers before they act (tools, editing, format, view and recognition commands, Next and
// Previous page). Nothing else arrives as a command: no file, network, dialog or exit command.
bool IsReplayedCommand(WORD id);

// The header's fields as read from a packet.
struct NetPacketHeader {
    WORD type = 0;
    WORD length = 0;
    WORD sequence = 0;
    BYTE cnid = 0;
    friend bool operator==(const NetPacketHeader&, const NetPacketHeader&) = default;
};

// Reads little-endian fields at offsets of a byte range. The At forms assume the field lies
// inside (assertion; answer 0 when it does not); the Has test is what a caller checks first.
class LittleEndianReader {
public:
    explicit LittleEndianReader(std::span<const BYTE> bytes) : m_bytes(bytes) {}

    std::size_t Size() const { return m_bytes.size(); }
    // size bytes from offset lie inside, without overflow.
    bool Has(std::size_t offset, std::size_t size) const {
        return offset <= m_bytes.size() && size <= m_bytes.size() - offset;
    }
    BYTE U8At(std::size_t offset) const {
        if (!Has(offset, 1))
            return OutOfBounds();
        return m_bytes[offset];
    }
    WORD U16At(std::size_t offset) const {
        if (!Has(offset, 2))
            return OutOfBounds();
        return static_cast<WORD>(m_bytes[offset] | (m_bytes[offset + 1] << 8));
    }
    DWORD U32At(std::size_t offset) const {
        if (!Has(offset, 4))
            return OutOfBounds();
        return DWORD{m_bytes[offset]} | (DWORD{m_bytes[offset + 1]} << 8) |
               (DWORD{m_bytes[offset + 2]} << 16) | (DWORD{m_bytes[offset + 3]} << 24);
    }
    std::int32_t I32At(std::size_t offset) const {
        return static_cast<std::int32_t>(U32At(offset));
    }
    // size bytes from offset; empty when they do not lie inside (assertion).
    std::span<const BYTE> BytesAt(std::size_t offset, std::size_t size) const;
    std::span<const BYTE> Bytes() const { return m_bytes; }

private:
    // Asserts; answers 0.
    static BYTE OutOfBounds();
    std::span<const BYTE> m_bytes;
};

// Writes little-endian fields at offsets of a byte range; a field that would not fit is not
// written (assertion: the builders size their buffers first).
class LittleEndianWriter {
public:
    explicit LittleEndianWriter(std::span<BYTE> bytes) : m_bytes(bytes) {}

    void PutU8At(std::size_t offset, BYTE value);
    void PutU16At(std::size_t offset, WORD value);
    void PutU32At(std::size_t offset, DWORD value);
    void PutBytesAt(std::size_t offset, std::span<const BYTE> bytes);
    // The text's characters followed by a NUL.
    void PutTextAt(std::size_t offset, std::string_view text);

private:
    bool Fits(std::size_t offset, std::size_t size) const;
    std::span<BYTE> m_bytes;
};

// Writes type, total length and connection id into the first 8 bytes of packet (at least that
// long: assertion); the sequence word and byte 7 are left as they are, for the sending talk.
void InitPacketHeader(std::span<BYTE> packet, WORD length, WORD type, BYTE cnid);

// The header of bytes; false when fewer than 8 bytes are there.
bool ReadPacketHeader(std::span<const BYTE> bytes, NetPacketHeader& header);

inline bool IsDocumentPacketType(WORD type) {
    return type >= FirstDocumentPacketType && type <= LastDocumentPacketType;
}

// The outcome of a packet check: ok, or the reason it was refused (a static text).
struct PacketCheck {
    const char* refusal = nullptr;
    bool Ok() const { return refusal == nullptr; }
    static PacketCheck Accept() { return {}; }
    static PacketCheck Refuse(const char* reason) { return {reason}; }
};

// A received packet's framing: at least a header, a total length between 8 and the longest
// packet, equal to the bytes received. A packet that fails it cannot be true, and the stream
// it came on cannot be read on.
PacketCheck CheckPacketFraming(std::span<const BYTE> bytes);
// The same on a header already read from received bytes.
PacketCheck CheckPacketFraming(const NetPacketHeader& header, std::size_t received);

// The check that every received document packet passes before a station relays or applies it,
// so that one faulty peer cannot reach the others: the framing above, a type of 28 to 54, and
// the body's size as its type lays it out (fixed sizes; the counted forms 16 + 8n, 25 + m,
// 22 + 4n, 11 + n and 10 + 2n with their count; the find and replace strings each ending with
// its NUL inside the packet).
//
// Beside the sizes it checks the fields whose values a worker cannot take: the command id of
// 28 is one of IsReplayedCommand, the timer kind of 43 is 1, 2, 4 or 8, the ruler of 47 to 49
// and the bar of 50 are 1 or 2, the width of 52 is -1 or 1 to 20, the tool of 53 is 11 or 16, the
// kind of 54 is 1 or 2. A refused packet is neither relayed nor applied: the talk monitor calls
// this (through its packet reader) before it relays a document packet, and CVornDoc::ApplyPacket
// before it applies one, so one faulty peer reaches no other station.
PacketCheck ValidateDocumentPacket(std::span<const BYTE> bytes);
// ValidateDocumentPacket without its framing check, for a reader that has made it already on
// the header it read (assumed: header is that of bytes, and its framing passed).
PacketCheck ValidateDocumentPacketBody(const NetPacketHeader& header, std::span<const BYTE> bytes);
// The type of a packet of at least a header's size lies in 28 to 54.
bool IsDocumentPacket(std::span<const BYTE> bytes);
