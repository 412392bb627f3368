// The clipboard transfer (an archive image of the objects in a private format beside their
// text), the Edit menu's commands with their update rules, and the cut, copy and paste
// workers.
#include "document/AppServices.h"
#include "document/DocumentPacket.h"
#include "document/IsoArchive.h"
#include "document/OwnMemFile.h"
#include "document/ToolCode.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/ObjectArchive.h"
#include "model/ObjectLifetime.h"
#include "platform/ArchiveException.h"
#include "platform/CmdTarget.h"
#include "platform/Diagnostics.h"
#include "platform/FileException.h"
#include "platform/FontBackEnd.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"

#include <cstring>
#include <new>

// The number is assigned when the program starts, so it is not sent to peers: paste packets carry
// kPastePrivate, and ApplyPasteContents turns that back into the local number.
const UINT CVornDoc::PrivateClipFormat = RegisterClipboardFormat("$TANDRIL");

namespace {

// The numbers passed to SendCommandPacket travel to the other stations, so changing one here alone
// would make the stations disagree about the command.
constexpr UINT kCmdCut = 57635;
constexpr UINT kCmdPaste = 57637;
constexpr UINT kCmdDelete = 32800;
constexpr UINT kCmdBreak = 32828;
constexpr UINT kCmdJoin = 32829;
constexpr UINT kCmdFindPrev = 32855;
constexpr UINT kCmdFindNext = 32856;
constexpr WORD kPasteCursor = 154;
constexpr WORD kPenHoldTimer = 16;

// Packet 54: +8 the kind of what follows, +10 the bytes to the end.
constexpr WORD kPastePrivate = 1;
// On receipt, a kind other than kPastePrivate is taken as text, so a third kind needs a change in
// ApplyPasteContents as well.
constexpr WORD kPasteText = 2;
// The kind takes bytes 8 and 9, so the contents start at byte 10.
constexpr std::size_t kPasteBytesOffset = 10;

constexpr char kCannotCopy[] = "There is not enough memory to put the selection on the clipboard.";
constexpr char kClipboardRefused[] =
    "The clipboard did not take the selection; nothing was changed.";
constexpr char kDamagedClipboard[] =
    "The clipboard holds data that Tandrel cannot read; nothing was pasted.";
constexpr char kPasteTooLarge[] =
    "What the clipboard holds is too large to paste into a shared document.";

// The marks of a selection in another document (or the one copied from): they mean nothing
// in the pasted copy, which is not selected.
constexpr WORD kSelectionMarks = CRectObList::FlagSelected | CRectObList::FlagEndMark |
                                 CRectObList::FlagRunStart | CRectObList::FlagRunEnd;

// Walks down through all nested lists. The flags of the list passed in are not touched, only those
// of the objects below it.
void ClearSelectionMarks(CRectObList& list) {
    for (CObject* object : list)
        if (CRectObList* child = CRectObList::AsList(object)) {
            child->ClearFlags(kSelectionMarks);
            ClearSelectionMarks(*child);
        }
}

} // namespace

// --- The transfer -------------------------------------------------------------------------------

BOOL CVornDoc::PutListOnClipboard(CRectObList& list, UINT format, ClipboardContents& contents) {
    // Builds the image in the same two passes as a file save, but in memory. The entry is added to
    // contents as the last step, so a failure on the way returns FALSE and leaves contents without
    // a half-built image.
    try {
        OwnMemFile file;
        CIsoArchive archive(file, this);
        // Must live through both passes, as the reader in ReadClipboard holds the same flag while
        // loading.
        const ScopedClipArchiveFlag transfer;
        if (!archive.Open(CIsoArchive::modeStore1, CIsoArchive::MemoryFileName))
            return FALSE; // only the buffer can fail
        list.SerializeIso(archive);
        archive.Open(CIsoArchive::modeStore2, nullptr);
        list.SerializeIso(archive);
        // ReadClipboard treats an image without this mark as corrupt.
        archive.WriteEndMark();
        archive.Close();
        contents.emplace_back(format, file.TakeBlock()); // the block itself, not a copy
        return TRUE;
    } catch (const std::bad_alloc&) {
    } catch (const CArchiveException& error) {
        TRACE("CVornDoc::PutListOnClipboard: %s\n", error.what());
    } catch (const CFileException& error) {
        TRACE("CVornDoc::PutListOnClipboard: %s\n", error.what());
    }
    return FALSE;
}

