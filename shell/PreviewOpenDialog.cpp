/*
 * Adds a column to Qt's file dialog that loads the selected file into a private document and pages
 * through it. A selection runs through OnSelectionChange and LoadPreview to ShowPage, which sets
 * the visible area in the mapper that PreviewWnd::Render draws with; Prev and Next enter at
 * ShowPage. An empty m_previewedPath means that nothing is previewed, even though the document
 * object may still exist. Loading and drawing touch the global current document and page metrics,
 * so both are wrapped in guards that put the old state back.
 */
#include "shell/PreviewOpenDialog.h"

#include "document/AppServices.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "platform/DC.h"
#include "platform/GdiObjects.h"
#include "platform/Resources.h"
#include "platform/qt/QtDC.h"
#include "shell/PenDialog.h"

#include <QBitmap>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr COLORREF kWindowColour = RGB(255, 255, 255);
constexpr WORD kBitmapType = 2;

// Gives a null image when the resource is missing or cannot be decoded. Its width is then 0, so
// the page area starts at the left edge and Render skips the strip.
QImage LoadBinding() {
    const auto bytes = FindResourceBytes(kBitmapType, IDB_BINDING);
    QImage image;
    if (bytes)
        image.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "XPM");
    if (image.isNull())
        return image;
    // Needed before setPixel: in an indexed image the value would be a palette index, while in
    // ARGB32 the value 0 is a fully transparent pixel.
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == 0xFFFFFF)
                image.setPixel(x, y, 0); // white leaves the background
    return image;
}

// "<label> : mm/dd/yyyy."
std::string DateText(const char* label, std::time_t time) {
    // The date is in local time. tm_mon counts from 0 and tm_year from 1900, so month 0 of year
    // 124 prints as 01 and 2024. A time that cannot be converted gives an empty text.
    std::tm parts{};
    if (!localtime_r(&time, &parts))
        return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s : %.2d/%.2d/%d.", label, parts.tm_mon + 1, parts.tm_mday,
                  parts.tm_year + 1900);
    return text;
}

// Whatever is current when it is made is current again when it goes, also when that is no
// document: making and loading the preview document makes it current on the way.
class KeepCurrentDocument {
public:
    // Saves the pointer and a copy of the metrics. The document is not owned and must outlive the
    // guard.
    KeepCurrentDocument() : m_document(CurrentDocument), m_metrics(PageMetrics) {}
    ~KeepCurrentDocument() {
        // The cast fails for null and for other document types; those get the saved pointer and
        // metrics back directly, while a CVornDoc is reinstated through its own MakeCurrent.
        if (auto* document = dynamic_cast<CVornDoc*>(m_document)) {
            document->MakeCurrent();
            return;
        }
        CurrentDocument = m_document;
        PageMetrics = m_metrics;
    }
    // A copy would restore the same state a second time, at a moment of its own.
    KeepCurrentDocument(const KeepCurrentDocument&) = delete;
    KeepCurrentDocument& operator=(const KeepCurrentDocument&) = delete;

private:
    CModelDocument* m_document;
    PageMetricsValues m_metrics;
};

