// The remote view: the second pane of every document frame, a writing view that shows a band
// above the first page magnified so that one ruled line fills a chosen height, for writing
// word by word (in boxes when the guides are on). It is also the pane that shows a peer's
// writing in it. It keeps all of the writing view's input, and adds its tool bar (guides,
// line height, box width), the box-input bar with its small keyboard, its own mapping and
// ruled lines, and the two "Remote view settings" of the profile. It never keeps the keyboard
// focus: the frame's local view gets it, and its caret.
#pragma once

#include "document/ProfileSettings.h"
#include "document/WritingGuide.h"
#include "shell/BoxCharBar.h"
#include "shell/MiniKeyboard.h"
#include "shell/RemoteToolBar.h"
#include "shell/VornView.h"

#include <cstdint>
#include <memory>

class QObject;

class CRemoteView : public CVornView {
    DECLARE_DYNCREATE(CRemoteView)
public:
    CRemoteView() = default;
    // The zero guide goes to the document and the settings to the profile; then the small
    // keyboard, the box-input bar and the tool bar go, before the writing view's destruction.
    ~CRemoteView() override;

    // The pixels below which the line height cannot shrink: half an inch of the screen, set at
    // the first update of a remote view.
    static std::int16_t MinimumLineHeight;

    // --- The class library's view operations ---------------------------------------------------

