/*
 * Handles a send in one pass: check the path, load the library, make the call, unload. LoadMapi
 * fills the shared handle and entry points, SendDocument calls through one of them, and UnloadMapi
 * clears them all again. The pointers may therefore be used only between a LoadMapi that answered
 * TRUE and the next UnloadMapi.
 */
#include "document/MailSender.h"

#include <unistd.h>

namespace {

HINSTANCE MapiLibrary = 0;
LPMAPISENDDOCUMENTS MapiSendDocuments = nullptr;
FARPROC MapiLogon = nullptr;
FARPROC MapiLogoff = nullptr;
FARPROC MapiSendMail = nullptr;

} // namespace

BOOL CMailSender::SendDocument(HWND owner, const CString& path) {
    if (path.IsEmpty())
        return FALSE;
    if (::access(path.c_str(), F_OK) != 0)
        return FALSE;
    if (!LoadMapi())
        return FALSE;
    MapiSendDocuments(owner.Value(), ";", path.c_str(), nullptr, 0);
    UnloadMapi();
    return TRUE;
}

BOOL CMailSender::LoadMapi() {
    UnloadMapi(); // what an earlier, failed load kept
    CMailLibrary& library = MailLibrary();
    const HINSTANCE handle = library.LoadLibrary("MAPI.DLL");
    // Values below HINSTANCE_ERROR are error codes, not handles, so they are neither stored nor
    // freed.
    if (handle < HINSTANCE_ERROR)
        return FALSE;
    // Stored before the lookups, so that UnloadMapi can still free the library when an entry point
    // is missing.
    MapiLibrary = handle;
    const FARPROC sendDocuments = library.GetProcAddress(handle, "MAPISendDocuments");
    if (!sendDocuments)
        return FALSE;
    MapiSendDocuments = reinterpret_cast<LPMAPISENDDOCUMENTS>(sendDocuments);
    for (auto [name, entry] :
         {std::pair{"MAPILogon", &MapiLogon}, std::pair{"MAPILogoff", &MapiLogoff},
          std::pair{"MAPISendMail", &MapiSendMail}}) {
        *entry = library.GetProcAddress(handle, name);
        if (!*entry)
            return FALSE;
    }
    return TRUE;
}

void CMailSender::UnloadMapi() {
    MapiSendDocuments = nullptr;
    MapiLogon = nullptr;
    MapiLogoff = nullptr;
    MapiSendMail = nullptr;
    if (MapiLibrary)
        MailLibrary().FreeLibrary(MapiLibrary);
    MapiLibrary = 0;
}

bool CMailSender::IsMapiLoaded() {
    return MapiLibrary != 0;
}
