/*
 * Shares fonts between holders by number: adding a font searches the table for an equal one and
 * otherwise stores a new element, and on success the caller owns one reference to give back with a
 * release. The last release destroys the element and makes its number available again. The table's
 * default counts as a holder of its own. Numbers index a vector that grows but does not shrink, so
 * empty slots can remain past the highest number.
 */
#include "model/FontHandler.h"

#include "platform/Diagnostics.h"

#include <algorithm>

CFontHandler::~CFontHandler() {
    if (m_defaultFont != -1) {
        ASSERT(IsFontInUse(m_defaultFont));
        if (IsFontInUse(m_defaultFont))
            CFontHandler::Release(m_defaultFont);
    }
    // Destroying an element asserts a count of 0, so counts left over are cleared before the
    // vector frees the elements.
    for (auto& element : m_elements)
        if (element)
            element->ForgetHolders();
}

BOOL CFontHandler::IsFontInUse(int number) const {
    return number >= 0 && static_cast<std::size_t>(number) < m_elements.size() &&
                   m_elements[static_cast<std::size_t>(number)]
               ? TRUE
               : FALSE;
}

CFontElement* CFontHandler::GetElement(int number) const {
    ASSERT(IsFontInUse(number));
    if (!IsFontInUse(number))
        return nullptr;
    return m_elements[static_cast<std::size_t>(number)].get();
}

void CFontHandler::GetMappedLogFont(int number, LOGFONT* out) {
    ASSERT(out);
    CFontElement* element = GetElement(number);
    if (!out || !element)
        return;
    // This class's ResolveFont stores no mapping; an override has to set one on the element, or
    // the assertion below fails and the requested font is copied.
    if (!element->GetMappedLogFont())
        ResolveFont(number);
    const LOGFONT* mapped = element->GetMappedLogFont();
    ASSERT(mapped);
    *out = mapped ? *mapped : *element->GetLogFont();
}

const LOGFONT* CFontHandler::GetLogFont(int number) const {
    static const LOGFONT none;
    const CFontElement* element = GetElement(number);
    return element ? element->GetLogFont() : &none;
}

void CFontHandler::SetDefaultLogFont(const LOGFONT& logFont) {
    // The new reference is taken before the old one is given back: if both are the same font held
    // once, its count goes from 1 to 2 and back to 1, and the element survives. A full table
    // leaves the old default in place.
    const int number = AddLogFont(logFont);
    if (number == -1)
        return;
    const int previous = m_defaultFont;
    m_defaultFont = number;
    if (previous != -1)
        Release(previous);
}

void CFontHandler::SetDefaultFont(int number) {
    if (number == m_defaultFont)
        return;
    ASSERT(IsFontInUse(number));
    if (!IsFontInUse(number))
        return;
    const int previous = m_defaultFont;
    m_defaultFont = AddRef(number);
    if (previous != -1)
        Release(previous);
}

int CFontHandler::RefDefaultFont() {
    return m_defaultFont == -1 ? -1 : AddRef(m_defaultFont);
}

int CFontHandler::AddFont(std::string_view face, int height, BOOL bold, BYTE italic, BYTE underline,
                          BYTE strikeOut) {
    LOGFONT logFont;
    logFont.lfHeight = static_cast<std::int16_t>(height);
    logFont.lfWeight = bold ? 700 : 400;
    logFont.lfItalic = italic;
    logFont.lfUnderline = underline;
    logFont.lfStrikeOut = strikeOut;
    logFont.SetFaceName(face);
    return AddLogFont(logFont);
}

