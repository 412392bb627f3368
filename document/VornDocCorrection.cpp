// Recognition and correction: the Recognize, Immediate recognition and Correct word commands,
// a peer's recognition result, the text given to recognised words, and the merging of what was
// written into the correction boxes.
#include "document/AppServices.h"
#include "document/BoxedCorrection.h"
#include "document/LayoutFlags.h"
#include "document/RecognitionNotice.h"
#include "document/ScopedCurrentDocument.h"
#include "document/ToolCode.h"
#include "document/ViewHints.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "model/Logos.h"
#include "model/RectHint.h"
#include "model/Stroke.h"
#include "platform/CmdTarget.h"
#include "platform/MessageBox.h"
#include "platform/View.h"
#include "platform/WaitCursor.h"

#include <memory>
#include <string>

namespace {

// The nearest word with text before word in its block, else after it; null when none.
CRectObList* TextNeighbourOf(CRectObList& root, CRectObList* word) {
    CRectObList* block = root.FindParent(word);
    POSITION at = block ? block->Find(word) : nullptr;
    if (!at)
        return nullptr;
    // Both walks start at the word itself and step off it first, so it is not its own neighbour.
    // The backward walk runs to the block's start before the forward one begins: a text word three
    // places before is taken over one directly after.
    for (const bool forward : {false, true}) {
        POSITION walk = at;
        forward ? block->GetNext(walk) : block->GetPrev(walk);
        while (walk) {
            CRectObList* other =
                CRectObList::AsList(forward ? block->GetNext(walk) : block->GetPrev(walk));
            if (other && other->IsWord() && !other->IsTextEmpty())
                return other;
        }
    }
    return nullptr;
}

// These two numbers go out through SendCommandPacket, so each station has to give them the same
// meaning.
constexpr UINT kImmediateRecognition = 32842;
constexpr UINT kCorrectWord = 32849;

// Null without a frame, so callers test the result before they use it.
CViewServices* LocalServices(const CVornDoc& document) {
    CFrameServices* frame = document.GetFrame();
    return frame ? ViewServicesOf(frame->GetLocalView()) : nullptr;
}

} // namespace

// The static lives in the function, so one flag serves the whole process and the notice is not
// repeated for a second document.
bool& MissingRecognizerNoticeShown() {
    static bool shown = false;
    return shown;
}

void CVornDoc::NoteMissingRecognizer() {
    if (m_replaying || !m_recognizer->NoRecognizerFound() || MissingRecognizerNoticeShown())
        return;
    // Set before the box opens, so that a call arriving while it is still open does not bring up
    // another.
    MissingRecognizerNoticeShown() = true;
    ShowMessageBox(kMissingRecognizerNotice, MB_OK | MB_ICONINFORMATION);
}

// --- A peer's result ------------------------------------------------------------------------

void CVornDoc::SetRecognizedText(std::string_view text) {
    // The view carries its length, so the NULs that separate the pieces are copied too; passing a
    // plain C string would cut the text at the first one.
    m_recognizer->resultText.assign(text);
}

// The starts stay in the recognizer until ApplyBoxedCorrection pairs them with the result text and
// clears them.
void CVornDoc::SetRecognizedWordStarts(std::span<const WORD> starts) {
    m_recognizer->wordStarts.assign(starts.begin(), starts.end());
}

// --- Recognize ------------------------------------------------------------------------------

void CVornDoc::OnRecognize() {
    MakeCurrent();
    FlushPendingInput();
    CFrameServices* frame = GetFrame();
    CView* view = frame ? frame->GetLocalView() : nullptr;
    const HWND window = view ? view->GetSafeHwnd() : HWND{};
    std::string collected;
    std::unique_ptr<CWaitCursor> wait;
    for (CObject* object : m_selection) {
        CRectObList* word = CRectObList::AsList(object);
        // Only ink words yield a piece. ApplyRecognizedText takes none for a word that has text,
        // so both tests must stay in step. With ink, text, ink selected and "cat", "dog"
        // recognised, the first word gets "cat", the second loses its text and the third gets
        // "dog".
        if (!word || !word->IsWord() || !word->IsTextEmpty())
            continue;
        m_recognizer->resultText.clear();
        // Made at the first word that really needs recognising, so a selection of text words alone
        // shows no wait cursor.
        if (!wait)
            wait = std::make_unique<CWaitCursor>();
        m_recognizer->RecognizeStrokes(window, *word, FALSE, nullptr);
        NoteMissingRecognizer();
        // One piece for every word, an empty one too, so that the pieces stay with their words.
        collected += m_recognizer->resultText;
        // A result that already ends in NUL gets no second one, which would read as an extra empty
        // piece and shift the words after it. "cat" becomes "cat" plus NUL, and an empty result
        // becomes a single NUL.
        if (m_recognizer->resultText.empty() || m_recognizer->resultText.back() != '\0')
            collected.push_back('\0');
    }
    wait.reset();
    // While replaying, the result is applied here but not sent out again.
    if (!m_replaying)
        SendStringPacket(45, collected);
    ApplyRecognizedText(collected);
}

