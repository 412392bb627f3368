/*
 * Turns DDE frames into bytes and cuts a received byte stream back into checked frames. The Make
 * functions fill in a DdeFrame and EncodeDdeFrame lays it out. On the receiving side the owner
 * calls Feed with whatever arrived, then Next until it answers false, and then asks Failed()
 * whether the stream is bad or merely short of bytes. Next checks the header itself and leaves the
 * body to ReadBody, which draws the fields through a BodyReader. EncodeDdeFrame and ReadBody must
 * list the fields of each type in the same order, since nothing in the bytes names them.
 */
#include "platform/DdeFrame.h"

#include <algorithm>

namespace {

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t value) {
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

// Low byte first whatever the machine's own byte order: 0x00010203 goes out as 03 02 01 00.
void PutU32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

void PutU64(std::vector<std::uint8_t>& out, std::uint64_t value) {
    for (int shift = 0; shift < 64; shift += 8)
        out.push_back(static_cast<std::uint8_t>(value >> shift));
}

// The text must hold no zero byte of its own: the reader ends it at the first one and would take
// what follows for the next field.
void PutText(std::vector<std::uint8_t>& out, const std::string& text) {
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
}

// Reads the body of one frame, every read bounds-checked.
class BodyReader {
public:
    BodyReader(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    bool U8(std::uint8_t& value) { return Uint(value); }
    bool U16(std::uint16_t& value) { return Uint(value); }
    bool U32(std::uint32_t& value) { return Uint(value); }
    bool U64(std::uint64_t& value) { return Uint(value); }
    bool Text(std::string& text) {
        const std::uint8_t* begin = m_bytes + m_at;
        const std::uint8_t* end = m_bytes + m_size;
        const std::uint8_t* nul = std::find(begin, end, 0);
        // The NUL must lie inside this body, so a text can't run on into the next frame's bytes.
        // The limit doesn't count the NUL: 255 characters pass, 256 fail.
        if (nul == end || static_cast<std::size_t>(nul - begin) > DdeFrameMaxText)
            return false;
        // Bytes from 0x80 up pass, so texts in an 8-bit code page get through.
        if (std::any_of(begin, nul, [](std::uint8_t c) { return c < 0x20 || c == 0x7f; }))
            return false;
        text.assign(begin, nul);
        m_at += static_cast<std::size_t>(nul - begin) + 1;
        return true;
    }
    void Rest(std::vector<std::uint8_t>& data) {
        data.assign(m_bytes + m_at, m_bytes + m_size);
        m_at = m_size;
    }
    bool AtEnd() const { return m_at == m_size; }

private:
    template <typename T>
    bool Uint(T& value) {
        if (m_size - m_at < sizeof(T))
            return false;
        std::uint64_t v = 0;
        // Each byte is widened to 64 bits before the shift, as U64 shifts by up to 56.
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v |= std::uint64_t{m_bytes[m_at + i]} << (8 * i);
        value = static_cast<T>(v);
        m_at += sizeof(T);
        return true;
    }

    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_at = 0;
};

// The body of a frame of a known type; false when it is not well formed.
bool ReadBody(BodyReader& body, DdeFrame& frame) {
    switch (frame.type) {
    case DdeFrameType::open:
        // The && chain reads the fields in wire order and stops at the first failure. AtEnd
        // refuses surplus bytes after the last field.
        return body.U64(frame.identity) && body.U16(frame.port) && body.Text(frame.service) &&
               body.Text(frame.topic) && body.AtEnd();
    case DdeFrameType::accept:
        return body.U64(frame.identity) && body.AtEnd();
    case DdeFrameType::refuse:
    case DdeFrameType::end:
        return body.AtEnd();
    case DdeFrameType::execute:
        if (!body.U32(frame.transaction))
            return false;
        // The data has no length of its own; it is whatever the frame's length leaves, possibly
        // nothing. An execute frame of length 10 (6 header, 4 id) carries empty data.
        body.Rest(frame.data);
        return true;
    case DdeFrameType::poke:
        if (!body.U32(frame.transaction) || !body.Text(frame.item) || !body.Text(frame.format))
            return false;
        body.Rest(frame.data);
        return true;
    case DdeFrameType::ack: {
        std::uint8_t flag = 0;
        // Only 0 and 1 are accepted as the flag, so each ack has just one valid encoding.
        if (!body.U32(frame.transaction) || !body.U8(flag) || flag > 1 || !body.AtEnd())
            return false;
        frame.acknowledged = flag == 1;
        return true;
    }
    }
    return false;
}

} // namespace

// Fields the type doesn't use keep their defaults, as they do in a frame that Next reads, so a
// frame within the limits compares equal after a round trip.
DdeFrame MakeDdeFrame(DdeFrameType type) {
    DdeFrame frame;
    frame.type = type;
    return frame;
}

DdeFrame MakeOpenFrame(std::uint64_t identity, std::uint16_t port, std::string service,
                       std::string topic) {
    DdeFrame frame = MakeDdeFrame(DdeFrameType::open);
    frame.identity = identity;
    frame.port = port;
    frame.service = std::move(service);
    frame.topic = std::move(topic);
    return frame;
}

DdeFrame MakeAcceptFrame(std::uint64_t identity) {
    DdeFrame frame = MakeDdeFrame(DdeFrameType::accept);
    frame.identity = identity;
    return frame;
}

DdeFrame MakeExecuteFrame(std::uint32_t transaction, std::vector<std::uint8_t> data) {
    DdeFrame frame = MakeDdeFrame(DdeFrameType::execute);
    frame.transaction = transaction;
    frame.data = std::move(data);
    return frame;
}

DdeFrame MakePokeFrame(std::uint32_t transaction, std::string item, std::string format,
                       std::vector<std::uint8_t> data) {
    DdeFrame frame = MakeDdeFrame(DdeFrameType::poke);
    frame.transaction = transaction;
    frame.item = std::move(item);
    frame.format = std::move(format);
    frame.data = std::move(data);
    return frame;
}

DdeFrame MakeAckFrame(std::uint32_t transaction, bool acknowledged) {
    DdeFrame frame = MakeDdeFrame(DdeFrameType::ack);
    frame.transaction = transaction;
    frame.acknowledged = acknowledged;
    return frame;
}

std::vector<std::uint8_t> EncodeDdeFrame(const DdeFrame& frame) {
    std::vector<std::uint8_t> out;
    PutU32(out, 0); // the length, filled in below
    PutU16(out, static_cast<std::uint16_t>(frame.type));
    switch (frame.type) {
    case DdeFrameType::open:
        PutU64(out, frame.identity);
        PutU16(out, frame.port);
        PutText(out, frame.service);
        PutText(out, frame.topic);
        break;
    case DdeFrameType::accept:
        PutU64(out, frame.identity);
        break;
    case DdeFrameType::refuse:
    case DdeFrameType::end:
        break;
    case DdeFrameType::execute:
        PutU32(out, frame.transaction);
        out.insert(out.end(), frame.data.begin(), frame.data.end());
        break;
    case DdeFrameType::poke:
        PutU32(out, frame.transaction);
        PutText(out, frame.item);
        PutText(out, frame.format);
        out.insert(out.end(), frame.data.begin(), frame.data.end());
        break;
    case DdeFrameType::ack:
        PutU32(out, frame.transaction);
        out.push_back(frame.acknowledged ? 1 : 0);
        break;
    }
    // The size is known only now, so it overwrites the four zero bytes put first. An ack comes to
    // 6 + 4 + 1 = 11 bytes and starts 0B 00 00 00 06 00.
    const auto size = static_cast<std::uint32_t>(out.size());
    for (int i = 0; i < 4; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(size >> (8 * i));
    return out;
}

void DdeFrameReader::Feed(const std::uint8_t* bytes, std::size_t size) {
    if (Failed() || size == 0)
        return;
    if (m_start > 0 && m_start == m_bytes.size()) {
        m_bytes.clear();
        m_start = 0;
    }
    m_bytes.insert(m_bytes.end(), bytes, bytes + size);
}

// Keeps the pointer, not a copy, so error must outlive the reader; the callers here pass literals.
// Answers false so that Next can return it directly.
bool DdeFrameReader::Fail(const char* error) {
    m_error = error;
    m_bytes.clear();
    m_start = 0;
    return false;
}

bool DdeFrameReader::Next(DdeFrame& frame) {
    if (Failed())
        return false;
    const std::size_t held = m_bytes.size() - m_start;
    if (held < DdeFrameHeaderSize)
        return false;
    const std::uint8_t* at = m_bytes.data() + m_start;
    const std::uint32_t length = std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 |
                                 std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
    const auto type = static_cast<std::uint16_t>(at[4] | at[5] << 8);
    // Checked before waiting for the body, so a bad header fails the stream as soon as its six
    // bytes are in. The lower bound also keeps the body size below from wrapping.
    if (length < DdeFrameHeaderSize || length > DdeFrameMaxSize)
        return Fail("frame length out of range");
    if (type < static_cast<std::uint16_t>(DdeFrameType::open) ||
        type > static_cast<std::uint16_t>(DdeFrameType::end))
        return Fail("unknown frame type");
    // Nothing has been consumed yet; the same header is read again after the next Feed.
    if (held < length)
        return false;
    // Read into a local first, so the caller's frame stays untouched whenever Next answers false.
    DdeFrame read;
    read.type = static_cast<DdeFrameType>(type);
    BodyReader body(at + DdeFrameHeaderSize, length - DdeFrameHeaderSize);
    if (!ReadBody(body, read))
        return Fail("malformed frame body");
    // Only the start moves; later frames stay in place, and the buffer is emptied once all of it
    // has been taken.
    m_start += length;
    if (m_start == m_bytes.size()) {
        m_bytes.clear();
        m_start = 0;
    }
    frame = std::move(read);
    return true;
}
