// Handwriting for tests and benchmarks: a single-stroke print alphabet as line segments (lower
// case, digits and a few capitals) that writes a word's strokes at a given size and place.
#pragma once

#include "model/LRect.h"

#include <memory>
#include <string_view>
#include <vector>

class CObList;
class CStroke;

namespace PrintInk {

using Stroke = std::vector<LPoint>;

// The characters the alphabet has: a to z, 0 to 9, A B D E H T and the blank.
bool HasGlyph(char c);

// The strokes of text written from topLeft (the top of its tallest letters) with letters
// `height` document units from their top to the baseline; descenders go a third below. Letters
// the alphabet lacks are left out.
std::vector<Stroke> Write(std::string_view text, LPoint topLeft, int height);
// The distance from one letter's start to the next one's.
int Advance(char c, int height);

// Strokes as CStroke objects appended to list; owner keeps them.
void AddToList(const std::vector<Stroke>& strokes, CObList& list,
               std::vector<std::unique_ptr<CStroke>>& owner);

} // namespace PrintInk
