// The writing view's printing operations: each printed page is one page band of the document,
// drawn through the first page area, whose screen mapping is kept aside for the page.
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "model/CurrentDocument.h"
#include "model/RectObList.h"
#include "platform/qt/QtDC.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"
#include "shell/VornView.h"

#include <algorithm>

namespace {

// The lower bound is INT32_MIN + 1, so a held value can still be negated in 32 bits. Callers
// multiply in 64 bits first; a page number too large for the range ends at INT32_MAX and does not
// wrap.
std::int32_t Clamp32(std::int64_t value) {
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, INT32_MIN + std::int64_t{1}, INT32_MAX));
}

// The printer flag of the main frame; without one, none.
bool HasPrinter() {
    CVornApp* app = CVornApp::GetApp();
    const CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame && frame->m_printerFonts;
}

// Null without an application or main frame; the print dialogs are then given no parent.
QWidget* DialogParent() {
    CVornApp* app = CVornApp::GetApp();
    CMainFrame* frame = app ? app->GetMainFrame() : nullptr;
    return frame ? frame->GetMainWindow() : nullptr;
}

} // namespace

BOOL CVornView::OnPreparePrinting(CPrintInfo& info) {
    CVornDoc* document = GetDocument();
    if (!document)
        return FALSE;
    {
        // This inner scope ends before DoPreparePrinting, so the document is made current for the
        // page count alone.
        ScopedCurrentDocument current(document);
        info.SetMaxPage(static_cast<UINT>(document->GetPageCount()));
    }
    info.m_nNumPreviewPages = 2;
    return DoPreparePrinting(info);
}

// Works only when print info is given. It points the first page area at the band of the current
// page, and the area keeps that mapping until RestorePrintMapping.
void CVornView::OnPrepareDC(CDC& dc, CPrintInfo* info) {
    CCoordMapper* area = GetFirstPageArea();
    CVornDoc* document = GetVornDoc();
    if (!info || !area || !document)
        return;
    ScopedCurrentDocument current(document);
    // Kept once: preparing a page again before it is printed must not take the band for the
    // screen mapping.
    if (!m_printMappingSaved) {
        m_savedLogicalRect = area->GetLogicalRect();
        m_savedDeviceRect = area->GetDeviceRect();
        m_printMappingSaved = true;
    }
    const std::int64_t height = PageMetrics.height;
    // Page numbers start at 1 and 0 is taken as 1. With a page height of 1000, page 3 gives the
    // band from 2000 to 3000.
    const std::int64_t page = std::max<UINT>(info->m_nCurPage, 1);
    area->SetLogicalRect(
        LRect(0, Clamp32((page - 1) * height), PageMetrics.width, Clamp32(page * height)));
    area->SetDeviceFromDC(dc);
}

// Expects OnPrepareDC to have mapped the area to the page. Paper goes first, so that the objects
// lie over it.
void CVornView::OnPrint(CDC& dc, CPrintInfo& info) {
    CCoordMapper* area = GetFirstPageArea();
    CVornDoc* document = GetVornDoc();
    if (!area || !document)
        return;
    ScopedCurrentDocument current(document);
    document->DrawPaper(dc, *area, nullptr);
    auto* surface = dynamic_cast<CQtDC*>(&dc);
    // Only a real print job on a Qt surface is clipped to its band; a preview is not.
    const bool clipped = surface && dc.IsPrinting() && !info.m_bPreview;
    if (clipped) {
        const RECT band = area->LogToDevRect(area->GetLogicalRect(), FALSE);
        // A QRect built from two corners includes both, hence the 1 taken off: a band from 0 to
        // 100 covers pixels 0 to 99.
        surface->SetClipRegion(
            QRegion(QRect(QPoint(band.left, band.top), QPoint(band.right - 1, band.bottom - 1))));
    }
    document->GetRootList().Draw(&dc, area);
    // Put back after each page, so the next OnPrepareDC keeps the screen mapping again.
    RestorePrintMapping();
    if (clipped)
        surface->ClearClipRegion();
}

void CVornView::OnEndPrinting(CDC&, CPrintInfo&) {
    // For a page that was prepared but not drawn. After OnPrint has put the mapping back, this
    // does nothing.
    RestorePrintMapping();
}

void CVornView::RestorePrintMapping() {
    CCoordMapper* area = GetFirstPageArea();
    if (!m_printMappingSaved || !area)
        return;
    area->SetDeviceRect(m_savedDeviceRect);
    area->SetLogicalRect(m_savedLogicalRect);
    m_printMappingSaved = false;
}

void CVornView::OnFilePrint() {
    FilePrint(*this, DialogParent());
}

void CVornView::OnFilePrintPreview() {
    FilePrintPreview(*this, DialogParent());
}

void CVornView::OnUpdateFilePrint(CCmdUI* ui) {
    ui->Enable(HasPrinter());
}

void CVornView::OnUpdateFilePrintPreview(CCmdUI* ui) {
    ui->Enable(HasPrinter());
}
