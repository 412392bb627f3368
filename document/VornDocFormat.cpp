// The Format menu and the style bar: fonts, size steps, the font dialog, the default font,
// alignment, the format painter and the page setup.
#include "document/AppServices.h"
#include "document/BackgroundPageHeight.h"
#include "document/DocDialogs.h"
#include "document/DocumentPacket.h"
#include "document/FormatCommands.h"
#include "document/PageGrid.h"
#include "document/PageSetup.h"
#include "document/ProfileSettings.h"
#include "document/ViewHints.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/MessageBox.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>

namespace {

// The LOGFONT of a font number of the shared table; false when the number names none.
bool LogFontOf(std::int16_t number, LOGFONT& out) {
    // The tests run from cheapest to surest: the sign first, then the table itself, then the
    // entry, since GetLogFont is dereferenced without a check. On false, out is left untouched, so
    // a caller with an uninitialised LOGFONT must fill it from another source.
    if (number < 0 || !FontTable || !FontTable->IsFontInUse(number))
        return false;
    out = *FontTable->GetLogFont(number);
    return true;
}

// A height converted between document units (thousandths of an inch) and pixels at dpi.
std::int16_t ScaleHeight(std::int16_t height, std::int32_t from, std::int32_t to) {
    if (from <= 0 || to <= 0)
        return height;
    // The sign is taken off before scaling and put back afterwards, because in a LOGFONT it tells
    // character height (negative) from cell height. From 1000 to 96, a height of -167 gives 167 *
    // 96 / 1000 = 16.03, so -16. The clamp keeps the cast inside 16 bits.
    const std::int32_t magnitude = std::clamp(MulDiv32(std::abs(height), to, from), 0, 0x7fff);
    return static_cast<std::int16_t>(height < 0 ? -magnitude : magnitude);
}

// The screen resolution that the font dialog works at; a resolution the screen does not give
// counts as 96.
std::int32_t DialogPixelsPerInch() {
    const int dpi = DocDialogs().ScreenLogPixelsY();
    return dpi > 0 ? dpi : 96;
}

// The children of every target, in order.
template <typename Action>
void ForEachTargetChild(CRectObList& targets, Action action) {
    for (CObject* object : targets)
        if (CRectObList* target = CRectObList::AsList(object))
            for (CObject* child : *target)
                if (CRectObList* list = CRectObList::AsList(child))
                    action(*list);
}

// Whether font carries the attribute of query.
std::int16_t FontAnswers(std::int16_t (CRectObList::*query)(), const LOGFONT& font) {
    // The limit lies between the two weights that OnBold sets, 400 and 700, so a font set by
    // either toggles back. Semi-bold, 600, already counts as bold. A query other than these four
    // answers 0.
    if (query == &CRectObList::IsBold)
        return font.lfWeight > 599 ? 1 : 0;
    if (query == &CRectObList::IsItalic)
        return font.lfItalic ? 1 : 0;
    if (query == &CRectObList::IsStrikeOut)
        return font.lfStrikeOut ? 1 : 0;
    if (query == &CRectObList::IsUnderline)
        return font.lfUnderline ? 1 : 0;
    return 0;
}

// The page dialog's values taken: the page setup (refused as a whole when it fails the rule of
// every page setup), the page height from the background picture when asked, the page metrics,
// the bottom margin, the default font fitted to the line spacing, the caret at the start.
void ApplyPageValues(CVornDoc& document, const PageDialogValues& values) {
    using L = PageDialogValues;
    PageSettingsRead read;
    // Everything is gathered in read first; the document itself stays unchanged until the setup
    // has been accepted. An out-of-range scheme goes to the nearest end: 7 becomes 3.
    read.colorScheme = std::clamp<std::int32_t>(values.colourScheme, 0, 3);
    read.height = values.lengths[L::Height];
    read.width = values.lengths[L::Width];
    read.top = values.lengths[L::Top];
    read.bottom = values.lengths[L::Bottom];
    read.left = values.lengths[L::Left];
    read.right = values.lengths[L::Right];
    read.header = values.lengths[L::Header];
    read.footer = values.lengths[L::Footer];
    read.lineSpacing = values.lengths[L::LineSpace];
    read.gutter = values.lengths[L::Gutter];
    const BOOL through = values.backgroundThrough;
    CDIB* picture = document.GetBackground().GetPicture();
    // This needs the width read above. Without a picture, both options leave the height as it was
    // entered.
    if ((values.adjustToBackground || through) && picture)
        read.height = PageHeightForPicture(read.width, picture->GetWidth(), picture->GetHeight(),
                                           read.height);
    std::optional<PageSetup> setup = AcceptPageSettings(read, document.GetPageSetup());
    if (!setup) {
        TRACE("CVornDoc::OnPage: the page setting is refused\n");
        return;
    }
    // This is derived from the accepted spacing by whole-number division: 333 gives 166.
    setup->halfLine = static_cast<std::int16_t>(setup->lineSpacing / 2);
    document.m_backgroundThroughDocument = through ? 1 : 0;
    document.SetPageSetup(*setup);
    CRectObList& root = document.GetRootList();
    // The root list covers exactly the page, so its bounds and frame have to follow the new size.
    root.GetBoundsRect() = LRect(0, 0, setup->width, setup->height);
    root.GetFrameRect() = root.GetBoundsRect();
    document.MakeCurrent();
    document.AdjustBottomMargin();
    LOGFONT font = document.GetDefaultLogFont();
    // The default font takes two thirds of the line, so a spacing of 300 gives a height of -200.
    // The spacing is read back from the document, after the setup has been stored.
    font.lfHeight = static_cast<std::int16_t>(-MulDiv32(document.GetPageSetup().lineSpacing, 2, 3));
    document.ReplaceDefaultFont(font);
    document.GetCaret().Reset();
    document.SetModifiedFlag();
    document.UpdateAllViews(nullptr, HintReset);
    if (values.useAsDefault) {
        CAppServices& app = AppServices();
        // The copy is taken after AdjustBottomMargin, so the profile receives the normalised
        // bottom margin and not the one from the dialog.
        const PageSetup saved = document.GetPageSetup();
        app.SaveSettings(0, SettingsPage, &saved);
        // The picture's name is kept only when the picture runs through the document. Otherwise an
        // empty name is written, which replaces a name saved earlier.
        const CString name(through && picture ? picture->GetFileName().string().c_str() : "");
        app.SaveSettings(0, SettingsPaperPicture, &name);
    }
}

} // namespace

