/*
 * Carries a document through its life: construction from defaults and saved settings, preparation
 * for its views, repair after a load, and the close that ends in destruction. The content model
 * reads process-wide state (CurrentDocument, PageMetrics, the shared table's default font), so
 * MakeCurrent has to run before content is laid out or disposed of, and again after the page setup
 * changes. Content is disposed of through the undo journal, and OnObjectDisposing clears pointers
 * that would otherwise name a deleted object. A newly loaded or grabbed paper picture is also
 * offered to the peers.
 */
#include "document/VornDoc.h"

#include "document/AppServices.h"
#include "document/DocParts.h"
#include "document/FormatCommands.h"
#include "document/PageGrid.h"
#include "document/ScopedCurrentDocument.h"
#include "document/ScreenCapture.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "model/Abzatz.h"
#include "model/ChangedLists.h"
#include "model/FontTable.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/View.h"

IMPLEMENT_DYNCREATE(CVornDoc, CDocument)

BEGIN_MESSAGE_MAP(CVornDoc, CDocument)
VORNDOC_FORMAT_AND_VIEW_COMMANDS
ON_COMMAND(ID_FILE_SAVE_AS, OnSaveAs)
ON_COMMAND(ID_LOAD_BACKGROUND, OnLoadBackground)
ON_UPDATE_COMMAND_UI(ID_LOAD_BACKGROUND, OnUpdateLoadBackground)
ON_COMMAND(ID_TOOL_PEN, OnPen)
ON_UPDATE_COMMAND_UI(ID_TOOL_PEN, OnUpdatePen)
ON_COMMAND(ID_TOOL_BRUSH, OnBrush)
ON_UPDATE_COMMAND_UI(ID_TOOL_BRUSH, OnUpdateBrush)
ON_COMMAND(ID_TOOL_RECTANGLE, OnRectangle)
ON_UPDATE_COMMAND_UI(ID_TOOL_RECTANGLE, OnUpdateRectangle)
ON_COMMAND(ID_TOOL_LINE, OnLine)
ON_UPDATE_COMMAND_UI(ID_TOOL_LINE, OnUpdateLine)
ON_COMMAND(ID_TOOL_ELLIPSE, OnEllipse)
ON_UPDATE_COMMAND_UI(ID_TOOL_ELLIPSE, OnUpdateEllipse)
ON_COMMAND(ID_TOOL_SELECT, OnSelect)
ON_UPDATE_COMMAND_UI(ID_TOOL_SELECT, OnUpdateSelect)
ON_COMMAND(ID_TOOL_ERASER, OnEraser)
ON_UPDATE_COMMAND_UI(ID_TOOL_ERASER, OnUpdateEraser)
ON_COMMAND(ID_PEN_WIDTH, OnPenWidth)
ON_UPDATE_COMMAND_UI(ID_PEN_WIDTH, OnUpdateCanEdit)
ON_COMMAND(ID_PEN_COLOR, OnPenColor)
ON_UPDATE_COMMAND_UI(ID_PEN_COLOR, OnUpdateCanEdit)
ON_COMMAND(ID_USE_TOOL_AS_DEFAULT, OnUseToolAsDefault)
ON_UPDATE_COMMAND_UI(ID_USE_TOOL_AS_DEFAULT, OnUpdateUseToolAsDefault)
ON_COMMAND(ID_RECT_TO_PICTURE, OnRectToPicture)
ON_UPDATE_COMMAND_UI(ID_RECT_TO_PICTURE, OnUpdateRectToPicture)
ON_COMMAND(ID_NET_GET_PEN, OnGetPen)
ON_COMMAND(ID_NET_CONNECTIONS, OnConnections)
ON_COMMAND(ID_NET_SHARE_INTERNET, OnShareInternet)
ON_UPDATE_COMMAND_UI(ID_NET_SHARE_INTERNET, OnUpdateShareInternet)
ON_COMMAND(ID_NET_SHARE_WORKGROUPS, OnShareWorkgroups)
ON_UPDATE_COMMAND_UI(ID_NET_SHARE_WORKGROUPS, OnUpdateShareWorkgroups)
ON_COMMAND(ID_NET_REGISTER, OnRegister)
// The Edit menu.
ON_COMMAND(57643, OnEditUndo)
ON_UPDATE_COMMAND_UI(57643, OnUpdateEditUndo)
ON_COMMAND(57635, OnEditCut)
ON_UPDATE_COMMAND_UI(57635, OnUpdateEditCutCopy)
ON_COMMAND(57634, OnEditCopy)
ON_UPDATE_COMMAND_UI(57634, OnUpdateEditCutCopy)
ON_COMMAND(57637, OnEditPaste)
ON_UPDATE_COMMAND_UI(57637, OnUpdateEditPaste)
ON_COMMAND(32800, OnEditDelete)
ON_UPDATE_COMMAND_UI(32800, OnUpdateEditDelete)
ON_COMMAND(32828, OnEditBreak)
ON_UPDATE_COMMAND_UI(32828, OnUpdateEditBreak)
ON_COMMAND(32829, OnEditJoin)
ON_UPDATE_COMMAND_UI(32829, OnUpdateEditJoin)
ON_COMMAND(32831, OnRecognize)
ON_UPDATE_COMMAND_UI(32831, OnUpdateRecognize)
ON_COMMAND(32842, OnImmediateRecognition)
ON_UPDATE_COMMAND_UI(32842, OnUpdateImmediateRecognition)
ON_COMMAND(32849, OnCorrectWord)
ON_UPDATE_COMMAND_UI(32849, OnUpdateCorrectWord)
ON_COMMAND(57636, OnEditFind)
ON_UPDATE_COMMAND_UI(57636, OnUpdateEditFind)
ON_COMMAND(57641, OnEditReplace)
ON_UPDATE_COMMAND_UI(57641, OnUpdateEditFind)
ON_COMMAND(32856, OnEditFindNext)
ON_UPDATE_COMMAND_UI(32856, OnUpdateEditFindNext)
ON_COMMAND(32855, OnEditFindPrev)
ON_UPDATE_COMMAND_UI(32855, OnUpdateEditFindNext)
END_MESSAGE_MAP()

