#include "platform/Cursor.h"

#include "platform/Diagnostics.h"
#include "platform/Resources.h"

namespace {

// System cursors get values above every resource id.
constexpr std::uint32_t kSystemCursorBase = 0x10000;

CPlainCursorSystem g_plainCursors;
CCursorSystem* g_cursors = &g_plainCursors;

} // namespace

HCURSOR CPlainCursorSystem::LoadCursor(WORD resourceId) {
    if (resourceId == 0 || !FindResourceBytes(RT_CURSOR, resourceId))
        return nullptr;
    return HCURSOR::FromValue(resourceId);
}

HCURSOR CPlainCursorSystem::LoadSystemCursor(WORD id) {
    return HCURSOR::FromValue(kSystemCursorBase + (id == IDC_WAIT ? IDC_WAIT : IDC_ARROW));
}

HCURSOR CPlainCursorSystem::SetCursor(HCURSOR cursor) {
    const HCURSOR previous = m_current;
    m_current = cursor;
    m_set.push_back(cursor);
    return previous;
}

CCursorSystem& Cursors() {
    return *g_cursors;
}

CCursorSystem* SetCursorSystem(CCursorSystem* cursors) {
    CCursorSystem* previous = g_cursors;
    g_cursors = cursors ? cursors : &g_plainCursors;
    return previous;
}
