/*
 * Keeps a word that is either ink strokes or typed text, with IsInk choosing the path in nearly
 * every operation. Text edits change m_text, SyncPositions brings m_positions back to one entry
 * more than there are characters, and RecalcLayout then measures the real widths and sets bounds,
 * baseline and line frame. The font is a counted number in the shared FontTable, exchanged through
 * TakeFontNumber. Leading blanks are stored as a width, so the cached space width is dropped when
 * the font or the layout changes. A journaled word records old values before they are overwritten.
 */
#include "model/Logos.h"

#include "model/CoordMapper.h"
#include "model/CurrentDocument.h"
#include "model/FontTable.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/FontBackEnd.h"

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <string_view>

IMPLEMENT_DYNCREATE(CLogos, CCluster)

namespace {

constexpr const char* FontFailure = "CreateFontOfHeight(): Logos failed to create font\n";

// A 16-bit field from a wide value, kept off the 0x8001 "absent" value.
std::int16_t Clamp16(std::int64_t v) {
    // The lower limit lies one above 0x8001 read as a signed number, -32767. A value of 40000
    // becomes 32767.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(v, -32766, 32767));
}

std::int64_t Abs64(std::int64_t v) {
    return v < 0 ? -v : v;
}

// A word that was never placed has null bounds, or the bounds of an object without contents.
bool NeverPlaced(const LRect& bounds) {
    return bounds.IsRectNull() || bounds == EmptyLRect;
}

std::int64_t CentreX(const CStroke& stroke) {
    return (std::int64_t{stroke.GetBounds().left} + stroke.GetBounds().right) / 2;
}

std::unique_ptr<CDC> CreateMeasuringDC() {
    // Null without a back end; RecalcLayout then answers 0 and GetSpaceWidth falls back to 1.
    CFontBackEnd* backEnd = GetFontBackEnd();
    return backEnd ? backEnd->CreateMeasuringDC() : nullptr;
}

// The advances of the selected font; a context that cannot answer them is asked byte by byte.
WidthTable SelectedWidths(const CDC& dc) {
    WidthTable widths{};
    if (dc.GetCharWidth(widths))
        return widths;
    for (int code = 0; code < 256; ++code) {
        const char ch = static_cast<char>(code);
        widths[static_cast<std::size_t>(code)] = dc.GetTextExtent(std::string_view(&ch, 1)).cx;
    }
    return widths;
}

// A value scaled by to / from, kept as it is when from is 0 (no extent to scale from) and held
// to the 16-bit range.
std::int16_t ScaleField(std::int16_t value, std::int32_t to, std::int32_t from) {
    if (from == 0)
        return value;
    // An overflow answers 0x80000000, which the clamp turns into the lowest value like any
    // other far value.
    return Clamp16(MulDiv32(value, to, from));
}

std::int16_t ScaleSpace(std::int16_t space, std::int32_t to, std::int32_t from) {
    // An unset space passes through unscaled, since scaling the marker would turn it into an
    // ordinary width.
    return space == Unset16 ? space : ScaleField(space, to, from);
}

} // namespace

CLogos::CLogos() {
    // This reference is given back by TakeFontNumber when the font changes, or by the destructor.
    if (FontTable)
        m_fontIndex = static_cast<std::int16_t>(FontTable->RefDefaultFont());
}

CLogos::~CLogos() {
    if (HasUsableFont())
        FontTable->Release(m_fontIndex);
}

// --- Fields ------------------------------------------------------------------------------------

void CLogos::SetPositions(std::vector<std::int32_t> positions) {
    m_positions = std::move(positions);
    SyncPositions();
}

std::int32_t CLogos::GetPosition(int index) const {
    // Ink has two caret stops, its left edge at 0 and its right edge at the width of the bounds.
    if (IsInk()) {
        if (index <= 0 || Bounds() == EmptyLRect)
            return 0;
        return Bounds().Width();
    }
    if (m_positions.empty())
        return 0;
    const int last = static_cast<int>(m_positions.size()) - 1;
    // An index outside the text answers the nearest end instead of reading past the vector.
    return m_positions[static_cast<std::size_t>(std::clamp(index, 0, last))];
}

void CLogos::SyncPositions() {
    if (IsInk()) {
        m_positions = {0, GetPosition(1)};
        return;
    }
    // Text of 3 characters needs 4 entries. Added entries repeat the last position, so new
    // characters have no width until RecalcLayout measures them.
    const std::size_t entries = static_cast<std::size_t>(m_text.GetLength()) + 1;
    // back() below needs at least one entry.
    if (m_positions.empty())
        m_positions.push_back(0);
    m_positions.resize(entries, m_positions.back());
}

// --- Kind and content --------------------------------------------------------------------------

std::int16_t CLogos::IsWord() {
    return 1;
}

std::int16_t CLogos::IsInkCluster() {
    return 0;
}

std::int16_t CLogos::HasContent() const {
    return 1;
}

std::int16_t CLogos::IsEmpty() const {
    return 0;
}

std::int16_t CLogos::IsVoid() const {
    // Neither strokes nor text are left.
    return GetCount() == 0 && IsInk() ? 1 : 0;
}

std::int16_t CLogos::IsTextEmpty() {
    return IsInk() ? 1 : 0;
}

CString CLogos::GetText() {
    return m_text;
}

CRectObList* CLogos::GetFirstLeaf() {
    return this;
}

CRectObList* CLogos::GetLastLeaf() {
    return this;
}

std::int16_t CLogos::CanHoldChild(CRectObList* object) {
    auto* other = dynamic_cast<CLogos*>(object);
    // The exact class name is compared, so an object of a derived class is refused although the
    // cast accepts it. JoinWord relies on this test for its static_cast.
    if (!other || std::string_view(other->GetRuntimeClass()->m_lpszClassName) != "CLogos")
        return 0;
    return other->IsInk() == IsInk() ? 1 : 0;
}

std::int16_t CLogos::GetFontIndex() {
    return m_fontIndex;
}

// --- Text --------------------------------------------------------------------------------------

void CLogos::SetText(const CString& text) {
    ReplaceText(text);
    // Remembers the present baseline as that of the ink, which ClearText puts back. ReplaceText
    // leaves the remembered value alone, so it suits changes to a word that is text already.
    m_inkBaseLine = m_baseLineOffset;
}

