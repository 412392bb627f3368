// The record of a writing guide: the boxes or lines that boxed writing and word correction
// write in. A document keeps an active and a saved guide; all zero means no guides.
#pragma once

#include <cstddef>
#include <cstdint>

struct WritingGuide {
    std::int32_t xOrigin = 0; // document units
    std::int32_t yOrigin = 0;
    std::int16_t boxWidth = 0;
    std::int16_t boxHeight = 0;
    std::int16_t baseX = 0;
    std::int16_t baseY = 0;
    std::int16_t boxesAcross = 0;
    std::int16_t boxesDown = 0;
    std::int16_t middleHeight = 0;

    // Stored and sent as the nine fields in this order, little-endian: 22 bytes.
    static constexpr std::size_t kStoredSize = 22;

    bool IsEmpty() const { return *this == WritingGuide{}; }
    friend bool operator==(const WritingGuide&, const WritingGuide&) = default;
};

// The record's plain copy: all nine fields.
inline void CopyWritingGuide(WritingGuide& destination, const WritingGuide& source) {
    destination = source;
}
