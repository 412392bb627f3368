// Placing what the user or a peer adds: committed ink as words or drawings, recognised words,
// typed results, pictures and sounds from the browser, pasted blocks and a peer's word guides.
// Everything goes through LayoutObject; what cannot be placed is disposed of.
#include "document/AppServices.h"
#include "document/NewObjectLike.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Logos.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/RectHint.h"
#include "model/UndoJournal.h"
#include "platform/AppValues.h"
#include "platform/Diagnostics.h"
#include "platform/View.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::int32_t Unchanged = 0x7fffffff; // a word guide that stays as it is

// The baseline and x-height fields of a word are 16-bit; a peer's 32-bit value is held to them.
std::int16_t GuideValue(std::int32_t value) {
    return static_cast<std::int16_t>(std::clamp<std::int32_t>(value, -32767, 32766));
}

// The offset that puts the baseline of item's first line at target: its left at target's x,
// its baseline (a word's baseline distance below its top) at target's y. Far targets are held
// to where coordinates stay safe to add.
LSize OffsetToBaseline(CRectObList& item, LPoint target) {
    const LRect& bounds = item.GetBoundsRect();
    const auto* word = dynamic_cast<const CLogos*>(&item);
    const std::int64_t dx = std::int64_t{target.x} - bounds.left;
    const std::int64_t dy =
        std::int64_t{target.y} - bounds.top - (word ? word->GetBaseLineOffset() : 0);
    auto held = [](std::int64_t v) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, -0x3fffffff, 0x3fffffff));
    };
    return LSize{held(dx), held(dy)};
}

// Hides the active view's caret feedback for the life of the scope.
class HiddenCaretFeedback {
public:
    explicit HiddenCaretFeedback(CViewServices* view) : m_view(view) {
        if (m_view)
            m_view->HideTextCaret();
    }
    ~HiddenCaretFeedback() {
        if (m_view)
            m_view->ShowTextCaret();
    }
    HiddenCaretFeedback(const HiddenCaretFeedback&) = delete;
    HiddenCaretFeedback& operator=(const HiddenCaretFeedback&) = delete;

private:
    CViewServices* m_view;
};

// The pieces of a recognised result text, each ended by a NUL. The walk stops at the text's
// end: a last piece without its NUL (a peer's text) ends there, and after it there are none.
class ResultPieces {
public:
    explicit ResultPieces(std::string_view text) : m_rest(text) {}
    // The next piece, or empty when the text has run out.
    std::string Next() {
        const std::size_t end = m_rest.find('\0');
        std::string piece(m_rest.substr(0, end));
        m_rest = end == std::string_view::npos ? std::string_view{} : m_rest.substr(end + 1);
        return piece;
    }

private:
    std::string_view m_rest;
};

} // namespace

CViewServices* CVornDoc::GetActiveViewServices() {
    CView* view = GetActiveVornView();
    if (!view || view->GetDocument() != this)
        return nullptr;
    return ViewServicesOf(view);
}

// --- New ink ------------------------------------------------------------------------------------

void CVornDoc::GiveRecognizedText(CLogos& word, CCluster& ink, const char* text) {
    auto* inkWord = dynamic_cast<CLogos*>(&ink);
    const bool inkHasText = inkWord && !inkWord->Text().IsEmpty();
    CViewServices* view = GetActiveViewServices();
    // Without a view the word is measured on the font back-end's context: the layout is in
    // document units either way.
    std::unique_ptr<CDC> dc = view ? view->CreateClientDC() : nullptr;
    ViewHintArg arg(static_cast<CRectObList*>(&word));
    UpdateAllViews(nullptr, HintObject, &arg);
    word.SetText(CString(text));
    if (const std::int16_t font = ink.GetFontIndex(); font != CRectObList::NoFont)
        word.SetFontIndex(font);
    if (inkHasText)
        word.SetTextColor(inkWord->GetTextColor());
    else if (auto* stroke = ink.GetCount() > 0 ? dynamic_cast<CStroke*>(ink.GetHead()) : nullptr)
        word.SetTextColor(stroke->GetColor());
    word.RecalcLayout(dc.get(), 0, 0);
    word.SetLeadingSpace(ink.GetLeadingSpace());
}

