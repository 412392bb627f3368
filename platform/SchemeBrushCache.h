// The process-wide cache of the 32 scheme brushes, made on first use: a pattern brush of the
// entry's bitmap resource when that loads, else a brush of the entry's colour.
#pragma once

#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"

#include <array>
#include <memory>

class CSchemeBrushCache final : public CSchemeBrushes {
public:
    // Made on the first call for the clamped entry, the same brush after that. Without a
    // bitmap that the imaging kit decodes, element 7 is hatched (HS_BDIAGONAL, lines rising
    // from left to right) and the others solid, in the entry's colour.
    CBrush* GetSchemeBrush(int scheme, int element) override;

    // Every entry becomes none; each brush held is destroyed, once. Pointers handed out
    // before are dangling afterwards.
    void FreeAll();
    int BrushCount() const; // entries that hold a brush

private:
    std::array<std::unique_ptr<CBrush>, kSchemeEntryCount> m_entries;
};

// The cache that SchemeBrushes() answers by default.
CSchemeBrushCache& TheSchemeBrushCache();
// Start-up: the process cache holds no brush (what an earlier run in the process left is
// freed). Exit: every brush is freed once and the cache is left empty.
void InitSchemeBrushes();
void FreeSchemeBrushes();
