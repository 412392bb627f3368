// Command targets and their message maps: static tables that join a message, or a command id
// or id range with its notification code, to a member handler. Each table is chained to the
// table of its base class; the first matching entry up the chain handles the message.
//
// In a class body:        DECLARE_MESSAGE_MAP()
// In the class's source:  BEGIN_MESSAGE_MAP(CMyFrame, CMDIFrameWnd)
//                             ON_WM_TIMER()
//                             ON_COMMAND(57600, OnFileNew)
//                             ON_UPDATE_COMMAND_UI(57600, OnUpdateFileNew)
//                         END_MESSAGE_MAP()
// The handlers may be private members of the class.
#pragma once

#include "platform/Messages.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <optional>

class CCmdTarget;
class CCmdUI;

// The notification codes of command routing: a command, and the update pass's question.
inline constexpr UINT CN_COMMAND = 0;
inline constexpr UINT CN_UPDATE_COMMAND_UI = 0xFFFF;

// What a handler of a table entry is given.
struct MessageArgs {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    UINT id;       // commands: the command or control id
    CCmdUI* cmdUI; // update entries: the item being updated
};

using MessageHandler = LRESULT (*)(CCmdTarget& target, const MessageArgs& args);

struct MessageMapEntry {
    UINT message; // WM_COMMAND for commands, notifications and update entries
    UINT code;    // WM_COMMAND: the notification code, CN_UPDATE_COMMAND_UI for updates
    UINT firstId; // WM_COMMAND: the id range, both ends included
    UINT lastId;
    MessageHandler handler; // null ends a table
};

struct MessageMap {
    const MessageMap* (*base)(); // null for CCmdTarget's own table
    const MessageMapEntry* entries;

    // The first entry up the chain for a window message (not WM_COMMAND), or null.
    const MessageMapEntry* FindMessage(UINT message) const;
    // The first entry up the chain for a command id with its code, or null.
    const MessageMapEntry* FindCommand(UINT id, UINT code) const;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;

    // Offers a command (code CN_COMMAND or a control notification) or an update (code
    // CN_UPDATE_COMMAND_UI, with ui) to this target and the targets it routes to. With probe
    // set nothing is called: the answer tells whether some target has a handler. Answers
    // TRUE when a handler took it. The base offers it to this target's own table only.
    virtual BOOL OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe);

protected:
    CCmdTarget() = default;
    // Calls the handler of this target's own table for (id, code), if any.
    BOOL DispatchCommand(UINT id, UINT code, CCmdUI* ui, bool probe);
};

// One item of the update pass (a menu item, a tool-bar button, a status-bar pane): the
// route's update handler enables it, checks it and sets its text. The caller applies the
// state afterwards.
class CCmdUI {
public:
    explicit CCmdUI(UINT id) : m_nID(id) {}

    void Enable(BOOL on = TRUE) { m_enabled = on != FALSE; }
    // 0 clear, 1 checked, 2 indeterminate.
    void SetCheck(int check = 1) { m_check = check; }
    void SetText(const char* text) { m_text = CString(text); }
    // Menu items only: an item that is not visible leaves the menu (the unused recent files).
    void SetVisible(bool visible) { m_visible = visible; }

    // Asks target's route for an update handler of this item; when none takes it and no
    // target of the route has a command handler either, the item is disabled.
    void DoUpdate(CCmdTarget& target);

    UINT GetID() const { return m_nID; }
    bool IsEnabled() const { return m_enabled; }
    // Nothing when no handler set it.
    std::optional<int> GetCheck() const { return m_check; }
    const std::optional<CString>& GetText() const { return m_text; }
    bool IsVisible() const { return m_visible; }

    UINT m_nID;

private:
    bool m_enabled = true;
    std::optional<int> m_check;
    std::optional<CString> m_text;
    bool m_visible = true;
};

// Table macros.
#define DECLARE_MESSAGE_MAP()                                                                      \
public:                                                                                            \
    static const MessageMap* GetThisMessageMap();                                                  \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                     \
    const MessageMap* theClass::GetMessageMap() const {                                            \
        return GetThisMessageMap();                                                                \
    }                                                                                              \
    const MessageMap* theClass::GetThisMessageMap() {                                              \
        using ThisClass = theClass;                                                                \
        using TheBaseClass = baseClass;                                                            \
        static constexpr MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                                          \
    { 0, 0, 0, 0, nullptr }                                                                        \
    }                                                                                              \
    ;                                                                                              \
    static constexpr MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};                 \
    return &map;                                                                                   \
    }

#define TANDREL_MSG_ENTRY(message, code, first, last, body)                                        \
    {message, code, first, last,                                                                   \
     +[](CCmdTarget& target, [[maybe_unused]] const MessageArgs& args) -> LRESULT {                \
         [[maybe_unused]] ThisClass& self = static_cast<ThisClass&>(target);                       \
         body                                                                                      \
     }},

// LRESULT fn(WPARAM, LPARAM)
#define ON_MESSAGE(message, fn)                                                                    \
    TANDREL_MSG_ENTRY(message, 0, 0, 0, return self.fn(args.wParam, args.lParam);)
