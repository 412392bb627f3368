// The printing loop of the views: a print job's record, the print dialog, and the loop that
// calls a view's printing operations once per job and once per page, on a QPrinter (a printer,
// a PDF file or a print preview's pages).
#pragma once

#include "platform/DC.h"

#include <functional>

class QPrinter;
class QWidget;

// One print job or preview: the pages it may print, the pages the user picked, the page being
// printed, and whether the pages go to a preview.
struct CPrintInfo {
    QPrinter* m_printer = nullptr; // the job's printer; the dialog sets it up
    QWidget* m_parent = nullptr;   // the dialogs' parent
    UINT m_minPage = 1;
    UINT m_maxPage = 1;  // the last page
    UINT m_fromPage = 1; // the pages picked, within [m_minPage, m_maxPage]
    UINT m_toPage = 1;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1; // pages shown side by side in the preview
    BOOL m_bPreview = FALSE;
    BOOL m_bContinuePrinting = TRUE;

    // The last page; the picked range becomes every page.
    void SetMaxPage(UINT last);
};

// The printing operations of a view, as the loop calls them.
class CPrintableView {
public:
    virtual ~CPrintableView() = default;
    // Sets up the job (its pages) and runs DoPreparePrinting; FALSE cancels the job.
    virtual BOOL OnPreparePrinting(CPrintInfo& info) = 0;
    virtual void OnBeginPrinting(CDC& dc, CPrintInfo& info) = 0;
    // info is null for drawing on the screen.
    virtual void OnPrepareDC(CDC& dc, CPrintInfo* info) = 0;
    virtual void OnPrint(CDC& dc, CPrintInfo& info) = 0;
    virtual void OnEndPrinting(CDC& dc, CPrintInfo& info) = 0;
};

// The standard preparation: outside a preview the print dialog, offering the pages from
// m_minPage to m_maxPage; the pages picked go to m_fromPage and m_toPage. FALSE when the user
// cancelled. A preview asks nothing.
BOOL DoPreparePrinting(CPrintInfo& info);

// Gives the printer a resolution at which its printable area fits the 16-bit device range
// each way, at most 600 dots per inch.
void SetPrinterResolution(QPrinter& printer);

// Prints the picked pages of info on dc through view: OnBeginPrinting, for each page
// startPage (false ends the job), OnPrepareDC and OnPrint back to back, afterPage (a progress
// display; false ends the job early), then OnEndPrinting. Answers whether every page printed.
bool PrintPages(CPrintableView& view, CDC& dc, CPrintInfo& info,
                const std::function<bool(UINT page)>& startPage,
                const std::function<bool(UINT page)>& afterPage = {});
// The same on printer, each page after the first on a new sheet. False also when the printer
// could not be opened (nothing is printed then).
bool PrintPages(CPrintableView& view, QPrinter& printer, CPrintInfo& info,
                const std::function<bool(UINT page)>& afterPage = {});

// The printer that every job uses, so that Print Setup carries over to the next Print; null
// (the default) gives each job a printer of its own.
void SetJobPrinter(QPrinter* printer);
QPrinter* JobPrinter();

// The Print command: a job on the default printer (or a PDF file), the view's preparation
// with its dialog, then the pages with a progress display. Failures are reported.
void FilePrint(CPrintableView& view, QWidget* parent);
// The Print Preview command: the view's preparation for a preview, then a preview window in
// which every repaint prints the pages again on the preview's printer.
void FilePrintPreview(CPrintableView& view, QWidget* parent);
