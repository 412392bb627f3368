// A test double of the scheme brushes: a solid brush of the table's colour for every entry,
// element 7 too, and a log of the numbers asked for as the caller gave them.
#pragma once

#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"

#include <array>
#include <utility>
#include <vector>

class CSolidSchemeBrushes final : public CSchemeBrushes {
public:
    CSolidSchemeBrushes();

    CBrush* GetSchemeBrush(int scheme, int element) override;

    // (scheme, element) of every call, unclamped, oldest first.
    const std::vector<std::pair<int, int>>& Requests() const { return m_requests; }
    void ClearRequests() { m_requests.clear(); }

private:
    std::array<CBrush, kSchemeEntryCount> m_brushes;
    std::vector<std::pair<int, int>> m_requests;
};
