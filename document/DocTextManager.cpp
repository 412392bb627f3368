/*
 * Turns keyboard messages into caret moves, selection changes and typing, and keeps the explicit
 * colour and font for the next text. Key handlers make the document current first, then act
 * through its caret; Shift and Ctrl are remembered between key down and key up, and the caret code
 * reads them from there. A caret key runs in three stages: prepare the selection's corners, move
 * the caret, then fit the selection to it. A completed move drops the explicit colour and font.
 * The archive code carries the same state across.
 */
#include "document/DocTextManager.h"

#include "document/PageGrid.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/ObjectArchive.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"
#include "platform/String.h"
#include "platform/VirtualKeys.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CDocTextManager, CObject)

namespace {

// The keys that move towards the document's start.
bool IsBackwardKey(UINT key) {
    return key == VK_PRIOR || key == VK_HOME || key == VK_LEFT || key == VK_UP;
}

// The frame's top-left and its bottom-right minus (1, 1).
LPoint FrameStart(const CRectObList& object) {
    return object.GetFrameRect().TopLeft();
}
LPoint FrameEnd(const CRectObList& object) {
    const LPoint end = object.GetFrameRect().BottomRight();
    return {end.x - 1, end.y - 1};
}

// The blank before object, which its frame leaves out: the selection's corners meet when B
// stands right before it.
std::int32_t BlankBefore(CRectObList* object) {
    // Both an unset and a negative space count as no blank, so the marker value never enters the
    // corner arithmetic.
    const std::int16_t space = object ? object->GetLeadingSpace() : 0;
    return space > 0 && space != Unset16 ? space : 0;
}

// The leaf of the root list nearest to point.
CRectObList* NearestLeaf(CRectObList& root, LPoint point) {
    std::int32_t best = 0x7fffffff;
    CRectObList* leaf = nullptr;
    CRectObList* container = nullptr;
    root.FindContainerAt(point, 0, best, leaf, container);
    return leaf;
}

} // namespace

CDocTextManager::~CDocTextManager() {
    ReleaseFontNumber();
}

void CDocTextManager::ReleaseFontNumber() {
    // The manager holds one reference in the font table, and -1 means it holds none. Resetting the
    // number afterwards makes a second call harmless, as when the destructor follows an earlier
    // release.
    if (m_fontNumber != -1 && FontTable && FontTable->IsFontInUse(m_fontNumber))
        FontTable->Release(m_fontNumber);
    m_fontNumber = -1;
}

void CDocTextManager::SetCurrentColor(std::int16_t flag, const COLORREF* color) {
    m_colorFlag = flag;
    if (!flag)
        return;
    ASSERT(color);
    if (color)
        m_color = *color;
}

void CDocTextManager::SetCurrentFont(std::int16_t flag, const LOGFONT* font) {
    m_fontFlag = flag;
    if (!flag) {
        ReleaseFontNumber();
        return;
    }
    ASSERT(font);
    if (!font || !FontTable)
        return;
    m_font = *font;
    // The new font is added before the old one is released, so that choosing the same font again
    // does not let its entry's count fall to zero in between.
    const int number = FontTable->AddLogFont(m_font);
    ReleaseFontNumber();
    m_fontNumber = static_cast<std::int16_t>(number);
}

// Tries three sources in turn: the explicit font, the font of the word the caret takes its format
// from, and the document's default. A word's font number counts only while the table still has it
// in use.
void CDocTextManager::GetCurrentFont(LOGFONT& out) const {
    if (m_fontFlag) {
        out = m_font;
        return;
    }
    ASSERT(m_document);
    if (!m_document) {
        out = LOGFONT{};
        return;
    }
    if (CRectObList* word = m_document->GetCaret().FindFormatWord()) {
        const int number = word->GetFontIndex();
        if (number >= 0 && FontTable && FontTable->IsFontInUse(number)) {
            out = *FontTable->GetLogFont(number);
            return;
        }
    }
    out = m_document->GetDefaultLogFont();
}

void CDocTextManager::SyncCurrentBlock() {
    ASSERT(m_document);
    if (!m_document)
        return;
    if (CRectObList* block = m_document->GetCaret().GetValidTextBlock())
        m_document->SetCurrentObject(block, 1);
}

// --- Messages ------------------------------------------------------------------------------------

