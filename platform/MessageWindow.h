// Windows of the message layer and the two ways to reach them: SendMessage runs the handler at
// once, PostMessage queues the message for the message loop.
//
// A CMessageWindow gets its handle when it is made and loses it when it is destroyed (or
// DestroyHandle is called); the handle then stays dead. Messages reach the window through
// WindowProc, which by default looks the message up in the window's message map.
//
// The message loop belongs to the installed CMessageLayer: the Qt layer of the shell, or in
// tests a recording queue that the test drains. Until one is installed nothing delivers
// posted messages, and PostMessage answers FALSE.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/WindowHandle.h"

class CMessageWindow : public CCmdTarget {
    DECLARE_DYNAMIC(CMessageWindow)
public:
    ~CMessageWindow() override;
    CMessageWindow(const CMessageWindow&) = delete;
    CMessageWindow& operator=(const CMessageWindow&) = delete;

    // The window's handle; null once destroyed (or when the 2^32 - 1 handles ran out).
    HWND GetSafeHwnd() const { return m_hWnd; }
    // The live window of a handle, or null.
    static CMessageWindow* FromHandle(HWND handle);

    // One message for this window; answers its result. WM_COMMAND goes to OnCommand, every
    // other message to this window's message map and, without an entry, to DefWindowProc.
    // A handler may destroy other windows, start and kill timers and run a modal loop.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);

    // Ends the handle early: no message reaches this window afterwards. Also the destructor.
    void DestroyHandle();

protected:
    CMessageWindow();
    // A command or control notification: routed through OnCmdMsg. Answers TRUE when handled.
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    // A message no table entry took; answers 0.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);

private:
    HWND m_hWnd;
};

// TRUE while handle names a live window.
BOOL IsWindow(HWND handle);

// Runs the window's handler now and answers its result; 0 for a dead handle.
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
// Queues the message, first in first out, for the message loop. Answers FALSE for a dead
// handle and when no message layer runs. A message whose window dies before its turn is
// dropped.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

// The mouse capture: the window that gets the mouse messages while a button is held, wherever
// the pointer goes. SetCapture answers the window that held it before; ReleaseCapture frees it
// (nothing when none holds it); GetCapture answers the holder, null when none holds it or the
// holder is gone.
HWND SetCapture(HWND window);
void ReleaseCapture();
HWND GetCapture();

struct Message {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    friend bool operator==(const Message&, const Message&) = default;
};

class CMessageLayer {
public:
    virtual ~CMessageLayer() = default;
    // A message for a live window was posted: queue it and deliver it from the loop.
    // Answers FALSE when it cannot be queued.
    virtual BOOL Post(const Message& message) = 0;
    // A message is about to be sent (for recording); nothing by default.
    virtual void OnSend(const Message&) {}
};

// Installs a layer and answers the one it replaces; null removes it.
CMessageLayer* SetMessageLayer(CMessageLayer* layer);
CMessageLayer* GetMessageLayer();

// Delivers one posted message: through SendMessage's path when its window lives, dropped
// otherwise. Answers TRUE when it reached a window.
BOOL DeliverPosted(const Message& message);
