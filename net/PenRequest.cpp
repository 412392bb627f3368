/*
 * Counts ticks towards a total and starts over on reaching it.
 */
#include "net/PenRequest.h"

IMPLEMENT_DYNCREATE(CPenRequest, CObject)

int CPenRequest::Tick() {
    if (++m_tickCount < m_tickTotal)
        return m_tickTotal - m_tickCount;
    m_tickCount = 0;
    return 0;
}