void CDocTextManager::OnKeyDown(UINT key, UINT, UINT, CView* view, CCoordMapper* mapper) {
    ASSERT(m_document);
    if (!m_document)
        return;
    m_document->MakeCurrent();
    CViewServices* services = ViewServicesOf(view);
    switch (key) {
    case VK_SHIFT:
        m_shift = 1;
        return;
    case VK_CONTROL:
        m_ctrl = 1;
        return;
    // Listed so that Alt does not reach the default branch, which may scroll the view.
    case VK_MENU:
        return;
    case VK_ESCAPE:
        m_document->ClearSelection(1);
        return;
    case VK_PRIOR:
    case VK_NEXT:
    case VK_END:
    case VK_HOME:
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        MoveCaretByKey(key, view, mapper);
        return;
    case VK_INSERT:
        m_overwrite = m_overwrite == 0 ? 1 : 0;
        return;
    case VK_DELETE: {
        // Without view services there is no device context, and the deletion runs with a null one.
        const std::unique_ptr<CDC> dc = services ? services->CreateClientDC() : nullptr;
        DeleteForward(1, 0, view, mapper, dc.get());
        return;
    }
    default:
        // The range test comes first because the cast to char would fold a larger key code onto an
        // unrelated character. Nothing is typed here; that is left to OnChar.
        if (key <= 0xff && IsCharAlphaNumeric(static_cast<char>(key)) && services)
            services->ScrollCaretIntoView();
        return;
    }
}

void CDocTextManager::OnKeyUp(UINT key, UINT, UINT, CView*, CCoordMapper*) {
    ASSERT(m_document);
    if (m_document)
        m_document->MakeCurrent();
    // Done even without a document, so that a modifier released then does not stay set for later
    // keys.
    if (key == VK_SHIFT)
        m_shift = 0;
    else if (key == VK_CONTROL)
        m_ctrl = 0;
}

void CDocTextManager::OnChar(UINT character, UINT repeat, UINT flags, CView* view,
                             CCoordMapper* mapper) {
    ASSERT(m_document);
    if (!m_document)
        return;
    m_document->MakeCurrent();
    CViewServices* services = ViewServicesOf(view);
    const std::unique_ptr<CDC> dc = services ? services->CreateClientDC() : nullptr;
    TypeChar(character, repeat, flags, view, mapper, dc.get());
}

// --- Caret keys ----------------------------------------------------------------------------------

