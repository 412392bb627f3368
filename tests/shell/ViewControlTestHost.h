// A stand-in for the writing view as its scroll bars and page buttons see it: a plain widget
// that logs what the controls report, with the system metrics fixed at distinct values so
// that a size taken from the wrong metric shows.
#pragma once

#include "platform/SystemMetrics.h"
#include "shell/ViewControlHost.h"
#include "tests/shell/ShellTestSupport.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>
#include <functional>
#include <string>
#include <vector>

inline constexpr int kBarWidth = 17;       // SM_CXVSCROLL
inline constexpr int kBarArrowHeight = 15; // SM_CYVSCROLL
inline constexpr int kHorzArrowWidth = 13; // SM_CXHSCROLL
inline constexpr int kHorzBarHeight = 19;  // SM_CYHSCROLL

// Makes the application before the host's widget.
struct WithQApplication {
    WithQApplication() { EnsureQApplication(); }
};

class TestControlHost : private WithQApplication, public CViewControlHost {
public:
    TestControlHost() {
        widget.resize(400, 300);
        widget.setFocusPolicy(Qt::StrongFocus);
    }
    QWidget* GetControlParent() override { return &widget; }
    RECT GetControlClientRect() const override {
        return RECT{0, 0, static_cast<std::int16_t>(widget.width()),
                    static_cast<std::int16_t>(widget.height())};
    }
    BOOL IsRemoteView() const override { return FALSE; }
    BOOL AreRulersShown() const override { return rulers; }
    void OnVScroll(UINT code, UINT pos, CViewScrollBar* bar) override { Log("V", code, pos, bar); }
    void OnHScroll(UINT code, UINT pos, CViewScrollBar* bar) override { Log("H", code, pos, bar); }
    void OnControlCommand(UINT id) override { log.push_back("command " + std::to_string(id)); }

    QWidget widget;
    BOOL rulers = FALSE;
    std::vector<std::string> log;
    std::function<void(UINT code, UINT pos, CViewScrollBar& bar)> onScroll;

private:
    void Log(const char* which, UINT code, UINT pos, CViewScrollBar* bar) {
        log.push_back(std::string(which) + " " + std::to_string(code) + " " + std::to_string(pos));
        if (onScroll)
            onScroll(code, pos, *bar);
    }
};

class RemoteTestHost final : public TestControlHost {
public:
    BOOL IsRemoteView() const override { return TRUE; }
};

class FixedScrollBarMetrics {
public:
    FixedScrollBarMetrics() {
        m_metrics.Set(SM_CXVSCROLL, kBarWidth);
        m_metrics.Set(SM_CYVSCROLL, kBarArrowHeight);
        m_metrics.Set(SM_CXHSCROLL, kHorzArrowWidth);
        m_metrics.Set(SM_CYHSCROLL, kHorzBarHeight);
    }

private:
    ScopedSystemMetrics m_metrics;
};

inline RECT GeometryOf(const QWidget& widget) {
    const QRect g = widget.geometry();
    return RECT{static_cast<std::int16_t>(g.left()), static_cast<std::int16_t>(g.top()),
                static_cast<std::int16_t>(g.left() + g.width()),
                static_cast<std::int16_t>(g.top() + g.height())};
}

inline void SendMouse(QWidget& widget, QEvent::Type type, QPoint at) {
    QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &event);
}

inline void Click(QWidget& widget, QPoint at) {
    SendMouse(widget, QEvent::MouseButtonPress, at);
    SendMouse(widget, QEvent::MouseButtonRelease, at);
}

// A click through a top-level window, which hands the focus out as the widgets' policies say.
inline void ClickWindow(QWindow& window, QPoint at) {
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(&window, &event);
    }
}

// The colours of an owner-drawn button, and one pixel of a drawn button: the button of id,
// pressed or raised, shows colour at (x, y).
inline constexpr QRgb kShadow = 0xff808080;
inline constexpr QRgb kFace = 0xffc0c0c0;
inline constexpr QRgb kWhite = 0xffffffff;
inline constexpr QRgb kBlack = 0xff000000;
struct ButtonPixel {
    const char* what;
    UINT id;
    bool pressed;
    int x, y;
    QRgb colour;
};

inline std::string ToString(const RECT& r) {
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " +
           std::to_string(r.right) + ", " + std::to_string(r.bottom) + ")";
}
