// The status bar: panes with an id, a stretch and a text. Pane 0 is the message pane. The
// update pass shows a pane's text only while its command is enabled, as the class library's
// indicators do.
#pragma once

#include "shell/ControlBar.h"

#include <span>
#include <vector>

class CMDIFrameWnd;
class QLabel;

struct StatusPane {
    UINT id;          // 0 for the message pane
    int stretch;      // 0: as wide as its text
    const char* text; // the initial text
};

class CStatusBar : public CControlBar {
    DECLARE_DYNAMIC(CStatusBar)
public:
    CStatusBar() = default;

    BOOL Create(CMDIFrameWnd& frame, UINT id);
    void SetIndicators(std::span<const StatusPane> panes);
    int GetCount() const { return static_cast<int>(m_panes.size()); }
    int CommandToIndex(UINT id) const;
    // Out-of-range indexes are ignored (and read as empty).
    void SetPaneText(int index, const CString& text);
    CString GetPaneText(int index) const;
    // What the pane shows now: its text, or nothing while its command is disabled.
    CString GetShownText(int index) const;

    void OnUpdateCmdUI(CCmdTarget& target) override;

private:
    struct Pane {
        StatusPane pane;
        CString text; // the pane's own text
        QLabel* label;
    };
    void Show(Pane& pane, const CString& text);
    std::vector<Pane> m_panes;
};
