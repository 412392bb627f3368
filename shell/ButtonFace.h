// What the owner-drawn push buttons (the view's page buttons, the tool bar's pen-token and
// Break/Join buttons) draw alike: the outline without its corners, the raised or pressed face,
// and monochrome pictures of which only the black pixels are drawn.
#pragma once

#include "platform/WinTypes.h"

#include <QAbstractButton>
#include <QImage>
#include <QRect>
#include <functional>

class CDC;

// Fills item with the button shadow and outlines it in the context's current pen, the four
// corner pixels left out. Inside: raised, the face less two pixels at the right and bottom,
// with a white line along its left and top; pressed, the face one pixel further in at the left
// and top, without the white line.
void DrawButtonFace(CDC& dc, const RECT& item, BOOL pressed);

// Bitmap resource id as 32-bit pixels; null (traced) when it is missing or cannot be read.
QImage LoadButtonPicture(WORD id);

// The dark pixels of source (a part of picture) drawn black with its top-left at (x, y); the
// light ones leave what is there.
void DrawBlackPixels(CDC& dc, const QImage& picture, const QRect& source, int x, int y);

// The window of an owner-drawn push button: each paint draws the item into an image of the
// button's size through a device context, with ODS_SELECTED while the button is held down.
class COwnerDrawnButton final : public QAbstractButton {
public:
    using DrawItem = std::function<void(CDC& dc, const RECT& item, UINT state)>;
    COwnerDrawnButton(DrawItem draw, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    DrawItem m_draw;
};