// Walks the selection in order, giving each ink word the next piece and turning each word with
// text back into ink. The pieces name no word, so the selection must hold the same words in the
// same order as where the text was collected.
void CVornDoc::ApplyRecognizedText(std::string_view text) {
    ScopedCurrentDocument current(this);
    // Empty text ends the call only when nothing is selected. With a selection it means that no
    // ink word was found, and the selected words lose their text below.
    if (text.empty() && IsSelectionEmpty()) {
        m_recognizer->resultText.clear();
        return;
    }
    // Sent while the words still have their old look and extent, which the loop below changes.
    UpdateSelection(HintObject);
    CViewServices* active = GetActiveViewServices();
    std::unique_ptr<CDC> dc = active ? active->CreateClientDC() : nullptr;
    std::size_t read = 0;
    bool met = false;
    for (CObject* object : m_selection) {
        CRectObList* word = CRectObList::AsList(object);
        if (!word || !word->IsWord())
            continue;
        met = true;
        if (!word->IsTextEmpty() || text.empty()) {
            // A recognised word goes back to its ink.
            word->ClearText();
            // Clearing the text can leave the caret's index beyond the word's new last position,
            // so it is pulled back.
            if (m_caret.GetWord() == word && m_caret.GetCharIndex() > word->GetLastCharIndex())
                m_caret.SetCharIndex(word->GetLastCharIndex());
            continue;
        }
        if (read >= text.size())
            continue; // the pieces ran out: the word stays ink
        std::size_t end = text.find('\0', read);
        // The last piece may lack its NUL. In "cat", NUL, "dog" (7 characters) the first piece
        // ends at 3 and reading resumes at 4; the second ends at 7 and leaves read at 8. That is
        // past the size, hence the >= test above, without which substr would throw.
        if (end == std::string_view::npos)
            end = text.size();
        const std::string piece(text.substr(read, end - read));
        read = end + 1;
        if (piece.empty())
            continue; // nothing recognised for this word
        word->SetText(CString(piece.c_str()));
        word->RecalcLayout(dc.get(), 0, 0);
        if (auto* logos = dynamic_cast<CLogos*>(word))
            word->SetLeadingSpace(logos->GetSpaceWidth());
        // The text takes the colour of the word's first stroke; a word whose first child is no
        // stroke keeps the colour it has.
        if (auto* stroke = word->GetCount() > 0 ? dynamic_cast<CStroke*>(word->GetHead()) : nullptr)
            word->SetStrokeColor(stroke->GetColor());
        // The font of a text word beside it in its block, which every station has: the
        // caret, whose neighbourhood could give it too, is each station's own.
        if (CRectObList* format = TextNeighbourOf(m_rootList, word))
            word->SetFontIndex(format->GetFontIndex());
        // Each recognised word moves the caret in turn, so it finishes behind the last one it
        // could enter. A remote active view leaves it where it was.
        if (word->HasContent() && active && !active->IsRemoteView()) {
            active->HideTextCaret();
            if (m_caret.MoveToWord(word))
                m_caret.MoveToWordEnd();
            active->ShowTextCaret();
        }
    }
    // A selection without a single word changes nothing: no layout, no clearing and no modified
    // flag.
    if (!met)
        return;
    CRectObList* marked = nullptr;
    // The first root object with a marked child becomes current. This search and the layout both
    // depend on the selection, so ClearSelection has to come after them.
    for (CObject* object : m_rootList)
        if (CRectObList* root = CRectObList::AsList(object); root && root->HasMarkedChild(0, 0)) {
            marked = root;
            break;
        }
    if (marked)
        SetCurrentObject(marked, 0);
    LayOutSelection(layout_flags::AfterErase, 1);
    ClearSelection(1);
    SetModifiedFlag();
}

