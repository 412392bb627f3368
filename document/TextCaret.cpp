/*
 * Keeps a caret as a text block, a word and a character index, or as a free point when detached,
 * and moves it through the document's root list. Steps from word to word find a cell with the
 * search helpers and go through StepOnto, which remembers the cells before the setters ask for
 * geometry. While the caret stands on a word, x, y and height are worked out from that word at
 * each query; the stored numbers count when it is detached or has no word. Remembered cells hold
 * only while the lists' change counts stay the same.
 */
#include "document/TextCaret.h"

#include "document/PageGrid.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "model/ExtentIndex.h"
#include "model/Logos.h"
#include "model/ObjectArchive.h"
#include "platform/Diagnostics.h"
#include "platform/SystemCaret.h"

#include <algorithm>
#include <limits>
#include <utility>

IMPLEMENT_DYNCREATE(CTextCaret, CObject)

namespace {

// Saturates instead of wrapping, for sums and differences worked out in 64 bits: 2147483647 + 10
// gives 2147483647.
std::int32_t Hold32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The first caret stop of list after (forward) or before from, or from the head (tail) when
// from is null; at receives its cell.
CLogos* FindStop(const CObList& list, POSITION from, bool forward, POSITION& at) {
    // from itself is never answered: the first GetNext or GetPrev only steps past it. When from is
    // the last cell in that direction, position becomes null and the search fails at once.
    POSITION position = from;
    if (!position)
        position = forward ? list.GetHeadPosition() : list.GetTailPosition();
    else
        forward ? list.GetNext(position) : list.GetPrev(position);
    while (position) {
        // GetNext and GetPrev move position on, so the cell of the object they answer has to be
        // kept beforehand.
        const POSITION here = position;
        CObject* child = forward ? list.GetNext(position) : list.GetPrev(position);
        if (CLogos* word = CaretStopOf(child)) {
            at = here;
            return word;
        }
    }
    at = nullptr;
    return nullptr;
}

// The first (forward) or last caret stop of the first text block after (before) from in root.
CLogos* FindBlockStop(const CObList& root, POSITION from, bool forward, CRectObList*& block,
                      POSITION& blockAt, POSITION& wordAt) {
    POSITION position = from;
    if (!position)
        position = forward ? root.GetHeadPosition() : root.GetTailPosition();
    else
        forward ? root.GetNext(position) : root.GetPrev(position);
    while (position) {
        const POSITION here = position;
        CObject* child = forward ? root.GetNext(position) : root.GetPrev(position);
        if (!IsTextBlock(child))
            continue;
        CRectObList* candidate = CRectObList::AsList(child);
        // A text block without a caret stop is passed over. block and blockAt are written only on
        // success, so a caller must go by the returned word.
        if (CLogos* word = FindStop(*candidate, nullptr, forward, wordAt)) {
            block = candidate;
            blockAt = here;
            return word;
        }
    }
    return nullptr;
}

// The first text word of block from (exclusive) on in the direction; null when none.
CLogos* FindTextWord(const CObList& block, POSITION from, bool forward) {
    // at is both the start and the result of each search, so every turn goes on behind the word
    // found last, and the loop ends when FindStop answers null.
    POSITION at = from;
    while (CLogos* word = FindStop(block, at, forward, at)) {
        if (!word->IsTextEmpty())
            return word;
    }
    return nullptr;
}

// The text block of root that holds word as a child, with the cells of both. The blocks whose
// frame spans the middle of the word's line are searched first, the others only when none of
// those holds it, so that a word is found in one block's search in a document of any length.
// A word is in one block: the search runs from the tail, where new words are placed.
bool FindWordInRoot(const CObList& root, CLogos& word, CRectObList*& block, POSITION& blockAt,
                    POSITION& wordAt) {
    const LRect& cell = word.GetFrameRect();
    // A cell from 100 to 140 has its middle at 120. A frame from 0 to 120 does not span it, as the
    // bottom is excluded; one from 120 to 200 does.
    const std::int64_t middle = (std::int64_t{cell.top} + cell.bottom) / 2;
    for (const bool spanning : {true, false}) {
        for (POSITION position = root.GetTailPosition(); position;) {
            const POSITION here = position;
            CObject* child = root.GetPrev(position);
            if (!IsTextBlock(child))
                continue;
            auto* candidate = CRectObList::AsList(child);
            const LRect& frame = std::as_const(*candidate).GetFrameRect();
            // The first pass takes the spanning blocks and the second the rest, so no block is
            // searched twice, and a word whose block's frame does not cover its line is still
            // found.
            if ((frame.top <= middle && middle < frame.bottom) != spanning)
                continue;
            if (const POSITION at = candidate->Find(&word)) {
                block = candidate;
                blockAt = here;
                wordAt = at;
                return true;
            }
        }
    }
    return false;
}

// A null word, or an object that is not a CLogos, answers NoLine.
std::int16_t LineOf(CRectObList* word) {
    auto* logos = dynamic_cast<CLogos*>(word);
    return logos ? logos->GetLine() : CRectObList::NoLine;
}

// The sum is taken in 64 bits so that it cannot overflow. Halves are cut towards zero: 10 and 15
// give 12.
std::int32_t Midpoint(std::int32_t a, std::int32_t b) {
    return static_cast<std::int32_t>((std::int64_t{a} + b) / 2);
}

} // namespace

