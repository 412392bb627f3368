// The ASCII85 filter: groups of 4 bytes, most significant first, as five base-85 characters
// ("z" for a zero group), six groups to a line; the stream ends in "~>" and a line feed.
#pragma once

#include "document/PdfFilter.h"

#include <array>

// The five characters "!" to "u" of a 32-bit value in base 85, most significant digit first.
std::array<char, 5> EncodeAscii85Group(std::uint32_t value);

class CAscii85Filter final : public CPdfFilter {
public:
    static constexpr std::uint32_t kThreshold = 60;
    static constexpr std::uint32_t kGroupBytes = 4;

    explicit CAscii85Filter(CFile& output);

    // Each group is "z" or five characters; a line feed follows every sixth group counted by
    // this object.
    void Encode() override;
    // 1 to 3 remaining bytes are padded with zero bytes and written as their first n + 1
    // characters (never "z"), counted as a group; then "~>\n".
    void Finish() override;
    const char* GetFilterName() const override { return "/ASCII85Decode"; }
};
