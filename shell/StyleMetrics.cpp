#include "shell/StyleMetrics.h"

#include "platform/SystemMetrics.h"

#include <QStyle>

void LoadSystemMetrics(const QStyle& style) {
    const int extent = style.pixelMetric(QStyle::PM_ScrollBarExtent);
    for (const int index : {SM_CXVSCROLL, SM_CYHSCROLL, SM_CYVSCROLL, SM_CXHSCROLL})
        SetSystemMetric(index, extent);
}