// Null is allowed, as the cast passes it through. Words without content are no caret stops, which
// is why the moves step over them.
CLogos* CaretStopOf(CObject* child) {
    auto* word = dynamic_cast<CLogos*>(child);
    return word && word->HasContent() ? word : nullptr;
}

// Classes derived from CAbzatz count as text blocks too; null does not.
bool IsTextBlock(const CObject* object) {
    return object && object->IsKindOf(RUNTIME_CLASS(CAbzatz));
}

// --- Construction, copy and comparison -------------------------------------------------------

CTextCaret::CTextCaret() : m_height(PageMetrics.lineSpacing) {}

CTextCaret::CTextCaret(const CTextCaret& other) : CObject() {
    CopyFrom(other);
}

// The remembered places are copied with the pointers, so the copy can find its cells without a new
// search as long as the lists have not changed.
void CTextCaret::CopyFrom(const CTextCaret& other) {
    m_document = other.m_document;
    m_block = other.m_block;
    m_word = other.m_word;
    m_charIndex = other.m_charIndex;
    m_showCount = other.m_showCount;
    m_suppressed = other.m_suppressed;
    m_detached = other.m_detached;
    m_x = other.m_x;
    m_y = other.m_y;
    m_height = other.m_height;
    m_blockPlace = other.m_blockPlace;
    m_wordPlace = other.m_wordPlace;
}

// Compares the stored fields, not the answers of the getters, so two carets on the same character
// differ when their stored coordinates do. The remembered places are left out: they only save
// searches and say nothing about where the caret is.
bool CTextCaret::operator==(const CTextCaret& other) const {
    return m_document == other.m_document && m_block == other.m_block && m_word == other.m_word &&
           m_charIndex == other.m_charIndex && m_showCount == other.m_showCount &&
           m_suppressed == other.m_suppressed && m_detached == other.m_detached &&
           m_x == other.m_x && m_y == other.m_y && m_height == other.m_height;
}

// --- Setters -----------------------------------------------------------------------------------

void CTextCaret::SetTextBlock(CRectObList* block) {
    m_block = block;
}

// The block has to be set first, since the caret rectangle is found through it. The index still is
// the one from the word before; callers set the new one afterwards. A null word clears the pointer
// alone and leaves the stored point and the detached flag as they are.
void CTextCaret::SetWord(CRectObList* word) {
    m_word = word;
    if (!word)
        return;
    LRect rect;
    // Asked directly instead of through GetX and GetY, which answer the stored numbers while the
    // caret is detached; GetCaretRect does not look at that flag.
    GetCaretRect(rect);
    SetX(rect.right);
    SetY(rect.bottom);
    SetHeight(Hold32(std::int64_t{rect.bottom} - rect.top));
    SetDetached(0);
}

// Refreshes the stored x and y from the new index, so that they are up to date should the word go
// away later. A detached caret keeps its free point.
void CTextCaret::SetCharIndex(std::int16_t index) {
    m_charIndex = index;
    if (m_detached)
        return;
    const std::int32_t x = GetX();
    const std::int32_t y = GetY();
    SetX(x);
    SetY(y);
}

void CTextCaret::SetX(std::int32_t x) {
    m_x = x;
}

void CTextCaret::SetY(std::int32_t y) {
    m_y = y;
}

void CTextCaret::SetHeight(std::int32_t height) {
    m_height = height;
}

void CTextCaret::SetSuppressed(std::int16_t suppressed) {
    m_suppressed = suppressed;
}

void CTextCaret::SetDetached(std::int16_t detached) {
    // On the change from attached to detached the computed place is frozen into the stored
    // numbers. This must come before the flag is set, because from then on the getters answer only
    // what is stored. Detaching a second time changes nothing.
    if (detached && !m_detached) {
        const std::int32_t x = GetX();
        const std::int32_t y = GetY();
        const std::int32_t height = GetHeight();
        SetX(x);
        SetY(y);
        SetHeight(height);
    }
    m_detached = detached;
}

// Leaves the caret free at the top left of the text area. The stored y is the caret's bottom, so a
// top margin of 100 and a line spacing of 40 give y 140, and the caret reaches from 100 to 140.
std::int16_t CTextCaret::MoveToDocStart() {
    ASSERT(m_document);
    SetWord(nullptr);
    SetTextBlock(nullptr);
    if (m_document) {
        const PageSetup& page = m_document->GetPageSetup();
        SetX(page.left);
        SetY(std::int32_t{page.top} + page.lineSpacing);
        SetHeight(page.lineSpacing);
    }
    // With the word already cleared, the getters answer the numbers just set, so the freeze in
    // SetDetached keeps them.
    SetDetached(1);
    return 1;
}

