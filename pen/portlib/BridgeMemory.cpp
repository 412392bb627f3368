// Tracked plain blocks and guarded locked blocks of the bridge build.
#include "pen/portlib/BridgePortLib.h"

#include <cstring>
#include <unordered_map>

namespace BridgePortLib {

namespace detail {
// In PortLib.cpp: a zero-filled block of `size` caller bytes without the size limit, counted by
// the allocation hook; and its release.
MemHandle AllocateBlock(std::size_t size);
void ReleaseBlock(MemHandle handle);
} // namespace detail

namespace {

// The header of a guarded block, in front of the caller's bytes. Native widths keep the caller's
// address aligned for any type; the guard word after the caller's bytes may be unaligned.
struct GuardedHeader {
    std::size_t totalSize; // header + caller's bytes + guard word
    MemHandle handle;      // the block that holds it
};
static_assert(sizeof(GuardedHeader) % alignof(std::max_align_t) == 0);

constexpr std::size_t kGuardSize = sizeof(kGuardWord);

// Every live block, whether the tables record it or not: a full table must not make a block
// unfreeable, and a free must not trust a header the caller may have overwritten.
struct LiveBlock {
    MemHandle handle;      // for a guarded block, the block that holds it
    std::size_t totalSize; // with the header (and the guard)
    bool recorded;         // in its table
};

// One kind of block: its table, and every live block of the kind by handle or caller address.
struct BlockKind {
    BlockTable table;
    std::unordered_map<const void*, LiveBlock> live;
};

BlockKind& Plain() {
    static BlockKind kind;
    return kind;
}

BlockKind& Guarded() {
    static BlockKind kind;
    return kind;
}

void Remember(BlockKind& kind, const void* key, MemHandle handle, std::size_t totalSize) {
    const bool recorded = TrackBlock(kind.table, key, static_cast<std::uint32_t>(totalSize));
    kind.live.emplace(key, LiveBlock{handle, totalSize, recorded});
}

// Finds a live block of the kind and forgets it; false (with the message) when it is not one.
bool Forget(BlockKind& kind, const void* key, LiveBlock& block) {
    auto& live = kind.live;
    const auto found = live.find(key);
    if (found == live.end()) {
        PrintErrorMessage("!No such block to free!");
        return false;
    }
    block = found->second;
    live.erase(found);
    if (block.recorded)
        UntrackBlock(kind.table, key);
    return true;
}

} // namespace

bool TrackBlock(BlockTable& table, const void* block, std::uint32_t size) {
    if (table.count >= kBlockTableSize) {
        PrintErrorMessage("!Out of memory debug blocks!");
        return false;
    }
    table.blocks[table.count] = block;
    table.sizes[table.count] = size;
    if (++table.count == kBlockTableSize)
        PrintErrorMessage("!Out of memory debug blocks!");
    return true;
}

bool UntrackBlock(BlockTable& table, const void* block) {
    for (int i = 0; i < table.count; ++i) {
        if (table.blocks[i] != block)
            continue;
        for (int j = i + 1; j < table.count; ++j) {
            table.blocks[j - 1] = table.blocks[j];
            table.sizes[j - 1] = table.sizes[j];
        }
        --table.count;
        return true;
    }
    PrintErrorMessage("!No such block to free!");
    return false;
}

const BlockTable& PlainBlocks() {
    return Plain().table;
}

const BlockTable& GuardedBlocks() {
    return Guarded().table;
}

void QueryBlocks() {
    // A buffer of its own: PrintErrorMessage formats into the debug buffer.
    char text[80];
    std::snprintf(text, sizeof text, "\nQueryBlocks: %d + %d blocks occupied.\n",
                  Plain().table.count, Guarded().table.count);
    PrintErrorMessage(text);
}

MemHandle MemAlloc(std::uint32_t size) {
    if (size > kMemSizeLimit)
        return nullptr;
    MemHandle handle = detail::AllocateBlock(size);
    if (handle != nullptr)
        Remember(Plain(), handle, handle, std::size_t{size} + sizeof(MemHandle));
    return handle;
}

int MemFree(MemHandle handle) {
    if (handle == nullptr)
        return 1;
    LiveBlock block{};
    if (Forget(Plain(), handle, block))
        detail::ReleaseBlock(block.handle);
    return 1;
}

void* MemAllocLock(std::uint32_t size) {
    if (size > kMemSizeLimit)
        return nullptr;
    const std::size_t total = sizeof(GuardedHeader) + size + kGuardSize;
    MemHandle handle = detail::AllocateBlock(total);
    if (handle == nullptr)
        return nullptr;
    auto* bytes = static_cast<unsigned char*>(MemLock(handle));
    if (bytes == nullptr) {
        detail::ReleaseBlock(handle);
        return nullptr;
    }
    std::memcpy(bytes, &total, sizeof total);
    std::memcpy(bytes + offsetof(GuardedHeader, handle), &handle, sizeof handle);
    unsigned char* address = bytes + sizeof(GuardedHeader);
    std::memcpy(address + size, &kGuardWord, kGuardSize);
    Remember(Guarded(), address, handle, total);
    return address;
}

int MemFreeLock(void* address) {
    if (address == nullptr)
        return 1;
    LiveBlock block{};
    if (!Forget(Guarded(), address, block))
        return 1;
    // Only the recorded size is trusted for where the header and the guard lie.
    const auto* caller = static_cast<const unsigned char*>(address);
    const unsigned char* header = caller - sizeof(GuardedHeader);
    GuardedHeader seen{};
    std::memcpy(&seen.totalSize, header, sizeof seen.totalSize);
    std::memcpy(&seen.handle, header + offsetof(GuardedHeader, handle), sizeof seen.handle);
    std::uint32_t guard = 0;
    std::memcpy(&guard, header + block.totalSize - kGuardSize, kGuardSize);
    if (seen.totalSize != block.totalSize || seen.handle != block.handle || guard != kGuardWord)
        PrintErrorMessage("!Allocated memory boundaries are incorrect!");
    MemUnlock(block.handle);
    detail::ReleaseBlock(block.handle);
    return 1;
}

} // namespace BridgePortLib
