// The keyboard editor of a document: the typing state (an explicit colour and font for the
// next typed text, the Shift and Ctrl keys, overwrite mode) and its record in the document's
// peer transfer. Each document owns one.
#pragma once

#include "platform/LogFont.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <cstdint>

class CObjectArchive;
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

    // The DOCTEXT record: the flags, the overwrite word, the colour, the explicit LOGFONT as a
    // block of exactly 50 bytes (any other length is corrupt: throws CArchiveException), and
    // a temporary word's LOGOS record that carries the font through the archive's font table.
    // A loaded explicit font whose word came without a usable font clears the flag (traced).
    virtual void SerializeIso(CObjectArchive& archive);

private:
    void ReleaseFontNumber();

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
