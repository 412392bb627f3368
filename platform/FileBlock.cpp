/*
 * Opens the file at its end so that the position gives the length, then rewinds and reads it all
 * in one call; only a failed allocation sets outOfMemory.
 */
#include "platform/FileBlock.h"

#include "platform/Memory.h"

#include <fstream>

FileBlock ReadFileBlock(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    const std::streamoff length = in.tellg();
    // A failed tellg answers -1, so this test covers it along with the empty file.
    if (length <= 0 || static_cast<std::uint64_t>(length) > 0xffffffffu)
        return {};
    auto block = AllocateBlock(static_cast<std::size_t>(length));
    if (!block)
        return {std::nullopt, true};
    in.seekg(0);
    in.read(reinterpret_cast<char*>(block->data()), length);
    if (in.gcount() != length)
        return {};
    return {std::move(block), false};
}