BOOL CVornDoc::PutTextOnClipboard(CRectObList& list, ClipboardContents& contents) {
    CString text;
    for (CObject* object : list)
        if (CRectObList* child = CRectObList::AsList(object))
            child->AppendText(text, 1, 1);
    // A selection without text, such as one of pure drawing, is no failure: the private format
    // then goes out alone.
    if (text.IsEmpty())
        return TRUE;
    // One byte more than the text, as room for the terminating zero: "Hello" gets a block of 6
    // bytes, of which the copy below fills 5.
    std::optional<std::vector<BYTE>> block = AllocateBlock(text.GetLength() + std::size_t{1});
    if (!block)
        return FALSE;
    std::memcpy(block->data(), text.c_str(), static_cast<std::size_t>(text.GetLength()));
    try {
        contents.emplace_back(CF_TEXT, std::move(*block));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
    return TRUE;
}

CClipboard& CVornDoc::PasteSource() {
    // While a peer's command is replayed, a paste must read what the sender had on its clipboard,
    // not what this station happens to hold.
    return m_replaying ? static_cast<CClipboard&>(m_peerClipboard) : Clipboard();
}

// Appends the clipboard's objects to the list. Errors leave as exceptions and may leave part of
// the objects in the list, so the caller has to dispose of them, as OnEditPasteHandler does.
void CVornDoc::ReadClipboard(CRectObList& list) {
    CClipboard& clipboard = PasteSource();
    const bool own = clipboard.IsFormatAvailable(PrivateClipFormat);
    // The private format wins when both are there, because it holds the objects themselves and the
    // text is just their wording. With neither, the list stays as it was.
    if (!own && !clipboard.IsFormatAvailable(CF_TEXT))
        return;
    const std::optional<std::span<const BYTE>> data =
        clipboard.GetData(own ? PrivateClipFormat : CF_TEXT);
    if (!data)
        return;
    if (own) {
        // Read in place: the block stays the clipboard's.
        OwnMemFile file;
        CIsoArchive archive(file, this);
        const ScopedClipArchiveFlag transfer;
        if (!archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName, *data))
            throw std::bad_alloc(); // the header throws; only the buffer can fail
        list.SerializeIso(archive);
        if (!archive.CheckEndMark())
            CArchiveException::Throw(CArchiveException::corrupt, "no end mark");
        archive.Close();
        ClearSelectionMarks(list);
    } else {
        // Another program's text need not end: only the data's own bytes are read.
        const auto* chars = reinterpret_cast<const char*>(data->data());
        // Ends at the first zero or at the end of the block, whichever comes first: the bytes H,
        // i, 0, x give "Hi", and a block of H, i without a zero gives "Hi" too.
        const std::string text(chars, strnlen(chars, data->size()));
        MakeTextObjects(text.c_str(), list);
    }

    // The layout needs a device context to measure with. The local view supplies it if there is
    // one, otherwise the font back end; with neither, the pointer passed on is null.
    CViewServices* view = nullptr;
    if (CFrameServices* frame = GetFrame())
        view = ViewServicesOf(frame->GetLocalView());
    std::unique_ptr<CDC> dc;
    if (view)
        dc = view->CreateClientDC();
    else if (CFontBackEnd* fonts = GetFontBackEnd())
        dc = fonts->CreateMeasuringDC();
    // Lays out the objects one level below the top ones, which are only walked through here.
    for (CObject* object : list)
        if (CRectObList* top = CRectObList::AsList(object))
            for (CObject* inner : *top)
                if (CRectObList* child = CRectObList::AsList(inner))
                    child->RecalcLayout(dc.get(), 0, 0);
}

