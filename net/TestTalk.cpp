/*
 * Stands in for a real link in tests: connecting only sets the state and a timer, and sending
 * stores a stamped copy.
 */
#include "net/TestTalk.h"

#include "net/TimerWheel.h"

BOOL CTestTalk::Connect(const CString& address) {
    if (!connectAnswer)
        return FALSE;
    SetRemoteName(address);
    SetConnectState(TalkConnecting);
    CTimerWheel::Current().SetTimer(this, TalkLinkTimer, 10000, nullptr);
    return TRUE;
}

int CTestTalk::Disconnect() {
    ++disconnects;
    return 0;
}

BOOL CTestTalk::SendData(const void* packet, UINT length) {
    if (onSend) {
        const TalkGuard guard(this);
        onSend(packet, length);
        // onSend may have deleted this talk, so no member may be touched before this check.
        if (!guard.IsAlive())
            return FALSE;
    }
    if (!sendAnswer)
        return FALSE;
    const auto* bytes = static_cast<const std::uint8_t*>(packet);
    std::vector<std::uint8_t> copy(bytes, bytes + length);
    StampSequence(copy.data(), length);
    sent.push_back(std::move(copy));
    return TRUE;
}
