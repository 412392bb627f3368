// Cursors: handles of cursor images (the program's resource cursors and the system's arrow and
// hourglass) and the current cursor; the wait cursor is platform/WaitCursor.h. The Qt cursor system of platform/qt puts
// a QCursor behind each handle; until it is installed, and in tests, handles are plain numbers
// and nothing is shown.
#pragma once

#include "platform/Resources.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <vector>

// The system cursors.
inline constexpr WORD IDC_ARROW = 32512;
inline constexpr WORD IDC_WAIT = 32514;

class HCURSOR {
public:
    constexpr HCURSOR() = default;
    constexpr HCURSOR(std::nullptr_t) {}
    static constexpr HCURSOR FromValue(std::uint32_t value) {
        HCURSOR handle;
        handle.m_value = value;
        return handle;
    }
    constexpr std::uint32_t Value() const { return m_value; }
    constexpr explicit operator bool() const { return m_value != 0; }
    friend constexpr bool operator==(HCURSOR, HCURSOR) = default;

private:
    std::uint32_t m_value = 0;
};

class CCursorSystem {
public:
    virtual ~CCursorSystem() = default;
    // The cursor of the program's resource id (RT_CURSOR); null when it is missing or cannot
    // be read. Loading one id twice answers the same handle.
    virtual HCURSOR LoadCursor(WORD resourceId) = 0;
    // IDC_ARROW or IDC_WAIT; any other id gives the arrow.
    virtual HCURSOR LoadSystemCursor(WORD id) = 0;
    // Makes cursor the current one and answers the previous one.
    virtual HCURSOR SetCursor(HCURSOR cursor) = 0;
    virtual HCURSOR GetCursor() const = 0;
};

// Cursors without a display: handles are numbers (a resource id, or the system id), and a
// resource cursor loads when the program has that resource. Also the double of tests.
class CPlainCursorSystem final : public CCursorSystem {
public:
    HCURSOR LoadCursor(WORD resourceId) override;
    HCURSOR LoadSystemCursor(WORD id) override;
    HCURSOR SetCursor(HCURSOR cursor) override;
    HCURSOR GetCursor() const override { return m_current; }
    // Every cursor made current, in order.
    const std::vector<HCURSOR>& SetCursors() const { return m_set; }

private:
    HCURSOR m_current;
    std::vector<HCURSOR> m_set;
};

CCursorSystem& Cursors();
// Installs a cursor system and answers the one it replaces; null restores the plain one.
CCursorSystem* SetCursorSystem(CCursorSystem* cursors);