// --- Workers -------------------------------------------------------------------------------------

LOGFONT CVornDoc::GetCurrentLogFont() {
    // The sources are tried in order: the last leaf of a selection with content, then the caret's
    // word while the text manager has no flags set, then the typing font. A selected leaf without
    // a usable font goes straight to the typing font; the caret's word is not asked.
    LOGFONT font;
    if (!m_selection.IsEmpty() && m_selection.HasContent()) {
        if (CRectObList* leaf = m_selection.GetLastLeaf();
            leaf && LogFontOf(leaf->GetFontIndex(), font))
            return font;
    } else if (m_caret.IsOnWord() && !m_textManager.GetFlags() &&
               LogFontOf(m_caret.GetWord()->GetFontIndex(), font)) {
        return font;
    }
    m_textManager.GetCurrentFont(font);
    return font;
}

// Chooses between selection, caret word and typing font by the same conditions as
// GetCurrentLogFont, but puts the question to the selection as a whole instead of its last leaf.
// The toggles and the update rules both use it, so a button's check mark and the effect of
// pressing it agree.
std::int16_t CVornDoc::QueryCurrentTarget(std::int16_t (CRectObList::*query)()) {
    if (!m_selection.IsEmpty() && m_selection.HasContent())
        return (m_selection.*query)();
    if (m_caret.IsOnWord() && !m_textManager.GetFlags())
        return (m_caret.GetWord()->*query)();
    // What a temporary word with the current font would answer.
    LOGFONT font;
    m_textManager.GetCurrentFont(font);
    return FontAnswers(query, font);
}

