#include "shell/PageButton.h"

#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/QtDC.h"
#include "shell/ViewControlHost.h"
#include "shell/ViewControlWidget.h"

#include <QAbstractButton>
#include <QPainter>

namespace {

RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
                SaturateToShort(bottom)};
}

// The button's window: paints through its owner's drawing.
class PageQButton final : public QAbstractButton {
public:
    PageQButton(const CPageButton& owner, QWidget* parent)
        : QAbstractButton(parent), m_owner(owner) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (width() <= 0 || height() <= 0)
            return;
        QImage image(width(), height(), QImage::Format_RGB32);
        {
            CQtDC dc(image);
            m_owner.DrawItem(dc, MakeRect(0, 0, width(), height()), isDown() ? ODS_SELECTED : 0);
        }
        QPainter(this).drawImage(0, 0, image);
    }

private:
    const CPageButton& m_owner;
};

QImage LoadGlyphs() {
    const auto bytes = FindResourceBytes(RT_BITMAP, kPageButtonGlyphsId);
    QImage glyphs;
    if (!bytes || !glyphs.loadFromData(bytes->data(), static_cast<int>(bytes->size()))) {
        TRACE("Failed to load the page buttons' bitmap\n");
        return QImage();
    }
    return glyphs.convertToFormat(QImage::Format_RGB32);
}

void DrawLine(CDC& dc, int fromX, int fromY, int toX, int toY) {
    dc.MoveTo(fromX, fromY);
    dc.LineTo(toX, toY);
}

} // namespace

CPageButton::CPageButton(UINT id)
    : m_width(GetSystemMetrics(SM_CXVSCROLL)), m_height(GetSystemMetrics(SM_CYVSCROLL)), m_id(id) {
    ASSERT(id == ID_NEXT_PAGE || id == ID_PREV_PAGE);
}

CPageButton::~CPageButton() {
    Destroy();
}

BOOL CPageButton::Create(CViewControlHost& view, UINT id) {
    if (m_created)
        return m_button != nullptr;
    QWidget* parent = view.GetControlParent();
    if (!parent)
        return FALSE;
    ASSERT(id == ID_NEXT_PAGE || id == ID_PREV_PAGE);
    m_id = id;
    m_view = &view;
    if (m_glyphs.isNull())
        m_glyphs = LoadGlyphs();
    auto* button = new PageQButton(*this, parent);
    m_button = button;
    // Clicking leaves the keyboard focus where it is, in the view.
    button->setFocusPolicy(Qt::NoFocus);
    button->setEnabled(true);
    QObject::connect(button, &QAbstractButton::clicked, button, [this] { OnClicked(); });
    MoveControlWidget(*button, PlaceIn(view, m_width));
    button->show();
    m_created = TRUE;
    return TRUE;
}

RECT CPageButton::PlaceIn(CViewControlHost& view, int width) const {
    RECT rect = view.GetControlClientRect();
    if (m_id == ID_PREV_PAGE)
        rect.bottom = SaturateToShort(rect.bottom - m_height);
    rect.top = SaturateToShort(rect.bottom - m_height);
    rect.left = SaturateToShort(rect.right - width);
    return rect;
}

void CPageButton::Reposition(CViewControlHost& view) {
    QAbstractButton* button = m_button;
    if (!button)
        return;
    MoveControlWidget(*button, PlaceIn(view, button->width()));
}

void CPageButton::Destroy() {
    m_id = 0;
    if (QAbstractButton* button = m_button) {
        m_button = nullptr;
        DeleteControlWidget(*button, m_notifying);
    }
    m_view = nullptr;
    m_created = FALSE;
}

void CPageButton::Enable(BOOL enabled) {
    m_enabled = enabled ? TRUE : FALSE;
    if (m_button)
        m_button->setEnabled(m_enabled);
}

void CPageButton::OnClicked() {
    if (!m_view)
        return;
    const bool wasNotifying = m_notifying;
    m_notifying = true;
    m_view->OnControlCommand(m_id);
    m_notifying = wasNotifying;
}

void CPageButton::DrawItem(CDC& dc, const RECT& item, UINT state) const {
    const BOOL pressed = (state & ODS_SELECTED) && m_enabled;
    const int left = item.left;
    const int top = item.top;
    const int right = item.right;
    const int bottom = item.bottom;
    dc.FillRect(item, CBrush(GetSysColor(COLOR_BTNSHADOW)));
    // The outline in the current pen, its four corners left out.
    DrawLine(dc, left + 1, top, right - 1, top);
    DrawLine(dc, left + 1, bottom - 1, right - 1, bottom - 1);
    DrawLine(dc, left, top + 1, left, bottom - 1);
    DrawLine(dc, right - 1, top + 1, right - 1, bottom - 1);
    const CBrush face(GetSysColor(COLOR_BTNFACE));
    if (pressed) {
        // Sunk: the shadow shows along the top and left inside the outline.
        dc.FillRect(MakeRect(left + 2, top + 2, right - 1, bottom - 1), face);
    } else {
        // Raised: white along the top and left, two pixels of shadow at the right and bottom.
        dc.FillRect(MakeRect(left + 1, top + 1, right - 3, bottom - 3), face);
        CPen white(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        CPen* previous = dc.SelectObject(&white);
        DrawLine(dc, left + 1, top + 1, left + 1, bottom - 3);
        DrawLine(dc, left + 1, top + 1, right - 3, top + 1);
        dc.SelectObject(previous);
    }
    DrawGlyph(dc, item, pressed);
}

void CPageButton::DrawGlyph(CDC& dc, const RECT& item, BOOL pressed) const {
    if (m_glyphs.isNull())
        return;
    const int glyphWidth = m_glyphs.width() / 2;
    const int glyphHeight = m_glyphs.height();
    int x = (item.right - item.left) / 2 + item.left - m_glyphs.width() / 4 - 1;
    int y = (item.bottom - item.top) / 2 + item.top - glyphHeight / 2 - 1;
    if (pressed) {
        ++x;
        ++y;
    }
    if (m_id == ID_NEXT_PAGE)
        ++y;
    const int sourceX = m_id == ID_NEXT_PAGE ? 0 : glyphWidth;
    for (int row = 0; row < glyphHeight; ++row)
        for (int column = 0; column < glyphWidth; ++column)
            if (qGray(m_glyphs.pixel(sourceX + column, row)) < 128)
                dc.SetPixel(x + column, y + row, RGB(0, 0, 0));
}
