// The state of the box-input bar apart from its window: the ten character buttons' texts and
// pushed marks, the use and edit modes, the character each button types, and the string the
// edit mode saves. Texts are kept as the buttons show them: a button's "&" is written "&&",
// because a button text takes "&" as its mnemonic mark.
#pragma once

#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// The bar's command ids.
inline constexpr UINT kBoxEnter = 211;
inline constexpr UINT kBoxDelete = 212;
inline constexpr UINT kBoxBackspace = 213;
inline constexpr UINT kBoxLeft = 159;
inline constexpr UINT kBoxRight = 160;
inline constexpr UINT kBoxFirstChar = 148; // the ten character buttons, 148 to 157
inline constexpr UINT kBoxLastChar = 157;
inline constexpr UINT kBoxEdit = 158;
inline constexpr int kBoxCharCount = 10;

inline constexpr std::int16_t kBoxModeUse = 1;
inline constexpr std::int16_t kBoxModeEdit = 2;

inline constexpr bool IsBoxCharButton(UINT id) {
    return id >= kBoxFirstChar && id <= kBoxLastChar;
}

class CBoxCharState {
public:
    std::int16_t GetMode() const { return m_mode; }

    // The buttons' texts from a stored string: its n-th character on the n-th button, at most
    // ten characters and none after the first NUL; the other buttons lose their text.
    void LoadCharacters(std::string_view stored);
    // The text a character button shows; empty for every other id.
    const std::string& GetText(UINT id) const;
    // A character button shown pushed; false for every other id.
    bool IsPushed(UINT id) const;
    // The Edit button shown pushed: in edit mode.
    bool IsEditPushed() const { return m_mode == kBoxModeEdit; }

    // Use mode to edit mode; edit mode to use mode, with the pushed buttons released and
    // saved receiving the first character of every button that has a text, in button order.
    // Answers the new mode.
    std::int16_t ToggleEditMode(std::string& saved);
    // Every button in edit mode; in use mode the buttons that have a text, and the others of
    // the bar.
    bool IsCharButtonEnabled(UINT id) const;
    // In use mode the character the button types: 13 for Enter, 8 for Bk, else the first
    // character of its text (a blank without one), as a byte. In edit mode the character
    // button id becomes the only one pushed and the answer is -1: nothing to type.
    int GetButtonChar(UINT id);
    // In edit mode the first pushed character button gets character as its text; NUL and use
    // mode change nothing.
    void SetEditedChar(char character);

private:
    static int IndexOf(UINT id) { return static_cast<int>(id - kBoxFirstChar); }

    std::int16_t m_mode = kBoxModeUse;
    std::array<std::string, kBoxCharCount> m_texts;
    std::array<bool, kBoxCharCount> m_pushed{};
};
