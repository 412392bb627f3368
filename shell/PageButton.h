// A page button of the writing view, under its vertical bar: Next page (32808) or Previous
// page (32809). Minimal stand-in: it keeps its id and enabled flag but makes no window.
#pragma once

#include "platform/WinTypes.h"

class CViewControlHost;

class CPageButton {
public:
    explicit CPageButton(UINT id) : m_id(id) {}
    // Nothing when already created; answers whether the window exists.
    BOOL Create(CViewControlHost& view, UINT id);
    void Reposition(CViewControlHost& view);
    void Destroy();
    BOOL IsCreated() const { return m_created; }
    // Sets the enabled flag and enables the window.
    void Enable(BOOL enabled) { m_enabled = enabled; }

private:
    UINT m_id;
    BOOL m_created = FALSE;
    BOOL m_enabled = FALSE;
};
