// The document's members around its network part: the change brackets, the parent talk and the
// replay of the view state to a peer that has loaded the document.
#include "document/AppServices.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"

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
    // The main window is restored just when the network part has accepted the talk.
    const BOOL set = m_netDoc->SetParentTalk(cnid, talk);
    if (set)
        AppServices().RestoreMainWindow();
    return set;
}

// Once the network part has accepted the close, the view options that are switched on here go out
// as commands. For an option that is off nothing is sent. The answer is 0 if the network part did
// not accept it, otherwise 1.
int CVornDoc::OnNetFileCloseOk(CTalk* talk, DWORD) {
    if (!m_netDoc->OnParentNetFileCloseOk(talk))
        return 0;
    if (m_viewFlags & 1)
        SendCommandPacket(32845); // Show remote view
    if (IsBoxedWriting())
        SendCommandPacket(32850); // Show guides
    return 1;
}

// The countdown is cancelled in all views, whichever of them it runs in. EndChange starts it
// again.
void CVornDoc::BeginChange() {
    FlushPendingInput();
    for (POSITION position = GetFirstViewPosition(); position;)
        if (CViewServices* view = ViewServicesOf(GetNextView(position)))
            view->CancelViewTimer(PenRequestTimer);
}

// The countdown restarts in the first view alone, so one change does not start several timers, and
// just while the pen token is on.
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

// Saves the document under a temporary name and then puts back the modified flag and the title, so
// that the user's own document keeps its state. The path is set on success alone; RemoveMailCopy
// deletes the file.
BOOL CVornDoc::SaveMailCopy(CString& path) {
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::temp_directory_path(error);
    if (error)
        return FALSE;
    // Made exclusively (mode 0600): nobody else's file or link can stand at that name.
    std::string name = (directory / "mailXXXXXX.QVX").string();
    // mkstemps replaces the six X in place, and 4 is the length of the suffix ".QVX" behind them.
    const int file = mkstemps(name.data(), 4);
    if (file < 0) {
        TRACE("SaveMailCopy : no file in %s\n", directory.string().c_str());
        return FALSE;
    }
    // The empty file stays and holds the name; the save below opens it by that name.
    close(file);
    const BOOL modified = IsModified();
    const CString title = GetTitle();
    const BOOL saved = OnSaveDocument(name.c_str());
    // Both are put back before the result is looked at, so a failed save leaves no trace in them
    // either.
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
    // remove also answers false for a file that does not exist, so a second call for the same path
    // returns FALSE.
    if (std::filesystem::remove(path.c_str(), error))
        return TRUE;
    TRACE("RemoveMailCopy : %s not deleted\n", path.c_str());
    return FALSE;
}

namespace {

bool IsSoundOnly(const CImage& object) {
    return (object.GetImageFlags() & CImage::FlagSoundOnly) != 0;
}

// The items of a run: the header and the sound's chunks for a sound-only object, else the
// header, the picture's and the sound's.
unsigned MediaItemCount(CImage& object) {
    // A sound of 3 chunks makes 4 items with the header; without a sound the header alone is left.
    if (IsSoundOnly(object))
        return (object.GetSound() ? object.GetSound()->GetChunkCount() : 0) + 1;
    return object.GetTransferCount();
}

void ClearSoundOnly(CImage& object) {
    object.SetImageFlags(static_cast<BYTE>(object.GetImageFlags() & ~CImage::FlagSoundOnly));
}

} // namespace

// On success m_currentMedia stays set, since GetMediaChunk reads the items from it until
// EndMediaTransfer. On failure it is cleared together with the sound-only flag, so the next send
// starts afresh.
BOOL CVornDoc::BeginMediaSend(CImage* object) {
    if (!object)
        return FALSE;
    const unsigned count = MediaItemCount(*object);
    m_currentMedia = object;
    // The count travels in one byte: a larger object would arrive cut.
    if (count > CImage::kMaxTransferPieces) {
        ShowMessageBox("The picture or sound is too large to send: it needs more than 255 "
                       "pieces of 32512 bytes.");
    } else if (m_netDoc->BeginExchange(static_cast<BYTE>(count), nullptr) > 0) {
        return TRUE;
    }
    m_currentMedia = nullptr;
    ClearSoundOnly(*object);
    return FALSE;
}

// Items count from 1, and item 1 is the header. The answer is 0 when there is nothing to send for
// the item.
int CVornDoc::GetMediaChunk(CTalk* talk, int item) {
    if (!m_currentMedia || item < 1)
        return 0;
    CImage& object = *m_currentMedia;
    if (item > 1 && IsSoundOnly(object)) {
        CSound* sound = object.GetSound();
        // The header takes item 1, so item 2 is the sound's chunk 1.
        const auto n = static_cast<unsigned>(item - 1);
        const BYTE* chunk = sound ? sound->GetChunkPtr(n) : nullptr;
        if (!chunk)
            return 0;
        return NetSendExchangeItem(talk, item, chunk, sound->GetChunkSize(n));
    }
    const std::optional<CImage::TransferChunk> chunk =
        object.GetTransferChunk(static_cast<unsigned>(item));
    if (!chunk)
        return 0;
    return NetSendExchangeItem(talk, item, chunk->bytes.data(), chunk->bytes.size());
}

BOOL CVornDoc::PutMediaChunk(const BYTE* data, std::size_t length, int item) {
    if (!data || length == 0 || item < 1)
        return FALSE;
    // A transfer that nobody has prepared goes to the background image and has to begin with item
    // 1; a later item without its header is refused.
    if (!m_currentMedia) {
        if (item != 1)
            return FALSE;
        m_currentMedia = m_background.get();
    }
    CImage& object = *m_currentMedia;
    const std::span<const BYTE> bytes(data, length);
    if (item > 1 && IsSoundOnly(object)) {
        CSound* sound = object.GetSound();
        const auto n = static_cast<unsigned>(item - 1);
        // A chunk of the announced size only, inside the sound.
        return sound && n <= sound->GetChunkCount() && sound->GetChunkSize(n) == length &&
                       sound->PutChunk(n, bytes) == length
                   ? TRUE
                   : FALSE;
    }
    return object.PutTransferChunk(bytes, static_cast<unsigned>(item));
}

// A picture or sound that is complete already is left alone: it is neither redrawn nor played
// again.
void CVornDoc::EndMediaTransfer() {
    if (!m_currentMedia)
        return;
    CImage& object = *m_currentMedia;
    if (CDIB* picture = object.GetPicture(); picture && !picture->IsComplete()) {
        picture->SetComplete(TRUE);
        // Without image flags a redraw of the object is enough; with them the views get the
        // general update.
        if (object.GetImageFlags() != 0)
            UpdateAllViews(nullptr, 0);
        else
            UpdateAllViews(nullptr, 1, &object);
    }
    if (CSound* sound = object.GetSound(); sound && !sound->IsComplete()) {
        sound->SetComplete(TRUE);
        sound->Play();
        UpdateAllViews(nullptr, 1, &object);
    }
    ClearSoundOnly(object);
    m_currentMedia = nullptr;
}