// Saturates instead of wrapping: 40000 becomes 32767, where a bare cast would give -25536.
std::int16_t Short(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

// --- PreviewWnd -------------------------------------------------------------------------------

PreviewWnd::PreviewWnd(PreviewOpenDialog& dialog, QWidget* parent)
    : QWidget(parent), m_dialog(dialog), m_binding(LoadBinding()) {
    SetControlId(*this, IDC_PREVIEW_WINDOW);
}

QImage PreviewWnd::Render() {
    // At least one pixel each way, because a QImage with a zero side is null and cannot be painted
    // on.
    QImage store(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    store.fill(QColor(255, 255, 255));
    if (!m_binding.isNull()) {
        // The painter's scope ends before the CQtDC below opens on the same image, since a paint
        // device takes one active painter at a time.
        QPainter painter(&store);
        // Successive copies overlap by one row: a strip 10 high is drawn at 0, 9, 18 and so on.
        // The lower limit of 1 keeps the loop moving when the strip is a single row high.
        const int step = std::max(m_binding.height() - 1, 1);
        for (int y = 0; y < store.height(); y += step)
            painter.drawImage(0, y, m_binding);
    }
    // The document outlives a cleared selection or a failed load, so the path is tested as well;
    // without a path the result is the strip on white.
    CVornDoc* document = m_dialog.GetPreviewDocument();
    if (m_dialog.GetPreviewedPath().empty() || !document)
        return store;
    // The preview document is current only while it draws.
    ScopedCurrentDocument current(document);
    CQtDC dc(store);
    dc.SetBkMode(TRANSPARENT);
    dc.SetBkColor(kWindowColour);
    document->DrawPreview(dc, m_mapper);
    return store;
}

void PreviewWnd::paintEvent(QPaintEvent*) {
    // The image is finished before a painter opens on the window, so the page appears in one step.
    const QImage image = Render();
    QPainter(this).drawImage(0, 0, image);
}

// --- PreviewInfoArea --------------------------------------------------------------------------

PreviewInfoArea::PreviewInfoArea(PreviewOpenDialog& dialog, QWidget* parent)
    : QWidget(parent), m_dialog(dialog) {}

void PreviewInfoArea::paintEvent(QPaintEvent*) {
    {
        // The block ends this dc before the QPainter below starts on the same widget.
        CQtDC dc(static_cast<QPaintDevice&>(*this), false);
        CPen shadow(PS_SOLID, 1, RGB(128, 128, 128));
        CPen white(PS_SOLID, 1, RGB(255, 255, 255));
        const int right = width() - 1;
        const int bottom = height() - 1;
        // Grey runs up the left side and along the top, then white down the right side and back
        // along the bottom, which gives the sunken look.
        CPen* previous = dc.SelectObject(&shadow);
        dc.MoveTo(0, bottom);
        dc.LineTo(0, 0);
        dc.LineTo(right, 0);
        dc.SelectObject(&white);
        dc.LineTo(right, bottom);
        dc.LineTo(0, bottom);
        // The pens are declared after dc and are destroyed before it, so the earlier pen is
        // selected back first.
        dc.SelectObject(previous);
    }
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    const QFontMetrics metrics(font());
    const int line = metrics.height();
    const QRect inside = rect().adjusted(4, 4, -4, -4);
    // drawText at a point takes the baseline, hence the ascent. The page line further down is laid
    // out in a rectangle and uses its top edge instead.
    painter.drawText(inside.left(), inside.top() + metrics.ascent(),
                     QString::fromStdString(m_dialog.GetCreationText()));
    painter.drawText(inside.left(), inside.top() + line + metrics.ascent(),
                     QString::fromStdString(m_dialog.GetModificationText()));
    if (m_dialog.GetPageCount() > 0)
        painter.drawText(QRect(inside.left(), inside.top() + 2 * line, inside.width(), line),
                         Qt::AlignHCenter, QString::fromStdString(m_dialog.PageLine()));
}

// --- PreviewOpenDialog ------------------------------------------------------------------------

PreviewOpenDialog::PreviewOpenDialog(QWidget* parent, int documentCount)
    : QFileDialog(parent), m_documentCount(documentCount) {
    // A native dialog has no Qt child widgets or layout, and both the findChild and the grid
    // insertion below depend on them.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(QFileDialog::ExistingFile);
    setNameFilters({"Document Files (*.qvx *.QVX)", "All Files (*)"});
    setDefaultSuffix("qvx");
    setWindowTitle("Open");
    // Looks the field up by the object name Qt gives it; the result is null if no child has that
    // name.
    m_fileName = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));

    auto* side = new QWidget(this);
    auto* column = new QVBoxLayout(side);
    column->setContentsMargins(4, 4, 4, 4);
    m_preview = new PreviewWnd(*this, side);
    m_preview->setFixedSize(186, 220); // a letter page across the window beside the strip
    m_prev = new QPushButton("<< &Prev", side);
    SetControlId(*m_prev, IDC_PREVIEW_PREV);
    m_next = new QPushButton("&Next >>", side);
    SetControlId(*m_next, IDC_PREVIEW_NEXT);
    for (QPushButton* button : {m_prev, m_next}) {
        // Without this, Enter in the dialog could press a paging button instead of opening the
        // file.
        button->setAutoDefault(false);
        button->setEnabled(false);
    }
    connect(m_prev, &QPushButton::clicked, this, &PreviewOpenDialog::OnPrev);
    connect(m_next, &QPushButton::clicked, this, &PreviewOpenDialog::OnNext);
    m_info = new PreviewInfoArea(*this, side);
    // Three text lines plus room for the 4-pixel inset at top and bottom.
    m_info->setMinimumHeight(3 * fontMetrics().height() + 10);
    column->addWidget(m_preview, 0, Qt::AlignHCenter);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_prev);
    buttons->addWidget(m_next);
    column->addLayout(buttons);
    column->addWidget(m_info);
    column->addStretch();
    // columnCount is read before the insertion, so the column lands to the right of Qt's own and
    // spans all its rows.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(side, 0, grid->columnCount(), grid->rowCount(), 1);
    // Connected after the widgets are made, because LoadPreview uses them without null checks.
    connect(this, &QFileDialog::currentChanged, this, &PreviewOpenDialog::OnSelectionChange);
}

