/*
 * Checks a received packet once, in the constructor, and then gives out its text, counted data or
 * names as views into the same bytes. The checks run from header to framing to body and stop at
 * the first failure, which sets the verdict and its reason. The accessors rely on those checks
 * instead of repeating them, and return nothing for a refused packet or a type without that part.
 * A new packet type therefore needs its size, text offset and chunk rule to agree here.
 */
#include "net/NetPacket.h"

#include <algorithm>

namespace {

// The fixed part of each connection packet, its text's NUL included; 0 for an undefined type.
constexpr std::size_t kFixedSize[27] = {
    0, 11, 13, 16, 11, 10, 11, 10, 11, 11, 11, 9, 8, 9, 8, 8, 0, 8, 12, 8, 8, 8, 8, 8, 12, 8, 12,
};

// Used by both the check and Data(), so a type listed here is measured before its data can be
// read.
bool HasChunk(WORD type) {
    return type == NET_FILE_DATA || type == NET_EXCH_ITEM || type == NET_EXCH_BEGIN;
}

} // namespace

// The range test comes first because it guards the index into the 27 entries; 16 lies in range but
// has size 0.
bool IsConnectionPacketType(WORD type) {
    return type >= NET_DEBUG && type <= NET_EXCH_BEGIN && kFixedSize[type] != 0;
}

// For each type with a text, kFixedSize is this offset plus one for the NUL: NET_GIVE_PEN has 8
// and 9. Change both together.
std::size_t NetPacketReader::TextOffset(WORD type) {
    switch (type) {
    case NET_DEBUG:
    case NET_CREATE_DOC:
    case NET_OPEN_DOC:
    case NET_REQ_NODE:
    case NET_DEL_CNID:
    case NET_ANS_NODE:
        return 10;
    case NET_CONNECT:
        return 12;
    case NET_USER_NAME:
    case NET_GIVE_PEN:
        return 8;
    default:
        return 0;
    }
}

// A null packet counts as zero bytes and fails the header test.
NetPacketReader::NetPacketReader(const void* packet, std::size_t length)
    : m_bytes(static_cast<const BYTE*>(packet), packet ? length : 0) {
    if (!ReadPacketHeader(m_bytes, m_header)) {
        Refuse(Verdict::brokenFraming, "shorter than a header");
        return;
    }
    if (const PacketCheck framing = CheckPacketFraming(m_header, m_bytes.size()); !framing.Ok()) {
        Refuse(Verdict::brokenFraming, framing.refusal);
        return;
    }
    if (IsDocumentPacketType(m_header.type)) {
        if (const PacketCheck body = ValidateDocumentPacketBody(m_header, m_bytes); !body.Ok())
            Refuse(Verdict::refusedBody, body.refusal);
        return;
    }
    if (IsConnectionPacketType(m_header.type))
        CheckConnectionBody();
}

// Call only for a defined connection type, as the type indexes kFixedSize directly. The size test
// must stay first: it puts the length word at 10 and the name count at 14 inside the packet before
// they are read.
void NetPacketReader::CheckConnectionBody() {
    const WORD type = m_header.type;
    if (m_bytes.size() < kFixedSize[type]) {
        Refuse(Verdict::refusedBody, "shorter than its type's fixed part");
        return;
    }
    if (const std::size_t textOffset = TextOffset(type); textOffset != 0) {
        const auto begin = m_bytes.begin() + static_cast<std::ptrdiff_t>(textOffset);
        if (std::find(begin, m_bytes.end(), BYTE{0}) == m_bytes.end()) {
            Refuse(Verdict::refusedBody, "text without its NUL");
            return;
        }
    }
    if (HasChunk(type)) {
        const std::size_t length = Fields().U16At(ChunkLengthOffset);
        // Only file chunks must carry data; the other two types may have length 0.
        if (type == NET_FILE_DATA && (length < 1 || length > MaxFileChunk)) {
            Refuse(Verdict::refusedBody, "file chunk length out of range");
            return;
        }
        if (!Fields().Has(ChunkDataOffset, length)) {
            Refuse(Verdict::refusedBody, "data length past the end");
            return;
        }
    }
    if (type == NET_ANS_CONNECT) {
        // Exactly the counted names, one after the other, the last ending the packet.
        std::size_t offset = AnsConnectNamesOffset;
        // With a count of 2 and the names "A" and "BC", the offset goes 16, 18, 21, so the packet
        // must be 21 bytes long. A count of 0 requires exactly 16.
        for (WORD n = Fields().U16At(14); n > 0; --n) {
            const auto begin = m_bytes.begin() + static_cast<std::ptrdiff_t>(offset);
            const auto nul = std::find(begin, m_bytes.end(), BYTE{0});
            if (nul == m_bytes.end()) {
                Refuse(Verdict::refusedBody, "name count past the end");
                return;
            }
            offset = static_cast<std::size_t>(nul - m_bytes.begin()) + 1;
        }
        if (offset != m_bytes.size())
            Refuse(Verdict::refusedBody, "bytes after the counted names");
    }
}

// Ends at the first NUL, which the constructor has already found; bytes behind it are ignored.
std::string_view NetPacketReader::Text() const {
    const std::size_t offset = TextOffset(Type());
    if (offset == 0 || !IsAccepted())
        return {};
    const char* text = reinterpret_cast<const char*>(m_bytes.data() + offset);
    const auto end =
        std::find(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), m_bytes.end(), BYTE{0});
    return {text, static_cast<std::size_t>(
                      end - (m_bytes.begin() + static_cast<std::ptrdiff_t>(offset)))};
}

std::span<const BYTE> NetPacketReader::Data() const {
    if (!HasChunk(Type()) || !IsAccepted())
        return {};
    return m_bytes.subspan(ChunkDataOffset, Fields().U16At(ChunkLengthOffset));
}

std::vector<std::string_view> NetPacketReader::Names() const {
    std::vector<std::string_view> names;
    if (Type() != NET_ANS_CONNECT || !IsAccepted())
        return names;
    std::size_t offset = AnsConnectNamesOffset;
    for (WORD n = U16At(14); n > 0; --n) {
        const char* name = reinterpret_cast<const char*>(m_bytes.data() + offset);
        // Has no bound of its own; it stays inside because a NUL was found for each counted name.
        // An empty name yields an empty view and moves on by one byte.
        const std::string_view view(name); // NUL inside: checked
        names.push_back(view);
        offset += view.size() + 1;
    }
    return names;
}
