// The in-memory sockets library of a test, installed and loaded for the object's life.
#pragma once

#include "platform/FakeWinSock.h"

struct FakeSocketsLoaded {
    FakeSocketsLoaded() : previous(SetWinSockLibrary(&fake)) { LoadWinSock(); }
    ~FakeSocketsLoaded() {
        FreeWinSock();
        SetWinSockLibrary(previous);
    }
    FakeSocketsLoaded(const FakeSocketsLoaded&) = delete;
    FakeSocketsLoaded& operator=(const FakeSocketsLoaded&) = delete;

    CFakeWinSock fake;
    CWinSockLibrary* previous;
};