CVornDoc::CVornDoc()
    : m_background(std::make_unique<CImage>()), m_recognizer(DocParts().CreateRecognizer(*this)),
      m_collector(DocParts().CreateCollector(*this)), m_netDoc(DocParts().CreateNetDoc(*this)) {
    // Everything that arrives in the root list hangs in the document and is marked as it does.
    m_rootList.SetJournaled(1);
    JournalChangedLists().Forget(); // a new root list, perhaps where an old one was
    // The shared table and a reference to its default font.
    m_fontTable = FontTable;
    // Without a table m_defaultFont stays -1, the value that FitDefaultFont, MakeCurrent and the
    // destructor test before they use the font number.
    if (m_fontTable)
        m_defaultFont = m_fontTable->RefDefaultFont();

    SetUpTools(!AppServices().IsCreatingForPeer());
    {
        // The prototype only tells CreateObjectLike which class to make; it dies at the end of
        // this block, while the template lives as long as the document.
        const CAbzatz prototype;
        m_abzatzTemplate = CRectObList::AsList(CreateObjectLike(&prototype));
    }

    m_pageSetup = PageSetup{};
    m_pageSetup.footer = static_cast<std::int16_t>(m_pageSetup.top / 2);
    m_pageSetup.header = static_cast<std::int16_t>(m_pageSetup.bottom / 2);
    // Needs the line spacing, so it follows the page setup; MakeCurrent in turn publishes both the
    // page and the font.
    FitDefaultFont();
    MakeCurrent();

    m_activeGuide = WritingGuide{};
    m_acceptsPackets = 1;
    m_pageSetup.colorScheme = 0;
    m_penTokenCursor = nullptr;
    m_placementCursor = nullptr;
    m_wordUnderCorrection = nullptr;
    m_currentTextBlock = nullptr;
    m_breakPending = 0;
    m_replaying = 0;
    m_inkInRemoteView = 0;
    m_viewsConfigured = 1;
    m_caret.SetOwner(this);
}