PreviewOpenDialog::~PreviewOpenDialog() {
    // Null when no selection ever led to a load, or when TakePreviewDocument gave the document
    // away.
    if (!m_previewDocument)
        return;
    AppServices().RemoveDocument(m_previewDocument.get());
    const KeepCurrentDocument current;
    m_previewDocument->DeleteContents();
    // Reset here rather than left to the member's destructor, so that the document is gone before
    // the guard restores the current one at the end of this body.
    m_previewDocument.reset();
}

bool PreviewOpenDialog::IsPreviewable(const char* path) {
    // stat follows symbolic links, so a link to a regular file passes; folders, pipes and an empty
    // path fail.
    struct stat status {};
    if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    // Opening is the actual test of read permission. O_NONBLOCK keeps it from waiting, and the
    // descriptor is closed at once.
    const int descriptor = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    ::close(descriptor);
    return true;
}

void PreviewOpenDialog::FileDateTexts(const char* path, std::string& created,
                                      std::string& modified) {
    // Cleared first, so a failed statx leaves both texts empty rather than showing those of the
    // previous file.
    created.clear();
    modified.clear();
    struct statx status {};
    if (::statx(AT_FDCWD, path, 0, STATX_MTIME | STATX_BTIME, &status) != 0)
        return;
    // stx_mask tells which of the requested times the file system supplied; one that was not
    // supplied leaves its text empty.
    if (status.stx_mask & STATX_BTIME)
        created = DateText("Created", status.stx_btime.tv_sec);
    if (status.stx_mask & STATX_MTIME)
        modified = DateText("Last modified", status.stx_mtime.tv_sec);
}

void PreviewOpenDialog::OnSelectionChange(const QString& path) {
    const std::string chosen = path.toLocal8Bit().toStdString();
    // A repeated signal for the same file does not load it again. Selecting a folder empties the
    // path, so going back to the file afterwards does reload it.
    if (chosen == m_previewedPath)
        return;
    m_previewedPath = IsPreviewable(chosen.c_str()) ? chosen : std::string();
    LoadPreview();
}

void PreviewOpenDialog::LoadPreview() {
    CAppServices& app = AppServices();
    const KeepCurrentDocument current; // the user's document stays current
    // One document object serves successive selections and is emptied before each load.
    if (m_previewDocument) {
        m_previewDocument->DeleteContents();
        app.RemoveDocument(m_previewDocument.get()); // by identity: others stay
    } else {
        m_previewDocument = std::make_unique<CVornDoc>();
        // The unique_ptr deletes the document, so the document's own auto-delete is switched off.
        m_previewDocument->m_bAutoDelete = FALSE;
        m_previewDocument->DeleteContents();
    }
    // The reset comes before the test for an empty path, so a cleared selection or a failed load
    // cannot leave an old page count, date or enabled button behind.
    m_pageCount = 0;
    m_extent = m_visible = EmptyLRect;
    m_creationText.clear();
    m_modificationText.clear();
    m_prev->setEnabled(false);
    m_next->setEnabled(false);
    m_preview->update();
    m_info->update();
    if (m_previewedPath.empty())
        return;
    {
        // On failure the path is cleared too. Render then shows an empty page, TakePreviewDocument
        // gives null, and selecting the same file again makes a new attempt.
        if (!m_previewDocument->OnOpenDocument(m_previewedPath.c_str())) {
            app.RemoveDocument(m_previewDocument.get());
            m_previewedPath.clear();
            m_info->update();
            return;
        }
        app.RemoveDocument(m_previewDocument.get()); // it joins the list when it is opened
        FileDateTexts(m_previewedPath.c_str(), m_creationText, m_modificationText);
        m_extent = m_previewDocument->GetExtent(FALSE);
    }
    const PageSetup& setup = m_previewDocument->GetPageSetup();
    m_pageHeight = setup.height;
    // A document without content is treated as one blank page of its set-up size.
    if (m_extent == EmptyLRect)
        m_extent = LRect{0, 0, setup.width, std::max<std::int32_t>(setup.height, 1)};
    const int bindingWidth = std::max(m_preview->BindingWidth(), 0);
    // The page area starts to the right of the binding strip. ShowPage uses the same width for its
    // proportions, so the two must change together.
    const RECT client{Short(bindingWidth), 0, Short(m_preview->width()),
                      Short(m_preview->height())};
    m_preview->Mapper().SetDeviceRect(client);
    // A partial last page counts; a page height of 0 shows one page and stays there.
    if (m_pageHeight <= 0) {
        m_pageCount = 1;
    } else {
        // Rounds up in 64 bits, where the sum cannot overflow: a bottom of 2500 with pages 1000
        // high gives 3499 / 1000 = 3 pages.
        const std::int64_t bottom = std::max<std::int64_t>(m_extent.bottom, 1);
        m_pageCount = static_cast<std::int32_t>(
            std::clamp<std::int64_t>((bottom + m_pageHeight - 1) / m_pageHeight, 1, INT32_MAX));
    }
    // Comes last, because the buttons and the page line depend on the extent, page height and page
    // count set above.
    ShowPage(1);
}

