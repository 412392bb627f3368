// A word of a document: a cluster of ink strokes that may carry a text. An ink word (empty
// text) draws its strokes; a text word draws its text in its font, with its baseline on a
// ruled line of its page, and keeps its strokes.
#pragma once

#include "model/Cluster.h"

#include <cstdint>
#include <vector>

class CFont;

// Units: every length is in document units, measured with the word's font at its stored
// height on a context of one pixel per unit, so a word's layout is the same on every station
// and at every zoom. Lines, pages and margins come from PageMetrics: a word is laid out,
// moved and drawn only while its document is current.
//
// Character positions: for a text of n characters, n + 1 entries, entry i the width of the
// first i characters; an ink word reads as (0, its bounds' width). The entries are kept at
// n + 1 whenever the text changes, also when no layout is possible (no font): new entries then
// repeat the last known width until the next layout.
//
// Caret indexes run from GetFirstCharIndex (negative in the leading blanks, one per blank
// width) to GetLastCharIndex (n, or 1 for an ink word). Texts hold at most MaxTextLength
// bytes, so every index fits in 16 bits.
//
// The font number is a number of FontTable, of which the word holds one reference. A number
// that is not in use there (from a damaged file) makes every font creation fail with a trace
// line: the word then neither lays out nor draws, and nothing asserts.
class CLogos : public CCluster {
    DECLARE_DYNCREATE(CLogos)

public:
    // The LOGOS record: the cluster's record, the fields and the font number, translated
    // between FontTable and the archive's table. A stored text longer than MaxTextLength is
    // corrupt (throws CArchiveException): every caret index must reach the whole text.
    void SerializeIso(CObjectArchive& archive) override;

    static constexpr int MaxTextLength = 32766;
    // The leading space is held below this whole number of blank widths.
    static constexpr std::int16_t MaxLeadingSpace = 32766;

    // An ink word on no line, without leading space or text, black, in FontTable's default
    // font (with a reference taken; no font when the table has no default).
    CLogos();
    // Releases the font number, then the cluster destroys the strokes.
    ~CLogos() override;

    // --- Fields -------------------------------------------------------------------------------

    // Distance from the bounds' top down to the baseline; the ascent for a text word.
    std::int16_t GetBaseLineOffset() const { return m_baseLineOffset; }
    void SetBaseLineOffset(std::int16_t offset) {
        m_baseLineOffset = offset;
        NoteFrameSource();
    }
    // The height of the ink's lower-case letters, from the ink guides; not used by layout.
    std::int16_t GetXHeight() const { return m_xHeight; }
    // The baseline offset of the ink alone, saved while the word shows text.
    std::int16_t GetInkBaseLine() const { return m_inkBaseLine; }
    void SetInkBaseLine(std::int16_t offset) { m_inkBaseLine = offset; }
    COLORREF GetTextColor() const { return m_textColor; }
    void SetTextColor(COLORREF color) { m_textColor = color; }
    // The stored positions, kept at n + 1 entries for a text word (see above).
    const std::vector<std::int32_t>& GetPositions() const { return m_positions; }
    // Takes positions, cut or padded to the text's n + 1 entries.
    void SetPositions(std::vector<std::int32_t> positions);
    // The position before character index (0 to n), within the array; (0, width) for an ink
    // word.
    std::int32_t GetPosition(int index) const;
    const CString& Text() const { return m_text; }
    // The cached blank width without measuring: Unset16 when not measured.
    std::int16_t GetCachedSpaceWidth() const { return m_spaceWidth; }
    // The line field as it is, NoLine when not computed.
    std::int16_t GetStoredLine() const { return m_line; }

    // --- Kind and content ---------------------------------------------------------------------

    std::int16_t IsWord() override;
    std::int16_t IsInkCluster() override;
    std::int16_t HasContent() const override;
    // 0: a word is never pruned by its parent's test; ask GetCount() for strokes.
    std::int16_t IsEmpty() const override;
    // 1 only without strokes and without text.
    std::int16_t IsVoid() const override;
    std::int16_t IsTextEmpty() override;
    CString GetText() override;
    CRectObList* GetFirstLeaf() override;
    CRectObList* GetLastLeaf() override;
    // 1 for another CLogos (by class name) of the same kind, ink or text, as this one.
    std::int16_t CanHoldChild(CRectObList* object) override;
    std::int16_t GetFontIndex() override;