// The stored point is worked out only at this moment, so it has to be refreshed before it is
// written. Block, word, show count and suppression are not part of the record.
void CTextCaret::SerializeIso(CObjectArchive& archive) {
    if (archive.IsStoring())
        RefreshStoredPoint();
    // The same calls serve storing and loading, so their order and widths are the layout of the
    // record; changing one breaks the reading of records already written.
    archive.BeginObject(ArchiveClass::Caret, "CARET");
    archive.XferLong(m_x)
        .XferLong(m_y)
        .XferLong(m_height)
        .XferLong(m_storedPoint.x)
        .XferLong(m_storedPoint.y)
        .XferWord(m_charIndex)
        .XferByte(m_detached);
    archive.EndObject();
}

// The places are forgotten because their cells belong to the lists of the former document. Block
// and word stay as they are; the caller has to place the caret anew.
void CTextCaret::SetOwner(CVornDoc* document) {
    m_document = document;
    m_blockPlace = Place{};
    m_wordPlace = Place{};
}

// Without a word only x is set, to the mark NoStoredX; y keeps its former value.
void CTextCaret::RefreshStoredPoint() {
    auto* word = dynamic_cast<CLogos*>(m_word);
    if (!word) {
        m_storedPoint.x = NoStoredX;
        return;
    }
    word->GetCaretPoint(m_storedPoint, m_charIndex);
}

// --- Where the block and the word stand --------------------------------------------------------

std::int32_t CTextCaret::LineSpacing() const {
    return m_document ? m_document->GetPageSetup().lineSpacing : PageMetrics.lineSpacing;
}

// The document must not be null here; callers check it themselves or have a non-null
// BlockPosition, which implies it.
CRectObList* CTextCaret::Root() const {
    return &m_document->GetRootList();
}

// Answers the block's cell in the root list, or null when the block is no longer there. The other
// methods rely on this test before they touch m_block, which may point to an object that has left
// the document.
POSITION CTextCaret::BlockPosition() const {
    if (!m_block || !m_document)
        return nullptr;
    const CRectObList* root = Root();
    if (root->CObList::IsEmpty())
        return nullptr;
    const Place& place = m_blockPlace;
    // The change count is compared before GetAt, since a cell remembered before a change to the
    // list may no longer exist.
    if (place.object == m_block && place.list == root &&
        place.rootChanges == root->GetChangeCount() && place.position &&
        root->GetAt(place.position) == m_block)
        return place.position;
    // Only the address is compared: the block is not touched before it is found.
    const ExtentIndex* index = ExtentIndex::For(*root);
    const POSITION position = index ? index->PositionOf(m_block) : root->Find(m_block);
    if (position)
        m_blockPlace = {m_block, root, position, 0, root->GetChangeCount()};
    return position;
}

POSITION CTextCaret::WordPosition() const {
    // BlockPosition comes first because the lines below dereference m_block, which is allowed only
    // once it is known to be in the root list.
    if (!m_word || !BlockPosition())
        return nullptr;
    const Place& place = m_wordPlace;
    const unsigned long long rootChanges = Root()->GetChangeCount();
    // The place holds only while both counts are unchanged: the block's own, and the root's, as
    // the block may have been taken out or replaced in between.
    if (place.object == m_word && place.list == m_block &&
        place.listChanges == m_block->GetChangeCount() && place.rootChanges == rootChanges &&
        place.position && m_block->GetAt(place.position) == m_word)
        return place.position;
    const POSITION position = m_block->Find(m_word);
    if (position)
        m_wordPlace = {m_word, m_block, position, m_block->GetChangeCount(), rootChanges};
    return position;
}

// Trusts its arguments: the cells must have just been found in the lists as they are now, because
// the present change counts are stored with them. The block's place has no use for a list count
// and gets 0.
void CTextCaret::Remember(CRectObList* block, POSITION blockPosition, CRectObList* word,
                          POSITION wordPosition) const {
    const unsigned long long rootChanges = Root()->GetChangeCount();
    m_blockPlace = {block, Root(), blockPosition, 0, rootChanges};
    m_wordPlace = {word, block, wordPosition, block->GetChangeCount(), rootChanges};
}

// Remember runs first so that SetWord and SetCharIndex, which ask for the caret rectangle, find
// both cells without a search. The block goes before the word for the same reason. word must not
// be null.
void CTextCaret::StepOnto(CRectObList* block, POSITION blockPosition, CLogos* word,
                          POSITION wordPosition, bool toEnd) {
    Remember(block, blockPosition, word, wordPosition);
    if (block != m_block)
        SetTextBlock(block);
    SetWord(word);
    SetCharIndex(toEnd ? word->GetLastCharIndex() : std::int16_t{0});
}

std::int16_t CTextCaret::WordLine() const {
    return LineOf(m_word);
}

// --- Position queries --------------------------------------------------------------------------

CRectObList* CTextCaret::GetValidTextBlock() const {
    return BlockPosition() ? m_block : nullptr;
}

