// The View and Options commands of a document: the remote view and its layout, guides, remote
// writing, zoom, fitting the window to the background, word grouping of selected ink, and the
// helpers that the views, the layout and the transfer to a peer use.
#include "document/AppServices.h"
#include "document/FormatCommands.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "model/CoordMapper.h"
#include "model/ExtentIndex.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace {

// The remote view's or the local view's document side; null without one.
CViewServices* LocalViewOf(const CVornDoc& document) {
    CFrameServices* frame = document.GetFrame();
    return frame ? ViewServicesOf(frame->GetLocalView()) : nullptr;
}

CViewServices* RemoteViewOf(const CVornDoc& document) {
    CFrameServices* frame = document.GetFrame();
    return frame ? ViewServicesOf(frame->GetRemoteView()) : nullptr;
}

// Every stroke below list, in order, to the grouping cluster.
void FeedStrokes(CObList& list, CWordGroupCluster& collector, LPoint origin) {
    // Groups are entered recursively and their strokes are taken where they stand; objects that
    // are neither strokes nor lists are passed over. The same origin is handed to each level, so
    // all the ink shares one reference point.
    for (CObject* object : list) {
        if (const auto* stroke = dynamic_cast<const CStroke*>(object))
            collector.AddStroke(*stroke, origin.x, origin.y, FALSE);
        else if (CRectObList* child = CRectObList::AsList(object))
            FeedStrokes(*child, collector, origin);
    }
}

// The background object holds a picture to show.
bool HasBackgroundPicture(CImage& background) {
    // One of three sources is enough: a held image, an image handle or a file name. Handle 0
    // counts as a handle, hence the test for >= 0.
    const CDIB* picture = background.GetPicture();
    return picture && (picture->HasHeldImage() || picture->PeekImageHandle() >= 0 ||
                       !picture->GetFileName().empty());
}

} // namespace

// --- Views flags and layout ----------------------------------------------------------------------

void CVornDoc::SetViewFlags(WORD flags) {
    // Until the views are configured, a report from the frame is dropped. Otherwise it could
    // overwrite the saved settings before OnShowRemoteView has loaded them.
    if (!m_viewsConfigured)
        return;
    const auto stored = static_cast<std::int16_t>(flags & 0xFF);
    // Compared before m_viewFlags is overwritten. Old flags 3 and new flags 2 differ in bit 0, so
    // the peers are told; old 1 and new 3 differ only in bit 1, which stays local.
    const bool remoteChanged = ((stored ^ m_viewFlags) & 1) != 0;
    m_viewFlags = stored;
    AppServices().SaveSettings(0, SettingsViews, &m_viewFlags);
    // The frame changed the remote pane itself (the user removed the split): the peers follow.
    if (remoteChanged)
        SendCommandPacket(ID_SHOW_REMOTE_VIEW);
}

void CVornDoc::ApplyViewLayout(int command, int flag) {
    if (CFrameServices* frame = GetFrame())
        frame->ApplyViewLayout(command, flag);
}

// Changes the flag and the frame but sends nothing; telling the peers is left to the caller, as
// OnShowRemoteView does.
void CVornDoc::ToggleRemoteView() {
    // Bit 0 changes first: the frame's report of the new layout then finds nothing to tell
    // the peers.
    if (m_viewFlags & 1) {
        m_viewFlags = static_cast<std::int16_t>(m_viewFlags & ~1);
        ApplyViewLayout(1, 0);
        return;
    }
    m_viewFlags = static_cast<std::int16_t>(m_viewFlags | 1);
    ApplyViewLayout(1, 1);
    if (m_currentTextBlock)
        RefreshRulers();
}

// --- Commands ------------------------------------------------------------------------------------

void CVornDoc::OnShowRemoteView() {
    MakeCurrent();
    BeginChange();
    SendCommandPacket(ID_SHOW_REMOTE_VIEW);
    // The first use takes over the saved flags except bit 0, which keeps its present state because
    // ToggleRemoteView is about to flip it. With current flags 0 and saved flags 3 the result is
    // 2, and the toggle makes it 3: shown, tiled vertically. Taking the saved bit 0 as well would
    // make the toggle hide the view.
    if (!m_viewsConfigured) {
        m_viewsConfigured = 1;
        std::int16_t saved = 0;
        if (AppServices().LoadSettings(0, SettingsViews, &saved))
            m_viewFlags = static_cast<std::int16_t>((m_viewFlags & 1) | (saved & 0xFE));
    }
    ToggleRemoteView();
    EndChange();
}

