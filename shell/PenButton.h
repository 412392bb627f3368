// The tool bar's owner-drawn push buttons: the pen-token button, which shows whether this
// station may write in the shared document and asks for the pen (ID_GET_PEN), and the
// Break/Join button, which shows the picture of its current command (ID_BREAK or ID_JOIN).
// Each lives over a slot of the main tool bar while the bar is full; a click sends the
// button's current control id to the bar's frame. They never take the keyboard focus.
#pragma once

#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <QAbstractButton>
#include <QImage>
#include <QPointer>
#include <cstdint>

class CDC;
class CToolBar;

// The buttons' commands.
inline constexpr UINT ID_BREAK = 32828;
inline constexpr UINT ID_JOIN = 32829;
inline constexpr UINT ID_GET_PEN = 32810;
// The Break and Join pictures.
inline constexpr WORD kBreakPictureId = 159;
inline constexpr WORD kJoinPictureId = 160;

class CPenButton {
public:
    CPenButton() = default;
    ~CPenButton();
    CPenButton(const CPenButton&) = delete;
    CPenButton& operator=(const CPenButton&) = delete;

    // Without a window yet: the state becomes 2 for ID_GET_PEN and 0 for ID_BREAK or ID_JOIN,
    // and the window is made with that id as a child of the bar's slot, filling it. Answers
    // whether the window exists afterwards (FALSE for a slot the bar does not have).
    BOOL Create(CToolBar& bar, UINT id, int slot);
    // With a window: the state becomes -1 and the window goes. Answers TRUE (no window).
    BOOL Destroy();
    // Without a window, or with the same state, nothing; else the state is stored and the
    // button repainted at once. Answers 0, or state when it was the current one already.
    int SetState(int state);
    // Redraws the whole button now.
    void Repaint();

    // -1 without a window.
    int GetState() const { return m_state; }
    UINT GetId() const { return m_id; }
    // The command a click sends from now on; the picture follows at the next paint.
    void SetId(UINT id) { m_id = id; }

    // Pen token: 0 "Free pen", 1 "Wait pen", 2 and 3 "Get pen", other states a blank.
    static const char* Caption(int state);
    // Draws the button into item, pressed while state holds ODS_SELECTED: the frame and face,
    // then the pen token's caption in the fixed-pitch ANSI font centred on one line, or, for
    // Break/Join with a state above 0, its picture centred (2 pixels right and down when
    // pressed), black drawn and white leaving the face.
    void DrawItem(CDC& dc, const RECT& item, UINT state) const;

    // The window, for tests; null without one.
    QAbstractButton* GetWidget() const { return m_button; }

private:
    void OnClicked();

    std::int16_t m_state = -1;
    UINT m_id = 0;
    HWND m_frame{};       // the bar's frame, which the clicks go to
    QImage m_pictures[2]; // Break, Join; null when the bitmap is missing
    QPointer<QAbstractButton> m_button;
    bool m_notifying = false; // inside the frame's command: the window is deleted later
};
