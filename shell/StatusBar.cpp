/*
 * Keeps each pane's own text apart from what its label shows. SetIndicators builds the panes,
 * SetPaneText changes both text and label, and the update pass asks the command target about the
 * panes with a nonzero id, then shows their text or a blank. Create has to come before
 * SetIndicators, which does nothing without a bar.
 */
#include "shell/StatusBar.h"

#include "shell/MDIFrameWnd.h"
#include "shell/ProgramText.h"

#include <QLabel>
#include <QMainWindow>
#include <QStatusBar>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

BOOL CStatusBar::Create(CMDIFrameWnd& frame, UINT id) {
    QMainWindow* window = frame.GetMainWindow();
    if (!window || GetWidget())
        return FALSE;
    auto* bar = new QStatusBar(window);
    window->setStatusBar(bar);
    Attach(frame, id, bar);
    return TRUE;
}

void CStatusBar::SetIndicators(std::span<const StatusPane> panes) {
    auto* bar = static_cast<QStatusBar*>(GetWidget());
    if (!bar)
        return;
    // Clearing m_panes frees no widget, so the labels are deleted by hand first.
    for (Pane& pane : m_panes)
        delete pane.label;
    m_panes.clear();
    for (const StatusPane& pane : panes) {
        auto* label = new QLabel(bar);
        label->setText(ToQString(pane.text ? pane.text : ""));
        // Id 0 or a stretch puts the pane in the normal part, which Qt's temporary messages can
        // cover; id 5 with stretch 0 would go to the permanent part.
        if (pane.id == 0 || pane.stretch > 0)
            bar->addWidget(label, pane.stretch);
        else
            bar->addPermanentWidget(label);
        m_panes.push_back({pane, CString(pane.text), label});
    }
}

int CStatusBar::CommandToIndex(UINT id) const {
    for (int index = 0; index < GetCount(); ++index)
        if (m_panes[static_cast<size_t>(index)].pane.id == id)
            return index;
    return -1;
}

void CStatusBar::SetPaneText(int index, const CString& text) {
    if (index < 0 || index >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<size_t>(index)];
    pane.text = text;
    Show(pane, text);
}

CString CStatusBar::GetPaneText(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return m_panes[static_cast<size_t>(index)].text;
}

CString CStatusBar::GetShownText(int index) const {
    if (index < 0 || index >= GetCount())
        return {};
    return FromQString(m_panes[static_cast<size_t>(index)].label->text());
}

void CStatusBar::Show(Pane& pane, const CString& text) {
    const QString shown = ToQString(text.View());
    // The update pass comes through here repeatedly, so an unchanged label is left alone.
    if (pane.label->text() != shown)
        pane.label->setText(shown);
}

void CStatusBar::OnUpdateCmdUI(CCmdTarget& target) {
    for (Pane& pane : m_panes) {
        if (pane.pane.id == 0)
            continue;
        CCmdUI ui(pane.pane.id);
        ui.DoUpdate(target);
        if (const auto& text = ui.GetText())
            pane.text = *text;
        // A disabled pane is only shown blank; pane.text keeps its value and returns when the
        // command is enabled again.
        Show(pane, ui.IsEnabled() ? pane.text : CString());
    }
}
