#include "shell/PageButton.h"

BOOL CPageButton::Create(CViewControlHost&, UINT id) {
    if (m_created)
        return TRUE;
    m_id = id;
    return FALSE;
}

void CPageButton::Reposition(CViewControlHost&) {}

void CPageButton::Destroy() {
    m_id = 0;
    m_created = FALSE;
}