void CLogos::ReplaceText(const CString& text) {
    if (text.GetLength() > MaxTextLength) {
        TRACE("CLogos::SetText : text of %d characters cut to %d\n", text.GetLength(),
              MaxTextLength);
        m_text = text.Left(MaxTextLength);
    } else {
        m_text = text;
    }
    SyncPositions();
}

void CLogos::ClearText() {
    // Without strokes beneath it the text is all the word has, so it stays.
    if (GetCount() == 0)
        return;
    m_text.Empty();
    m_baseLineOffset = m_inkBaseLine;
    NoteFrameSource();
    RecalcBounds();
    // Comes last, because the ink positions are taken from the bounds just worked out.
    SyncPositions();
}

std::int16_t CLogos::AppendText(CString& text, std::int16_t separator, std::int16_t placeholder) {
    // Ink without a placeholder adds nothing, which counts as success.
    if (IsInk() && !placeholder)
        return 1;
    // A space that is set gives at least one blank, even when narrower than one: with a blank of
    // 10 units, 25 gives 2 and 4 gives 1. An unset space gives none.
    const int blanks = m_leadingSpace == Unset16 ? 0 : std::max<int>(1, BlanksIn(GetSpaceWidth()));
    const CString& body = IsInk() ? CString("...") : m_text;
    const int added = (separator ? blanks : 0) + body.GetLength();
    // Checked before anything is added, so a refusal leaves the caller's text as it was.
    if (text.GetLength() + added > MaxTextLength)
        return 0;
    if (separator)
        text += CString(' ', blanks);
    text += body;
    return 1;
}

// --- Fonts -------------------------------------------------------------------------------------

bool CLogos::HasUsableFont() const {
    // The test to make before using m_fontIndex: there may be no table, or the number may no
    // longer be in use.
    return FontTable && m_fontIndex >= 0 && FontTable->IsFontInUse(m_fontIndex);
}

// Takes over a reference the caller has already added. Adding it first matters when old and new
// number are the same, because the release could otherwise drop the last reference.
void CLogos::TakeFontNumber(std::int16_t index) {
    if (HasUsableFont())
        FontTable->Release(m_fontIndex);
    m_fontIndex = index;
    m_spaceWidth = Unset16;
}

void CLogos::SetFontIndex(std::int16_t index) {
    if (!FontTable || !FontTable->IsFontInUse(index)) {
        TRACE("CLogos::SetFontIndex : font %d is not in the font table\n", index);
        return;
    }
    // Without a usable old font the number of blanks is unknown: the space is kept as it is.
    const bool spaceSet = m_leadingSpace != Unset16 && HasUsableFont();
    // Blanks are counted in the old font and turned back into a width in the new one: 30 units at
    // 10 a blank are 3 blanks, which become 36 units at 12 a blank. This has to happen before
    // TakeFontNumber forgets the old width.
    const std::int16_t blanks = spaceSet ? BlanksIn(GetSpaceWidth()) : 0;
    FontTable->AddRef(index);
    TakeFontNumber(index);
    // Ink takes its extent from strokes, so there are no characters to measure again.
    if (IsInk())
        return;
    RecalcLayout(nullptr, 0, 0);
    if (spaceSet)
        m_leadingSpace = BlankSpace(blanks, GetSpaceWidth());
}

void CLogos::SetLogFont(const LOGFONT& font) {
    if (!FontTable)
        return;
    const int number = FontTable->AddLogFont(font);
    if (number < 0) {
        TRACE("CLogos::SetLogFont : the font table is full\n");
        return;
    }
    SetFontIndex(static_cast<std::int16_t>(number));
    // SetFontIndex holds its own reference by now, so the one from AddLogFont goes back. Released
    // earlier, the entry could vanish before the word took it.
    FontTable->Release(number);
}

template <class Change>
std::int16_t CLogos::ApplyLogFontChange(Change change) {
    if (!HasUsableFont())
        return 0;
    // A copy is changed, since other words may share the table's entry. SetLogFont then looks up
    // or adds the changed font. The answer 1 says that the word had a font to start from, not that
    // the table had room.
    LOGFONT font = *FontTable->GetLogFont(m_fontIndex);
    change(font);
    SetLogFont(font);
    return 1;
}

std::int16_t CLogos::SetBold(std::int16_t weight) {
    return ApplyLogFontChange([weight](LOGFONT& font) { font.lfWeight = weight; });
}

std::int16_t CLogos::SetItalic(std::int16_t on) {
    return ApplyLogFontChange([on](LOGFONT& font) { font.lfItalic = static_cast<BYTE>(on); });
}

std::int16_t CLogos::SetUnderline(std::int16_t on) {
    return ApplyLogFontChange([on](LOGFONT& font) { font.lfUnderline = static_cast<BYTE>(on); });
}

std::int16_t CLogos::SetStrikeOut(std::int16_t on) {
    return ApplyLogFontChange([on](LOGFONT& font) { font.lfStrikeOut = static_cast<BYTE>(on); });
}

std::int16_t CLogos::IsBold() {
    // A weight of 600 or more counts as bold.
    return HasUsableFont() && FontTable->GetLogFont(m_fontIndex)->lfWeight > 599 ? 1 : 0;
}

std::int16_t CLogos::IsItalic() {
    return HasUsableFont() && FontTable->GetLogFont(m_fontIndex)->lfItalic ? 1 : 0;
}

std::int16_t CLogos::IsUnderline() {
    return HasUsableFont() && FontTable->GetLogFont(m_fontIndex)->lfUnderline ? 1 : 0;
}

std::int16_t CLogos::IsStrikeOut() {
    return HasUsableFont() && FontTable->GetLogFont(m_fontIndex)->lfStrikeOut ? 1 : 0;
}

std::int16_t CLogos::ChangeFontSize(std::int16_t points) {
    return ApplyLogFontChange([points](LOGFONT& font) {
        // Height 0 asks for the default size, so there is nothing to add to.
        if (font.lfHeight == 0)
            return;
        // The points are a change, not a new size: 9 points add 9 * 2000 / 72 = 250 units, so -500
        // becomes -750. The sign is kept because in a LOGFONT it tells character height from cell
        // height. The limits keep the result above 0 and within 16 bits.
        const std::int64_t height = std::clamp<std::int64_t>(
            Abs64(font.lfHeight) + std::int64_t{MulDiv32(points, 2000, 72)}, 1, 0x4000);
        font.lfHeight = static_cast<std::int16_t>(font.lfHeight < 0 ? -height : height);
    });
}