// Runs change on m_selection, which is prepared in one of three ways. Selected content is changed
// directly. For a size step without such content, the caret's word is selected for the duration.
// Otherwise a temporary word stands in the selection, and the font it ends up with becomes the
// typing font, so no text of the document changes.
void CVornDoc::SetFontAttribute(const std::function<void(CRectObList&)>& change, BOOL sizeStep) {
    MakeCurrent();
    bool caretSelected = false;
    const bool hasContent = !m_selection.IsEmpty() && m_selection.HasContent();
    if (!hasContent && sizeStep && m_caret.IsOnWord() && !m_caret.IsDetached() &&
        m_caret.GetCharIndex() >= 0) {
        // A selection can be non-empty and still have no content; it is cleared so that the size
        // step reaches the caret's word alone.
        ClearSelection(0);
        caretSelected = SelectCaretObject(0) != nullptr;
    }
    CRectObList* temporary = nullptr;
    if (hasContent || caretSelected) {
        // The views are told to remember the objects before the change, again after it and again
        // after the layout. The flush at the end then covers both the old and the new places.
        UpdateSelection(HintRememberObject);
    } else {
        if (m_caret.IsOnWord())
            temporary = m_caret.GetWord()->Clone();
        else
            temporary = static_cast<CRectObList*>(SafeCreateObject(RUNTIME_CLASS(CLogos)));
        if (!temporary)
            return;
        // A word without a font of its own would carry none to the typing font.
        if (m_textManager.GetFlags() || temporary->GetFontIndex() < 0) {
            // With flags set, the typing font overrides the font of the cloned word.
            // QueryCurrentTarget answers from the same font in that case, so a toggle starts from
            // the state it was computed for.
            LOGFONT font;
            m_textManager.GetCurrentFont(font);
            temporary->SetLogFont(font);
        }
        JournalAddTail(temporary, m_selection);
    }

    change(m_selection);

    if (temporary) {
        // The word entered the selection through the journal and leaves it the same way. Its font
        // is copied out before the word is deleted, because the word's font number is the way to
        // it. If change did nothing, for example because the font table was full, the typing font
        // gets its former value again.
        if (POSITION position = m_selection.Find(temporary))
            JournalRemoveAt(position, m_selection);
        LOGFONT font;
        if (LogFontOf(temporary->GetFontIndex(), font))
            m_textManager.SetCurrentFont(1, &font);
        DeleteWithUndo(temporary);
        return;
    }
    UpdateSelection(HintRememberObject);
    RelayoutSelectionTargets(1, 1, 0, 0);
    UpdateSelection(HintRememberObject);
    ViewHintArg changed(HintValue{1});
    UpdateAllViews(nullptr, HintFlushRemembered, &changed);
    ClearSelection(caretSelected ? 0 : 1);
}

// Passes FALSE for the size step, so without selected content only the typing font changes, even
// with the caret on a word. FontTable is looked up inside the operation, after SetFontAttribute
// has made this document current.
void CVornDoc::SetLogFont(const LOGFONT& font) {
    SetFontAttribute(
        [&font](CRectObList& selection) {
            if (!FontTable)
                return;
            const int number = FontTable->AddLogFont(font);
            if (number < 0) {
                TRACE("CVornDoc::SetLogFont: the font table is full\n");
                return;
            }
            // The objects take references of their own; the table's goes back at once.
            selection.SetFontIndex(static_cast<std::int16_t>(number));
            FontTable->Release(number);
        },
        FALSE);
}