// --- Immediate recognition ------------------------------------------------------------------

void CVornDoc::OnImmediateRecognition() {
    MakeCurrent();
    BeginChange();
    // The packet carries the command and not the new setting, so a station that toggles on it must
    // have started from the same state.
    SendCommandPacket(kImmediateRecognition);
    m_immediateRecognition = m_immediateRecognition ? 0 : 1;
    CFrameServices* frame = GetFrame();
    if (CViewServices* remote = frame ? ViewServicesOf(frame->GetRemoteView()) : nullptr)
        remote->ShowBoxBar(m_immediateRecognition);
    EndChange();
}

// --- Correct word ---------------------------------------------------------------------------

void CVornDoc::OnCorrectWord() {
    MakeCurrent();
    BeginChange();
    // Sent on every Correct word, so that the peers hold the same word for correction.
    SendCommandPacket(kCorrectWord);
    FlushPendingInput();
    // Kept as a method of its own because it returns early in several places, and EndChange has to
    // follow each of them.
    CorrectWord();
    EndChange();
}

// Needs the pen tool and exactly one word, taken from the caret when nothing is selected. An ink
// word leads to its guides, a word with text to the correction boxes. A correction already open
// blocks a new one, which would overwrite the saved guide.
void CVornDoc::CorrectWord() {
    if (m_tool != ToolPen || m_wordUnderCorrection)
        return;
    if (IsSelectionEmpty() && !SelectCaretObject(1))
        return;
    if (m_selection.GetCount() != 1)
        return;
    CRectObList* word = CRectObList::AsList(m_selection.GetHead());
    if (!word || !word->IsWord())
        return;
    if (word->IsTextEmpty()) {
        // The guides dialog only where this user may write: a replaying peer opens nothing.
        if (!m_replaying && NetHasPen())
            AppServices().EditWordGuides(*this, word, TRUE);
        return;
    }
    m_wordUnderCorrection = word;
    // Saved before the boxes are laid out; EndWordCorrection puts it back.
    m_savedGuide = m_activeGuide;
    if (CViewServices* local = LocalServices(*this)) {
        local->LayoutCorrectionBoxes(word, m_activeGuide, m_correctionRect);
        local->HideTextCaret();
    }
}

void CVornDoc::OnUpdateRecognize(CCmdUI* ui) {
    ui->Enable(!IsSelectionEmpty() && CanEdit() && m_recognizer->IsPenSystemPresent());
}

void CVornDoc::OnUpdateImmediateRecognition(CCmdUI* ui) {
    const BOOL pen = m_recognizer->IsPenSystemPresent();
    ui->Enable(pen);
    // The check mark also needs the right to edit and the pen system, so it can be off while the
    // setting itself is on.
    ui->SetCheck(m_immediateRecognition && CanEdit() && pen ? 1 : 0);
}

void CVornDoc::OnUpdateCorrectWord(CCmdUI* ui) {
    // The candidate: the caret's word with an empty selection, else the one selected object.
    CRectObList* candidate = nullptr;
    if (IsSelectionEmpty()) {
        // A caret without a position, or one detached from the text, offers no candidate, and the
        // command is then disabled.
        if (m_caret.HasPosition() && !m_caret.IsDetached() && m_caret.GetValidTextBlock())
            candidate = m_caret.GetWord();
    } else if (m_selection.GetCount() == 1) {
        candidate = CRectObList::AsList(m_selection.GetHead());
    }
    BOOL enable = candidate && candidate->IsWord() && m_tool == ToolPen && CanEdit();
    // Without the pen extension only an unrecognised word's guides can be corrected.
    if (enable && !m_recognizer->IsPenSystemPresent())
        enable = candidate->IsTextEmpty();
    ui->Enable(enable);
}

