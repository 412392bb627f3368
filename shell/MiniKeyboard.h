// The small keyboard below the box-input bar: a child window (id 208) of the remote view that
// draws its 48 keys and hands each character tapped to its owner; Caps toggles shift until it
// is tapped again. The keys and layouts are MiniKeyboardLayout's.
#pragma once

#include "pen/MiniKeyboardLayout.h"
#include "platform/WinTypes.h"

#include <QPointer>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

class CMiniKeyboard {
public:
    static constexpr UINT kWindowId = 208;

    CMiniKeyboard() = default;
    ~CMiniKeyboard();
    CMiniKeyboard(const CMiniKeyboard&) = delete;
    CMiniKeyboard& operator=(const CMiniKeyboard&) = delete;

    // Makes the visible child window of parent at rect's left, top and width, as high as
    // four rows of keys of the parent's text height need; each character tapped goes to
    // onChar. Answers FALSE when it exists already or without a parent.
    BOOL Create(QWidget* parent, const RECT& rect, std::function<void(char)> onChar);
    void Destroy();
    QWidget* GetWidget() const { return m_widget; }
    // The window's height; 0 without one.
    int GetWindowHeight() const { return m_widget ? m_windowHeight : 0; }

    std::int16_t GetShift() const { return m_shift; }
    std::int16_t GetPressedKey() const { return m_pressedKey; }
    // Null once the keys are gone: the keyboard then draws and answers nothing.
    const std::array<RECT, kMiniKeyCount>* GetKeys() const { return m_keys.get(); }

    // The mouse and the paint of the window; points in its client pixels.
    void OnLButtonDown(POINT point);
    void OnLButtonUp(POINT point);
    void OnPaint();

private:
    void RedrawKey(int key);

    QPointer<QWidget> m_widget;
    std::int16_t m_windowHeight = 0;
    std::int16_t m_keySize = 0;
    std::int16_t m_shift = 0;
    std::unique_ptr<std::array<RECT, kMiniKeyCount>> m_keys;
    std::int16_t m_pressedKey = -1;
    std::function<void(char)> m_onChar;
};