// Applies the whole LOGFONT, not the face name alone, so the caller must fill in the height and
// style as well. The font is applied here first and then sent to the peers, inside one change
// bracket.
void CVornDoc::SetFaceName(const LOGFONT& font) {
    BeginChange();
    SetLogFont(font);
    SendFontPacket(NET_DOC_FONT, font, m_penColor);
    EndChange();
}

void CVornDoc::SetFontSize(int points) {
    BeginChange();
    LOGFONT font = GetCurrentLogFont();
    // Points become thousandths of an inch, 72 points to the inch: 12 points are 12 * 1000 / 72 =
    // 166.67 units. The upper limit of 1638 points gives 22750, which still fits 16 bits. The
    // minus sign asks for character height.
    font.lfHeight = static_cast<std::int16_t>(-MulDiv32(std::clamp(points, 1, 1638), 1000, 72));
    // A width of 0 lets Windows choose the width that suits the new height; the old width would
    // distort the letters.
    font.lfWidth = 0;
    SetLogFont(font);
    SendFontPacket(NET_DOC_FONT, font, m_penColor);
    EndChange();
}

void CVornDoc::ReplaceDefaultFont(const LOGFONT& font) {
    if (!m_fontTable)
        return;
    // The new font is added before the old one is released, so that setting the same font again
    // cannot drop its entry in between. The document keeps the reference taken here until the next
    // replacement. With a full table the former default stays.
    const int number = m_fontTable->AddLogFont(font);
    if (number < 0) {
        TRACE("CVornDoc::ReplaceDefaultFont: the font table is full\n");
        return;
    }
    if (m_defaultFont >= 0)
        m_fontTable->Release(m_defaultFont);
    m_defaultFont = number;
    m_fontTable->SetDefaultFont(number);
}

void CVornDoc::SetDefaultFont(const LOGFONT& font) {
    MakeCurrent();
    ReplaceDefaultFont(font);
    SendFontPacket(NET_DOC_DEFAULT_FONT, font, 0);
    // The font is read back from the document, so the profile stores the default that is really in
    // force.
    const LOGFONT saved = GetDefaultLogFont();
    AppServices().SaveSettings(0, SettingsDefaultFont, &saved);
}

void CVornDoc::ApplyTargetFont(const LOGFONT& font, COLORREF) {
    // The sender applied the font alone; so does every receiver.
    SetLogFont(font);
}

void CVornDoc::ApplyDefaultFont(const LOGFONT& font, COLORREF) {
    // A peer's default changes this document only: no packet back, nothing in this user's
    // profile.
    ReplaceDefaultFont(font);
}

// With selected content, the targets are the root objects that have a marked child, in document
// order; otherwise the caret's block, if there is one. The objects stay in the document and the
// list only refers to them, so callers empty it when they are done.
BOOL CVornDoc::CollectFormatTargets(CRectObList& targets) {
    targets.RemoveAll();
    if (!m_selection.IsEmpty() && m_selection.HasContent()) {
        for (CObject* object : m_rootList)
            if (CRectObList* root = CRectObList::AsList(object); root && root->HasMarkedChild(0, 0))
                targets.AddTail(root);
    } else if (CRectObList* block = GetCaretAbzatz()) {
        targets.AddTail(block);
    }
    return targets.IsEmpty() ? FALSE : TRUE;
}