    // --- Text ---------------------------------------------------------------------------------

    // The text becomes text, cut to MaxTextLength (traced), and the ink baseline the current
    // baseline offset. No layout: callers lay out afterwards.
    void SetText(const CString& text) override;
    // Back to an ink word: nothing without strokes; otherwise the text goes, the baseline
    // offset becomes the ink baseline and the bounds come from the strokes again.
    void ClearText() override;
    // Appends the separating blanks (with separator: the leading space in blanks, at least 1
    // when set, none when Unset16) and the text; an ink word appends only with placeholder,
    // and "..." in place of a text. 0, appending nothing, when text would pass MaxTextLength.
    std::int16_t AppendText(CString& text, std::int16_t separator,
                            std::int16_t placeholder = 0) override;

    // --- Fonts --------------------------------------------------------------------------------

    // Takes a reference on index and releases the old number; a text word is laid out again
    // and keeps its number of leading blanks in the new font's blank width. A number not in
    // use in FontTable is refused with a trace line.
    void SetFontIndex(std::int16_t index) override;
    // The number of the LOGFONT in FontTable becomes the word's, with exactly one reference.
    void SetLogFont(const LOGFONT& font) override;
    // Releases the font number: the word has no font until one is set.
    void SetNoFont() { TakeFontNumber(NoFont); }
    // Each applies a copy of the stored LOGFONT with the weight, or the style byte, changed;
    // 1, or 0 when the word has no usable font.
    std::int16_t SetBold(std::int16_t weight) override;
    std::int16_t SetItalic(std::int16_t on) override;
    std::int16_t SetUnderline(std::int16_t on) override;
    std::int16_t SetStrikeOut(std::int16_t on) override;
    // Weight above 599; the style bytes set. 0 without a usable font.
    std::int16_t IsBold() override;
    std::int16_t IsItalic() override;
    std::int16_t IsUnderline() override;
    std::int16_t IsStrikeOut() override;
    // The height grows by points (2000 / 72 units each), held to 1..0x4000 with its sign; a
    // height of 0 stays 0. 1, or 0 without a usable font.
    std::int16_t ChangeFontSize(std::int16_t points) override;
    // The measuring font: the realised LOGFONT with the stored height and width, so that its
    // lengths are document units. FALSE, with a trace line, when it cannot be made.
    BOOL CreateFontOfHeight(CFont& font) const;
    // The drawing font for mapper's scale: the height minus the device height of
    // |stored height|, the width the device width of the stored width.
    BOOL CreateFontOfHeight(CFont& font, CDC& dc, const CCoordMapper& mapper) const;

    // --- Layout -------------------------------------------------------------------------------

    // Measures the text with the measuring font (selected into dc, or already there with
    // fontSelected) and sets the bounds, the baseline offset, the frame of its line and the
    // positions; the blank width is measured again on demand. Without dc the back-end's
    // measuring context is used. 0, changing nothing, when the font cannot be made.
    std::int16_t RecalcLayout(CDC* dc, std::int32_t reserved, std::int16_t fontSelected) override;
    // The width of one blank in the word's font, at least 1 (1 for an ink word, and 1 without
    // caching when the font cannot be made).
    std::int16_t GetSpaceWidth();

    // --- Drawing ------------------------------------------------------------------------------

    // An ink word draws its strokes; a text word its text at the mapped positions, on its
    // line's baseline. Under R2_NOTXORPEN the text is combined by DSXN through a monochrome
    // surface, so drawing twice restores the picture; a surface the platform refuses (zoomed
    // far in) skips the word.
    std::int16_t Draw(CDC* dc, CCoordMapper* mapper) override;
    // Inverts the frame, widened by a pixel to the right and bottom and by half the widest pen.
    void DrawSelection(CDC* dc, CCoordMapper* mapper) override;

    // --- Hit testing and collecting -----------------------------------------------------------

