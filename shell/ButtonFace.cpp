/*
 * Draws push buttons by hand into a device context. A paint event makes a fresh image of the
 * widget's size, wraps it in a context, lets the button's own draw function fill it and copies the
 * finished image to the widget. Such a function can lay down DrawButtonFace first and then stamp a
 * loaded picture over it with DrawBlackPixels.
 */
#include "shell/ButtonFace.h"

#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/QtDC.h"

#include <QPainter>
#include <utility>

namespace {

RECT MakeRect(int left, int top, int right, int bottom) {
    return RECT{SaturateToShort(left), SaturateToShort(top), SaturateToShort(right),
                SaturateToShort(bottom)};
}

void DrawLine(CDC& dc, int fromX, int fromY, int toX, int toY) {
    dc.MoveTo(fromX, fromY);
    dc.LineTo(toX, toY);
}

} // namespace

// LineTo stops short of its end point, so with item 0, 0, 20, 10 the top line covers columns 1 to
// 18. The raised face then fills columns 1 to 16, leaving shadow in 17 and 18; the pressed face
// fills 2 to 18, leaving shadow in 1.
void DrawButtonFace(CDC& dc, const RECT& item, BOOL pressed) {
    const int left = item.left;
    const int top = item.top;
    const int right = item.right;
    const int bottom = item.bottom;
    dc.FillRect(item, CBrush(GetSysColor(COLOR_BTNSHADOW)));
    DrawLine(dc, left + 1, top, right - 1, top);
    DrawLine(dc, right - 1, top + 1, right - 1, bottom - 1);
    DrawLine(dc, right - 2, bottom - 1, left, bottom - 1);
    DrawLine(dc, left, bottom - 2, left, top);
    const CBrush face(GetSysColor(COLOR_BTNFACE));
    if (pressed) {
        dc.FillRect(MakeRect(left + 2, top + 2, right - 1, bottom - 1), face);
        return;
    }
    dc.FillRect(MakeRect(left + 1, top + 1, right - 3, bottom - 3), face);
    CPen white(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    CPen* previous = dc.SelectObject(&white);
    DrawLine(dc, left + 1, top + 1, left + 1, bottom - 3);
    DrawLine(dc, left + 1, top + 1, right - 3, top + 1);
    // The white pen must leave the context before it goes out of scope.
    dc.SelectObject(previous);
}

QImage LoadButtonPicture(WORD id) {
    const auto bytes = FindResourceBytes(RT_BITMAP, id);
    QImage picture;
    if (!bytes || !picture.loadFromData(bytes->data(), static_cast<int>(bytes->size()))) {
        TRACE("Failed to load the button bitmap %u\n", static_cast<unsigned>(id));
        return QImage();
    }
    return picture.convertToFormat(QImage::Format_RGB32);
}

void DrawBlackPixels(CDC& dc, const QImage& picture, const QRect& source, int x, int y) {
    // Clipping drops pixels outside the picture; offsets still count from source, so what remains
    // keeps its place.
    const QRect part = source.intersected(picture.rect());
    for (int row = part.top(); row <= part.bottom(); ++row)
        for (int column = part.left(); column <= part.right(); ++column)
            if (qGray(picture.pixel(column, row)) < 128)
                dc.SetPixel(x + column - source.left(), y + row - source.top(), RGB(0, 0, 0));
}

COwnerDrawnButton::COwnerDrawnButton(DrawItem draw, QWidget* parent)
    : QAbstractButton(parent), m_draw(std::move(draw)) {}

void COwnerDrawnButton::paintEvent(QPaintEvent*) {
    if (width() <= 0 || height() <= 0)
        return;
    // The image starts uninitialised, so m_draw has to cover all of it.
    QImage image(width(), height(), QImage::Format_RGB32);
    {
        CQtDC dc(image);
        m_draw(dc, MakeRect(0, 0, width(), height()), isDown() ? ODS_SELECTED : 0);
    }
    QPainter(this).drawImage(0, 0, image);
}
