/*
 * Wraps the base caret's setters so that the undo journal sees a member's old value before the
 * base overwrites it. Setters compare first, which keeps unchanged values out of the journal,
 * while a whole-caret copy announces its fields without comparing. Setting a block also passes it
 * on to the document as template.
 */
#include "document/DocTextCaret.h"

#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"

IMPLEMENT_DYNCREATE(CDocTextCaret, CTextCaret)

namespace {

// Announces member when value differs from it.
template <class Member>
void AnnounceChange(const Member& member, const Member& value) {
    // Must run before the base setter: afterwards the old value would be gone and both sides would
    // compare equal.
    if (member != value)
        RecordUndo(member);
}

} // namespace

void CDocTextCaret::SetTextBlock(CRectObList* block) {
    ASSERT(IsJournaled(block)); // only what hangs in the document
    AnnounceChange(m_block, block);
    CTextCaret::SetTextBlock(block);
    // Asked after the base call, so that the new block is the one tested; an invalid or null block
    // leaves the template as it was.
    if (m_document && GetValidTextBlock())
        m_document->SetAbzatzTemplate(m_block);
}

void CDocTextCaret::SetWord(CRectObList* word) {
    ASSERT(IsJournaled(word));
    AnnounceChange(m_word, word);
    CTextCaret::SetWord(word);
}

void CDocTextCaret::SetCharIndex(std::int16_t index) {
    AnnounceChange(m_charIndex, index);
    CTextCaret::SetCharIndex(index);
}

void CDocTextCaret::SetX(std::int32_t x) {
    AnnounceChange(m_x, x);
    CTextCaret::SetX(x);
}

void CDocTextCaret::SetY(std::int32_t y) {
    AnnounceChange(m_y, y);
    CTextCaret::SetY(y);
}

void CDocTextCaret::SetHeight(std::int32_t height) {
    AnnounceChange(m_height, height);
    CTextCaret::SetHeight(height);
}

void CDocTextCaret::SetSuppressed(std::int16_t suppressed) {
    AnnounceChange(m_suppressed, suppressed);
    CTextCaret::SetSuppressed(suppressed);
}

void CDocTextCaret::SetDetached(std::int16_t detached) {
    if (detached != m_detached)
        CTextCaret::SetDetached(detached);
}

std::int16_t CDocTextCaret::MoveToDocStart() {
    CTextCaret::MoveToDocStart();
    if (!m_document)
        return 1;
    // The caret has moved by now, so this is the block at the document's start, not the one it
    // left.
    if (CRectObList* block = m_document->GetCaretAbzatz())
        m_document->GivePageTextFormat(*block);
    return 1;
}

void CDocTextCaret::AssignFrom(const CTextCaret& other) {
    // CopyFrom bypasses the announcing setters, so the fields are recorded here first; a field
    // added to the copy needs its own line.
    RecordUndo(m_document);
    RecordUndo(m_block);
    RecordUndo(m_word);
    RecordUndo(m_charIndex);
    RecordUndo(m_suppressed);
    RecordUndo(m_detached);
    RecordUndo(m_showCount);
    RecordUndo(m_x);
    RecordUndo(m_y);
    RecordUndo(m_height);
    CopyFrom(other);
}
