// Benchmarks of documents: the shared font table over the fake back-end, which measures
// without a display, with a default font, for the life of a scope.
#pragma once

#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/LogFont.h"

class FontsInstalled {
public:
    FontsInstalled() : m_previous(FontTable) {
        LOGFONT font;
        font.lfHeight = -333;
        font.lfWeight = 400;
        font.SetFaceName("Courier New");
        m_table.SetDefaultLogFont(font);
        FontTable = &m_table;
    }
    ~FontsInstalled() { FontTable = m_previous; }
    FontsInstalled(const FontsInstalled&) = delete;
    FontsInstalled& operator=(const FontsInstalled&) = delete;

private:
    CFakeFontBackEnd m_backEnd;
    ScopedFontBackEnd m_installed{m_backEnd};
    CDocFontHandler m_table;
    CDocFontHandler* m_previous;
};
