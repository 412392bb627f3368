/*
 * Supplies the runtime class through which CTimerWheel::AddEntry creates entries.
 */
#include "net/TimerEntry.h"

IMPLEMENT_DYNCREATE(TimerEntry, CObject)
