/*
 * Counts nested waits in one shared depth and tells the installed presenter only when it leaves 0
 * or returns to 0.
 */
#include "platform/WaitCursor.h"

#include "platform/Diagnostics.h"

#include <algorithm>

namespace {

CWaitCursorPresenter* g_presenter = nullptr;
CCountingWaitCursor* g_counter = nullptr;
int g_depth = 0;

} // namespace

CWaitCursorPresenter* SetWaitCursorPresenter(CWaitCursorPresenter* presenter) {
    CWaitCursorPresenter* previous = g_presenter;
    g_presenter = presenter;
    return previous;
}

void BeginWaitCursor() {
    if (g_depth++ == 0 && g_presenter)
        g_presenter->Show(true);
    // Told of each begin, not just the first: two nested begins give one Show(true) and a depth of
    // 2.
    if (g_counter)
        g_counter->NoteDepth(g_depth);
}

void EndWaitCursor() {
    ASSERT(g_depth > 0);
    if (g_depth <= 0)
        return;
    if (--g_depth == 0 && g_presenter)
        g_presenter->Show(false);
}

int WaitCursorDepth() {
    return g_depth;
}

// The initialiser both installs this object as presenter and keeps the one it replaces, for the
// destructor to put back.
CCountingWaitCursor::CCountingWaitCursor() : m_previous(SetWaitCursorPresenter(this)) {
    g_counter = this;
}

CCountingWaitCursor::~CCountingWaitCursor() {
    g_counter = nullptr;
    SetWaitCursorPresenter(m_previous);
}

void CCountingWaitCursor::Show(bool waiting) {
    if (waiting)
        ++m_shown;
}

void CCountingWaitCursor::NoteDepth(int depth) {
    m_maxDepth = std::max(m_maxDepth, depth);
}
