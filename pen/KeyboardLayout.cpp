/*
 * Lays out an on-screen keyboard as a flat table of key rectangles and turns taps on it into
 * characters and modifier latches. Build comes first: it takes over a table, writes the keys row
 * by row through TableWriter and closes them with an entry whose empty rectangle stops the walk in
 * Find. Press looks up the tapped key and either changes a latch or holds the key down; Release
 * then raises the held key and drops the one-shot latches. The latches and the held key are
 * pointers into the table, so they must not outlive it.
 */
#include "pen/KeyboardLayout.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

struct SpecialKey {
    const char* name;
    std::int16_t code;
};

// One row of the keyboard: its character keys (plain, shifted and virtual-key code, one byte
// each) and its special keys, the first before the characters and the second after them.
struct Row {
    // The three arrays run in parallel: one index gives a key's plain character, shifted character
    // and code, so a key added to one must be added to the others at the same place.
    const char* plain;
    const char* shifted;
    const unsigned char* codes;
    SpecialKey before;
    SpecialKey after;
};

constexpr unsigned char kDigitCodes[] = {0xC0, '1', '2', '3',  '4',  '5',  '6', '7',
                                         '8',  '9', '0', 0xBD, 0xBB, 0xDC, 0x08};
constexpr unsigned char kUpperCodes[] = {'Q', 'W', 'E', 'R', 'T',  'Y',
                                         'U', 'I', 'O', 'P', 0xDB, 0xDD};
constexpr unsigned char kMiddleCodes[] = {'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', 0xBA, 0xDE};
constexpr unsigned char kLowerCodes[] = {'Z', 'X', 'C', 'V', 'B', 'N', 'M', 0xBC, 0xBE, 0xBF};

// Backspace has the same character in both strings of the first row, so Shift and Caps Lock do not
// change what it sends. Build does not read that row's empty pair of special keys.
constexpr Row kCharacterRows[] = {
    {"`1234567890-=\\\b", "~!@#$%^&*()_+|\b", kDigitCodes, {}, {}},
    {"qwertyuiop[]",
     "QWERTYUIOP{}",
     kUpperCodes,
     {"Tab", KeyboardLayout::kTab},
     {"EnterU", KeyboardLayout::kEnter}},
    {"asdfghjkl;'",
     "ASDFGHJKL:\"",
     kMiddleCodes,
     {"Caps", KeyboardLayout::kCaps},
     {"EnterL", KeyboardLayout::kEnter}},
    {"zxcvbnm,./",
     "ZXCVBNM<>?",
     kLowerCodes,
     {"ShiftL", KeyboardLayout::kShift},
     {"ShiftR", KeyboardLayout::kShift}},
};

constexpr SpecialKey kBottomRow[] = {
    {"CtrlL", KeyboardLayout::kCtrl}, {"AltL", KeyboardLayout::kAlt},
    {" ", KeyboardLayout::kSpace},    {"AltR", KeyboardLayout::kAlt},
    {"CtrlR", KeyboardLayout::kCtrl},
};

constexpr int kPitch = KeyboardLayout::kKeyWidth + 1; // keys lie one pixel apart

// Cuts the label to nine characters, which leaves room for the terminator. The source need not end
// at length: Character passes a pointer into a row's string and a length of 1.
void CopyLabel(char (&to)[10], const char* from, std::size_t length) {
    length = std::min(length, sizeof to - 1);
    std::memcpy(to, from, length);
    to[length] = '\0';
}

// Writes the entries of the keyboard one after the other.
class TableWriter {
public:
    // Keeps a bare pointer and checks no bounds: the table needs room for each key written and for
    // the end entry, here 59 + 1 of the 75 that AllocateTable provides.
    explicit TableWriter(KeyEntry* table) : m_next(table) {}

    void Special(int left, int top, int right, const SpecialKey& key) {
        KeyEntry& entry = Next(left, top, right);
        CopyLabel(entry.label, key.name, std::strlen(key.name));
        CopyLabel(entry.shiftedLabel, key.name, std::strlen(key.name));
        entry.code = key.code;
    }
    void Character(int left, int top, int right, const Row& row, int index) {
        KeyEntry& entry = Next(left, top, right);
        CopyLabel(entry.label, row.plain + index, 1);
        CopyLabel(entry.shiftedLabel, row.shifted + index, 1);
        entry.code = row.codes[index];
        entry.characterKey = 1;
    }
    void End() { *m_next = KeyEntry{}; }

private:
    KeyEntry& Next(int left, int top, int right) {
        KeyEntry& entry = *m_next++;
        entry = KeyEntry{};
        entry.rect = RECT{static_cast<std::int16_t>(left), static_cast<std::int16_t>(top),
                          static_cast<std::int16_t>(right),
                          static_cast<std::int16_t>(top + KeyboardLayout::kKeyHeight)};
        return entry;
    }

    KeyEntry* m_next;
};

} // namespace

std::unique_ptr<KeyEntry[]> KeyboardLayout::AllocateTable() {
    // The trailing parentheses zero the entries, so each one of a fresh table already counts as an
    // end entry.
    return std::unique_ptr<KeyEntry[]>(new (std::nothrow) KeyEntry[kRows * kRoomPerRow]());
}

