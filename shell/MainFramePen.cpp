// The main frame's pen-token and Break/Join buttons on the tool bar, and the pen bar.
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "shell/GuidesDlg.h"
#include "shell/MainFrame.h"

#include <memory>
#include <utility>

void CMainFrame::ShowPenButton(BOOL show) {
    // The reduced bar holds only New and Open, so it has no Get pen entry whose index could place
    // the button.
    if (m_reducedToolBar)
        return;
    if (show)
        m_penButton.Create(m_wndToolBar, ID_GET_PEN, m_wndToolBar.CommandToIndex(ID_GET_PEN));
    else
        m_penButton.Destroy();
}

void CMainFrame::SetPenButtonState(int state) {
    if (m_reducedToolBar)
        return;
    if (state == 2 && m_guidesDialog) {
        // The pen went elsewhere: the guides can no longer be written.
        m_guidesDialog->KillGuidesTimer();
        m_guidesDialog->EndDialog(IDCANCEL);
    }
    m_penButton.SetState(state);
}

void CMainFrame::SetBreakJoinButton(UINT command, int state) {
    if (m_reducedToolBar || !m_breakJoinButton.GetWidget())
        return;
    if (command == m_breakJoinButton.GetId() && state == m_breakJoinButton.GetState())
        return;
    // Taken before the id changes, to choose the one call that redraws. From ID_BREAK with state 1
    // to ID_JOIN with state 1 only the command differs, so Repaint runs; to ID_JOIN with state 0,
    // SetState runs instead.
    const bool stateChanges = state != m_breakJoinButton.GetState();
    m_breakJoinButton.SetId(command);
    if (stateChanges)
        m_breakJoinButton.SetState(state);
    else
        m_breakJoinButton.Repaint(); // the picture is the new command's
}

void CMainFrame::OnIdleUpdateCmdUI() {
    CMDIFrameWnd::OnIdleUpdateCmdUI();
    // The id is read again on each idle pass, so once SetBreakJoinButton has switched the command,
    // the next pass asks the new command's update handler. A button without a widget is skipped.
    for (const CPenButton* button : {&m_breakJoinButton, &m_penButton})
        if (button->GetWidget()) {
            CCmdUI ui(button->GetId());
            ui.DoUpdate(*this);
        }
}

void CMainFrame::ShowToolInPenBar(int width, COLORREF color) {
    if (m_penBarContent)
        m_penBarContent->SetState(width, color);
}

BOOL CMainFrame::CreatePenBar(CSideBar::Side side, int width, COLORREF color) {
    // The old bar goes first, so when Create fails the frame is left without a pen bar, and
    // OnTogglePenBar then returns at once.
    m_penBar.reset();
    auto bar = std::make_unique<CSideBar>();
    if (!bar->Create(*this, IDD_PENBAR, side))
        return FALSE;
    // Both callbacks capture the bare frame pointer, so the pen bar must not outlive the frame.
    CPenBar::Host host;
    host.acceptsInput = [this] { return IsActiveDocumentEditable(); };
    host.setActivePen = [this](COLORREF chosen, int chosenWidth) {
        SetActivePen(chosen, chosenWidth);
    };
    auto* content = new CPenBar(std::move(host));
    content->SetState(width, color);
    bar->SetContent(content);
    // A QPointer, which turns null by itself when the widget is deleted; that is why its users
    // test it first.
    m_penBarContent = content;
    m_penBar = std::move(bar);
    return TRUE;
}

void CMainFrame::OnTogglePenBar() {
    const CPenBar* content = m_penBarContent;
    if (!m_penBar || !content)
        return;
    const CSideBar::Side other =
        m_penBar->GetSide() == CSideBar::Side::Left ? CSideBar::Side::Right : CSideBar::Side::Left;
    // Copied out before CreatePenBar, which destroys the present side bar; content must not be
    // read after that call.
    const int width = content->GetPenWidth();
    const COLORREF color = content->GetPenColor();
    if (!CreatePenBar(other, width, color))
        TRACE("Failed to create penbar\n");
}