std::int16_t CDocTextManager::MoveCaretByKey(UINT key, CView* view, CCoordMapper* mapper) {
    ASSERT(m_document);
    if (!m_document)
        return 0;
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    CRectObList& selection = document.m_selection;
    bool sync = true;
    const auto endEarly = [&]() -> std::int16_t {
        if (sync)
            SyncCurrentBlock();
        return 0;
    };

    // With Shift the corners A and B of the selection are prepared. When the selection was
    // empty before the key, the corner on the key's side follows the caret: A for the keys
    // towards the start, B for the others. A never passes B then, and the anchor, the leaf at
    // A, is the selection's first word after every key.
    bool noNeighbour = false;
    bool caretSideStart = IsBackwardKey(key);
    LPoint cornerA;
    LPoint cornerB;
    CRectObList* objectA = nullptr; // the object whose frame gave A
    if (m_shift) {
        // A selection is made of whole words, so a free caret must first be set on its word; if it
        // stands on none, the key ends here.
        if (caret.IsDetached()) {
            if (!caret.IsOnWord())
                return endEarly();
            caret.MoveToWord(caret.GetWord());
        }
        if (!caret.GetWord())
            return endEarly();
        // A copy does the probing, so the real caret stays put. If the selection has no start to
        // move to, it is cleared and the key is treated as starting a new one.
        CTextCaret edge(caret);
        if (!edge.MoveToStartOfList(&selection))
            document.ClearSelection(1);
        if (document.IsSelectionEmpty()) {
            // A caret already at the word's edge in the key's direction steps to the neighbour
            // first, so that the word selected lies on that side. If there is no neighbour,
            // noNeighbour keeps the selection from being changed below.
            std::int16_t stepped = 1;
            if (IsBackwardKey(key) && caret.GetCharIndex() <= 0)
                stepped = caret.MoveToPrevWord();
            else if (!IsBackwardKey(key) && caret.IsAtWordEnd())
                stepped = caret.MoveToNextWord();
            noNeighbour = stepped == 0;
            objectA = caret.GetWord();
            cornerA = FrameStart(*objectA);
            cornerB = FrameEnd(*caret.GetWord());
        } else {
            objectA = CRectObList::AsList(selection.GetHead());
            cornerA = FrameStart(*objectA);
            cornerB = FrameEnd(*CRectObList::AsList(selection.GetTail()));
            const CRectObList* startWord = edge.GetWord();
            edge.MoveToEndOfList(&selection);
            const CRectObList* endWord = edge.GetWord();
            const CRectObList* word = caret.GetWord();
            // A caret on neither end word is taken to the selection's start. The variable word
            // still holds the old position, which differs from endWord, so the start corner is
            // then the one that follows.
            if (word != startWord && word != endWord)
                caret.MoveToStartOfList(&selection);
            // With a single selected word both ends are the same word, and the end corner follows.
            caretSideStart = word != endWord;
        }
    }
    // Read after the Shift preparation, which may have cleared the selection, and before the
    // clearing below, which would make it true for plain keys.
    const bool wasEmpty = document.IsSelectionEmpty() != FALSE;
    if (!m_shift)
        document.ClearSelection(1);

    if (!MoveByKey(key, wasEmpty, view, mapper, sync))
        return endEarly();
    // Page keys scroll the view and leave the caret alone; bringing the caret into view here would
    // undo their scrolling.
    if (key != VK_PRIOR && key != VK_NEXT) {
        document.UpdateAllViews(nullptr, HintScrollRanges);
        if (CViewServices* services = ViewServicesOf(view))
            services->ScrollCaretIntoView();
    }

    // The selection follows the caret by whole words.
    if (m_shift && !noNeighbour && caret.GetWord()) {
        if (caretSideStart) {
            objectA = caret.GetWord();
            cornerA = FrameStart(*objectA);
        } else {
            cornerB = FrameEnd(*caret.GetWord());
        }
        // When the corners meet, nothing is left selected. For a previous word with right edge 50,
        // B.x is 49; a next word starting at 60 after a blank of 10 gives 60 - 10 - 49 = 1, which
        // counts as meeting if both are within one line spacing vertically. The 64-bit types keep
        // the differences from overflowing.
        const std::int64_t dx = std::int64_t{cornerA.x} - BlankBefore(objectA) - cornerB.x;
        const std::int64_t dy = std::int64_t{cornerA.y} - cornerB.y;
        const std::int64_t spacing = PageMetrics.lineSpacing;
        if (dx >= -1 && dx <= 1 && dy >= -spacing && dy <= spacing) {
            document.ClearSelection(1);
        } else {
            CRectObList& root = document.GetRootList();
            // The anchor is set first, since ExtendSelection is given just the far end.
            document.m_selectionAnchor = NearestLeaf(root, cornerA);
            document.ExtendSelection(NearestLeaf(root, cornerB));
        }
    }
    if (sync)
        SyncCurrentBlock();
    // After a move the next text takes its font from the word at the new place, as GetCurrentFont
    // then falls through to it.
    SetCurrentColor(0, nullptr);
    SetCurrentFont(0, nullptr);
    return 1;
}

