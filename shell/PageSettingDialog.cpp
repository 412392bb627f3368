/*
 * Builds the dialog's controls, carries a document's page values through them and draws and picks
 * the colour swatches by hand. LoadFromDocument turns thousandths into inches and fills the
 * controls, accept checks the typed lengths and copies them and the three checks into members, and
 * StoreToDocument writes from those members, not from the controls. The order is therefore load,
 * OK, store. The scheme is the exception: a click on a swatch changes m_scheme at once, without
 * waiting for OK.
 */
#include "shell/PageSettingDialog.h"

#include "document/BackgroundPageHeight.h"
#include "platform/DC.h"
#include "platform/GdiObjects.h"
#include "platform/SchemeBrushes.h"
#include "platform/SchemeColors.h"
#include "platform/qt/QtDC.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace {

// One length field: control id, label with its shortcut letter, and the limits in inches that
// accept passes to ExchangeFloat. A row's index also selects the entry in m_fields, m_inches and
// PageDialogValues::lengths, so rows can't be reordered on their own.
struct FieldRow {
    int id;
    const char* label;
    double low;
    double high;
};

// In the order of PageDialogValues::Length.
constexpr std::array<FieldRow, 10> kFields = {{
    {IDC_PAGE_HEIGHT, "&Height:", 0.1, 22},
    {IDC_PAGE_WIDTH, "&Width:", 0.1, 22},
    {IDC_MARGIN_TOP, "&Top:", 0, 22},
    {IDC_MARGIN_BOTTOM, "&Bottom:", 0, 22},
    {IDC_MARGIN_LEFT, "L&eft:", 0, 22},
    {IDC_MARGIN_RIGHT, "&Right:", 0, 22},
    {IDC_HEADER, "He&ader:", 0, 22},
    {IDC_FOOTER, "&Footer:", 0, 22},
    {IDC_LINE_SPACING, "Line &spacing:", 0.2, 2},
    {IDC_GUTTER, "&Gutter:", 0, 22},
}};

constexpr const char* kPaperNames[] = {
    "Letter",       "Letter Small", "Legal",       "A4",          "A4 Small",         "Note",
    "Envelope #10", "Envelope DL",  "Envelope C5", "Envelope B5", "Envelope Monarch", "Custom Size",
};

// Limits a coordinate to 16 bits, so that 40000 becomes 32767 instead of wrapping to a negative
// number.
std::int16_t Short(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

} // namespace

