// The document's own text caret: every change of a member is announced to the undo journal
// before it happens, and the document's template text block follows the caret's block.
#pragma once

#include "document/TextCaret.h"

class CDocTextCaret : public CTextCaret {
    DECLARE_DYNCREATE(CDocTextCaret)

public:
    CDocTextCaret() = default;

    // Each announces the member with its size (RecordUndo) only when the value changes, then
    // does what the base does. The block and the word must be none or hang in the document
    // (journaled); a valid block gives the template its class and format.
    void SetTextBlock(CRectObList* block) override;
    void SetWord(CRectObList* word) override;
    void SetCharIndex(std::int16_t index) override;
    void SetX(std::int32_t x) override;
    void SetY(std::int32_t y) override;
    void SetHeight(std::int32_t height) override;
    void SetSuppressed(std::int16_t suppressed) override;
    // The base only when the flag changes.
    void SetDetached(std::int16_t detached) override;
    // The base, then the caret's text block (CVornDoc::GetCaretAbzatz) is set up for the page:
    // left aligned between the margins, an ink word gap of half a line spacing, no first-line
    // indent.
    std::int16_t MoveToDocStart() override;

    // Announces every field, then copies other (CopyFrom).
    void AssignFrom(const CTextCaret& other);
};
