/*
 * Takes a dying owner's timers off the current wheel.
 */
#include "net/TimerClient.h"

#include "net/TimerWheel.h"

IMPLEMENT_DYNAMIC(CTimerClient, CObject)

CTimerClient::~CTimerClient() {
    CTimerWheel::Current().KillAllTimers(this);
}
