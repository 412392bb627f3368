#include "document/DocTextManager.h"

#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "model/Logos.h"
#include "model/ObjectArchive.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"

#include <string>
#include <vector>

IMPLEMENT_DYNAMIC(CDocTextManager, CObject)

CDocTextManager::~CDocTextManager() {
    ReleaseFontNumber();
}

void CDocTextManager::ReleaseFontNumber() {
    if (m_fontNumber != -1 && FontTable && FontTable->IsFontInUse(m_fontNumber))
        FontTable->Release(m_fontNumber);
    m_fontNumber = -1;
}

void CDocTextManager::SetCurrentColor(std::int16_t flag, const COLORREF* color) {
    m_colorFlag = flag;
    if (!flag)
        return;
    ASSERT(color);
    if (color)
        m_color = *color;
}

void CDocTextManager::SetCurrentFont(std::int16_t flag, const LOGFONT* font) {
    m_fontFlag = flag;
    if (!flag) {
        ReleaseFontNumber();
        return;
    }
    ASSERT(font);
    if (!font || !FontTable)
        return;
    m_font = *font;
    const int number = FontTable->AddLogFont(m_font);
    ReleaseFontNumber();
    m_fontNumber = static_cast<std::int16_t>(number);
}

void CDocTextManager::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::DocText, "DOCTEXT");
    archive.XferByte(m_colorFlag).XferByte(m_fontFlag).XferByte(m_shift).XferByte(m_ctrl);
    archive.XferWord(m_overwrite).XferLong(m_color);
    const LogFontBytes stored = WriteLogFont(m_font);
    std::vector<BYTE> block(stored.begin(), stored.end()); // kept when the field is not read
    archive.XferBlock(block);
    if (archive.IsLoading()) {
        if (block.size() != LOGFONT_STORED_SIZE)
            CArchiveException::Throw(CArchiveException::corrupt, "an explicit font of " +
                                                                     std::to_string(block.size()) +
                                                                     " bytes");
        ReadLogFont(block, m_font);
    }

    // The font travels as a word's, through the archive's font table.
    CLogos word;
    if (archive.IsLoading())
        word.SetNoFont(); // a word that brings none is told apart
    else if (m_fontFlag && m_fontNumber >= 0)
        word.SetFontIndex(m_fontNumber);
    word.SerializeIso(archive);
    archive.EndObject();
    if (!archive.IsLoading() || !m_fontFlag)
        return;
    const std::int16_t number = word.GetFontIndex();
    ReleaseFontNumber();
    if (number < 0 || !FontTable || !FontTable->IsFontInUse(number)) {
        TRACE("CDocTextManager: the transferred explicit font came without its word's font; "
              "the next text takes the word's font\n");
        m_fontFlag = 0;
        return;
    }
    m_fontNumber = static_cast<std::int16_t>(FontTable->AddRef(number));
}