// Lays out each target by itself, then everything from the first target whose Reflow reported a
// change. That target must be the uppermost one, so targets has to be in document order. The hints
// of both steps are collected and sent to the views together.
void CVornDoc::RelayoutTargets(CRectObList& targets, std::int16_t force, std::int16_t fromWord,
                               std::int16_t hintWord, std::int16_t keepFirstIndent) {
    CObList hints;
    CRectObList* changed = nullptr;
    for (CObject* object : targets) {
        CRectObList* target = CRectObList::AsList(object);
        // An empty target has no head to start the layout from.
        if (!target || target->CObList::IsEmpty())
            continue;
        CRectObList* first = CRectObList::AsList(target->GetHead());
        if (target->Reflow(first, &hints, force, fromWord, hintWord, keepFirstIndent) && !changed)
            changed = target;
    }
    // Only a target that is a direct child of the root list can have the rest of the document
    // detached behind it.
    if (changed && m_rootList.Find(changed)) {
        CRectObList tail;
        if (DetachTail(changed, tail, 0))
            ReflowTail(tail, hints, 1);
    }
    UpdateViewsWithHints(hints);
    if (m_caret.IsOnWord()) {
        CRectObList* word = m_caret.GetWord();
        const std::int16_t first = word->GetFirstCharIndex();
        // Reflowing can leave the caret's index outside its word. The maximum keeps the range
        // valid for std::clamp, which needs low <= high: first 0 and last -1 give the range 0 to
        // 0.
        const std::int16_t last = std::max(first, word->GetLastCharIndex());
        m_caret.SetCharIndex(std::clamp(m_caret.GetCharIndex(), first, last));
    }
    SetCurrentObject(m_caret.GetValidTextBlock(), 1);
    if (CViewServices* view = GetActiveViewServices())
        view->ScrollCaretIntoView();
}

void CVornDoc::RelayoutSelectionTargets(std::int16_t force, std::int16_t fromWord,
                                        std::int16_t hintWord, std::int16_t keepFirstIndent) {
    // Unlike CollectFormatTargets, this does not fall back on the caret's block. With nothing
    // marked the list is empty, and RelayoutTargets merely brings the caret and the current block
    // up to date.
    CRectObList targets;
    for (CObject* object : m_rootList)
        if (CRectObList* root = CRectObList::AsList(object); root && root->HasMarkedChild(0, 0))
            targets.AddTail(root);
    RelayoutTargets(targets, force, fromWord, hintWord, keepFirstIndent);
    targets.RemoveAll();
}

// The source may itself be one of the targets; OnFormatPainter passes the first of them. The
// children are remembered before and after the layout, and the flush comes last, so that the views
// can redraw where the words were and where they went.
void CVornDoc::ApplyFormatPainter(CRectObList& targets, CRectObList* source) {
    if (!source)
        return;
    MakeCurrent();
    CObList hints;
    targets.ApplyFormat(source, &hints);
    UpdateViewsWithHints(hints);
    const auto remember = [this](CRectObList& child) {
        ViewHintArg arg(&child);
        UpdateAllViews(nullptr, HintRememberObject, &arg);
    };
    ForEachTargetChild(targets, remember);
    RelayoutTargets(targets, 1, 1, 1, 0);
    ForEachTargetChild(targets, remember);
    ViewHintArg changed(HintValue{1});
    UpdateAllViews(nullptr, HintFlushRemembered, &changed);
    RefreshRulers();
}

void CVornDoc::RefreshRulers() {
    if (!m_currentTextBlock) {
        UpdateAllViews(nullptr, HintRulers);
        return;
    }
    RulerDescriptor marks;
    m_currentTextBlock->GetRulerMarks(marks);
    // The hint points to a local variable. That holds because UpdateAllViews calls the views
    // before it returns; a view must copy what it wants to keep.
    ViewHintArg arg(static_cast<const RulerDescriptor*>(&marks));
    UpdateAllViews(nullptr, HintRulers, &arg);
}

void CVornDoc::AdjustBottomMargin() {
    // The bottom margin depends on the height, the top margin and the line spacing, so this has to
    // run after those have been stored.
    m_pageSetup.bottom = NormalizedBottom(m_pageSetup.height, m_pageSetup.top, m_pageSetup.bottom,
                                          m_pageSetup.lineSpacing);
    MakeCurrent();
}

