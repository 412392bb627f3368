/*
 * Keeps a table of QCursors and gives out handles that index it, loading each resource or system
 * cursor once. Construction installs the object as cursor system and wait-cursor presenter, and
 * destruction puts the previous ones back, so such objects must be destroyed in reverse order of
 * creation. SetCursor merely records the current handle; the wait cursor goes through Qt's
 * override cursor instead.
 */
#include "platform/qt/QtCursors.h"

#include "platform/Diagnostics.h"
#include "platform/Resources.h"

#include <QGuiApplication>
#include <QPixmap>
#include <sstream>
#include <string>

CQtCursors::CQtCursors()
    : m_previous(SetCursorSystem(this)), m_previousPresenter(SetWaitCursorPresenter(this)) {
    // A wait that began before this object existed is shown at once.
    if (WaitCursorDepth() > 0)
        Show(true);
}

CQtCursors::~CQtCursors() {
    // The override cursor belongs to the application and would outlive this object if it were not
    // taken off here.
    Show(false);
    SetWaitCursorPresenter(m_previousPresenter);
    SetCursorSystem(m_previous);
}

// The handle is the index plus one, so the first cursor gets 1 and 0 stays free for null. Entries
// must not be removed or reordered.
HCURSOR CQtCursors::Add(const QCursor& cursor) {
    m_cursors.push_back(cursor);
    return HCURSOR::FromValue(static_cast<std::uint32_t>(m_cursors.size()));
}

std::optional<QPoint> XpmHotSpot(std::span<const BYTE> xpm) {
    const std::string text(xpm.begin(), xpm.end());
    // The first string of the array is the header.
    const auto open = text.find('"');
    const auto close = open == std::string::npos ? open : text.find('"', open + 1);
    if (close == std::string::npos)
        return std::nullopt;
    // A header of "16 16 2 1 7 7" gives (7, 7); "16 16 2 1" ends too early and gives nothing.
    std::istringstream header(text.substr(open + 1, close - open - 1));
    long width = 0, height = 0, colours = 0, chars = 0, x = -1, y = -1;
    if (!(header >> width >> height >> colours >> chars >> x >> y))
        return std::nullopt;
    if (x < 0 || y < 0 || x >= width || y >= height)
        return std::nullopt;
    return QPoint(static_cast<int>(x), static_cast<int>(y));
}

HCURSOR CQtCursors::LoadCursor(WORD resourceId) {
    if (const auto known = m_byResource.find(resourceId); known != m_byResource.end())
        return known->second;
    const auto bytes = FindResourceBytes(RT_CURSOR, resourceId);
    if (!bytes)
        return nullptr;
    QPixmap image;
    if (!image.loadFromData(bytes->data(), static_cast<uint>(bytes->size()), "XPM")) {
        TRACE("Cursor %u cannot be read\n", static_cast<unsigned>(resourceId));
        return nullptr;
    }
    const QPoint hotSpot = XpmHotSpot(*bytes).value_or(QPoint(0, 0));
    const HCURSOR cursor = Add(QCursor(image, hotSpot.x(), hotSpot.y()));
    m_byResource.emplace(resourceId, cursor);
    return cursor;
}

HCURSOR CQtCursors::LoadSystemCursor(WORD id) {
    // Ids other than IDC_WAIT share the arrow and its one table entry.
    const WORD which = id == IDC_WAIT ? IDC_WAIT : IDC_ARROW;
    if (const auto known = m_bySystemId.find(which); known != m_bySystemId.end())
        return known->second;
    const HCURSOR cursor = Add(QCursor(which == IDC_WAIT ? Qt::WaitCursor : Qt::ArrowCursor));
    m_bySystemId.emplace(which, cursor);
    return cursor;
}

HCURSOR CQtCursors::SetCursor(HCURSOR cursor) {
    const HCURSOR previous = m_current;
    m_current = cursor;
    return previous;
}

void CQtCursors::Show(bool waiting) {
    // Qt stacks override cursors, so repeated calls with the same state must not push or pop
    // again.
    if (waiting == m_waitShown)
        return;
    m_waitShown = waiting;
    if (waiting)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    else
        QGuiApplication::restoreOverrideCursor();
}

QCursor CQtCursors::ToQCursor(HCURSOR cursor) const {
    if (!cursor || cursor.Value() > m_cursors.size())
        return QCursor(Qt::ArrowCursor);
    return m_cursors[cursor.Value() - 1];
}
