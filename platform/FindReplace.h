// The common find and replace dialog's notification: its registered message, the record it
// carries and the record's flags.
#pragma once

#include "platform/String.h"
#include "platform/WinTypes.h"

// The form and options of the dialog.
inline constexpr DWORD FR_DOWN = 0x1;
inline constexpr DWORD FR_WHOLEWORD = 0x2;
inline constexpr DWORD FR_MATCHCASE = 0x4;
// What the user asked for; exactly one is set in a notification.
inline constexpr DWORD FR_FINDNEXT = 0x8;
inline constexpr DWORD FR_REPLACE = 0x10;
inline constexpr DWORD FR_REPLACEALL = 0x20;
inline constexpr DWORD FR_DIALOGTERM = 0x40;

// The record a notification carries. dialog names the sender: the receiver finds the dialog
// from the record.
struct FINDREPLACE {
    DWORD Flags = 0;
    CString findWhat;
    CString replaceWith;
    void* dialog = nullptr;
};

// A message number of the range 0xC000 to 0xFFFF for name, the same for every call with the
// same name (compared without case); 0 when the range is used up or name is empty.
UINT RegisterWindowMessage(const char* name);
// "commdlg_FindReplace", registered on first use.
UINT FindReplaceMessage();
