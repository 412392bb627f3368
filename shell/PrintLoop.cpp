/*
 * Drives a print job or preview through the callbacks of a view, with CPrintInfo carrying the page
 * range and progress between them. Both commands first let the view prepare the job, then set the
 * printer's resolution, and then run PrintPages, which brackets the pages with OnBeginPrinting and
 * OnEndPrinting. The QPrinter overload opens the device and adds the sheet changes, and the CDC
 * overload holds the loop itself. A shared printer, if one is set, replaces the printer local to
 * each command.
 */
#include "shell/PrintLoop.h"

#include "platform/MessageBox.h"
#include "platform/qt/QtDC.h"

#include <QAction>
#include <QPageLayout>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProgressDialog>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kPrinterDotsPerInch = 600;
// The largest signed 16-bit coordinate; as a double it keeps the division by the paper size
// fractional.
constexpr double kDeviceRange = 32767;

} // namespace

void CPrintInfo::SetMaxPage(UINT last) {
    // A last page below the first is raised to it, so the range is not empty: 0 with a first page
    // of 1 gives 1 to 1. m_minPage must therefore be set before this call.
    m_maxPage = std::max(last, m_minPage);
    m_fromPage = m_minPage;
    m_toPage = m_maxPage;
}

BOOL DoPreparePrinting(CPrintInfo& info) {
    if (info.m_bPreview)
        return TRUE;
    if (!info.m_printer)
        return FALSE;
    QPrintDialog dialog(info.m_printer, info.m_parent);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(static_cast<int>(info.m_minPage), static_cast<int>(info.m_maxPage));
    if (dialog.exec() != QDialog::Accepted)
        return FALSE;
    // The full range is the default, replaced below when the user chose a page range.
    info.m_fromPage = info.m_minPage;
    info.m_toPage = info.m_maxPage;
    if (info.m_printer->printRange() == QPrinter::PageRange) {
        // The dialog keeps the numbers within its range; clamped all the same.
        const auto clamp = [&info](int page) {
            // Negative numbers become 0 before the conversion to unsigned, which would otherwise
            // turn them into huge page numbers.
            return std::clamp<UINT>(static_cast<UINT>(std::max(page, 0)), info.m_minPage,
                                    info.m_maxPage);
        };
        info.m_fromPage = clamp(info.m_printer->fromPage());
        // A reversed range shrinks to its first page: 5 to 3 prints page 5.
        info.m_toPage = std::max(clamp(info.m_printer->toPage()), info.m_fromPage);
    }
    return TRUE;
}

void SetPrinterResolution(QPrinter& printer) {
    const QSizeF inches = printer.pageLayout().fullRect(QPageLayout::Inch).size();
    // The lower limit of one inch keeps the divisor away from zero.
    const double longest = std::max({inches.width(), inches.height(), 1.0});
    // The longer side decides: 11 inches would allow 2978 dots per inch and is held to 600, while
    // 60 inches gives 546.
    const int fits = static_cast<int>(std::floor(kDeviceRange / longest));
    printer.setResolution(std::clamp(fits, 1, kPrinterDotsPerInch));
}

bool PrintPages(CPrintableView& view, CDC& dc, CPrintInfo& info,
                const std::function<bool(UINT page)>& startPage,
                const std::function<bool(UINT page)>& afterPage) {
    info.m_bContinuePrinting = TRUE;
    view.OnBeginPrinting(dc, info);
    bool completed = true;
    // Both ends are included; a range whose end lies before its start prints nothing and still
    // counts as completed.
    for (UINT page = info.m_fromPage; page <= info.m_toPage; ++page) {
        if (startPage && !startPage(page)) {
            completed = false;
            break;
        }
        info.m_nCurPage = page;
        // Back to back: nothing may see the view's page area while it maps the page.
        view.OnPrepareDC(dc, &info);
        view.OnPrint(dc, info);
        // The view can end the job by clearing m_bContinuePrinting in one of its callbacks. That
        // gives false even after the last page.
        if (!info.m_bContinuePrinting || (afterPage && !afterPage(page))) {
            completed = false;
            break;
        }
    }
    // Reached by the early exits as well, so each OnBeginPrinting gets its OnEndPrinting.
    view.OnEndPrinting(dc, info);
    return completed;
}