// Moves the caret for one key and answers false when the caller should stop without updating views
// or selection. It clears sync when the current block should not follow the caret; wasEmpty
// matters for Shift with Left or Right.
bool CDocTextManager::MoveByKey(UINT key, bool wasEmpty, CView* view, CCoordMapper* mapper,
                                bool& sync) {
    CDocTextCaret& caret = m_document->GetCaret();
    const bool free = caret.IsDetached() != 0;
    const bool plain = !m_ctrl && !m_shift;
    switch (key) {
    case VK_PRIOR:
    case VK_NEXT:
        if (CViewServices* services = ViewServicesOf(view))
            services->ScrollView(m_ctrl ? 1 : 2, key == VK_PRIOR ? SB_PAGEUP : SB_PAGEDOWN, 0);
        return true;
    case VK_END:
        if (m_ctrl)
            caret.MoveToDocumentEnd();
        else
            caret.MoveToLineEnd();
        return true;
    case VK_HOME:
        if (m_ctrl) {
            // A second Ctrl+Home, pressed at the start of the text, goes on to the page's first
            // line. MoveHome runs after either branch and settles the position within the line.
            if (caret.IsAtDocumentStart()) {
                // From the start of the text to the first ruled line, or the word on it.
                caret.MoveToDocStart();
                caret.MoveToPoint({caret.GetX(), caret.GetY() - 2}, 0);
            } else {
                caret.MoveToDocumentStart();
            }
        }
        MoveHome(sync);
        return true;
    case VK_LEFT:
        // A free caret has no characters to step over, so a plain arrow edits instead: Left acts
        // as Backspace and Right types a blank.
        if (free && plain) {
            OnChar(8, 1, 0, view, mapper); // Backspace
            return true;
        }
        // With a modifier held, a free caret at most lands on the word it stands on, and the key
        // ends there.
        if (free) {
            if (caret.IsOnWord())
                caret.MoveToWord(caret.GetWord());
            return false;
        }
        // From index 3 this goes to the start of the same word, from index 0 to the start of the
        // previous one.
        if (m_ctrl && !m_shift) {
            if (caret.GetCharIndex() <= 0)
                caret.MoveToPrevWord();
            caret.MoveToWordStart();
        } else if (m_shift) {
            // The first Shift+Left takes in the word prepared by the caller, so it goes only to
            // that word's start; later ones step back a word before doing so. Shift+Right mirrors
            // this with word ends.
            if (!wasEmpty)
                caret.MoveToPrevWord();
            caret.MoveToWordStart();
        } else {
            caret.MoveCharLeft();
        }
        return true;
    case VK_RIGHT:
        if (free && plain) {
            OnChar(32, 1, 0, view, mapper); // a typed blank
            return true;
        }
        if (m_ctrl && !m_shift) {
            // On the last word there is no next one, so the caret goes to that word's end rather
            // than staying where it is.
            if (!caret.MoveToNextWord())
                caret.MoveToWordEnd();
        } else if (m_shift) {
            if (wasEmpty)
                caret.MoveToWordEnd();
            else
                caret.MoveToNextWord();
        } else {
            caret.MoveCharRight();
        }
        return true;
    case VK_UP:
    case VK_DOWN: {
        const bool up = key == VK_UP;
        if (free && plain) {
            MoveFreeLine(up);
            return true;
        }
        std::int16_t moved = 1;
        if (m_ctrl)
            up ? caret.MoveToTextBlockStart() : caret.MoveToTextBlockEnd();
        else
            moved = up ? caret.MoveLineUp() : caret.MoveLineDown();
        // With no line further up or down, Shift carries the selection to the text's very start or
        // end. Ctrl leaves moved at 1 and so never gets here.
        if (m_shift && !moved)
            up ? caret.MoveToDocumentStart() : caret.MoveToDocumentEnd();
        return true;
    }
    default:
        return true;
    }
}

void CDocTextManager::MoveHome(bool& sync) {
    CDocTextCaret& caret = m_document->GetCaret();
    if (caret.IsDetached()) {
        if (CRectObList* block = caret.GetValidTextBlock()) {
            caret.SetX(LeftLimit(*block));
        } else {
            caret.SetX(PageMetrics.left);
        }
        // A free caret moves only in x here, so the caller is told not to make its block the
        // current object.
        sync = false;
        return;
    }
    if (!caret.IsAtLineStart()) {
        caret.MoveToLineStart();
        return;
    }
    // Repeated Home toggles between index 0 and the first position, before leading blanks.
    if (caret.IsAtFirstPosition())
        caret.SetCharIndex(0);
    else
        caret.MoveToWordFirstPosition();
}

// Gives the x of the first line's start: a left indent of 300 with a first-line indent of -100
// gives 200. The sum is formed in 64 bits and clamped, so extreme stored indents cannot wrap.
std::int32_t CDocTextManager::LeftLimit(CRectObList& block) {
    // Without indents of its own a block starts at its left edge.
    const auto* text = dynamic_cast<CAbzatz*>(&block);
    const std::int64_t left = text && text->GetLeftIndent() != Unset16 ? text->GetLeftIndent()
                                                                       : block.GetBoundsRect().left;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        left + block.GetFirstIndent(0), std::numeric_limits<std::int32_t>::min(),
        std::numeric_limits<std::int32_t>::max()));
}

