// An ink stroke: a leaf of the document tree. So far only what the undo journal needs of it.
#pragma once

#include "platform/Object.h"

#include <cstdint>

class CStroke : public CObject {
    DECLARE_DYNCREATE(CStroke)

public:
    CStroke() = default;

    // Nonzero while the stroke hangs in a list whose changes the undo journal records.
    std::int16_t GetJournaled() const { return m_journaled; }
    void SetJournaled(std::int16_t journaled) { m_journaled = journaled; }

private:
    std::int16_t m_journaled = 0;
};
