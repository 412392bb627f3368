/*
 * Translates Qt key events into virtual-key codes, key-message flags and Windows-1252 bytes.
 * KeyMessageOf follows the key: VirtualKeyOfQtKey tries the number pad, then the ranges that run
 * in step with the virtual-key codes, then the tables, and the flags are built from the code found
 * and the event's state. CharsOfKeyEvent follows the text on its own path, so a key may give
 * characters without a code, or a code without characters. Nothing is kept between calls.
 */
#include "platform/qt/QtKeys.h"

#include "platform/KeyMessages.h"
#include "platform/VirtualKeys.h"

#include <QKeyEvent>
#include <algorithm>
#include <array>
#include <utility>

namespace {

// Windows-1252's characters from 0x80 to 0x9F; 0 where the code page has none.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// The keys with a code of their own.
constexpr std::array<std::pair<int, UINT>, 26> kNamedKeys = {{
    {Qt::Key_Backspace, VK_BACK},  {Qt::Key_Tab, VK_TAB},
    {Qt::Key_Backtab, VK_TAB},     {Qt::Key_Return, VK_RETURN},
    {Qt::Key_Enter, VK_RETURN},    {Qt::Key_Shift, VK_SHIFT},
    {Qt::Key_Control, VK_CONTROL}, {Qt::Key_Alt, VK_MENU},
    {Qt::Key_Pause, VK_PAUSE},     {Qt::Key_CapsLock, VK_CAPITAL},
    {Qt::Key_Escape, VK_ESCAPE},   {Qt::Key_Space, VK_SPACE},
    {Qt::Key_PageUp, VK_PRIOR},    {Qt::Key_PageDown, VK_NEXT},
    {Qt::Key_End, VK_END},         {Qt::Key_Home, VK_HOME},
    {Qt::Key_Left, VK_LEFT},       {Qt::Key_Up, VK_UP},
    {Qt::Key_Right, VK_RIGHT},     {Qt::Key_Down, VK_DOWN},
    {Qt::Key_Insert, VK_INSERT},   {Qt::Key_Delete, VK_DELETE},
    {Qt::Key_NumLock, VK_NUMLOCK}, {Qt::Key_ScrollLock, VK_SCROLL},
    {Qt::Key_AltGr, VK_MENU},      {Qt::Key_Meta, 0},
}};

// The punctuation keys of a US layout (VK_OEM_*), shifted and plain.
constexpr std::array<std::pair<char, UINT>, 22> kSymbolKeys = {{
    {';', 0xBA}, {':', 0xBA}, {'=', 0xBB},  {'+', 0xBB}, {',', 0xBC},  {'<', 0xBC},
    {'-', 0xBD}, {'_', 0xBD}, {'.', 0xBE},  {'>', 0xBE}, {'/', 0xBF},  {'?', 0xBF},
    {'`', 0xC0}, {'~', 0xC0}, {'[', 0xDB},  {'{', 0xDB}, {'\\', 0xDC}, {'|', 0xDC},
    {']', 0xDD}, {'}', 0xDD}, {'\'', 0xDE}, {'"', 0xDE},
}};

// The digit under a shifted digit symbol of a US layout.
constexpr char ShiftedDigit(char symbol) {
    // The position is the digit: ')' is at 0, '!' at 1 and '(' at 9.
    constexpr char symbols[] = ")!@#$%^&*(";
    for (int digit = 0; digit < 10; ++digit)
        if (symbols[digit] == symbol)
            return static_cast<char>('0' + digit);
    // 0 means no match and cannot be confused with the character '0', which is 0x30, so the caller
    // can test the result as a condition.
    return 0;
}

bool IsExtendedKey(UINT key) {
    return (key >= VK_PRIOR && key <= VK_DOWN) || key == VK_INSERT || key == VK_DELETE ||
           key == VK_DIVIDE || key == VK_NUMLOCK;
}

} // namespace