// Confirms the block alone. Whether the word still has a cell in that block is answered by
// WordPosition.
BOOL CTextCaret::IsOnWord() const {
    return m_word && BlockPosition();
}

BOOL CTextCaret::HasPosition() const {
    return IsOnWord() || m_detached;
}

// Three cases: a word found in its block gives the rectangle of the character; a word missing from
// a block that is still in the document gives a rectangle of no width above the origin, from -40
// to 0 for a spacing of 40; anything else gives the stored point, so y 140 and height 40 give 100
// to 140.
void CTextCaret::GetCaretRect(LRect& out) const {
    if (m_word && BlockPosition()) {
        if (!WordPosition())
            out = LRect(0, Hold32(-std::int64_t{LineSpacing()}), 0, 0);
        else
            m_word->GetCharRect(m_charIndex, out);
        return;
    }
    out = LRect(m_x, Hold32(std::int64_t{m_y} - m_height), m_x, m_y);
}

// The caret stands at the right edge of the character rectangle, and GetY takes its bottom. While
// detached, the stored number wins even if a word is set.
std::int32_t CTextCaret::GetX() const {
    if (m_detached || !IsOnWord())
        return m_x;
    LRect rect;
    GetCaretRect(rect);
    return rect.right;
}

std::int32_t CTextCaret::GetY() const {
    if (m_detached || !IsOnWord())
        return m_y;
    LRect rect;
    GetCaretRect(rect);
    return rect.bottom;
}

std::int32_t CTextCaret::GetHeight() const {
    if (m_detached || !IsOnWord())
        return m_height;
    LRect rect;
    GetCaretRect(rect);
    return Hold32(std::int64_t{rect.bottom} - rect.top);
}

// --- Predicates --------------------------------------------------------------------------------

BOOL CTextCaret::IsAtIndexZero() const {
    return m_word && m_charIndex == 0;
}

BOOL CTextCaret::IsAtFirstPosition() const {
    return m_word && m_charIndex == m_word->GetFirstCharIndex();
}

BOOL CTextCaret::IsAtWordEnd() const {
    return m_word && m_charIndex == m_word->GetLastCharIndex();
}

// Both index 0 and the first character index count as the start, since a text word owns its
// leading blanks and the moves use either: MoveToWordStart goes to 0, MoveToWordFirstPosition
// behind the blanks.
BOOL CTextCaret::IsAtListStart(CRectObList* list) const {
    if (!list || list->CObList::IsEmpty() || !m_word || list->GetFirstLeaf() != m_word)
        return FALSE;
    return IsAtIndexZero() || IsAtFirstPosition();
}

BOOL CTextCaret::IsAtListEnd(CRectObList* list) const {
    if (!list || list->CObList::IsEmpty() || !m_word || list->GetLastLeaf() != m_word)
        return FALSE;
    return IsAtWordEnd();
}

BOOL CTextCaret::IsAtBlockStart() const {
    return IsAtListStart(GetValidTextBlock());
}

BOOL CTextCaret::IsAtBlockEnd() const {
    return IsAtListEnd(GetValidTextBlock());
}

// The word must be the first leaf of the whole root list and of its own block; the second test
// also makes sure that the block is still in the document.
BOOL CTextCaret::IsAtDocumentStart() const {
    return m_document && IsAtListStart(Root()) && IsAtBlockStart();
}

BOOL CTextCaret::IsAtDocumentEnd() const {
    return m_document && IsAtListEnd(Root()) && IsAtBlockEnd();
}

BOOL CTextCaret::IsAtLineStart() const {
    if (!IsOnWord())
        return FALSE;
    CRectObList* leaf = m_block->GetFirstLeafOnLine(WordLine());
    // An empty leaf cannot hold the caret, so the next child with content stands in for it. Should
    // that child lie on a later line, it cannot be m_word, whose line was asked for, and the
    // answer is no.
    if (leaf && !leaf->HasContent())
        leaf = m_block->GetNextContentChild(leaf);
    return leaf == m_word && (IsAtIndexZero() || IsAtFirstPosition());
}

BOOL CTextCaret::IsAtLineEnd() const {
    if (!IsOnWord())
        return FALSE;
    CRectObList* leaf = m_block->GetLastLeafOnLine(WordLine());
    if (leaf && !leaf->HasContent())
        leaf = m_block->GetPrevContentChild(leaf);
    return leaf == m_word && IsAtWordEnd();
}

// --- Moves -------------------------------------------------------------------------------------

std::int16_t CTextCaret::MoveToWordStart() {
    if (!m_word)
        return 0;
    SetCharIndex(0);
    return 1;
}

std::int16_t CTextCaret::MoveToWordFirstPosition() {
    if (!m_word)
        return 0;
    SetCharIndex(m_word->GetFirstCharIndex());
    return 1;
}

std::int16_t CTextCaret::MoveToWordEnd() {
    if (!m_word)
        return 0;
    SetCharIndex(m_word->GetLastCharIndex());
    return 1;
}

