// A text block of "word" words in BenchFace for the benchmarks that type and move through text.
#pragma once

#include "bench/OffscreenFonts.h"
#include "model/Abzatz.h"
#include "model/Logos.h"

// words words from x 1000 on the baseline, laid out between the indents 1000 and right.
inline CAbzatz* MakeWordBlock(std::int32_t baseLine, int words, std::int16_t right) {
    auto* block = new CAbzatz;
    block->SetIndentsUnsnapped(1000, right);
    for (int k = 0; k < words; ++k) {
        auto* word = new CLogos;
        word->SetLogFont(BenchFace());
        word->SetText("word");
        word->GetBoundsRect() = LRect(1000 + 100 * k, baseLine - 1, 1001 + 100 * k, baseLine);
        word->SetBaseLineOffset(1);
        word->RecalcLayout(nullptr, 0, 0);
        word->SetLeadingSpace(word->GetSpaceWidth());
        block->AddTail(word);
    }
    block->RecalcBounds();
    block->Reflow(block->GetFirstItem(), nullptr, 1, 1, 0, 0);
    return block;
}
