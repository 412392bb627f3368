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
#include "document/ViewServices.h"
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
#include "platform/LogFont.h"
#include "platform/MemoryClipboard.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CCluster;
class CCoordMapper;
class CCoordMapperList;
class CLogos;
class CDC;
class CDocFontHandler;
class CFile;
class CFrameServices;
class CIsoArchive;
class CObjectArchive;
class CPdfWriter;
class CStroke;
class CTalk;
class CView;
class CViewServices;
class CWnd;
class CCoordMapperList;

// The Load background command.
inline constexpr UINT ID_LOAD_BACKGROUND = 32857;
// The tool commands.
inline constexpr UINT ID_TOOL_PEN = 32830;
inline constexpr UINT ID_TOOL_BRUSH = 32790;
inline constexpr UINT ID_TOOL_RECTANGLE = 32792;
inline constexpr UINT ID_TOOL_LINE = 32795;
inline constexpr UINT ID_TOOL_ELLIPSE = 32793;
inline constexpr UINT ID_TOOL_SELECT = 32874;
inline constexpr UINT ID_TOOL_ERASER = 32794;
inline constexpr UINT ID_PEN_WIDTH = 32779;
inline constexpr UINT ID_PEN_COLOR = 32827;
inline constexpr UINT ID_USE_TOOL_AS_DEFAULT = 32860;
inline constexpr UINT ID_RECT_TO_PICTURE = 32862;
inline constexpr UINT ID_NET_GET_PEN = 32810;
inline constexpr UINT ID_NET_CONNECTIONS = 32851;
// Sharing the document (VornDocNetShare.cpp).
inline constexpr UINT ID_NET_SHARE_WORKGROUPS = 32769;
inline constexpr UINT ID_NET_SHARE_INTERNET = 32834;
inline constexpr UINT ID_NET_REGISTER = 32852;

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
    // name without directory and extension. A path ending in ".PDF" (any case) exports the
    // document as a PDF file through the same replacing file; the modified flag keeps its
    // value then.
    BOOL OnSaveDocument(const char* path) override;
    // The class library's path and title, but the title is the file name without directory
    // and extension, as a save leaves it: opening and File Save show the same title. A PDF
    // path is an export's and leaves path and title as they are.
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
    // where it stands and names neither. A resized object disposed of is resized no more, and
    // a disposed selection anchor is forgotten.
    void OnObjectDisposing(const CObject* object) override;

    // --- The caret's text block ---------------------------------------------------------------

    // The caret's block while the caret is attached and the block is in the root list, else
    // the template block; null only when the template could not be made.
    CRectObList* GetCaretAbzatz();
    // The template block becomes an object of object's class (replaced when the class differs)
    // with object's rectangles and format (CopyRects). Nothing for null or the template itself;
    // when a new template cannot be made, the old one stays.
    void SetAbzatzTemplate(CRectObList* object);

    // --- The page's text format -------------------------------------------------------------
    // block takes the format a free caret at the start of a new document writes with: left
    // aligned between the page's margins, the ink words half a line apart, no first indent.
    void GivePageTextFormat(CRectObList& block);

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
    // Stored (low byte) while the document is views configured, and then saved to the
    // profile; packet 28 with Show remote view when bit 0 changes.
    void SetViewFlags(WORD flags) override;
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
    // x-height and the x at which to cut it, each 0x7fffffff when unchanged. Only for the one
    // selected word without recognised text: packet 51 and ApplyWordGuides.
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
    // Every object leaves the selection with its selected bit and end mark cleared, the run
    // marks of the root objects are cleared and the words split at the runs' ends are joined
    // back; redraw sends hint 6 for each and hint 12 after a selection that was not empty.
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

    // --- Selecting along strokes, the caret's block, splitting words, erasing ------------------

    // Every root object's leaf nearest point within tolerance (or, when none, the negated
    // tolerance) that has content; null when there is none.
    CRectObList* FindContentAt(LPoint point, std::int16_t tolerance);
    // Selects (marked, not redrawn) the words from the one at first to the one at last; the
    // first becomes the anchor, and with the stroke-ends-on-selection byte set the last gets
    // the end mark. With only one of them found, that one alone. Answers the selection's head,
    // or null when neither point hits a word.
    CRectObList* SelectBetweenPoints(LPoint first, std::int16_t firstTolerance, LPoint last,
                                     std::int16_t lastTolerance);
    // Empties destination, then appends through the journal each object hit along stroke's
    // points (tolerance 0) that differs from the one appended last and is selected (takeSelected)
    // or not (takeUnselected).
    void CollectObjectsOnStroke(CRectObList& destination, const CStroke& stroke,
                                std::int16_t takeSelected, std::int16_t takeUnselected);
    // The objects with content under the first and the last point of the ink-stroke tool
    // object that hit one (tolerance 0), each null when none; invalidate redraws the stroke
    // first. Sets the stroke-ends-on-selection byte when the last hit is not on the final
    // point and hits the selection's last object.
    void FindStrokeEndObjects(CRectObList*& first, CRectObList*& last, std::int16_t invalidate);
    // The selection becomes the range from the anchor to object: cleared (split words joined
    // back) and shown again with redrawing. Nothing without an anchor or an object.
    void ExtendSelection(CRectObList* object);
    // The caret goes to point; the block there (object, else the hit at point with tolerance,
    // then the negated tolerance) becomes current when it has content, else the caret's block
    // when the caret is attached, else none.
    void SetCaretAt(LPoint point, std::int16_t tolerance, CRectObList* object);
    // The ink pen made again for mapper: solid, the pen colour, the pen width mapped (at least
    // one pixel). Null when the pen cannot be made: the caller draws with the stock pen.
    CPen* GetInkPen(const CCoordMapper& mapper);
    // One RectHint with hint 4 per segment of stroke, widened by the ink-stroke tool object's
    // margin; segments that touch a gap mark are left out, and a point standing alone between
    // gaps (or a stroke of one point) gets one of its own.
    void InvalidateStroke(const CStroke& stroke);

    // Splits word at character index: the right-hand piece (flags set on it, out in newWord)
    // is laid out after it in a block of its own, merged where it belongs. The caret stays
    // where it stood. FALSE, the word unchanged, when the split or the layout fails.
    BOOL SplitWord(CRectObList* word, std::int16_t index, CRectObList*& newWord, WORD flags,
                   std::int16_t redraw);
    // word takes other in; other leaves parent (looked up from the root list when null) and is
    // disposed of. FALSE, nothing changed, when other is in no list or the join fails.
    BOOL JoinWords(CRectObList* word, CRectObList* other, CRectObList* parent, std::int16_t redraw);
    BOOL JoinWords(CRectObList* first, CRectObList* second, std::int16_t redraw) {
        return JoinWords(first, second, nullptr, redraw);
    }
    // Every selected object that falls apart into its strokes leaves the selection and is
    // replaced in its parent by one cluster per stroke; the areas are redrawn.
    void BreakSelectedWords();

    // The eraser square (point +- halfSize) in NOT-XOR in every page area, grown by a pixel:
    // drawn twice, it is gone. Nothing without a context or page areas.
    void DrawEraserFrame(LPoint point, std::int16_t halfSize, CDC* dc,
                         const CCoordMapperList* areas);
    // One eraser step from previous to current: the old frame erased, every root object that
    // the square meets erased (emptied ones disposed of, words it touched deleted whole), the
    // square repainted in window at once, the new frame drawn. extra1 and extra2 go to the
    // objects unchanged.
    void EraseObjects(LPoint previous, std::int16_t halfSize, std::int16_t extra1,
                      std::int16_t extra2, CDC* dc, CViewServices* window,
                      const CCoordMapperList* areas, LPoint current);
    // The last eraser step at pen up: EraseObjects, the frame erased, the erasing committed
    // (clusters split at the gaps) and what it changed laid out again.
    void EraseAndLayout(LPoint previous, std::int16_t halfSize, std::int16_t extra1,
                        std::int16_t extra2, CDC* dc, CViewServices* window,
                        const CCoordMapperList* areas, LPoint current);
    // Ends the correction of the word held for it: the saved guide active again, the boxes
    // redrawn away, the caret shown.
    void EndWordCorrection();

    // --- Editing commands as the text editor uses them -----------------------------------------
    // Deletes the selected objects (root objects whose selected ends meet are joined); with
    // reflow the document is laid out again after the removal. Closes the editing step.
    void DeleteSelection(std::int16_t reflow);
    // Every root object reflows; from the first that changed (or, with fromChanged, the first
    // one a removal ran through) the later objects move to keep their gaps. A free caret that
    // now stands on text goes to the start of that block.
    void ReflowAfterRemoval(std::int16_t fromChanged);
    // Enter's line break: splits the current text block at the caret (gesture 8).
    void SplitTextBlock();
    // Joins the selected objects (gesture 12 within one container, else 14).
    void JoinSelection();
    // Break at point, or at the caret when point is null: a line break typed at the caret, or
    // with a selection the selected words broken apart.
    void BreakAt(const LPoint* point);
    // Carries out an editing gesture (code) over rect (null: empty) at hotSpot; out receives
    // the first object that gesture 8 took out of its block. 1 when handled; code 1 without a
    // target 0, so that the stroke stays ink.
    std::int16_t ApplyGesture(std::int16_t code, const LRect* rect, CRectObList** out,
                              const LPoint* hotSpot);
    // Merges runs of consecutive selected root objects of one class into the first of each
    // run, which is laid out again; 1 when one was merged.
    std::int16_t JoinSelectedObjects();
    // Every top-level object but the current text block whose frame has no height prepares
    // its frame, and checks it against a top-level object its bounds overlap.
    void FitEmptyFrames();

    // --- Moving and resizing -------------------------------------------------------------------
    // Feedback is drawn in NOT-XOR mode in every page area of areas (mapper: one page area), so
    // that drawing the same frames back erases them.

    // When point hits the body of a selected object: the selection's first object is copied as
    // the duplicate (one still held is disposed of), the views remember the selection's areas
    // (hint 10) and the move offsets start from 0. FALSE when nothing selected is hit or the
    // copy cannot be made.
    BOOL StartMove(LPoint point, std::int16_t tolerance);
    // Every selected object, or every floating object, moves by offset (as far as its snapping
    // allows) with its outline drawn away at the old place and drawn at the new one.
    void DrawSelectionFrames(LSize offset, CDC& dc, CCoordMapperList& areas);
    void DrawFloatingFrames(LSize offset, CDC& dc, CCoordMapperList& areas);
    // The floating objects, unselected, move by offset (snapped as the first one snaps) and are
    // drawn once.
    void DrawFloatingObjects(LSize offset, CDC& dc, CCoordMapper& mapper);
    // The end of a move: when the selection's first object no longer has the duplicate's bounds
    // (or with force) the selection is taken out and laid out where it now is and the document
    // is modified; otherwise the selection is only cleared. The duplicate is disposed of; hint
    // 11 with 1 after a move, else 0. Without a duplicate or a selection the selection is only
    // cleared.
    void EndMove(std::int16_t force);
    // The floating objects, unselected and redrawn, are laid out into the document and the
    // floating list is emptied (what cannot be placed is disposed of); the previous tool and
    // the saved cursor come back.
    void DropFloating();
    // When point hits a handle of a selected object, that object is resized from now on: it is
    // copied as the duplicate and its area remembered (hint 10). FALSE when no handle is hit or
    // the copy cannot be made.
    BOOL StartResize(LPoint point, std::int16_t tolerance);
    // The resized object's outline follows a handle dragged by offset; nothing without one.
    void DrawResizeFeedback(LSize offset, CDC& dc, CCoordMapperList& areas);
    // The end of a resize: the object extends its frame and keeps its proportions (the area
    // given up is redrawn, hint 3); when its bounds changed the selection is laid out again
    // and the document is modified, else the selection is cleared. The duplicate and the
    // resized object are forgotten; hint 11 with 1 after a change, else 0. Nothing without a
    // resized object.
    void EndResize();
    // Disposes of every object that a layout of list left there (redrawn first), taking it
    // from the root list first when the layout had put it there.
    void DisposeLeftOver(CRectObList& list);
    // The selection taken out (redraw: its views redrawn) and laid out with flags; what could
    // not be placed is disposed of (FALSE).
    BOOL LayOutSelection(const LayoutFlags& flags, std::int16_t redraw);

    // --- Placement: recognised words, typing, pictures, pasting, word guides ------------------

    // The words grouping found, in order: recognised first when immediate recognition, boxed
    // writing or a correction is on and this station holds the pen; with boxed writing or a
    // correction the result goes to the caret instead. Otherwise each word is placed with its
    // piece of the recognizer's result text (which is consumed), or its own text when the
    // pieces have run out; over a selection, the words replace it at the caret. Each word is
    // emptied as it is placed; the caller destroys the list.
    void InsertGroupedWords(CRectObList& words);
    // Types a blank and then every character of text but its last (the final NUL of the last
    // piece) through view's character worker, a NUL typed as a blank. TRUE.
    BOOL TypeRecognizedText(CView* view, std::string_view text);
    // The picked picture or sound of the main frame's browser placed from object (a rectangle
    // of the placement tool) in a new drawing; loaded at once when this station holds the pen,
    // else left to the transfer as the current media object. The tool from before placement
    // comes back in every case. Answers the placed picture, or null.
    CRectObList* InsertImageObject(CRectObList* object);
    // The "no point" of a point argument: at the caret.
    static constexpr LPoint NoPoint{static_cast<std::int32_t>(0x80000001u),
                                    static_cast<std::int32_t>(0x80000001u)};
    // Moves list, whose first object is a text block (anything else stays), so that the
    // baseline of its first word starts at point moved down onto the next ruled line, or, for
    // NoPoint, at the caret after the selection was deleted (its first word's fixed leading
    // space passing to the list's first word). Without a caret word or block the first block's
    // first-line indent is added. Used with the floating list or a list being pasted.
    void PlaceFloating(CRectObList& list, LPoint point);
    // Lays list (the floating blocks of a paste) out at point, or at the caret for NoPoint, and
    // puts the caret at the end of its last word; split runs around the selection are joined
    // again. An empty list deletes the selection. hints sends the redraw hints. list ends
    // empty: what the layout could not place is disposed of, and the answer is FALSE.
    BOOL PasteList(CRectObList& list, std::int16_t hints, LPoint point);
    // A peer's word guides for the one selected ink word: baseline distance below its top,
    // x-height and the x at which to cut it, each 0x7fffffff for unchanged. Anything but
    // exactly one selected ink word changes nothing.
    void ApplyWordGuides(std::int32_t baseline, std::int32_t xHeight, std::int32_t cut);
    // The document side of the active view when it shows this document; null otherwise.
    CViewServices* GetActiveViewServices();