// The first child with content decides. If MoveToWord refuses it, for instance because it is not a
// word, the answer is 0 and no later child is tried.
std::int16_t CTextCaret::MoveToStartOfList(CRectObList* list) {
    if (!list)
        return 0;
    for (CObject* object : *list) {
        CRectObList* child = CRectObList::AsList(object);
        if (!child || !child->HasContent())
            continue;
        if (!MoveToWord(child))
            return 0;
        // MoveToWord has held the index between the word's first and last position; this moves it
        // in front of the leading blanks.
        SetCharIndex(0);
        return 1;
    }
    return 0;
}

std::int16_t CTextCaret::MoveToEndOfList(CRectObList* list) {
    if (!list)
        return 0;
    for (POSITION position = list->GetTailPosition(); position;) {
        CRectObList* child = CRectObList::AsList(list->GetPrev(position));
        if (!child || !child->HasContent())
            continue;
        if (!MoveToWord(child))
            return 0;
        return MoveToWordEnd();
    }
    return 0;
}

// The caret stays untouched when the block is not in the document or has no caret stop.
std::int16_t CTextCaret::MoveToTextBlockStart() {
    const POSITION blockPosition = BlockPosition();
    POSITION at = nullptr;
    CLogos* word = blockPosition ? FindStop(*m_block, nullptr, true, at) : nullptr;
    if (!word)
        return 0;
    StepOnto(m_block, blockPosition, word, at, false);
    return 1;
}

std::int16_t CTextCaret::MoveToTextBlockEnd() {
    const POSITION blockPosition = BlockPosition();
    POSITION at = nullptr;
    CLogos* word = blockPosition ? FindStop(*m_block, nullptr, false, at) : nullptr;
    if (!word)
        return 0;
    StepOnto(m_block, blockPosition, word, at, true);
    return 1;
}

std::int16_t CTextCaret::MoveToPrevWord() {
    return MoveToAdjacentWord(false);
}

std::int16_t CTextCaret::MoveToNextWord() {
    return MoveToAdjacentWord(true);
}

// Looks in the caret's own block first and then crosses into the nearest block that has a caret
// stop. Going forward lands on index 0, going back on the last index, so the caret arrives at the
// side it came from. At the edge of the document it stays put and the answer is 0.
std::int16_t CTextCaret::MoveToAdjacentWord(bool forward) {
    const POSITION wordPosition = WordPosition();
    if (!wordPosition)
        return 0;
    POSITION at = nullptr;
    if (CLogos* word = FindStop(*m_block, wordPosition, forward, at)) {
        StepOnto(m_block, BlockPosition(), word, at, !forward);
        return 1;
    }
    CRectObList* block = nullptr;
    POSITION blockAt = nullptr;
    if (CLogos* word = FindBlockStop(*Root(), BlockPosition(), forward, block, blockAt, at)) {
        StepOnto(block, blockAt, word, at, !forward);
        return 1;
    }
    return 0;
}

std::int16_t CTextCaret::MoveToNextWordFirstPosition() {
    if (!MoveToNextWord())
        return 0;
    return MoveToWordFirstPosition();
}

std::int16_t CTextCaret::MoveCharLeft() {
    if (!IsOnWord())
        return 0;
    // With a first index of 2, the caret goes from 3 to 2 and from there to the end of the
    // previous word, never into the leading blanks.
    if (m_charIndex > m_word->GetFirstCharIndex()) {
        SetCharIndex(static_cast<std::int16_t>(m_charIndex - 1));
        return 1;
    }
    return MoveToPrevWord();
}

std::int16_t CTextCaret::StepRight() {
    if (!IsOnWord())
        return 0;
    if (m_charIndex < m_word->GetLastCharIndex()) {
        SetCharIndex(static_cast<std::int16_t>(m_charIndex + 1));
        return 1;
    }
    return MoveToNextWord();
}

// Differs from StepRight only at the end of a word: StepRight lands on index 0 of the next word,
// this on its first position. If that word's first index is 1, the results are 0 and 1.
std::int16_t CTextCaret::MoveCharRight() {
    if (!IsOnWord())
        return 0;
    if (m_charIndex < m_word->GetLastCharIndex())
        return StepRight();
    return MoveToNextWordFirstPosition();
}

std::int16_t CTextCaret::MoveToLineStart() {
    if (!IsOnWord())
        return 0;
    const std::int16_t line = WordLine();
    // The walk goes one word too far to notice the change of line and then steps back. If the
    // document ends first there is nothing to step back from.
    while (MoveToPrevWord()) {
        if (WordLine() != line) {
            MoveToNextWord();
            break;
        }
    }
    return MoveToWordStart();
}

std::int16_t CTextCaret::MoveToLineEnd() {
    if (!IsOnWord())
        return 0;
    const std::int16_t line = WordLine();
    while (MoveToNextWord()) {
        if (WordLine() != line) {
            MoveToPrevWord();
            break;
        }
    }
    return MoveToWordEnd();
}

std::int16_t CTextCaret::MoveLineUp() {
    return MoveLine(true);
}

std::int16_t CTextCaret::MoveLineDown() {
    return MoveLine(false);
}