void CVornDoc::RescaleRemoteWord(CLogos& word) {
    const std::int32_t scale = ViewScalePercent;
    if (scale == 100 || scale <= 0)
        return;
    // About the baseline's origin: that point stays where it is.
    const LRect& bounds = word.GetBoundsRect();
    const std::int32_t x = bounds.left;
    const std::int32_t y = Clamp32(std::int64_t{bounds.top} + word.GetBaseLineOffset());
    const LRect from{x, y, Clamp32(std::int64_t{x} + 100), Clamp32(std::int64_t{y} + 100)};
    const LRect to{x, y, Clamp32(std::int64_t{x} + scale), Clamp32(std::int64_t{y} + scale)};
    word.Rescale(from, to);
    word.QuantizeStrokes();
}

void CVornDoc::PlaceWordAtCaret(CLogos& word, std::int16_t atCaret) {
    const LPoint caret{m_caret.GetX(), m_caret.GetY()};
    CRectObList* block = m_caret.CurBlock();
    if (!block || atCaret) {
        // The baseline starts at the caret point.
        word.MoveBy(OffsetToBaseline(word, caret));
        return;
    }
    const std::int16_t insideWord =
        !m_caret.IsDetached() && m_caret.GetCharIndex() != 0 ? std::int16_t{1} : std::int16_t{0};
    CObList hints;
    block->PlaceAt(&word, &hints, caret, insideWord);
    UpdateViewsWithHints(hints);
}

CRectObList* CVornDoc::InsertInkWord(CCluster& ink, const char* text, CLogos* reference,
                                     std::int16_t atCaret) {
    const bool hasText = text && *text;
    if (ink.GetCount() == 0 && !hasText) // a cluster is a leaf: IsEmpty answers 0
        return nullptr;
    const std::int16_t tool = m_tool == ToolSelecting ? m_previousTool : m_tool;
    const bool pen = tool == ToolPen;
    auto* inkWord = dynamic_cast<CLogos*>(&ink);
    const bool inkHasText = inkWord && !inkWord->Text().IsEmpty();
    CRectObList* object = nullptr;
    CRectObList* container = nullptr;
    if (pen) {
        CLogos* word = NewObjectLike<CLogos>();
        container = word ? NewObjectLike<CAbzatz>() : nullptr;
        if (!word || !container) {
            DeleteWithUndo(word);
            return nullptr;
        }
        word->AdoptContents(ink);
        if (inkHasText)
            word->SetBaseLineOffset(inkWord->GetBaseLineOffset());
        else
            word->FitBaselineToLines(m_remoteWriting, reference);
        if (hasText)
            GiveRecognizedText(*word, ink, text);
        // The strokes now belong to the word: the ink lets go of them before its reset, which
        // (in the stroke collector) deletes what it still holds.
        JournalRemoveAll(ink);
        ink.Reset();
        object = word;
    } else {
        auto* cluster = NewObjectLike<CCluster>();
        container = cluster ? NewObjectLike<CDiagram>() : nullptr;
        if (!cluster || !container) {
            DeleteWithUndo(cluster);
            return nullptr;
        }
        cluster->AdoptContents(ink);
        JournalRemoveAll(ink);
        ink.Reset();
        object = cluster;
    }
    const bool caretPlacement =
        (m_viewFlags & 1) || m_immediateRecognition || m_remoteWriting || atCaret;
    if (pen && caretPlacement) {
        auto* word = static_cast<CLogos*>(object);
        if (m_remoteWriting && !inkHasText && !hasText)
            RescaleRemoteWord(*word);
        PlaceWordAtCaret(*word, atCaret);
    }
    JournalAddTail(object, *container);
    if (pen)
        container->SetFrameRect(object->GetFrameRect());
    else
        container->RecalcBounds();
    CRectObList work;
    JournalAddTail(container, work);
    LayoutFlags flags = layout_flags::InkInPlace;
    if (hasText || caretPlacement) {
        // A drawing takes no text format.
        if (CRectObList* format = GetCaretAbzatz(); format && pen)
            container->CopyRects(*format);
        flags = layout_flags::InkAtCaret;
        if (!pen)
            flags.detachTail = 0;
    }
    if (!LayoutObject(work, flags)) {
        ViewHintArg arg(object);
        UpdateAllViews(nullptr, HintObject, &arg);
        DisposeUnplaced(work, object, container);
        return nullptr;
    }
    if (pen && object->HasContent()) {
        HiddenCaretFeedback hidden(GetActiveViewServices());
        m_caret.MoveToWord(object);
        m_caret.MoveToWordEnd();
    }
    SetModifiedFlag();
    m_journal.EndStep();
    return object;
}

