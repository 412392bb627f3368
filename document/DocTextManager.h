// The keyboard editor of a document: the typing state (an explicit colour and font for the
// next typed text, the Shift and Ctrl keys, overwrite mode) and its record in the document's
// peer transfer. Each document owns one.
#pragma once

#include "platform/LogFont.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CCoordMapper;
class CDC;
class CObList;
class CObjectArchive;
class CRectObList;
class CTextCaret;
class CView;
class CVornDoc;

class CDocTextManager : public CObject {
    DECLARE_DYNAMIC(CDocTextManager)

public:
    // Colour 0, no flags, the LOGFONT zeroed, no font number, keys up, insert mode.
    explicit CDocTextManager(CVornDoc* document = nullptr) : m_document(document) {}
    // Releases the held font number through the shared font table.
    ~CDocTextManager() override;
    CDocTextManager(const CDocTextManager&) = delete;
    CDocTextManager& operator=(const CDocTextManager&) = delete;

    CVornDoc* GetDocument() const { return m_document; }
    CVornDoc* GetDoc() const { return m_document; }
    void SetDocument(CVornDoc* document) { m_document = document; }

    // The flag; with a nonzero flag the colour (asserted non-null) is copied.
    void SetCurrentColor(std::int16_t flag, const COLORREF* color);
    COLORREF GetCurrentColor() const { return m_color; }
    // The flag; with a nonzero flag the LOGFONT (asserted non-null) is copied and entered into
    // the shared font table, whose number the manager holds in place of the old one. A zero
    // flag releases the held number.
    void SetCurrentFont(std::int16_t flag, const LOGFONT* font);
    // The explicit-font flag.
    std::int16_t GetFlags() const { return m_fontFlag; }
    std::int16_t GetColorFlag() const { return m_colorFlag; }
    const LOGFONT& GetExplicitFont() const { return m_font; }
    // -1 for none.
    std::int16_t GetFontNumber() const { return m_fontNumber; }
    std::int16_t GetShift() const { return m_shift; }
    std::int16_t GetCtrl() const { return m_ctrl; }
    std::int16_t GetOverwrite() const { return m_overwrite; }
    void SetOverwrite(std::int16_t overwrite) { m_overwrite = overwrite; }
    // The font of the next typed text: the explicit font while its flag is set, else the font
    // of the caret's format word, else the document's default LOGFONT.
    void GetCurrentFont(LOGFONT& out) const;
    // The caret's valid text block becomes the document's current one, the rulers following.
    void SyncCurrentBlock();

    // --- Messages of the writing view ---------------------------------------------------------
    // Each makes the document current first (the view's workers run for background documents
    // too). view is the view the key reached (its document side is asked through
    // ViewServicesOf) and mapper the mapper of its first page area; either may be null, and
    // what needs them is then left out.

    // Shift and Ctrl go down; Escape clears the selection; the navigation keys move the caret
    // (MoveCaretByKey); Insert toggles overwrite mode; Delete deletes forward on a client
    // context of the view; an alphanumeric key scrolls the caret into view.
    void OnKeyDown(UINT key, UINT repeat, UINT flags, CView* view, CCoordMapper* mapper);
    // Shift and Ctrl go up.
    void OnKeyUp(UINT key, UINT repeat, UINT flags, CView* view, CCoordMapper* mapper);
    // TypeChar on a client context of the view, released after the call.
    void OnChar(UINT character, UINT repeat, UINT flags, CView* view, CCoordMapper* mapper);
    // A navigation key (VK_PRIOR to VK_DOWN): moves the caret, with Shift extending the
    // selection by whole words; hint 8 after every move but the page keys. Answers 1 after a
    // move, which drops the explicit colour and font; 0 for a key that ended early, which
    // keeps them.
    std::int16_t MoveCaretByKey(UINT key, CView* view, CCoordMapper* mapper);

    // --- Typing and deleting --------------------------------------------------------------
    // Every worker changes the words at the document's caret through their character
    // operations, measured on dc (a client context of view in its default mapping, or null for
    // the font back-end's), and lays their text block out again; the same keys give the same
    // document at every station. hints is a list of RectHint that the worker owns until they
    // are sent; keep receives the caret's detached flag where the worker sets it.