std::int32_t PreviewOpenDialog::PageHeight() const {
    return m_pageHeight;
}

// Needs a loaded document and page numbers from 1. The visible area is one page width wide, and
// its height follows the window's proportions so that both directions have the same scale: with a
// strip 16 wide, 170 by 220 pixels remain, and a page width of 850 gives 850 * 220 / 170 = 1100.
void PreviewOpenDialog::ShowPage(std::int32_t page) {
    const int clientWidth =
        std::max(m_preview->width() - std::max(m_preview->BindingWidth(), 0), 1);
    const std::int32_t width = m_previewDocument->GetPageSetup().width;
    const std::int64_t height =
        static_cast<std::int64_t>(width) * std::max(m_preview->height(), 1) / clientWidth;
    // Page 3 with pages 1000 high starts at 2000. The product is 64-bit, and both edges are capped
    // at INT32_MAX before they are narrowed.
    const std::int64_t top = std::int64_t{page - 1} * std::max(m_pageHeight, 0);
    m_visible = LRect{0, static_cast<std::int32_t>(std::min<std::int64_t>(top, INT32_MAX)), width,
                      static_cast<std::int32_t>(std::min<std::int64_t>(top + height, INT32_MAX))};
    m_preview->Mapper().SetLogicalRect(m_visible);
    UpdateButtons();
    // repaint draws at once, after the mapper and the buttons have their new state.
    m_preview->repaint();
    m_info->repaint();
}

void PreviewOpenDialog::UpdateButtons() {
    // With a page height of 0 or less there is a single page, so both buttons stay off.
    const bool previewed = !m_previewedPath.empty() && m_pageHeight > 0;
    m_prev->setEnabled(previewed && m_visible.top > m_extent.top && GetCurrentPage() > 1);
    // Next needs content below the visible area as well as a higher page number to go to.
    m_next->setEnabled(previewed && m_visible.bottom < m_extent.bottom &&
                       GetCurrentPage() < m_pageCount);
}

// The page is worked out from the top of the visible area and not stored: top 2000 with height
// 1000 is page 3. The two early returns cover the state without a preview and a division by zero.
std::int32_t PreviewOpenDialog::GetCurrentPage() const {
    if (m_pageCount <= 0)
        return 0;
    if (m_pageHeight <= 0)
        return 1;
    return m_visible.top / m_pageHeight + 1;
}

void PreviewOpenDialog::OnPrev() {
    if (m_previewedPath.empty() || m_pageCount <= 0)
        return;
    if (m_visible.top <= m_extent.top) {
        m_prev->setEnabled(false);
        return;
    }
    const std::int32_t page = std::max(GetCurrentPage() - 1, 1);
    // ShowPage also refreshes the buttons, so they are updated separately just when the page stays
    // the same.
    if (page != GetCurrentPage())
        ShowPage(page);
    else
        UpdateButtons();
}

void PreviewOpenDialog::OnNext() {
    if (m_previewedPath.empty() || m_pageCount <= 0)
        return;
    // Mirrors OnPrev: it stops once the bottom of the extent is visible, and the page number is
    // capped at the page count.
    if (m_visible.bottom >= m_extent.bottom) {
        m_next->setEnabled(false);
        return;
    }
    const std::int32_t page = std::min(GetCurrentPage() + 1, m_pageCount);
    if (page != GetCurrentPage())
        ShowPage(page);
    else
        UpdateButtons();
}

std::string PreviewOpenDialog::PageLine() const {
    return std::to_string(GetCurrentPage()) + " of " + std::to_string(m_pageCount) + " page(s)";
}

CVornDoc* PreviewOpenDialog::TakePreviewDocument() {
    // The object can exist without a loaded file; it then stays here and the destructor deletes
    // it.
    if (m_previewedPath.empty())
        return nullptr;
    // The caller now owns the document, which LoadPreview has already taken off the application's
    // list. The member becomes null, so the destructor leaves the document alone.
    return m_previewDocument.release();
}

BOOL PreviewOpenDialog::ForwardChar(UINT, UINT character) {
    return TypeInto(m_fileName, character);
}
