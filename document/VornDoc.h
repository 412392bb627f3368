// The document: its content and working lists, its page setup and tool state, its network part
// and recognizer client, its life from construction to close, and the process-wide current
// document that the content model refers to.
//
// Ownership: the shell's document template makes documents and deletes them when their close
// operation ends (CDocumentOwner); a peer's copy is made by the application the same way.
// Tests make documents of their own with auto-delete cleared and delete them.
#pragma once

#include "document/ArchiveDocument.h"
#include "document/DocTextCaret.h"
#include "document/DocTextManager.h"
#include "document/LayoutFlags.h"
#include "document/NetDoc.h"
#include "document/PageSetup.h"
#include "document/PenRecognizer.h"
#include "document/ToolCode.h"
#include "document/ViewLayoutDocument.h"
#include "document/WordGroupCluster.h"
#include "document/WritingGuide.h"
#include "imagelib/Image.h"
#include "model/CurrentDocument.h"
#include "model/Ellipse.h"
#include "model/LRect.h"
#include "model/Line.h"
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "model/StrokeDecoder.h"
#include "model/Tracker.h"
#include "model/UndoJournal.h"
#include "platform/Cursor.h"
#include "platform/Document.h"
#include "platform/FindReplace.h"
#include "platform/GdiObjects.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

class CCluster;
class CCoordMapper;
class CLogos;
class CDC;
class CDocFontHandler;
class CFile;
class CFrameServices;
class CIsoArchive;
class CObjectArchive;
class CStroke;
class CView;
class CWnd;

// The Load background command.
inline constexpr UINT ID_LOAD_BACKGROUND = 32857;