// Sets defaults first, so that a setting which cannot be loaded leaves a usable value, then builds
// the stroke tool and the GDI pen from the result. A peer's copy stops there.
void CVornDoc::SetUpTools(bool fromSettings) {
    CAppServices& app = AppServices();
    m_transferFlag = 0;
    m_tool = m_previousTool = m_lastDrawingTool = ToolBrush;
    m_penWidth = 2;
    m_penColor = 0;
    if (fromSettings) {
        // The eraser width is shared by all documents, so only a document that reads the settings
        // resets it; a peer's copy must not disturb it.
        EraserWidth = 2;
        // Read into a local because the stored code is not taken as it is: the brush stays the
        // brush, and any other code becomes the pen.
        std::int16_t tool = m_tool;
        if (app.LoadSettings(0, SettingsTool, &tool))
            m_tool = tool == ToolBrush ? ToolBrush : ToolPen;
        app.LoadSettings(0, SettingsToolWidth, &m_penWidth);
        app.LoadSettings(0, SettingsEraserWidth, &EraserWidth);
        app.LoadSettings(0, SettingsToolColor, &m_penColor);
    }
    m_cursor = app.GetCursor(m_tool == ToolBrush ? CursorBrush : CursorPen);
    // Repeated after the settings, which may have changed the tool, so that returning to the
    // previous tool does not lead back to the default brush.
    m_previousTool = m_tool;
    if (IsDrawingTool(m_tool))
        m_lastDrawingTool = m_tool;
    m_inkStroke.SetPenWidth(m_penWidth);
    m_inkStroke.SetColor(m_penColor);
    m_inkPen.CreatePen(PS_SOLID, m_penWidth, m_penColor);
    if (!fromSettings)
        return; // the rest comes with the transferred document

    // Written straight to the member: SetViewFlags would save the word to the profile again and
    // could send a packet to the peers.
    std::int16_t views = 0;
    if (app.LoadSettings(0, SettingsViews, &views))
        m_viewFlags = views;
    const DWORD options = app.GetOptionFlags();
    m_immediateRecognition = (options & OptionImmediateRecognition) ? 1 : 0;
    m_remoteWriting = (options & OptionRemoteWriting) ? 1 : 0;
    m_viewOrigin = LSize{0, 0};
    m_rulersShown = 1;
    m_windowAspect = 0;
    m_backgroundThroughDocument = 0;
}

void CVornDoc::FitDefaultFont() {
    if (!m_fontTable || m_defaultFont < 0)
        return;
    // A copy, so that the height is changed in the document's request and not in the table's own
    // entry.
    LOGFONT logFont = *m_fontTable->GetLogFont(m_defaultFont);
    // A negative lfHeight asks for a character height instead of a cell height. Two thirds of the
    // line spacing leaves room between the ruled lines: a spacing of 60 gives -40.
    logFont.lfHeight = static_cast<std::int16_t>(-MulDiv32(m_pageSetup.lineSpacing, 2, 3));
    ReplaceDefaultFont(logFont);
}

CVornDoc::~CVornDoc() {
    ScopedCurrentDocument current(this, true);
    // The talks end while the content still exists. After the reset below, the members that
    // forward to m_netDoc would dereference null, so nothing later in this destructor may call
    // them.
    m_netDoc->DisconnectAll();
    m_netDoc.reset();
    m_background.reset();
    DisposeAll(m_floatingList);
    DeleteWithUndo(m_duplicate); // a move or resize that never ended
    m_duplicate = nullptr;
    // A document destroyed without its close operation (a failed transfer) still holds its
    // content; the lists delete no children.
    DisposeAll(m_rootList);
    m_collector.reset(); // deletes the strokes it still holds, through the journal
    // These lists hold pointers to objects disposed of elsewhere, so they are only emptied;
    // deleting their members here would delete them twice.
    m_selection.RemoveAll();
    m_detachedTail.RemoveAll();
    m_rulerList.RemoveAll();
    DeleteWithUndo(m_abzatzTemplate);
    m_abzatzTemplate = nullptr;
    // The font number means something only in the table it came from. If the shared table is now
    // another one, the old pointer is compared but not dereferenced.
    if (m_fontTable && m_defaultFont >= 0 && m_fontTable == FontTable)
        m_fontTable->Release(m_defaultFont);
    m_defaultFont = -1;
    AppServices().RemoveDocument(this);
}

