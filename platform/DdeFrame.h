// The frames that the DDE agents of two stations exchange, one TCP-like byte stream per
// conversation. Every frame from the network is outside input: DdeFrameReader checks it whole
// before anything of it is handed on.
//
// Layout (little-endian):
//   +0  u32  length of the whole frame, header included (6 .. 65536)
//   +4  u16  type
//   +6  body, by type:
//     Open    (1): u64 opener identity, u16 opener agent port, service NUL, topic NUL
//     Accept  (2): u64 acceptor identity
//     Refuse  (3): nothing
//     Execute (4): u32 transaction id, data (the rest)
//     Poke    (5): u32 transaction id, item NUL, format name NUL, data (the rest)
//     Ack     (6): u32 transaction id, u8 1 when acknowledged (DDE_FACK), else 0
//     End     (7): nothing
// Texts are at most 255 characters, without control characters, their NUL inside the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

enum class DdeFrameType : std::uint16_t {
    open = 1,
    accept = 2,
    refuse = 3,
    execute = 4,
    poke = 5,
    ack = 6,
    end = 7,
};

inline constexpr std::size_t DdeFrameHeaderSize = 6;
inline constexpr std::size_t DdeFrameMaxSize = 64 * 1024;
inline constexpr std::size_t DdeFrameMaxText = 255;

struct DdeFrame {
    DdeFrameType type = DdeFrameType::end;
    std::uint64_t identity = 0;     // open, accept
    std::uint16_t port = 0;         // open
    std::string service;            // open
    std::string topic;              // open
    std::uint32_t transaction = 0;  // execute, poke, ack
    std::string item;               // poke
    std::string format;             // poke
    std::vector<std::uint8_t> data; // execute, poke
    bool acknowledged = false;      // ack

    friend bool operator==(const DdeFrame&, const DdeFrame&) = default;
};

// Frames of each type.
DdeFrame MakeDdeFrame(DdeFrameType type); // refuse, end
DdeFrame MakeOpenFrame(std::uint64_t identity, std::uint16_t port, std::string service,
                       std::string topic);
DdeFrame MakeAcceptFrame(std::uint64_t identity);
DdeFrame MakeExecuteFrame(std::uint32_t transaction, std::vector<std::uint8_t> data);
DdeFrame MakePokeFrame(std::uint32_t transaction, std::string item, std::string format,
                       std::vector<std::uint8_t> data);
DdeFrame MakeAckFrame(std::uint32_t transaction, bool acknowledged);

// The bytes of one frame. The caller keeps within the limits (texts, size).
std::vector<std::uint8_t> EncodeDdeFrame(const DdeFrame& frame);

// Cuts a byte stream into checked frames. Once a frame is bad the reader stays failed: the
// conversation ends and nothing more of its stream is read.
class DdeFrameReader {
public:
    // Appends received bytes.
    void Feed(const std::uint8_t* bytes, std::size_t size);
    // The next whole frame into frame: true when one was taken. False when more bytes are
    // needed or the stream failed (Failed(), with Error()).
    bool Next(DdeFrame& frame);
    bool Failed() const { return m_error != nullptr; }
    const char* Error() const { return m_error; }

private:
    bool Fail(const char* error);

    std::vector<std::uint8_t> m_bytes;
    std::size_t m_start = 0;
    const char* m_error = nullptr;
};
