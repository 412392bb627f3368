/*
 * Clamps a rectangle into a widget's geometry, and silences a widget before deleting it.
 */
#include "shell/ViewControlWidget.h"

#include <QWidget>
#include <algorithm>

void MoveControlWidget(QWidget& widget, const RECT& rect) {
    // Left 10 and right 4 give width 0, not -6.
    widget.setGeometry(rect.left, rect.top, std::max(0, rect.right - rect.left),
                       std::max(0, rect.bottom - rect.top));
}

void DeleteControlWidget(QWidget& widget, bool insideItsSignal) {
    widget.hide();
    // A widget waiting for deleteLater must no longer reach its old receivers.
    QObject::disconnect(&widget, nullptr, nullptr, nullptr);
    if (insideItsSignal)
        widget.deleteLater();
    else
        delete &widget;
}