// --- Cut and copy -------------------------------------------------------------------------------

BOOL CVornDoc::CopySelectionInto(CRectObList& list) {
    for (CObject* object : m_rootList) {
        CRectObList* root = CRectObList::AsList(object);
        // Skips root objects that are neither selected nor hold a marked child, so no empty
        // containers are made for them.
        if (!root || (!root->IsSelected() && !root->HasMarkedChild(1, 0)))
            continue;
        // A root object selected whole is copied whole; otherwise its selected children, in
        // a container like theirs.
        CRectObList* copy = root->IsSelected() ? root->Clone() : root->CreateEmptyCopy();
        if (!copy) {
            DisposeAll(list);
            return FALSE;
        }
        // The container joins the list before its children are copied, so that the failure branch
        // below disposes of it together with the rest.
        JournalAddTail(copy, list);
        if (root->IsSelected())
            continue;
        for (CObject* inner : *root) {
            CRectObList* child = CRectObList::AsList(inner);
            if (!child || !child->IsSelected())
                continue;
            CRectObList* childCopy = child->Clone();
            if (!childCopy) {
                DisposeAll(list);
                return FALSE;
            }
            JournalAddTail(childCopy, *copy);
        }
        // The container was created empty, so its bounds must be worked out from the children just
        // added. A root cloned whole skips this.
        copy->RecalcBounds();
    }
    return TRUE;
}

