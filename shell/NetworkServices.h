// What start-up, exit and the main frame ask of the network: the libraries loaded at start,
// the transports started last and stopped first, and the socket notifications of the main
// window. The application installs the program's (TalkNetworkServices.h); the do-nothing
// services stand in until then.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

class CNetworkServices {
public:
    virtual ~CNetworkServices() = default;
    // Start-up step 2; a missing library is not an error.
    virtual void LoadLibraries() {}
    // Start-up step 21, with the main window that takes the socket notifications.
    virtual void StartTransports(HWND) {}
    // Exit steps 3 and 5.
    virtual void StopTransports() {}
    virtual void FreeLibraries() {}
    // WM_USER+1 of the main window.
    virtual void OnSocketMessage(WPARAM, LPARAM) {}
};

// The services in use; the do-nothing ones until others are installed.
CNetworkServices& NetworkServices();
// Whether services other than the do-nothing ones are installed (a test's stay in place when the
// application starts).
bool NetworkServicesInstalled();
// Installs services and answers the ones they replace; null restores the do-nothing ones.
CNetworkServices* SetNetworkServices(CNetworkServices* services);
