// The hint codes that a document sends to its views with CDocument::UpdateAllViews.
#pragma once

#include "platform/WinTypes.h"

inline constexpr LPARAM HintReset = 0;         // scroll to 0, recompute, redraw everything
inline constexpr LPARAM HintDropPageAreas = 9; // the document is closing
inline constexpr LPARAM HintCursor = 18;       // show the document's cursor at once
