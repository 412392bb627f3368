// A document for the caret tests, on the fake font back-end: two text blocks on page 1 and one
// on page 2, text words with leading blanks, an ink word, and a drawing on page 1.
#pragma once

#include "VornDocFixture.h"
#include "document/DocTextCaret.h"
#include "model/Abzatz.h"
#include "model/Diagram.h"
#include "model/Logos.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "platform/FakeFontBackEnd.h"
#include "tests/model/ObjectTrees.h"

#include <memory>
#include <string>
#include <vector>

// Words in a font of height 200: 100 units a character, 50 a blank. Line n of page p has its
// baseline at p x 11000 + 750 + 500 n.
//
//   block A, page 1, indents 2000 to 3950: line 1 "aaaa" " bbbb" "  cc" ink " dddd", line 2
//            "eeee" " ffff"; the ink word 100 after "cc" and 50 before "dddd"
//   block B, page 1, line 6: "gg" " hh"
//   drawing, page 1, (5000, 4000) to (7000, 6000), a rectangle inside
//   block C, page 2, line 1: "ii" " jj"
class TextCaretFixture : public VornDocFixture {
protected:
    static std::int32_t BaseLine(std::int32_t line, std::int32_t page = 0) {
        return page * 11000 + 750 + line * 500;
    }

    TextCaretFixture() { BuildDocument(); }

    // The document above, made anew (the old one emptied and destroyed).
    void BuildDocument() {
        if (document)
            document->DeleteContents();
        document = MakeDocument();
        document->OnNewDocument();
        CRectObList& root = document->GetRootList();
        blockA = Block(2000, 3950, BaseLine(1),
                       {{"aaaa", 0},
                        {"bbbb", 1},
                        {"cc", 2},
                        {nullptr, 0},
                        {"dddd", 1},
                        {"eeee", 1},
                        {"ffff", 1}});
        blockB = Block(2000, 6000, BaseLine(6), {{"gg", 0}, {"hh", 1}});
        drawing = new CDiagram;
        auto* rectangle = new CRectangle;
        rectangle->GetBoundsRect() = LRect(5200, 4200, 6800, 5800);
        rectangle->GetFrameRect() = rectangle->GetBoundsRect();
        drawing->AddTail(rectangle);
        drawing->GetBoundsRect() = LRect(5000, 4000, 7000, 6000);
        drawing->GetFrameRect() = drawing->GetBoundsRect();
        blockC = Block(2000, 6000, BaseLine(1, 1), {{"ii", 0}, {"jj", 1}});
        for (CRectObList* object : std::vector<CRectObList*>{blockA, blockB, drawing, blockC})
            JournalAddTail(object, root);
        caret().Reset();
    }

    CDocTextCaret& caret() { return document->GetCaret(); }

    // The index-th child of block as a word.
    static CLogos* WordAt(CAbzatz* block, int index) {
        return static_cast<CLogos*>(block->GetAt(block->FindIndex(index)));
    }
    // Word k of the whole document in reading order: A's 0 to 6, B's 7 and 8, C's 9 and 10.
    CLogos* W(int k) const {
        if (k < 7)
            return WordAt(blockA, k);
        if (k < 9)
            return WordAt(blockB, k - 7);
        return WordAt(blockC, k - 9);
    }
    CAbzatz* BlockOf(int k) const { return k < 7 ? blockA : k < 9 ? blockB : blockC; }
    // The number of word in W's order; -1 for none.
    int NumberOf(const CRectObList* word) const {
        for (int k = 0; k < 11; ++k)
            if (W(k) == word)
                return k;
        return -1;
    }
    // Puts the caret on word k at index, through the setters.
    void Put(int k, std::int16_t index) {
        caret().SetTextBlock(BlockOf(k));
        caret().SetWord(W(k));
        caret().SetCharIndex(index);
    }

    struct WordRow {
        const char* text; // null: an ink word
        std::int16_t blanks;
    };

    static CAbzatz* Block(std::int16_t left, std::int16_t right, std::int32_t baseLine,
                          const std::vector<WordRow>& words) {
        auto* block = new CAbzatz;
        block->SetIndentsUnsnapped(left, right);
        std::int32_t x = left;
        for (const WordRow& row : words) {
            auto* word = new CLogos;
            word->SetLogFont(Font());
            if (row.text) {
                word->SetText(row.text);
                word->GetBoundsRect() = LRect(x, baseLine - 1, x + 1, baseLine);
                word->SetBaseLineOffset(1);
                word->RecalcLayout(nullptr, 0, 0);
            } else {
                word->AddStroke(MakeStroke({{x + 50, baseLine - 150}, {x + 250, baseLine}}));
                word->SetBaseLineOffset(150);
            }
            word->SetLeadingSpace(static_cast<std::int16_t>(row.blanks * 50));
            block->AddTail(word);
            x += 400;
        }
        block->SetInkWordGap(100);
        block->RecalcBounds();
        block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
        return block;
    }

    static LOGFONT Font() {
        LOGFONT font;
        font.lfHeight = -200;
        font.lfWeight = 400;
        font.SetFaceName("Arial");
        return font;
    }

    CFakeFontBackEnd m_fakeFonts;
    ScopedFontBackEnd m_fontScope{m_fakeFonts};
    std::unique_ptr<CVornDoc> document;
    CAbzatz* blockA = nullptr;
    CAbzatz* blockB = nullptr;
    CAbzatz* blockC = nullptr;
    CDiagram* drawing = nullptr;

public:
    ~TextCaretFixture() override {
        if (document)
            document->DeleteContents();
    }
};
