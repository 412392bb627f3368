/*
 * Tells BMP, PNG, JPEG and bare DIB data apart by their first bytes, reads size and bit count from
 * the headers without decoding pixels, judges whether the data reaches its end, and turns a bare
 * DIB into a BMP file. The type SniffImageType answers is what the other functions expect; they do
 * not test the signature again. The Read helpers check no bounds, so the size must be tested
 * before each use. A BMP is handled as a DIB that starts 14 bytes later.
 */
#include "platform/ImageSniff.h"

#include "platform/ImagingKit.h"

#include <algorithm>

namespace {

constexpr std::size_t kFileHeaderSize = 14;
constexpr DWORD kBitfields = 3;

DWORD Read32(std::span<const BYTE> b, std::size_t at) {
    return static_cast<DWORD>(b[at]) | static_cast<DWORD>(b[at + 1]) << 8 |
           static_cast<DWORD>(b[at + 2]) << 16 | static_cast<DWORD>(b[at + 3]) << 24;
}

DWORD ReadBig32(std::span<const BYTE> b, std::size_t at) {
    return static_cast<DWORD>(b[at]) << 24 | static_cast<DWORD>(b[at + 1]) << 16 |
           static_cast<DWORD>(b[at + 2]) << 8 | static_cast<DWORD>(b[at + 3]);
}

WORD Read16(std::span<const BYTE> b, std::size_t at) {
    return static_cast<WORD>(b[at] | b[at + 1] << 8);
}

void Write32(std::vector<BYTE>& b, std::size_t at, DWORD v) {
    for (int i = 0; i < 4; ++i)
        b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

bool StartsWith(std::span<const BYTE> bytes, std::initializer_list<BYTE> prefix) {
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

bool IsInfoHeaderSize(DWORD size) {
    return size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

bool IsBitCount(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A plausible info header at the start of bytes: known size, positive width, a height,
// one plane and a known bit count.
bool IsInfoHeader(std::span<const BYTE> bytes) {
    if (bytes.size() < 40 || !IsInfoHeaderSize(Read32(bytes, 0)))
        return false;
    // Both fields are signed. A negative height means rows stored from the top down, so only a
    // height of 0 is refused.
    const auto width = static_cast<LONG>(Read32(bytes, 4));
    const auto height = static_cast<LONG>(Read32(bytes, 8));
    return width > 0 && height != 0 && Read16(bytes, 12) == 1 && IsBitCount(Read16(bytes, 14));
}

} // namespace

int SniffImageType(std::span<const BYTE> bytes) {
    // Two letters are weak evidence, so a plausible info header must follow them.
    if (StartsWith(bytes, {'B', 'M'}) && bytes.size() >= kFileHeaderSize + 40 &&
        IsInfoHeader(bytes.subspan(kFileHeaderSize)))
        return IMAGE_BMP;
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}))
        return IMAGE_PNG;
    if (StartsWith(bytes, {0xff, 0xd8, 0xff}))
        return IMAGE_JPEG;
    // Tried last, because a bare DIB has no signature and is known only by its header fields.
    if (IsInfoHeader(bytes))
        return IMAGE_DIB;
    return -1;
}

std::optional<ImageSize> AnnouncedSize(std::span<const BYTE> bytes, int type) {
    if (type == IMAGE_PNG) {
        if (bytes.size() < 24)
            return std::nullopt;
        // The signature (8 bytes) and the first chunk's length and type (4 each) come before the
        // width at 16 and the height at 20, both big-endian.
        return ImageSize{ReadBig32(bytes, 16), ReadBig32(bytes, 20)};
    }
    if (type != IMAGE_BMP && type != IMAGE_DIB)
        return std::nullopt;
    const std::size_t header = type == IMAGE_BMP ? kFileHeaderSize : 0;
    if (bytes.size() < header + 12)
        return std::nullopt;
    // Widened before the sign is turned, as the lowest 32-bit value has no positive counterpart in
    // 32 bits.
    const std::int64_t height = static_cast<LONG>(Read32(bytes, header + 8));
    return ImageSize{static_cast<LONG>(Read32(bytes, header + 4)), height < 0 ? -height : height};
}

std::optional<WORD> DibBitCount(std::span<const BYTE> bytes, int type) {
    // Every type but IMAGE_BMP is read as a bare DIB, so the answer means something for these two
    // types only.
    const std::size_t header = type == IMAGE_BMP ? kFileHeaderSize : 0;
    if (bytes.size() < header + 16)
        return std::nullopt;
    return Read16(bytes, header + 14);
}

namespace {

bool BmpPixelsComplete(std::span<const BYTE> bmpFile) {
    if (bmpFile.size() < kFileHeaderSize + 40)
        return false;
    const auto dib = bmpFile.subspan(kFileHeaderSize);
    const DWORD compression = Read32(dib, 16);
    // Only uncompressed pixels have a size that follows from the dimensions; other compressions
    // pass unchecked.
    if (compression != 0 && compression != kBitfields)
        return true;
    const std::uint64_t bitsOffset = Read32(bmpFile, 10);
    const std::uint64_t pixels = DibImageSize(static_cast<LONG>(Read32(dib, 4)),
                                              static_cast<LONG>(Read32(dib, 8)), Read16(dib, 14));
    return bitsOffset + pixels <= bmpFile.size();
}

// Walks from chunk to chunk, starting behind the 8-byte signature, which must be present. A first
// chunk of 13 data bytes moves at from 8 to 33. The CRCs are not verified.
bool PngHasEnd(std::span<const BYTE> png) {
    constexpr std::size_t kChunkFrame = 12; // length, type, CRC
    for (std::size_t at = 8; png.size() - at >= kChunkFrame;) {
        const std::uint64_t length = ReadBig32(png, at);
        // Compared with what remains, so that at never passes the end of the data.
        if (length > png.size() - at - kChunkFrame)
            return false;
        if (std::equal(png.begin() + at + 4, png.begin() + at + 8, "IEND"))
            return true;
        at += kChunkFrame + length;
    }
    return false;
}

bool JpegHasEnd(std::span<const BYTE> jpeg) {
    // Searched from the back, since other bytes may follow the end marker; the stop at 4 keeps the
    // opening two bytes out of the match.
    for (std::size_t at = jpeg.size(); at >= 4; --at)
        if (jpeg[at - 2] == 0xff && jpeg[at - 1] == 0xd9)
            return true;
    return false;
}

} // namespace

bool ImageComplete(std::span<const BYTE> bytes, int type) {
    switch (type) {
    case IMAGE_BMP:
        return BmpPixelsComplete(bytes);
    case IMAGE_PNG:
        return PngHasEnd(bytes);
    case IMAGE_JPEG:
        return JpegHasEnd(bytes);
    default:
        return true;
    }
}

std::optional<std::vector<BYTE>> DibToBmpFile(std::span<const BYTE> dib) {
    // The upper limit keeps the finished file's length within its 32-bit size field.
    if (!IsInfoHeader(dib) || dib.size() > 0xffffffffu - kFileHeaderSize)
        return std::nullopt;
    const std::uint64_t headerSize = Read32(dib, 0);
    const WORD bits = Read16(dib, 14);
    const DWORD compression = Read32(dib, 16);
    const std::uint64_t colorsUsed = Read32(dib, 32);
    // With a 40-byte header the three colour masks follow it, 4 bytes each; the longer headers
    // contain them.
    const std::uint64_t masks = headerSize == 40 && compression == kBitfields ? 12 : 0;
    // A count of 0 stands for the full palette: 256 entries at 8 bits, none above that. A 40-byte
    // header with 8 bits and no masks thus puts the pixels at 14 + 40 + 1024 = 1078.
    const std::uint64_t colors = colorsUsed ? colorsUsed : bits <= 8 ? 1u << bits : 0;
    const std::uint64_t bitsOffset = kFileHeaderSize + headerSize + masks + 4 * colors;
    // The colour count comes from the data and may be huge; the 64-bit sum cannot wrap, so a
    // palette running past the end is caught here.
    if (bitsOffset > kFileHeaderSize + dib.size())
        return std::nullopt;
    // The vector is zero-filled, so header bytes 6 to 9, which are not written below, stay 0.
    std::vector<BYTE> file(kFileHeaderSize + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    Write32(file, 2, static_cast<DWORD>(file.size()));
    Write32(file, 10, static_cast<DWORD>(bitsOffset));
    std::copy(dib.begin(), dib.end(), file.begin() + kFileHeaderSize);
    return file;
}
