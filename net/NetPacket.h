// The connection packets that stations exchange (types 1 to 26), their sizes, and the reader
// through which every received packet is checked before anything reads it.
#pragma once

#include "document/DocumentPacket.h"
#include "platform/WinTypes.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

inline constexpr WORD NET_DEBUG = 1;
inline constexpr WORD NET_CONNECT = 2;
inline constexpr WORD NET_ANS_CONNECT = 3;
inline constexpr WORD NET_CREATE_DOC = 4;
inline constexpr WORD NET_ANS_CREATE_DOC = 5;
inline constexpr WORD NET_OPEN_DOC = 6;
inline constexpr WORD NET_ANS_OPEN_DOC = 7;
inline constexpr WORD NET_REQ_NODE = 8;
inline constexpr WORD NET_DEL_CNID = 9;
inline constexpr WORD NET_ANS_NODE = 10;
inline constexpr WORD NET_USER_NAME = 11;
inline constexpr WORD NET_REQ_PEN = 12;
inline constexpr WORD NET_GIVE_PEN = 13;
inline constexpr WORD NET_FREE_PEN = 14;
inline constexpr WORD NET_NOTIFY = 15;
inline constexpr WORD NET_FILE_BEGIN = 17;
inline constexpr WORD NET_FILE_DATA = 18;
inline constexpr WORD NET_FILE_END = 19;
inline constexpr WORD NET_FILE_READY = 20;
inline constexpr WORD NET_FILE_ACK = 21;
inline constexpr WORD NET_FILE_LOADED = 22;
inline constexpr WORD NET_FILE_FAIL = 23;
inline constexpr WORD NET_EXCH_ITEM = 24;
inline constexpr WORD NET_EXCH_ACK = 25;
inline constexpr WORD NET_EXCH_BEGIN = 26;

// The data of one NET_FILE_DATA: 1 to this many bytes.
inline constexpr std::size_t MaxFileChunk = 512;
// Where the counted data of 18, 24 and 26 starts, and its length word.
inline constexpr std::size_t ChunkLengthOffset = 10;
inline constexpr std::size_t ChunkDataOffset = 12;
// Where the names of NET_ANS_CONNECT start.
inline constexpr std::size_t AnsConnectNamesOffset = 16;

// A type of 1 to 26 that the protocol defines (16 is not).
bool IsConnectionPacketType(WORD type);

// A view over received bytes that checks the packet before anything reads it: the framing
// (a header whose total length lies between 8 and 32767 and equals the bytes received), then
// the body by type: for connection packets the fixed part, the text (NUL-terminated inside),
// the names of NET_ANS_CONNECT (exactly as many as counted, all inside, ending the packet) and
// the data lengths of 18 (1 to 512), 24 and 26 (inside); document packets through
// ValidateDocumentPacket. Undefined types pass on their framing alone; the monitor decides
// what they do. The bytes are not copied: they must outlive the reader.
class NetPacketReader {
public:
    enum class Verdict {
        accepted,
        brokenFraming, // the stream cannot be read on: the link is dropped
        refusedBody,   // a well-framed packet whose body fails: refused, the link stays
    };

    NetPacketReader(const void* packet, std::size_t length);

    Verdict GetVerdict() const { return m_verdict; }
    bool IsAccepted() const { return m_verdict == Verdict::accepted; }
    // Why the packet was refused; null when it was accepted.
    const char* GetRefusal() const { return m_refusal; }

    // The header; only a packet of at least a header's size has one (else all 0).
    const NetPacketHeader& Header() const { return m_header; }
    WORD Type() const { return m_header.type; }
    BYTE Cnid() const { return m_header.cnid; }
    std::span<const BYTE> Bytes() const { return m_bytes; }
    std::size_t Length() const { return m_bytes.size(); }

    // Fields of an accepted packet's checked part (assertion: inside the packet).
    BYTE U8At(std::size_t offset) const { return Fields().U8At(offset); }
    WORD U16At(std::size_t offset) const { return Fields().U16At(offset); }
    DWORD U32At(std::size_t offset) const { return Fields().U32At(offset); }
    // The text of types 1, 2, 4, 6, 8 to 11 and 13 (without its NUL); empty for other types.
    std::string_view Text() const;
    // The counted data of 18, 24 and 26; empty for other types.
    std::span<const BYTE> Data() const;
    // The document names of NET_ANS_CONNECT, in order; empty for other types.
    std::vector<std::string_view> Names() const;

    // Where the type's text starts; 0 for a type without one.
    static std::size_t TextOffset(WORD type);

private:
    LittleEndianReader Fields() const { return LittleEndianReader(m_bytes); }
    void Refuse(Verdict verdict, const char* reason) {
        m_verdict = verdict;
        m_refusal = reason;
    }
    void CheckConnectionBody();

    std::span<const BYTE> m_bytes;
    NetPacketHeader m_header;
    Verdict m_verdict = Verdict::accepted;
    const char* m_refusal = nullptr;
};