// Moves a free caret one line, jumping over the margins between pages. With height 1000, both
// margins 100 and spacing 30, Down from offset 890 adds 30, while from 900 it adds 200 and lands
// at offset 100 of the next page; Up from there takes 200 off again.
void CDocTextManager::MoveFreeLine(bool up) {
    CVornDoc& document = *m_document;
    CDocTextCaret& caret = document.GetCaret();
    const PageSetup& page = document.GetPageSetup();
    if (page.height <= 0)
        return; // no pages to step through
    const std::int32_t x = caret.GetX();
    std::int64_t y = caret.GetY();
    const std::int64_t offset = y - document.FloorToPage(caret.GetY());
    const std::int64_t pageTurn = std::int64_t{page.top} + page.bottom;
    if (up) {
        // A copy looks up the document's first line, so the caret itself does not move when there
        // is nothing above.
        CTextCaret first(caret);
        first.MoveToDocStart();
        if (first.GetY() >= y)
            return; // on the document's first line
        y -= offset > page.top ? page.lineSpacing : pageTurn;
    } else {
        y += offset < std::int64_t{page.height} - page.bottom ? page.lineSpacing : pageTurn;
    }
    // The lower bound stays 2 above the smallest value to leave room for the unit taken off y
    // further down.
    y = std::clamp<std::int64_t>(y, std::numeric_limits<std::int32_t>::min() + 2,
                                 std::numeric_limits<std::int32_t>::max());
    const LPoint point = SnapToLine({x, static_cast<std::int32_t>(y)});
    caret.SetX(point.x);
    caret.SetY(point.y);
    // Onto a word that stands on the new line.
    CTextCaret probe(caret);
    // One unit above the line, so that the probe looks for a word standing on it and not for one
    // below.
    const LPoint probePoint{point.x, point.y - 1};
    probe.MoveToPoint(probePoint, 0);
    // Without a word there the caret stays free at the snapped point already set.
    if (probe.IsDetached() || !probe.IsOnWord())
        return;
    CRectObList* block = probe.GetValidTextBlock();
    // Within the caret's own block the point must lie inside the block's bounds, otherwise a
    // merely nearby word would capture the caret. A word of another block is accepted as it is.
    // AssignFrom records the old fields for undo before copying.
    if (block != caret.GetTextBlock() || block->GetBoundsRect().PtInRect(probePoint))
        caret.AssignFrom(probe);
}

// One routine both stores and loads, so the order of the transfers is the stored format and must
// stay the same in both directions.
void CDocTextManager::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::DocText, "DOCTEXT");
    archive.XferByte(m_colorFlag).XferByte(m_fontFlag).XferByte(m_shift).XferByte(m_ctrl);
    archive.XferWord(m_overwrite).XferLong(m_color);
    if (archive.IsLoading() && m_overwrite != 0 && m_overwrite != 1) {
        // Only insert (0) and overwrite (1) are modes; the next Insert would toggle anything
        // else into insert mode anyway.
        TRACE("CDocTextManager: overwrite word %d taken as insert mode\n", m_overwrite);
        m_overwrite = 0;
    }
    const LogFontBytes stored = WriteLogFont(m_font);
    std::vector<BYTE> block(stored.begin(), stored.end()); // kept when the field is not read
    archive.XferBlock(block);
    if (archive.IsLoading()) {
        // Checked before decoding, because ReadLogFont expects a block of exactly the stored size;
        // a wrong one gives the load up as corrupt.
        if (block.size() != LOGFONT_STORED_SIZE)
            CArchiveException::Throw(CArchiveException::corrupt, "an explicit font of " +
                                                                     std::to_string(block.size()) +
                                                                     " bytes");
        ReadLogFont(block, m_font);
    }

    // The font travels as a word's, through the archive's font table.
    CLogos word;
    if (archive.IsLoading())
        word.SetNoFont(); // a word that brings none is told apart
    else if (m_fontFlag && m_fontNumber >= 0)
        word.SetFontIndex(m_fontNumber);
    // Transferred even when no explicit font is set, so that the layout does not depend on the
    // flag.
    word.SerializeIso(archive);
    archive.EndObject();
    if (!archive.IsLoading() || !m_fontFlag)
        return;
    const std::int16_t number = word.GetFontIndex();
    ReleaseFontNumber();
    if (number < 0 || !FontTable || !FontTable->IsFontInUse(number)) {
        TRACE("CDocTextManager: the transferred explicit font came without its word's font; "
              "the next text takes the word's font\n");
        // Dropping the flag makes GetCurrentFont pass over m_font and fall back to the word at the
        // caret.
        m_fontFlag = 0;
        return;
    }
    // The local word goes away when this function returns, so the manager takes a reference of its
    // own, which ReleaseFontNumber later gives back.
    m_fontNumber = static_cast<std::int16_t>(FontTable->AddRef(number));
}