    // The body test on the frame (the band of the word's line).
    std::int16_t HitTest(LPoint point, std::int32_t& distance, std::int16_t tolerance) override;
    CRectObList* HitSelectedBody(LPoint point, std::int16_t tolerance) override;
    // The word answers as a leaf: nearestLeaf when nearer than bestDistance.
    std::int16_t FindContainerAt(LPoint point, std::int16_t tolerance, std::int32_t& bestDistance,
                                 CRectObList*& nearestLeaf, CRectObList*& container) override;
    // When the lasso encloses the frame or the bounds.
    std::int16_t CollectInLasso(CStroke* lasso, CRectObList* destination, CRectObList** owner,
                                std::int16_t* ownerSet) override;
    // The eraser marks a word it meets as touched (FlagTouched) and erases none of its ink:
    // the document deletes touched words whole.
    void PruneEmpty(LPoint centre, std::int16_t halfSize, CObList* hints, std::int16_t extra1,
                    std::int16_t extra2) override;

    // --- Copying ------------------------------------------------------------------------------

    // The cluster's copy with this word's fields and font.
    CRectObList* Clone() override;
    // From a CLogos source: line, baseline offset, ink baseline, x-height, text colour, leading
    // space, text, positions and the font number. The rectangles are not copied; nothing else
    // is laid out.
    void CopyRects(const CRectObList& source) override;

    // --- Moving and scaling -------------------------------------------------------------------

    // The cluster's offset; the line is computed again on demand.
    void OffsetBy(LSize offset) override;
    // dy rounded to whole line spacings (unchanged without a line spacing).
    void SnapMoveOffset(LSize& out, LSize offset) override;
    // 0 for a text word, which does not scale. An ink word scales as a cluster and scales the
    // baseline offset and the leading space with it (from reference when it is a word).
    std::int16_t ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                         LSize& correction) override;
    // After the document resized placed ink from from to to: 0 for a text word; an ink word
    // maps its strokes and scales its baseline, x-height and leading space. An axis of no
    // extent in from keeps its values.
    std::int16_t Rescale(const LRect& from, const LRect& to);
    std::int16_t ApplyResize(const ResizeDescription& resize) override;
    // Nothing: a word's frame is set by its line.
    void UpdateFrameRect(const LRect& sides) override;
    // The strokes' colour and the text colour.
    void SetStrokeColor(COLORREF color) override;

    // --- Leading space and caret positions ----------------------------------------------------

    // Ignored while FlagLeadingSpaceFixed is set. Unset16 stores none; any other distance is
    // rounded to whole blank widths (at most MaxLeadingSpace, at least 0).
    void SetLeadingSpace(std::int16_t space) override;
    // Unset16 for none.
    std::int16_t GetLeadingSpace() override;
    // Stores space as it is (held to 0..MaxLeadingSpace; Unset16 stores none), not rounded to
    // blank widths and whatever FlagLeadingSpaceFixed says: a text block that squeezed a line
    // stores what it placed.
    void StoreLeadingSpace(std::int16_t space);
    // The leading space in whole blanks; 0 when none is set.
    std::int16_t GetLeadingBlanks();
    std::int16_t GetFirstCharIndex() override;
    std::int16_t GetLastCharIndex() override;
    // The caret index nearest to point's x; a tie goes to the left.
    std::int16_t CharIndexFromPoint(LPoint point) override;
    // x of the caret at index (clamped to the indexes), y the frame's bottom - 1.
    void GetCaretPoint(LPoint& out, std::int16_t index);
    // The frame with its right edge at the caret x of index (raised to the first index).
    void GetCharRect(std::int16_t index, LRect& out) override;
    // The caret x of index: left + index blank widths in the leading blanks, else left +
    // the position (index held to the last index).
    std::int32_t GetCaretX(std::int16_t index);

    // --- Editing ------------------------------------------------------------------------------

    // A blank widens the leading space by one blank width (0, with a trace line, when it is
    // full); any other character is inserted before index (at the front for a negative index)
    // and the word laid out. 0 when the text is full.
    std::int16_t InsertChar(std::int16_t index, char ch, CDC* dc, CCoordMapper* mapper) override;
    // At index 0 or below one blank less (never below 0), answering 1; above, the character
    // before index goes: 0 when that empties the text, or for an ink word.
    std::int16_t DeleteChar(std::int16_t index, CDC* dc, CCoordMapper* mapper) override;
    // Splits at index: newWord receives the text from index on (" " at the end of the word),
    // the strokes whose centre lies right of the split's x, and one blank of leading space;
    // this word keeps the text before index and the other strokes. 1 when newWord is a text
    // word of its own, else 0 (newWord is null at index 0 or when no word can be made).
    std::int16_t SplitAtChar(std::int16_t index, CRectObList*& newWord) override;
    // Takes over other (a CLogos of the same kind): its strokes, and the text of a text word,
    // which is laid out with the arguments of RecalcLayout. other is left empty. 1 when joined.
    std::int16_t JoinWord(CRectObList* other, CDC* dc, std::int32_t reserved,
                          std::int16_t fontSelected) override;

    // --- Lines --------------------------------------------------------------------------------

    // The line, computed when there is none; pageStart, when given, receives the start of the
    // page of the absolute baseline.
    std::int16_t GetLine(std::int32_t* pageStart = nullptr);
    // Stores the line; unless NoLine, the frame becomes its line cell on the baseline's page.
    void SetLine(std::int16_t line);
    // The line nearest to the absolute baseline (half way goes up), stored with its frame.
    // NoLine, changing nothing, without a line spacing.
    std::int16_t GetDefaultLine(std::int32_t* pageStart = nullptr) override;
    CRectObList* GetFirstLeafOnLine(std::int16_t line) override;
    CRectObList* GetLastLeafOnLine(std::int16_t line) override;
    // Puts the baseline on the nearest ruled line (half way goes down): from the reference's
    // baseline offset, or from the strokes' mean point a quarter spacing down. With
    // keepReference and a reference the reference's offset is kept unsnapped.
    void FitBaselineToLines(std::int16_t keepReference, const CLogos* reference);

    // --- Ink guides ---------------------------------------------------------------------------

    // Cuts an ink word between its strokes at x: the new word (in no list yet) takes the
    // strokes right of the cut line. Null for a text word, or when nothing lies on both sides.
    CRectObList* CutAt(std::int32_t x) override;
    // Takes every child of other (emptied); an ink word then fits its baseline and keeps its
    // line.
    void MergeStrokes(CRectObList* other) override;
    // Moves the word so that its absolute baseline stays, with baseLine as the new offset.
    void SetBaseLine(std::int16_t baseLine) override;
    void SetXHeight(std::int16_t xHeight) override;

