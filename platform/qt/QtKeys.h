// Qt's key events in the window system's terms: virtual-key codes, key flags and
// Windows-1252 characters.
#pragma once

#include "platform/WinTypes.h"

#include <QString>
#include <optional>
#include <vector>

class QKeyEvent;

// The virtual-key code of a Qt key (Qt::Key), with the keypad flag for the number pad; 0 for a
// key without one. Shifted symbols of a US layout give their key's code ('!' is '1').
UINT VirtualKeyOfQtKey(int key, bool keypad);
// A character as a Windows-1252 byte; none outside that code page.
std::optional<BYTE> ToWindows1252(char32_t character);
// The WM_CHAR codes of a key's text, in order; characters outside Windows-1252 give none.
std::vector<BYTE> Windows1252Chars(const QString& text);

// The WM_CHAR codes of a key-down: its text's, none for Delete (whose text is DEL).
std::vector<BYTE> CharsOfKeyEvent(const QKeyEvent& event);

// What a key event says to the window system.
struct QtKeyMessage {
    UINT virtualKey = 0; // 0: the key has no code, no key message goes
    WORD repeat = 1;
    WORD flags = 0; // the high word of lParam
};
// release: the key-up of the event. An auto-repeated key-down has the previous-state bit.
QtKeyMessage KeyMessageOf(const QKeyEvent& event, bool release);