// Each object leaves the list before it is deleted, so the list never holds a dead pointer while
// disposal runs other code.
void CVornDoc::DisposeAll(CRectObList& list) {
    while (!list.IsEmpty())
        DeleteWithUndo(JournalRemoveHead(list));
}

CVornDoc* CVornDoc::GetCurrent() {
    return dynamic_cast<CVornDoc*>(CurrentDocument);
}

// PageMetrics is computed here from the page setup, so a later change to m_pageSetup does not
// reach snapping or layout until this runs again.
void CVornDoc::MakeCurrent() {
    PageMetrics = MetricsOf(m_pageSetup);
    if (m_fontTable && m_defaultFont >= 0 && m_fontTable == FontTable)
        m_fontTable->SetDefaultFont(m_defaultFont);
    CurrentDocument = this;
}

void CVornDoc::DeleteContents() {
    MakeCurrent();
    // Neither the selection nor the current block may name what is disposed of next.
    ClearSelection(0);
    SetCurrentObject(nullptr, 0);
    DisposeAll(m_rootList);
    // Comes last because the disposals above go through the journal themselves; clearing it
    // earlier would leave their entries behind.
    m_journal.Clear();
}

BOOL CVornDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return FALSE;
    CAppServices& app = AppServices();
    // A peer's copy is only registered: its page, tools and content arrive with the transfer,
    // which calls InitForViews itself.
    if (app.IsCreatingForPeer()) {
        app.AddDocument(this);
        DocParts().InitNetUserName(*m_netDoc);
        return TRUE;
    }
    InitForViews();
    // InitForViews has already fitted the empty root list, the bottom margin and the caret to the
    // constructor's page, so an accepted saved page needs each of them done again. The font height
    // follows the new line spacing.
    if (app.LoadSettings(0, SettingsPage, &m_pageSetup)) {
        FitEmptyRootList();
        FitDefaultFont();
        AdjustBottomMargin();
        MakeCurrent();
        m_caret.Reset();
    }
    CString picture;
    if (app.LoadSettings(0, SettingsPaperPicture, &picture)) {
        // Set before the load, so the picture is already marked as running through the document
        // when sending starts. A picture that cannot be loaded is not reported here, and the new
        // document is still created.
        m_backgroundThroughDocument = 1;
        LoadBackgroundPicture(std::filesystem::path(picture.c_str()));
    }
    // Setting up is not an edit: without this, undo could step back behind the new document's
    // starting state.
    m_journal.Clear();
    return TRUE;
}

void CVornDoc::OnCloseDocument() {
    // The document is current while its lists empty, and what was current before is current
    // again afterwards; when that was this document, nothing is (it is gone by then).
    ScopedCurrentDocument current(this, true);
    // The dialog is parented by the local view, so it has to close while the frame and that view
    // still exist.
    if (CFrameServices* frame = GetFrame())
        CloseFindReplaceDialogsOf(frame->GetLocalView());
    // Cleared before the session is left, so that a packet arriving during the close cannot change
    // a document that is being taken apart.
    m_acceptsPackets = 0;
    m_netDoc->LeaveSession();
    m_netDoc->DisconnectAll();
    UpdateAllViews(nullptr, HintDropPageAreas);
    CAppServices& app = AppServices();
    app.RemoveDocument(this);
    app.UpdateToolBar();
    CDocument::OnCloseDocument(); // may delete this
}

