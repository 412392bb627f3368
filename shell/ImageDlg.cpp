/*
 * Shows the files of one directory as preview cells between arrow buttons and lets a modeless file
 * dialog steer them. The dialog's signals go to the shared model, which decides whether the strip
 * is listed again; the browser then fills the model and repaints. Mouse presses and releases go to
 * the model as well, and a release may start a placement through the host. The host is also told
 * when the file dialog opens or ends, so that it holds no pointer to a dialog that is gone.
 * Closing runs once, saves the directories and notifies the host last.
 */
#include "shell/ImageDlg.h"

#include "platform/DC.h"
#include "platform/Diagnostics.h"
#include "platform/Messages.h"
#include "platform/Resources.h"
#include "platform/SystemMetrics.h"
#include "platform/WaitCursor.h"
#include "platform/qt/QtDC.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScreen>

namespace {

using Mode = CImageDlgModel::Mode;

QColor Colour(int index) {
    const COLORREF c = GetSysColor(index);
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// A RECT's right and bottom lie outside it, while a QRect's corner points lie inside, hence the
// minus one: left 0 and right 10 become pixels 0 to 9, still ten wide.
QRect ToQRect(const RECT& r) {
    return QRect(QPoint(r.left, r.top), QPoint(r.right - 1, r.bottom - 1));
}

// A bitmap that is absent or cannot be decoded gives a null image; DrawButton then draws the
// button without an arrow.
QImage LoadGlyphs(WORD id) {
    const auto bytes = FindResourceBytes(RT_BITMAP, id);
    QImage glyphs;
    if (!bytes || !glyphs.loadFromData(bytes->data(), static_cast<int>(bytes->size())))
        return {};
    return glyphs.convertToFormat(QImage::Format_RGB32);
}

// A frame one pixel wide: topLeft along the top and left, bottomRight along the others.
void Frame(QPainter& painter, const QRect& r, const QColor& topLeft, const QColor& bottomRight) {
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

// Keeps the model's order, so that an index from FileTypeIndex also picks the right text in this
// list.
QStringList FileTypeTexts(const CImageDlgModel& model) {
    QStringList texts;
    for (const CImageDlgModel::FileType& type : model.FileTypes())
        texts << QString::fromStdString(type.text);
    return texts;
}

std::filesystem::path ToPath(const QString& text) {
    return std::filesystem::path(text.toStdString());
}

} // namespace

// QDir splits the pattern at semicolons, or at spaces when it has none, so "*.bmp;*.dib" lists
// both kinds.
std::vector<std::string> ListImageFiles(const std::filesystem::path& directory,
                                        const std::string& pattern) {
    // Without QDir::System no FIFO, socket or device is listed; name filters match without
    // case unless asked to.
    QDir dir(QString::fromStdString(directory.string()), QString::fromStdString(pattern),
             QDir::Name | QDir::IgnoreCase, QDir::Files | QDir::Readable);
    std::vector<std::string> names;
    const QStringList entries = dir.entryList();
    names.reserve(static_cast<std::size_t>(entries.size()));
    for (const QString& entry : entries)
        names.push_back(entry.toStdString());
    return names;
}

// --- CImageFileDialog ---------------------------------------------------------------------------

CImageFileDialog::CImageFileDialog(CImageDlg& browser) : QFileDialog(&browser), m_browser(browser) {
    setWindowFlag(Qt::Dialog);
    // Qt's own dialog is built from widgets, which is what lets the file-name field be found below
    // and typed into.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setOption(QFileDialog::ReadOnly, true);
    setWindowModality(Qt::NonModal);
    setFileMode(QFileDialog::ExistingFile);
    // The dialog deletes itself once closed; the browser holds it in a QPointer, which then turns
    // null.
    setAttribute(Qt::WA_DeleteOnClose);
    // Connected before the set-up below, so signals raised by that set-up do arrive; the handlers
    // drop them until m_settingUp is cleared as the last step.
    connect(this, &QFileDialog::directoryEntered, this, &CImageFileDialog::OnDirectoryEntered);
    connect(this, &QFileDialog::filterSelected, this, &CImageFileDialog::OnFilterSelected);
    connect(this, &QFileDialog::currentChanged, this, &CImageFileDialog::OnCurrentChanged);
    CImageDlgModel& model = browser.Model();
    const std::string initial = model.InitialFileName();
    const QStringList filters = FileTypeTexts(model);
    setNameFilters(filters);
    setDefaultSuffix(model.IsPictureMode() ? "bmp" : "wav");
    std::filesystem::path directory = model.CurrentPair().directory;
    if (directory.empty())
        directory = std::filesystem::current_path();
    setDirectory(QString::fromStdString(directory.string()));
    // A pattern that belongs to no file type gives a negative index, and the filter chosen by
    // setNameFilters stays.
    if (const int type = model.FileTypeIndex(model.CurrentPair().pattern); type >= 0)
        selectNameFilter(filters[type]);
    // This is the object name Qt gives its own field. When no such child is found the pointer
    // stays null, which accept and ForwardChar check for.
    m_fileName = findChild<QLineEdit*>("fileNameEdit");
    if (m_fileName)
        m_fileName->setText(QString::fromStdString(initial));
    m_settingUp = false;
}

bool CImageFileDialog::IsSettingUp() const {
    if (m_settingUp)
        TRACE("CImageFileDialog: a notification of its own set-up, ignored\n");
    return m_settingUp;
}

void CImageFileDialog::OnDirectoryEntered(const QString& directory) {
    if (IsSettingUp())
        return;
    CImageDlgModel& model = m_browser.Model();
    const std::filesystem::path path = ToPath(directory);
    // The listing is made before the model is asked, because its answer depends on the number of
    // files found. The same names then fill the strip, so the directory is read only once.
    const std::vector<std::string> names = ListImageFiles(path, model.CurrentPair().pattern);
    if (model.DirectoryChangeRefills(static_cast<int>(names.size()), path))
        m_browser.FillFromList(names, path);
}

void CImageFileDialog::OnFilterSelected(const QString& filter) {
    if (IsSettingUp())
        return;
    CImageDlgModel& model = m_browser.Model();
    // The strip is listed again only when the model reports a changed pattern, and from the
    // directory the dialog shows at that moment.
    if (model.ChangeFileType(CImageDlgModel::PatternOfType(filter.toStdString())))
        m_browser.RefillFrom(ToPath(directory().absolutePath()), model.CurrentPair().pattern);
}

void CImageFileDialog::OnCurrentChanged(const QString& path) {
    if (IsSettingUp())
        return;
    const std::filesystem::path file = ToPath(path);
    // A path that is empty or ends in a separator has no file name and leaves the strip where it
    // stands.
    if (file.has_filename()) {
        m_browser.Model().ScrollToFile(file.filename().string());
        m_browser.update();
    }
}

// The model sorts the typed text into four cases. Returning without done() or the base class keeps
// the dialog open, as Nothing does.
void CImageFileDialog::accept() {
    CImageDlgModel& model = m_browser.Model();
    const std::string typed = m_fileName ? m_fileName->text().toStdString() : std::string();
    const ImageSettingWriter write = m_browser.Writer();
    switch (model.Ok(typed, write)) {
    case CImageDlgModel::OkAction::Nothing:
        return;
    case CImageDlgModel::OkAction::ListPattern: {
        std::string pattern(typed);
        // Leading blanks are dropped so that the filter starts with the pattern itself: "  *.bmp"
        // becomes "*.bmp". For a text of blanks alone the search gives npos, and everything is
        // erased.
        pattern.erase(0, pattern.find_first_not_of(' '));
        setNameFilter(QString::fromStdString(pattern));
        m_browser.RefillFrom(model.CurrentPair().directory, pattern);
        // Asked only after the refill, since the model judges the pattern by what was listed. On
        // false the dialog stays open and the regular file types replace the typed filter.
        if (model.AfterPatternListed(write)) {
            done(QDialog::Accepted);
            return;
        }
        const int type = model.FileTypeIndex(model.CurrentPair().pattern);
        const QStringList filters = FileTypeTexts(model);
        setNameFilters(filters);
        if (type >= 0)
            selectNameFilter(filters[type]);
        return;
    }
    case CImageDlgModel::OkAction::End:
        done(QDialog::Accepted);
        return;
    case CImageDlgModel::OkAction::DefaultOk:
        // Qt's own handling applies here: a directory is entered rather than accepted, and with
        // ExistingFile a name that does not exist is refused with a message.
        QFileDialog::accept();
        return;
    }
}

BOOL CImageFileDialog::ForwardChar(UINT, UINT character) {
    if (!m_fileName)
        return FALSE;
    // The line edit recognises Backspace and Return by their key code, whereas an ordinary
    // character is inserted from the event's text, so its key may stay unknown.
    Qt::Key key = Qt::Key_unknown;
    QString text(QChar(static_cast<char16_t>(character)));
    if (character == '\b')
        key = Qt::Key_Backspace;
    else if (character == '\r')
        key = Qt::Key_Return;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    // sendEvent delivers at once, so the events can live on the stack. It also means that a Return
    // can run accept() before this call comes back.
    QCoreApplication::sendEvent(m_fileName, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(m_fileName, &release);
    return TRUE;
}

// --- CImageDlg ----------------------------------------------------------------------------------

CImageDlg::CImageDlg(CImageDlgHost& host, const ImageDlgMetrics& metrics)
    : m_host(host), m_model(metrics) {}

// An open file dialog is deleted here rather than left to the base class, which deletes child
// widgets only after this class's members, the model among them, are gone. The host drops its
// pointer first.
CImageDlg::~CImageDlg() {
    if (m_fileDialog) {
        m_host.SetImageFileDialog(nullptr);
        delete m_fileDialog;
    }
}

BOOL CImageDlg::Create(QWidget* parent, QWidget* anchor) {
    setParent(parent, Qt::Tool);
    // Closing only hides the window; its deletion is left to the host, which hears of the closing
    // through OnImageDlgClosed.
    setAttribute(Qt::WA_DeleteOnClose, false);
    m_stepGlyphs = LoadGlyphs(kStepBitmap);
    m_pageGlyphs = LoadGlyphs(kPageBitmap);

    // The initialisation.
    m_keepAspect = new QCheckBox("&Keep aspect ratio", this);
    m_keepAspect->setChecked(true);
    m_imageButton = new QPushButton("&Image...", this);
    m_soundButton = new QPushButton("&Sound...", this);
    m_closeButton = new QPushButton("&Close", this);
    // The controls are reached with Tab but take no focus from a mouse click.
    for (QWidget* control :
         std::initializer_list<QWidget*>{m_keepAspect, m_imageButton, m_soundButton, m_closeButton})
        control->setFocusPolicy(Qt::TabFocus);
    // Connected after the box was checked, so that first change does not reach OnKeepAspect;
    // Initialise receives the state instead.
    connect(m_keepAspect, &QCheckBox::toggled, this, [this] { OnKeepAspect(); });
    connect(m_imageButton, &QPushButton::clicked, this, [this] { OnImage(); });
    connect(m_soundButton, &QPushButton::clicked, this, [this] { OnSound(); });
    connect(m_closeButton, &QPushButton::clicked, this, [this] { OnCloseBrowser(); });
    m_model.Initialise(m_keepAspect->isChecked());
    if (!m_model.HasCells())
        return FALSE;

    // The button row, 2 pixels above the bottom, after the arrow column.
    const int rowHeight = m_imageButton->sizeHint().height();
    // The strip, the row and two pixels above and below the row. With a strip of 100, a row of 24
    // and a check box 18 high, the client height is 128: buttons start at 102 and the check box at
    // 105, centred in the row.
    const int clientHeight = m_model.GetStripHeight() + rowHeight + 4;
    int x = m_model.GetArrowWidth();
    for (QWidget* control : std::initializer_list<QWidget*>{m_keepAspect, m_imageButton,
                                                            m_soundButton, m_closeButton}) {
        const QSize size = control->sizeHint();
        control->setGeometry(x, clientHeight - 2 - size.height() - (rowHeight - size.height()) / 2,
                             size.width(), size.height());
        x += size.width() + 2;
    }
    // The size must be fixed before the placement below, which uses width() and height().
    setFixedSize(std::max(m_model.GetStripWidth(), x), clientHeight);

    // At the anchor: left edges together, the bottom at the anchor's top, on the screen.
    QWidget* at = anchor ? anchor : parent;
    QPoint topLeft;
    if (at) {
        const QRect outer = at->frameGeometry();
        // A child's frameGeometry is relative to its parent, so it serves as a screen position
        // only for a window; a child has its own origin mapped instead.
        const QPoint origin = at->isWindow() ? outer.topLeft() : at->mapToGlobal(QPoint(0, 0));
        topLeft = QPoint(origin.x(), origin.y() - height());
    }
    if (const QScreen* screen = at ? at->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        // On a screen with x from 0 to 1023, a window 300 wide wanted at 900 moves to 723. One
        // wider than the screen starts at the left edge, so its first controls stay visible.
        if (topLeft.x() + width() > area.right())
            topLeft.setX(std::max(area.left(), area.right() - width()));
        // A window that would rise above the screen is pushed down, even where it then covers the
        // anchor.
        if (topLeft.y() < area.top())
            topLeft.setY(area.top());
    }
    move(topLeft);
    show();
    if (at)
        at->activateWindow();
    return TRUE;
}

void CImageDlg::FillFromList(const std::vector<std::string>& names,
                             const std::filesystem::path& directory) {
    m_model.FillFromList(names, directory);
    setWindowTitle(QString::fromStdString(directory.string()));
    update();
}

void CImageDlg::RefillFrom(const std::filesystem::path& directory, const std::string& pattern) {
    FillFromList(ListImageFiles(directory, pattern), directory);
}

ImageSettingWriter CImageDlg::Writer() {
    // The returned function refers to this browser, so it must not be kept longer than the browser
    // lives.
    return [this](WORD kind, const std::string& value) { m_host.WriteImageSetting(kind, value); };
}

BOOL CImageDlg::BrowsePictures() {
    return Browse(true);
}

BOOL CImageDlg::BrowseSounds() {
    return Browse(false);
}

BOOL CImageDlg::Browse(bool pictures) {
    // Must come before the dialog is made: its constructor asks the model for the initial name,
    // file types, suffix and directory.
    m_model.SetPictureMode(pictures);
    auto* dialog = new CImageFileDialog(*this);
    m_fileDialog = dialog;
    m_host.SetImageFileDialog(dialog);
    connect(dialog, &QDialog::finished, this, [this, dialog] {
        // Only the dialog still current may clear the pointers; one that finishes after a newer
        // one was opened must not unhook its successor.
        if (m_fileDialog == dialog) {
            m_fileDialog = nullptr;
            m_host.SetImageFileDialog(nullptr);
        }
    });
    // Below the browser, so that the strip it steers stays in sight.
    dialog->adjustSize();
    QPoint at = frameGeometry().bottomLeft() + QPoint(0, 4);
    if (const QScreen* shown = screen()) {
        const QRect area = shown->availableGeometry();
        // Moves the dialog up when there is no room below: with a screen area from 0 to 767 and a
        // dialog 400 high, a wanted top of 500 becomes 367. The inner maximum keeps the top edge
        // visible when the dialog is taller than the area.
        at.setY(std::min(at.y(), std::max(area.top(), area.bottom() - dialog->height())));
    }
    dialog->move(at);
    dialog->show();
    return 1;
}

// fileName keeps its old content when nothing is picked. The pointer must not be kept past
// SaveDirectories, which deletes the cells.
CImage* CImageDlg::GetSelectedFile(CString* fileName) {
    std::string name;
    CImage* picked = m_model.GetSelectedFile(&name);
    if (picked && fileName)
        *fileName = CString(name);
    return picked;
}

void CImageDlg::SaveDirectories() {
    m_model.SaveDirectories(Writer());
    update();
}

LRESULT CImageDlg::OnQueryNewPalette() {
    return 0;
}

void CImageDlg::OnPaletteChanged(bool) {}

void CImageDlg::OnKeepAspect() {
    m_model.SetKeepAspect(m_keepAspect->isChecked());
}

void CImageDlg::OnImage() {
    // The buttons do nothing while a file dialog is open, so its mode cannot change under it.
    if (m_fileDialog)
        return;
    m_host.SetImagePlacement(0);
    BrowsePictures();
}

void CImageDlg::OnSound() {
    if (m_fileDialog)
        return;
    m_host.SetImagePlacement(0);
    BrowseSounds();
}

void CImageDlg::OnCloseBrowser() {
    // The Close button, Escape and the window's close event all lead here, and more than one can
    // come for the same window; the flag lets the saving and the notice to the host happen once.
    if (m_closed)
        return;
    m_closed = true;
    m_host.SetImagePlacement(0);
    m_stepGlyphs = QImage();
    m_pageGlyphs = QImage();
    SaveDirectories();
    // The host lets go of the dialog before it closes. Closing also emits finished, whose handler
    // clears m_fileDialog and passes null to the host again.
    if (m_fileDialog) {
        m_host.SetImageFileDialog(nullptr);
        m_fileDialog->close();
    }
    hide();
    // Comes last, since the host takes it as leave to delete this object after the running handler
    // returns.
    m_host.OnImageDlgClosed();
}

void CImageDlg::closeEvent(QCloseEvent* event) {
    OnCloseBrowser();
    event->accept();
}

void CImageDlg::keyPressEvent(QKeyEvent* event) {
    // A plain QWidget, unlike a QDialog, does not close on Escape by itself.
    if (event->key() == Qt::Key_Escape) {
        OnCloseBrowser();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CImageDlg::FocusFileDialog() {
    if (m_fileDialog) {
        m_fileDialog->activateWindow();
        m_fileDialog->raise();
    }
}

// --- The mouse ----------------------------------------------------------------------------------

void CImageDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // With the grab the release arrives here even when the button goes up outside the window;
    // mouseReleaseEvent gives the mouse back.
    grabMouse();
    const QPoint at = event->position().toPoint();
    m_model.Press(POINT{SaturateToShort(at.x()), SaturateToShort(at.y())});
    update();
    FocusFileDialog();
}

void CImageDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    releaseMouse();
    // The model must see the release in either case, to end the press. With a file dialog open no
    // placement starts, whatever the answer: the focus returns to that dialog instead.
    const bool place = m_model.Release(m_fileDialog != nullptr);
    update();
    if (m_fileDialog) {
        FocusFileDialog();
        return;
    }
    m_host.FocusMainWindow();
    if (place)
        m_host.SetImagePlacement(1);
}

// Qt sends this event in place of the second press, but the release after it still reaches
// mouseReleaseEvent.
void CImageDlg::mouseDoubleClickEvent(QMouseEvent*) {
    // The second press of a double click presses nothing.
    FocusFileDialog();
}

// --- Painting -----------------------------------------------------------------------------------

void CImageDlg::DrawButton(QPainter& painter, Mode button, const QImage& glyphs) {
    const QRect r = ToQRect(m_model.ButtonRect(button));
    const bool pressed = m_model.GetMode() == button;
    painter.fillRect(r, Colour(COLOR_BTNFACE));
    if (pressed)
        Frame(painter, r, Colour(COLOR_BTNSHADOW), Colour(COLOR_BTNHIGHLIGHT));
    else
        Frame(painter, r, Colour(COLOR_BTNHIGHLIGHT), Colour(COLOR_BTNSHADOW));
    if (glyphs.isNull())
        return;
    // The left or right half, black drawn and white left as it was.
    const bool right = button == Mode::StepRight || button == Mode::PageRight;
    // One bitmap holds both arrows side by side: at 32 pixels wide, the left one takes columns 0
    // to 15 and the right one 16 to 31.
    const int glyphWidth = glyphs.width() / 2;
    const int sourceX = right ? glyphWidth : 0;
    int x = r.left() + (r.width() - glyphWidth) / 2;
    int y = r.top() + (r.height() - glyphs.height()) / 2;
    // The glyph moves with the sunken frame: a half 16 wide in a button 20 wide starts 2 pixels
    // in, and 4 when pressed.
    if (pressed) {
        x += 2;
        y += 2;
    }
    painter.setPen(Qt::black);
    for (int row = 0; row < glyphs.height(); ++row)
        for (int column = 0; column < glyphWidth; ++column)
            if (qGray(glyphs.pixel(sourceX + column, row)) < 128)
                painter.drawPoint(x + column, y + row);
}

QImage CImageDlg::RenderStrip() {
    QImage image(m_model.GetStripWidth(), m_model.GetStripHeight(), QImage::Format_RGB32);
    image.fill(palette().color(QPalette::Window));
    // Cells whose picture can be drawn are only noted in the first pass and drawn in a second one.
    std::vector<int> pictures;
    {
        // The braces end this painter before CQtDC is set up on the same image, because Qt allows
        // one active painter per paint device.
        QPainter painter(&image);
        painter.setFont(font());
        for (int i = 0; i < CImageDlgModel::kCellCount; ++i) {
            for (const RECT& area : {m_model.NameBand(i), m_model.PictureArea(i)}) {
                const QRect r = ToQRect(area).adjusted(1, 1, -1, -1);
                painter.fillRect(r, Colour(COLOR_BTNFACE));
                Frame(painter, r, Colour(COLOR_BTNSHADOW), Colour(COLOR_BTNHIGHLIGHT));
            }
        }
        DrawButton(painter, Mode::PageLeft, m_pageGlyphs);
        DrawButton(painter, Mode::StepLeft, m_stepGlyphs);
        DrawButton(painter, Mode::PageRight, m_pageGlyphs);
        DrawButton(painter, Mode::StepRight, m_stepGlyphs);
        painter.setPen(Qt::black);
        for (int i = 0; i < CImageDlgModel::kCellCount; ++i) {
            const QRect band = ToQRect(m_model.NameBand(i)).adjusted(2, 1, -2, -1);
            if (const std::string* name = m_model.CellName(i))
                painter.drawText(band, Qt::AlignCenter | Qt::TextSingleLine,
                                 painter.fontMetrics().elidedText(QString::fromStdString(*name),
                                                                  Qt::ElideMiddle, band.width()));
            // A repaint can follow SaveDirectories, when the cells are already deleted, so they
            // are asked for only while they exist.
            const CDIB* picture = m_model.HasCells() ? m_model.Cell(i).GetPicture() : nullptr;
            // A cell needs both a name and a complete picture; one lacking either shows the text
            // below, an empty cell included.
            if (m_model.CellName(i) && picture && picture->IsComplete()) {
                pictures.push_back(i);
                continue;
            }
            const QRect area = ToQRect(m_model.PictureArea(i)).adjusted(2, 2, -2, -2);
            painter.drawText(area, Qt::AlignCenter | Qt::TextWordWrap, "not image format");
        }
    }
    if (!pictures.empty()) {
        CQtDC dc(image);
        for (const int i : pictures) {
            const RECT area = m_model.PictureArea(i);
            // Two pixels on each side keep the picture clear of the outer gap and the one-pixel
            // frame: 10 to 110 becomes 12 to 108.
            const RECT inner{static_cast<std::int16_t>(area.left + 2),
                             static_cast<std::int16_t>(area.top + 2),
                             static_cast<std::int16_t>(area.right - 2),
                             static_cast<std::int16_t>(area.bottom - 2)};
            m_model.Cell(i).GetPicture()->Draw(&dc, &inner, TRUE);
        }
    }
    return image;
}

void CImageDlg::paintEvent(QPaintEvent*) {
    // The strip is composed off screen and copied in one go, so no half-drawn state is seen. The
    // row below it is left to the controls.
    const QImage strip = RenderStrip();
    QPainter painter(this);
    painter.drawImage(0, 0, strip);
}
