/*
 * Turns strings into pen strokes by moving x_ along the current line and handing corners, slanted
 * by At, to AddStroke. AddStroke stores the points and files the stroke's number under the last
 * word of the last line. A word must therefore be begun on a line, through Word or PrintedWord,
 * before Dash or Underline is called there.
 */
#include "SyntheticInk.h"

#include <algorithm>
#include <cstdlib>

namespace SyntheticInk {

InkPoint Writer::At(int x, int y) const {
    // Points above the baseline shift right and points below it shift left: with slantPercent 30,
    // a point 60 units up moves 60 * 30 / 100 = 18 units.
    const int slanted = x + (Baseline() - y) * style_.slantPercent / 100;
    return {static_cast<std::int16_t>(slanted), static_cast<std::int16_t>(y)};
}

// Joins the corners with points about 5 units apart, as a pen would report them.
void Writer::AddStroke(const std::vector<InkPoint>& corners, bool toWord) {
    Stroke stroke;
    stroke.push_back(corners.front());
    for (std::size_t i = 1; i < corners.size(); ++i) {
        const InkPoint a = corners[i - 1];
        const InkPoint b = corners[i];
        // The longer axis sets the count: a rise of 60 over 20 gives 12 steps. At least one step
        // is kept so that a short segment still reaches its end corner.
        const int steps = std::max(1, std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) / 5);
        for (int k = 1; k <= steps; ++k)
            stroke.push_back({static_cast<std::int16_t>(a.x + (b.x - a.x) * k / steps),
                              static_cast<std::int16_t>(a.y + (b.y - a.y) * k / steps)});
    }
    stroke.push_back({0, -1});
    // The number is read before the stroke is stored, so it equals the index the stroke is about
    // to get.
    if (toWord)
        lines_.back().back().push_back(static_cast<int>(strokes_.size()));
    strokes_.push_back(std::move(stroke));
}

void Writer::BeginWord() {
    // The gap goes before the second and later words of a line; NewLine clears wordOpen_, so a
    // first word starts at the left edge.
    if (wordOpen_)
        x_ += style_.wordGap;
    lines_.back().emplace_back();
    wordLefts_.push_back(x_);
    wordOpen_ = true;
}

Writer& Writer::Word(std::string_view letters) {
    BeginWord();
    const int base = Baseline();
    const int h = style_.xHeight;
    const int p = style_.pitch;
    std::vector<InkPoint> run;
    auto flush = [&] {
        if (!run.empty())
            AddStroke(run);
        run.clear();
    };
    for (char c : letters) {
        if (c >= 'a' && c <= 'z') {
            // Neighbouring letters share a corner, so only the first adds its start: "abc" gives 1
            // + 3 * 2 = 7 corners.
            if (run.empty())
                run.push_back(At(x_, base));
            run.push_back(At(x_ + p / 2, base - h));
            run.push_back(At(x_ + p, base));
            x_ += p;
        } else if (c >= 'A' && c <= 'Z') {
            flush();
            AddStroke({At(x_, base), At(x_ + p / 3, base - 3 * h), At(x_ + 2 * p / 3, base - 3 * h),
                       At(x_ + p, base)});
            x_ += p + p / 2;
        } else if (c == '.') {
            flush();
            AddStroke({At(x_ + 4, base - 2), At(x_ + 6, base), At(x_ + 4, base)});
            x_ += p / 2;
        } else if (c == '\'') {
            // The run is not flushed here, so the mark gets a lower stroke number than the letters
            // under it. Going back half a pitch puts it over the last letter's peak.
            AddStroke({At(x_ - p / 2, base - 2 * h), At(x_ - p / 2 + 2, base - 2 * h + 3)});
        } else if (c == '_') {
            flush();
            x_ += p / 2;
        } else if (c >= '1' && c <= '9') {
            flush();
            x_ += 4 * (c - '0');
        } else if (c == '`') {
            flush();
            AddStroke({At(x_, base - h), At(x_ + 3, base - h - 3)});
            x_ += 3;
        } else if (c == ' ') {
            flush();
            x_ += style_.wordGap;
        }
    }
    flush();
    return *this;
}

Writer& Writer::PrintedWord(std::string_view letters) {
    BeginWord();
    const int base = Baseline();
    for (char c : letters) {
        (void)c;
        AddStroke({At(x_, base), At(x_ + style_.pitch / 3, base - style_.xHeight),
                   At(x_ + 2 * style_.pitch / 3, base)});
        x_ += style_.pitch;
    }
    return *this;
}

Writer& Writer::Dash(int length, int gap) {
    x_ += gap;
    const int y = Baseline() - style_.xHeight / 2;
    AddStroke({At(x_, y), At(x_ + length, y)});
    x_ += length;
    return *this;
}

Writer& Writer::Underline(int words) {
    // `words` must lie between 1 and the number of words begun on this line, because NewLine
    // empties wordLefts_.
    const int from = wordLefts_[wordLefts_.size() - static_cast<std::size_t>(words)];
    const int y = Baseline() + 8;
    AddStroke({At(from, y), At(x_, y)}, false);
    return *this;
}

Writer& Writer::Skip(int units) {
    x_ += units;
    return *this;
}

Writer& Writer::NewLine() {
    ++line_;
    x_ = style_.left;
    wordOpen_ = false;
    lines_.emplace_back();
    wordLefts_.clear();
    return *this;
}

std::vector<std::vector<int>> Writer::Words() const {
    std::vector<std::vector<int>> words;
    for (const auto& line : lines_)
        for (const auto& word : line)
            if (!word.empty())
                words.push_back(word);
    return words;
}

} // namespace SyntheticInk
