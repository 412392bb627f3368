// The document's members around its network part: the change brackets, the parent talk and the
// replay of the view state to a peer that has loaded the document.
#include "document/AppServices.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "platform/Diagnostics.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

// The views' timer of the pen holder's idle countdown.
constexpr WORD PenRequestTimer = 16;

} // namespace

BOOL CVornDoc::NetSetParentTalk(BYTE cnid, CTalk* talk) {
    const BOOL set = m_netDoc->SetParentTalk(cnid, talk);
    if (set)
        AppServices().RestoreMainWindow();
    return set;
}

void CVornDoc::OnNetFileCloseOk(CTalk* talk, DWORD) {
    m_netDoc->OnParentNetFileCloseOk(talk);
    if (m_viewFlags & 1)
        SendCommandPacket(32845); // Show remote view
    if (IsBoxedWriting())
        SendCommandPacket(32850); // Show guides
}

void CVornDoc::BeginChange() {
    FlushPendingInput();
    for (POSITION position = GetFirstViewPosition(); position;)
        if (CViewServices* view = ViewServicesOf(GetNextView(position)))
            view->CancelViewTimer(PenRequestTimer);
}

void CVornDoc::EndChange() {
    if (!IsPenTokenOn())
        return;
    POSITION position = GetFirstViewPosition();
    if (!position)
        return;
    if (CViewServices* view = ViewServicesOf(GetNextView(position)))
        view->StartViewTimer(PenRequestTimer, GetPenTick());
}

void CVornDoc::OnGetPen() {
    FlushPendingInput();
    m_netDoc->OnGetPen();
}

void CVornDoc::OnConnections() {
    m_netDoc->ShowConnections();
}

BOOL CVornDoc::SaveMailCopy(CString& path) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error)
        return FALSE;
    // Made exclusively (mode 0600): nobody else's file or link can stand at that name.
    std::string name = (directory / "mailXXXXXX.QVX").string();
    const int file = mkstemps(name.data(), 4);
    if (file < 0) {
        TRACE("SaveMailCopy : no file in %s\n", directory.string().c_str());
        return FALSE;
    }
    close(file);
    const BOOL modified = IsModified();
    const CString title = GetTitle();
    const BOOL saved = OnSaveDocument(name.c_str());
    SetModifiedFlag(modified);
    SetTitle(title);
    if (!saved) {
        std::filesystem::remove(name, error);
        return FALSE;
    }
    path = name.c_str();
    return TRUE;
}

BOOL CVornDoc::RemoveMailCopy(const CString& path) {
    std::error_code error;
    if (std::filesystem::remove(path.c_str(), error))
        return TRUE;
    TRACE("RemoveMailCopy : %s not deleted\n", path.c_str());
    return FALSE;
}
