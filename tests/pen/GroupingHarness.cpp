/*
 * Owns a word grouper for the length of a test and turns its packed answers into plain vectors.
 * Strokes go in through Add, Group then runs the grouping and takes out each reported word as a
 * list of stroke numbers, and Describe makes such a list readable in a failure message.
 */
#include "GroupingHarness.h"

#include <string>

namespace SyntheticInk {

using namespace InkGrouping;

GroupingHarness::GroupingHarness(const GroupingOptions& options)
    : engine_(CreateWordGrouper(nullptr, &options.characterSize)) {
    // The other two options are set through params after creation, and so before the first stroke
    // is added.
    if (engine_ != nullptr) {
        engine_->params->sensitivity = options.sensitivity;
        engine_->params->holdBackFactor = options.holdBackFactor;
    }
}

GroupingHarness::~GroupingHarness() {
    DestroyWordGrouper(engine_);
}

std::int16_t GroupingHarness::Add(const Stroke& stroke) {
    // The length is passed in 16 bits, so a stroke may hold at most 32,767 points, its closing
    // mark included.
    return WordGrouperAddStroke(engine_, stroke.data(), static_cast<std::int16_t>(stroke.size()));
}

std::vector<std::int16_t> GroupingHarness::Add(const std::vector<Stroke>& strokes) {
    std::vector<std::int16_t> answers;
    for (const Stroke& stroke : strokes)
        answers.push_back(Add(stroke));
    return answers;
}

Words GroupingHarness::Group(bool final, std::uint32_t* result) {
    const std::uint32_t r = WordGrouperGroup(engine_, final ? 1 : 0);
    if (result != nullptr)
        *result = r;
    Words words;
    // The low 16 bits of the result are the number of words; the caller gets the whole value
    // through `result`.
    for (std::uint32_t i = 0; i < (r & 0xffff); ++i) {
        std::uint32_t it = WordGrouperTakeWord(engine_, static_cast<std::int32_t>(i));
        std::vector<int> word;
        // `it` is a cursor that WordGrouperNextStroke moves on. The word is finished when its low
        // 16 bits reach zero.
        while ((it & 0xffff) != 0)
            word.push_back(WordGrouperNextStroke(engine_, &it));
        words.push_back(word);
    }
    return words;
}

std::vector<WordTableEntry> GroupingHarness::Table() const {
    std::vector<WordTableEntry> table;
    // A word number of 0 ends the table. The bound is tested first, so a full table without an end
    // marker is not read past its end.
    for (int i = 0; i < kMaxWords && engine_->output->wordTable[i].wordNumber != 0; ++i)
        table.push_back(engine_->output->wordTable[i]);
    return table;
}

std::string Describe(const Words& words) {
    std::string text;
    for (const auto& word : words) {
        text += '{';
        // Words {0, 1} and {2} become "{0,1}{2}".
        for (std::size_t i = 0; i < word.size(); ++i)
            text += (i ? "," : "") + std::to_string(word[i]);
        text += '}';
    }
    return text;
}

} // namespace SyntheticInk
