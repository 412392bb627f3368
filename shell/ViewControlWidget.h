// What the writing view's scroll bars and page buttons do alike with their child widgets:
// place them in the view and delete them, also from inside one of their own signals.
#pragma once

#include "platform/WinTypes.h"

class QWidget;

// Moves the widget to the rectangle of the view's client area, with repainting; an inverted
// rectangle (a view too small for the control) gives an empty widget.
void MoveControlWidget(QWidget& widget, const RECT& rect);
// Hides the widget, cuts its signals and deletes it: later when the call comes from inside
// one of the widget's own signals (Qt is still using it), at once otherwise.
void DeleteControlWidget(QWidget& widget, bool insideItsSignal);
