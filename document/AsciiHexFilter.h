// The ASCIIHex filter: every byte as two upper-case hexadecimal digits, in groups of 12 bytes,
// three groups to a line; the stream ends in ">" and a line feed.
#pragma once

#include "document/PdfFilter.h"

class CAsciiHexFilter final : public CPdfFilter {
public:
    static constexpr std::uint32_t kThreshold = 72;
    static constexpr std::uint32_t kGroupBytes = 12;

    explicit CAsciiHexFilter(CFile& output);

    // Each group is 24 digits and a separator: a line feed after every third group counted
    // by this object, else a blank.
    void Encode() override;
    // The remaining bytes (counted as a group when there are any, with no separator), then
    // ">\n".
    void Finish() override;
    const char* GetFilterName() const override { return "/ASCIIHexDecode"; }
};
