// The on-screen keyboard's keys apart from its window: the table of its five rows of keys (59
// entries, the Enter key's upper and lower halves counted apart), ended by an entry with an
// empty rectangle; the latches of Caps Lock, Shift, Ctrl and Alt; and the character each tap
// sends. Coordinates are the window's client pixels.
#pragma once

#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <span>

struct KeyEntry {
    RECT rect{};
    char label[10]{};        // zero-terminated; a special key's name
    char shiftedLabel[10]{}; // shown and sent while exactly one of Caps Lock and Shift is on
    std::int16_t code = 0;   // the key's virtual-key code
    std::int16_t pressed = 0;
    std::int16_t characterKey = 0; // 1 for a key of the character rows

    // The end entry's empty rectangle.
    bool IsEnd() const { return rect.right <= rect.left || rect.bottom <= rect.top; }
    bool Contains(POINT point) const {
        return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
               point.y < rect.bottom;
    }
};

class KeyboardLayout {
public:
    static constexpr int kKeyWidth = 28;
    static constexpr int kKeyHeight = 28;
    static constexpr int kRows = 5;
    static constexpr int kRoomPerRow = 15;
    static constexpr int kRowWidth = kKeyWidth * 15 + 15;               // 435
    static constexpr int kWindowWidth = kKeyWidth * 15 + 35;            // 455
    static constexpr int kWindowHeight = (kKeyHeight + 1) * kRows + 30; // 175
    static constexpr int kMargin = 10;      // the rows' left edge, from the client's
    static constexpr int kFirstRowTop = 20; // the title strip and its margin above the rows
    static constexpr int kCloseBox = 10;    // the close box's side, at the top-left corner
    static constexpr int kKeyCount = 59;

    // The keys' codes that are not characters of their own.
    static constexpr std::int16_t kTab = 9;
    static constexpr std::int16_t kBackspace = 8;
    static constexpr std::int16_t kEnter = 13;
    static constexpr std::int16_t kShift = 16;
    static constexpr std::int16_t kCtrl = 17;
    static constexpr std::int16_t kAlt = 18;
    static constexpr std::int16_t kCaps = 20;
    static constexpr std::int16_t kSpace = 32;

    KeyboardLayout() = default;
    KeyboardLayout(const KeyboardLayout&) = delete;
    KeyboardLayout& operator=(const KeyboardLayout&) = delete;

    // Room for kRows x kRoomPerRow entries; null when the memory cannot be had.
    static std::unique_ptr<KeyEntry[]> AllocateTable();

    // Takes table and fills it with the keys for client, latches all off. A null table leaves
    // the keyboard without keys: it answers no key for every point and ignores taps.
    void Build(const RECT& client, std::unique_ptr<KeyEntry[]> table);
    // Frees the table; the latches are forgotten with it.
    void Free();
    bool HasTable() const { return m_table != nullptr; }
    // The entries before the end entry; empty without a table.
    std::span<const KeyEntry> Keys() const;
    // The entry after the last key, with its empty rectangle; null without a table.
    const KeyEntry* EndEntry() const;
    // The key whose rectangle holds point, or null.
    const KeyEntry* KeyAt(POINT point) const;

    bool IsCapsLock() const { return m_caps != nullptr; }
    const KeyEntry* GetShiftKey() const { return m_shift; }
    const KeyEntry* GetCtrlKey() const { return m_ctrl; }
    const KeyEntry* GetAltKey() const { return m_alt; }
    const KeyEntry* GetPressedKey() const { return m_pressed; }
    bool IsKeyDown() const { return m_keyDown != 0; }
    // Exactly one of Caps Lock and Shift is on: the keys show and send their shifted labels.
    bool IsShifted() const { return (m_caps != nullptr) != (m_shift != nullptr); }
    // The label key shows now: its shifted label or its label.
    const char* ShownLabel(const KeyEntry& key) const;

    struct Tap {
        enum class Kind { None, Caps, Shift, Ctrl, Alt, Character };
        Kind kind = Kind::None;
        UINT character = 0; // for Kind::Character: what goes out as WM_CHAR
    };
    // The button goes down at point. Caps toggles Caps Lock; a Shift, Ctrl or Alt key latches,
    // moves the latch to itself from the other key, or releases it when it holds it already;
    // any other key is held down and sends its character: Tab and Enter their codes, the
    // others the first character of the label they show. No key, or no table: nothing.
    Tap Press(POINT point);
    // The button comes up: a held key is raised again and the one-shot Shift, Ctrl and Alt
    // latches are released (Caps Lock stays). False, and nothing changes, without a held key.
    bool Release();

private:
    KeyEntry* Find(POINT point) const;
    // Latch, move or release one of the Shift, Ctrl and Alt latches on key.
    static void Toggle(KeyEntry*& latch, KeyEntry& key);
    static void Drop(KeyEntry*& latch);

    std::unique_ptr<KeyEntry[]> m_table;
    KeyEntry* m_pressed = nullptr;
    KeyEntry* m_caps = nullptr;
    KeyEntry* m_shift = nullptr;
    KeyEntry* m_ctrl = nullptr;
    KeyEntry* m_alt = nullptr;
    std::int16_t m_keyDown = 0;
};
