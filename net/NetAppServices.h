// What the network asks of its application: the open documents, the talks that belong to no
// document yet, the connect time-outs of those talks, the station's name and addresses, the
// status text and the message boxes. The application object implements it; the recording
// double (RecordingNetAppServices.h) stands in for tests.
#pragma once

#include "platform/MessageBox.h"
#include "platform/ObList.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <string_view>

class CTalk;

class CNetAppServices {
public:
    virtual ~CNetAppServices() = default;

    // CVornDoc*, in the order they were opened.
    virtual const CObList& GetDocumentList() const = 0;
    // CTalk* that belong to no document yet, oldest first.
    virtual CObList& GetPendingTalks() = 0;
    // Timer 512 (the link did not open in time) or 513 (no answer to NET_CONNECT) of a
    // pending talk ran out, or its connect failed (512): closes the talk and says so.
    virtual void OnConnectTimeout(UINT id, CTalk* talk) = 0;

    // The name by which peers know this station; each transport sets it when it starts.
    virtual void SetStationName(const CString& name) = 0;
    virtual CString GetStationName() const = 0;
    // This station's host name and address as the transports report them (empty until then).
    virtual void SetHostStrings(const CString& hostName, const CString& address) = 0;
    virtual CString GetHostName() const = 0;
    virtual CString GetHostAddress() const = 0;

    // The user name registered on this station; empty until registration gives one.
    virtual CString GetUserName() const { return CString(); }

    // Pane 0 of the main frame's status bar.
    virtual void SetStatusText(std::string_view text) = 0;
    // One pass of a nested message loop: every waiting message removed and dispatched (the
    // application's pre-translation first), then the idle steps with counts 0 and 1. FALSE
    // when WM_QUIT arrived (posted again for the outer loop). Nothing to run by default.
    virtual BOOL PumpWaitingMessages() { return TRUE; }

    // A message box through the platform's service; answers the button pressed.
    virtual int MessageBox(std::string_view text, unsigned type = MB_OK) {
        return ShowMessageBox(text, type);
    }
};