private:
    bool IsInk() const { return m_text.IsEmpty(); }
    // The font number field of the LOGOS record.
    void XferFontNumber(CObjectArchive& archive);
    // The 64-bit absolute baseline: the bounds' top plus the baseline offset.
    std::int64_t AbsoluteBaseLine() const;
    // The line cell of line on the page starting at pageStart.
    LRect LineCell(std::int16_t line, std::int32_t pageStart) const;
    // The text without touching the ink baseline, cut to MaxTextLength.
    void ReplaceText(const CString& text);
    // Positions back to n + 1 entries after a text change, the new ones repeating the last.
    void SyncPositions();
    // Leading blanks of the leading space in a blank width; 0 for none.
    std::int16_t BlanksIn(std::int16_t width) const;
    // blanks blank widths, held to MaxLeadingSpace.
    static std::int16_t BlankSpace(std::int32_t blanks, std::int16_t width);
    // Whether FontTable holds the word's font number.
    bool HasUsableFont() const;
    // The realised LOGFONT with the stored height and width; false without a usable font.
    bool GetStoredLogFont(LOGFONT& out) const;
    // Releases the held number and takes index (already referenced by the caller).
    void TakeFontNumber(std::int16_t index);
    // Applies a changed copy of the stored LOGFONT; 0 without a usable font.
    template <class Change>
    std::int16_t ApplyLogFontChange(Change change);
    void DrawText(CDC& dc, CCoordMapper& mapper);
    // The strokes whose centre lies strictly right of x move, in order, to word.
    void MoveStrokesRightOf(std::int64_t x, CLogos& word, POSITION from);

    std::int16_t m_baseLineOffset = 0;
    std::int16_t m_xHeight = 0;
    std::int16_t m_inkBaseLine = 0;
    std::int16_t m_line = NoLine;
    std::int16_t m_leadingSpace = 0;
    std::int16_t m_spaceWidth = Unset16;
    COLORREF m_textColor = 0;
    std::vector<std::int32_t> m_positions;
    std::int16_t m_fontIndex = NoFont;
    CString m_text;
};