BOOL CVornDoc::PutOnClipboard(CRectObList& list) {
    ClipboardContents contents;
    // Both formats are built in memory first. Until SetContents is called the clipboard still has
    // its old contents, so running out of memory here costs the user nothing.
    if (!PutListOnClipboard(list, PrivateClipFormat, contents) ||
        !PutTextOnClipboard(list, contents)) {
        ShowMessageBox(kCannotCopy, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (!Clipboard().SetContents(std::move(contents))) {
        ShowMessageBox(kClipboardRefused, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    return TRUE;
}

BOOL CVornDoc::CopySelection() {
    if (m_replaying)
        return TRUE; // the peer's clipboard is the peer's: the document does not change
    CRectObList copy;
    if (!CopySelectionInto(copy)) {
        ShowMessageBox(kCannotCopy, MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    if (copy.IsEmpty())
        return TRUE; // nothing copyable: the clipboard stays as it was
    const BOOL put = PutOnClipboard(copy);
    // The clipboard has received an image and text, not these objects, so they are disposed of
    // whether or not it accepted them.
    DisposeAll(copy);
    return put;
}

// On a replay the clipboard part is skipped and only the removal runs, so the peers' documents
// change alike while their clipboards are left alone.
BOOL CVornDoc::CutSelection() {
    // Both formats are built and handed over before anything leaves the document.
    if (!m_replaying && !IsSelectionEmpty()) {
        CRectObList copy;
        if (!CopySelectionInto(copy)) {
            ShowMessageBox(kCannotCopy, MB_OK | MB_ICONSTOP);
            return FALSE;
        }
        // An empty copy counts as success: there is nothing to hand over, and the removal goes on.
        const BOOL put = copy.IsEmpty() || PutOnClipboard(copy);
        DisposeAll(copy);
        if (!put)
            return FALSE;
    }
    // Called while the selected objects are still in the document; after ExtractSelection they are
    // in the local list and about to be disposed of.
    UpdateSelection(HintObject);
    CRectObList taken;
    ExtractSelection(taken, 1, 1, 1, 1, 1);
    // Extracted objects belong to the local list and not to the document any more, so they must be
    // disposed of here.
    DisposeAll(taken);
    ReflowAfterRemoval(1);
    return TRUE;
}

// --- Paste --------------------------------------------------------------------------------------

void CVornDoc::OnEditPasteHandler(LPoint point) {
    DisposeAll(m_floatingList);
    if (m_tool == ToolPaste) {
        AppServices().CheckToolBarControl(kCmdPaste, 0);
        m_tool = m_previousTool;
        m_cursor = m_savedCursor;
        return;
    }
    // Kept because SetPreviousTool is about to change it. After a failed read both the tool and
    // the one before it are put back, as if Paste had not been chosen.
    const std::int16_t before = m_previousTool;
    SetPreviousTool(m_tool);
    m_tool = ToolPaste;
    m_savedCursor = m_cursor;
    m_cursor = AppServices().GetCursor(kPasteCursor);

    // The handlers only note the message. Restoring the state comes first and the message box
    // last, so the user answers it with the old tool already back.
    const char* failure = nullptr;
    try {
        ReadClipboard(m_floatingList);
    } catch (const CArchiveException& error) {
        TRACE("CVornDoc::OnEditPasteHandler: %s\n", error.what());
        failure = kDamagedClipboard;
    } catch (const CFileException& error) {
        TRACE("CVornDoc::OnEditPasteHandler: %s\n", error.what());
        failure = kDamagedClipboard;
    } catch (const std::bad_alloc&) {
        failure = "There is not enough memory to paste what the clipboard holds.";
    }
    if (failure) {
        // Nothing half-read may follow the pen into the document.
        DisposeAll(m_floatingList);
        m_tool = m_previousTool;
        m_previousTool = before;
        m_cursor = m_savedCursor;
        ShowMessageBox(failure, MB_OK | MB_ICONSTOP);
        return;
    }
    if (m_floatingList.IsEmpty())
        return;
    // The first object decides. If it is a CAbzatz, the whole list is placed and dropped at once;
    // otherwise it stays floating with the paste tool on.
    if (!dynamic_cast<CAbzatz*>(m_floatingList.GetHead()))
        return; // the floating objects follow the pen until the view drops them

    PlaceFloating(m_floatingList, point);
    // Fetched before DropFloating, while the floating list still holds the pasted objects; the
    // pointer is then used to place the caret.
    CRectObList* last = m_floatingList.GetLastLeaf();
    DropFloating();
    PutCaretAtEndOf(last);
}

void CVornDoc::PutCaretAtEndOf(CRectObList* last) {
    // Tried from left to right, stopping at the first failure. A null object or a failed move
    // leaves just a trace: the paste itself stands.
    if (last && m_caret.MoveToWord(last) && m_caret.MoveToWordEnd()) {
        if (CFrameServices* frame = GetFrame())
            if (CViewServices* local = ViewServicesOf(frame->GetLocalView()))
                local->ScrollCaretIntoView();
    } else {
        TRACE("CVornDoc::OnEditPasteHandler():\tFailed to set Caret to the end of inserted "
              "list\n");
    }
}

BOOL CVornDoc::SendPasteContentsPacket(WORD kind, std::span<const BYTE> bytes) {
    // The ten bytes before the contents count towards the limit: contents of exactly
    // MaxNetPacketLength - 10 bytes still fit, one byte more is refused and nothing is sent.
    if (bytes.size() > MaxNetPacketLength - kPasteBytesOffset)
        return FALSE;
    std::vector<BYTE> packet = NewPacket(54, kPasteBytesOffset + bytes.size());
    LittleEndianWriter writer(packet);
    // Written low byte first whatever the machine: kind 1 becomes the bytes 1, 0 at offsets 8 and
    // 9.
    writer.PutU16At(8, kind);
    writer.PutBytesAt(kPasteBytesOffset, bytes);
    SendPacket(packet);
    return TRUE;
}

void CVornDoc::ApplyPasteContents(WORD kind, std::span<const BYTE> bytes) {
    // Must come first. ReadClipboard prefers the private format, so a block left from an earlier
    // packet would hide text that has just arrived.
    m_peerClipboard.Clear();
    // The bytes are copied into a block of their own, so the packet's buffer need not outlive this
    // call.
    m_peerClipboard.SetRaw(kind == kPastePrivate ? PrivateClipFormat : CF_TEXT,
                           {bytes.begin(), bytes.end()});
}

// --- Commands -----------------------------------------------------------------------------------

void CVornDoc::OnEditUndo() {
    // The journal records no steps, so there is nothing to undo (and the command is disabled).
}

void CVornDoc::OnUpdateEditUndo(CCmdUI* ui) {
    ui->Enable(FALSE);
}

void CVornDoc::OnEditCut() {
    // The editing commands share this frame: make the document current, open the change, tell the
    // peers, do the work, close the change. Each BeginChange needs its EndChange on every way out.
    MakeCurrent();
    BeginChange();
    SendCommandPacket(kCmdCut);
    CutSelection();
    EndChange();
}

void CVornDoc::OnEditCopy() {
    // Copy changes nothing a peer holds: it is not sent.
    MakeCurrent();
    CopySelection();
}

void CVornDoc::OnUpdateEditCutCopy(CCmdUI* ui) {
    // Cut and Copy share this rule, so Copy is greyed out too where the document cannot be edited.
    ui->Enable(!IsSelectionEmpty() && CanEdit());
}

void CVornDoc::OnEditPaste() {
    MakeCurrent();
    BeginChange();
    // With the paste tool already on, the command merely cancels it and reads nothing, so no
    // contents are sent. A replaying station does not send them either.
    if (!m_replaying && m_tool != ToolPaste) {
        // The peers read what this station reads, sent ahead of the command.
        CClipboard& clipboard = Clipboard();
        // The same choice of format as in ReadClipboard; if the two differed, the peers would
        // paste something other than this station.
        const bool own = clipboard.IsFormatAvailable(PrivateClipFormat);
        std::optional<std::span<const BYTE>> data;
        if (own || clipboard.IsFormatAvailable(CF_TEXT))
            data = clipboard.GetData(own ? PrivateClipFormat : CF_TEXT);
        // The document is shared if this station has a parent in the conversation or others in its
        // talk list.
        const bool shared = NetGetParentTalk() || !NetGetTalkList().IsEmpty();
        // Contents that do not fit stop the paste only when the document is shared. Alone, nobody
        // misses the packet and the local paste goes on; an empty clipboard sends no packet at
        // all.
        if (data && !SendPasteContentsPacket(own ? kPastePrivate : kPasteText, *data) && shared) {
            ShowMessageBox(kPasteTooLarge, MB_OK | MB_ICONSTOP);
            // Closes the change opened above; the paste command has not been sent yet, so the
            // peers do nothing either.
            EndChange();
            return;
        }
    }
    SendCommandPacket(kCmdPaste);
    OnEditPasteHandler(NoPoint);
    if (m_replaying)
        m_peerClipboard.Clear(); // one packet's contents serve one paste
    EndChange();
}

void CVornDoc::OnUpdateEditPaste(CCmdUI* ui) {
    const BOOL canEdit = CanEdit();
    CClipboard& clipboard = Clipboard();
    ui->Enable(canEdit && (clipboard.IsFormatAvailable(PrivateClipFormat) ||
                           clipboard.IsFormatAvailable(CF_TEXT)));
    ui->SetCheck(m_tool == ToolPaste ? 1 : 0);
    // This update rule also cleans up: once another tool has been chosen, objects still floating
    // from a paste are disposed of the next time the command's state is refreshed.
    if (m_tool != ToolPaste && canEdit)
        DisposeAll(m_floatingList);
}

void CVornDoc::OnEditDelete() {
    MakeCurrent();
    BeginChange();
    SendCommandPacket(kCmdDelete);
    // Deletion goes through the local view's handling of the Delete key, so menu and key behave
    // alike. Without a local view nothing is deleted here.
    if (CFrameServices* frame = GetFrame())
        if (CViewServices* local = ViewServicesOf(frame->GetLocalView()))
            local->ProcessKeyDown(VK_DELETE, 1, 0);
    EndChange();
}

void CVornDoc::OnUpdateEditDelete(CCmdUI* ui) {
    ui->Enable(!IsSelectionEmpty() && CanEdit());
}

// The Break/Join button sends its command even in its grey state: only a station that may
// write breaks or joins (a peer's replay has been decided by its sender).
void CVornDoc::OnEditBreak() {
    if (!m_replaying && !CanEdit())
        return;
    MakeCurrent();
    BeginChange();
    SendCommandPacket(kCmdBreak);
    BreakAt(nullptr);
    EndChange();
}

void CVornDoc::OnEditJoin() {
    if (!m_replaying && !CanEdit())
        return;
    MakeCurrent();
    BeginChange();
    SendCommandPacket(kCmdJoin);
    JoinSelection();
    EndChange();
}

// Break and Join share one button. A count of 0 or 1 shows Break, 2 or more shows Join, and the
// command not shown is disabled.
void CVornDoc::OnUpdateEditBreak(CCmdUI* ui) {
    const int count = m_selection.CountChildren(0);
    if (CanEdit()) {
        AppServices().SetBreakJoinButton(count < 2 ? kCmdBreak : kCmdJoin, 1);
        ui->Enable(count < 2);
    } else {
        AppServices().SetBreakJoinButton(kCmdBreak, 0);
        ui->Enable(FALSE);
    }
}

void CVornDoc::OnUpdateEditJoin(CCmdUI* ui) {
    const int count = m_selection.CountChildren(0);
    if (CanEdit()) {
        // The test mirrors the one in OnUpdateEditBreak: count > 1 is exactly the opposite of
        // count < 2. Change both together, or the two handlers will set the shared button
        // differently.
        AppServices().SetBreakJoinButton(count > 1 ? kCmdJoin : kCmdBreak, 1);
        ui->Enable(count > 1);
    } else {
        AppServices().SetBreakJoinButton(kCmdJoin, 0);
        ui->Enable(FALSE);
    }
}

// The pending pen action runs and the views' pen-hold timer stops before a dialog opens.
void CVornDoc::PrepareFindDialog() {
    FlushPendingInput();
    // GetNextView moves the position on and makes it null after the last view, which ends the
    // loop. Views that offer no view services are passed over.
    for (POSITION position = GetFirstViewPosition(); position;)
        if (CViewServices* view = ViewServicesOf(GetNextView(position)))
            view->CancelViewTimer(kPenHoldTimer);
}

void CVornDoc::OnEditFind() {
    PrepareFindDialog();
    ShowFindDialog();
}

void CVornDoc::OnEditReplace() {
    PrepareFindDialog();
    ShowReplaceDialog();
}

void CVornDoc::OnUpdateEditFind(CCmdUI* ui) {
    ui->Enable(NetHasPen() && m_rootList.HasContent());
}

void CVornDoc::OnEditFindNext() {
    // The search is sent to the peers like an edit, but without BeginChange and EndChange around
    // it. FindNext takes TRUE for forwards and FALSE for backwards.
    MakeCurrent();
    SendCommandPacket(kCmdFindNext);
    FindNext(TRUE);
}

void CVornDoc::OnEditFindPrev() {
    MakeCurrent();
    SendCommandPacket(kCmdFindPrev);
    FindNext(FALSE);
}

void CVornDoc::OnUpdateEditFindNext(CCmdUI* ui) {
    const CString* find = AppServices().GetFindTextRef();
    // The pointer is tested before the text it points to, so having no search text and having an
    // empty one both disable the command.
    ui->Enable(NetHasPen() && m_rootList.HasContent() && find && !find->IsEmpty());
}
