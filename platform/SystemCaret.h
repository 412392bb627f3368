// The window system's caret: one for the whole program, owned by the window that created it,
// a solid block of a width and height in device pixels at a position in its window's client
// area.
//
// Calls naming a window that does not own the caret change nothing and answer FALSE. Shows and
// hides nest: the caret is created hidden, each HideCaret needs its ShowCaret before the caret
// shows again, and a ShowCaret of a visible caret changes nothing. The program's caret only
// keeps this state; the writing view draws the caret from it.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <string>
#include <vector>

class CSystemCaret {
public:
    virtual ~CSystemCaret() = default;

    // A new caret of window, hidden at (0, 0); the caret of any window is destroyed first.
    // FALSE, without a caret afterwards, for no window or a size below 1.
    virtual BOOL CreateCaret(HWND window, int width, int height);
    // FALSE when there is no caret.
    virtual BOOL DestroyCaret();
    // Moves the caret; FALSE when there is none.
    virtual BOOL SetCaretPos(std::int16_t x, std::int16_t y);
    virtual BOOL ShowCaret(HWND window);
    // Hides the caret of window, or the caret of whatever window owns it for no window.
    virtual BOOL HideCaret(HWND window);

    // The state, for drawing the caret and for tests.
    HWND GetOwner() const { return m_owner; }
    BOOL IsVisible() const { return m_owner && m_hideCount == 0; }
    int GetHideCount() const { return m_hideCount; }
    POINT GetPosition() const { return m_position; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    bool Owns(HWND window) const { return m_owner && window == m_owner; }

    HWND m_owner;
    int m_hideCount = 0;
    POINT m_position{};
    int m_width = 0;
    int m_height = 0;
};

// The program's caret unless another is installed.
CSystemCaret& SystemCaret();
// Installs a caret and answers the one it replaces; null restores the program's caret.
CSystemCaret* SetSystemCaret(CSystemCaret* caret);

// Test double, installed while it lives: keeps the caret's state as the program's does and logs
// every call with its arguments and answer, as "CreateCaret 7 2 20 -> 1".
class CRecordingSystemCaret final : public CSystemCaret {
public:
    CRecordingSystemCaret();
    ~CRecordingSystemCaret() override;
    CRecordingSystemCaret(const CRecordingSystemCaret&) = delete;
    CRecordingSystemCaret& operator=(const CRecordingSystemCaret&) = delete;

    BOOL CreateCaret(HWND window, int width, int height) override;
    BOOL DestroyCaret() override;
    BOOL SetCaretPos(std::int16_t x, std::int16_t y) override;
    BOOL ShowCaret(HWND window) override;
    BOOL HideCaret(HWND window) override;

    const std::vector<std::string>& Calls() const { return m_calls; }
    void Clear() { m_calls.clear(); }

private:
    BOOL Log(std::string call, BOOL answer);

    CSystemCaret* m_previous;
    std::vector<std::string> m_calls;
};