int CFontHandler::AddLogFont(const LOGFONT& logFont) {
    // A font that differs only in fields CompareOrder ignores, such as the character set, gets the
    // existing number and that element's LOGFONT. The search comes before the limit, so a full
    // table can still share its fonts.
    for (std::size_t number = 0; number < m_elements.size(); ++number)
        if (m_elements[number] && m_elements[number]->CompareOrder(logFont) == 0)
            return AddRef(static_cast<int>(number));
    if (m_count >= MaxFonts)
        return -1;
    std::unique_ptr<CFontElement> element = CreateElement();
    ASSERT(element);
    if (!element)
        return -1;
    *element->GetLogFont() = logFont;
    // The number is taken only once the element exists, since a failure after this would lose a
    // freed number. AllocateNumber reads m_count, which is therefore raised afterwards.
    const int number = AllocateNumber();
    if (static_cast<std::size_t>(number) >= m_elements.size())
        m_elements.resize(static_cast<std::size_t>(number) + 1);
    m_elements[static_cast<std::size_t>(number)] = std::move(element);
    ++m_count;
    return AddRef(number);
}

int CFontHandler::AddRef(int number) {
    if (CFontElement* element = GetElement(number))
        element->AddRef();
    return number;
}

void CFontHandler::Release(int number) {
    CFontElement* element = GetElement(number);
    if (!element)
        return;
    element->Release();
    if (element->GetRefCount() > 0)
        return;
    // FreeNumber compares with the highest number, so it must run before m_count drops. With 0, 1
    // and 2 in use, releasing 1 queues it and the highest stays 2 (2 + 1 - 1); releasing 2 next
    // queues nothing and the highest becomes 1 (1 + 1 - 1).
    FreeNumber(number);
    m_elements[static_cast<std::size_t>(number)].reset();
    --m_count;
    if (number == m_defaultFont)
        m_defaultFont = -1;
}

void CFontHandler::ReleaseAll() {
    // A font with three holders stays in the table with two. Release empties slots without
    // shrinking the vector, so the index stays good.
    for (std::size_t number = 0; number < m_elements.size(); ++number)
        if (m_elements[number])
            Release(static_cast<int>(number));
}

BOOL CFontHandler::ResolveFont(int number) {
    ASSERT(IsFontInUse(number));
    return TRUE;
}

BOOL CFontHandler::ResolveAll() {
    BOOL all = TRUE;
    // A failure does not end the loop; the remaining fonts are still resolved.
    for (std::size_t number = 0; number < m_elements.size(); ++number)
        if (m_elements[number] && !ResolveFont(static_cast<int>(number)))
            all = FALSE;
    return all;
}

std::int16_t CFontHandler::GetTextWidth(int number, std::string_view text) const {
    const CFontElement* element = GetElement(number);
    return element ? element->GetTextWidth(text) : std::int16_t{0};
}

std::unique_ptr<CFontElement> CFontHandler::CreateElement() const {
    return std::make_unique<CFontElement>();
}

const WidthTable* CFontHandler::GetWidthTable(int number) const {
    const CFontElement* element = GetElement(number);
    return element ? element->GetWidthTable() : nullptr;
}

BOOL CFontHandler::SetWidthTable(int number, const WidthTable& widths) {
    CFontElement* element = GetElement(number);
    return element ? element->SetCharWidths(widths) : FALSE;
}

int CFontHandler::AllocateNumber() {
    // With no freed numbers, those in use are 0 to m_count - 1, so m_count is the next one.
    if (m_freed.empty())
        return m_count;
    const int number = m_freed.front();
    m_freed.erase(m_freed.begin());
    return number;
}

void CFontHandler::FreeNumber(int number) {
    if (number != GetHighestNumber())
        m_freed.push_back(static_cast<WORD>(number));
}

void CFontHandler::AssertValid() const {
    const int highest = GetHighestNumber();
    int inUse = 0;
    for (std::size_t number = 0; number < m_elements.size(); ++number) {
        const bool used = m_elements[number] != nullptr;
        const bool freed = std::find(m_freed.begin(), m_freed.end(), number) != m_freed.end();
        ASSERT(!(used && freed));
        ASSERT(used || freed || static_cast<int>(number) > highest);
        ASSERT(!used || static_cast<int>(number) <= highest);
        if (used) {
            ++inUse;
            ASSERT(m_elements[number]->GetRefCount() > 0);
        }
    }
    ASSERT(inUse == m_count);
    for (WORD number : m_freed)
        ASSERT(number <= highest && !IsFontInUse(number));
    ASSERT(m_defaultFont == -1 || IsFontInUse(m_defaultFont));
}
