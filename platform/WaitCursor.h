// The wait cursor for as long as the object lives.
#pragma once

#include "platform/Cursor.h"

class CWaitCursor {
public:
    CWaitCursor() { Cursors().BeginWaitCursor(); }
    ~CWaitCursor() { Cursors().EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
