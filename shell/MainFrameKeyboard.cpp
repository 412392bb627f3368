/*
 * Toggles the on-screen keyboard by whether its window exists, the same test that sets the
 * command's check mark, so no separate flag is kept.
 */
#include "shell/FrameDocument.h"
#include "shell/MainFrame.h"

void CMainFrame::OnKeyboard() {
    CFrameDocument* document = ActiveFrameDocument();
    if (document)
        document->BeginChange();
    if (m_keyboard.GetWindow())
        m_keyboard.Close();
    else
        m_keyboard.Create(*this);
    if (document)
        document->EndChange();
}

void CMainFrame::OnUpdateKeyboard(CCmdUI* ui) {
    ui->SetCheck(m_keyboard.GetWindow() ? 1 : 0);
}
