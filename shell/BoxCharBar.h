// The box-input bar of the remote view: Enter, Del, Bk and two arrows in its first row, ten
// buttons with characters of the user's choice and Edit in its second, laid out from the bar's
// control table in dialog units of its font. Its buttons send their ids as commands to the
// view; the state and the arithmetic are CBoxCharState's. The bar never takes the focus.
#pragma once

#include "pen/BoxCharState.h"
#include "platform/CmdTarget.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <QPointer>
#include <cstdint>

class QPushButton;
class QWidget;

class CBoxCharBar {
public:
    CBoxCharBar() = default;
    ~CBoxCharBar();
    CBoxCharBar(const CBoxCharBar&) = delete;
    CBoxCharBar& operator=(const CBoxCharBar&) = delete;

    // Makes the bar as a child of parent at its top-left, its buttons sending WM_COMMAND to
    // target; then the one-row height is button 211's height + 2 and the two-row height twice
    // that. twoRows sets the first height. Answers FALSE when it exists already or without a
    // parent.
    BOOL Create(QWidget* parent, HWND target, BOOL twoRows);
    // Destroys the window; the keyboard-shown flag is cleared.
    void Destroy();
    QWidget* GetWidget() const { return m_widget; }
    // The window's height; 0 without one.
    int GetWindowHeight() const;

    int GetBarHeight(BOOL twoRows) const { return twoRows ? m_twoRowHeight : m_oneRowHeight; }
    // The ten characters from the profile ("Box input characters").
    void LoadCharacters();
    // The new mode; leaving edit mode writes the characters to the profile.
    std::int16_t ToggleEditMode();
    BOOL IsCharButtonEnabled(UINT id) const { return m_state.IsCharButtonEnabled(id); }
    int GetButtonChar(UINT id);
    void SetEditedChar(char character);
    std::int16_t GetMode() const { return m_state.GetMode(); }
    const CBoxCharState& GetState() const { return m_state; }

    // Enables each button as target's route says, and shows the texts and pushed marks.
    void UpdateButtons(CCmdTarget& target);
    // The button of a command id; null without one.
    QPushButton* GetButton(UINT id) const;

    // 1 while the small keyboard was opened from the Edit button (the view's).
    std::int16_t m_keyboardShown = 0;

private:
    void ShowState();

    CBoxCharState m_state;
    QPointer<QWidget> m_widget;
    std::int16_t m_oneRowHeight = 0;
    std::int16_t m_twoRowHeight = 0;
};
