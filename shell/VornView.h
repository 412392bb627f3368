// The writing view: the local pane of every document frame. It shows the document's pages in
// page areas fitted to its draw area, draws the paper and the objects into a raster backing
// store, turns the document's update hints into repainting and NOT-XOR feedback, owns the
// scroll bars and page buttons around its draw area, and realises the document's palette.
//
// Painting follows the window system: invalidations add to an invalid region and nothing is
// erased; the next paint (queued, or at once on UpdateWindow) runs OnDraw into the store,
// clipped to that region. Qt's paint event only copies the store to the screen. Drawing
// outside a paint (the client context) goes straight into the store, so NOT-XOR drawn twice
// restores every pixel. The store has the widget's size in widget pixels; on a scaled screen
// Qt scales the copy, and the raster operations stay exact on the store.
#pragma once

#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "model/CoordMapperList.h"
#include "model/LRect.h"
#include "model/StrokeDecoder.h"
#include "model/StrokeEncoder.h"
#include "platform/FindReplace.h"
#include "platform/Palette.h"
#include "shell/ChildFrameServices.h"
#include "shell/PageButton.h"
#include "shell/PaneView.h"
#include "shell/PrintLoop.h"
#include "shell/QtView.h"
#include "shell/Ruler.h"
#include "shell/ViewControlHost.h"
#include "shell/ViewScrollBar.h"

#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

class CFrameDocument;
class CHorzRuler;
class CImage;
class CQtDC;
class CVertRuler;
class CVornDoc;
class CVornDocStyle;
class QTimer;
class CRectObList;
class CRectangle;
class CStroke;