// Bit 1 of the flags stands for vertical tiling. If it is already set there is nothing to do, and
// no packet is sent, since the arrangement belongs to this station alone.
void CVornDoc::OnTileVertically() {
    if (m_viewFlags & 2)
        return;
    BeginChange();
    m_viewFlags = static_cast<std::int16_t>(m_viewFlags | 2);
    ApplyViewLayout(2, 1);
    EndChange();
}

void CVornDoc::OnTileHorizontally() {
    if (!(m_viewFlags & 2))
        return;
    BeginChange();
    m_viewFlags = static_cast<std::int16_t>(m_viewFlags & ~2);
    ApplyViewLayout(2, 0);
    EndChange();
}

void CVornDoc::OnToggleViews() {
    BeginChange();
    ApplyViewLayout(12, 1);
    if (m_currentTextBlock)
        RefreshRulers();
    EndChange();
}

void CVornDoc::OnShowGuides() {
    MakeCurrent();
    BeginChange();
    SendCommandPacket(ID_SHOW_GUIDES);
    // The packet has already gone out, so the peers get the command even when this station has no
    // remote view to switch.
    if (CViewServices* remote = RemoteViewOf(*this))
        remote->ToggleGuides();
    EndChange();
}

void CVornDoc::OnRemoteWriting() {
    MakeCurrent();
    BeginChange();
    // The packet carries the command and not the new value: a station that runs it flips its own
    // flag.
    SendCommandPacket(ID_REMOTE_WRITING);
    m_remoteWriting = m_remoteWriting ? 0 : 1;
    EndChange();
}

void CVornDoc::OnWordGrouping() {
    MakeCurrent();
    BeginChange();
    SendCommandPacket(ID_WORD_GROUPING);
    GroupSelectedInk();
    EndChange();
}

void CVornDoc::OnZoomIn() {
    MakeCurrent();
    BeginChange();
    // Both ways go to the peers: they entered the zoom tool with this station and leave it
    // with it too.
    SendCommandPacket(ID_ZOOM_IN);
    // The command is a switch. Entering stores the tool and cursor that leaving puts back, so both
    // have to be saved before they are replaced.
    if (m_tool == ToolZoomRectangle) {
        m_tool = m_previousTool;
        m_cursor = m_savedCursor;
    } else {
        SetPreviousTool(m_tool);
        m_savedCursor = m_cursor;
        m_tool = ToolZoomRectangle;
        m_cursor = AppServices().GetCursor(CursorZoom);
    }
    EndChange();
}

// Finishes what OnZoomIn began and relies on the previous tool and the cursor stored there. Only
// the local view zooms, and this step sends no packet.
void CVornDoc::OnZoomToRect() {
    m_tool = m_previousTool;
    m_cursor = m_savedCursor;
    BeginChange();
    if (CViewServices* local = LocalViewOf(*this))
        local->ZoomToRect(m_tracker.GetBoundsRect());
    // GetBoundsRect gives access to the tracker's own rectangle, so this empties it and the next
    // tracking does not start with the old one.
    m_tracker.GetBoundsRect() = EmptyLRect;
    EndChange();
}

void CVornDoc::OnZoomOut() {
    MakeCurrent();
    BeginChange();
    SendCommandPacket(ID_ZOOM_OUT);
    if (CViewServices* local = LocalViewOf(*this))
        local->ZoomOut();
    EndChange();
}

void CVornDoc::OnAdjustWindowToBackground() {
    CDIB* picture = m_background->GetPicture();
    CFrameServices* frame = GetFrame();
    if (!picture || !frame)
        return;
    // A picture side can be up to 65535, more than a signed 16-bit value holds. A width of 40000
    // becomes 32767; a plain cast would turn it into -25536.
    const auto pixels = [](WORD value) {
        return static_cast<std::int16_t>(std::min(value, WORD{0x7fff}));
    };
    frame->FitToBackground(RECT{0, 0, pixels(picture->GetWidth()), pixels(picture->GetHeight())});
}