bool CLogos::GetStoredLogFont(LOGFONT& out) const {
    if (!HasUsableFont())
        return false;
    FontTable->GetMappedLogFont(m_fontIndex, &out);
    const LOGFONT& stored = *FontTable->GetLogFont(m_fontIndex);
    // The sizes of the mapped description are replaced by the stored ones, so both font builders
    // start from logical units.
    out.lfHeight = stored.lfHeight;
    out.lfWidth = stored.lfWidth;
    return true;
}

// Builds the font in logical units for measuring; the overload below builds it in device units for
// drawing.
BOOL CLogos::CreateFontOfHeight(CFont& font) const {
    LOGFONT logFont;
    if (!GetStoredLogFont(logFont) || !font.CreateFontIndirect(&logFont)) {
        TRACE(FontFailure);
        return FALSE;
    }
    return TRUE;
}

BOOL CLogos::CreateFontOfHeight(CFont& font, CDC&, const CCoordMapper& mapper) const {
    LOGFONT logFont;
    if (!GetStoredLogFont(logFont)) {
        TRACE(FontFailure);
        return FALSE;
    }
    // Mapped where the word lies, so that the corners stay inside the device range.
    const std::int32_t left = Bounds() == EmptyLRect ? 0 : Bounds().left;
    const std::int32_t top = Bounds() == EmptyLRect ? 0 : Bounds().top;
    const std::int64_t height = Abs64(logFont.lfHeight);
    // The font height is converted by mapping a rectangle that tall and one unit wide; the width
    // is done the same way below.
    const RECT tall = mapper.LogToDevRect(
        LRect(left, top, Clamp32(std::int64_t{left} + 1), Clamp32(top + height)), FALSE);
    const RECT wide = mapper.LogToDevRect(
        LRect(left, top, Clamp32(std::int64_t{left} + logFont.lfWidth), Clamp32(top + 1)), FALSE);
    // A word too small to see still gets a font of one pixel, not the natural size of 0.
    const int deviceHeight = std::max(1, std::abs(tall.bottom - tall.top));
    // A negative height asks for character height without internal leading. A height mapped to 40
    // pixels gives -40 and one mapped to 0 gives -1, while a stored 0 stays the default size.
    logFont.lfHeight = static_cast<std::int16_t>(logFont.lfHeight == 0 ? 0 : -deviceHeight);
    // Width 0 lets the font keep its natural proportions, so it must not be raised to 1.
    logFont.lfWidth = static_cast<std::int16_t>(
        logFont.lfWidth == 0 ? 0 : std::max(1, std::abs(wide.right - wide.left)));
    if (!font.CreateFontIndirect(&logFont)) {
        TRACE(FontFailure);
        return FALSE;
    }
    return TRUE;
}

// --- Layout ------------------------------------------------------------------------------------

std::int16_t CLogos::RecalcLayout(CDC* dc, std::int32_t, std::int16_t fontSelected) {
    // Answers 0 with the word unchanged when no context or font can be had. A caller that passes
    // fontSelected has the word's font in dc already, and that selection is left alone.
    std::unique_ptr<CDC> measuring;
    if (!dc) {
        measuring = CreateMeasuringDC();
        dc = measuring.get();
    }
    if (!dc) {
        TRACE(FontFailure); // no font back-end
        return 0;
    }
    CFont font;
    CFont* oldFont = nullptr;
    if (!fontSelected) {
        if (!CreateFontOfHeight(font))
            return 0;
        oldFont = dc->SelectObject(&font);
    }

    TEXTMETRIC metrics;
    dc->GetTextMetrics(metrics);
    const std::int16_t ascent = metrics.tmAscent;
    const std::int16_t cellHeight = metrics.tmHeight;
    const WidthTable widths = SelectedWidths(*dc);

    // One pass of running sums: entry i is the extent of the first i characters, saturated to
    // 16 bits as every extent is.
    std::vector<std::int32_t> positions;
    positions.reserve(static_cast<std::size_t>(m_text.GetLength()) + 1);
    positions.push_back(0);
    std::int64_t sum = 0;
    for (char ch : m_text.View()) {
        // Through BYTE, because a plain char above 127 may be negative and would index before the
        // table. With widths of 5 and 7 the positions become 0, 5 and 12.
        sum += widths[static_cast<BYTE>(ch)];
        positions.push_back(SaturateToShort(sum));
    }
    const std::int32_t width = IsInk() ? 1 : positions.back();

    // Recorded here, ahead of both branches that overwrite these three values. SetLine records the
    // line itself.
    if (m_journaled) {
        RecordUndo(Bounds());
        RecordUndo(Frame());
        RecordUndo(m_baseLineOffset);
    }
    const PageMetricsValues& page = PageMetrics;
    if (NeverPlaced(Bounds())) {
        // Placed on its line of the page it would lie on, at x 0.
        m_baseLineOffset = 0;
        NoteFrameSource();
        // With bounds and offset at 0, AbsoluteBaseLine answers 0, so a word without a line gets
        // the one nearest to the top of the first page.
        MutableBounds() = LRect(0, 0, 0, 0);
        std::int32_t pageStart = 0;
        const std::int16_t line = GetLine(&pageStart);
        const std::int64_t rows = line == NoLine ? 0 : std::int64_t{line} * page.lineSpacing;
        const std::int32_t top = Clamp32(pageStart + rows - ascent + page.top);
        MutableBounds() = LRect(0, top, width, Clamp32(std::int64_t{top} + cellHeight));
        m_baseLineOffset = ascent;
        NoteFrameSource();
    }
    if (!IsInk()) {
        std::int32_t pageStart = 0;
        // Asked before m_baseLineOffset takes the new ascent, because a missing line is worked out
        // from the old baseline.
        const std::int16_t line = GetLine(&pageStart);
        // Without a line (no line spacing) the baseline stays where it is.
        const std::int64_t baseLine = line == NoLine ? AbsoluteBaseLine()
                                                     : std::int64_t{pageStart} + page.top +
                                                           std::int64_t{line} * page.lineSpacing;
        // The baseline stays on its line and the top gives way: at baseline 200, an ascent growing
        // from 30 to 40 moves the top from 170 to 160.
        const std::int32_t top = Clamp32(baseLine - ascent);
        MutableBounds() = LRect(Bounds().left, top, Clamp32(std::int64_t{Bounds().left} + width),
                                Clamp32(std::int64_t{top} + cellHeight));
        m_baseLineOffset = ascent;
        NoteFrameSource();
        // Follows the new bounds and offset, since SetLine finds the page from the baseline and
        // builds the frame from the left and right edges.
        if (line == NoLine)
            MutableFrame() = Bounds();
        else
            SetLine(line);
        m_positions = std::move(positions);
    } else {
        m_positions = {0, GetPosition(1)};
    }
    // Measured again on demand, as the font may have changed.
    m_spaceWidth = Unset16;

    // The local font has to leave the context before it is destroyed on return.
    if (oldFont)
        dc->SelectObject(oldFont);
    return 1;
}

