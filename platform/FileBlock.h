// Reads a whole file into a memory block of exactly its length.
#pragma once

#include "platform/WinTypes.h"

#include <filesystem>
#include <optional>
#include <vector>

struct FileBlock {
    std::optional<std::vector<BYTE>> bytes; // nothing on any failure
    bool outOfMemory = false;               // the block could not be had
};

// Fails for a file that cannot be opened, is empty or longer than a 32-bit length, when the
// block cannot be allocated (AllocateBlock), or when the file reads short.
FileBlock ReadFileBlock(const std::filesystem::path& path);