void CVornDoc::InitForViews() {
    MakeCurrent();
    CAppServices& app = AppServices();
    std::unique_ptr<CDC> measuring;
    // Layout needs a device context to measure text on. The dialog's own context serves its
    // preview; otherwise the local view lends one, and without either the content keeps the layout
    // it has.
    if (app.IsFileOpenDialogRunning()) {
        measuring = app.CreateFileOpenDialogDC();
    } else if (CFrameServices* frame = GetFrame()) {
        if (CViewServices* local = ViewServicesOf(frame->GetLocalView()))
            measuring = local->CreateClientDC();
    }
    if (measuring)
        m_rootList.RecalcLayout(measuring.get(), 0, 0);
    else if (!m_rootList.CObList::IsEmpty())
        TRACE("CVornDoc::InitForViews: no context to lay the document out on\n");

    // A transferred document skips registration, since the peer branch of OnNewDocument makes the
    // same two calls, and skips the reset, which would lose the caret position that came with the
    // transfer.
    if (!m_transferFlag) {
        app.AddDocument(this);
        DocParts().InitNetUserName(*m_netDoc);
        m_caret.Reset();
    } else if (m_abzatzTemplate) {
        // The caret comes with the transfer, the format a free caret writes with does not:
        // it is the one the owner's new document gave its caret, as the owner's is.
        GivePageTextFormat(*m_abzatzTemplate);
    }
    // A document opened for the dialog's preview must not change the bars, which belong to the
    // document the user is working in.
    if (!app.IsFileOpenDialogRunning()) {
        app.UpdateToolBar();
        app.ShowToolInPenBar(m_penWidth, m_penColor);
    }
    FitEmptyRootList();
    AdjustBottomMargin();
}

void CVornDoc::FitEmptyRootList() {
    // A list with content keeps its laid-out bounds; only an empty one lacks an extent and borrows
    // the first page's, from 0, 0 to the page's width and height.
    if (!m_rootList.CObList::IsEmpty())
        return;
    const LRect page{0, 0, m_pageSetup.width, m_pageSetup.height};
    m_rootList.GetBoundsRect() = page;
    m_rootList.GetFrameRect() = page;
}

void CVornDoc::FixUpAfterLoad() {
    // The load writes the pen members directly, so the stroke tool still has the old width and
    // colour until they are passed on here.
    m_inkStroke.SetPenWidth(m_penWidth);
    m_inkStroke.SetColor(m_penColor);
    MakeCurrent();
    m_textManager.SetDocument(this);
    CAppServices& app = AppServices();
    m_cursor = app.GetCursor(ToolCursor(m_tool));
    // The saved cursor belongs to the previous tool, not the current one: it is what comes back
    // when a temporary tool such as moving ends.
    m_savedCursor = app.GetCursor(ToolCursor(m_previousTool));
    m_caret.SetOwner(this);
    PutCaretBack();
    for (POSITION position = GetFirstViewPosition(); position;)
        if (CViewServices* view = ViewServicesOf(GetNextView(position)))
            view->UpdateScrollRanges(TRUE);
}

void CVornDoc::PutCaretBack() {
    // Nothing the caret named before the load is trusted: only its stored point places it.
    m_caret.SetWord(nullptr);
    m_caret.SetTextBlock(nullptr);
    const LPoint stored = m_caret.GetStoredPoint();
    // Without a stored point the caret was on no word: it stays free at its own x, y and
    // height, whatever its flag says.
    if (stored.x == CTextCaret::NoStoredX) {
        m_caret.SetDetached(1);
        return;
    }
    if (!m_caret.IsDetached()) {
        m_caret.MoveToPoint(stored, 0);
        return;
    }
    // A free caret takes the block, word and index at its point and keeps its own place.
    CTextCaret probe(m_caret);
    // The lookup moves a copy, so the real caret is not dragged to the text it is found near.
    probe.MoveToPoint(stored, 0);
    // Read before the setters and written back after them, so the caret ends at its own place
    // whatever attaching a block and word does to it.
    const std::int32_t x = m_caret.GetX();
    const std::int32_t y = m_caret.GetY();
    const std::int32_t height = m_caret.GetHeight();
    m_caret.SetTextBlock(probe.GetTextBlock());
    m_caret.SetWord(probe.GetWord());
    m_caret.SetCharIndex(probe.GetCharIndex());
    m_caret.SetDetached(1);
    m_caret.SetX(x);
    m_caret.SetY(y);
    m_caret.SetHeight(height);
}