std::int16_t CLogos::GetSpaceWidth() {
    if (m_spaceWidth != Unset16)
        return m_spaceWidth;
    if (IsInk()) {
        // One blank of ink is one unit, so its leading space is kept to the unit.
        m_spaceWidth = 1;
        return m_spaceWidth;
    }
    std::unique_ptr<CDC> dc = CreateMeasuringDC();
    CFont font;
    // The answer is 1, not 0, because callers divide by it. It is not cached, so a later call can
    // still measure the real width.
    if (!dc || !CreateFontOfHeight(font))
        return 1; // measured again next time
    CFont* oldFont = dc->SelectObject(&font);
    const std::int16_t width = dc->GetTextExtent(" ").cx;
    dc->SelectObject(oldFont);
    // Below Unset16, so that a measured width cannot pass for "not measured yet".
    m_spaceWidth = std::clamp<std::int16_t>(width, 1, Unset16 - 1);
    return m_spaceWidth;
}

// --- Drawing -----------------------------------------------------------------------------------

std::int16_t CLogos::Draw(CDC* dc, CCoordMapper* mapper) {
    // The frame is the word's line cell and may reach beyond the bounds, so either one in view is
    // enough.
    if (!mapper->IsVisible(Bounds()) && !mapper->IsVisible(Frame()))
        return 0;
    if (IsInk())
        return CCluster::Draw(dc, mapper);
    DrawText(*dc, *mapper);
    return 1;
}

void CLogos::DrawText(CDC& dc, CCoordMapper& mapper) {
    CFont font;
    if (!CreateFontOfHeight(font, dc, mapper))
        return;
    const int count = m_text.GetLength();
    std::vector<std::int16_t> advances(static_cast<std::size_t>(count));
    int previous = mapper.LogToDevLength(GetPosition(0));
    for (int i = 0; i < count; ++i) {
        const int next = mapper.LogToDevLength(GetPosition(i + 1));
        // Advances are differences of mapped positions, not mapped widths, so rounding does not
        // add up. At 10 units a pixel and with truncation, positions 0, 15, 30, 45 map to 0, 1, 3,
        // 4, whereas three widths of 15 would add up to just 3.
        advances[static_cast<std::size_t>(i)] = SaturateToShort(next - previous);
        previous = next;
    }
    const RECT bounds = mapper.LogToDevRect(Bounds(), FALSE);
    std::int16_t unused = 0, baseLine = 0;
    // Of the two mapped values just the baseline is used.
    mapper.LogToDev(Bounds().left, Clamp32(AbsoluteBaseLine()), unused, baseLine);

    if (dc.GetROP2() != R2_NOTXORPEN) {
        RECT clip = bounds;
        // The right and bottom edges of a clip rectangle are excluded, so each grows by one pixel
        // to take in the last column and row.
        clip.right = SaturateToShort(clip.right + 1);
        clip.bottom = SaturateToShort(clip.bottom + 1);
        CFont* oldFont = dc.SelectObject(&font);
        const int oldMode = dc.SetBkMode(TRANSPARENT);
        const COLORREF oldText = dc.SetTextColor(m_textColor);
        TEXTMETRIC metrics;
        dc.GetTextMetrics(metrics);
        // Placed by the ascent of the device font in use, so the text sits on the mapped baseline
        // even if that font's height was rounded.
        dc.ExtTextOut(clip.left, baseLine - metrics.tmAscent, ETO_CLIPPED, &clip, m_text.View(),
                      advances);
        dc.SetTextColor(oldText);
        dc.SetBkMode(oldMode);
        // Font, colours and mode go back before the local font is destroyed.
        if (oldFont)
            dc.SelectObject(oldFont);
        return;
    }

    // Feedback: the text's cell combined with the picture so that a second drawing undoes it.
    const int width = std::abs(bounds.right - bounds.left) + 1;
    const int height = std::abs(bounds.bottom - bounds.top) + 1;
    // Text output does not obey the drawing mode, so the text goes to a bitmap first and is
    // combined with the picture from there.
    std::unique_ptr<CDC> surface = dc.CreateMonochromeSurface(width, height);
    if (!surface)
        return;
    // The surface is declared after the font and so destroyed before it, which is why the font
    // need not be selected out.
    surface->SelectObject(&font);
    surface->SetTextColor(RGB(255, 255, 255));
    surface->SetBkColor(RGB(0, 0, 0));
    surface->SetBkMode(OPAQUE);
    const RECT all{0, 0, SaturateToShort(width), SaturateToShort(height)};
    surface->ExtTextOut(0, 0, ETO_OPAQUE | ETO_CLIPPED, &all, m_text.View(), advances);
    TEXTMETRIC metrics;
    surface->GetTextMetrics(metrics);
    // The operation is NOT(destination XOR source); applied twice with the same bitmap it gives
    // back the destination.
    dc.BitBlt(bounds.left, baseLine - metrics.tmAscent, width, height, *surface, 0, 0, DSXN);
}

void CLogos::DrawSelection(CDC* dc, CCoordMapper* mapper) {
    RECT rect = mapper->LogToDevRect(Frame(), FALSE);
    // A mapping can flip an axis. The edges are put in order so that the margin below grows
    // outward.
    if (rect.left > rect.right)
        std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom)
        std::swap(rect.top, rect.bottom);
    const int half = mapper->LogToDevLength(std::int32_t{GetWidestPen()} * 10) / 2;
    rect.left = SaturateToShort(rect.left - half);
    rect.top = SaturateToShort(rect.top - half);
    rect.right = SaturateToShort(rect.right + 1 + half);
    rect.bottom = SaturateToShort(rect.bottom + 1 + half);
    // Inverting the same rectangle again removes the mark, so both calls need the same frame, pen
    // width and mapping.
    dc->InvertRect(rect);
}

// --- Hit testing and collecting ----------------------------------------------------------------