// Goes to the edge of the caret's line, one word further onto the neighbouring line, and lets
// SettleOnLine find the place nearest to the old x.
std::int16_t CTextCaret::MoveLine(bool up) {
    if (!IsOnWord())
        return 0;
    // Read before any move, as x follows the word while the caret is attached.
    const std::int32_t x = GetX();
    CRectObList* block = m_block;
    CRectObList* word = m_word;
    const std::int16_t index = m_charIndex;
    const bool reached =
        up ? MoveToLineStart() && MoveToPrevWord() : MoveToLineEnd() && MoveToNextWord();
    // No line that way: the walk to the edge of the line has moved the caret, so it is put back,
    // in the order the setters need: block, word, index.
    if (!reached) {
        SetTextBlock(block);
        SetWord(word);
        SetCharIndex(index);
        return 0;
    }
    return SettleOnLine(x, up);
}

// Expects the caret on the word of the target line that MoveLine reached: the last one when going
// up, the first when going down. The walk therefore runs left when going up and right when going
// down. A change of block ends the line too.
std::int16_t CTextCaret::SettleOnLine(std::int32_t x, bool up) {
    CRectObList* const block = m_block;
    const std::int16_t line = WordLine();
    const auto onLine = [&] { return m_block == block && WordLine() == line; };
    // Walk along the line towards x while the word lies wholly beyond it.
    while (onLine() &&
           (up ? m_word->GetBoundsRect().left > x : m_word->GetBoundsRect().right < x)) {
        // The document ends here, so x lies beyond the outermost word, and the caret takes that
        // word's outer edge.
        if (!(up ? MoveToPrevWord() : MoveToNextWord()))
            return up ? MoveToWordStart() : MoveToWordEnd();
    }
    // The walk has left the line, so x lies beyond all its words. Stepping back lands on the outer
    // edge: index 0 of the first word going up, the end of the last word going down.
    if (!onLine()) {
        up ? MoveToNextWord() : MoveToPrevWord();
        return 1;
    }
    const LRect bounds = m_word->GetBoundsRect();
    if (up ? bounds.right >= x : bounds.left <= x) {
        SetCharIndex(m_word->CharIndexFromPoint(LPoint{x, bounds.bottom}));
        return 1;
    }
    // x lies in the gap between this word and its neighbour towards the caret's old line: the
    // nearer of the left word's end and the right word's start, a tie to the left word.
    const std::int32_t edge = up ? bounds.right : bounds.left;
    if (!(up ? MoveToNextWord() : MoveToPrevWord()))
        return 1;
    // There is no neighbour on this line, so x lies beyond the word where the line was entered.
    // The step back lands on its outer end: the last index going up, index 0 going down.
    if (!onLine()) {
        up ? MoveToPrevWord() : MoveToNextWord();
        return 1;
    }
    const LRect& other = m_word->GetBoundsRect();
    // Going up with a left word ending at 100 and a right word starting at 130, x 110 gives 10 and
    // 20 and goes left; x 115 gives 15 and 15, a tie, and goes left too; x 120 goes right.
    const std::int64_t toLeft = std::int64_t{x} - (up ? edge : other.right);
    const std::int64_t toRight = std::int64_t{up ? other.left : edge} - x;
    const bool right = toLeft > toRight;
    // The caret now stands on the neighbour, at the side facing the gap: on the right word going
    // up, on the left word going down. It moves only when the other word is the nearer one.
    if (up && !right)
        MoveToPrevWord();
    else if (!up && right)
        MoveToNextWord();
    return 1;
}

std::int16_t CTextCaret::MoveToDocumentEdge(bool end) {
    ASSERT(m_document);
    if (!m_document)
        return 0;
    CRectObList* block = nullptr;
    POSITION blockAt = nullptr;
    POSITION wordAt = nullptr;
    CLogos* word = FindBlockStop(*Root(), nullptr, !end, block, blockAt, wordAt);
    // A document without words puts the caret at the free start point for either edge; 0 tells the
    // caller that no word was found.
    if (!word) {
        MoveToDocStart();
        return 0;
    }
    Remember(block, blockAt, word, wordAt);
    SetTextBlock(block);
    StepOnto(block, blockAt, word, wordAt, end);
    return 1;
}

std::int16_t CTextCaret::MoveToDocumentStart() {
    return MoveToDocumentEdge(false);
}

std::int16_t CTextCaret::MoveToDocumentEnd() {
    return MoveToDocumentEdge(true);
}

std::int16_t CTextCaret::Reset() {
    if (!MoveToDocumentStart())
        MoveToDocStart();
    return 1;
}

// Leaves no word and no detached flag, so HasPosition answers no until the caret is placed again.
// The stored numbers remain.
void CTextCaret::Clear() {
    SetWord(nullptr);
    SetTextBlock(nullptr);
    SetDetached(0);
}