// --- Update rules --------------------------------------------------------------------------------

void CVornDoc::OnUpdateShowRemoteView(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_viewFlags & 1 ? 1 : 0);
}

void CVornDoc::OnUpdateTileVertically(CCmdUI* ui) {
    // Each tiling command is available only while the remote view is shown and the other
    // arrangement is in force: flags 1 enable this one, flags 3 the horizontal one, flags 2
    // neither.
    ui->Enable((m_viewFlags & 1) && !(m_viewFlags & 2) && CanEdit());
}

void CVornDoc::OnUpdateTileHorizontally(CCmdUI* ui) {
    ui->Enable((m_viewFlags & 1) && (m_viewFlags & 2) && CanEdit());
}

void CVornDoc::OnUpdateToggleViews(CCmdUI* ui) {
    ui->Enable((m_viewFlags & 1) && CanEdit());
}

void CVornDoc::OnUpdateShowGuides(CCmdUI* ui) {
    const bool shown = (m_viewFlags & 1) != 0;
    ui->Enable(shown && CanEdit());
    // While the remote view is hidden, the check mark is left as it is.
    if (shown)
        ui->SetCheck(IsBoxedWriting() ? 1 : 0);
}

void CVornDoc::OnUpdateRemoteWriting(CCmdUI* ui) {
    ui->SetCheck(m_remoteWriting ? 1 : 0);
}

void CVornDoc::OnUpdateWordGrouping(CCmdUI* ui) {
    ui->Enable(!IsSelectionEmpty() && CanEdit());
}

void CVornDoc::OnUpdateZoomIn(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(m_tool == ToolZoomRectangle ? 1 : 0);
}

void CVornDoc::OnUpdateZoomOut(CCmdUI* ui) {
    const CViewServices* local = LocalViewOf(*this);
    ui->Enable(local && local->IsZoomedIn() && CanEdit());
}

void CVornDoc::OnUpdateAdjustWindowToBackground(CCmdUI* ui) {
    ui->Enable(HasBackgroundPicture(*m_background));
}

// --- Word grouping ------------------------------------------------------------------------------

void CVornDoc::GroupSelectedInk() {
    MakeCurrent();
    CRectObList others;
    for (POSITION position = m_selection.GetHeadPosition(); position;) {
        // GetNext moves the position on, so the entry's own position is kept for the removal; the
        // loop already stands on the next entry when this one goes.
        const POSITION at = position;
        CRectObList* object = CRectObList::AsList(m_selection.GetNext(position));
        if (!object || object->IsInkCluster())
            continue;
        object->SetSelected(FALSE);
        JournalRemoveAt(at, m_selection);
        JournalAddTail(object, others);
    }
    if (!m_selection.IsEmpty()) {
        // One update covers the clusters as they were, the second whatever is selected after the
        // regrouping.
        UpdateSelection(HintObject);
        RegroupSelection();
        UpdateSelection(HintObject);
    }
    // Taking from the head and adding at the tail keeps the order of these objects among
    // themselves; they follow what the regrouping left selected.
    while (!others.IsEmpty()) {
        CRectObList* object = CRectObList::AsList(JournalRemoveHead(others));
        if (!object)
            continue;
        object->SetSelected(TRUE);
        JournalAddTail(object, m_selection);
    }
    // The pen becomes the tool in any case, even when the selection held no ink.
    m_tool = ToolPen;
    m_cursor = AppServices().GetCursor(CursorPen);
}

