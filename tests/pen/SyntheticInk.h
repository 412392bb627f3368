// A synthetic handwriting generator for the ink-grouping tests: zigzag letters on lines of
// writing, with dots, capitals and trailing dashes, that remember the words they were written as.
#pragma once

#include "pen/inkgroup/WordGrouper.h"

#include <string_view>
#include <vector>

namespace SyntheticInk {

using InkGrouping::InkPoint;

struct InkStyle {
    int xHeight = 60;      // height of a small letter
    int pitch = 40;        // advance of one letter
    int wordGap = 140;     // blank between two words
    int slantPercent = 0;  // x shift per 100 units of rise
    int lineSpacing = 240; // baseline to baseline
    int left = 200;        // x of the first letter of a line
    int firstBaseline = 300;
};

// One stroke: its points and the closing pen-up mark (0, -1).
using Stroke = std::vector<InkPoint>;

class Writer {
public:
    explicit Writer(InkStyle style = {}) : style_(style), x_(style.left) {}

    // Writes a word. Small letters are zigzags joined in one stroke per run; an upper-case
    // letter is a tall stroke of its own; '.' is a dot on the baseline and '\'' a dot above the
    // letters; '`' is a short mark at the x-height; '_' leaves half a letter blank and a digit d a
    // blank of 4d units; ' ' leaves a blank of the word gap without starting a new word.
    Writer& Word(std::string_view letters);
    // Each small letter as a stroke of its own.
    Writer& PrintedWord(std::string_view letters);
    // A horizontal stroke at half the x-height, `length` long, `gap` after the last letter; it
    // belongs to the last word.
    Writer& Dash(int length, int gap);
    // A stroke just under the baseline below the last `words` words. It belongs to none of
    // them: its number is Strokes().size() - 1 right after the call.
    Writer& Underline(int words);
    // Moves on by `units` without writing.
    Writer& Skip(int units);
    // Starts the next line.
    Writer& NewLine();

    const std::vector<Stroke>& Strokes() const { return strokes_; }
    // For each line, each word's stroke numbers (0-based, in writing order).
    const std::vector<std::vector<std::vector<int>>>& Lines() const { return lines_; }

    // Every word of every line, in writing order.
    std::vector<std::vector<int>> Words() const;

private:
    int Baseline() const { return style_.firstBaseline + line_ * style_.lineSpacing; }
    InkPoint At(int x, int y) const;
    void AddStroke(const std::vector<InkPoint>& corners, bool toWord = true);
    void BeginWord();

    InkStyle style_;
    int x_;
    int line_ = 0;
    bool wordOpen_ = false;
    std::vector<Stroke> strokes_;
    std::vector<std::vector<std::vector<int>>> lines_{{}};
    std::vector<int> wordLefts_;
};

} // namespace SyntheticInk