// The parent passed to each widget owns it; layouts made without one are owned once they are added
// to another layout.
PageSettingDialog::PageSettingDialog(QWidget* parent) : PenDialog(parent) {
    setWindowTitle("Page setting");
    SetControlId(*this, IDD_PAGE_SETTING);

    auto* sizes = new QGroupBox("Paper", this);
    auto* sizeGrid = new QGridLayout(sizes);
    m_paperSize = new QComboBox(sizes);
    SetControlId(*m_paperSize, IDC_PAPER_SIZE);
    auto* sizeLabel = new QLabel("Paper si&ze:", sizes);
    sizeLabel->setBuddy(m_paperSize);
    sizeGrid->addWidget(sizeLabel, 0, 0);
    sizeGrid->addWidget(m_paperSize, 0, 1, 1, 3);

    auto* margins = new QGroupBox("Margins", this);
    auto* marginGrid = new QGridLayout(margins);
    // The first two fields share row 1 of the paper grid, under the paper size. The other eight
    // fill the margin grid two to a row, each taking a label column and an edit column: i = 5
    // gives index 3, so row 1, label in column 2 and edit in column 3.
    for (std::size_t i = 0; i < kFields.size(); ++i) {
        const bool size = i < 2;
        QWidget* group = size ? sizes : margins;
        auto* field = new KeyboardTargetEdit(*this, kFields[i].id);
        field->setParent(group);
        auto* label = new QLabel(kFields[i].label, group);
        label->setBuddy(field);
        m_fields[i] = field;
        const int index = size ? static_cast<int>(i) : static_cast<int>(i) - 2;
        QGridLayout* grid = size ? sizeGrid : marginGrid;
        const int row = size ? 1 : index / 2;
        const int column = size ? index * 2 : (index % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(field, row, column + 1);
    }

    auto* orientation = new QGroupBox("Orientation", this);
    auto* orientationRow = new QHBoxLayout(orientation);
    m_portrait = new QRadioButton("&Portrait", orientation);
    SetControlId(*m_portrait, IDC_PORTRAIT);
    m_landscape = new QRadioButton("&Landscape", orientation);
    SetControlId(*m_landscape, IDC_LANDSCAPE);
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_portrait);
    buttons->addWidget(m_landscape);
    orientationRow->addLayout(buttons);
    m_sample = new PaperSampleStatic(orientation, IDC_PAPER_SAMPLE);
    m_sample->setFixedSize(48, 48);
    orientationRow->addWidget(m_sample);
    // clicked comes from the user and not from setChecked, so code that sets the buttons must also
    // set the sample, as LoadFromDocument does.
    connect(m_portrait, &QRadioButton::clicked, this, [this] { m_sample->SetPortrait(true); });
    connect(m_landscape, &QRadioButton::clicked, this, [this] { m_sample->SetPortrait(false); });

    auto* schemeLabel = new QLabel("Colour scheme:", this);
    m_strip = new QWidget(this); // marks where the swatches are drawn; draws nothing itself
    SetControlId(*m_strip, IDC_SCHEME_STRIP);
    // Lets presses over the strip through to the dialog, whose mousePressEvent does the picking.
    m_strip->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_strip->setFixedSize(161, 28);

    m_useAsDefault = new QCheckBox("&Use page settings as default", this);
    SetControlId(*m_useAsDefault, IDC_PAGE_DEFAULT);
    m_adjust = new QCheckBox("&Adjust page size to background", this);
    SetControlId(*m_adjust, IDC_ADJUST_TO_BACKGROUND);
    m_through = new QCheckBox("Use &background through doc.", this);
    SetControlId(*m_through, IDC_BACKGROUND_THROUGH);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &PageSettingDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &PageSettingDialog::reject);

    auto* schemeRow = new QHBoxLayout;
    schemeRow->addWidget(schemeLabel);
    schemeRow->addWidget(m_strip);
    schemeRow->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(sizes);
    layout->addWidget(margins);
    layout->addWidget(orientation);
    layout->addLayout(schemeRow);
    layout->addWidget(m_useAsDefault);
    layout->addWidget(m_adjust);
    layout->addWidget(m_through);
    layout->addWidget(box);

    m_portrait->setChecked(true);
    // Both picture checks stay disabled until LoadFromDocument is given a picture.
    m_adjust->setEnabled(false);
    m_through->setEnabled(false);
}

KeyboardTargetEdit* PageSettingDialog::Field(PageDialogValues::Length length) const {
    return m_fields[static_cast<std::size_t>(length)];
}

void PageSettingDialog::LoadFromDocument(const PageDialogValues& values) {
    for (std::size_t i = 0; i < m_fields.size(); ++i) {
        // 8500 thousandths are shown as 8.5 inches.
        m_inches[i] = static_cast<float>(values.lengths[i] * 0.001);
        m_fields[i]->setText(FloatText(m_inches[i]));
    }
    // Emptied first, so that loading a second time doesn't list the names twice.
    m_paperSize->clear();
    for (const char* name : kPaperNames)
        m_paperSize->addItem(name);
    m_paperSize->setCurrentIndex(0);
    m_portrait->setChecked(true);
    m_sample->SetPortrait(true);
    m_scheme = ClampScheme(values.colourScheme);
    m_sample->SetScheme(m_scheme);
    m_pictureWidth = values.pictureWidth;
    m_pictureHeight = values.pictureHeight;
    // Both sides must be positive; a zero or negative one counts as no picture.
    const bool picture = m_pictureWidth > 0 && m_pictureHeight > 0;
    m_adjust->setChecked(false);
    m_through->setChecked(false);
    m_adjust->setEnabled(picture);
    m_through->setEnabled(picture);
    // The swatches are painted by the dialog itself, so a new scheme needs a repaint of the
    // dialog.
    update();
}