// Takes the selected objects out of the document, gathers their strokes in the collector, deletes
// the old objects and lets CommitInk place the ink again as if it had just been written.
void CVornDoc::RegroupSelection() {
    MakeCurrent();
    CRectObList extracted;
    ExtractSelection(extracted, 0, 1, 1, 1, 1);
    CRectObList* first = CRectObList::AsList(extracted.IsEmpty() ? nullptr : extracted.GetHead());
    if (!first) {
        while (!extracted.IsEmpty())
            DeleteWithUndo(JournalRemoveHead(extracted));
        return;
    }
    // A copy is needed: the first object is deleted below, and CommitInk still has to get the same
    // origin that the strokes were fed with.
    const LPoint origin = first->GetBoundsRect().TopLeft();
    CWordGroupCluster& collector = *m_collector;
    // Ink left in the collector from before would otherwise be committed together with the
    // selection.
    collector.Reset();
    // The ink of every extracted object is regrouped, and every one of them goes: a selection
    // over several root objects keeps all its ink.
    FeedStrokes(extracted, collector, origin);
    while (!extracted.IsEmpty()) {
        CObject* object = JournalRemoveHead(extracted);
        // The current text block is given up before it is deleted, so that m_currentTextBlock does
        // not point to a deleted object.
        if (object == m_currentTextBlock)
            SetCurrentObject(nullptr, 0);
        DeleteWithUndo(object);
    }
    // CommitInk runs with the pen as the tool whichever tool is active, and the caller's tool
    // comes back afterwards.
    const std::int16_t tool = m_tool;
    m_tool = ToolPen;
    CommitInk(origin.x, origin.y, 1, 0);
    m_tool = tool;
}

CRectObList* CVornDoc::FindClusterTarget() {
    CWordGroupCluster& collector = *m_collector;
    if (collector.GetCount() == 0)
        return nullptr;
    std::int16_t kind = 0;
    CRectObList* best = m_rootList.FindBestChildFor(&collector, kind, 0);
    // A container that only holds the ink is no target.
    return kind == 32 ? nullptr : best;
}

// Finds what differs between the list and its earlier snapshot by skipping the common start and
// the common end. For A, X, Y, D against A, B, D the limits passed to SelectRange are A and D.
// Objects are compared by pointer, so one altered in place counts as unchanged.
void CVornDoc::SelectChangedRange(CRectObList& changed, CRectObList& snapshot) {
    // GetHead and GetTail below need a list with at least one entry.
    if (changed.IsEmpty())
        return;
    CObject* before = nullptr;
    POSITION a = changed.GetHeadPosition();
    POSITION b = snapshot.GetHeadPosition();
    while (a && b && changed.GetAt(a) == snapshot.GetAt(b)) {
        before = changed.GetNext(a);
        snapshot.GetNext(b);
    }
    if (!a && !b)
        return; // nothing changed
    CObject* after = nullptr;
    a = changed.GetTailPosition();
    b = snapshot.GetTailPosition();
    while (a && b && changed.GetAt(a) == snapshot.GetAt(b)) {
        after = changed.GetPrev(a);
        snapshot.GetPrev(b);
    }
    // Where the lists share no start or no end, the first or last object of the changed list
    // serves as the limit.
    const CRectObList* first = CRectObList::AsList(before ? before : changed.GetHead());
    const CRectObList* last = CRectObList::AsList(after ? after : changed.GetTail());
    changed.SelectRange(first, last, &m_selection, 0, 1);
}

// --- Helpers -------------------------------------------------------------------------------------

void CVornDoc::ClearCurrentObject() {
    SetCurrentObject(nullptr, 1);
}

// Prepares the document for a transfer save, and changes it in doing so: the remote view is
// closed, pending input is flushed, and the current object, the duplicate, the word correction and
// the selection are given up. Origin, zoom state and window aspect go into members from which they
// can be taken later.
void CVornDoc::CaptureViewState() {
    // The command is a switch, so it may run only while the view is shown; otherwise it would open
    // the view.
    if (m_viewFlags & 1)
        OnShowRemoteView();
    if (CFrameServices* frame = GetFrame()) {
        if (CViewServices* local = ViewServicesOf(frame->GetLocalView()))
            if (const CCoordMapper* area = local->GetFirstPageArea()) {
                const LPoint origin = area->GetLogicalRect().TopLeft();
                m_viewOrigin = LSize{origin.x, origin.y};
                // The zoom state shares this field with the ruler state. The bit is cleared before
                // it is set again, and the other bits stay.
                m_rulersShown = static_cast<std::int16_t>(
                    (m_rulersShown & ~SavedZoomedBit) | (local->IsZoomedIn() ? SavedZoomedBit : 0));
            }
        // A frame without height has no aspect ratio: 0, which the peer's frame ignores.
        const SIZE size = frame->GetWindowSize();
        // The ratio is width times 1000 divided by height: 1024 by 768 gives 1333. The product is
        // formed in 64 bits so that it cannot overflow.
        m_windowAspect =
            size.cy > 0 ? static_cast<std::int32_t>(std::int64_t{size.cx} * 1000 / size.cy) : 0;
    }
    m_rulerMarker = EmptyLRect;
    m_rulerSecond = EmptyLRect;
    DeleteWithUndo(m_duplicate);
    m_duplicate = nullptr;
    ClearCurrentObject();
    RefreshRulers();
    m_wordUnderCorrection = nullptr;
    FlushPendingInput();
    ClearSelection(1);
    JournalRemoveAll(m_selection);
    JournalRemoveAll(m_rulerList);
    JournalRemoveAll(m_detachedTail);
}

