// A fixture for tests of documents: the shared font table with the built-in default font over
// the fake font back-end, a recording application and network parts that write into one log, and
// solid scheme brushes.
#pragma once

#include "document/DocParts.h"
#include "document/RecordingAppServices.h"
#include "document/RecordingNetDoc.h"
#include "document/ToolCode.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/SolidSchemeBrushes.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

class CTestDocParts final : public CDocPartsFactory {
public:
    explicit CTestDocParts(std::vector<std::string>& log) : m_log(log) {}

    std::unique_ptr<CNetDoc> CreateNetDoc(CVornDoc& document) override {
        auto net = std::make_unique<CRecordingNetDoc>(&m_log);
        nets.push_back(net.get());
        documents.push_back(&document);
        return net;
    }
    void InitNetUserName(CNetDoc&) override { m_log.emplace_back("InitNetUserName"); }

    std::vector<CRecordingNetDoc*> nets;
    std::vector<CVornDoc*> documents;

private:
    std::vector<std::string>& m_log;
};

class VornDocFixture : public ::testing::Test {
protected:
    VornDocFixture() : m_app(&log), m_parts(log), m_appScope(m_app), m_brushScope(m_brushes) {
        m_previousParts = SetDocParts(&m_parts);
        m_previousTable = FontTable;
        FontTable = &m_fonts;
        LOGFONT builtIn;
        builtIn.lfHeight = -333;
        builtIn.lfWeight = 400;
        builtIn.lfOutPrecision = 4;
        builtIn.lfQuality = 1;
        builtIn.lfPitchAndFamily = 1;
        builtIn.SetFaceName("Courier New");
        m_fonts.SetDefaultLogFont(builtIn);
        EraserWidth = 2;
    }
    ~VornDocFixture() override {
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
        FontTable = m_previousTable;
        SetDocParts(m_previousParts);
    }

    // A document of the test's own: the test deletes it (or closes it with auto-delete).
    std::unique_ptr<CVornDoc> MakeDocument() {
        auto document = std::make_unique<CVornDoc>();
        document->m_bAutoDelete = FALSE;
        return document;
    }
    std::int16_t DefaultFontHeight(const CVornDoc& document) const {
        return m_fonts.GetLogFont(document.GetDefaultFont())->lfHeight;
    }

    std::vector<std::string> log;
    // Fonts that measure: a transfer carries the width tables of the fonts it names.
    CFakeFontBackEnd m_backEnd;
    ScopedFontBackEnd m_installedFonts{m_backEnd};
    CRecordingAppServices m_app;
    CTestDocParts m_parts;
    CDocFontHandler m_fonts;
    CSolidSchemeBrushes m_brushes;

private:
    ScopedAppServices m_appScope;
    ScopedSchemeBrushes m_brushScope;
    CDocPartsFactory* m_previousParts = nullptr;
    CDocFontHandler* m_previousTable = nullptr;
};