// During a correction the active guide belongs to the correction boxes, so a new guide goes into
// the saved one and takes effect when EndWordCorrection restores it.
void CVornDoc::SetWritingGuide(const WritingGuide& guide) {
    (m_wordUnderCorrection ? m_savedGuide : m_activeGuide) = guide;
}

// --- Boxed writing and correction -------------------------------------------------------------

BOOL CVornDoc::IsBoxedWriting() {
    return m_inkInRemoteView && m_activeGuide.boxWidth != 0;
}

BOOL CVornDoc::IsCorrectingText() {
    CRectObList* word = CRectObList::AsList(m_wordUnderCorrection);
    // The text is tested again because recognition can turn the word back into ink while its
    // correction is open.
    return word && !word->IsTextEmpty();
}

// Merges the recognizer's word starts and result text, both of which must be set beforehand, into
// the word's text. The word is then laid out again, or deleted if nothing is left, and the
// correction ends either way.
void CVornDoc::ApplyBoxedCorrection(BOOL erase) {
    ScopedCurrentDocument current(this);
    CRectObList* word = CRectObList::AsList(m_wordUnderCorrection);
    if (!word) {
        // Without a word the starts are dropped, so that they are not paired with a later result.
        m_recognizer->wordStarts.clear();
        return;
    }
    const std::string text = word->GetText().Std();
    {
        ViewHintArg arg(word);
        UpdateAllViews(nullptr, HintObject, &arg);
    }
    const std::string merged = MergeBoxedCorrection(text, m_recognizer->wordStarts,
                                                    m_recognizer->resultText, erase != FALSE);
    m_recognizer->wordStarts.clear();
    m_recognizer->resultText.clear();
    // Measured before SetText, since the last index changes with the text and the old caret index
    // would no longer mark the end.
    const bool caretAtEnd =
        m_caret.GetWord() == word && m_caret.GetCharIndex() > word->GetLastCharIndex();
    // The correction acts on its word alone, whatever was selected meanwhile.
    ClearSelection(0);
    // The layout and the deletion below both work on the selection, so the word has to be the one
    // thing in it.
    SelectObject(word, nullptr, 0);
    if (!merged.empty()) {
        word->SetText(CString(merged.c_str()));
        CViewServices* local = LocalServices(*this);
        std::unique_ptr<CDC> dc = local ? local->CreateClientDC() : nullptr;
        word->RecalcLayout(dc.get(), 0, 0);
        if (caretAtEnd && m_caret.MoveToWord(word))
            m_caret.MoveToWordEnd();
        LayOutSelection(layout_flags::AfterErase, 1);
        ClearSelection(0);
        SetModifiedFlag();
        ViewHintArg flush(HintValue{1});
        UpdateAllViews(nullptr, HintFlushRemembered, &flush);
        ViewHintArg arg(word);
        UpdateAllViews(nullptr, HintObject, &arg);
    } else {
        DeleteSelection(1);
    }
    // Tests and resets the pointer without reading the word, so it can follow the deletion.
    EndWordCorrection();
}

// Erasing is done as a correction that writes a blank into each covered box: three boxes give
// three starts and six characters, blank and NUL in turn, so that piece and start keep the same
// position.
void CVornDoc::EraseCoveredBoxes(const LRect& rect) {
    m_recognizer->wordStarts = CoveredOddBoxes(m_activeGuide, rect);
    m_recognizer->resultText.clear();
    for (std::size_t i = 0; i < m_recognizer->wordStarts.size(); ++i)
        m_recognizer->resultText.append(" ", 2); // a blank and its NUL
    ApplyBoxedCorrection(TRUE);
}

void CVornDoc::EndWordCorrection() {
    // Without an open correction the saved guide may be stale, so nothing is restored.
    if (!m_wordUnderCorrection)
        return;
    m_wordUnderCorrection = nullptr;
    m_activeGuide = m_savedGuide;
    RectHint hint(m_correctionRect, 2);
    ViewHintArg arg(static_cast<const RectHint*>(&hint));
    UpdateAllViews(nullptr, HintRect, &arg);
    // Emptied only after the views have been told to redraw the area the boxes took up.
    m_correctionRect = EmptyLRect;
    // Brings back the caret that CorrectWord hid.
    if (CViewServices* local = LocalServices(*this))
        local->ShowTextCaret();
}