void CVornDoc::SetAlignment(std::int16_t mode) {
    MakeCurrent();
    CRectObList targets;
    CollectFormatTargets(targets);
    CObList hints;
    targets.SetAlignment(mode, &hints);
    // The template takes the mode too, unless it is among the targets and has it already. It gets
    // no hint list, so its change causes no redrawing.
    if (m_abzatzTemplate && !targets.Find(m_abzatzTemplate))
        m_abzatzTemplate->SetAlignment(mode, nullptr);
    targets.RemoveAll();
    UpdateViewsWithHints(hints);
}

// --- Commands ------------------------------------------------------------------------------------

namespace {

// The common pattern of the commands that the peers replay: packet 28 with id, then work, in a
// change bracket, with the document current.
template <typename Work>
void RunReplayedCommand(CVornDoc& document, UINT id, Work work) {
    document.MakeCurrent();
    document.BeginChange();
    // The packet carries the command's number and no result, and it leaves before the work, so it
    // goes ahead of anything the work itself may send.
    document.SendCommandPacket(id);
    work();
    document.EndChange();
}

// A toggle: the attribute operation with the opposite of what the current target answers.
void RunToggle(CVornDoc& document, UINT id, std::int16_t (CRectObList::*query)(),
               std::int16_t (CRectObList::*set)(std::int16_t), std::int16_t on, std::int16_t off) {
    RunReplayedCommand(document, id, [&] {
        // The value is fixed before SetFontAttribute rearranges the selection. Every selected
        // object gets this one value, so a mixed selection becomes uniform instead of each word
        // being inverted.
        const std::int16_t value = document.QueryCurrentTarget(query) ? off : on;
        document.SetFontAttribute([set, value](CRectObList& selection) { (selection.*set)(value); },
                                  FALSE);
    });
}

} // namespace

void CVornDoc::OnBold() {
    RunToggle(*this, ID_BOLD, &CRectObList::IsBold, &CRectObList::SetBold, 700, 400);
}

void CVornDoc::OnItalic() {
    RunToggle(*this, ID_ITALIC, &CRectObList::IsItalic, &CRectObList::SetItalic, 1, 0);
}

void CVornDoc::OnStrikeOut() {
    RunToggle(*this, ID_STRIKEOUT, &CRectObList::IsStrikeOut, &CRectObList::SetStrikeOut, 1, 0);
}

void CVornDoc::OnUnderline() {
    RunToggle(*this, ID_UNDERLINE, &CRectObList::IsUnderline, &CRectObList::SetUnderline, 1, 0);
}

void CVornDoc::OnEnlargeFont() {
    RunReplayedCommand(*this, ID_ENLARGE_FONT, [this] {
        // TRUE lets the step act on the caret's word when nothing is selected, unlike the toggles,
        // which then change only the typing font.
        SetFontAttribute([](CRectObList& selection) { selection.ChangeFontSize(1); }, TRUE);
    });
}

void CVornDoc::OnReduceFont() {
    RunReplayedCommand(*this, ID_REDUCE_FONT, [this] {
        SetFontAttribute([](CRectObList& selection) { selection.ChangeFontSize(-1); }, TRUE);
    });
}

