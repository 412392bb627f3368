/*
 * Lays out a fixed about box in a grid and paints the borders of its two text lines itself. The
 * constructor builds all the controls, which Qt deletes with the dialog, and paintEvent finds the
 * two texts again by the control ids set there.
 */
#include "shell/AboutDialog.h"

#include "platform/Resources.h"
#include "platform/qt/QtDC.h"
#include "shell/PenDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>

namespace {

constexpr WORD kIconType = 3;
constexpr WORD kIconId = 128;

// Gives a null pixmap when the resource is missing or does not decode as XPM, and the dialog then
// opens without a picture.
QPixmap ProgramIcon() {
    const auto bytes = FindResourceBytes(kIconType, kIconId);
    if (!bytes)
        return {};
    QImage image;
    image.loadFromData(bytes->data(), static_cast<int>(bytes->size()), "XPM");
    return QPixmap::fromImage(image);
}

} // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("About Tandrel");
    SetControlId(*this, IDD_ABOUT);
    auto* icon = new QLabel(this);
    SetControlId(*icon, IDC_ABOUT_ICON);
    icon->setPixmap(ProgramIcon());
    auto* product = new QLabel("Tandrel, version 1.0", this);
    SetControlId(*product, IDC_ABOUT_PRODUCT);
    auto* second = new QLabel("Pen and network notes and whiteboard", this);
    SetControlId(*second, IDC_ABOUT_SECOND);
    // Static 176 is empty: the frame has no caption.
    m_frame = new EtchedFrameStatic(this, IDC_ABOUT_FRAME);
    m_frame->SetCaption("", true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 16, 16, 12);
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(10);
    // The frame spans both rows and all three columns, and the icon, texts and button are put into
    // the same cells, so the frame grows with them.
    grid->addWidget(m_frame, 0, 0, 2, 3);
    grid->addWidget(icon, 0, 0, 2, 1, Qt::AlignCenter);
    grid->addWidget(product, 0, 1);
    grid->addWidget(second, 1, 1);
    grid->addWidget(buttons, 0, 2, 2, 1, Qt::AlignCenter);
}

void AboutDialog::paintEvent(QPaintEvent* event) {
    // The base class paints first; the borders would otherwise be covered by whatever it draws.
    QDialog::paintEvent(event);
    CQtDC dc(static_cast<QPaintDevice&>(*this), false);
    DrawControlBorder(*this, dc, IDC_ABOUT_PRODUCT, true);
    DrawControlBorder(*this, dc, IDC_ABOUT_SECOND, true);
}
