// Sends a document file as the attachment of a mail through the mail library (MAPI.DLL),
// which is loaded for the send and freed right after it. The library's handle and its four
// entry points are process-wide; the sender itself holds nothing.
#pragma once

#include "platform/MailLibrary.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/WindowHandle.h"

class CMailSender : public CObject {
public:
    // FALSE for an empty path, a path that names no file and a library that does not load
    // whole; else the file is handed to the library's MAPISendDocuments (owner's handle, ";",
    // the path, no names, 0), the library is freed and the answer is TRUE. What the mail
    // system makes of it reaches the owner later (WM_MAIL_SENT).
    BOOL SendDocument(HWND owner, const CString& path);
    // Loads "MAPI.DLL" and looks up MAPISendDocuments, MAPILogon, MAPILogoff and MAPISendMail
    // in this order; FALSE at the first that is missing (what was found stays until
    // UnloadMapi), or when the library does not load (no handle is kept).
    static BOOL LoadMapi();
    // Forgets the entry points and frees the library when it is loaded.
    static void UnloadMapi();
    static bool IsMapiLoaded();
};