void CTextCaret::FreeWhereItStands() {
    // With the block gone GetCaretRect answers the stored point, and that is what SetDetached then
    // freezes.
    if (m_word && BlockPosition() && !WordPosition())
        SetTextBlock(nullptr); // not the rectangle of no place
    SetDetached(1);
}

// --- Placing the caret -------------------------------------------------------------------------

std::int16_t CTextCaret::MoveToWord(CRectObList* object) {
    ASSERT(m_document);
    if (!m_document || !object || !object->HasContent())
        return 0;
    CLogos* word = CaretStopOf(object);
    if (!word)
        return 0;
    // The caret's own block first: the usual case, and a search of that block alone.
    CRectObList* block = nullptr;
    POSITION blockAt = BlockPosition();
    POSITION wordAt = blockAt ? m_block->Find(word) : nullptr;
    if (wordAt) {
        block = m_block;
    } else if (!FindWordInRoot(*Root(), *word, block, blockAt, wordAt)) {
        return 0;
    }
    Remember(block, blockAt, word, wordAt);
    // Attached first, because SetCharIndex at the end refreshes the stored x and y only then;
    // block before word, as SetWord finds its rectangle through the block.
    SetDetached(0);
    SetTextBlock(block);
    SetWord(word);
    const std::int16_t first = word->GetFirstCharIndex();
    const std::int16_t last = word->GetLastCharIndex();
    // The old index is kept as far as the new word allows: with positions 1 to 5, an index of 0
    // becomes 1, 3 stays, and 9 becomes 5.
    std::int16_t index = m_charIndex;
    if (index < first)
        index = first;
    else if (index >= last)
        index = last;
    SetCharIndex(index);
    return 1;
}

// Answers 1 only when a word was hit. Otherwise the caret becomes free, snapped to a line of the
// page, and keeps the block if one was hit.
std::int16_t CTextCaret::MoveToPoint(LPoint point, std::int16_t hitFlag) {
    ASSERT(m_document);
    if (!m_document)
        return 0;
    CRectObList* block = nullptr;
    CRectObList* word = nullptr;
    HitTestText(point, hitFlag, block, word);
    if (block && word) {
        SetDetached(0);
        SetTextBlock(block);
        SetWord(word);
        SetCharIndex(word->CharIndexFromPoint(point));
        return 1;
    }
    // Inside a block but on none of its words, the caret goes to the block's left edge plus the
    // first indent, whatever x was hit.
    if (block) {
        LRect bounds;
        block->GetBoundsCopy(bounds);
        point.x = Hold32(std::int64_t{bounds.left} + block->GetFirstIndent(0));
    }
    // Detaching writes the old place into the stored numbers, so the snapped x, y and height must
    // be set after it.
    SetDetached(1);
    SetTextBlock(block);
    SetWord(nullptr);
    const LPoint snapped = SnapToLine(point, MetricsOf(m_document->GetPageSetup()));
    SetX(snapped.x);
    SetY(snapped.y);
    SetHeight(LineSpacing());
    return 0;
}

POSITION CTextCaret::FirstToHitTest(LPoint point) const {
    CRectObList* root = Root();
    const ExtentIndex* index = ExtentIndex::For(*root);
    if (!index)
        return root->GetHeadPosition();
    // An object holds the point only when the bottom of its bounds lies below it (a text
    // block answers its frame's top and bottom), so none of those up to the first slot whose
    // reach is below the point does: those whose last hit was anything else are told of the
    // miss, and the walk starts at that slot.
    std::size_t low = 0;
    std::size_t high = index->Size();
    // Finds the first slot that reaches below the point; this needs reachUpTo never to fall from
    // slot to slot. With reaches 100, 250 and 400 and y 250, slot 1 fails, as 250 is not greater,
    // and slot 2 is the answer.
    while (low < high) {
        const std::size_t middle = low + (high - low) / 2;
        if ((*index)[middle].reachUpTo > point.y)
            high = middle;
        else
            low = middle + 1;
    }
    // Counting down keeps the indexes still to come valid should an object drop out of the list
    // when it is told of the miss.
    for (std::size_t i = CRectObList::HitObjects().size(); i-- > 0;) {
        CRectObList* object = CRectObList::HitObjects()[i];
        if (index->SlotOf(*object) < low)
            object->SetLastHit(CRectObList::HitMiss);
    }
    // Null when everything ends above the point; the caller's walk then tests nothing.
    return low < index->Size() ? (*index)[low].position : nullptr;
}