    // A key's character: Backspace (8), Tab (9, eight blanks), Enter (13), Escape (27, nothing),
    // the blank (32) or a character typed into a word; every other control character and 127
    // are ignored (0). Then hint 8, the caret scrolled into view and, with the caret on a word,
    // its block made current. 0 also for a caret without position.
    std::int16_t TypeChar(UINT character, UINT repeat, UINT flags, CView* view,
                          CCoordMapper* mapper, CDC* dc);
    // The Delete key: the selection, or a step right and Backspace; 0 and nothing changed at
    // the document's end.
    std::int16_t DeleteForward(UINT repeat, UINT flags, CView* view, CCoordMapper* mapper, CDC* dc);
    std::int16_t Backspace(CCoordMapper* mapper, CDC* dc, std::int16_t& keep);
    // Deletes the character before the caret; a word left without one is deleted.
    std::int16_t BackspaceInWord(CCoordMapper* mapper, CDC* dc);
    // Appends a hint of word's bounds with its redraw margin; none when it cannot be allocated.
    void AddWordHint(CObList& hints, CRectObList* word, CRectObList* block);
    // block reflowed from word, the objects below it moved when its extent changed, every hint
    // sent (hint 4) and deleted, and the caret index held inside its word.
    void ReflowAndUpdate(CObList& hints, CRectObList* word, CRectObList* block);

    // --- Blanks, line breaks and joins -----------------------------------------------------
    // A blank (enter 0) or the first part of Enter (1) at the caret: a free caret steps right
    // (0); in front of a word the leading space widens; at a word's end the next word's does,
    // or the caret goes free; otherwise the word splits in two. 1 when the caret is on a word
    // afterwards or the break was made.
    std::int16_t BreakAtCaret(std::int16_t enter, CObList& hints, CCoordMapper* mapper, CDC* dc,
                              CView* view, UINT flags, UINT repeat);
    // After a break: the caret's word laid out, or a lone-blank word removed again with the
    // caret left free in its place. 1.
    std::int16_t FinishBreak(CObList& hints, CCoordMapper* mapper, CView* view, CDC* dc);
    // Backspace at the start of a block: pulled up a line, or joined with the previous block. 0
    // when nothing changed.
    std::int16_t BackspaceAtBlockStart(CCoordMapper* mapper, CDC* dc);
    // With the caret at the end of the word before word: two text words join at the caret; an
    // ink word on either side deletes the previous word whole. 1.
    std::int16_t JoinWithPreviousWord(CRectObList* word, CRectObList* block, CCoordMapper* mapper,
                                      CDC* dc);

    // The DOCTEXT record: the flags, the overwrite word, the colour, the explicit LOGFONT as a
    // block of exactly 50 bytes (any other length is corrupt: throws CArchiveException), and
    // a temporary word's LOGOS record that carries the font through the archive's font table.
    // A loaded explicit font whose word came without a usable font clears the flag (traced).
    virtual void SerializeIso(CObjectArchive& archive);

private:
    void ReleaseFontNumber();
    // The Part of MoveCaretByKey that moves the caret; false for a key that ends early.
    bool MoveByKey(UINT key, bool wasEmpty, CView* view, CCoordMapper* mapper, bool& sync);
    // Home on an attached or free caret, after the Ctrl part.
    void MoveHome(bool& sync);
    // The left indent (else the left edge) of block plus its first-line indent.
    static std::int32_t LeftLimit(CRectObList& block);
    // A free caret one ruled line up or down, onto a word on that line when there is one.
    void MoveFreeLine(bool up);
    // A character typed into a word, or a new word at a free caret.
    void TypeCharacter(char character, CView* view, CCoordMapper* mapper, CDC* dc,
                       std::int16_t& keep);
    void TypeAtFreeCaret(char character, CCoordMapper* mapper, CDC* dc);
    void TypeIntoWord(char character, CView* view, CCoordMapper* mapper, CDC* dc);
    // Enter; answers the keep flag.
    std::int16_t TypeEnter(CRectObList* startBlock, CView* view, CCoordMapper* mapper, CDC* dc,
                           UINT flags, UINT repeat);
    // Backspace on a free caret: one blank step left, or up a line at the left limit.
    void BackspaceFree();
    // A blank after a line's last word: the caret goes free, a blank right when there is room.
    void StepFreeRight(CRectObList* word, CRectObList* block);
    // Pulls block (the caret's) up by one line spacing.
    void PullUpBlock(CRectObList* block);
    // The caret made free at word's place when it still stands on word, before word goes.
    void FreeCaretFrom(CRectObList* word);
    // word selected alone in block and deleted (hint 12 with 1 first), the caret off it.
    void DeleteWord(CRectObList* word, CRectObList* block);

    CVornDoc* m_document;
    COLORREF m_color = 0;
    LOGFONT m_font{};
    std::int16_t m_fontNumber = -1;
    std::int16_t m_colorFlag = 0;
    std::int16_t m_fontFlag = 0;
    std::int16_t m_shift = 0;
    std::int16_t m_ctrl = 0;
    std::int16_t m_overwrite = 0;
};
