// The text arithmetic of a boxed correction: the correction boxes alternate, box 2k the gap
// before character k of the word, box 2k + 1 character k itself.
#pragma once

#include "document/WritingGuide.h"
#include "model/LRect.h"
#include "platform/WinTypes.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

// text with the pieces of pieces (NUL-separated; the last may lack its NUL) written from the
// boxes of starts, piece i from box starts[i] on, one box per character. Boxes at or beyond
// 2 x length append (when erasing they are ignored: nothing to erase there), even boxes insert
// and odd ones replace or, with erase, remove. The starts come from peers too: a negative box
// (read as signed) is skipped, only min(pieces, starts) pieces are used, and every position is
// kept within the text.
std::string MergeBoxedCorrection(std::string_view text, std::span<const WORD> starts,
                                 std::string_view pieces, bool erase);

// The odd boxes of guide (numbered row by row) that rect covers: their common area is at least
// 3/4 of rect's area or of one box's area, and not zero.
std::vector<WORD> CoveredOddBoxes(const WritingGuide& guide, const LRect& rect);
