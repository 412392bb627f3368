#include "shell/ViewScrollBar.h"

BOOL CViewScrollBar::Create(CViewControlHost&, int kind) {
    if (m_created)
        return TRUE;
    m_kind = kind;
    return FALSE;
}

void CViewScrollBar::Reposition(CViewControlHost&) {}

void CViewScrollBar::Destroy() {
    m_kind = 0;
    m_width = m_height = 0;
    m_created = FALSE;
}

void CViewScrollBar::SetScrollRange(int, int, BOOL) {}

void CViewScrollBar::SetScrollPos(int pos, BOOL) {
    m_pos = pos;
}
