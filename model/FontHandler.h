// The font table: reference-counted font numbers, each mapped to a font element, with the
// reuse of freed numbers and one default font.
//
// Numbers in use and freed numbers are together exactly 0 to the highest number H (the count
// plus the freed numbers minus 1). A number is in the table exactly as long as it has holders.
// Every operation that takes a number asserts that it is in use; code holding a number from a
// file or a peer checks it with IsFontInUse first.
#pragma once

#include "model/FontElement.h"

#include <memory>
#include <vector>

class CFontHandler : public CObject {
public:
    // Numbers are signed 16-bit; the table holds at most this many fonts.
    static constexpr int MaxFonts = 0x7fff;

    CFontHandler() = default;
    // Releases the default's reference (unless there is none) and frees every font still in
    // the table, whatever its count.
    ~CFontHandler() override;
    CFontHandler(const CFontHandler&) = delete;
    CFontHandler& operator=(const CFontHandler&) = delete;

    // Copies the realised LOGFONT into `out` (asserted non-null), resolving the font first
    // when it has none; asserts that it is resolved then, and copies the requested LOGFONT
    // when it is not.
    virtual void GetMappedLogFont(int number, LOGFONT* out);
    // The requested LOGFONT, valid while the number is held (a zero LOGFONT for a number not
    // in use).
    virtual const LOGFONT* GetLogFont(int number) const;
    // The default becomes AddLogFont of the LOGFONT, whose reference the table keeps; the
    // previous default is released afterwards.
    virtual void SetDefaultLogFont(const LOGFONT& logFont);
    // Nothing when the number is the default already; otherwise the table takes a reference
    // on it and releases the previous default.
    virtual void SetDefaultFont(int number);
    // -1 for none; takes no reference.
    virtual int GetDefaultFont() const { return m_defaultFont; }
    // The default with one reference added for the caller; -1 for none.
    virtual int RefDefaultFont();
    // AddLogFont of a LOGFONT of that height, weight 700 or 400, the style bytes and the face
    // (at most 31 characters), every other field 0.
    virtual int AddFont(std::string_view face, int height, BOOL bold, BYTE italic, BYTE underline,
                        BYTE strikeOut);
    // The number of the font that CompareOrder finds equal, or of a new element holding a
    // copy of the LOGFONT, with one reference for the caller. -1 when a new font is needed
    // and the table already holds MaxFonts.
    virtual int AddLogFont(const LOGFONT& logFont);
    // Answers the number.
    virtual int AddRef(int number);
    // At the last reference the number is freed and its element destroyed; a default that
    // goes becomes -1.
    virtual void Release(int number);
    // Release once for every number in use.
    virtual void ReleaseAll();
    // The base only checks the number and answers TRUE.
    virtual BOOL ResolveFont(int number);
    // ResolveFont for every number in use; TRUE when every one answered TRUE.
    virtual BOOL ResolveAll();
    // The element's GetTextWidth.
    virtual std::int16_t GetTextWidth(int number, std::string_view text) const;
    virtual std::unique_ptr<CFontElement> CreateElement() const;

    // Asserts that the number is in use; null when it is not.
    CFontElement* GetElement(int number) const;
    // Null when the font has no width table (or the number is not in use).
    const WidthTable* GetWidthTable(int number) const;
    // The element's SetCharWidths: TRUE when taken.
    BOOL SetWidthTable(int number, const WidthTable& widths);

    // Whether a number is in use; asserts nothing.
    BOOL IsFontInUse(int number) const;
    int GetCount() const { return m_count; }
    int GetHighestNumber() const { return m_count + static_cast<int>(m_freed.size()) - 1; }
    // Freed numbers below the highest, oldest first; handed out again from the front.
    const std::vector<WORD>& GetFreedNumbers() const { return m_freed; }

    // Asserts the invariant of the numbers.
    void AssertValid() const override;

private:
    int AllocateNumber();
    void FreeNumber(int number);

    std::vector<std::unique_ptr<CFontElement>> m_elements; // by number; null where free
    int m_count = 0;
    int m_defaultFont = -1;
    std::vector<WORD> m_freed;
};