void CVornDoc::OnObjectDisposing(const CObject* object) {
    if (object && object == m_selectionAnchor)
        m_selectionAnchor = nullptr;
    if (object && object == m_resizedObject)
        m_resizedObject = nullptr;
    // A block disposed of without SetCurrentObject(nullptr) must not stay current.
    if (object && object == m_currentTextBlock)
        m_currentTextBlock = nullptr;
    if (!object || (object != m_caret.GetWord() && object != m_caret.GetTextBlock()))
        return;
    // Must run while the caret still names its word and block. Both are then cleared even if only
    // one is going, so that the caret never keeps half a position.
    m_caret.FreeWhereItStands();
    m_caret.SetWord(nullptr);
    m_caret.SetTextBlock(nullptr);
}

void CVornDoc::GivePageTextFormat(CRectObList& block) {
    block.SetAlignment(CAbzatz::AlignLeft, nullptr);
    if (auto* text = dynamic_cast<CAbzatz*>(&block)) {
        text->SetLeftIndent(m_pageSetup.left);
        // The right indent is a position from the left edge, not a distance from the right: a
        // width of 850 with a right margin of 100 gives 750.
        text->SetRightIndent(std::int32_t{m_pageSetup.width} - m_pageSetup.right);
        text->SetInkWordGap(static_cast<std::int16_t>(m_pageSetup.lineSpacing / 2));
    }
    block.SetFirstIndent(Unset16);
}

CRectObList* CVornDoc::GetCaretAbzatz() {
    if (!m_caret.IsDetached())
        if (CRectObList* block = m_caret.CurBlock())
            return block;
    return m_abzatzTemplate;
}

void CVornDoc::SetAbzatzTemplate(CRectObList* object) {
    if (!object || object == m_abzatzTemplate)
        return;
    if (!m_abzatzTemplate || m_abzatzTemplate->GetRuntimeClass() != object->GetRuntimeClass()) {
        // The new template first: without memory the old one stays.
        CObject* made = CreateObjectLike(object);
        // Null both when nothing was made and when the object is no list; the delete below covers
        // both, since deleting null does nothing.
        CRectObList* replacement = CRectObList::AsList(made);
        if (!replacement) {
            delete made;
            return;
        }
        DeleteWithUndo(m_abzatzTemplate);
        m_abzatzTemplate = replacement;
    }
    m_abzatzTemplate->CopyRects(*object);
}

CFrameServices* CVornDoc::GetFrame() const {
    POSITION position = GetFirstViewPosition();
    if (!position)
        return nullptr;
    CViewServices* view = ViewServicesOf(GetNextView(position));
    return view ? view->GetFrame() : nullptr;
}

void CVornDoc::FlushPendingInput() {
    CFrameServices* frame = GetFrame();
    if (!frame)
        return;
    // Pending ink sits in the pane it was written in, so that pane has to finish it before a
    // command works on the document.
    CView* pane = m_inkInRemoteView ? frame->GetRemoteView() : frame->GetLocalView();
    if (CViewServices* view = ViewServicesOf(pane))
        view->RunPendingAction();
}

void CVornDoc::SetPenButtonState(int state) {
    CAppServices& app = AppServices();
    // Any other state leaves the cursor and the views alone but still reaches the application's
    // button.
    if (state >= 0 && state <= 2) {
        m_penTokenCursor = state == 0   ? HCURSOR{}
                           : state == 1 ? app.GetCursor(CursorWaitPen)
                                        : app.GetCursor(CursorPenElsewhere);
        UpdateAllViews(nullptr, HintCursor);
    }
    app.SetPenButtonState(state);
}