std::int16_t CLogos::HitTest(LPoint point, std::int32_t& distance, std::int16_t) {
    // The frame is tested, not the bounds, so a click in the line cell above low letters still
    // hits. The tolerance plays no part here.
    SetLastHit(HitTestBody(Frame(), point, distance));
    return GetLastHit();
}

CRectObList* CLogos::HitSelectedBody(LPoint point, std::int16_t tolerance) {
    std::int32_t distance = 0;
    return IsSelected() && HitTest(point, distance, tolerance) == HitBody ? this : nullptr;
}

std::int16_t CLogos::FindContainerAt(LPoint point, std::int16_t tolerance,
                                     std::int32_t& bestDistance, CRectObList*& nearestLeaf,
                                     CRectObList*&) {
    std::int32_t distance = Largest32;
    // Widened to int first: the absolute value of -32768 does not fit 16 bits and is held at
    // 32767.
    const auto absolute = static_cast<std::int16_t>(std::min(32767, std::abs(int{tolerance})));
    // An equal distance does not replace the leaf found earlier.
    if (HitTest(point, distance, absolute) < HitBody || distance >= bestDistance)
        return 0;
    nearestLeaf = this;
    bestDistance = distance;
    return 1;
}

std::int16_t CLogos::CollectInLasso(CStroke* lasso, CRectObList* destination, CRectObList**,
                                    std::int16_t*) {
    if (!lasso->IsLassoed(Frame()) && !lasso->IsLassoed(Bounds()))
        return 0;
    JournalAddTail(this, *destination);
    return 1;
}

// Removes nothing: it just marks the word as touched when the square round centre meets its frame.
// With half 5 and centre 100, a frame that starts at 105 is still met.
void CLogos::PruneEmpty(LPoint centre, std::int16_t halfSize, CObList*, std::int16_t,
                        std::int16_t) {
    LRect frame = Frame();
    if (frame == EmptyLRect)
        return;
    frame.NormalizeRect();
    const std::int64_t half = Abs64(halfSize);
    // Closed intervals, so that the flat frame of a dash is met too.
    const bool meets = std::int64_t{centre.x} + half >= frame.left &&
                       std::int64_t{centre.x} - half <= frame.right &&
                       std::int64_t{centre.y} + half >= frame.top &&
                       std::int64_t{centre.y} - half <= frame.bottom;
    if (meets)
        SetFlags(FlagTouched);
}

// --- Copying -----------------------------------------------------------------------------------

CRectObList* CLogos::Clone() {
    CRectObList* copy = CCluster::Clone();
    if (copy)
        copy->CopyRects(*this);
    return copy;
}

void CLogos::CopyRects(const CRectObList& source) {
    // Takes over font, line, baseline, spacing, colour and text, but neither bounds, frame nor
    // strokes; SplitAtChar sets the first two itself.
    const auto* word = dynamic_cast<const CLogos*>(&source);
    if (!word || word == this)
        return;
    // The number is taken as it is: the leading space copied below is already in its blanks.
    if (word->HasUsableFont()) {
        FontTable->AddRef(word->m_fontIndex);
        TakeFontNumber(word->m_fontIndex);
        // Set after TakeFontNumber, which clears it.
        m_spaceWidth = word->m_spaceWidth;
    }
    m_line = word->m_line;
    m_baseLineOffset = word->m_baseLineOffset;
    NoteFrameSource();
    m_inkBaseLine = word->m_inkBaseLine;
    m_xHeight = word->m_xHeight;
    m_textColor = word->m_textColor;
    m_leadingSpace = word->m_leadingSpace;
    m_text = word->m_text;
    m_positions = word->m_positions;
    // For ink this replaces the copied positions with ones taken from this word's own bounds.
    SyncPositions();
}

// --- Moving and scaling ------------------------------------------------------------------------

void CLogos::OffsetBy(LSize offset) {
    if (m_journaled && !IsCurrentDocMoving())
        RecordUndo(m_line);
    CCluster::OffsetBy(offset);
    // The old line no longer fits the new place; the next GetLine works it out from the moved
    // baseline.
    m_line = NoLine;
    NoteFrameSource();
}

void CLogos::SnapMoveOffset(LSize& out, LSize offset) {
    out = SnapOffsetToLines(offset);
}

std::int16_t CLogos::ScaleTo(const ResizeDescription& resize, CRectObList* reference,
                             LSize& correction) {
    if (!IsInk())
        return 0;
    // Scaled from the word as it was when the drag began, so that repeated steps do not add up.
    const auto* original = dynamic_cast<const CLogos*>(reference);
    const std::int16_t baseLine = original ? original->m_baseLineOffset : m_baseLineOffset;
    const std::int16_t space = original ? original->m_leadingSpace : m_leadingSpace;
    // Baseline and space are read above, before the base class scales, in case the word is its own
    // reference.
    const std::int16_t answer = CCluster::ScaleTo(resize, reference, correction);
    // Vertical values follow the heights, the leading space the widths: an offset of 40 in a box
    // going from 100 to 150 high becomes 60.
    m_baseLineOffset = ScaleField(baseLine, resize.to.Height(), resize.from.Height());
    NoteFrameSource();
    m_leadingSpace = ScaleSpace(space, resize.to.Width(), resize.from.Width());
    return answer;
}

std::int16_t CLogos::Rescale(const LRect& from, const LRect& to) {
    if (!IsInk())
        return 0;
    // Unlike ScaleTo, this works from the present values and also scales the remembered ink
    // baseline and m_xHeight, so each call builds on the one before.
    CCluster::Rescale(from, to);
    m_baseLineOffset = ScaleField(m_baseLineOffset, to.Height(), from.Height());
    NoteFrameSource();
    m_inkBaseLine = m_baseLineOffset;
    m_xHeight = ScaleField(m_xHeight, to.Height(), from.Height());
    m_leadingSpace = ScaleSpace(m_leadingSpace, to.Width(), from.Width());
    SyncPositions();
    return 1;
}

std::int16_t CLogos::ApplyResize(const ResizeDescription&) {
    // ScaleTo has already changed the word, so nothing is left to apply.
    return 1;
}

// The frame comes from the line through SetLine, so an outside rectangle is ignored.
void CLogos::UpdateFrameRect(const LRect&) {}

void CLogos::SetStrokeColor(COLORREF color) {
    CCluster::SetStrokeColor(color);
    m_textColor = color;
}

// --- Leading space and caret positions ---------------------------------------------------------

