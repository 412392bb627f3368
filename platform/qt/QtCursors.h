// Cursors with a QCursor behind each handle: the resource cursors of the program (small XPM
// images whose header carries the hot spot) and the system arrow and hourglass. The wait
// cursor is Qt's override cursor. Needs a QGuiApplication; while it lives it is the program's
// cursor system.
#pragma once

#include "platform/Cursor.h"
#include "platform/WaitCursor.h"

#include <QCursor>
#include <QPoint>
#include <map>
#include <optional>
#include <span>
#include <vector>

class CQtCursors final : public CCursorSystem, public CWaitCursorPresenter {
public:
    CQtCursors();
    ~CQtCursors() override;
    CQtCursors(const CQtCursors&) = delete;
    CQtCursors& operator=(const CQtCursors&) = delete;

    HCURSOR LoadCursor(WORD resourceId) override;
    HCURSOR LoadSystemCursor(WORD id) override;
    HCURSOR SetCursor(HCURSOR cursor) override;
    HCURSOR GetCursor() const override { return m_current; }
    // The hourglass as Qt's override cursor while the program's wait cursor is on.
    void Show(bool waiting) override;

    // The QCursor of a handle; the arrow for null and unknown handles.
    QCursor ToQCursor(HCURSOR cursor) const;

private:
    HCURSOR Add(const QCursor& cursor);

    CCursorSystem* m_previous;
    CWaitCursorPresenter* m_previousPresenter;
    std::vector<QCursor> m_cursors; // handle value - 1
    std::map<WORD, HCURSOR> m_byResource;
    std::map<WORD, HCURSOR> m_bySystemId;
    HCURSOR m_current;
    bool m_waitShown = false;
};

// The hot spot in the header line of XPM text ("width height colours chars x y"); nothing
// when the header has none or it lies outside the image.
std::optional<QPoint> XpmHotSpot(std::span<const BYTE> xpm);