void PageSettingDialog::accept() {
    // Works on a copy: when a later field fails, the values accepted before it are dropped and
    // m_inches keeps its last complete set.
    std::array<float, 10> inches = m_inches;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (!ExchangeFloat(*m_fields[i], kFields[i].low, kFields[i].high, inches[i]))
            return;
    m_inches = inches;
    m_useAsDefaultValue = m_useAsDefault->isChecked();
    m_adjustValue = m_adjust->isChecked();
    m_throughValue = m_through->isChecked();
    PenDialog::accept();
}

// Without an OK since loading, the lengths written are the loaded ones. The picture's size is read
// from values, which must therefore hold it on entry.
void PageSettingDialog::StoreToDocument(PageDialogValues& values) const {
    // Rounds because a float can lie just below its decimal value: 0.7 is held as about
    // 0.69999999, which truncation would turn into 699 instead of 700.
    for (std::size_t i = 0; i < m_inches.size(); ++i)
        values.lengths[i] =
            static_cast<std::int32_t>(std::lround(static_cast<double>(m_inches[i]) * 1000.0));
    values.colourScheme = static_cast<std::int16_t>(m_scheme);
    // Called for its effect of making the brushes; the results are not used here.
    for (int element = 0; element < 8; ++element)
        GetSchemeBrush(m_scheme, element);
    values.useAsDefault = m_useAsDefaultValue ? TRUE : FALSE;
    values.backgroundThrough = m_throughValue ? TRUE : FALSE;
    values.adjustToBackground = m_adjustValue || m_throughValue ? TRUE : FALSE;
    // Must follow the loop over the lengths, since it works from the new width and replaces the
    // height just written.
    if (values.adjustToBackground)
        values.lengths[PageDialogValues::Height] =
            PageHeightForPicture(values.lengths[PageDialogValues::Width], values.pictureWidth,
                                 values.pictureHeight, values.lengths[PageDialogValues::Height]);
}

RECT PageSettingDialog::StripRect() const {
    return RectIn(*this, *m_strip);
}

// Neighbouring cells overlap by one pixel, so they share a border line. A strip 161 wide gives
// cells of 40 that start at 0, 39, 78 and 117.
RECT PageSettingDialog::CellRect(int index) const {
    const RECT strip = StripRect();
    const int cell = (strip.right - strip.left) / 4;
    const int left = strip.left + index * (cell - 1);
    return RECT{Short(left), strip.top, Short(left + cell), strip.bottom};
}

void PageSettingDialog::paintEvent(QPaintEvent* event) {
    // The base class paints first, so that the swatches end up on top.
    PenDialog::paintEvent(event);
    CQtDC dc(static_cast<QPaintDevice&>(*this), false);
    CPen black(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* previousPen = dc.SelectObject(&black);
    for (int i = 0; i < 4; ++i) {
        const RECT cell = CellRect(i);
        DrawPaperSwatch(dc, cell, i);
        // The chosen swatch gets a black frame three pixels inside its cell.
        if (i == m_scheme) {
            const RECT frame{Short(cell.left + 3), Short(cell.top + 3), Short(cell.right - 3),
                             Short(cell.bottom - 3)};
            dc.FrameRect(frame, CBrush(RGB(0, 0, 0)));
        }
    }
    // Puts the old pen back while black still exists; black is destroyed before dc.
    dc.SelectObject(previousPen);
}

void PageSettingDialog::mousePressEvent(QMouseEvent* event) {
    const RECT strip = StripRect();
    const QPoint at = event->position().toPoint();
    const int cell = (strip.right - strip.left) / 4;
    // Anything but a left press inside the strip goes to the base class. The test for cell <= 0
    // also keeps the division below from dividing by zero.
    if (event->button() != Qt::LeftButton || cell <= 0 || at.x() < strip.left ||
        at.x() >= strip.right || at.y() < strip.top || at.y() >= strip.bottom) {
        PenDialog::mousePressEvent(event);
        return;
    }
    // The division can leave a remainder at the right end: in a strip 161 wide, offset 160 gives
    // 4, which is limited to the last swatch, 3.
    const int picked = std::min((at.x() - strip.left) / cell, 3);
    if (picked == m_scheme)
        return;
    m_scheme = picked;
    m_sample->SetScheme(m_scheme);
    update();
}
