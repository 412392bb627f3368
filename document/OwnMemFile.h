// The memory file of the clipboard transfer: its bytes live in one block that the file can
// hand over whole (to the clipboard), or a block taken from elsewhere is read in place.
#pragma once

#include "platform/MemFile.h"

#include <span>
#include <vector>

class OwnMemFile final : public CMemFile {
public:
    static constexpr std::size_t GrowBytes = 1024;

    OwnMemFile() : CMemFile(GrowBytes) {}
    ~OwnMemFile() override;
    OwnMemFile(const OwnMemFile&) = delete;
    OwnMemFile& operator=(const OwnMemFile&) = delete;

    // Reads block in place as the file's contents (the file must hold no block); the file
    // never frees, grows or writes past it. The position does not change.
    void Attach(std::span<const BYTE> block);
    // Forgets the block without freeing it: the file holds no block and is empty.
    void Detach();
    // The block the file allocated, as long as the buffer (a multiple of GrowBytes); empty
    // when it holds none or reads another's block.
    const std::vector<BYTE>& GetBlock() const { return m_block; }
    // The file's own block, cut to the file's length, moved out; the file is detached.
    std::vector<BYTE> TakeBlock();

    int GetAllocationCount() const { return m_allocations; }

    BYTE* Alloc(std::size_t size) override;
    BYTE* Realloc(BYTE* buffer, std::size_t size) override;
    // buffer must not be null (assertion); a block read in place is not freed.
    void Free(BYTE* buffer) override;

private:
    std::vector<BYTE> m_block;
    bool m_foreign = false;
    int m_allocations = 0;
};