class CVornView : public CQtView,
                  public CViewServices,
                  public CPaneView,
                  public CViewControlHost,
                  public CPrintableView,
                  public CRulerHost {
    DECLARE_DYNCREATE(CVornView)
public:
    CVornView();
    // Cancels the view timers, then frees the palette, the remembered rectangles, the page
    // areas, the encoder, the page buttons, the scroll bars and the rulers.
    ~CVornView() override;

    // --- The view and its surroundings ---------------------------------------------------------

    // The view's document, which must be a CVornDoc (asserted; null then).
    CVornDoc* GetDocument() const;
    // The view's document when it is a CVornDoc; null otherwise.
    CVornDoc* GetVornDoc() const;
    // The style-bar side of the view's document; null without a CVornDoc.
    CFrameDocument* GetFrameDocument();

    // --- The class library's view operations ---------------------------------------------------

    // Creates the page area, makes the scheme's eight brushes ready and copies the
    // application's palette into a new palette of the view's.
    void OnInitialUpdate() override;
    // Activation makes the document current, realises the palette in the foreground and tells
    // the other windows through the main window.
    void OnActivateView(BOOL active) override;
    // hintObject is a ViewHintArg (or null for none); the typed form below does the work.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    void OnUpdate(CView* sender, LPARAM hint, const ViewHintArg& argument);
    // The paper and then the objects of every page area.
    virtual void OnDraw(CDC& dc);

    // --- Page areas ----------------------------------------------------------------------------

    // Replaces the page areas with one default mapper; unless remote, creates the vertical bar
    // and the page buttons; unless the document is made for a peer, sets the scroll ranges.
    // Answers 0, with no page area, when the mapper cannot be made.
    BOOL CreatePageArea();
    // Fits area to the draw area with the document point (x, y) at its top-left. Answers 1.
    virtual BOOL UpdateMapping(std::int32_t x, std::int32_t y, CCoordMapper& area);
    virtual void GetDrawArea(RECT& out) const;
    // The first page area; null while there is none.
    CCoordMapper* GetFirstPageArea() override;
    const CCoordMapperList& GetPageAreas() const { return m_pageAreas; }
    // Width helpers of the frame's layout: GetMinimumWidth widens width (in and out) to what
    // the page needs and answers 1, or answers 0 when the window fits; GetPageFitWidth is the
    // window width at which a page (whole) or half a page fills client's height.
    BOOL GetMinimumWidth(int& width, int height) const;
    int GetPageFitWidth(const RECT& client, BOOL whole) const;

    // --- Invalidation and drawing --------------------------------------------------------------

    // Widened by one pixel right and down, then invalidated with erasing.
    void InvalidateDeviceRect(const RECT& rect);
    // For each page area: rect mapped, widened by margin pixels on every side, and sent to
    // every view of the document as hint 2.
    void InvalidateInAllViews(const LRect& rect, int margin);
    // Adds rect (client coordinates) to the invalid region; whether it asks for erasing makes
    // no difference, the view erases nothing itself.
    virtual void InvalidateRect(const RECT& rect, BOOL erase);
    void InvalidateAll(BOOL erase);
    // Runs the pending paint now: OnDraw into the store, clipped to the invalid region.
    void UpdateWindow();
    const QRegion& GetInvalidRegion() const { return m_invalid; }
    // The backing store, of the client's size.
    const QImage& GetStore();
    // Runs draw with a context on the backing store, outside a paint, and copies the store to
    // the screen afterwards: all of it, or only copy (client coordinates).
    virtual void DrawOutsidePaint(const std::function<void(CDC&)>& draw);
    void DrawOutsidePaint(const std::function<void(CDC&)>& draw, const RECT& copy);

    // --- Palette -------------------------------------------------------------------------------

    // Creates the view's palette from the application's when it has none; answers 1 when it
    // created it.
    BOOL EnsurePalette();
    // Realises the view's palette (in the background when asked) and answers the number of
    // colours realised; any at all invalidate the whole view.
    int RealizeViewPalette(BOOL background);
    BOOL OnQueryNewPalette();
    void OnPaletteChanged(HWND focus);

    // --- Operations of later work: declared, doing nothing yet ---------------------------------

    // The workers of pen and mouse input (VornViewInput.cpp): local input reaches them with
    // replay 0 after its packet went to the peers, a peer's packet with replay 1. Points are
    // document units; any count, point and tolerance a packet can hold is taken.
    void ProcessPenDown(WORD flags, const LPoint* points, int count, std::int16_t tolerance,
                        BOOL replay) override;
    void ProcessPenMove(WORD flags, const LPoint* points, int count, std::int16_t tolerance,
                        BOOL replay) override;
    void ProcessPenUp(WORD flags, const LPoint* points, int count, std::int16_t tolerance,
                      BOOL replay) override;
    // A peer's double click (packet 34): no effect; a double click is sent as a second press.
    void ProcessDoubleClick(WORD, LPoint, int, BOOL) override {}
    void RulerMarkerDown(int orientation, int marker) override;
    void RulerMarkerDrag(int orientation, LPoint value) override;
    void RulerMarkerUp(int orientation) override;

    // --- The view timers and the end of a pen action (VornViewTimers.cpp) ----------------------
    //
    // Kinds: 1 commit the fresh ink, 2 press-and-hold, 4 select step, 8 gesture test, 16 pen
    // tick. They run on the timer wheel, owned by the document's network part, only on the
    // station where the input happens; what they decide goes to the peers as packet 43, whose
    // receivers carry it out with ProcessTimer and remote 1.

    // Nothing for replayed input (remote 1). Kind 16 only while this station holds the pen,
    // after the pen-request count is set back to 0; a remote view starts only 1 and 16. Sets the
    // timer on the wheel and the kind's pending bit; answers 1. A kind already set changes only
    // its period.
    BOOL StartTimer(WORD kind, UINT period, BOOL remote) override;
    // Nothing for replayed input. Otherwise kills kind in every view of the document; answers 1.
    BOOL CancelTimer(WORD kind, BOOL remote);
    void StartViewTimer(WORD kind, UINT period) override { StartTimer(kind, period, FALSE); }
    // Kills this view's timer of kind; its pending bit is cleared when that succeeded.
    void CancelViewTimer(WORD kind) override;
    // Kills every timer of this view only (destruction): no expiry reaches it afterwards.
    void CancelAllTimers();
    // The expiry of a view timer (the network part's hand-back and the WM_TIMER handler), and
    // the commit run at once (kind 1). Kind 16 ticks the pen request. Kinds 1, 2, 4 and 8 are
    // decided only while this station holds the pen or the view has that kind pending; the
    // decision is carried out by ProcessTimer and sent as packet 43 (with 45 and 46 when
    // recognition filled them). Any other kind: nothing.
    void OnTimer(UINT kind);
    void OnWheelTimer(UINT kind) override { OnTimer(kind); }
    void RunPendingAction() override { OnTimer(CommitTimer); }
    // Carries out a timer decision: kind 1 commit, 2 hold, 4 select step, 8 gesture; any other
    // kind nothing. Any step a peer sends is taken, the no-value points included.
    void ProcessTimer(WORD kind, BOOL remote, const ViewTimerStep& step) override;
    // The kinds started and not cancelled.
    WORD GetPendingTimers() const { return m_pendingTimers; }
    // The stroke winds around the centre of its own bounds (a lasso).
    static BOOL IsLassoStroke(const CStroke& stroke);

    static constexpr WORD CommitTimer = 1;
    static constexpr WORD HoldTimer = 2;
    static constexpr WORD SelectStepTimer = 4;
    static constexpr WORD GestureTimer = 8;
    static constexpr WORD PenTickTimer = 16;
    // The fixed periods, in milliseconds.
    static constexpr UINT HoldPeriodMs = 500;
    static constexpr UINT SelectStepPeriodMs = 200;
    static constexpr UINT GesturePeriodMs = 400;

    // --- Scrolling and pages (VornViewScroll.cpp) -------------------------------------------
    //
    // The scroll unit is the document's line spacing; bar 1 is the horizontal bar, 2 the
    // vertical one. Scrolling by the bars and paging go to the peers.

    struct ScrollLimits {
        int vertical = 0;   // lines by which the extent exceeds the shown rectangle, or 0
        int horizontal = 0; // the same across
        int pages = 0;      // the extent's height in whole pages
    };
    ScrollLimits GetScrollLimits(const CCoordMapper& area);
    // Holds an offset of rect to the page's width across and to the extent's top and bottom.
    void ClampScrollOffset(const LRect& rect, std::int32_t& dx, std::int32_t& dy);
    // Codes 0 to 4 of a bar 1 or 2 (SB_THUMBTRACK and anything else do nothing); the pending
    // commit runs first; a position beyond the range is clamped. Also the replay of packet 50.
    void ScrollView(int bar, UINT code, int position) override;
    // Only while this station holds the pen: ScrollView, then packet 50.
    void OnVScroll(UINT code, UINT position, CViewScrollBar* bar) override;
    void OnHScroll(UINT code, UINT position, CViewScrollBar* bar) override;
    // Both ranges from the first page area mapped at its top-left; positions clamped.
    virtual void SetScrollBarRanges();
    // Lays the view out at the document's saved origin (restore: its saved position too).
    void UpdateScrollRanges(BOOL restore) override;
    // Scrolls by at least one line towards rect when it is not wholly shown.
    virtual void ScrollRectIntoView(const LRect& rect);
    void ScrollCaretIntoView() override;
    // The number of the last page from 0: the page bands down to the trimmed extent's bottom
    // (with the caret; the empty page kept after the content left out), at least one, less one.
    int LastPageNumber();
    // The main frame's page indicator for area.
    void ShowPageIndicator(const CCoordMapper& area);
    // Next page (32808) and Previous page (32809): a page band down or up, never past the
    // document's extent; nothing moves and nothing is sent when the band would not change.
    void OnNextPage();
    void OnPrevPage();
    void OnUpdateNextPage(CCmdUI* ui);
    void OnUpdatePrevPage(CCmdUI* ui);

    // --- Zoom (VornViewZoom.cpp) -------------------------------------------------------------

    // The zoom tool's rectangle made the one shown: at least a line high and two wide, of the
    // draw area's aspect, within the page's width and the extent; a tap zooms by 3/2 around
    // its point.
    void FitZoomRect(LRect& rect, const CCoordMapper& area);
    // Shows the fitted rectangle, with the horizontal bar.
    void ZoomToRect(const LRect& rect) override;
    // Back to the page width about the same vertical centre; the horizontal bar goes.
    void ZoomOut() override;
    BOOL IsZoomedIn() const override;

    // --- Rulers (VornViewRuler.cpp) ----------------------------------------------------------
    //
    // The view's side of a ruler drag, for the rulers and for a peer's ruler packets (47 to
    // 49): RulerMarkerDown selects the marker (1 to 5; any other number does nothing), shows
    // the dotted guide lines and lets the document begin; RulerMarkerDrag and RulerMarkerUp
    // act only while a marker is current. Orientation 2 is the vertical ruler, any other the
    // horizontal one. A whole-band drag shows one guide line for each edge.

    // The document's begin (1), track (3) or end (2) with both rulers' marker values: the
    // dragged marker's pair first (the indent pair for a first-line drag, else the edges).
    void ApplyRulerOp(WORD flags, int operation);
    // 1 sends packet 49, 2 packet 48, 3 packet 47; any other nothing.
    void SendRulerOp(int operation, int orientation, int marker, LPoint value) override;
    // A dotted line in the window-text colour across the draw area, NOT-XOR into the store,
    // at point's x (orientation 1) or y (2), and at other's when given: drawn twice it is gone.
    void DrawRulerGuides(LPoint point, const LPoint* other, int orientation);
    // Hint 13: without a record both rulers lose their markers; an all-zero frame changes
    // nothing; else both show the frame, the horizontal one with the first-line start.
    void ShowRulerBand(CCoordMapper& area, const RulerDescriptor* record);
    CHorzRuler* GetHorzRuler() const { return m_horzRuler; }
    CVertRuler* GetVertRuler() const { return m_vertRuler; }
    // CRulerHost.
    CRectObList* GetRulerTextBlock() override;
    BOOL RulerMayTakeInput() override { return CanAcceptInput(FALSE); }
    void CancelPenTick() override;
    void RestartPenTick() override;

    // --- Keyboard, text caret and focus (VornViewKeys.cpp) ----------------------------------
    //
    // The key handlers act only while this station holds the pen: each sends its packet (35,
    // 36, 37, view kind 0) and runs its worker, which a peer's packet reaches too.

    void OnChar(UINT character, UINT repeat, UINT flags);
    // Cancels the pen tick (timer 16) first.
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    // Restarts the pen tick in pen-token mode first.
    void OnKeyUp(UINT key, UINT repeat, UINT flags);
    // The workers, with this view's document current: the tool parked and set to the pen and
    // the caret hidden around the key (not for a key-up), the text manager given the view and
    // its first page area. Any code, repeat count and flags are taken.
    void ProcessChar(WORD character, WORD repeat, WORD flags) override;
    void ProcessKeyDown(WORD key, WORD repeat, WORD flags) override;
    void ProcessKeyUp(WORD key, WORD repeat, WORD flags) override;
    // The caret is created and shown; the pen-token state shown for whether the document has
    // talks.
    void OnSetFocus(HWND previous);
    // The pending commit runs first; then the caret is hidden and destroyed.
    void OnKillFocus(HWND next);
    BOOL HasInputFocus() const { return m_hasFocus; }
    // The system caret of the document's caret, acting only while this view has the focus.
    virtual void CreateTextCaret();
    virtual void DestroyTextCaret();
    void ShowTextCaret() override;
    void HideTextCaret() override;
    // WM_RCRESULT: the pen extension's result to the document's recognizer; answers 0.
    LRESULT OnRCResult(WPARAM wParam, LPARAM lParam);
    // The caret's rectangle on the widget while it is this view's and shown; empty otherwise.
    QRect SystemCaretRect() const;

    // --- Pen and mouse input (VornViewInput.cpp) -----------------------------------------------

    // The mouse messages of the left button; point in client pixels. Each sends its packet and
    // runs its worker, unless this station may not give input now.
    void OnLButtonDown(UINT flags, POINT point);
    // A double click is a second press.
    void OnLButtonDblClk(UINT flags, POINT point) { OnLButtonDown(flags, point); }
    void OnMouseMove(UINT flags, POINT point);
    void OnLButtonUp(UINT flags, POINT point);
    // In the client area over the draw area: the cursor of the document (its override cursor,
    // else the tool cursor) on the view's widget; answers 1. Elsewhere 0, the default cursor.
    BOOL OnSetCursor(HWND window, UINT hitCode, UINT message);
    // The document's cursor on the widget at once (hint 18, and the end of an action).
    void OnSetCursor();
    // Input of this kind (replay 0 local, 1 a peer's) may act now: local input needs the pen,
    // and no action of the other kind may be running.
    BOOL CanAcceptInput(BOOL replay) const;
    // At least one point, and bounds no wider and no higher than half the press's tolerance.
    BOOL IsTapStroke(const CStroke& stroke) const;
    // With no ink pending, a tool other than 3, an empty collector and a tap stroke: the tap's
    // ink is redrawn away, the anchor cleared and (not in a remote view) the selection cleared;
    // answers 1. Otherwise 0, nothing changed.
    BOOL CancelTapStroke(std::int16_t tolerance);
    // The caret to the object at point; a picture or sound object there plays its sound.
    void TapAt(LPoint point, std::int16_t tolerance);
    // A polyline from the last point through points in the current page area; drawn, when
    // given, receives the device rectangle touched (pen width included), empty when nothing
    // was drawn.
    void DrawInkSegment(CDC& dc, const LPoint* points, int count, RECT* drawn = nullptr);
    // The pen extension's reference of the mouse message being handled; 0 without a pen
    // extension or for a message no pen sample made.
    WORD GetPenEventRef() const;
    // The tablet points between the view's stored reference and eventRef in document units,
    // at most maximum of them (count in countOut); answers eventRef, or 0 when there are none.
    WORD GetPenHwPoints(WORD eventRef, LPoint* points, int maximum, int* countOut);
    // The registered find/replace message (FindReplaceMessage) of the find dialog: the record
    // goes to the document. Other messages are not this one's.
    LRESULT OnFindReplaceMessage(UINT message, FINDREPLACE* record);
    // --- Printing (VornViewPrint.cpp) ----------------------------------------------------------

    // The last page is the document's page count; the preview shows two pages.
    BOOL OnPreparePrinting(CPrintInfo& info) override;
    void OnBeginPrinting(CDC&, CPrintInfo&) override {}
    // With info: the first page area borrowed for page info->m_nCurPage, its band of the
    // document mapped onto the printable area of dc. The screen mapping is kept aside once
    // until OnPrint or OnEndPrinting gives it back. Without info nothing.
    void OnPrepareDC(CDC& dc, CPrintInfo* info) override;
    // The paper and the objects of the band, clipped to it on paper (not in a preview); then
    // the first page area gets the screen mapping back.
    void OnPrint(CDC& dc, CPrintInfo& info) override;
    // Gives the screen mapping back when a page was prepared and never printed.
    void OnEndPrinting(CDC& dc, CPrintInfo& info) override;
    void OnFilePrint();
    void OnFilePrintPreview();
    // Both enabled by the main frame's printer flag.
    void OnUpdateFilePrint(CCmdUI* ui);
    void OnUpdateFilePrintPreview(CCmdUI* ui);
    // The size changed: maps the first page area as SetScrollBarRanges does and repositions
    // the bars and buttons.
    virtual void OnSize(int width, int height);
    void OnDestroy();
    // 1: the view erases nothing.
    BOOL OnEraseBkgnd() { return TRUE; }

    // --- Interfaces of the frame, the document and the controls --------------------------------

    // CPaneView.
    int GetPageFitWidth(int clientHeight) const override;
    SIZE GetMinimumWidth() const override;
    RECT GetDrawArea() const override;
    void HideCaret() override { HideTextCaret(); }
    void DestroyCaret() override { DestroyTextCaret(); }
    void CreateCaret() override { CreateTextCaret(); }
    void ShowCaret() override { ShowTextCaret(); }
    // All three interfaces ask it: 0 for the writing view.
    BOOL IsRemoteView() const override { return FALSE; }

    // CViewServices.
    // The frame itself when it answers for itself, else the view's stand-in for it.
    CFrameServices* GetFrame() override;
    // A surface of the widget's size on which text is measured as the view draws it.
    std::unique_ptr<CDC> CreateClientDC() override;
    void InvalidateWithoutErasing(const RECT& rect) override { InvalidateRect(rect, FALSE); }
    void UpdateNow() override { UpdateWindow(); }

    // CViewControlHost.
    QWidget* GetControlParent() override { return GetWidget(); }
    RECT GetControlClientRect() const override;
    // Both rulers exist with their windows.
    BOOL AreRulersShown() const override;
    // A page button's click: the command through the view's own route.
    void OnControlCommand(UINT id) override;

    // Called by the widget.
    void OnPaintEvent(const QRegion& region);
    void OnResizeEvent();

    // --- Members, in order ---------------------------------------------------------------------

    CHorzRuler* m_horzRuler = nullptr; // made by OnInitialUpdate, owned
    CVertRuler* m_vertRuler = nullptr;
    CViewScrollBar m_horzBar;
    CViewScrollBar m_vertBar;
    CPageButton m_prevPageButton{ID_PREV_PAGE};
    CPageButton m_nextPageButton{ID_NEXT_PAGE};
    CStrokeEncoder m_encoder; // the live stroke
    std::int16_t m_zoomed = 0;
    std::unique_ptr<CPalette> m_palette;
    CImage* m_placedMedia = nullptr;       // placed by the last release
    CCoordMapper* m_currentArea = nullptr; // one of m_pageAreas
    std::int16_t m_hitTolerance = 0;       // of the latest press, document units
    CCoordMapper* m_pressArea = nullptr;   // found under the latest press
    LPoint m_lastPoint;
    std::array<LPoint, 10> m_rawPoints{};
    std::int16_t m_rawPointCount = 0;
    std::int16_t m_selectionStrokeWidth = 6;
    std::array<std::int32_t, 2> m_penDown{}; // local and replayed input
    LRect m_savedLogicalRect;                // of the first page area while a page prints
    RECT m_savedDeviceRect;
    bool m_printMappingSaved = false; // the two above hold the screen mapping
    CCoordMapperList m_pageAreas;
    std::vector<RECT> m_invalidRects; // remembered by hint 10 for hint 11
    WORD m_pendingTimers = 0;
    std::int16_t m_noInkPending = 1;
    std::int16_t m_holdSelected = 0;
    std::int16_t m_correctionFontHeight = 0;
    std::int16_t m_penEvent = 0;

    DECLARE_MESSAGE_MAP()

protected:
    // The document's members that the timer steps call and that other work fills in; a test
    // view records them.
    virtual CRectObList* FindCommitTarget();
    virtual void SelectChangedRange(CRectObList& target, CRectObList& snapshot);
    virtual void RegroupSelection();
    virtual void BreakAtHotSpot(LPoint hotSpot);
    virtual std::int16_t ApplyGestureAt(std::int16_t code, const LRect& rect, LPoint hotSpot);

    QWidget* NewWidget(QWidget* parent) override;
    // A new default mapper at the tail of the page areas; null when it cannot be made.
    virtual CCoordMapper* AddPageArea();

private:
    // Deletes every page area and forgets the areas that pointed into them.
    void DeletePageAreas();
    // The first page area's screen mapping back from the saved rectangles, when saved.
    void RestorePrintMapping();
    void RepositionControls();
    void WidenPastShortHeight();
    // The hints that act once for each page area; dc, on the store, for those that draw.
    void UpdateArea(LPARAM code, const ViewHintArg& argument, CCoordMapper& area, CDC* dc);
    // The device rectangle of an object's area for hints 1 and 10: bounds and frame united,
    // widened by the larger of its handle size and its redraw margin; none when nothing of it
    // can be on the device.
    bool ObjectDeviceRect(CRectObList& object, const CCoordMapper& area, RECT& out) const;
    // rect, clipped to what area can show (widened by margin pixels), mapped corner by corner;
    // none when they do not meet. Keeps visible parts of rectangles that reach beyond the
    // 16-bit device range.
    static bool MapClipped(const LRect& rect, const CCoordMapper& area, int margin, RECT& out);
    // Renders the invalid region into the store and copies it to the screen.
    void PaintInvalid();
    void SchedulePaint();
    // Copies (part of) the store to the screen.
    void CopyToScreen(const QRegion& region);
    // The store of the client's size; a new size reallocates it and invalidates all of it.
    void EnsureStore();
    int ClientWidth() const;
    int ClientHeight() const;
    int SystemScrollBarWidth() const;
    // Input helpers (VornViewInput.cpp).
    std::int16_t PressTolerance() const;
    int GatherPoints(POINT device, BOOL penPoints, LPoint* points, int maximum);
    void SendCodecBytes(const CString& bytes, WORD flags, LPoint newest, std::int16_t tolerance);
    void EncodeAndSend(const LPoint* points, int count, BOOL end, WORD flags,
                       std::int16_t tolerance);
    void RestorePreviousTool();
    // The live ink through points, with only its rectangle copied to the screen.
    void DrawLiveInk(const LPoint* points, int count);
    // The rubber-band object of a rectangle, picture, sound or zoom tool; null for others.
    CRectangle* RubberBandOf(std::int16_t tool);
    void EndPenUp(std::int16_t tool, LPoint last, std::int16_t tolerance, BOOL replay);
    void ReleaseWithShape(std::int16_t tool, LPoint last, std::int16_t tolerance, BOOL replay);
    void ReleaseWithSelect(std::int16_t tool, LPoint last, std::int16_t tolerance);
    void ReleaseWithPicture(LPoint last, BOOL replay);
    // Timer helpers (VornViewTimers.cpp).
    UINT SetViewTimer(WORD kind, UINT period);
    BOOL KillViewTimer(WORD kind);
    void CancelTimers(std::initializer_list<WORD> kinds, BOOL remote);
    // OnTimer's decisions for kinds 2, 4 and 8.
    void DecideHold(ViewTimerStep& step);
    void DecideGesture(ViewTimerStep& step);
    // ProcessTimer's outcomes.
    void CommitStep(BOOL remote);
    void HoldStep(BOOL remote, const ViewTimerStep& step);
    void SelectStep(BOOL remote, const ViewTimerStep& step);
    void GestureStep(BOOL remote, const ViewTimerStep& step);
    void DrawStrokeNotXor(const CStroke& stroke);

    // Decodes the live stroke's bytes as a peer will, so that no piece sent decodes to more
    // points than a peer replays from one piece.
    CStrokeDecoder m_peerMirror;
    CChildFrameServices m_frameServices{nullptr};
    std::unique_ptr<CVornDocStyle> m_style;
    QImage m_store;
    QRegion m_invalid;
    // One page down (pages 1) or up (-1) from the band the view shows, as Next and Previous
    // page do.
    void PageBy(int pages, UINT command);
    void PageTo(std::int32_t newTop, UINT command);
    // The first page area showing shown, the bars' ranges and positions to the nearest line,
    // everything repainted and the caret made afresh.
    void ShowZoomedArea(CCoordMapper& area, const LRect& shown);
    void EnablePageButtons(const CCoordMapper& area, std::int32_t top);
    // The caret as the screen shows it: its rectangle when drawn, and the blink phase.
    void RefreshCaret();
    void OnCaretBlink();
    bool m_hasFocus = false;
    bool m_caretPhaseOn = true;
    QRect m_caretOnScreen;
    QTimer* m_caretBlink = nullptr; // a child of the widget
    bool m_paintScheduled = false;
    // The ruler of orientation 2, else the horizontal one; null before the rulers exist.
    CRuler* RulerOf(int orientation) const;
    // The guide lines of the current marker of ruler drawn (or drawn away).
    void DrawCurrentGuides(CRuler& ruler, int orientation);
    // The guide lines shown, drawn again over a repaint so that they stay until drawn away.
    struct RulerGuides {
        bool shown = false;
        LPoint point;
        bool hasOther = false;
        LPoint other;
        int orientation = 1;
    };
    RulerGuides m_guides;
    // The tile origin of hatches and pattern brushes in the store: it moves with a scroll.
    POINT m_brushOrigin;
    void DrawGuideLines(CDC& dc, const RulerGuides& guides);
    // The rulers repainted when the first page area shows another part of the document
    // (scrolled, zoomed, resized) than when they were painted last.
    void FollowRulers();
    LRect m_rulerLogical;
    RECT m_rulerDevice;

    // --- Correction boxes ---
public:
    // The boxes over word: guide receives them, rect the area they cover (both in document
    // units), and the font that fits a box becomes the correction font height.
    void LayoutCorrectionBoxes(CRectObList* word, WritingGuide& guide, LRect& rect) override;
    // The strip over the word under correction, while there is one.
    void DrawCorrectionBoxes(CDC& dc);
    // The height of the font that the last layout fitted to a box; 0 when none fits.
    std::int16_t GetCorrectionFontHeight() const { return m_correctionFontHeight; }

    // --- Remote view access ---
protected:
    // Moves the store's draw area by the device distance, with the pending invalid region;
    // the uncovered strip is invalidated.
    void ScrollStore(int dx, int dy);
};