UINT VirtualKeyOfQtKey(int key, bool keypad) {
    // Goes first because the same Qt key has another code on the number pad: Key_5 gives
    // VK_NUMPAD0 + 5 here and '5' otherwise. Keypad keys not listed, such as Enter, fall through
    // to the general lookup.
    if (keypad) {
        if (key >= Qt::Key_0 && key <= Qt::Key_9)
            return VK_NUMPAD0 + static_cast<UINT>(key - Qt::Key_0);
        switch (key) {
        case Qt::Key_Asterisk:
            return VK_MULTIPLY;
        case Qt::Key_Plus:
            return VK_ADD;
        case Qt::Key_Minus:
            return VK_SUBTRACT;
        case Qt::Key_Period:
        // Some layouts have a comma on the keypad's decimal key.
        case Qt::Key_Comma:
            return VK_DECIMAL;
        case Qt::Key_Slash:
            return VK_DIVIDE;
        default:
            break;
        }
    }
    // Qt's values for these keys are their ASCII codes, which are the virtual-key codes too: Key_A
    // is 0x41 in both.
    if ((key >= Qt::Key_A && key <= Qt::Key_Z) || (key >= Qt::Key_0 && key <= Qt::Key_9))
        return static_cast<UINT>(key);
    // Both series are consecutive, so F5 becomes VK_F1 + 4.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return VK_F1 + static_cast<UINT>(key - Qt::Key_F1);
    for (const auto& [qt, code] : kNamedKeys)
        if (qt == key)
            return code;
    // Printable ASCII without the space, which kNamedKeys has already handled, so the cast to char
    // loses nothing. '%' becomes '5' and ':' becomes 0xBA.
    if (key > 0x20 && key < 0x7F) {
        const char symbol = static_cast<char>(key);
        if (const char digit = ShiftedDigit(symbol))
            return static_cast<UINT>(digit);
        for (const auto& [printed, code] : kSymbolKeys)
            if (printed == symbol)
                return code;
    }
    return 0;
}

std::optional<BYTE> ToWindows1252(char32_t character) {
    // These characters have the same value in Windows-1252. U+0080 to U+009F are left out, as the
    // code page puts other characters at those bytes; they match nothing in the table and give
    // none.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF))
        return static_cast<BYTE>(character);
    for (std::size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] != 0 && kHighControls[i] == character)
            return static_cast<BYTE>(0x80 + i);
    return std::nullopt;
}

std::vector<BYTE> Windows1252Chars(const QString& text) {
    std::vector<BYTE> bytes;
    // toUcs4 joins surrogate pairs, so a character beyond U+FFFF is skipped as one and not looked
    // up as two halves.
    for (const char32_t character : text.toUcs4())
        if (const auto byte = ToWindows1252(character))
            bytes.push_back(*byte);
    return bytes;
}

QtKeyMessage KeyMessageOf(const QKeyEvent& event, bool release) {
    QtKeyMessage message;
    message.virtualKey =
        VirtualKeyOfQtKey(event.key(), (event.modifiers() & Qt::KeypadModifier) != 0);
    // X11's key codes are the PC scan codes plus 8.
    const quint32 native = event.nativeScanCode();
    // Key code 38 gives scan code 30. The range check keeps the unsigned subtraction from wrapping
    // below 8 and the result within the low byte, clear of the KF_ flags; other codes give 0.
    WORD flags = native >= 8 && native < 8 + 0x100 ? static_cast<WORD>(native - 8) : 0;
    if (IsExtendedKey(message.virtualKey))
        flags |= KF_EXTENDED;
    if (event.modifiers() & Qt::AltModifier)
        flags |= KF_ALTDOWN;
    // A key-up always carries the previous-state bit, since the key was down before it, whether or
    // not the event is an auto-repeat.
    if (release)
        flags |= KF_UP | KF_REPEAT;
    else if (event.isAutoRepeat())
        flags |= KF_REPEAT;
    message.flags = flags;
    message.repeat = static_cast<WORD>(std::max(event.count(), 1));
    return message;
}

std::vector<BYTE> CharsOfKeyEvent(const QKeyEvent& event) {
    if (event.key() == Qt::Key_Delete)
        return {};
    return Windows1252Chars(event.text());
}
