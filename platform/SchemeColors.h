// The page colour schemes: four rows of eight colours that paint the paper, its margin and
// page-end lines and its ruled lines, on the screen and in PDF output.
#pragma once

#include "platform/WinTypes.h"

inline constexpr int kSchemeCount = 4;
inline constexpr int kSchemeElementCount = 8;
inline constexpr int kSchemeEntryCount = kSchemeCount * kSchemeElementCount;

// What the elements of a row paint. Elements 4 and 6 are black like 1 to 3 and 5.
inline constexpr int kSchemePaper = 0;
inline constexpr int kSchemeLeftMargin = 1;
inline constexpr int kSchemeRightMargin = 2;
inline constexpr int kSchemeTopMargin = 3;
inline constexpr int kSchemePageEnd = 5;
inline constexpr int kSchemeRuledLine = 7;

// The scheme clamped into 0..3 and the element into 0..7: schemes come from profiles, files
// and peers, and a negative or too large one must still pick a row.
constexpr int ClampScheme(int scheme) {
    return scheme < 0 ? 0 : scheme >= kSchemeCount ? kSchemeCount - 1 : scheme;
}
constexpr int ClampSchemeElement(int element) {
    return element < 0 ? 0 : element >= kSchemeElementCount ? kSchemeElementCount - 1 : element;
}
// The entry of the clamped pair, scheme x 8 + element: 0..31.
constexpr int SchemeEntryIndex(int scheme, int element) {
    return ClampScheme(scheme) * kSchemeElementCount + ClampSchemeElement(element);
}

// The colour of an entry, numbers out of range clamped: element 0 the paper, RGB(255, 255,
// 128), (196, 196, 196), (128, 128, 255), (128, 255, 128) for schemes 0 to 3; elements 1 to 6
// black; element 7 RGB(128, 128, 128) in every scheme.
COLORREF SchemeColor(int scheme, int element);