void KeyboardLayout::Build(const RECT& client, std::unique_ptr<KeyEntry[]> table) {
    // Free comes first because the latches and the held key point into the old table, which the
    // next line replaces.
    Free();
    m_table = std::move(table);
    if (!m_table)
        return;
    TableWriter writer(m_table.get());
    const int x0 = client.left + kMargin;
    const int end = x0 + kRowWidth;
    const auto rowTop = [&client](int row) {
        return client.top + kFirstRowTop + row * (kKeyHeight + 1);
    };

    // The digits: fifteen keys, the last (backspace) reaching the row's end.
    const Row& digits = kCharacterRows[0];
    for (int index = 0; index < 15; ++index) {
        const int left = x0 + index * kPitch;
        writer.Character(left, rowTop(0), index == 14 ? end : left + kKeyWidth, digits, index);
    }
    // The letters: the special key before them takes half of what the keys leave of the row,
    // the one after fills the rest.
    for (int row = 1; row <= 3; ++row) {
        const Row& keys = kCharacterRows[row];
        const int count = static_cast<int>(std::strlen(keys.plain));
        // With twelve keys in the row, 435 - 12 * 29 leaves 87, so the first special key is 43
        // wide; the characters start 44 from x0 and the last key runs from 392 to 435. Drawing
        // that key up to end takes in the pixel lost by the halving.
        const int special = (kRowWidth - kPitch * count) / 2;
        const int top = rowTop(row);
        writer.Special(x0, top, x0 + special, keys.before);
        const int first = x0 + special + 1;
        for (int index = 0; index < count; ++index)
            writer.Character(first + index * kPitch, top, first + index * kPitch + kKeyWidth, keys,
                             index);
        writer.Special(first + count * kPitch, top, end, keys.after);
    }
    // Ctrl and Alt on either side of the space bar, each as wide as the left Shift.
    const int wide = (kRowWidth - kPitch * 10) / 2;
    // Here wide is (435 - 290) / 2 = 72. Counted from x0, Ctrl spans 0 to 72, Alt 73 to 145, the
    // space bar 146 to 289, and the right-hand pair 290 to 362 and 363 to 435.
    const int top = rowTop(4);
    writer.Special(x0, top, x0 + wide, kBottomRow[0]);
    writer.Special(x0 + wide + 1, top, x0 + 2 * wide + 1, kBottomRow[1]);
    writer.Special(x0 + 2 * wide + 2, top, end - 2 * wide - 2, kBottomRow[2]);
    writer.Special(end - 2 * wide - 1, top, end - wide - 1, kBottomRow[3]);
    writer.Special(end - wide, top, end, kBottomRow[4]);
    writer.End();
}

void KeyboardLayout::Free() {
    m_pressed = m_caps = m_shift = m_ctrl = m_alt = nullptr;
    m_keyDown = 0;
    m_table.reset();
}

std::span<const KeyEntry> KeyboardLayout::Keys() const {
    if (!m_table)
        return {};
    std::size_t count = 0;
    while (count < kRows * kRoomPerRow && !m_table[count].IsEnd())
        ++count;
    return {m_table.get(), count};
}

const KeyEntry* KeyboardLayout::EndEntry() const {
    if (!m_table)
        return nullptr;
    const std::span<const KeyEntry> keys = Keys();
    return keys.data() + keys.size();
}

KeyEntry* KeyboardLayout::Find(POINT point) const {
    if (!m_table)
        return nullptr;
    for (KeyEntry* key = m_table.get(); !key->IsEnd(); ++key)
        if (key->Contains(point))
            return key;
    return nullptr;
}

const KeyEntry* KeyboardLayout::KeyAt(POINT point) const {
    return Find(point);
}

const char* KeyboardLayout::ShownLabel(const KeyEntry& key) const {
    return IsShifted() ? key.shiftedLabel : key.label;
}

void KeyboardLayout::Toggle(KeyEntry*& latch, KeyEntry& key) {
    // Has to be noted before Drop, which clears latch.
    const bool release = latch == &key;
    Drop(latch);
    if (release)
        return;
    latch = &key;
    key.pressed = 1;
}

void KeyboardLayout::Drop(KeyEntry*& latch) {
    if (latch)
        latch->pressed = 0;
    latch = nullptr;
}

KeyboardLayout::Tap KeyboardLayout::Press(POINT point) {
    KeyEntry* key = Find(point);
    if (!key)
        return {};
    m_keyDown = 0;
    // A key still shown held lost its button-up (the window lost the mouse): raise it.
    if (m_pressed)
        m_pressed->pressed = 0;
    m_pressed = nullptr;
    // The latch cases return with m_keyDown still 0, so the button-up that follows makes Release
    // return early, and a Shift, Ctrl or Alt latch survives until a character key is released.
    switch (key->code) {
    case kCaps:
        if (m_caps) {
            Drop(m_caps);
        } else {
            m_caps = key;
            key->pressed = 1;
        }
        return {Tap::Kind::Caps};
    case kShift:
        Toggle(m_shift, *key);
        return {Tap::Kind::Shift};
    case kCtrl:
        Toggle(m_ctrl, *key);
        return {Tap::Kind::Ctrl};
    case kAlt:
        Toggle(m_alt, *key);
        return {Tap::Kind::Alt};
    default:
        break;
    }
    m_keyDown = 1;
    m_pressed = key;
    key->pressed = 1;
    // With only Shift latched, the key labelled a sends A; the space bar's label is a blank, so it
    // sends 32 by the same path.
    const UINT character = key->code == kTab || key->code == kEnter
                               ? static_cast<UINT>(key->code)
                               : static_cast<unsigned char>(ShownLabel(*key)[0]);
    return {Tap::Kind::Character, character};
}

bool KeyboardLayout::Release() {
    if (!m_keyDown)
        return false;
    if (m_pressed)
        m_pressed->pressed = 0;
    m_pressed = nullptr;
    m_keyDown = 0;
    Drop(m_shift);
    Drop(m_ctrl);
    Drop(m_alt);
    return true;
}
