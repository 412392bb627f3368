// What the main frame asks of the active document: a change bracket, its current font for the
// style bar, the pen of the pen bar and whether it may be edited. The document class
// implements it; a document without it is left alone by these commands.
#pragma once

#include "platform/LogFont.h"
#include "platform/WinTypes.h"

class CFrameDocument {
public:
    virtual ~CFrameDocument() = default;
    virtual void BeginChange() {}
    virtual void EndChange() {}
    // Not holding a word for correction and allowed to write.
    virtual BOOL IsEditable() const { return TRUE; }
    virtual LOGFONT GetCurrentLogFont() const = 0;
    // The face with the resolved character set and pitch-and-family; the document also tells
    // the peers.
    virtual void SetFaceName(const LOGFONT& font) = 0;
    virtual void SetFontSize(int points) = 0;
    virtual void SendPenPacket(COLORREF, int) {}
    virtual void SetPenColor(COLORREF) {}
    virtual void SetPenWidth(int) {}
};

// A receiver of on-screen keyboard characters (an open file dialog, the picture browser's file
// dialog, a modal program dialog): answers TRUE when it took the character.
class CKeyboardCharTarget {
public:
    virtual ~CKeyboardCharTarget() = default;
    virtual BOOL ForwardChar(UINT message, UINT character) = 0;
};