// int OnCreate(): 0 to go on, -1 to fail the creation.
#define ON_WM_CREATE() TANDREL_MSG_ENTRY(WM_CREATE, 0, 0, 0, return self.OnCreate();)
#define ON_WM_DESTROY() TANDREL_MSG_ENTRY(WM_DESTROY, 0, 0, 0, self.OnDestroy(); return 0;)
#define ON_WM_CLOSE() TANDREL_MSG_ENTRY(WM_CLOSE, 0, 0, 0, self.OnClose(); return 0;)
// void OnShowWindow(BOOL show, UINT status)
#define ON_WM_SHOWWINDOW()                                                                         \
    TANDREL_MSG_ENTRY(WM_SHOWWINDOW, 0, 0, 0,                                                      \
                      self.OnShowWindow(args.wParam != 0, static_cast<UINT>(args.lParam));         \
                      return 0;)
// void OnTimer(UINT id)
#define ON_WM_TIMER() TANDREL_MSG_ENTRY(WM_TIMER, 0, 0, 0, self.OnTimer(args.wParam); return 0;)
// void OnWinIniChange(const char* section): section may be null (see MessageText).
#define ON_WM_WININICHANGE()                                                                       \
    TANDREL_MSG_ENTRY(WM_WININICHANGE, 0, 0, 0, self.OnWinIniChange(MessageText(args.lParam));     \
                      return 0;)
// void OnPaletteChanged(HWND focus)
#define ON_WM_PALETTECHANGED()                                                                     \
    TANDREL_MSG_ENTRY(WM_PALETTECHANGED, 0, 0, 0,                                                  \
                      self.OnPaletteChanged(HWND::FromValue(args.wParam));                         \
                      return 0;)
// BOOL OnQueryNewPalette()
#define ON_WM_QUERYNEWPALETTE()                                                                    \
    TANDREL_MSG_ENTRY(WM_QUERYNEWPALETTE, 0, 0, 0, return self.OnQueryNewPalette();)

// void OnLButtonDown(UINT flags, POINT point), and the same for the other mouse messages.
#define TANDREL_MOUSE_ENTRY(message, fn)                                                           \
    TANDREL_MSG_ENTRY(message, 0, 0, 0,                                                            \
                      self.fn(static_cast<UINT>(args.wParam), PointFromParam(args.lParam));        \
                      return 0;)
#define ON_WM_LBUTTONDOWN() TANDREL_MOUSE_ENTRY(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONDBLCLK() TANDREL_MOUSE_ENTRY(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_MOUSEMOVE() TANDREL_MOUSE_ENTRY(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_LBUTTONUP() TANDREL_MOUSE_ENTRY(WM_LBUTTONUP, OnLButtonUp)
// BOOL OnSetCursor(HWND window, UINT hitCode, UINT message)
#define ON_WM_SETCURSOR()                                                                          \
    TANDREL_MSG_ENTRY(WM_SETCURSOR, 0, 0, 0,                                                       \
                      return self.OnSetCursor(HWND::FromValue(args.wParam),                        \
                                              LOWORD(static_cast<DWORD>(args.lParam)),             \
                                              HIWORD(static_cast<DWORD>(args.lParam)));)

// void fn()
#define ON_COMMAND(id, fn) TANDREL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, id, id, self.fn(); return 1;)
// void fn(UINT id)
#define ON_COMMAND_RANGE(first, last, fn)                                                          \
    TANDREL_MSG_ENTRY(WM_COMMAND, CN_COMMAND, first, last, self.fn(args.id); return 1;)
// void fn(CCmdUI*)
#define ON_UPDATE_COMMAND_UI(id, fn)                                                               \
    TANDREL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, id, id, self.fn(args.cmdUI); return 1;)
#define ON_UPDATE_COMMAND_UI_RANGE(first, last, fn)                                                \
    TANDREL_MSG_ENTRY(WM_COMMAND, CN_UPDATE_COMMAND_UI, first, last, self.fn(args.cmdUI); return 1;)
// void fn(): a control's notification.
#define ON_CONTROL(code, id, fn) TANDREL_MSG_ENTRY(WM_COMMAND, code, id, id, self.fn(); return 1;)
#define ON_CBN_SELCHANGE(id, fn) ON_CONTROL(CBN_SELCHANGE, id, fn)
#define ON_CBN_KILLFOCUS(id, fn) ON_CONTROL(CBN_KILLFOCUS, id, fn)

// Text that a sent message carries in lParam (WM_WININICHANGE's section). A 32-bit lParam
// holds no pointer, so the text stays here while the sender's ScopedMessageText lives and
// lParam names it. A message text is never posted.
class ScopedMessageText {
public:
    explicit ScopedMessageText(const char* text);
    ~ScopedMessageText();
    ScopedMessageText(const ScopedMessageText&) = delete;
    ScopedMessageText& operator=(const ScopedMessageText&) = delete;

    // The lParam that names the text; 0 for a null text.
    LPARAM Param() const { return m_param; }

private:
    LPARAM m_param;
};
// The text that lParam names, or null for 0 and for a text no longer held.
const char* MessageText(LPARAM lParam);
