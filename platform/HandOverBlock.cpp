/*
 * Makes the block from text or from received bytes and finds the text in it again. Both ways in
 * ensure that a NUL is present, and this is what ends the text in Text().
 */
#include "platform/HandOverBlock.h"

#include <algorithm>
#include <cstring>

std::optional<CHandOverBlock> CHandOverBlock::FromText(std::string_view text) {
    // 259 bytes fit and 260 do not, as the last place is the NUL's.
    if (text.size() >= kSize || text.find('\0') != std::string_view::npos)
        return std::nullopt;
    // Starts zeroed, which supplies both the NUL and the fill.
    CHandOverBlock block;
    std::copy(text.begin(), text.end(), block.m_bytes.begin());
    return block;
}

std::optional<CHandOverBlock> CHandOverBlock::FromBytes(std::span<const std::byte> bytes) {
    if (bytes.size() != kSize || std::find(bytes.begin(), bytes.end(), std::byte{0}) == bytes.end())
        return std::nullopt;
    CHandOverBlock block;
    std::memcpy(block.m_bytes.data(), bytes.data(), kSize);
    return block;
}

std::string_view CHandOverBlock::Text() const {
    const auto end = std::find(m_bytes.begin(), m_bytes.end(), '\0');
    return {m_bytes.data(), static_cast<std::size_t>(end - m_bytes.begin())};
}
