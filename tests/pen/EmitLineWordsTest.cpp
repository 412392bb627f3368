// Word emission over a hand-built line: the one-stroke-one-word rule on ties and on strokes
// that span more than two words.
#include "pen/inkgroup/GroupingState.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

using namespace InkGrouping;

// A line from x = 0 to 600 with inner gaps at the given middles, each 80 wide (effective),
// and strokes with the given boxes.
class LineFixture {
public:
    LineFixture(std::initializer_list<int> gapMiddles, std::initializer_list<StrokeBox> boxes)
        : state_(std::make_unique<GroupingState>()),
          output_(std::make_unique<WordGrouperOutput>()) {
        output_->wordTable = table_;
        GroupingState& s = *state_;
        s.charSize = s.letterWidth = s.letterPitch = 40;
        s.spacingRatio = 30;
        s.lineCount = 1;
        s.lineLeft = s.lineCoreLeft = 0;
        s.lineRight = s.lineCoreRight = 600;
        s.emissionMode = kEmitFinal;
        s.workFlags = kWorkNoStroke;
        std::fill(std::begin(s.profile), std::end(s.profile), std::int16_t{300});
        gaps_.push_back({0, 0, 0, 0, 0, 0});
        for (int m : gapMiddles) {
            const auto middle = static_cast<std::int16_t>(m);
            gaps_.push_back({middle, static_cast<std::int16_t>(m - 40),
                             static_cast<std::int16_t>(m - 40), 80, 80, 80});
        }
        gaps_.push_back({600, 600, 600, 0, 0, 0});
        s.gaps = gaps_.data();
        s.gapCount = static_cast<std::int16_t>(gaps_.size());
        s.gapCapacity = s.gapCount;
        for (const StrokeBox& box : boxes)
            s.boxes[s.strokesInLine++] = box;
    }

    std::vector<std::vector<int>> Emit() {
        EXPECT_EQ(EmitLineWords(state_.get(), output_.get()), 0);
        std::vector<std::vector<int>> words;
        for (int i = 0; i < output_->wordCount; ++i) {
            const WordTableEntry& e = table_[i];
            words.emplace_back(output_->strokes + e.firstStroke,
                               output_->strokes + e.firstStroke + e.strokeCount);
        }
        return words;
    }

private:
    std::unique_ptr<GroupingState> state_;
    std::unique_ptr<WordGrouperOutput> output_;
    WordTableEntry table_[kMaxWords] = {};
    std::vector<LineGap> gaps_;
};

StrokeBox Box(int left, int right) {
    return {static_cast<std::int16_t>(left), static_cast<std::int16_t>(right), 270,
            static_cast<std::int16_t>(right)};
}

using Words = std::vector<std::vector<int>>;

TEST(EmitLineWordsTest, StrokeOverTwoWordsStaysInTheOneItOverlapsMoreTheLeftOnATie) {
    // One inner gap at 300: the words' scoring spans meet at 300 + 80 / 4 = 320.
    struct Case {
        int left, right;
        Words words;
    };
    const Case cases[] = {
        {280, 360, {{0, 2}, {1}}}, // 40 and 40: a tie stays left
        {290, 370, {{0}, {1, 2}}}, // 30 against 50
        {270, 350, {{0, 2}, {1}}}, // 50 against 30
    };
    for (const Case& c : cases) {
        LineFixture line({300}, {Box(20, 240), Box(360, 580), Box(c.left, c.right)});
        EXPECT_EQ(line.Emit(), c.words) << c.left << ".." << c.right;
    }
}

TEST(EmitLineWordsTest, StrokeOverThreeWordsEndsInOneOfThem) {
    // Word spans 0..220, 220..340 and 340..600. A bar from 60 to 580 overlaps them by 160, 120
    // and 240: comparing neighbours only would drop it from the middle word first and leave it
    // in the two outer ones.
    LineFixture line({200, 320}, {Box(20, 150), Box(250, 270), Box(400, 580), Box(60, 580)});
    EXPECT_EQ(line.Emit(), (Words{{0}, {1}, {2, 3}}));
}

} // namespace
