// Text blocks built from a short description of their words, over the fake font back-end, and a
// dump of a block's layout.
#pragma once

#include "model/Abzatz.h"
#include "model/RectHint.h"
#include "platform/FakeFontBackEnd.h"
#include "tests/model/WordFixture.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

// The default font at a stored height of -200: an ascent of 200, 100 units a character and 50 a
// blank. Line n of page 1 has its baseline at 750 + 500 n.
class AbzatzFixture : public WordFixture<CFakeFontBackEnd> {
protected:
    static constexpr std::int32_t kChar = 100;
    static constexpr std::int16_t kBlank = 50;
    static constexpr std::int32_t kAscent = 200;

    AbzatzFixture() : WordFixture(Face(-200)) {}

    static std::int32_t BaseLine(std::int32_t line, std::int32_t page = 0) {
        return page * PageMetrics.height + PageMetrics.top + line * PageMetrics.lineSpacing;
    }

    // A word of text (its width 100 a character) with leading space, placed at x on line.
    static CLogos* Word(const char* text, std::int32_t x = 2000, std::int32_t line = 1,
                        std::int16_t space = 0) {
        CLogos* word = TextWord(text, x, BaseLine(line)).release();
        word->SetLeadingSpace(space);
        return word;
    }

    // A block between left and right holding words, laid out from its first word.
    static std::unique_ptr<CAbzatz> Block(const std::vector<CLogos*>& words,
                                          std::int16_t left = 2000, std::int16_t right = 6000,
                                          WORD alignment = CAbzatz::AlignLeft, bool layout = true) {
        auto block = std::make_unique<CAbzatz>();
        block->SetIndentsUnsnapped(left, right);
        block->SetAlignmentWord(alignment);
        for (CLogos* word : words)
            block->AddTail(word);
        block->RecalcBounds();
        if (layout && !words.empty())
            block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
        return block;
    }

    // Words of texts, each one blank after the other on line 1.
    static std::vector<CLogos*> Words(const std::vector<const char*>& texts) {
        std::vector<CLogos*> words;
        std::int32_t x = 2000;
        for (const char* text : texts) {
            words.push_back(Word(text, x));
            x += static_cast<std::int32_t>(std::char_traits<char>::length(text)) * kChar + kBlank;
        }
        return words;
    }

    // One entry per child: "line:left/space", and the run bits as "<" (start) and ">" (end).
    static std::string Dump(CAbzatz& block) {
        std::ostringstream out;
        bool first = true;
        for (CObject* object : block) {
            CRectObList* child = CRectObList::AsList(object);
            out << (first ? "" : " ") << CAbzatz::LineOf(*child) << ':'
                << child->GetBoundsRect().left << '/' << child->GetLeadingSpace();
            if (child->TestFlags(CRectObList::FlagRunStart))
                out << '<';
            if (child->TestFlags(CRectObList::FlagRunEnd))
                out << '>';
            first = false;
        }
        return out.str();
    }

    static CLogos* At(CAbzatz& block, int index) {
        return static_cast<CLogos*>(block.GetAt(block.FindIndex(index)));
    }

    static void DeleteHints(CObList& hints) {
        while (!hints.IsEmpty())
            delete hints.RemoveHead();
    }
};
