/*
 * Stores one byte block per format and counts the puts and gets. A put replaces the whole set,
 * while SetRaw replaces a single format and leaves the counts alone.
 */
#include "platform/MemoryClipboard.h"

bool CMemoryClipboard::IsFormatAvailable(UINT format) const {
    return format == formatWithoutData || m_blocks.contains(format);
}

bool CMemoryClipboard::SetContents(ClipboardContents&& contents) {
    // A refused put is not counted and leaves the stored blocks and the caller's contents as they
    // were.
    if (refusePut)
        return false;
    ++putCount;
    m_blocks.clear();
    for (auto& [format, block] : contents)
        m_blocks[format] = std::move(block);
    return true;
}

std::optional<std::span<const BYTE>> CMemoryClipboard::GetData(UINT format) {
    ++getCount;
    if (format == formatWithoutData)
        return std::nullopt;
    const auto found = m_blocks.find(format);
    if (found == m_blocks.end())
        return std::nullopt;
    // A view of the stored block, not a copy: it must not be used after the next put, Clear or
    // SetRaw of this format.
    return std::span<const BYTE>(found->second);
}

void CMemoryClipboard::SetRaw(UINT format, std::vector<BYTE> block) {
    m_blocks[format] = std::move(block);
}

const std::vector<BYTE>* CMemoryClipboard::Block(UINT format) const {
    const auto found = m_blocks.find(format);
    return found == m_blocks.end() ? nullptr : &found->second;
}
