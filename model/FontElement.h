// One font of the font table: the LOGFONT as chosen, the LOGFONT as realised and the widths
// of its 256 character codes, with the count of the font number's holders.
#pragma once

#include "platform/LogFont.h"
#include "platform/Object.h"
#include "platform/WidthTable.h"
#include "platform/WinTypes.h"

#include <optional>
#include <string_view>

class CFontElement : public CObject {
public:
    CFontElement() = default;
    // Asserts that no holder is left.
    ~CFontElement() override;

    void AddRef();
    // Asserts that the count was above 0; a count of 0 stays 0.
    void Release();
    DWORD GetRefCount() const { return m_refCount; }

    // The font as requested; heights in document units.
    LOGFONT* GetLogFont() { return &m_logFont; }
    const LOGFONT* GetLogFont() const { return &m_logFont; }
    // Null until resolved.
    const LOGFONT* GetMappedLogFont() const { return m_mapped ? &*m_mapped : nullptr; }
    // Null until set; once set it never changes.
    const WidthTable* GetWidthTable() const { return m_widths ? &*m_widths : nullptr; }

    // Replaces the realised LOGFONT.
    virtual void SetMappedLogFont(const LOGFONT& mapped);
    // 0 when the fields before the face are equal byte for byte and the faces are equal;
    // otherwise non-zero.
    virtual int CompareFont(const LOGFONT& other) const;
    // -1, 0 or 1 by height (signed), face (byte for byte, case-sensitive), weight, italic,
    // underline and strike-out, stopping at the first difference. The other fields take no
    // part: 0 is the same font for the table.
    virtual int CompareOrder(const LOGFONT& other) const;
    // Takes the widths when the element has none yet and answers TRUE; otherwise keeps the
    // first table and answers FALSE.
    virtual BOOL SetCharWidths(const WidthTable& widths);
    // The sum of the widths of the bytes of `text`, saturated to the 16-bit range; 0 for no
    // text. Asserts that a width table exists (0 without one).
    virtual std::int16_t GetTextWidth(std::string_view text) const;

    // Faces up to the first NUL within their 32 bytes, byte for byte: <0, 0 or >0.
    static int CompareFaces(const LOGFONT& a, const LOGFONT& b);

private:
    friend class CFontHandler;
    // For a table that is destroyed with holders left.
    void ForgetHolders() { m_refCount = 0; }

    DWORD m_refCount = 0;
    LOGFONT m_logFont;
    std::optional<LOGFONT> m_mapped;
    std::optional<WidthTable> m_widths;
};

// The element of the documents' font tables; its extra slot does nothing.
class CDocFontElement : public CFontElement {
public:
    virtual void Reserved() {}
};
