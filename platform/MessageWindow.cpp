/*
 * Gives windows unique handles and carries messages to them by handle. A registry maps the handles
 * of live windows to their objects, and each path looks the handle up at the moment of use:
 * SendMessage before it calls WindowProc, PostMessage before it queues, DeliverPosted when the
 * message's turn comes, GetCapture when asked. A destroyed window is thus out of reach although
 * queued messages and the capture may still name it.
 */
#include "platform/MessageWindow.h"

#include "platform/Diagnostics.h"

#include <cstdint>
#include <limits>
#include <unordered_map>

IMPLEMENT_DYNAMIC(CMessageWindow, CCmdTarget)

namespace {

struct WindowRegistry {
    std::unordered_map<std::uint32_t, CMessageWindow*> live;
    std::uint32_t lastSerial = 0; // handles are never given twice
};

// Built on first use, so a window that is itself a static object can register whatever the order
// of start-up.
WindowRegistry& Registry() {
    static WindowRegistry registry;
    return registry;
}

CMessageLayer* g_layer = nullptr;

} // namespace

CMessageWindow::CMessageWindow() {
    WindowRegistry& registry = Registry();
    // Stops at the last value instead of wrapping round and giving handles again. The window then
    // exists with a null handle and is not registered, so no message finds it.
    if (registry.lastSerial == std::numeric_limits<std::uint32_t>::max()) {
        TRACE("Out of window handles\n");
        return;
    }
    m_hWnd = HWND::FromValue(++registry.lastSerial);
    registry.live.emplace(m_hWnd.Value(), this);
}

CMessageWindow::~CMessageWindow() {
    DestroyHandle();
}

void CMessageWindow::DestroyHandle() {
    // Lets the destructor follow an early DestroyHandle without erasing twice.
    if (!m_hWnd)
        return;
    Registry().live.erase(m_hWnd.Value());
    m_hWnd = nullptr;
}

CMessageWindow* CMessageWindow::FromHandle(HWND handle) {
    if (!handle)
        return nullptr;
    const auto& live = Registry().live;
    const auto found = live.find(handle.Value());
    return found == live.end() ? nullptr : found->second;
}

LRESULT CMessageWindow::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Decided before the map lookup, so a WM_COMMAND entry in the message map is not consulted
    // here.
    if (message == WM_COMMAND)
        return OnCommand(wParam, lParam) ? 1 : 0;
    if (const MessageMapEntry* entry = GetMessageMap()->FindMessage(message))
        return entry->handler(*this, {message, wParam, lParam, 0, nullptr});
    return DefWindowProc(message, wParam, lParam);
}

BOOL CMessageWindow::OnCommand(WPARAM wParam, LPARAM) {
    // A wParam of 0x00010064 is split into 0x64 and 1, passed in that order.
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr, false);
}

LRESULT CMessageWindow::DefWindowProc(UINT, WPARAM, LPARAM) {
    return 0;
}

BOOL IsWindow(HWND handle) {
    return CMessageWindow::FromHandle(handle) ? TRUE : FALSE;
}

LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // The layer is told even when the handle is dead. The lookup comes after, so a window
    // destroyed inside OnSend is not called.
    if (g_layer)
        g_layer->OnSend({window, message, wParam, lParam});
    CMessageWindow* target = CMessageWindow::FromHandle(window);
    return target ? target->WindowProc(message, wParam, lParam) : 0;
}

BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!g_layer || !IsWindow(window))
        return FALSE;
    return g_layer->Post({window, message, wParam, lParam});
}

CMessageLayer* SetMessageLayer(CMessageLayer* layer) {
    CMessageLayer* previous = g_layer;
    g_layer = layer;
    return previous;
}

CMessageLayer* GetMessageLayer() {
    return g_layer;
}

BOOL DeliverPosted(const Message& message) {
    CMessageWindow* target = CMessageWindow::FromHandle(message.window);
    if (!target)
        return FALSE;
    // The handler's result is dropped; the TRUE below says only that a window was reached.
    target->WindowProc(message.message, message.wParam, message.lParam);
    return TRUE;
}

namespace {
HWND g_capture;
}

HWND SetCapture(HWND window) {
    // Asked through GetCapture, so a holder destroyed in the meantime is answered as null.
    const HWND previous = GetCapture();
    g_capture = window;
    return previous;
}

void ReleaseCapture() {
    g_capture = HWND();
}

HWND GetCapture() {
    return IsWindow(g_capture) ? g_capture : HWND();
}