std::int16_t CTextCaret::HitTestText(LPoint point, std::int16_t, CRectObList*& block,
                                     CRectObList*& word) {
    block = nullptr;
    word = nullptr;
    ASSERT(m_document);
    if (!m_document)
        return 0;
    // Every object up to the hit one is tested and keeps its answer; only hit or miss counts
    // here, so the distance of the body test is not worked out for each of them.
    for (POSITION at = FirstToHitTest(point); at;) {
        CRectObList* child = CRectObList::AsList(Root()->GetNext(at));
        if (!child)
            continue;
        LRect bounds;
        child->GetBoundsCopy(bounds);
        const std::int16_t code =
            bounds.PtInRect(point) ? CRectObList::HitBody : CRectObList::HitMiss;
        child->SetLastHit(code);
        // Only a text block takes the caret; a drawing holds no words to type into.
        if (code == CRectObList::HitBody && IsTextBlock(child) && child->HasContent()) {
            block = child;
            break;
        }
    }
    // From here on the answer is 1, even when no word is hit; callers have to look at word as
    // well.
    if (!block)
        return 0;

    // Each word's hit rectangle is its line cell, widened over the gaps beside it: the gap in
    // front of a text word is the word's (it owns its leading blanks), a gap beside an ink word
    // is shared at its middle, and the first and last word of a line reach the block's edges.
    LRect column;
    block->GetBoundsCopy(column);
    CLogos* previous = nullptr;
    POSITION at = nullptr;
    CLogos* current = FindStop(*block, nullptr, true, at);
    std::int32_t distance = 0;
    std::int16_t previousLine = CRectObList::NoLine;
    while (current) {
        POSITION nextAt = nullptr;
        // Fetched ahead because the right edge of the current word's rectangle depends on what
        // follows it on the line.
        CLogos* next = FindStop(*block, at, true, nextAt);
        const LRect frame = current->GetFrameRect();
        const std::int16_t line = current->GetLine();
        LRect hit = frame;
        // Both neighbours work out the same border, so their rectangles meet without gap or
        // overlap. Between frames ending at 100 and starting at 120 it is 110 if the right word is
        // ink, and 100 if it is a text word.
        if (previous && previousLine == line)
            hit.left = current->IsTextEmpty() ? Midpoint(previous->GetFrameRect().right, frame.left)
                                              : previous->GetFrameRect().right;
        else
            hit.left = column.left;
        if (next && next->GetLine() == line)
            hit.right = next->IsTextEmpty() ? Midpoint(frame.right, next->GetFrameRect().left)
                                            : frame.right;
        else
            hit.right = column.right;
        const std::int16_t code = CRectObList::HitTestBody(hit, point, distance);
        current->SetLastHit(code);
        if (code == CRectObList::HitBody) {
            word = current;
            break;
        }
        previous = current;
        previousLine = line;
        current = next;
        at = nextAt;
    }
    return 1;
}

// Finds the nearest word with text, not counting the caret's own word, and falls back to that word
// when there is no other. The answer is null only when the caret has no word.
CRectObList* CTextCaret::FindFormatWord() const {
    if (!m_word)
        return nullptr;
    const POSITION wordAt = WordPosition();
    if (!wordAt)
        return m_word; // no neighbours to ask
    // The same block backwards, then forwards; then the earlier blocks, then the later ones.
    if (CLogos* word = FindTextWord(*m_block, wordAt, false))
        return word;
    if (CLogos* word = FindTextWord(*m_block, wordAt, true))
        return word;
    const CRectObList* root = Root();
    for (const bool forward : {false, true}) {
        // Each direction starts at the caret's own block, and the first step leaves it, since its
        // words have been searched already.
        POSITION position = BlockPosition();
        forward ? root->GetNext(position) : root->GetPrev(position);
        while (position) {
            CObject* child = forward ? root->GetNext(position) : root->GetPrev(position);
            if (!IsTextBlock(child))
                continue;
            if (CLogos* word = FindTextWord(*CRectObList::AsList(child), nullptr, forward))
                return word;
        }
    }
    return m_word;
}

// --- The window system's caret -----------------------------------------------------------------

void CTextCaret::CreateSystemCaret(HWND window, const CCoordMapper* mapper) {
    ASSERT(mapper);
    if (!mapper)
        return;
    // At a small scale the spacing can come out as 0 device units; the height is held at 1 or
    // more.
    const std::int16_t height = mapper->LogToDevLength(LineSpacing());
    SystemCaret().CreateCaret(window, 2, std::max<int>(height, 1));
}

void CTextCaret::DestroySystemCaret() {
    SystemCaret().DestroyCaret();
}

void CTextCaret::ShowSystemCaret(HWND window, const CCoordMapper* mapper) {
    ASSERT(mapper);
    if (!mapper)
        return;
    // The stored and computed y is the caret's bottom, while the window system wants the top left
    // corner. The position is set even when the caret is suppressed.
    const LPoint topLeft{GetX(), Hold32(std::int64_t{GetY()} - GetHeight())};
    const POINT device = mapper->LogToDevPoint(topLeft);
    SystemCaret().SetCaretPos(device.x, device.y);
    if (m_suppressed)
        return;
    // Only the step from 0 to 1 shows the caret, so nested calls count: two shows and two hides
    // run 1, 2, 1, 0 and hide it at the last.
    if (m_showCount++ == 0)
        SystemCaret().ShowCaret(window);
}

// A suppressed call leaves the count alone, so a show and its matching hide must run under the
// same suppression, or the count no longer balances.
void CTextCaret::HideSystemCaret(HWND window) {
    if (m_suppressed)
        return;
    if (m_showCount-- == 1)
        SystemCaret().HideCaret(window);
}