// Reading uses the value up: the bit is removed and the ruler state stays, so a second call
// returns FALSE until a new state is saved.
BOOL CVornDoc::TakeSavedZoomed() {
    const BOOL zoomed = (m_rulersShown & SavedZoomedBit) != 0;
    m_rulersShown = static_cast<std::int16_t>(m_rulersShown & ~SavedZoomedBit);
    return zoomed;
}

// The origin too can be taken once; after that the answer is 0, 0.
LPoint CVornDoc::TakeSavedOrigin() {
    const LPoint origin{m_viewOrigin.cx, m_viewOrigin.cy};
    m_viewOrigin = LSize{0, 0};
    return origin;
}

void CVornDoc::CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents) {
    m_rootList.CollectRunEnds(words, pieces, parents);
}

void CVornDoc::FitEmptyFrames() {
    // Only an object's own frame changes, so the flat ones are known before the first is fitted.
    std::vector<CRectObList*> flat;
    // The current text block is left out even when its frame has no height.
    auto isFlat = [this](CRectObList* root) {
        return root && root != m_currentTextBlock &&
               std::as_const(*root).GetFrameRect().Height() == 0;
    };
    if (const ExtentIndex* index = ExtentIndex::For(m_rootList)) {
        // The walk goes from the last slot back and ends at the first one whose flatFrameUpTo is
        // off. That flag therefore has to speak for all earlier slots as well, or flat objects
        // before it would be missed.
        for (std::size_t slot = index->Size(); slot-- > 0 && (*index)[slot].flatFrameUpTo;)
            if (isFlat((*index)[slot].object))
                flat.push_back((*index)[slot].object);
        // The walk collected from back to front; turning the result round gives the list order
        // that the branch without an index produces.
        std::reverse(flat.begin(), flat.end());
    } else {
        for (CObject* object : m_rootList)
            if (CRectObList* root = CRectObList::AsList(object); isFlat(root))
                flat.push_back(root);
    }
    std::vector<const CRectObList*> others;
    for (CRectObList* root : flat) {
        root->PrepareFrame();
        // The bounds are read only after PrepareFrame and kept as a copy for the comparisons that
        // follow.
        const LRect bounds = std::as_const(*root).GetBoundsRect();
        // The frames that overlap the bounds without holding them, in list order.
        auto overlapping = [&](const CRectObList* other) {
            // With bounds from 0 to 100 across, a frame from 80 to 200 of the same height overlaps
            // in 80 to 100 and is kept. A frame that surrounds the bounds gives an overlap equal
            // to them and is left out.
            LRect overlap;
            if (other && other != root && overlap.IntersectRect(bounds, other->GetFrameRect()) &&
                overlap != bounds)
                others.push_back(other);
        };
        others.clear();
        // The index is asked for again for each root, because fitting the one before may have
        // changed a frame.
        if (const ExtentIndex* index = ExtentIndex::For(m_rootList)) {
            // The walk ends at the first slot whose reach does not pass the top of the bounds.
            // With top 500 and reaches 300, 450 and 700, only the last slot is examined. This
            // holds only if reachUpTo covers all earlier slots too.
            for (std::size_t slot = index->Size();
                 slot-- > 0 && (*index)[slot].reachUpTo > bounds.top;)
                overlapping((*index)[slot].object);
            std::reverse(others.begin(), others.end());
        } else {
            for (CObject* otherObject : m_rootList)
                overlapping(CRectObList::AsList(otherObject));
        }
        // The return value is not used; the call is made for its effect on the root, one neighbour
        // at a time in list order.
        for (const CRectObList* other : others)
            root->IsOutside(other->GetFrameRect());
    }
}