BOOL CVornDoc::CommitInk(std::int32_t originX, std::int32_t originY, std::int16_t final,
                         std::int16_t inStep) {
    MakeCurrent();
    CWordGroupCluster& collector = *m_collector;
    if (m_tool != ToolPen)
        return InsertInkWord(collector, nullptr, nullptr, 0) ? TRUE : FALSE;
    (void)inStep; // the journal keeps no step word to raise
    CRectObList* words = collector.GroupWords(final, originX, originY);
    if (!words)
        return FALSE;
    InsertGroupedWords(*words);
    while (words->GetCount() > 0)
        DeleteWithUndo(words->RemoveHead());
    DeleteWithUndo(words);
    if (collector.GetCount() == 0)
        collector.Reset();
    return TRUE;
}

// --- Recognised words ---------------------------------------------------------------------------

void CVornDoc::RecognizeWords(CRectObList& words, CView* view, BOOL guided) {
    CPenRecognizer& recognizer = *m_recognizer;
    const HWND window = view ? view->GetSafeHwnd() : HWND{};
    std::string result;
    for (CObject* object : words) {
        CRectObList* word = CRectObList::AsList(object);
        if (!word)
            continue;
        recognizer.resultText.clear();
        recognizer.RecognizeStrokes(window, *word, FALSE, guided ? &m_activeGuide : nullptr);
        NoteMissingRecognizer();
        if (!guided)
            recognizer.JoinResultWords();
        // Every word's result ends with its NUL, an empty one too: the pieces stay in step
        // with the words.
        result += recognizer.resultText;
        if (recognizer.resultText.empty() || recognizer.resultText.back() != '\0')
            result.push_back('\0');
    }
    recognizer.resultText = std::move(result);
}

void CVornDoc::InsertGroupedWords(CRectObList& words) {
    if (words.GetCount() == 0)
        return;
    CFrameServices* frame = GetFrame();
    CView* view = frame ? frame->GetLocalView() : nullptr;
    const BOOL boxed = IsBoxedWriting();
    const BOOL correcting = IsCorrectingText();
    if ((m_immediateRecognition || boxed || correcting) && NetHasPen()) {
        RecognizeWords(words, view, boxed || correcting);
        // The view sends this result to the peers (packets 45 and 46), whose replayed commit
        // applies it instead of recognising.
        m_recognitionPacket += m_recognizer->resultText;
        m_recognitionWords = m_recognizer->wordStarts;
    }
    // The result is this commit's: taken now, so that a later commit does not use it again.
    const std::string result = std::move(m_recognizer->resultText);
    m_recognizer->resultText.clear();

    if (boxed || correcting) {
        for (CObject* object : words)
            if (CRectObList* word = CRectObList::AsList(object)) {
                ViewHintArg arg(word);
                UpdateAllViews(nullptr, HintObject, &arg);
            }
        if (correcting) {
            // The merge reads this commit's pieces (and the word starts) from the recognizer.
            m_recognizer->resultText = result;
            ApplyBoxedCorrection();
            DeleteWithUndo(JournalRemoveHead(words));
        } else {
            TypeRecognizedText(view, result);
        }
        return;
    }

    std::int16_t atCaret = 0;
    if (!IsSelectionEmpty()) {
        // The new ink replaces the selection, written at the left and bottom of its first
        // object. Deleting moves the caret, so it is put there afterwards.
        const CRectObList* first = CRectObList::AsList(m_selection.GetHead());
        const LRect bounds = first ? first->GetBoundsRect() : EmptyLRect;
        DeleteSelection(1);
        m_caret.SetDetached(1);
        m_caret.SetX(bounds.left);
        m_caret.SetY(bounds.bottom);
        atCaret = 1;
    }

    ResultPieces pieces(result);
    for (CObject* object : words) {
        auto* word = dynamic_cast<CCluster*>(object);
        if (!word)
            continue;
        std::string text = pieces.Next();
        if (text.empty()) {
            if (auto* own = dynamic_cast<CLogos*>(word))
                text = own->Text().Std();
        }
        InsertInkWord(*word, text.empty() ? nullptr : text.c_str(), dynamic_cast<CLogos*>(word),
                      atCaret);
    }
    if (CViewServices* local = ViewServicesOf(view))
        local->ScrollCaretIntoView();
}

