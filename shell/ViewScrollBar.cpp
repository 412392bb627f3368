#include "shell/ViewScrollBar.h"

#include "platform/DC.h"
#include "platform/Messages.h"
#include "platform/SystemMetrics.h"
#include "shell/ViewControlHost.h"
#include "shell/ViewControlWidget.h"

#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The rulers take this many pixels at the top of the view.
constexpr int kRulerHeight = 20;

// A scroll bar that leaves the wheel to the view it sits in.
class ViewQScrollBar final : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    void wheelEvent(QWheelEvent* event) override { event->ignore(); }
};

// The scroll code of a step that the user asked of the bar; -1 for an action that is not a
// step (the thumb's moves are reported on their own).
int ScrollCodeOf(int action) {
    switch (action) {
    case QAbstractSlider::SliderSingleStepSub:
        return SB_LINEUP;
    case QAbstractSlider::SliderSingleStepAdd:
        return SB_LINEDOWN;
    case QAbstractSlider::SliderPageStepSub:
        return SB_PAGEUP;
    case QAbstractSlider::SliderPageStepAdd:
        return SB_PAGEDOWN;
    default:
        return -1;
    }
}

} // namespace

CViewScrollBar::~CViewScrollBar() {
    Destroy();
}

BOOL CViewScrollBar::Create(CViewControlHost& view, int kind) {
    if (m_created)
        return m_bar != nullptr;
    QWidget* parent = view.GetControlParent();
    if (!parent)
        return FALSE;
    m_view = &view;
    m_kind = kind;
    if (kind == 1) {
        m_width = GetSystemMetrics(SM_CXVSCROLL);
        m_height = GetSystemMetrics(SM_CYVSCROLL);
    } else {
        m_width = GetSystemMetrics(SM_CXHSCROLL);
        m_height = GetSystemMetrics(SM_CYHSCROLL);
    }
    auto* bar = new ViewQScrollBar(kind == 1 ? Qt::Vertical : Qt::Horizontal, parent);
    m_bar = bar;
    // The bar never holds the keyboard focus and offers no menu of its own moves.
    bar->setFocusPolicy(Qt::NoFocus);
    bar->setContextMenuPolicy(Qt::NoContextMenu);
    // The thumb follows the mouse while held; the view hears of it as SB_THUMBTRACK and
    // scrolls at SB_THUMBPOSITION, when it is released.
    bar->setTracking(false);
    // Like the system's bar, the thumb keeps one size whatever the range.
    bar->setPageStep(0);
    QObject::connect(bar, &QAbstractSlider::actionTriggered, bar, [this](int action) {
        if (const int code = ScrollCodeOf(action); code >= 0)
            Notify(static_cast<UINT>(code), 0);
        // Qt has moved the thumb already; it shows what the view decides instead.
        if (m_bar && !m_bar->isSliderDown())
            m_bar->setSliderPosition(m_pos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderPressed, bar, [this] { m_trackPos = m_pos; });
    QObject::connect(bar, &QAbstractSlider::sliderMoved, bar, [this](int pos) {
        m_trackPos = pos;
        Notify(SB_THUMBTRACK, pos);
    });
    QObject::connect(bar, &QAbstractSlider::sliderReleased, bar,
                     [this] { Notify(SB_THUMBPOSITION, m_trackPos); });
    ShowPosition();
    MoveControlWidget(*bar, PlaceIn(view, view.AreRulersShown(), 0));
    bar->show();
    m_created = TRUE;
    return TRUE;
}

RECT CViewScrollBar::PlaceIn(CViewControlHost& view, BOOL lowerUnderRulers, int thickness) const {
    RECT rect = view.GetControlClientRect();
    if (m_kind == 1) {
        if (lowerUnderRulers)
            rect.top = SaturateToShort(rect.top + kRulerHeight);
        rect.bottom = SaturateToShort(rect.bottom - 2 * m_height);
        rect.left = SaturateToShort(rect.right - (thickness ? thickness : m_width));
    } else {
        if (!view.IsRemoteView())
            rect.right = SaturateToShort(rect.right - GetSystemMetrics(SM_CYVSCROLL));
        rect.top = SaturateToShort(rect.bottom - (thickness ? thickness : m_height));
    }
    return rect;
}

void CViewScrollBar::Reposition(CViewControlHost& view) {
    QScrollBar* bar = m_bar;
    if (!bar)
        return;
    const int thickness = m_kind == 1 ? bar->width() : bar->height();
    MoveControlWidget(*bar,
                      PlaceIn(view, !view.IsRemoteView() && view.AreRulersShown(), thickness));
}

void CViewScrollBar::Destroy() {
    m_kind = 0;
    m_width = 0;
    m_height = 0;
    if (QScrollBar* bar = m_bar) {
        m_bar = nullptr;
        DeleteControlWidget(*bar, m_notifying);
    }
    m_view = nullptr;
    m_created = FALSE;
}

int CViewScrollBar::GetWidth() const {
    return m_bar ? m_width : 0;
}

int CViewScrollBar::GetHeight() const {
    return m_bar ? m_height : 0;
}

void CViewScrollBar::SetScrollRange(int min, int max, BOOL /*redraw*/) {
    m_min = min;
    m_max = std::max(min, max);
    m_pos = std::clamp(m_pos, m_min, m_max);
    ShowPosition();
}

void CViewScrollBar::GetScrollRange(int& min, int& max) const {
    min = m_min;
    max = m_max;
}

void CViewScrollBar::SetScrollPos(int pos, BOOL /*redraw*/) {
    m_pos = std::clamp(pos, m_min, m_max);
    ShowPosition();
}

std::optional<int> CViewScrollBar::PositionAfter(UINT code, int position) const {
    long long target = 0;
    switch (code) {
    case SB_LINEUP:
        target = m_pos - 1LL;
        break;
    case SB_LINEDOWN:
        target = m_pos + 1LL;
        break;
    case SB_PAGEUP:
        target = m_pos - 4LL;
        break;
    case SB_PAGEDOWN:
        target = m_pos + 4LL;
        break;
    case SB_THUMBPOSITION:
        target = position;
        break;
    default:
        return std::nullopt;
    }
    return static_cast<int>(std::clamp<long long>(target, m_min, std::max(m_min, m_max)));
}

void CViewScrollBar::ShowPosition() {
    if (!m_bar)
        return;
    // Setting them is no action of the user's: nothing goes back to the view.
    const QSignalBlocker quiet(m_bar.data());
    m_bar->setRange(m_min, m_max);
    m_bar->setValue(m_pos);
}

void CViewScrollBar::Notify(UINT code, int pos) {
    if (!m_view)
        return;
    CViewControlHost& view = *m_view;
    const bool wasNotifying = m_notifying;
    m_notifying = true;
    const UINT position = static_cast<UINT>(pos); // the view reads it back as an int
    if (m_kind == 1)
        view.OnVScroll(code, position, this);
    else
        view.OnHScroll(code, position, this);
    m_notifying = wasNotifying;
}