std::int16_t CLogos::BlanksIn(std::int16_t width) const {
    if (m_leadingSpace == Unset16 || m_leadingSpace <= 0 || width <= 0)
        return 0;
    // Rounds down: 25 units at 10 a blank are 2 blanks.
    return static_cast<std::int16_t>(m_leadingSpace / width);
}

std::int16_t CLogos::BlankSpace(std::int32_t blanks, std::int16_t width) {
    if (width <= 0)
        return 0;
    // The number of blanks is limited before multiplying, so the product stays within
    // MaxLeadingSpace and 16 bits. Negative counts give 0.
    const std::int32_t most = MaxLeadingSpace / width;
    return static_cast<std::int16_t>(std::clamp(blanks, 0, most) * width);
}

void CLogos::SetLeadingSpace(std::int16_t space) {
    // A fixed space is left as it is here; StoreLeadingSpace does not look at the flag.
    if (TestFlags(FlagLeadingSpaceFixed))
        return;
    if (m_journaled)
        RecordUndo(m_leadingSpace);
    if (space == Unset16) {
        m_leadingSpace = Unset16;
        return;
    }
    const std::int16_t width = GetSpaceWidth();
    // Rounded to the nearest whole blank: at a width of 10, 26 becomes 30 and 24 becomes 20.
    m_leadingSpace = BlankSpace((std::int32_t{space} + width / 2) / width, width);
}

std::int16_t CLogos::GetLeadingSpace() {
    return m_leadingSpace;
}

void CLogos::StoreLeadingSpace(std::int16_t space) {
    if (m_journaled)
        RecordUndo(m_leadingSpace);
    // Stored to the unit, without rounding to whole blanks.
    m_leadingSpace =
        space == Unset16 ? Unset16 : std::clamp<std::int16_t>(space, 0, MaxLeadingSpace);
}

std::int16_t CLogos::GetLeadingBlanks() {
    return BlanksIn(GetSpaceWidth());
}

std::int16_t CLogos::GetFirstCharIndex() {
    const std::int16_t blanks = GetLeadingBlanks();
    // Index 0 stands before the first character, and blanks beyond the first count down from
    // there: 3 blanks give -2, while 0 or 1 blank gives 0.
    return static_cast<std::int16_t>(blanks >= 1 ? 1 - blanks : 0);
}

std::int16_t CLogos::GetLastCharIndex() {
    return static_cast<std::int16_t>(IsInk() ? 1 : m_text.GetLength());
}

std::int16_t CLogos::CharIndexFromPoint(LPoint point) {
    // The bounds of ink may have changed since the positions were stored, so they are refreshed
    // first.
    if (IsInk())
        m_positions = {0, GetPosition(1)};
    const std::int64_t left = Bounds().left;
    if (point.x <= left) {
        if (IsInk())
            return 0;
        const std::int64_t width = GetSpaceWidth();
        // Rounds to the nearest blank left of the word: with left 100 and width 10, x 83 gives
        // -(22 / 10) = -2 and x 96 gives 0. The next line stops at the first blank there is.
        const std::int64_t index = -((left + width / 2 - point.x) / width);
        return static_cast<std::int16_t>(std::max<std::int64_t>(index, GetFirstCharIndex()));
    }
    const std::int16_t last = GetLastCharIndex();
    const std::int64_t offset = point.x - left;
    if (offset >= GetPosition(last))
        return last;
    // The first i whose positions i and i + 1 enclose the offset.
    int i = 0;
    if (!IsInk()) {
        // Needs ascending positions. The test above ensures that the last one exceeds the offset,
        // so the search cannot run off the end. For 0, 5, 12 and offset 9 it finds 12, so i is 1.
        const auto after = std::lower_bound(m_positions.begin() + 1, m_positions.end(), offset);
        i = static_cast<int>(after - m_positions.begin()) - 1;
    }
    const std::int64_t before = offset - GetPosition(i);
    const std::int64_t next = GetPosition(i + 1) - offset;
    // The nearer side wins and a tie goes left: offset 9 lies 4 from 5 and 3 from 12, so the
    // answer is 2.
    return static_cast<std::int16_t>(next < before ? i + 1 : i);
}

std::int32_t CLogos::GetCaretX(std::int16_t index) {
    const std::int64_t left = Bounds().left;
    // The reverse of the blank count in CharIndexFromPoint: left 100, index -2 and width 10 give
    // 80.
    if (index < 0)
        return Clamp32(left + std::int64_t{index} * GetSpaceWidth());
    return Clamp32(left + GetPosition(std::min(index, GetLastCharIndex())));
}

void CLogos::GetCaretPoint(LPoint& out, std::int16_t index) {
    index = std::clamp(index, GetFirstCharIndex(), GetLastCharIndex());
    // The bottom edge is excluded from the frame, so the caret stands one unit above it.
    out = {GetCaretX(index), Wrap32Sub(Frame().bottom, 1)};
}

void CLogos::GetCharRect(std::int16_t index, LRect& out) {
    // Runs from the frame's left edge to the caret, so it covers everything before index, not a
    // single character.
    out = Frame();
    out.right = GetCaretX(std::max(index, GetFirstCharIndex()));
}

// --- Editing -----------------------------------------------------------------------------------

std::int16_t CLogos::InsertChar(std::int16_t index, char ch, CDC* dc, CCoordMapper*) {
    ASSERT(index >= GetFirstCharIndex() && index <= GetLastCharIndex());
    // A blank does not enter the text: it widens the leading space, whatever the index.
    if (ch == ' ') {
        const std::int16_t width = GetSpaceWidth();
        const std::int32_t space = m_leadingSpace == Unset16 ? 0 : std::max<int>(0, m_leadingSpace);
        // Summed in 32 bits and tested before the cast, so a full space cannot wrap round.
        if (space + width > MaxLeadingSpace) {
            TRACE("CLogos::InsertChar : the leading space is full\n");
            return 0;
        }
        SetLeadingSpace(static_cast<std::int16_t>(space + width));
        return 1;
    }
    if (m_text.GetLength() >= MaxTextLength)
        return 0;
    if (index < 0) {
        TRACE("CLogos::InsertChar :  invalid position to insert\n");
        index = 0;
    }
    if (IsInk()) {
        // The first typed character turns ink into text. The index has no meaning yet, and SetText
        // keeps the ink's baseline.
        SetText(CString(ch, 1));
    } else {
        const int at = std::min<int>(index, m_text.GetLength());
        m_text = m_text.Left(at) + ch + m_text.Mid(at);
        // Gives the new character no width until the layout below: inserting at 1 into 0, 5, 12
        // makes 0, 5, 5, 12.
        m_positions.insert(m_positions.begin() + at + 1, GetPosition(at));
        SyncPositions();
    }
    RecalcLayout(dc, 0, 0);
    return 1;
}

