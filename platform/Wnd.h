// What the content model asks of a window: the size of its client area. The shell's windows
// implement it.
#pragma once

#include "platform/WinTypes.h"

class CWnd {
public:
    virtual ~CWnd() = default;
    // The client area in client coordinates: left and top are 0.
    virtual void GetClientRect(RECT& rect) const = 0;
};