LPoint CVornDoc::SnapDownToLine(LPoint point) {
    // The leading :: picks the free function; the plain name would find this member. The result
    // follows whichever document is current, as PageMetrics does.
    return ::SnapDownToLine(point, PageMetrics);
}

LPoint CVornDoc::SnapToHalfLine(LPoint point) {
    return ::SnapToHalfLine(point, PageMetrics);
}

BOOL CVornDoc::IsDrawingTool(std::int16_t tool) {
    // CanonicalTool folds the alternative codes together, so the second rectangle code also lands
    // on ToolRectangle.
    switch (CanonicalTool(tool)) {
    case ToolPen:
    case ToolBrush:
    case ToolRectangle:
    case ToolLine:
    case ToolEllipse:
        return TRUE;
    default:
        return FALSE;
    }
}

BOOL CVornDoc::ShowsRuledLines() const {
    if (m_tool == ToolPen)
        return TRUE;
    // The lines stay while a non-drawing tool interrupts the pen: select after the pen shows them,
    // select after the brush does not, and the brush itself does not.
    if (m_lastDrawingTool != ToolPen)
        return FALSE;
    return IsDrawingTool(m_tool) ? FALSE : TRUE;
}

// --- The paper picture -------------------------------------------------------------------------

BOOL CVornDoc::LoadBackgroundPicture(const std::filesystem::path& path) {
    if (!m_background->Load(path))
        return FALSE;
    // The answer is not passed on: it is FALSE when no talk takes part, though the picture is
    // loaded all the same.
    BeginMediaSend(m_background.get());
    return TRUE;
}

void CVornDoc::OnLoadBackground() {
    FlushPendingInput();
    CString path;
    // A cancelled prompt or an empty name skips the load and the message, and only the redraw
    // below remains.
    if (AppServices().PromptBackgroundName(path) && !path.IsEmpty() &&
        !LoadBackgroundPicture(std::filesystem::path(path.c_str())))
        ShowMessageBox("Cannot load the picture " + std::string(path.c_str()) + ".",
                       MB_OK | MB_ICONEXCLAMATION);
    UpdateAllViews(nullptr, 0);
}

BOOL CVornDoc::GrabToBackground(CWnd* window, const RECT& rect) {
    CFrameServices* frame = GetFrame();
    if (!frame || !frame->GetLocalView())
        return FALSE;
    // One transfer at a time: the peers would assemble a mixture of two pictures.
    if (m_currentMedia)
        return FALSE;
    CDIB* picture = m_background->EnsurePicture();
    if (!picture)
        return FALSE;
    RECT fit = rect;
    ImageHandle image = NoImage;
    // A rectangle without width or height asks for the window's client area; the capture then
    // reports in fit the size the frame has to take.
    if (rect.right != rect.left && rect.bottom != rect.top) {
        RECT unused{};
        image = ScreenCapture().CaptureScreenImage(window, 0, rect, unused);
    } else {
        fit = RECT{};
        image = ScreenCapture().CaptureScreenImage(window, 2, rect, fit);
    }
    if (!picture->AttachImage(image)) {
        // A refused image still belongs to this method and is released, unless there was none
        // (negative) or the picture holds that very handle, which would then be released under it.
        if (image >= 0 && image != picture->PeekImageHandle())
            ImagingKit().ReleaseImage(image);
        return FALSE;
    }
    picture->SetFormat(CDIB::kFormatScreenGrab);
    frame->FitToBackground(fit);
    BeginMediaSend(m_background.get());
    return TRUE;
}

CStroke* NewStroke() {
    // The cast is applied to null too when memory ran out, and null stays null, so callers must
    // test the result.
    return static_cast<CStroke*>(SafeCreateObject(RUNTIME_CLASS(CStroke)));
}
