#include "net/TransportStartup.h"

BOOL NddeStartup(CNetStation&) {
    return FALSE;
}

void NddeShutdown(CNetStation&) {}

BOOL TcpStartup(CNetStation&, HWND) {
    return FALSE;
}

void TcpShutdown(CNetStation&) {}
