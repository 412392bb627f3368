#include "shell/StyleMetrics.h"

#include "platform/SystemMetrics.h"

#include <QStyle>

void LoadSystemMetrics(const QStyle& style) {
    const int extent = style.pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const int index : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CYVSCROLL, SM_CXHSCROLL})
        SetSystemMetric(index, extent);
    // The title bar the style draws for its own windows stands for the caption and its size
    // box; a window's border is one pixel.
    if (const int caption = style.pixelMetric(QStyle::PM_TitleBarHeight); caption > 0)
        SetSystemMetric(SM_CYCAPTION, caption);
    if (const int box = style.pixelMetric(QStyle::PM_TitleBarButtonSize); box > 0)
        SetSystemMetric(SM_CYSIZE, box);
    SetSystemMetric(SM_CXBORDER, 1);
}
