// The block in which a second copy of the program hands its command line to the first: 260
// bytes, the text, a NUL and zero fill.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

class CHandOverBlock {
public:
    static constexpr std::size_t kSize = 260;

    // The block of text, or nothing when text does not fit before the NUL (more than 259
    // bytes) or holds a NUL itself. A text that does not fit is never cut: a cut path can
    // name another file.
    static std::optional<CHandOverBlock> FromText(std::string_view text);
    // A received block: exactly kSize bytes with a NUL among them; nothing otherwise.
    static std::optional<CHandOverBlock> FromBytes(std::span<const std::byte> bytes);

    // The text before the first NUL.
    std::string_view Text() const;
    const std::array<char, kSize>& Bytes() const { return m_bytes; }

private:
    CHandOverBlock() = default;

    std::array<char, kSize> m_bytes{};
};
