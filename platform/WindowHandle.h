// Window handles: the names by which messages, timers and the shell reach a window of the
// message layer.
//
// A handle is a serial number given to a window when it is made. It never names another
// window, also after its own window is gone: a message or timer for a dead handle is dropped.
#pragma once

#include "platform/WinTypes.h"

#include <compare>
#include <cstddef>
#include <cstdint>

class HWND {
public:
    constexpr HWND() = default;
    constexpr HWND(std::nullptr_t) {}

    // The handle of a serial number, as a message parameter carries it (0: no window).
    static constexpr HWND FromValue(std::uint32_t value) {
        HWND handle;
        handle.m_value = value;
        return handle;
    }
    constexpr std::uint32_t Value() const { return m_value; }
    constexpr explicit operator bool() const { return m_value != 0; }

    friend constexpr bool operator==(HWND, HWND) = default;
    friend constexpr auto operator<=>(HWND, HWND) = default;

private:
    std::uint32_t m_value = 0;
};