void CVornDoc::OnFont() {
    MakeCurrent();
    BeginChange();
    // The dialog shows the target's font: the caret's word with an empty selection, else the
    // last selected leaf; without such a word the font of the next typed text.
    LOGFONT font;
    CRectObList* word = m_selection.IsEmpty() ? (m_caret.IsOnWord() ? m_caret.GetWord() : nullptr)
                                              : m_selection.GetLastLeaf();
    if (!word || !LogFontOf(word->GetFontIndex(), font))
        m_textManager.GetCurrentFont(font);
    const std::int32_t dpi = DialogPixelsPerInch();
    FontDialogValues values;
    values.current = font;
    // The dialog works in pixels, the document in thousandths of an inch. The heights are
    // converted on the way in and back on the way out with the same dpi, which is why it is read
    // once.
    values.current.lfHeight = ScaleHeight(font.lfHeight, 1000, dpi);
    if (m_defaultFont >= 0) {
        values.defaultFont = GetDefaultLogFont();
        values.defaultFont.lfHeight = ScaleHeight(values.defaultFont.lfHeight, 1000, dpi);
        values.hasDefault = TRUE;
    }
    values.flags = 0x00400000; // no colour controls
    if (DocDialogs().RunFontDialog(values) == IDOK) {
        LOGFONT chosen = values.current;
        chosen.lfHeight = ScaleHeight(chosen.lfHeight, dpi, 1000);
        SetLogFont(chosen);
        // The packet carries the colour from the dialog, where SetFaceName and SetFontSize send
        // the pen colour.
        SendFontPacket(NET_DOC_FONT, chosen, values.colour);
        if (values.useAsDefault) {
            LOGFONT fallback = values.defaultFont;
            fallback.lfHeight = ScaleHeight(fallback.lfHeight, dpi, 1000);
            SetDefaultFont(fallback);
        }
    }
    EndChange();
}

void CVornDoc::OnAlignLeft() {
    RunReplayedCommand(*this, ID_ALIGN_LEFT, [this] { SetAlignment(1); });
}

void CVornDoc::OnAlignRight() {
    RunReplayedCommand(*this, ID_ALIGN_RIGHT, [this] { SetAlignment(2); });
}

void CVornDoc::OnAlignCenter() {
    RunReplayedCommand(*this, ID_ALIGN_CENTER, [this] { SetAlignment(4); });
}

void CVornDoc::OnFormatPainter() {
    RunReplayedCommand(*this, ID_FORMAT_PAINTER, [this] {
        CAppServices& app = AppServices();
        CRectObList targets;
        // There are three cases. If the painter is already active, the command switches it off. A
        // single target arms the tool. Several targets are formatted at once after the first of
        // them, and the tool stays as it was.
        if (m_tool == ToolFormatPainter) {
            // If the previous tool is the painter as well, the pen is taken; otherwise the command
            // could not leave the painter.
            m_tool = m_previousTool == ToolFormatPainter ? std::int16_t{ToolPen} : m_previousTool;
        } else if (CollectFormatTargets(targets) && targets.GetCount() == 1) {
            SetPreviousTool(m_tool);
            m_tool = ToolFormatPainter;
            // The cursor must be saved before the common code below replaces it with the new
            // tool's cursor.
            m_savedCursor = m_cursor;
        } else if (!targets.IsEmpty()) {
            ApplyFormatPainter(targets, CRectObList::AsList(targets.GetHead()));
        }
        targets.RemoveAll();
        m_cursor = app.GetCursor(ToolCursor(m_tool));
        UpdateAllViews(nullptr, HintCursor);
    });
}

void CVornDoc::OnParagraph() {
    // The text block dialog applies nothing; the command is never enabled.
}

void CVornDoc::OnPage() {
    MakeCurrent();
    BeginChange();
    PageDialogValues values;
    using L = PageDialogValues;
    const PageSetup& setup = m_pageSetup;
    values.lengths[L::Height] = setup.height;
    values.lengths[L::Width] = setup.width;
    values.lengths[L::Top] = setup.top;
    values.lengths[L::Bottom] = setup.bottom;
    values.lengths[L::Left] = setup.left;
    values.lengths[L::Right] = setup.right;
    values.lengths[L::Header] = setup.header;
    values.lengths[L::Footer] = setup.footer;
    values.lengths[L::LineSpace] = setup.lineSpacing;
    values.lengths[L::Gutter] = setup.gutter;
    values.colourScheme = setup.colorScheme;
    // Without a background picture the dialog keeps the sizes that PageDialogValues starts with.
    if (CDIB* picture = m_background->GetPicture()) {
        values.pictureWidth = picture->GetWidth();
        values.pictureHeight = picture->GetHeight();
    }
    // On cancel nothing is applied, but EndChange still has to close the bracket opened above.
    if (DocDialogs().RunPageDialog(values) == IDOK) {
        CWaitCursor wait;
        ApplyPageValues(*this, values);
    }
    EndChange();
}