private:
    // InsertInkWord's text: redrawn, the text, the ink's font and colour, laid out on the
    // active view's context, the ink's leading space.
    void GiveRecognizedText(CLogos& word, CCluster& ink, const char* text);
    // Remote writing's scale (ViewScalePercent) about the baseline's origin, the strokes then
    // passed through the ink codec.
    void RescaleRemoteWord(CLogos& word);
    // The baseline to the caret point (atCaret, or no valid caret block), else placed by the
    // caret's block; the hints go to the views.
    void PlaceWordAtCaret(CLogos& word, std::int16_t atCaret);
    // Each word recognised on its own; the results, each ended by a NUL, become the
    // recognizer's result text. guided: with the active guide, the words not joined.
    void RecognizeWords(CRectObList& words, CView* view, BOOL guided);

public:
    // --- Recognition and correction (VornDocCorrection.cpp) ------------------------------------

    // The ink in progress is written in the remote view and the active guide has a box width.
    BOOL IsBoxedWriting();
    // A word is held for correction and has a text.
    BOOL IsCorrectingText();
    // The recognizer's pieces and word starts merged into the text of the word under
    // correction (erase: the covered characters removed), then the correction ends.
    void ApplyBoxedCorrection(BOOL erase = FALSE);
    // The odd correction boxes of the active guide that rect covers are erased.
    void EraseCoveredBoxes(const LRect& rect);
    // Guide changes go to the active guide, or to the saved one during a correction.
    void SetWritingGuide(const WritingGuide& guide);
    // Recognize (32831), Immediate recognition (32842) and Correct word (32849).
    void OnRecognize();
    void OnImmediateRecognition();
    void OnCorrectWord();
    void CorrectWord();
    void OnUpdateRecognize(CCmdUI* ui);
    void OnUpdateImmediateRecognition(CCmdUI* ui);
    void OnUpdateCorrectWord(CCmdUI* ui);
    // Says once in the run of the program that no recognizer could be asked, when the last
    // recognition found none and this station is not replaying.
    void NoteMissingRecognizer();
    // Where the correction boxes are drawn (document units); empty outside a correction.
    LRect m_correctionRect = EmptyLRect;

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

    // --- Pages and paper ----------------------------------------------------------------------

    // The snaps of PageGrid.h on PageMetrics, the current document's page.
    static LPoint SnapDownToLine(LPoint point);
    static LPoint SnapToHalfLine(LPoint point);
    // Ruled lines show: with the pen, and with a non-drawing tool after the pen.
    BOOL ShowsRuledLines() const;
    // Pen, brush, rectangle (7 or 13), line and ellipse.
    static BOOL IsDrawingTool(std::int16_t tool);
    // The extent of the content: the root list's frame. With trimLastPage, a last page that no
    // top-level object reaches into is left out (the bottom raised by one page height). An
    // empty extent is the caret's rectangle, and a caret baseline below the bottom moves the
    // bottom down to it.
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

    // --- The Open dialog's preview (VornDocPreview.cpp) ----------------------------------------
    // The paper, then the content, of the area that mapper shows.
    void DrawPreview(CDC& dc, CCoordMapper& mapper);
    // Save As (57604): the file the user names is written (a ".pdf" name exports); the
    // document keeps its own path, so Save still writes the file it was opened from.
    void OnSaveAs();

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
    // Starts sending object to the peers in numbered items (1 the header, then the picture's
    // and the sound's chunks, or the sound's alone for a sound-only object) through the
    // network part's exchange; it becomes the current media object. When no talk takes part,
    // or the object needs more than 255 items (said in a box), it is dropped: no current media
    // object, its sound-only flag cleared, FALSE.
    BOOL BeginMediaSend(CImage* object);

    // --- Tools and pen settings (VornDocTools.cpp) ------------------------------------------

    // This station may change the document now: no word is held for correction and the
    // station holds the pen.
    BOOL CanEdit();
    // The previous tool becomes tool; a drawing tool (pen, brush, rectangle, line, ellipse)
    // becomes the last drawing tool too.
    void SetPreviousTool(std::int16_t tool);
    // The worker of the tool commands, made current first: packet 28 with commandId before
    // anything changes; the current tool chosen again gives the last drawing tool; hint 19
    // when the ruled lines come or go; the tool's cursor; the pen bar with the eraser width
    // for the eraser and the pen width otherwise.
    void SelectTool(std::int16_t tool, UINT commandId);
    // A width outside 1 to 20 is ignored (traced above 20: only a peer sends one). With the
    // eraser current the width is the shared eraser width and nothing else changes; else a
    // new width goes to the ink-stroke tool and the selected objects, and the selection is
    // cleared.
    void SetPenWidth(std::int16_t width);
    // A new colour goes to the ink-stroke tool and the pen bar; an empty selection makes it
    // the explicit colour of the next typed text; the selection is recoloured (even with the
    // same colour) and cleared.
    void SetPenColor(COLORREF colour);
    // Made current first: the pen bar shows width and colour, then SetPenColor for a width of
    // -1, else SetPenWidth. A width SetPenWidth ignores is not shown.
    void ApplyPenSetting(COLORREF colour, std::int16_t width);
    // The Pen command, unless the pen is current.
    void SelectPenTool();
    // Starts (start) or ends placement of the picture or sound picked in the image browser;
    // packet 53 after each placement change. Starting without a picked picture does nothing.
    void SelectMediaTool(BOOL start);
    // Made current first. While placing (tool 11 or 16): back to the saved tool and its
    // cursor, whatever the other fields hold. Otherwise placement starts with tool 11 or 16
    // (any other code is ignored and traced): the picture tool takes flags and the size, the
    // tool and cursor are saved. The tool bar is rebuilt after a change.
    void ApplyMediaTool(BYTE flags, WORD width, WORD height, WORD tool);
    // Back from placement to the saved tool and cursor; the tool bar is rebuilt.
    void RestoreTool();
    // The LOGFONT of the document's default font number; the built-in default font when the
    // document holds none.
    LOGFONT GetDefaultLogFont() const;
    // y rounded down to the start of its page (floor, for negative y too); y itself for a page
    // height of 0.
    std::int32_t FloorToPage(std::int32_t y) const;

    // Commands of the Tools menu and the tool bar, and their update rules.
    void OnPen();
    void OnBrush();
    void OnRectangle();
    void OnLine();
    void OnEllipse();
    void OnSelect();
    void OnEraser();
    void OnPenWidth();
    void OnPenColor();
    void OnUseToolAsDefault();
    // Command 32862: the single selected rectangle becomes a picture object in its place.
    void OnRectToPicture();
    void OnUpdatePen(CCmdUI* ui);
    void OnUpdateBrush(CCmdUI* ui);
    void OnUpdateRectangle(CCmdUI* ui);
    void OnUpdateLine(CCmdUI* ui);
    void OnUpdateEllipse(CCmdUI* ui);
    void OnUpdateSelect(CCmdUI* ui);
    void OnUpdateEraser(CCmdUI* ui);
    void OnUpdateCanEdit(CCmdUI* ui);
    void OnUpdateUseToolAsDefault(CCmdUI* ui);
    void OnUpdateLoadBackground(CCmdUI* ui);
    void OnUpdateRectToPicture(CCmdUI* ui);

    // --- The network part's members (VornDocNet.cpp) ------------------------------------------
    // Each passes straight to the network part; a connection id travels as one byte.

    CTalk* NetGetParentTalk() { return m_netDoc->GetParentTalk(); }
    CObList& NetGetTalkList() { return m_netDoc->GetTalkList(); }
    int NetRemoveTalk(CTalk* talk) { return m_netDoc->RemTalkFromDocList(talk); }
    void NetRemoveParticipant(BYTE cnid) { m_netDoc->RemoveParticipant(cnid); }
    void NetResetSession(BYTE cnid) { m_netDoc->ResetSession(cnid); }
    // On success the main window is restored when it is minimised.
    BOOL NetSetParentTalk(BYTE cnid, CTalk* talk);
    void NetConnect(BYTE cnid, int transport, const CString& host) {
        m_netDoc->Connect(transport, cnid, host);
    }
    BOOL NetAttachTalk(CTalk* talk) { return m_netDoc->AttachTalk(talk); }
    void NetAddParticipant(BYTE cnid, const CString& userName) {
        m_netDoc->AddParticipant(cnid, userName);
    }
    // The transfer's and the exchange's steps: 1 keeps the talk, 0 has it dropped.
    int NetCreateReceiveFile(CTalk* talk) { return m_netDoc->CreateReceiveFile(talk); }
    int NetAppendReceiveFile(CTalk* talk, const BYTE* data, std::size_t length) {
        return m_netDoc->WriteReceiveFile(talk, data, length);
    }
    int NetLoadReceivedFile(CTalk* talk) { return m_netDoc->LoadReceivedFile(talk); }
    int NetOnRemoteTmpFile(CTalk* talk, BOOL ready) {
        return m_netDoc->OnRemoteTmpFile(talk, ready);
    }
    int NetSendNextFileChunk(CTalk* talk) { return m_netDoc->SendNextFileChunk(talk); }
    // After the network part took the receiver's answer, the remote view and the guides are
    // replayed to the peers (packet 28). 0, with nothing sent, when the network part refused
    // the answer (the talk is then dropped).
    int OnNetFileCloseOk(CTalk* talk, DWORD value);
    int NetOnExchangeAck(CTalk* talk, BYTE cnid) { return m_netDoc->OnExchangeAck(talk, cnid); }
    int NetOnExchangeItem(CTalk* talk, BYTE cnid, const BYTE* data, std::size_t length, WORD type,
                          DWORD value) {
        return m_netDoc->OnExchangeItem(talk, cnid, data, length, type, value);
    }
    int NetSendExchangeItem(CTalk* talk, int item, const BYTE* data, std::size_t length) {
        return m_netDoc->SendExchangeItem(talk, item, data, length);
    }
    // The button state is not used.
    void ShowPenState(BOOL on, int buttonState) { m_netDoc->SetActive(on, buttonState); }
    // This station holds the pen (a document outside a session always does).
    BOOL NetHasPen() { return m_netDoc->HasPen(); }
    BOOL HasParentTalk() { return m_netDoc->HasParent(); }
    BOOL IsPenTokenOn() { return m_netDoc->IsActive(); }
    UINT GetPenTick() { return m_netDoc->GetPenRequestPeriod(); }
    void CancelPenRequest() { m_netDoc->ClearPenRequest(); }
    // A connection id, 0 (none free) or 0xFF (asked of the owner, answer pending).
    BYTE RequestJoin(const CString& name) { return m_netDoc->AddNode(name); }
    void GetSessionTitle(CString& out) { m_netDoc->GetPenHolderText(out); }
    void SetRemoteDocName(const CString& name) { m_netDoc->SetNetDocName(name); }
    // While 0 (from the start of the close on), peers' packets are not applied.
    BOOL AcceptsPackets() const { return m_acceptsPackets != 0; }
    // A word is held for correction.
    BOOL IsCorrecting() const { return m_wordUnderCorrection != nullptr; }
    // The change brackets of every editing command: pending pen input runs first and the
    // views' pen-request countdown (timer kind 16) stops; at the end, in pen-token mode, the
    // first view starts it again.
    void BeginChange();
    void EndChange();
    // The Get pen command: pending pen input runs, then the pen is released or requested.
    // Neither it nor Connections goes to the peers.
    void OnGetPen();
    // The Connections command: the network part shows its talks.
    void OnConnections();

    // --- Sharing the document (VornDocNetShare.cpp) ---------------------------------------------
    // Internet and Workgroups: with the user name registered and a host chosen, an id for the
    // host from the participant table, and the connect over TCP or network DDE; the answer
    // pending (a copy asked the owner) ends the command, none free says so. Register: the
    // registration dialog; its OK with a name puts it first in the user history and makes it
    // this station's user name.
    void OnShareInternet();
    void OnShareWorkgroups();
    void OnRegister();
    void OnUpdateShareInternet(CCmdUI* ui);
    void OnUpdateShareWorkgroups(CCmdUI* ui);
    // Shares the document over transport (TransportTcp, TransportNetDde) with host.
    void ShareWith(int transport, const CString& host);
    // Item item of the current media object sent on talk; 0 without one or when the item
    // cannot be had.
    int GetMediaChunk(CTalk* talk, int item);
    // A peer's item of a picture or sound: item 1 (the header) makes the background picture
    // object the current media object when none is; later items go to its sound (sound-only)
    // or its pieces. FALSE for null or empty data, an item before a header, and whatever the
    // object refuses (sizes past 255 items, items out of range or of the wrong size).
    BOOL PutMediaChunk(const BYTE* data, std::size_t length, int item);
    // Ends the run: what is not complete yet is marked complete and shown (a sound also
    // played); no current media object afterwards. Nothing without one.
    void EndMediaTransfer();
    // Saves a copy for the mail sender into a new file of the temporary directory, made for
    // this copy alone ("mail" and six characters, ".QVX", readable by this user only); its
    // path goes to path. The modified flag and the title stay as they were. FALSE, with no
    // file left, when the file cannot be made or the save fails.
    BOOL SaveMailCopy(CString& path);
    // Deletes the mail copy; FALSE when it cannot be deleted.
    BOOL RemoveMailCopy(const CString& path);

    // --- Format, font, view, option and ruler commands (VornDocFormat.cpp, VornDocView.cpp,
    // VornDocRuler.cpp) -------------------------------------------------------------------------

    // The font the style bar and the font dialog show: the last selected leaf's when the
    // selection has content; else the caret's word's when the text manager has no explicit
    // font; else the text manager's current font.
    LOGFONT GetCurrentLogFont();
    // The common worker of the font commands: change runs on the selection when it has
    // content, else on a temporary word whose font then becomes the font of the next typed
    // text. sizeStep (Enlarge and Reduce): with the caret inside a word that word is changed.
    void SetFontAttribute(const std::function<void(CRectObList&)>& change, BOOL sizeStep);
    // The target takes font.
    void SetLogFont(const LOGFONT& font);
    // The style bar's face box and size box: SetLogFont and packet 38 in a change bracket.
    void SetFaceName(const LOGFONT& font);
    void SetFontSize(int points);
    // font becomes the document's and the shared table's default font; packet 39 and the
    // profile's "Default font" of "Fonts" follow.
    void SetDefaultFont(const LOGFONT& font);
    // The default font replaced in the table, no packet, no profile (packet 39 at a receiver,
    // the Page command).
    void ReplaceDefaultFont(const LOGFONT& font);
    // query of the current target: the selection with content, else the caret's word without
    // an explicit font, else a temporary word with the text manager's current font.
    std::int16_t QueryCurrentTarget(std::int16_t (CRectObList::*query)());
    // Fills targets with the format targets (the root objects with a selected child, or the
    // caret's block, or the template block); TRUE when not empty.
    BOOL CollectFormatTargets(CRectObList& targets);
    // Every non-empty target reflows; from the first that changed the later objects keep
    // their gaps; the caret is held in its word; its block becomes current.
    void RelayoutTargets(CRectObList& targets, std::int16_t force, std::int16_t fromWord,
                         std::int16_t hintWord, std::int16_t keepFirstIndent);
    void RelayoutSelectionTargets(std::int16_t force, std::int16_t fromWord, std::int16_t hintWord,
                                  std::int16_t keepFirstIndent);
    // source's format copied to every target, which is laid out again.
    void ApplyFormatPainter(CRectObList& targets, CRectObList* source);
    // Hint 13 with the current block's ruler marks, or none without a current block.
    void RefreshRulers();
    // The writable page height becomes a whole number of line spacings (the bottom margin
    // changes), then the document is made current. A page without a positive height or
    // spacing stays.
    void AdjustBottomMargin();
    // The alignment worker of Left (1), Right (2) and Center (4).
    void SetAlignment(std::int16_t mode);

    // Format commands and their update rules.
    void OnBold();
    void OnItalic();
    void OnStrikeOut();
    void OnUnderline();
    void OnEnlargeFont();
    void OnReduceFont();
    void OnFont();
    void OnAlignLeft();
    void OnAlignRight();
    void OnAlignCenter();
    void OnFormatPainter();
    void OnParagraph();
    void OnPage();
    void OnUpdateBold(CCmdUI* ui);
    void OnUpdateItalic(CCmdUI* ui);
    void OnUpdateStrikeOut(CCmdUI* ui);
    void OnUpdateUnderline(CCmdUI* ui);
    void OnUpdateFaceName(CCmdUI* ui);
    void OnUpdateFontSize(CCmdUI* ui);
    void OnUpdateAlignLeft(CCmdUI* ui);
    void OnUpdateAlignRight(CCmdUI* ui);
    void OnUpdateAlignCenter(CCmdUI* ui);
    void OnUpdateFormatPainter(CCmdUI* ui);
    void OnUpdateDisabled(CCmdUI* ui);
    void OnUpdatePage(CCmdUI* ui);

    // View and option commands and their update rules.
    void OnShowRemoteView();
    void OnTileVertically();
    void OnTileHorizontally();
    void OnToggleViews();
    void OnShowGuides();
    void OnRemoteWriting();
    void OnWordGrouping();
    void OnZoomIn();
    void OnZoomToRect();
    void OnZoomOut();
    void OnAdjustWindowToBackground();
    void OnNoAction() {}
    void OnUpdateShowRemoteView(CCmdUI* ui);
    void OnUpdateTileVertically(CCmdUI* ui);
    void OnUpdateTileHorizontally(CCmdUI* ui);
    void OnUpdateToggleViews(CCmdUI* ui);
    void OnUpdateShowGuides(CCmdUI* ui);
    void OnUpdateRemoteWriting(CCmdUI* ui);
    void OnUpdateWordGrouping(CCmdUI* ui);
    void OnUpdateZoomIn(CCmdUI* ui);
    void OnUpdateZoomOut(CCmdUI* ui);
    void OnUpdateAdjustWindowToBackground(CCmdUI* ui);
    void OnUpdateNoRule(CCmdUI*) {}

    // A layout command to the frame of the first view: 1 shows (flag 1) or hides the remote
    // pane, 2 tiles vertically (flag 1) or horizontally, 12 swaps the panes.
    void ApplyViewLayout(int command, int flag);
    // Bit 0 toggled with the remote pane shown or hidden; the rulers follow when shown.
    void ToggleRemoteView();
    // Word grouping of the selection: the selected ink clusters are regrouped into words, the
    // other selected objects stay selected; the pen becomes the tool.
    void GroupSelectedInk();
    // The selection taken out, the strokes of every extracted object grouped into words and
    // placed at the first one's top-left corner; the extracted objects are disposed of.
    void RegroupSelection();
    // The root-list object nearest to the collected ink; null when there is none or the best
    // candidate only contains it.
    CRectObList* FindClusterTarget();
    // Selects the run of changed's children that differs from snapshot (a copy of changed's
    // children taken before a change).
    void SelectChangedRange(CRectObList& changed, CRectObList& snapshot);
    // No text block current, with redrawing.
    void ClearCurrentObject();
    // Before the document is saved for a peer: the local view's origin, rulers flag and the
    // frame's aspect ratio are kept, and the working state is cleared.
    void CaptureViewState();
    // The kept origin, reset to (0, 0).
    LPoint TakeSavedOrigin();

    // --- The saved view's zoom (VornDocView.cpp) ---
    // Kept beside the rulers flag (bit 0) in the saved view state: the local view was zoomed
    // in when the state was captured.
    static constexpr std::int16_t SavedZoomedBit = 2;
    // Whether the saved view was zoomed in; the bit is cleared.
    BOOL TakeSavedZoomed();
    // The root list's run ends.
    void CollectRunEnds(CRectObList* words, CRectObList* pieces, CRectObList* parents);

    // Ruler-marker drags: marker and second are the two marker rectangles; flags 1 only the
    // block, 2 the first-line marker, 4 the objects after the block's row follow, 8 the whole
    // block moves. Nothing without a current text block.
    static constexpr WORD RulerOnlyBlock = 1;
    static constexpr WORD RulerFirstLine = 2;
    static constexpr WORD RulerFollowRow = 4;
    static constexpr WORD RulerMoveBlock = 8;
    void BeginRulerDrag(const LRect& marker, const LRect& second, WORD flags);
    void TrackRulerDrag(const LRect& marker, const LRect& second, WORD flags, CDC* dc,
                        CCoordMapperList* mappers);
    void EndRulerDrag(const LRect& marker, const LRect& second, WORD flags, CDC* dc,
                      CCoordMapperList* mappers);
    // The drag's marker rectangles.
    LRect m_rulerMarker = EmptyLRect;
    LRect m_rulerSecond = EmptyLRect;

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

    // --- Document packets (VornDocPackets.cpp) ------------------------------------------------

    // The network part's broadcast: every talk but source (null: none) that is ready for the
    // packet's type gets it; answers how many took it.
    int BroadcastPacket(CTalk* source, const void* packet, DWORD length);
    // This station's connection id; SetConnectionId keeps the low byte.
    BYTE GetConnectionId() const { return m_netDoc->GetCnid(); }
    void SetConnectionId(int id) { m_netDoc->SetCnid(static_cast<BYTE>(id & 0xFF)); }
    // A packet of at least a header's size whose type is 28 to 54.
    static BOOL IsDocumentPacket(const void* packet, DWORD length);
    // The pen token, each one call of the network part. RequestPen: the request of the station
    // cnid, by talk (null: this station's user). OnPenTimer ticks for kind 15 only.
    // SetSessionNames takes the user and the host name separated by a form feed.
    BOOL RequestPen(CTalk* talk, BYTE cnid) { return m_netDoc->RequestPen(talk, cnid); }
    void OnPenGranted() { m_netDoc->TakePen(); }
    BOOL ReleasePen(BYTE cnid) { return m_netDoc->ReleasePen(cnid); }
    void SetPenFree() { m_netDoc->SetPenFree(); }
    void SetSessionNames(const CString& names) { m_netDoc->SetPenHolder(names); }
    void OnPenTimer(UINT kind);

    // The builders: each fills a zeroed packet with the document's connection id and hands it
    // to the network part with no source talk. A packet that would be longer than a transport
    // carries, or that the peers' check would refuse, is not sent (traced).
    //
    // 28, unless a peer's command is being replayed; the pending pen input goes first.
    void SendCommandPacket(UINT commandId);
    // 29, 31, 32 or 33: the raw form with the count points when codec is empty, else the
    // compressed form with the codec bytes and points[0] as the latest point (count >= 1).
    void SendInkPacket(WORD type, WORD keyFlags, int count, const LPoint* points,
                       const CString& codec, std::int16_t tolerance, BOOL remoteView);
    // 35, 36 or 37.
    void SendKeyPacket(WORD type, WORD code, WORD repeat, WORD keyFlags, BOOL remoteView);
    // 38 or 39: the font as the shared font table knows it, with its widths (resolved first
    // when it has none; zeros when it still has none).
    void SendFontPacket(WORD type, const LOGFONT& font, COLORREF colour);
    // 40, 41 or 42; replace is null for 40.
    void SendFindPacket(WORD type, const char* find, BOOL down, BOOL matchCase, BOOL wholeWord,
                        const char* replace);
    // 43: a timer step of kind with the document's stroke-ends-on-selection byte.
    void SendRectsPacket(WORD kind, const ViewTimerStep& step, BOOL remoteView);
    // 44: the stroke's entries in their stored form.
    void SendPointsPacket(WORD type, const CStroke& stroke);
    // 45: recognised text, words separated by NUL (empty: n = 0).
    void SendStringPacket(WORD type, std::string_view text);
    // 46: the recognizer's word starts.
    void SendWordArrayPacket(WORD type, std::span<const WORD> words);
    // 47 (drag), 48 (release) or 49 (press).
    void SendRulerPacket(WORD type, WORD ruler, WORD marker, LPoint point);
    void SendScrollPacket(WORD bar, WORD code, WORD position);
    // 0x7fffffff: unchanged.
    void SendWordGuidesPacket(std::int32_t baseline, std::int32_t xHeight, std::int32_t cut);
    // width -1: colour only.
    void SendPenPacket(COLORREF colour, std::int16_t width);
    void SendMediaToolPacket(BYTE flags, WORD width, WORD height, WORD tool);

    // Replays a peer's document packet of length bytes that talk (or null) delivered, with this
    // document current for the time. Nothing happens, and FALSE is answered, while the
    // document accepts no packets or when ValidateDocumentPacket refuses it (traced with the
    // type and the reason); a refused packet changes nothing.
    BOOL ApplyPacket(const void* packet, DWORD length, CTalk* talk);
    // The depth of replayed commands running; a command handler sends nothing while it is not
    // 0. Saved and restored around each replay, so a nested one leaves the outer one's.
    std::int16_t GetReplaying() const { return m_replaying; }

    // --- Workers of other parts that packets reach (stand-ins in VornDocStandInsPackets.cpp) --

    // Packet 38: the format target takes the font as SetLogFont gives it (the colour is not
    // applied: the sender applied none); 39: the font becomes the default font, with no
    // packet and no profile. The font is in the shared table (with the peer's widths when
    // they were taken) while these run.
    void ApplyTargetFont(const LOGFONT& font, COLORREF colour);
    void ApplyDefaultFont(const LOGFONT& font, COLORREF colour);
    // Recognition: a peer's result text (words separated by NUL) and word starts, and the
    // text given to the selected unrecognised words.
    void SetRecognizedText(std::string_view text);
    void SetRecognizedWordStarts(std::span<const WORD> starts);
    void ApplyRecognizedText(std::string_view text);

    // --- What the views' pen and mouse input keeps in the document -------------------------

    // The recognition text waiting to go to the peers with the next pen up (packet 45), words
    // separated by NUL, and the recognizer's word starts; recognition fills them.
    std::string m_recognitionPacket;
    std::vector<WORD> m_recognitionWords;
    // Set when press-and-hold finished the pen action; the release then does no more.
    std::int16_t m_actionFinishedByHold = 0;

    // --- What the views' timer steps keep in the document ---------------------------------------

    // Set by the gesture step before a gesture is carried out; BreakAt reads it, ApplyGesture
    // clears it.
    std::int16_t m_pendingGesture = 0;

    // --- Splitting the caret's block -------------------------------------------------------

    // Set by SplitTextBlock for the gesture it applies: the block that gesture acts on, which
    // need not be the one that overlaps the gesture's rectangle most. ApplyGesture clears it.
    CRectObList* m_gestureTarget = nullptr;

    // --- Clipboard and the Edit menu (VornDocClipboard.cpp) -----------------------------------

    // The private clipboard format "$TANDRIL", registered when the program starts.
    static const UINT PrivateClipFormat;

    // The archive image of list, with the flags words and width tables a transfer carries,
    // into contents under format. FALSE, contents unchanged, when memory runs out.
    BOOL PutListOnClipboard(CRectObList& list, UINT format, ClipboardContents& contents);
    // The text of list as CF_TEXT (ended by a NUL) into contents; nothing for an empty text.
    // FALSE, contents unchanged, when memory runs out.
    BOOL PutTextOnClipboard(CRectObList& list, ClipboardContents& contents);
    // Appends the clipboard's objects to list (the private format first, else the text) and
    // lays them out for the local view. A replayed Paste reads the contents the pasting peer
    // sent instead of this station's clipboard. A damaged private block throws the archive's
    // error; list may then hold some objects.
    void ReadClipboard(CRectObList& list);
    // The clipboard workers (also the gestures'). Both formats are built from a copy of the
    // selection and handed over first; Cut then takes the selection out. FALSE, nothing
    // changed and the reason shown, when the copy cannot be built or the clipboard refuses
    // it. A replayed Cut makes only its change to the document.
    BOOL CutSelection();
    BOOL CopySelection();
    // Enters or leaves the paste tool; entering reads the clipboard into the floating list
    // and drops text at once at point (NoPoint: at the caret). A clipboard that cannot be
    // read leaves the floating list empty and the tool as it was, with a message.
    void OnEditPasteHandler(LPoint point);
    // Packet 54: what a Paste read from the clipboard (format kind 1 the private block, 2 the
    // text), sent ahead of its packet 28. FALSE when it does not fit one packet.
    BOOL SendPasteContentsPacket(WORD kind, std::span<const BYTE> bytes);
    void ApplyPasteContents(WORD kind, std::span<const BYTE> bytes);

    // Commands of the Edit menu and their update rules.
    void OnEditUndo();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnEditDelete();
    void OnEditBreak();
    void OnEditJoin();
    void OnEditFind();
    void OnEditReplace();
    void OnEditFindNext();
    void OnEditFindPrev();
    void OnUpdateEditUndo(CCmdUI* ui);
    void OnUpdateEditCutCopy(CCmdUI* ui);
    void OnUpdateEditPaste(CCmdUI* ui);
    void OnUpdateEditDelete(CCmdUI* ui);
    void OnUpdateEditBreak(CCmdUI* ui);
    void OnUpdateEditJoin(CCmdUI* ui);
    void OnUpdateEditFind(CCmdUI* ui);
    void OnUpdateEditFindNext(CCmdUI* ui);