    // Makes the widget and then the bars (OnCreate); null when they cannot be made.
    QWidget* CreateWidget(QWidget* parent) override;
    // The tool bar, docked at the top; the box-input bar with the document's immediate
    // recognition and its characters. -1 when the tool bar or its images cannot be made.
    int OnCreate();
    // Reads the settings (both 20 and 50 hundredths of an inch unless both are at least 1),
    // sets the line height, runs the writing view's first update, makes the horizontal bar and
    // takes the box width into document units.
    void OnInitialUpdate() override;
    // The class library's: nothing.
    void OnActivateView(BOOL) override {}
    // Hint 0 hands over the guide (guides on) or maps again, and repaints the draw area; the
    // hints that repaint a place (1, 2, 3, 4, 10 and 11) and 9 as the writing view takes them,
    // so that ink moved away or laid out anew leaves nothing behind here; the feedback, ruler,
    // ruled-line and timer hints are the local view's.
    void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject) override;
    // The paper, the ruled lines (with the box ticks when the guides are on), the dotted lines
    // a quarter of a line below each, and then the objects, in every page area.
    void OnDraw(CDC& dc) override;

    // --- Page areas ----------------------------------------------------------------------------

    // The draw area with one line spacing in the line height: from the left margin (moved by
    // the horizontal bar's lines) and the top margin less the page height. Keeps the previous
    // mapping and answers 0 while the draw area or the line height is empty.
    BOOL UpdateMapping(std::int32_t x, std::int32_t y, CCoordMapper& area) override;
    using CVornView::GetDrawArea;
    // The client area less the tool bar (26 at the top), the box-input bar below it and the
    // horizontal bar at the bottom, each while it exists.
    void GetDrawArea(RECT& out) const override;
    // Lays out the bars and maps again; takes no saved origin (that is the local view's).
    void UpdateScrollRanges(BOOL restore) override;
    // Only the horizontal bar (1): line, page and thumb codes, clamped to its range.
    void ScrollView(int bar, UINT code, int position) override;
    void OnSize(int width, int height) override;

    // --- Caret and focus ------------------------------------------------------------------------

    void CreateTextCaret() override {}
    void DestroyTextCaret() override {}
    // The frame's local view shows and hides its caret.
    void ShowTextCaret() override;
    void HideTextCaret() override;
    // The pen tool; a focus that comes with the cursor over button 0 or 1 runs that button's
    // action when its button is enabled, guarding against its command that follows; then the
    // focus goes to the local view.
    void OnSetFocus(HWND previous);
    // The focus left for the local view: the pending ink stays pending.
    void OnKillFocus(HWND) {}

    BOOL IsRemoteView() const override { return TRUE; }

    // --- Guides, sizes and the box-input bar ----------------------------------------------------

    // The document's Show guides (and button 140): the guides on or off, the bar at its height,
    // the guide handed to the document. A command swallowed by the click guard does nothing.
    void ToggleGuides() override;
    // Immediate recognition on or off: the bar at its height, the small keyboard gone when
    // neither the guides nor immediate recognition are on.
    void ShowBoxBar(BOOL show) override;
    // The line height (box 0, pixels) or the box width (box 1, document units) by 10 up or
    // down within its bounds.
    void StepSize(BOOL increase, BOOL box);
    // The writing guide of the guides (on), for the view's box width: the zero guide without a
    // box width or a line spacing.
    WritingGuide BuildWritingGuide() const;
    // A character tapped on the small keyboard.
    void SetBoxChar(char character);
    // The bars' buttons enabled as their update rules say (also on every idle).
    void UpdateBars();

    bool AreGuidesOn() const { return m_guidesMode == 1; }
    CRemoteToolBar& GetToolBar() { return m_toolBar; }
    CBoxCharBar& GetBoxBar() { return m_boxBar; }
    CMiniKeyboard& GetMiniKeyboard() { return m_keyboard; }

    // --- Commands -------------------------------------------------------------------------------

    void OnGuidesButton();
    void OnExpandButton();
    void OnLineUp() { StepSize(TRUE, FALSE); }
    void OnLineDown() { StepSize(FALSE, FALSE); }
    void OnBoxUp() { StepSize(TRUE, TRUE); }
    void OnBoxDown() { StepSize(FALSE, TRUE); }
    void OnUpdateGuidesButton(CCmdUI* ui);
    void OnUpdateExpandButton(CCmdUI* ui);
    void OnUpdateLineUp(CCmdUI* ui);
    void OnUpdateLineDown(CCmdUI* ui);
    void OnUpdateBoxUp(CCmdUI* ui);
    void OnUpdateBoxDown(CCmdUI* ui);
    // Enter, Del, Bk, the arrows and the ten characters: keys and characters of the local view.
    void OnBoxCommand(UINT id);
    void OnUpdateBoxCommand(CCmdUI* ui);
    // Edit: edit mode with the small keyboard, or back to use mode saving the characters.
    void OnBoxEdit();

    // --- Members, in order ---------------------------------------------------------------------

    CRemoteToolBar m_toolBar;
    std::int16_t m_expanded = 0;
    std::int16_t m_clickGuard = 0; // 1 ran from the focus, -1 swallow that button's command
    std::int16_t m_guidesMode = 2; // 1 guides on, 2 plain
    std::int16_t m_boxWidth = 0;   // document units
    std::int16_t m_lineHeight = 0; // pixels
    std::int16_t m_unused = 0;
    WritingGuide m_guide;
    CBoxCharBar m_boxBar;
    CMiniKeyboard m_keyboard;

    DECLARE_MESSAGE_MAP()

protected:
    // The screen's pixels per inch across and down.
    virtual int PixelsPerInchX() const;
    virtual int PixelsPerInchY() const;
    // Where the cursor is, in the view's client pixels.
    virtual POINT GetCursorClientPos() const;

private:
    // The settings as read, in hundredths of an inch, written back unless a step changed them.
    RemoteViewSettings ReadSettings() const;
    void WriteSettings();
    void HandOverGuide();
    void Layout();
    void RepaintDrawArea();
    BOOL TwoRows() const;
    void ShowMiniKeyboard(bool show);
    CVornView* LocalView();
    void FocusLocalView();

    int m_perInchX = 96; // of the settings' conversions, from the first update on
    int m_perInchY = 96;
    std::int16_t m_boxSetting = 20;
    std::int16_t m_lineSetting = 50;
    bool m_boxStepped = false;
    bool m_lineStepped = false;
    std::unique_ptr<QObject> m_idle; // the idle update's connection lives with it
};
