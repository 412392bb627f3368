// The pen holder's idle countdown: the views tick it once a second while the holder writes
// nothing, and every input of the holder starts it again; after 20 ticks the pen goes back.
#pragma once

#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CVornDoc;

class CPenRequest : public CObject {
    DECLARE_DYNCREATE(CPenRequest)

public:
    CPenRequest() = default;

    // One tick: answers the seconds left (19 down to 1), or 0 when the hold time is over (the
    // count then starts again at 0).
    int Tick();

    CVornDoc* m_document = nullptr; // not owned
    std::int16_t m_tickCount = 0;
    UINT m_holdTimeMs = 20000;
    UINT m_tickPeriodMs = 1000;
    int m_tickTotal = 20; // the hold time in ticks
};
