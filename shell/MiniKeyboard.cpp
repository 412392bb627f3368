/*
 * Runs a child widget that paints a grid of keys and turns a left press and release into one
 * character for the owner's callback. The widget only forwards paint and left-button events to its
 * CMiniKeyboard, which holds the key rectangles, the pressed key and the shift state; painting
 * reads that state back. Create must come before input has any effect, and Destroy cuts the
 * widget's link to its owner before the widget itself goes.
 */
#include "shell/MiniKeyboard.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QWidget>
#include <algorithm>
#include <new>

namespace {

const QColor kFace(192, 192, 192);
const QColor kShadow(128, 128, 128);

class MiniKeyboardWidget final : public QWidget {
public:
    MiniKeyboardWidget(CMiniKeyboard* owner, QWidget* parent) : QWidget(parent), keyboard(owner) {
        setObjectName(QStringLiteral("window%1").arg(CMiniKeyboard::kWindowId));
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }
    CMiniKeyboard* keyboard;

protected:
    void paintEvent(QPaintEvent*) override {
        if (keyboard)
            keyboard->OnPaint();
    }
    void mousePressEvent(QMouseEvent* event) override {
        if (keyboard && event->button() == Qt::LeftButton)
            keyboard->OnLButtonDown(At(*event));
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        if (keyboard && event->button() == Qt::LeftButton)
            keyboard->OnLButtonUp(At(*event));
    }

private:
    static POINT At(const QMouseEvent& event) {
        const QPoint at = event.position().toPoint();
        // The coordinates are cast to 16 bits, so a position outside that range is clamped first
        // instead of wrapping: x = 40000 becomes 32767.
        return POINT{static_cast<std::int16_t>(std::clamp(at.x(), -32767, 32767)),
                     static_cast<std::int16_t>(std::clamp(at.y(), -32767, 32767))};
    }
};

QRect ToQRect(const RECT& r) {
    return QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

CMiniKeyboard::~CMiniKeyboard() {
    Destroy();
}

BOOL CMiniKeyboard::Create(QWidget* parent, const RECT& rect, std::function<void(char)> onChar) {
    if (m_widget || !parent)
        return FALSE;
    const int textHeight = QFontMetrics(parent->font()).height();
    m_keySize = static_cast<std::int16_t>(MiniKeySize(textHeight));
    m_windowHeight = static_cast<std::int16_t>(MiniKeyboardHeight(textHeight));
    m_shift = 0;
    m_pressedKey = -1;
    m_onChar = std::move(onChar);
    auto* widget = new MiniKeyboardWidget(this, parent);
    widget->setGeometry(rect.left, rect.top, rect.right - rect.left, m_windowHeight);
    m_widget = widget;
    // A failed allocation leaves m_keys null while the window still exists, so the mouse handlers
    // and the painter test m_keys before they use it.
    m_keys.reset(new (std::nothrow) std::array<RECT, kMiniKeyCount>(MiniKeyRects(m_keySize)));
    widget->show();
    return TRUE;
}

void CMiniKeyboard::Destroy() {
    m_keys.reset();
    if (QWidget* widget = m_widget) {
        m_widget = nullptr;
        // deleteLater lets an event handler still running on the widget finish; clearing its back
        // pointer first keeps later events from reaching this object.
        static_cast<MiniKeyboardWidget*>(widget)->keyboard = nullptr;
        widget->hide();
        widget->deleteLater();
    }
}

void CMiniKeyboard::RedrawKey(int key) {
    if (QWidget* widget = m_widget; widget && m_keys && key >= 0 && key < kMiniKeyCount)
        widget->update(ToQRect((*m_keys)[static_cast<std::size_t>(key)]).adjusted(0, 0, 1, 1));
}

void CMiniKeyboard::OnLButtonDown(POINT point) {
    if (!m_keys)
        return;
    // A key still recorded here had no release, so its face must be drawn raised again. The update
    // is only queued, and OnPaint then sees the new m_pressedKey.
    if (m_pressedKey >= 0 && m_pressedKey != kMiniCapsKey)
        RedrawKey(m_pressedKey);
    m_pressedKey = static_cast<std::int16_t>(MiniKeyAt(*m_keys, point));
    RedrawKey(m_pressedKey);
}

void CMiniKeyboard::OnLButtonUp(POINT point) {
    if (!m_keys)
        return;
    // The key pressed wins over the one under the pointer: press key 5, release over key 9, and
    // key 5's character goes out. The release point counts only when no press hit a key.
    const int key = m_pressedKey >= 0 ? m_pressedKey : MiniKeyAt(*m_keys, point);
    m_pressedKey = -1;
    if (key == kMiniCapsKey) {
        m_shift = m_shift ? 0 : 1;
        if (QWidget* widget = m_widget)
            widget->update();
        return;
    }
    if (key < 0)
        return;
    RedrawKey(key);
    if (const char character = MiniKeyChar(key, m_shift != 0); character && m_onChar)
        m_onChar(character);
}

void CMiniKeyboard::OnPaint() {
    auto* widget = static_cast<MiniKeyboardWidget*>(m_widget.data());
    if (!widget)
        return;
    QPainter painter(widget);
    painter.fillRect(widget->rect(), kFace);
    painter.setPen(Qt::black);
    painter.drawLine(0, widget->height() - 1, widget->width() - 1, widget->height() - 1);
    if (!m_keys)
        return;
    for (int key = 0; key < kMiniKeyCount; ++key) {
        const QRect r = ToQRect((*m_keys)[static_cast<std::size_t>(key)]);
        // Swapping the two edge colours makes a key look pushed in; Caps keeps that look for as
        // long as shift is on.
        const bool sunken = key == m_pressedKey || (key == kMiniCapsKey && m_shift);
        painter.setPen(sunken ? kShadow : Qt::white);
        painter.drawLine(r.left(), r.bottom(), r.left(), r.top());
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        painter.setPen(sunken ? Qt::white : kShadow);
        painter.drawLine(r.right(), r.top(), r.right(), r.bottom());
        painter.drawLine(r.right(), r.bottom(), r.left(), r.bottom());
        painter.setPen(Qt::black);
        // Qt draws the text as it stands: an ampersand is one character here.
        const QString label = key == kMiniCapsKey
                                  ? QStringLiteral("Caps")
                                  : QString(QLatin1Char(MiniKeyChar(key, m_shift != 0)));
        painter.drawText(r.translated(sunken ? 1 : 0, sunken ? 1 : 0), Qt::AlignCenter, label);
    }
}