class CVornDoc : public CDocument,
                 public CModelDocument,
                 public CViewLayoutDocument,
                 public CArchiveDocument {
    DECLARE_DYNCREATE(CVornDoc)
    DECLARE_MESSAGE_MAP()
public:
    // Makes the network part, the recognizer client and the collector (DocParts), takes the
    // shared font table's default font, sets the tools up from the settings (unless the
    // application creates the document for a peer), fits the default font to the line spacing
    // and makes the document current.
    CVornDoc();
    // Disposes of every object still in the root and floating lists and in the collector with
    // the document current, releases its default font, and makes the document that was current
    // before current again (CurrentDocument null when that was this one). Takes the document
    // off the application's list.
    ~CVornDoc() override;
    CVornDoc(const CVornDoc&) = delete;
    CVornDoc& operator=(const CVornDoc&) = delete;

    // --- The class library's operations -------------------------------------------------------

    // Makes the document current and disposes of every object of the root list; clears the
    // journal.
    void DeleteContents() override;
    // A new document: for a peer only registered; otherwise prepared for its views and given
    // the saved page settings when they are accepted.
    BOOL OnNewDocument() override;
    // Reads the document file at path (ReadDocument on a file of the file system) under the
    // wait cursor.
    BOOL OnOpenDocument(const char* path) override;
    // Saves the document as a document file at path through a replacing file: the old file
    // is replaced only when both passes, the end mark and the flush have succeeded, and stays
    // as it was otherwise. A failure is reported once and answers FALSE with the modified flag
    // and the title unchanged; success clears the modified flag and makes the title the file
    // name without directory and extension. A path ending in ".PDF" (any case) is refused
    // with a trace: nothing is written under a PDF name.
    BOOL OnSaveDocument(const char* path) override;
    // The class library's path and title, but the title is the file name without directory
    // and extension, as a save leaves it: opening and File Save show the same title.
    void SetPathName(const CString& path, bool addToRecent = true) override;
    // Stops packets, leaves the shared editing, disconnects, tells the views to drop their page
    // areas, leaves the application's list, rebuilds the tool bar, and ends in the document's
    // destruction.
    void OnCloseDocument() override;

    // --- Files ----------------------------------------------------------------------------------

    // The open operation on file, named name in messages: empties the document and reads it
    // through the archive (a closed file of the file system is opened at name; an open file
    // is read from its position). A file that is no document file, an archive or file error
    // and a memory shortage are reported with their message box, leave the document empty and
    // answer FALSE. Schema differences are asked about while the File Open dialog runs (Cancel
    // empties the document and answers FALSE). On success the document is ready for its views
    // and not modified. The wait cursor is off again on every way out.
    BOOL ReadDocument(CFile& file, const char* name);

    // When the selection is not empty, every root object marks its selected runs, and the
    // object after one that answered TRUE gets the touched bit.
    virtual void OnSelectionChanged();
    // The DOC record: pen, page setup, default font, the transfer-only state while the
    // transfer flag is set, and the root list. Loading refuses a page setup that fails the
    // acceptance rule and tool codes outside ToolCode (keeping the document's own, traced),
    // makes the document current before the root list is read, and ends with FixUpAfterLoad
    // (after InitForViews for a transfer).
    virtual void SerializeIso(CIsoArchive& archive);
    // The GUIDE record of guide.
    static void SerializeGuide(CObjectArchive& archive, WritingGuide& guide);

    // CArchiveDocument.
    BOOL GetTransferFlag() const override { return m_transferFlag ? TRUE : FALSE; }
    // A message box naming the file and the system's reason.
    void ReportSaveLoadException(const std::string& path, const CFileException& error,
                                 BOOL saving) override;

    // --- The current document -----------------------------------------------------------------

    // PageMetrics from the page setup, the shared font table's default from the document's
    // default font, and CurrentDocument this document.
    void MakeCurrent();
    // The current document when it is one of these; null otherwise.
    static CVornDoc* GetCurrent();

    // CModelDocument.
    UndoJournal* GetJournal() override { return &m_journal; }
    // The current tool is moving the selection (5).
    BOOL IsMoving() const override { return m_tool == ToolMoving; }
    // Frees the caret from object: when it is the caret's block or word, the caret stays free
    // where it stands and names neither.
    void OnObjectDisposing(const CObject* object) override;

    // --- The caret's text block ---------------------------------------------------------------

    // The caret's block while the caret is attached and the block is in the root list, else
    // the template block; null only when the template could not be made.
    CRectObList* GetCaretAbzatz();
    // The template block becomes an object of object's class (replaced when the class differs)
    // with object's rectangles and format (CopyRects). Nothing for null or the template itself;
    // when a new template cannot be made, the old one stays.
    void SetAbzatzTemplate(CRectObList* object);

    // --- Life of a document -------------------------------------------------------------------

    // Prepares a new or loaded document for its views: layout measured on the File Open
    // dialog's context while it runs, else on the local view's; registers the document with
    // the application (unless transferring); rebuilds the bars (unless the File Open dialog
    // runs); gives an empty root list the first page as bounds; normalises the page.
    void InitForViews();
    // After a document was read: the ink-stroke tool takes the pen, the document is made
    // current, the cursors follow the tools, and every view recomputes its scroll ranges.
    void FixUpAfterLoad();
    // Makes the pane that takes the pen input run its pending pen action; nothing without one.
    void FlushPendingInput();
    // The view-layout word of its frames: bit 0 remote pane shown, bit 1 side by side, bit 2
    // remote view first.
    WORD GetViewFlags() const override { return static_cast<WORD>(m_viewFlags); }
    void SetViewFlags(WORD flags) override { m_viewFlags = static_cast<std::int16_t>(flags); }
    // A view's timer on the timer wheel, through the network part, which owns it: answers the
    // id, or 0 when the wheel refused. KillWheelTimer answers whether a timer was killed.
    UINT SetWheelTimer(UINT id, UINT periodMs, CView* view) {
        return m_netDoc->SetWheelTimer(id, periodMs, view);
    }
    BOOL KillWheelTimer(UINT id, CView* view) { return m_netDoc->KillWheelTimer(id, view); }
    // The pen-token state 0 (holding), 1 (waiting) or 2 (held elsewhere): the pen-token cursor
    // (none, 149, 30982), hint 18 to every view for those three, and the application's button.
    void SetPenButtonState(int state);
    // The frame of the document's first view; null without views.
    CFrameServices* GetFrame() const;
    // The word-guides dialog's results for word: the baseline distance below its top, the
    // x-height and the x at which to cut it, each 0x7fffffff when unchanged. Nothing yet: the
    // word-guide editing comes with the format commands.
    virtual void SetWordGuides(CRectObList* word, std::int32_t baseline, std::int32_t xHeight,
                               std::int32_t cut);

    // --- Placement and layout ------------------------------------------------------------------

    // The container that object is wrapped in for the root list: a new drawing for shapes,
    // pictures, clusters and drawings, a new text block for words and text blocks; null for
    // any other kind or when memory ran out.
    CRectObList* CreateContainerFor(CRectObList* object);
    // Empties destination and moves every root object after object (from it, with include)
    // into it in order, through the journal; TRUE when destination is not empty.
    BOOL DetachTail(CRectObList* object, CRectObList& destination, std::int16_t include);
    // Lays the top-level objects of list out in the root list with one row of layout_flags.
    // FALSE when an object found no container (or no target took it): the objects already
    // placed stay, the rest stays in list for the caller.
    BOOL LayoutObject(CRectObList& list, const LayoutFlags& flags);
    // Puts the detached objects of tail back after new content, row by row.
    void ReflowTail(CRectObList& tail, CObList& hints, std::int16_t frameFlag);
    // A copy of the shape object in a new drawing, laid out; null when it lies wholly above
    // the document or cannot be placed (nothing of it remains then).
    CRectObList* PlaceInDiagram(CRectObList* object);
    // New ink as one object: with the pen tool a word (its baseline fitted to the ruled lines,
    // or taken from reference) in a new text block, placed at the caret when the remote view
    // shows, immediate recognition or remote writing is on or atCaret asks; with other tools
    // one cluster in a new drawing, laid out in place. ink is emptied. Answers the placed
    // object, or null when there was nothing to place or it could not be placed (nothing of
    // it remains then).
    CRectObList* InsertInkWord(CCluster& ink, const char* text, CLogos* reference,
                               std::int16_t atCaret);
    // Disposes of new content a layout failed to place: object and its new container, taken
    // from work, from whatever holds object and from the root list, where the layout may
    // already have put the container.
    void DisposeUnplaced(CRectObList& work, CRectObList* object, CRectObList* container);
    // Commits the collector's ink, made current first: the pen tool's words found by grouping
    // (originX, originY and final go to GroupWords), or, with other tools, all of it as one
    // drawing. TRUE when something was placed or grouped.
    BOOL CommitInk(std::int32_t originX, std::int32_t originY, std::int16_t final,
                   std::int16_t inStep);
    // Every RectHint of hints to all views with hint 4; each is destroyed, hints left empty.
    void UpdateViewsWithHints(CObList& hints);
    // object (null or the root list: none) becomes the current text block; the guides of the
    // old and the new block are redrawn; with rulers the rulers follow (hint 13).
    void SetCurrentObject(CRectObList* object, std::int16_t rulers);
    // --- Selection ---------------------------------------------------------------------------

    BOOL IsSelectionEmpty() const;
    // hint with each selected object to all views.
    void UpdateSelection(LPARAM hint);
    // Appends object unless it is selected already; mark sets its selected bit, redraw sends
    // hint 6 for it. The list form does this for every object of list.
    void AddToSelection(CRectObList* object, std::int16_t mark, std::int16_t redraw);
    void AddListToSelection(CRectObList& list, std::int16_t mark, std::int16_t redraw);
    // Every object leaves the selection with its selected bit and end mark cleared and the run
    // marks of the root objects are cleared; redraw sends hint 6 for each and hint 12 after a
    // selection that was not empty. Split words are not joined back yet.
    void ClearSelection(std::int16_t redraw);
    // Nothing for an empty selection; else the current block follows it, every member gets its
    // selected bit (redraw 1: hint 6 for each, then hint 12) and OnSelectionChanged runs.
    void ShowSelection(std::int16_t redraw);
    // The text block that holds every selected object becomes current; none otherwise.
    void SetCurrentFromSelection();
    // Selects object in parent (looked up from the root list when null); redraw sends hint 12
    // and hint 6; parent marks its selected runs. Null when the selection stays empty.
    CRectObList* SelectObject(CRectObList* object, CRectObList* parent, std::int16_t redraw);
    // SelectObject of the caret's word in the caret's block, when the caret is on a word and
    // not detached; null otherwise.
    CRectObList* SelectCaretObject(std::int16_t redraw);
    // Selects the leaf nearest point within tolerance unless it is selected already; run marks
    // the parent's selected runs, redraw sends hint 6. Answers the leaf, or null.
    CRectObList* SelectObjectAt(LPoint point, std::int16_t tolerance, std::int16_t run,
                                std::int16_t redraw);
    // With skip 0 and lasso set, selects (marked, redrawn) the objects inside the lasso stroke
    // and answers the selection's first object; null when nothing was found.
    CRectObList* SelectArea(CStroke* stroke, std::int16_t skip, std::int16_t lasso,
                            CRectObList* word);
    // Takes the selected parts of the document out into destination. caret moves the caret
    // before the first selected word; redraw sends hint 12 after a selection that was not
    // empty; current lets a block taken whole stop being current; empty empties the selection
    // (the members' selected bits cleared with it); removeEmpty disposes of emptied root
    // objects. A taken block stays in destination, alive.
    void ExtractSelection(CRectObList& destination, std::int16_t caret, std::int16_t redraw,
                          std::int16_t current, std::int16_t empty, std::int16_t removeEmpty);
    // Redraws the selection (hint 1), takes it out and disposes of it; run is the redraw flag.
    void DeleteSelectedObjects(std::int16_t run);

    // Stand-ins of the editing commands: DeleteSelection runs DeleteSelectedObjects; the reflow
    // after a removal and the fitting of empty frames do nothing yet.
    void DeleteSelection(std::int16_t redraw);
    void ReflowAfterRemoval(std::int16_t flag);
    void FitEmptyFrames();

    // --- Find and replace (VornDocFind.cpp, VornDocFindDialogs.cpp) ---------------------------
    //
    // The find state is the application's (AppServices: the find and replace strings, match
    // case, whole word, search down); every operation stores its arguments there first. A
    // search starts at the caret, never wraps around, and moves the caret and the selection
    // only when it finds: then the match (cut out of its words where it lies inside them) is
    // selected and the caret stands at its end (down) or its start (up).

    // Only at the station that holds the pen: sends packet 40 (41, 42) with the values, then
    // runs FindText (ReplaceText, ReplaceAllText). 0, doing nothing, without the pen.
    BOOL FindAndShare(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord);
    BOOL ReplaceAndShare(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                         const char* replace);
    BOOL ReplaceAllAndShare(const char* find, const char* replace, BOOL matchCase, BOOL wholeWord);
    // The operations, also run for the peers' packets: each makes the document current
    // first. FindText stores the four values and answers FindNext.
    BOOL FindText(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord);
    // A selection that is an occurrence is replaced and the next occurrence selected (no beep
    // when there is none); otherwise the first Replace only selects the next occurrence.
    BOOL ReplaceText(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                     const char* replace);
    // Every occurrence from the caret (or the selected occurrence) to the document's end, under
    // the wait cursor; inserted text is never searched. Stops, with a trace, when a
    // replacement does not leave the caret after the inserted text. 0 when there was none.
    BOOL ReplaceAllText(const char* find, const char* replace, BOOL matchCase, BOOL wholeWord);
    // The find state's search in direction down, with the local view's caret hidden
    // meanwhile; beeps (ReportTextNotFound) when nothing is found.
    BOOL FindNext(BOOL down);
    // SearchWholeWords or SearchSubstring; a match is selected, with the views redrawn when
    // redraw is set.
    BOOL SearchText(const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                    std::int16_t redraw);
    BOOL SearchSubstring(const char* find, BOOL down, BOOL matchCase, std::int16_t redraw);
    BOOL SearchWholeWords(const char* find, BOOL down, BOOL matchCase, std::int16_t redraw);
    // The selection's text (words joined by their blanks, ink words adding nothing) equals
    // find, with or without case.
    BOOL SelectionMatches(const char* find, BOOL matchCase);
    // 1 with found 0 when the selection is an occurrence; 1 with found 1 when the next one
    // was found and selected; 0 after ReportTextNotFound.
    BOOL CheckSelectionOrFind(BOOL& found, std::int16_t redraw);
    // The asterisk beep, only at the station that holds the pen.
    void ReportTextNotFound(const char* find);
    // The selection becomes the words of text (MakeTextObjects, then PasteList at the caret).
    // TRUE when the caret ended after the inserted text (or there was none to insert).
    virtual BOOL ReplaceSelectionWithText(const char* text, std::int16_t redraw);
    // Plain text as new text blocks in out, in the format of the first word of the selection,
    // the caret's word or the document: every line break starts a block, k of them in a row
    // leave k - 1 empty lines above it, blanks and tabs before a word become its leading
    // blanks. A run longer than a word holds is cut into words of CLogos::MaxTextLength
    // characters. Nothing for a text without words.
    void MakeTextObjects(const char* text, CRectObList& out);

    // The dialogs: Find (find only) and Replace show the open dialog of that form when this
    // document's local view parents it, else close both windows and create a new dialog,
    // seeded from the selection's text (else the last find string) and the find state.
    void ShowFindDialog();
    void ShowReplaceDialog();
    void OpenFindReplaceDialog(std::int16_t findOnly);
    void CreateFindReplaceDialog(std::int16_t findOnly);
    // Closes the bar and the dialog; the application's references are empty afterwards.
    void CloseFindReplaceDialogs();
    // CloseFindReplaceDialogs when view parents the open dialog: a view that goes takes its
    // dialog with it, and the application's references must not outlive it.
    void CloseFindReplaceDialogsOf(CView* view);
    // The bar (template 165 or 166) takes the hidden dialog's place; when it cannot be made,
    // the dialog stays shown and no bar is kept.
    void ShowFindReplaceBar();
    // A notification of the open dialog, for the document whose local view parents it (made
    // current first). Answers 0.
    LRESULT OnFindReplace(FINDREPLACE* record);

    // Stand-ins of members built elsewhere (VornDocStandInsFind.cpp).
    void SendFindPacket(WORD type, const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                        const char* replace);
    BOOL PasteList(CRectObList& list, std::int16_t hints, LPoint point);
    BOOL SplitWord(CRectObList* word, std::int16_t index, CRectObList*& newWord, WORD flag,
                   std::int16_t redraw);
    BOOL NetHasPen();
    BOOL IsPenTokenOn();
    UINT GetPenTick();

    // --- Pages and paper ----------------------------------------------------------------------

    // Adjusts the bottom margin so that the writing area is a whole number of line spacings,
    // then makes the document current. A page without a positive height or spacing stays.
    void NormalizePage();
    // The snaps of PageGrid.h on PageMetrics, the current document's page.
    static LPoint SnapDownToLine(LPoint point);
    static LPoint SnapToHalfLine(LPoint point);
    // Ruled lines show: with the pen, and with a non-drawing tool after the pen.
    BOOL ShowsRuledLines() const;
    // Pen, brush, rectangle (7 or 13), line and ellipse.
    static BOOL IsDrawingTool(std::int16_t tool);
    // The extent of the content: the root list's frame. With trimLastPage, a last page that no
    // top-level object reaches into is left out (the bottom raised by one page height).
    // EmptyLRect for a document without content (the text caret does not take part yet).
    LRect GetExtent(BOOL trimLastPage);
    // The number of pages to print: the page bands of the current page metrics from 0 down to
    // the trimmed extent's bottom, a band the content ends in included; from 1 to 0x7fff, and
    // 1 for a page height of 0.
    std::int16_t GetPageCount();
    // Paints the paper of the page area that mapper shows, from the document's own page setup:
    // the fill, the top margin, ruled and page-end lines of every visible page, and the margin
    // lines. With lines, nothing is painted and the visible ruled lines are appended to it.
    // Everything is clipped to the visible area before it is mapped.
    void DrawPaper(CDC& dc, const CCoordMapper& mapper, std::vector<LRect>* lines) const;

    // --- The paper picture ---------------------------------------------------------------------

    // Loads the background picture from path and starts sending it to the peers; FALSE when
    // it cannot be loaded (the picture is then as it was).
    BOOL LoadBackgroundPicture(const std::filesystem::path& path);
    // The Load background command: runs pending pen input, asks for a picture file and loads
    // it, reporting a file that cannot be loaded; every view is then redrawn.
    void OnLoadBackground();
    // Makes a picture of the screen the background picture: of rect on the screen, or of the
    // window's client area when rect is empty. Then the frame fits the picture and it goes to
    // the peers. FALSE, changing nothing, without a local view, while a picture or sound
    // transfer runs, or when no picture was taken.
    BOOL GrabToBackground(CWnd* window, const RECT& rect);
    // Starts sending object to the peers. No talk takes part until the network part does: the
    // current media object stays null, the object's sound-only flag is cleared, FALSE.
    BOOL BeginMediaSend(CImage* object);

    // --- Members ------------------------------------------------------------------------------

    CImage& GetBackground() { return *m_background; }
    CDocTextManager& GetTextManager() { return m_textManager; }
    // The picture or sound being placed or sent; null when none.
    CImage* GetCurrentMedia() const { return m_currentMedia; }
    void SetCurrentMedia(CImage* object) { m_currentMedia = object; }
    // The rubber-band and placement objects of the drawing tools and the select tool.
    CImage& GetImageTool() { return m_imageTool; }
    CRectangle& GetRectangleTool() { return m_rectangleTool; }
    CLine& GetLineTool() { return m_lineTool; }
    CEllipse& GetEllipseTool() { return m_ellipseTool; }
    CTracker& GetTracker() { return m_tracker; }

    const PageSetup& GetPageSetup() const { return m_pageSetup; }
    void SetPageSetup(const PageSetup& setup) { m_pageSetup = setup; }
    CRectObList& GetRootList() { return m_rootList; }
    CDocTextCaret& GetCaret() { return m_caret; }
    CRectObList& GetFloatingList() { return m_floatingList; }
    CNetDoc& GetNetDoc() { return *m_netDoc; }
    CPenRecognizer& GetRecognizer() { return *m_recognizer; }
    CWordGroupCluster& GetCollector() { return *m_collector; }
    int GetDefaultFont() const { return m_defaultFont; }
    // The text block whose format new text blocks copy; null only when it could not be made.
    CRectObList* GetAbzatzTemplate() const { return m_abzatzTemplate; }

    // The placement save area of the picture and sound tool.
    struct PlacementSave {
        std::int16_t tool = 0;
        WORD cursorId = 0;
        UINT commandId = 0;
        HCURSOR cursor;
    };

private:
    // Construction step 3: the tools, the pen, the view flags and the options; the settings
    // are read unless fromSettings is false (a peer's copy).
    void SetUpTools(bool fromSettings);
    // The default font becomes the shared table's default LOGFONT with a height of
    // -MulDiv32(line spacing, 2, 3).
    void FitDefaultFont();
    // Bounds and layout rectangle of an empty root list: the first page.
    void FitEmptyRootList();
    // DrawPaper's picture: once at the top, or in every visible page band with the background
    // through the document, across the whole window at the page's scale. Answers the picture's
    // height in document units (0 for no picture, a picture without size or a band without
    // width).
    std::int64_t DrawPaperPicture(CDC& dc, const CCoordMapper& mapper) const;
    // hints to the views (send) or destroyed; hints is left empty.
    void SendOrDiscardHints(CObList& hints, std::int16_t send);
    // The root list ends one whole page after the page holding object's content, when that
    // content reaches into the last page.
    void KeepEmptyPageAfter(CRectObList& object, std::int32_t pageHeight);
    // block's guides within rect, as hint 4.
    void SendGuideHints(CRectObList& block, const LRect& rect);
    // Hands every object of list to DeleteWithUndo; the document must be current.
    static void DisposeAll(CRectObList& list);
    // Parts of the DOC record.
    void XferPageSetup(CIsoArchive& archive);
    void XferDefaultFont(CIsoArchive& archive);
    void XferTransferState(CIsoArchive& archive);
    // After the root list is loaded: the document's default font becomes the shared table's.
    void AdoptLoadedDefaultFont();
    // Empties the paper picture before a load.
    void ClearBackground();
    // FixUpAfterLoad's caret: placed again through its stored point only.
    void PutCaretBack();
    // The save of both passes and the end mark into file; throws what fails.
    void WriteDocument(CFile& file, const char* name);

    // Members in declaration order; those of later parts of the document join in their place.
public:
    std::int16_t m_transferFlag = 0;
    std::int16_t m_penWidth = 2; // hundredths of an inch
    COLORREF m_penColor = 0;
    std::int16_t m_tool = ToolBrush;
    std::int16_t m_previousTool = ToolBrush;
    std::int16_t m_lastDrawingTool = ToolBrush;

private:
    CRectObList m_rootList; // all content, owned; journaled
    CDocTextCaret m_caret;
    CDocFontHandler* m_fontTable = nullptr; // the application's, shared
    int m_defaultFont = -1;

public:
    WritingGuide m_activeGuide;
    WritingGuide m_savedGuide;
    LSize m_viewOrigin;
    std::int16_t m_rulersShown = 1;
    std::int16_t m_immediateRecognition = 0;
    std::int16_t m_remoteWriting = 0;
    std::int32_t m_windowAspect = 0; // width / height x 1000
    std::int16_t m_backgroundThroughDocument = 0;

private:
    PageSetup m_pageSetup;
    std::unique_ptr<CImage> m_background; // the paper picture, owned
    CDocTextManager m_textManager{this};

public:
    // The page band whose picture was drawn last: in document units and in device pixels.
    mutable LRect m_pageBand[2] = {EmptyLRect, EmptyLRect};

private:
    CImage* m_currentMedia = nullptr; // not owned

public:
    std::int16_t m_viewFlags = 0; // 1 remote shown, 2 tiled vertically, 4 remote first
    CStrokeDecoder m_peerStrokeDecoder;

private:
    UndoJournal m_journal;
    std::unique_ptr<CPenRecognizer> m_recognizer;
    CRectObList m_floatingList;

public:
    std::int16_t m_acceptsPackets = 1;
    CPen m_inkPen;
    CRectObList* m_resizedObject = nullptr;

private:
    CImage m_imageTool;
    CRectangle m_rectangleTool;
    CLine m_lineTool;
    CEllipse m_ellipseTool;

public:
    CStroke m_inkStroke;
    CStroke m_lassoStroke;

private:
    CTracker m_tracker;

    std::unique_ptr<CWordGroupCluster> m_collector; // the word-grouping cluster

public:
    CRectObList m_selection; // not owning its members
    CRectObList m_detachedTail;
    CRectObList m_rulerList;
    HCURSOR m_cursor;
    HCURSOR m_penTokenCursor;
    HCURSOR m_savedCursor;
    HCURSOR m_placementCursor;
    PlacementSave m_placementSave;
    std::int16_t m_viewsConfigured = 1;
    std::int16_t m_inkInRemoteView = 0;
    std::int16_t m_breakPending = 0;
    CObject* m_selectionAnchor = nullptr;
    BYTE m_strokeEndsOnSelection = 0;
    CRectObList* m_currentTextBlock = nullptr;
    CRectObList* m_abzatzTemplate = nullptr; // owned
    LRect m_currentBlockRect = EmptyLRect;
    CObject* m_duplicate = nullptr;
    CObject* m_wordUnderCorrection = nullptr;

private:
    std::unique_ptr<CNetDoc> m_netDoc;

public:
    std::int16_t m_replaying = 0;
};

// A new empty ink stroke through SafeCreateObject; null when memory ran out (reported).
CStroke* NewStroke();