private:
    // The copy of the selection that Copy and Cut put on the clipboard; FALSE when one cannot
    // be made (list then empty).
    BOOL CopySelectionInto(CRectObList& list);
    // Both formats of list handed to the clipboard; FALSE, the reason shown, when memory runs
    // out or the clipboard refuses.
    BOOL PutOnClipboard(CRectObList& list);
    void PrepareFindDialog();
    // The caret to the end of last, a pasted word, scrolled into the local view; a trace when
    // it cannot go there.
    void PutCaretAtEndOf(CRectObList* last);
    // The clipboard a Paste reads: the peer's contents while a command is replayed.
    CClipboard& PasteSource();
    CMemoryClipboard m_peerClipboard;

public:
    // --- The whole-document transfer (VornDocTransfer.cpp) --------------------------------------
    // Writes the document in its transfer form (the transfer flag set around both passes, the
    // view state captured first) into file, made current for the time; throws what fails
    // (CArchiveException, CFileException, std::bad_alloc), the flag cleared on every way out.
    void SaveTransferForm(CFile& file, const char* name);
    // Reads file (open, at its start) as the transfer form through ReadDocument, which reports
    // a failure under the document's title and leaves the document empty; FALSE then.
    BOOL LoadTransferForm(CFile& file);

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
    // ClearSelection; joined, when given, receives each (word, piece it took in) pair.
    void ClearSelectionJoining(std::int16_t redraw,
                               std::vector<std::pair<CRectObList*, CRectObList*>>* joined);
    // The leaves from first to last in document order join the selection, marked.
    void AddRangeToSelection(CRectObList* first, CRectObList* last);
    // Takes the emptied root object out of the root list and the selection and disposes of it;
    // it stops being the current text block first.
    void DisposeRootObject(CRectObList* object);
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
    // The save of both passes and the end mark into file, or with pdf the PDF export of
    // both passes; throws what fails.
    void WriteDocument(CFile& file, const char* name, bool pdf = false);

    // --- PDF export ---------------------------------------------------------------------------
    // Pages of an export: the page bands from 0 that GetExtent(TRUE) reaches, at least 1.
    std::int32_t GetPdfPageCount();
    // The second pass of an export: per page, BeginPage and a walk of the root list.
    void DrawPdfPages(CIsoArchive& archive, CPdfWriter& writer);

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

private:
    // Packet helpers (VornDocPackets.cpp).
    std::vector<BYTE> NewPacket(WORD type, std::size_t length) const;
    void SendPacket(const std::vector<BYTE>& packet);
    void ApplyCheckedPacket(std::span<const BYTE> packet);
    void ReplayCommand(WORD id, CView* local);
    // The points of a piece of packet 30 or 32, its codec bytes appended to the ink-stroke
    // tool object's and decoded by the peer decoder; at most 255. None without an open stream,
    // beyond the codec text's limit or for a piece without points (traced once per stroke).
    std::vector<LPoint> DecodePeerPiece(std::span<const BYTE> packet);
    void ReplayFont(std::span<const BYTE> packet);
    void ReplayStrokePoints(std::span<const BYTE> packet);
    void ReplayRecognizedText(std::string_view text);
    // Set once a piece without an open stream or without points was traced, until the next
    // pen down.
    bool m_peerPieceTraced = false;
};

// A new empty ink stroke through SafeCreateObject; null when memory ran out (reported).
CStroke* NewStroke();