bool PrintPages(CPrintableView& view, QPrinter& printer, CPrintInfo& info,
                const std::function<bool(UINT page)>& afterPage) {
    CQtDC dc(static_cast<QPaintDevice&>(printer), true);
    // Tested before the view is called, so a printer that did not open sees neither
    // OnBeginPrinting nor OnEndPrinting.
    if (!dc.IsReady())
        return false;
    // The painter starts on a fresh sheet, so newPage is skipped for the first page: for pages 3
    // to 5 it runs before 4 and 5. A newPage that fails ends the job.
    const UINT first = info.m_fromPage;
    return PrintPages(
        view, dc, info, [&](UINT page) { return page == first || printer.newPage(); }, afterPage);
}

namespace {
// Not owned: whoever sets it must keep the printer alive until it is replaced or set to null.
QPrinter* SharedPrinter = nullptr;
} // namespace

void SetJobPrinter(QPrinter* printer) {
    SharedPrinter = printer;
}

QPrinter* JobPrinter() {
    return SharedPrinter;
}

void FilePrint(CPrintableView& view, QWidget* parent) {
    QPrinter own(QPrinter::HighResolution);
    QPrinter& printer = SharedPrinter ? *SharedPrinter : own;
    CPrintInfo info;
    info.m_printer = &printer;
    info.m_parent = parent;
    if (!view.OnPreparePrinting(info))
        return;
    // Follows the dialog, where the user may have changed the printer or paper, and precedes
    // painting, because Qt expects the resolution to be set before a painter starts.
    SetPrinterResolution(printer);
    // Both ends count: pages 3 to 5 make 3 steps. The progress value counts finished pages, not
    // page numbers.
    const int pages = static_cast<int>(info.m_toPage - info.m_fromPage + 1);
    QProgressDialog progress(QStringLiteral("Printing..."), QStringLiteral("Cancel"), 0, pages,
                             parent);
    progress.setWindowModality(Qt::WindowModal);
    int done = 0;
    const bool printed = PrintPages(view, printer, info, [&](UINT) {
        // For a window-modal progress dialog setValue also processes events, which lets a click on
        // Cancel show up in wasCanceled on the next line.
        progress.setValue(++done);
        return !progress.wasCanceled();
    });
    // A cancelled job ends without a message; a device that did not open, a failed newPage or a
    // stop by the view is reported.
    if (!printed && !progress.wasCanceled())
        ShowMessageBox("The document could not be printed.", MB_OK | MB_ICONEXCLAMATION);
    if (!printed)
        printer.abort();
}

void FilePrintPreview(CPrintableView& view, QWidget* parent) {
    QPrinter own(QPrinter::HighResolution);
    QPrinter& printer = SharedPrinter ? *SharedPrinter : own;
    CPrintInfo info;
    info.m_printer = &printer;
    info.m_parent = parent;
    // Set before the view prepares the job, so that DoPreparePrinting returns without showing the
    // print dialog.
    info.m_bPreview = TRUE;
    if (!view.OnPreparePrinting(info))
        return;
    SetPrinterResolution(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    if (info.m_nNumPreviewPages > 1) {
        // Two pages side by side: the dialog's own action, so its tool bar shows it too.
        if (auto* facing = dialog.findChild<QAction*>(QStringLiteral("facingModeAction")))
            facing->trigger();
        else if (auto* pages = dialog.findChild<QPrintPreviewWidget*>())
            pages->setViewMode(QPrintPreviewWidget::FacingPagesView);
    }
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&view, &info](QPrinter* preview) {
                         // Each request works on a fresh copy, because the loop changes the
                         // current page and the continue flag, and the next repaint must start
                         // from the prepared state.
                         CPrintInfo pass = info;
                         pass.m_printer = preview;
                         PrintPages(view, *preview, pass);
                     });
    // Blocks until the preview closes, which keeps info and the printer alive for the lambda that
    // refers to them.
    dialog.exec();
}