BOOL CVornDoc::TypeRecognizedText(CView* view, std::string_view text) {
    CViewServices* worker = ViewServicesOf(view);
    if (!worker)
        return TRUE;
    // The final NUL ends the last piece; a peer's text may come without it.
    if (!text.empty() && text.back() == '\0')
        text.remove_suffix(1);
    worker->ProcessChar(' ', 1, 0);
    for (const char ch : text)
        worker->ProcessChar(ch == '\0' ? UINT{' '} : UINT{static_cast<unsigned char>(ch)}, 1, 0);
    return TRUE;
}

// --- Pictures and sounds ------------------------------------------------------------------------

CRectObList* CVornDoc::InsertImageObject(CRectObList* object) {
    CRectObList* placed = nullptr;
    CString file;
    CImage* picked = object ? AppServices().GetPickedImage(&file) : nullptr;
    if (picked && object->IsRectangular()) {
        placed = PlaceInDiagram(object);
        if (auto* picture = dynamic_cast<CImage*>(placed)) {
            picture->CopyImageData(*picked);
            if (!NetHasPen()) {
                SetCurrentMedia(picture); // the transfer brings it
            } else if (!file.IsEmpty()) {
                CWaitCursor wait;
                picture->Load(std::filesystem::path(file.Std()));
                ViewHintArg arg(placed);
                UpdateAllViews(nullptr, HintObject, &arg);
            }
        }
    }
    RestoreTool();
    return placed;
}

// --- Pasting ------------------------------------------------------------------------------------

void CVornDoc::PlaceFloating(CRectObList& list, LPoint point) {
    auto* block = list.IsEmpty() ? nullptr : dynamic_cast<CAbzatz*>(list.GetHead());
    if (!block)
        return;
    LPoint target;
    if (point.x != NoPoint.x || point.y != NoPoint.y) {
        target = SnapDownToLine(point);
    } else {
        if (!IsSelectionEmpty()) {
            // The text takes the place of the selection with its fixed bit: set, the text
            // continues the word a search cut before the selection.
            CRectObList* selected = CRectObList::AsList(m_selection.GetHead());
            CRectObList* first = list.GetFirstLeaf();
            if (selected && first) {
                first->ClearFlags(CRectObList::FlagLeadingSpaceFixed);
                first->SetFlags(selected->TestFlags(CRectObList::FlagLeadingSpaceFixed));
            }
            DeleteSelection(0);
        }
        target = LPoint{m_caret.GetX(), m_caret.GetY()};
    }
    if (!m_caret.GetWord() && !m_caret.CurBlock())
        target.x = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::int64_t{target.x} + block->GetFirstIndent(0), -0x3fffffff, 0x3fffffff));
    CRectObList* item = block->GetFirstItem();
    if (!item)
        return;
    const LSize offset = OffsetToBaseline(*item, target);
    for (CObject* object : list)
        if (CRectObList* floating = CRectObList::AsList(object))
            floating->OffsetBy(offset);
}

