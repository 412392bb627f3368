// What kind of picture a file image holds, read from its first bytes only, and the BMP file
// header that lets a BMP reader take a packed DIB. Every read is checked against the bytes.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// IMAGE_BMP, IMAGE_DIB, IMAGE_PNG or IMAGE_JPEG; -1 for anything else.
int SniffImageType(std::span<const BYTE> bytes);

struct ImageSize {
    std::int64_t width;
    std::int64_t height; // absolute: bottom-up and top-down DIBs alike
};
// The size a BMP file, a packed DIB or a PNG announces in its header; nothing for other
// types or a header cut short.
std::optional<ImageSize> AnnouncedSize(std::span<const BYTE> bytes, int type);

// The bit count of a BMP file's or a packed DIB's info header; nothing when it is cut short.
std::optional<WORD> DibBitCount(std::span<const BYTE> bytes, int type);

// False when a file image of that type ends before its picture does, which readers would
// answer with the rows present: an uncompressed BMP before its last row, a PNG before its
// IEND chunk, a JPEG without its end-of-image marker.
bool ImageComplete(std::span<const BYTE> bytes, int type);

// A BMP file image of a packed DIB: a 14-byte file header in front of the DIB, whose bits
// start after the info header, the colour masks and the colour table. Nothing when the DIB's
// header or colour table does not fit in its bytes.
std::optional<std::vector<BYTE>> DibToBmpFile(std::span<const BYTE> dib);