// --- Update rules --------------------------------------------------------------------------------

void CVornDoc::OnUpdateBold(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(QueryCurrentTarget(&CRectObList::IsBold) ? 1 : 0);
}

void CVornDoc::OnUpdateItalic(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(QueryCurrentTarget(&CRectObList::IsItalic) ? 1 : 0);
}

void CVornDoc::OnUpdateStrikeOut(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(QueryCurrentTarget(&CRectObList::IsStrikeOut) ? 1 : 0);
}

void CVornDoc::OnUpdateUnderline(CCmdUI* ui) {
    ui->Enable(CanEdit());
    ui->SetCheck(QueryCurrentTarget(&CRectObList::IsUnderline) ? 1 : 0);
}

void CVornDoc::OnUpdateFaceName(CCmdUI* ui) {
    // The update rule also feeds the style bar: each time it runs, it shows the font that
    // GetCurrentLogFont finds, whether or not the control is enabled.
    const LOGFONT font = GetCurrentLogFont();
    const std::string face(font.FaceName());
    AppServices().ShowFontName(face.c_str());
    ui->Enable(NetHasPen());
}

void CVornDoc::OnUpdateFontSize(CCmdUI* ui) {
    const LOGFONT font = GetCurrentLogFont();
    // This reverses the conversion in SetFontSize: a height of -167 gives 167 * 72 / 1000 = 12.02,
    // shown as 12.
    AppServices().ShowFontSize(MulDiv32(std::abs(font.lfHeight), 72, 1000));
    ui->Enable(NetHasPen());
}

namespace {

// Enabled when the document may be edited; checked when every format target answers query.
void UpdateAlignment(CVornDoc& document, CCmdUI* ui, std::int16_t (CRectObList::*query)()) {
    const BOOL editable = document.CanEdit();
    ui->Enable(editable);
    CRectObList targets;
    // The order matters: the targets are collected only when editing is allowed, and the query is
    // never put to an empty list. Without a target the button is unchecked.
    const bool all = editable && document.CollectFormatTargets(targets) && (targets.*query)();
    targets.RemoveAll();
    ui->SetCheck(all ? 1 : 0);
}

} // namespace

void CVornDoc::OnUpdateAlignLeft(CCmdUI* ui) {
    UpdateAlignment(*this, ui, &CRectObList::IsAlignedLeft);
}

void CVornDoc::OnUpdateAlignRight(CCmdUI* ui) {
    UpdateAlignment(*this, ui, &CRectObList::IsAlignedRight);
}

void CVornDoc::OnUpdateAlignCenter(CCmdUI* ui) {
    UpdateAlignment(*this, ui, &CRectObList::IsCentered);
}

void CVornDoc::OnUpdateFormatPainter(CCmdUI* ui) {
    CRectObList targets;
    const BOOL any = CollectFormatTargets(targets);
    targets.RemoveAll();
    // An active painter keeps the command enabled even without a target, so that the tool can be
    // switched off again.
    ui->Enable(CanEdit() && (any || m_tool == ToolFormatPainter));
    ui->SetCheck(m_tool == ToolFormatPainter ? 1 : 0);
}

void CVornDoc::OnUpdateDisabled(CCmdUI* ui) {
    ui->Enable(FALSE);
}

void CVornDoc::OnUpdatePage(CCmdUI* ui) {
    // No packet carries a page setup: while the document is shared, a change at one station
    // would put the peers' ink on other lines.
    const BOOL shared = HasParentTalk() || !NetGetTalkList().IsEmpty();
    // The document must also be empty, because ApplyPageValues changes the page without laying out
    // existing objects again.
    ui->Enable(m_rootList.CObList::IsEmpty() && CanEdit() && !shared);
}