std::int16_t CLogos::DeleteChar(std::int16_t index, CDC* dc, CCoordMapper*) {
    ASSERT(index >= GetFirstCharIndex() && index <= GetLastCharIndex());
    // At the start of the text a deletion takes one blank off the leading space, down to 0, and
    // answers 1 even when none was left.
    if (index <= 0) {
        if (m_leadingSpace != Unset16 && m_leadingSpace > 0) {
            if (m_journaled)
                RecordUndo(m_leadingSpace);
            m_leadingSpace =
                static_cast<std::int16_t>(std::max(0, m_leadingSpace - int{GetSpaceWidth()}));
        }
        return 1;
    }
    if (IsInk())
        return 0;
    // The index is a caret position and the character before it goes: index 2 removes character 1,
    // and positions 0, 5, 12 become 0, 5.
    const int at = std::min<int>(index, m_text.GetLength()) - 1;
    m_text = m_text.Left(at) + m_text.Mid(at + 1);
    m_positions.erase(m_positions.begin() + at + 1);
    SyncPositions();
    // With its last character gone the word counts as ink, so there is no text to lay out and the
    // answer is 0.
    if (IsInk())
        return 0;
    RecalcLayout(dc, 0, 0);
    return 1;
}

void CLogos::MoveStrokesRightOf(std::int64_t x, CLogos& word, POSITION from) {
    for (POSITION at = from; at;) {
        const POSITION current = at;
        // GetNext moves at on before the current entry is removed; afterwards that position would
        // no longer be usable.
        auto* stroke = dynamic_cast<CStroke*>(GetNext(at));
        // A stroke goes by its centre, and one centred exactly on x stays. Moving to the tail
        // keeps the strokes in order.
        if (!stroke || CentreX(*stroke) <= x)
            continue;
        JournalRemoveAt(current, *this);
        JournalAddTail(stroke, word);
    }
}

std::int16_t CLogos::SplitAtChar(std::int16_t index, CRectObList*& newWord) {
    newWord = nullptr;
    if (index <= 0)
        return 0;
    // Ink has 1 as its last index, so for ink each split is one at the end.
    index = std::min(index, GetLastCharIndex());
    auto* word = dynamic_cast<CLogos*>(CreateObjectLike(this));
    if (!word)
        return 0;
    // The new word is this word without ink; the strokes right of the split move to it.
    word->CopyRects(*this);
    word->MutableBounds() = Bounds();
    word->MutableFrame() = Frame();
    word->SetFlagsWord(GetFlags());
    // Read before text and bounds change, because the caret position depends on both.
    const std::int32_t x = GetCaretX(index);
    MoveStrokesRightOf(x, *word, GetHeadPosition());

    const bool atEnd = index == GetLastCharIndex();
    // A split at the end gives the new word a single blank, which makes it text; an empty string
    // would leave it without characters to lay out.
    const CString rest = atEnd ? CString(" ") : m_text.Mid(index);
    // Taken before the left edge moves, which would change it. The layout below replaces it with
    // the measured width.
    const std::int32_t width = word->Bounds().Width();
    word->MutableBounds().left = x;
    word->MutableBounds().right = Clamp32(std::int64_t{x} + width);
    // The copied ink baseline must survive when the word was text; from ink, SetText records the
    // present one.
    if (IsInk())
        word->SetText(rest);
    else
        word->ReplaceText(rest);
    if (!IsInk()) {
        ReplaceText(m_text.Left(index));
        RecalcLayout(nullptr, 0, 0);
    } else if (GetCount() > 0) {
        RecalcBounds();
    }
    word->RecalcLayout(nullptr, 0, 0);
    word->m_leadingSpace = BlankSpace(1, GetSpaceWidth());
    newWord = word;
    // A split at the end answers 0 although newWord is set, so a caller has to look at newWord to
    // learn whether a word was made.
    return atEnd ? 0 : 1;
}

std::int16_t CLogos::JoinWord(CRectObList* other, CDC* dc, std::int32_t reserved,
                              std::int16_t fontSelected) {
    if (!other || other == this || !CanHoldChild(other))
        return 0;
    auto& word = static_cast<CLogos&>(*other);
    if (IsInk()) {
        MergeStrokes(&word);
        return 1;
    }
    // Refused before either word is touched.
    if (m_text.GetLength() + word.m_text.GetLength() > MaxTextLength)
        return 0;
    const std::size_t kept = m_positions.size();
    m_text += word.m_text;
    SyncPositions();
    // Until the layout, the joined characters keep their own widths after this word's.
    for (std::size_t i = kept; i < m_positions.size(); ++i)
        m_positions[i] = Clamp32(std::int64_t{m_positions[kept - 1]} +
                                 word.GetPosition(static_cast<int>(i - kept + 1)));
    TransferStrokes(word, *this);
    // The characters now belong to this word. The other object is emptied but not deleted here.
    word.m_text.Empty();
    word.SyncPositions();
    RecalcLayout(dc, reserved, fontSelected);
    return 1;
}

// --- Lines -------------------------------------------------------------------------------------

std::int64_t CLogos::AbsoluteBaseLine() const {
    return std::int64_t{Bounds().top} + m_baseLineOffset;
}

LRect CLogos::LineCell(std::int16_t line, std::int32_t pageStart) const {
    const std::int64_t baseLine =
        std::int64_t{pageStart} + PageMetrics.top + std::int64_t{line} * PageMetrics.lineSpacing;
    return {Bounds().left, Clamp32(baseLine - PageMetrics.lineSpacing), Bounds().right,
            Clamp32(baseLine)};
}

std::int16_t CLogos::GetLine(std::int32_t* pageStart) {
    // Not a plain read: a word without a line gets one worked out and stored, frame included.
    if (m_line == NoLine)
        return GetDefaultLine(pageStart);
    if (pageStart)
        *pageStart = GetPageStart(Clamp32(AbsoluteBaseLine()));
    return m_line;
}

void CLogos::SetLine(std::int16_t line) {
    if (m_journaled) {
        RecordUndo(m_line);
        RecordUndo(Frame());
    }
    // Changes the line number and the frame but does not move the word; RecalcLayout does that for
    // text.
    m_line = line;
    NoteFrameSource();
    // Not put back: GetDefaultLine sets the line while a block's frame is worked out.
    if (line != NoLine)
        LastingFrame() = LineCell(line, GetPageStart(Clamp32(AbsoluteBaseLine())));
}

