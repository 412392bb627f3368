/*
 * Keeps one active view, routes commands through it, and settles what closing the window means. A
 * command falls from the view to the frame's own map and, for the main window alone, on to the
 * application; the idle pass over the bars and the check before a command runs both start from
 * this frame. Closing ends with the frame deleted, directly or through its document, so no member
 * may be touched afterwards.
 */
#include "shell/FrameWnd.h"

#include "platform/Diagnostics.h"
#include "platform/Document.h"
#include "platform/View.h"
#include "shell/ControlBar.h"
#include "shell/WinApp.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>

IMPLEMENT_DYNAMIC(CFrameWnd, CMessageWindow)

BEGIN_MESSAGE_MAP(CFrameWnd, CMessageWindow)
ON_WM_CLOSE()
END_MESSAGE_MAP()

CFrameWnd::~CFrameWnd() {
    // A frame deleted without DestroyWindow is cleared here, so m_pMainWnd is not left dangling.
    CWinApp* app = CWinApp::Get();
    if (app && app->m_pMainWnd == this)
        app->m_pMainWnd = nullptr;
}

void CFrameWnd::SetActiveView(CView* view, bool notify) {
    if (view == m_pViewActive)
        return;
    CView* previous = m_pViewActive;
    // Stored before the calls, so a handler that asks this frame for the active view gets the new
    // one.
    m_pViewActive = view;
    if (!notify)
        return;
    if (previous)
        previous->OnActivateView(FALSE);
    if (view)
        view->OnActivateView(TRUE);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) {
    if (m_pViewActive && m_pViewActive->OnCmdMsg(id, code, ui, probe))
        return TRUE;
    if (CMessageWindow::OnCmdMsg(id, code, ui, probe))
        return TRUE;
    CWinApp* app = CWinApp::Get();
    return IsMainFrame() && app && app->OnCmdMsg(id, code, ui, probe);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    if (HIWORD(wParam) == CN_COMMAND) {
        CCmdUI state(LOWORD(wParam));
        state.DoUpdate(*this);
        if (!state.IsEnabled()) {
            TRACE("Not executing disabled command %u\n", static_cast<unsigned>(LOWORD(wParam)));
            // TRUE counts the disabled command as handled, so it goes no further along the route.
            return TRUE;
        }
    }
    return CMessageWindow::OnCommand(wParam, lParam);
}

void CFrameWnd::AddControlBar(CControlBar* bar) {
    if (std::find(m_controlBars.begin(), m_controlBars.end(), bar) == m_controlBars.end())
        m_controlBars.push_back(bar);
}

void CFrameWnd::RemoveControlBar(CControlBar* bar) {
    std::erase(m_controlBars, bar);
}

void CFrameWnd::OnIdleUpdateCmdUI() {
    // A handler may make or destroy bars: walk a copy, skipping the ones that left.
    const std::vector<CControlBar*> bars = m_controlBars;
    for (CControlBar* bar : bars)
        if (std::find(m_controlBars.begin(), m_controlBars.end(), bar) != m_controlBars.end() &&
            bar->IsVisible())
            bar->OnUpdateCmdUI(*this);
}

void CFrameWnd::DestroyWindow() {
    SendMessage(GetSafeHwnd(), WM_DESTROY);
    // Kept in a local, since the pointer is cleared below and the last test comes after the object
    // is deleted.
    const bool wasMain = IsMainFrame();
    // Whatever runs while the frame goes (documents closing with their frames) no longer finds
    // it as the main window.
    if (wasMain)
        CWinApp::Get()->m_pMainWnd = nullptr;
    DestroyHandle();
    delete this;
    if (wasMain)
        QCoreApplication::quit();
}

void CFrameWnd::ShowWindow(bool show) {
    if (QWidget* widget = GetWidget())
        widget->setVisible(show);
}

bool CFrameWnd::IsMainFrame() const {
    const CWinApp* app = CWinApp::Get();
    return app && app->m_pMainWnd == this;
}

void CFrameWnd::OnClose() {
    CWinApp* app = CWinApp::Get();
    if (IsMainFrame()) {
        // A refused save stops the close before documents are closed or the frame is destroyed.
        if (app && !app->SaveAllModified())
            return;
        if (app)
            app->CloseAllDocuments();
        DestroyWindow();
        return;
    }
    CDocument* document = GetActiveDocument();
    if (!document) {
        DestroyWindow();
        return;
    }
    // Another frame on the document keeps it open.
    int framesOfDocument = 0;
    // GetNextView advances the position, hence the empty loop step. With two views on the
    // document, one of them active here, the count is 1 and only this frame goes.
    for (POSITION position = document->GetFirstViewPosition(); position;)
        if (document->GetNextView(position) != GetActiveView())
            ++framesOfDocument;
    if (framesOfDocument > 0) {
        DestroyWindow();
        return;
    }
    if (!document->SaveModified())
        return;
    document->OnCloseDocument(); // destroys this frame
}
