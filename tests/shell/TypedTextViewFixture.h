// The real writing view over a new document, measuring with the Qt fonts, for tests that type
// into it through the text manager and look at what it draws.
#pragma once

#include "document/DocTextManager.h"
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "model/DocFontHandler.h"
#include "model/FontTable.h"
#include "platform/FontBackEnd.h"
#include "platform/qt/QtFontBackEnd.h"
#include "shell/VornView.h"
#include "tests/shell/ShellTestSupport.h"

#include <QImage>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>
#include <string>

// The Qt fonts measuring, and a font table of 1/3-inch DejaVu Sans, for as long as it lives.
class ScopedTextFonts {
public:
    ScopedTextFonts() : m_previous(FontTable) {
        FontTable = &m_fonts;
        LOGFONT face;
        face.lfHeight = -333;
        face.lfWeight = 400;
        face.SetFaceName("DejaVu Sans");
        m_fonts.SetDefaultLogFont(face);
    }
    ~ScopedTextFonts() { FontTable = m_previous; }
    ScopedTextFonts(const ScopedTextFonts&) = delete;
    ScopedTextFonts& operator=(const ScopedTextFonts&) = delete;

private:
    CQtFontBackEnd m_backEnd;
    ScopedFontBackEnd m_backEndScope{m_backEnd};
    CDocFontHandler m_fonts;
    CDocFontHandler* m_previous;
};

// A new document, current, with the pen tool, shown in a new writing view of 850 x 1100 pixels.
inline QWidget* OpenNewDocumentView(std::unique_ptr<CVornDoc>& document,
                                    std::unique_ptr<CVornView>& view) {
    document = std::make_unique<CVornDoc>();
    document->m_bAutoDelete = FALSE;
    document->OnNewDocument();
    document->m_tool = ToolPen;
    document->MakeCurrent();
    view = std::make_unique<CVornView>();
    view->SetDocument(document.get());
    QWidget* widget = view->CreateWidget(nullptr);
    widget->resize(850, 1100);
    widget->show();
    ProcessEvents();
    view->OnInitialUpdate();
    return widget;
}

class TypedTextViewFixture : public ::testing::Test {
protected:
    TypedTextViewFixture() {
        EnsureQApplication();
        OpenNewDocumentView(document, view);
    }
    ~TypedTextViewFixture() override {
        view.reset();
        ProcessEvents();
        document.reset();
        CurrentDocument = nullptr;
        PageMetrics = PageMetricsValues{};
    }

    // The view drawn afresh: its backing store.
    const QImage& Render() {
        view->InvalidateAll(TRUE);
        view->UpdateWindow();
        ProcessEvents();
        return view->GetStore();
    }

    // Each key as the view's character worker passes it to the text manager.
    void Type(const std::string& keys) {
        CDocTextManager& manager = document->GetTextManager();
        for (char key : keys)
            manager.OnChar(static_cast<unsigned char>(key), 1, 0, view.get(),
                           view->GetFirstPageArea());
    }

    ScopedTextFonts m_fonts;
    std::unique_ptr<CVornDoc> document;
    std::unique_ptr<CVornView> view;
};