std::int16_t CLogos::GetDefaultLine(std::int32_t* pageStart) {
    const std::int64_t spacing = PageMetrics.lineSpacing;
    // Without a spacing there are no lines, and the division below would fail.
    if (spacing <= 0) {
        if (pageStart)
            *pageStart = GetPageStart(Clamp32(AbsoluteBaseLine()));
        return NoLine;
    }
    const std::int32_t y = Clamp32(AbsoluteBaseLine());
    const std::int32_t start = GetPageStart(y);
    const std::int64_t rise = std::int64_t{y} - start - PageMetrics.top;
    std::int64_t line = rise / spacing;
    // Rounds to the nearest line, with an exact half going to the lower number: at spacing 50 a
    // rise of 130 leaves 30 and gives 3, while 125 leaves 25 and gives 2.
    if (rise % spacing > spacing / 2)
        ++line;
    // Held to 16 bits and off the absent value, so that a far word is not taken for one without a
    // line.
    SetLine(Clamp16(line));
    if (pageStart)
        *pageStart = start;
    return m_line;
}

CRectObList* CLogos::GetFirstLeafOnLine(std::int16_t line) {
    return GetLine() == line ? this : nullptr;
}

CRectObList* CLogos::GetLastLeafOnLine(std::int16_t line) {
    return GetLine() == line ? this : nullptr;
}

void CLogos::FitBaselineToLines(std::int16_t keepReference, const CLogos* reference) {
    const std::int64_t spacing = PageMetrics.lineSpacing;
    if (spacing <= 0)
        return;
    std::int64_t y = 0;
    if (reference) {
        m_baseLineOffset = reference->m_baseLineOffset;
        NoteFrameSource();
        m_xHeight = reference->m_xHeight;
        y = std::int64_t{Bounds().top} + m_baseLineOffset;
    } else {
        // The mean height of the ink's points.
        std::int64_t sum = 0, count = 0;
        for (CObject* object : *this) {
            const auto* stroke = dynamic_cast<const CStroke*>(object);
            if (!stroke)
                continue;
            for (int i = 0; i < stroke->GetPointCount(); ++i)
                if (!CStroke::IsGapMark(stroke->GetOffsetAt(i))) {
                    sum += stroke->GetPointAt(i).y;
                    ++count;
                }
        }
        const std::int64_t mean =
            count ? sum / count : (std::int64_t{Bounds().top} + Bounds().bottom) / 2;
        // The baseline is sought a quarter of a spacing below the middle of the ink.
        y = mean + spacing / 4;
    }
    if (!(keepReference && reference)) {
        const std::int32_t start = GetPageStart(Clamp32(y));
        // Adding half a spacing picks the nearest line: with margin 100, spacing 50 and y 228 on a
        // page starting at 0, (25 + 128) / 50 = 3 puts the baseline at 250. With the bounds' top
        // at 210 the offset is 40.
        const std::int64_t n = (spacing / 2 + (y - start - PageMetrics.top)) / spacing;
        m_baseLineOffset =
            Clamp16(std::int64_t{start} + PageMetrics.top + n * spacing - Bounds().top);
        NoteFrameSource();
    }
    m_inkBaseLine = m_baseLineOffset;
}

// --- Ink guides --------------------------------------------------------------------------------

CRectObList* CLogos::CutAt(std::int32_t x) {
    if (!IsInk())
        return nullptr;
    POSITION previous = nullptr;
    POSITION found = nullptr;
    const CStroke* before = nullptr;
    const CStroke* first = nullptr;
    for (POSITION at = GetHeadPosition(); at;) {
        const POSITION current = at;
        const auto* stroke = dynamic_cast<const CStroke*>(GetNext(at));
        if (!stroke)
            continue;
        // The search stops at the first stroke that starts at or beyond x, so the result depends
        // on the order of the list.
        if (stroke->GetBounds().left >= x) {
            found = current;
            first = stroke;
            break;
        }
        previous = current;
        before = stroke;
    }
    // A cut needs a stroke on each side; otherwise one piece would be empty.
    if (!first || !before)
        return nullptr;
    const bool cutInsidePrevious = CentreX(*before) > x;
    const std::int64_t cut =
        cutInsidePrevious ? CentreX(*before)
                          : (std::int64_t{first->GetBounds().left} + before->GetBounds().right) / 2;
    auto* word = dynamic_cast<CLogos*>(CreateObjectLike(this));
    if (!word)
        return nullptr;
    const std::int16_t line = m_line;
    MoveStrokesRightOf(cut, *word, cutInsidePrevious ? previous : found);
    // Each step reads what the one before it set: the baseline needs the new bounds, the page in
    // SetLine needs the baseline, and the positions need the width. Both pieces keep the line of
    // the uncut word.
    for (CLogos* piece : {this, word}) {
        piece->RecalcBounds();
        piece->FitBaselineToLines(0, nullptr);
        piece->SetLine(line);
        piece->SyncPositions();
    }
    return word;
}

void CLogos::MergeStrokes(CRectObList* other) {
    if (!other || other == this)
        return;
    const std::int16_t line = m_line;
    JournalAddTailList(*other, *this);
    // The strokes are added here first, since emptying the other list earlier would leave nothing
    // to add.
    JournalRemoveAll(*other);
    // The bounds of text come from its characters, so added strokes do not change them.
    if (!IsInk())
        return;
    RecalcBounds();
    FitBaselineToLines(0, nullptr);
    SetLine(line);
    SyncPositions();
}

void CLogos::SetBaseLine(std::int16_t baseLine) {
    // Moves the word by the difference so that the baseline stays put on the page: from 30 to 40
    // at top 170, the word rises to 160 and the baseline remains 200. This must run while the old
    // offset is still stored. OffsetBy also forgets the line.
    OffsetBy({0, m_baseLineOffset - baseLine});
    if (m_journaled) {
        RecordUndo(m_baseLineOffset);
        RecordUndo(m_inkBaseLine);
    }
    m_baseLineOffset = baseLine;
    NoteFrameSource();
    m_inkBaseLine = baseLine;
}

void CLogos::SetXHeight(std::int16_t xHeight) {
    if (m_journaled)
        RecordUndo(m_xHeight);
    m_xHeight = xHeight;
}
