// The text caret: the editing position in a document's tree of text blocks and words, either on
// a word (block, word, character index) or free at its own x, baseline y and height anywhere on
// the page. It answers the geometry of the position, moves it by characters, words, lines,
// blocks and the whole document, places it at a point, finds the word whose format new text
// takes, and drives the window system's caret of a view.
#pragma once

#include "model/LRect.h"
#include "platform/ObList.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <cstdint>

class CCoordMapper;
class CObjectArchive;
class CLogos;
class CRectObList;
class CVornDoc;

// Units are document units; y is the caret's bottom (the baseline of its line) and the height
// reaches up from it. Every question about the root list, the page setup and the line spacing
// goes to the owning document; the words compute with PageMetrics, so the document must be
// current while the caret is moved.
//
// A caret owns nothing. Its block counts only while it is a direct child of the document's root
// list; a block or word that is no longer where the caret left it is never dereferenced as a
// block: the caret then behaves as having no block. Destroyed objects are taken off the
// document's own caret by the document before they go (CVornDoc::OnObjectDisposing); a
// temporary copy lives within one operation, which keeps it valid.
//
// Children of a text block take part in the moves only when they are words with content; plain
// ink clusters and anything else are stepped over. Blocks of the root list take part only when
// they are text blocks: a drawing is never entered.
//
// Every operation changes the caret only through the virtual setters, so that the document's
// caret announces each change to the undo journal.
class CTextCaret : public CObject {
    DECLARE_DYNCREATE(CTextCaret)

public:
    // The stored x of a caret without a word.
    static constexpr std::int32_t NoStoredX = static_cast<std::int32_t>(0x80000001u);

    // Every field 0, but the height: the line spacing of PageMetrics now.
    CTextCaret();
    // Copies every field but the stored point, without the journal.
    CTextCaret(const CTextCaret& other);
    CTextCaret& operator=(const CTextCaret&) = delete;
    ~CTextCaret() override = default;
    void CopyFrom(const CTextCaret& other);
    // Every field but the stored point.
    bool operator==(const CTextCaret& other) const;
    bool operator!=(const CTextCaret& other) const { return !(*this == other); }

    // --- Setters ------------------------------------------------------------------------------

    virtual void SetTextBlock(CRectObList* block);
    // A word attaches the caret: x, y and height become those of the word's caret rectangle.
    virtual void SetWord(CRectObList* word);
    // On an attached caret x and y follow the new position.
    virtual void SetCharIndex(std::int16_t index);
    virtual void SetX(std::int32_t x);
    virtual void SetY(std::int32_t y);
    virtual void SetHeight(std::int32_t height);
    virtual void SetSuppressed(std::int16_t suppressed);
    // Freeing an attached caret freezes its current x, y and height first.
    virtual void SetDetached(std::int16_t detached);
    // Free on the first ruled line of the first page, at the left margin; answers 1.
    virtual std::int16_t MoveToDocStart();
    // The CARET record of the document's transfer form: x, y, height, the stored point, the
    // character index and the detached flag. Before a store the stored point is refreshed
    // (RefreshStoredPoint: NoStoredX as its x without a word).
    virtual void SerializeIso(CObjectArchive& archive);
    virtual void SetOwner(CVornDoc* document);

    // --- Fields -------------------------------------------------------------------------------

    CVornDoc* GetDocument() const { return m_document; }
    CRectObList* GetTextBlock() const { return m_block; }
    CRectObList* GetWord() const { return m_word; }
    std::int16_t GetCharIndex() const { return m_charIndex; }
    std::int16_t GetShowCount() const { return m_showCount; }
    std::int16_t GetSuppressed() const { return m_suppressed; }
    std::int16_t IsDetached() const { return m_detached; }
    // The point stored with the caret's record: the caret point of its word, or NoStoredX.
    const LPoint& GetStoredPoint() const { return m_storedPoint; }
    void SetStoredPoint(LPoint point) { m_storedPoint = point; }
    // The caret point of the word at the index (CLogos::GetCaretPoint); x NoStoredX, y as it
    // was, without a word.
    void RefreshStoredPoint();

    // --- Position queries ---------------------------------------------------------------------

    // The block while it is a direct child of the root list; null otherwise.
    CRectObList* GetValidTextBlock() const;
    CRectObList* CurBlock() const { return GetValidTextBlock(); }
    CRectObList* CurWord() const { return m_word; }
    std::int16_t CurCharIndex() const { return m_charIndex; }
    // A word is set and the block is valid.
    BOOL IsOnWord() const;
    // On a word, or free.
    BOOL HasPosition() const;
    // With a valid block and a word: the word's rectangle for the index, or (0, -line spacing,
    // 0, 0) when the block does not hold the word. Otherwise (x, y - height, x, y).
    void GetCaretRect(LRect& out) const;
    std::int32_t GetX() const;
    std::int32_t GetY() const;
    std::int32_t GetHeight() const;

    // --- Predicates (on a word: a word is set) ------------------------------------------------

    BOOL IsAtIndexZero() const;
    BOOL IsAtFirstPosition() const;
    BOOL IsAtWordEnd() const;
    BOOL IsAtListStart(CRectObList* list) const;
    BOOL IsAtListEnd(CRectObList* list) const;
    BOOL IsAtBlockStart() const;
    BOOL IsAtBlockEnd() const;
    BOOL IsAtDocumentStart() const;
    BOOL IsAtDocumentEnd() const;
    BOOL IsAtLineStart() const;
    BOOL IsAtLineEnd() const;

    // --- Moves: each answers 1 when it moved, 0 leaving the caret as it was -------------------

