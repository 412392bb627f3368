// Fills the platform's system metrics from the Qt style the program's widgets are drawn in.
#pragma once

class QStyle;

// The scroll-bar thickness and arrow sizes become the style's scroll-bar extent (the arrow
// buttons of the bar are square); the caption and its size box the style's title bar.
void LoadSystemMetrics(const QStyle& style);