BOOL CVornDoc::PasteList(CRectObList& list, std::int16_t hints, LPoint point) {
    if (list.IsEmpty()) {
        DeleteSelection(1);
        return TRUE;
    }
    CRectObList starts;
    CRectObList ends;
    m_rootList.CollectRunMarks(&starts, &ends);
    PlaceFloating(list, point);
    CRectObList* last = list.GetLastLeaf();
    const BOOL placed = LayoutObject(list, layout_flags::Paste.WithHints(hints));
    PutCaretAtEndOf(last);
    // The word and block of each run mark, as collected, while both are still in the
    // document (deleting the selection may have taken them).
    std::vector<std::pair<CRectObList*, WORD>> restored;
    for (auto [marks, bit] : {std::pair{&starts, CRectObList::FlagRunStart},
                              std::pair{&ends, CRectObList::FlagRunEnd}}) {
        if (marks->GetCount() >= 2) {
            auto* word = CRectObList::AsList(marks->GetHead());
            auto* block = CRectObList::AsList(marks->GetAt(marks->FindIndex(1)));
            if (word && block && m_rootList.Find(block) && block->Find(word)) {
                for (CRectObList* marked : {word, block}) {
                    marked->SetFlags(bit);
                    restored.emplace_back(marked, bit);
                }
            }
        }
        JournalRemoveAll(*marks);
    }
    CRectObList runWords;
    CRectObList runPieces;
    m_rootList.CollectRunEnds(&runWords, &runPieces, nullptr);
    // The marks served only to find the pieces: left set, a later selection would take them
    // for its own.
    for (auto [marked, bit] : restored)
        marked->ClearFlags(bit);
    // Only a piece that was cut from its word carries the fixed bit (the rest after a cut, or
    // the text that took the place of such a rest); a word of its own that merely stands
    // close to its neighbour, as narrow or squeezed blanks leave it, is never joined to it.
    while (!runWords.IsEmpty() && !runPieces.IsEmpty()) {
        auto* word = CRectObList::AsList(JournalRemoveTail(runWords));
        auto* piece = CRectObList::AsList(JournalRemoveTail(runPieces));
        if (piece && piece->TestFlags(CRectObList::FlagLeadingSpaceFixed))
            JoinWords(word, piece, 0);
    }
    JournalRemoveAll(runWords);
    JournalRemoveAll(runPieces);
    // Nothing half-placed stays behind: what the layout could not place goes.
    DisposeLeftOver(list);
    return placed;
}

// --- Word guides --------------------------------------------------------------------------------

BOOL CVornDoc::LayOutSelection(const LayoutFlags& flags, std::int16_t redraw) {
    CRectObList taken;
    ExtractSelection(taken, 0, redraw, 1, 1, 1);
    if (LayoutObject(taken, flags))
        return TRUE;
    DisposeLeftOver(taken);
    return FALSE;
}

void CVornDoc::ApplyWordGuides(std::int32_t baseline, std::int32_t xHeight, std::int32_t cut) {
    if (m_selection.GetCount() != 1)
        return;
    CRectObList* word = CRectObList::AsList(m_selection.GetHead());
    if (!word || !word->IsWord() || !word->IsTextEmpty())
        return;
    UpdateSelection(HintRememberObject);
    bool placed = true;
    if (baseline != Unchanged) {
        word->SetBaseLine(GuideValue(baseline));
        CObList hints;
        hints.AddTail(new RectHint(word->GetBoundsRect(), word->GetRedrawMargin()));
        placed = LayOutSelection(layout_flags::WordGuides, 0) != FALSE;
        UpdateViewsWithHints(hints);
    }
    if (placed && xHeight != Unchanged)
        word->SetXHeight(GuideValue(xHeight));
    if (placed && cut != Unchanged) {
        CRectObList* parent = m_rootList.FindParent(word);
        const POSITION at = parent ? parent->Find(word) : nullptr;
        if (CRectObList* piece = at ? word->CutAt(cut) : nullptr) {
            JournalInsertAfter(at, piece, *parent);
            parent->SelectRange(piece, piece, &m_selection, 0, 1);
            LayOutSelection(layout_flags::WordGuides, 0);
        }
    }
    ViewHintArg flush(HintValue{1});
    UpdateAllViews(nullptr, HintFlushRemembered, &flush);
}