    std::int16_t MoveToWordStart();
    std::int16_t MoveToWordFirstPosition();
    std::int16_t MoveToWordEnd();
    // The first (last) word with content of list, through MoveToWord, then index 0 (its end).
    std::int16_t MoveToStartOfList(CRectObList* list);
    std::int16_t MoveToEndOfList(CRectObList* list);
    std::int16_t MoveToTextBlockStart();
    std::int16_t MoveToTextBlockEnd();
    // The end of the previous word, crossing into earlier blocks; 0 at the document's start.
    std::int16_t MoveToPrevWord();
    // Index 0 of the next word, crossing into later blocks; 0 at the document's end.
    std::int16_t MoveToNextWord();
    std::int16_t MoveToNextWordFirstPosition();
    std::int16_t MoveCharLeft();
    // One index right, or index 0 of the next word (over its leading blanks).
    std::int16_t StepRight();
    // One index right, or the first position of the next word (inside its leading blanks).
    std::int16_t MoveCharRight();
    std::int16_t MoveToLineStart();
    std::int16_t MoveToLineEnd();
    // The word of the line above (below) nearest to the caret's x; a tie goes to the left word.
    // 0, with block, word and index restored, on the first (last) line.
    std::int16_t MoveLineUp();
    std::int16_t MoveLineDown();
    // The document's first (last) word, or MoveToDocStart and 0 without one.
    std::int16_t MoveToDocumentStart();
    std::int16_t MoveToDocumentEnd();
    // MoveToDocumentStart, else MoveToDocStart; answers 1.
    std::int16_t Reset();
    // No block, no word, attached.
    void Clear();
    // Frees the caret where it stands: at its word's place while the word stands in its block,
    // else at the place it last took from the word (its own fields).
    void FreeWhereItStands();

    // --- Placing the caret --------------------------------------------------------------------

    // Onto object, a word with content in a text block of the root list, with the index held
    // to the word's range; 0 for anything else.
    std::int16_t MoveToWord(CRectObList* object);
    // Onto the word at point (1), or free at point snapped to the ruled lines (0); in a block's
    // empty area free at the block's left plus its first-line indent.
    std::int16_t MoveToPoint(LPoint point, std::int16_t hitFlag);
    // The text block and word at point: the first text block with content whose bounds hold
    // the point, and the word whose hit rectangle holds it (may be null). 0 and both null when
    // no block holds the point.
    std::int16_t HitTestText(LPoint point, std::int16_t hitFlag, CRectObList*& block,
                             CRectObList*& word);
    // The word whose format new text takes: the nearest other text word, the previous one of
    // the same block first, then the next one of the same block, then an earlier block's, then
    // a later block's; the caret's own word when there is none; null without a word.
    CRectObList* FindFormatWord() const;

    // --- The window system's caret of a view --------------------------------------------------

    // 2 pixels wide and one line spacing high on mapper's device.
    void CreateSystemCaret(HWND window, const CCoordMapper* mapper);
    void DestroySystemCaret();
    // Moves the system caret to the caret's top-left on mapper's device; then, unless
    // suppressed, counts the show and shows the caret on the first.
    void ShowSystemCaret(HWND window, const CCoordMapper* mapper);
    // Unless suppressed, counts the hide and hides the caret (of window, or of whatever window
    // for none) when the count comes back to 0.
    void HideSystemCaret(HWND window);

protected:
    CVornDoc* m_document = nullptr;
    CRectObList* m_block = nullptr;
    CRectObList* m_word = nullptr;
    std::int16_t m_charIndex = 0;
    std::int16_t m_showCount = 0;
    std::int16_t m_suppressed = 0;
    std::int16_t m_detached = 0;
    std::int32_t m_x = 0;
    std::int32_t m_y = 0;
    std::int32_t m_height = 0;
    LPoint m_storedPoint;

    // The document's line spacing.
    std::int32_t LineSpacing() const;

private:
    // Where an object was last found in a list, valid while neither that list nor the root
    // list has changed its cells since.
    struct Place {
        const CObject* object = nullptr;
        const CObList* list = nullptr;
        POSITION position = nullptr;
        unsigned long long listChanges = 0;
        unsigned long long rootChanges = 0;
    };

    CRectObList* Root() const;
    // The position of the valid block in the root list; null when the block is not valid.
    POSITION BlockPosition() const;
    // The position of the word in the valid block; null when either is missing.
    POSITION WordPosition() const;
    // Where HitTestText's walk over the root objects starts for point; the objects before it
    // cannot hold the point and are given the miss as the walk would give it.
    POSITION FirstToHitTest(LPoint point) const;
    // Records where block stands in the root list and word in block, so that the setters
    // that follow find them without a search.
    void Remember(CRectObList* block, POSITION blockPosition, CRectObList* word,
                  POSITION wordPosition) const;
    // A move onto word at wordPosition of block at blockPosition: the block through
    // SetTextBlock when it changes, the word through SetWord, then index (or the word's end
    // for toEnd).
    void StepOnto(CRectObList* block, POSITION blockPosition, CLogos* word, POSITION wordPosition,
                  bool toEnd);
    // The line of the word at the caret.
    std::int16_t WordLine() const;
    // MoveToNextWord (forward) or MoveToPrevWord.
    std::int16_t MoveToAdjacentWord(bool forward);
    // MoveLineUp (up) or MoveLineDown.
    std::int16_t MoveLine(bool up);
    // After the move to the previous (next) line: the word nearest to x on that line.
    std::int16_t SettleOnLine(std::int32_t x, bool up);
    std::int16_t MoveToDocumentEdge(bool end);

    mutable Place m_blockPlace;
    mutable Place m_wordPlace;
};

// The word at a child of a text block when the caret stops there: a word with content.
CLogos* CaretStopOf(CObject* child);
// Whether object is a text block, the only kind of root-list child the caret enters.
bool IsTextBlock(const CObject* object);
