// What a document needs of the two find and replace windows: the modeless common dialog, and
// the compact bar that stands in for it after the first successful search. The shell builds
// them; recording doubles (RecordingFindReplaceWindows.h) stand in for them in tests.
#pragma once

#include "platform/WinTypes.h"

class CView;

// Ownership: once Create succeeds, the window owns itself and goes away when it is closed;
// an object whose Create failed is deleted by its maker.
class CFindReplaceDialogWindow {
public:
    virtual ~CFindReplaceDialogWindow() = default;
    // Creates the window modeless in the find-only form (or the replace form), with the two
    // texts and the FR_DOWN, FR_WHOLEWORD and FR_MATCHCASE flags, and shows it. Every button
    // sends parent's document a notification naming this dialog. FALSE when it cannot be
    // made.
    virtual BOOL Create(BOOL findOnly, const char* findWhat, const char* replaceWith, DWORD flags,
                        CView* parent) = 0;
    virtual void ShowAndActivate() = 0;
    virtual void Hide() = 0;
    // Closes the window: the closing notification (FR_DIALOGTERM) reaches the parent's
    // document before this returns, and the object is gone afterwards.
    virtual void Close() = 0;
    virtual CView* GetParentView() const = 0;
};

class CFindReplaceBarWindow {
public:
    virtual ~CFindReplaceBarWindow() = default;
    // Creates the bar's window from template 165 (find only) or 166 at the parent's top-left
    // corner and shows it. FALSE when it cannot be made.
    virtual BOOL CreateAtParent(UINT templateId, CView* parent) = 0;
    // Closes the window; the object is gone afterwards.
    virtual void Close() = 0;
};

inline constexpr UINT FindBarTemplate = 165;
inline constexpr UINT ReplaceBarTemplate = 166;
