/*
 * Keeps a holder count, compares fonts in two ways and measures text for one font. The count only
 * records holders: the font table reads it after a release and destroys the element at 0. Widths
 * have to be set before text is measured, and the first table set is the one kept.
 */
#include "model/FontElement.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <cstring>
#include <limits>

CFontElement::~CFontElement() {
    ASSERT(m_refCount == 0);
}

void CFontElement::AddRef() {
    if (m_refCount < std::numeric_limits<DWORD>::max())
        ++m_refCount;
}

void CFontElement::Release() {
    ASSERT(m_refCount > 0);
    if (m_refCount > 0)
        --m_refCount;
}

void CFontElement::SetMappedLogFont(const LOGFONT& mapped) {
    m_mapped = mapped;
}

int CFontElement::CompareFaces(const LOGFONT& a, const LOGFONT& b) {
    return a.FaceName().compare(b.FaceName());
}

int CFontElement::CompareFont(const LOGFONT& other) const {
    // The face is left to CompareFaces, so bytes after its NUL cannot make equal fonts differ. The
    // sign follows byte order, not height.
    const LogFontBytes mine = WriteLogFont(m_logFont);
    const LogFontBytes theirs = WriteLogFont(other);
    if (const int difference = std::memcmp(mine.data(), theirs.data(), 18))
        return difference;
    return CompareFaces(m_logFont, other);
}

namespace {

template <typename T>
int Order(T a, T b) {
    return a < b ? -1 : a > b ? 1 : 0;
}

} // namespace

int CFontElement::CompareOrder(const LOGFONT& other) const {
    const LOGFONT& mine = m_logFont;
    if (const int order = Order(mine.lfHeight, other.lfHeight))
        return order;
    // The string comparison may answer any non-zero value, so it is brought to -1 or 1.
    if (const int order = CompareFaces(mine, other))
        return order < 0 ? -1 : 1;
    if (const int order = Order(mine.lfWeight, other.lfWeight))
        return order;
    if (const int order = Order(mine.lfItalic, other.lfItalic))
        return order;
    if (const int order = Order(mine.lfUnderline, other.lfUnderline))
        return order;
    return Order(mine.lfStrikeOut, other.lfStrikeOut);
}

BOOL CFontElement::SetCharWidths(const WidthTable& widths) {
    if (m_widths)
        return FALSE;
    m_widths = widths;
    return TRUE;
}

std::int16_t CFontElement::GetTextWidth(std::string_view text) const {
    if (text.empty())
        return 0;
    ASSERT(m_widths);
    if (!m_widths)
        return 0;
    std::int64_t sum = 0;
    // Without the cast, a code such as 0xE9 would become a negative index where char is signed.
    for (char ch : text)
        sum += (*m_widths)[static_cast<unsigned char>(ch)];
    // A sum of 40000 answers 32767; a plain cast would give -25536.
    return static_cast<std::int16_t>(std::clamp<std::int64_t>(sum, -32768, 32767));
}
