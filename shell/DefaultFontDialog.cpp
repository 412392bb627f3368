/*
 * Lets the user choose a font and, separately, a new default font. The constructor fills the
 * controls from the initial font, and GetCurrentFont later reads them back into a copy of it, so
 * the controls hold the only record of changes. The default lives beside this in m_default and
 * changes when the button is clicked, which copies the current font there and rebuilds the label.
 * Callers collect both results through the getters.
 */
#include "shell/DefaultFontDialog.h"

#include "shell/MainFrame.h"
#include "shell/PenDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdlib>

namespace {

struct NamedColour {
    const char* name;
    COLORREF colour;
};

// Each colour is stored as its item's data in the combo box. Black has to stay first, since index
// 0 is what an unlisted colour falls back to.
constexpr NamedColour kColours[] = {
    {"Black", RGB(0, 0, 0)},       {"Maroon", RGB(128, 0, 0)},    {"Green", RGB(0, 128, 0)},
    {"Olive", RGB(128, 128, 0)},   {"Navy", RGB(0, 0, 128)},      {"Purple", RGB(128, 0, 128)},
    {"Teal", RGB(0, 128, 128)},    {"Gray", RGB(128, 128, 128)},  {"Silver", RGB(192, 192, 192)},
    {"Red", RGB(255, 0, 0)},       {"Lime", RGB(0, 255, 0)},      {"Yellow", RGB(255, 255, 0)},
    {"Blue", RGB(0, 0, 255)},      {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
    {"White", RGB(255, 255, 255)},
};

constexpr int kSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};

// The values are indexes into the style box, so their order must match the strings added there.
enum Style { Regular, Italic, Bold, BoldItalic };

// Rounds to the nearest point and ignores the height's sign: -13 pixels at 96 per inch give (936 +
// 48) / 96 = 10.
int PointsOf(int height, int logPixelsY) {
    if (logPixelsY <= 0)
        return 0;
    return (std::abs(height) * 72 + logPixelsY / 2) / logPixelsY;
}

} // namespace

DefaultFontDialog::DefaultFontDialog(const LOGFONT& initial, DWORD flags, QWidget* parent,
                                     const LOGFONT& defaultFont, int logPixelsY, COLORREF colour)
    : QDialog(parent), m_default(defaultFont), m_logPixelsY(logPixelsY > 0 ? logPixelsY : 96),
      m_initial(initial) {
    setWindowTitle("Font");
    SetControlId(*this, IDD_DEFAULT_FONT);
    m_face = new QComboBox(this);
    m_face->setEditable(true);
    if (CMainFrame* frame = RunningMainFrame())
        frame->FillFontNames(m_face, nullptr);
    const QString face =
        QString::fromUtf8(initial.FaceName().data(), static_cast<int>(initial.FaceName().size()));
    // A face missing from the list is added so that it can be selected. An empty name is not added
    // and leaves the box without a selection.
    if (m_face->findText(face, Qt::MatchFixedString) < 0 && !face.isEmpty())
        m_face->addItem(face);
    m_face->setCurrentIndex(m_face->findText(face, Qt::MatchFixedString));
    // The search ignores case, so selecting an item may show another spelling; setting the text
    // last restores the font's own.
    m_face->setEditText(face);

    m_style = new QComboBox(this);
    m_style->addItems({"Regular", "Italic", "Bold", "Bold Italic"});
    // Any weight from 600 up counts as bold, and GetCurrentFont answers 700 for it; lighter
    // weights come back as 400.
    const bool bold = initial.lfWeight >= 600;
    m_style->setCurrentIndex(bold ? (initial.lfItalic ? BoldItalic : Bold)
                                  : (initial.lfItalic ? Italic : Regular));

    m_size = new QComboBox(this);
    SetControlId(*m_size, IDC_FONT_SIZE_BOX);
    m_size->setEditable(true);
    for (int size : kSizes)
        m_size->addItem(QString::number(size));
    // Set as text and not as an index, so a size outside the list, such as 13, can be shown.
    m_size->setEditText(QString::number(PointsOf(initial.lfHeight, m_logPixelsY)));

    auto* effects = new QGroupBox("Effects", this);
    m_strikeOut = new QCheckBox("Stri&keout", effects);
    m_strikeOut->setChecked(initial.lfStrikeOut != 0);
    m_underline = new QCheckBox("&Underline", effects);
    m_underline->setChecked(initial.lfUnderline != 0);
    auto* colourLabel = new QLabel("&Color:", effects);
    SetControlId(*colourLabel, IDC_FONT_COLOUR_LABEL);
    m_colour = new QComboBox(effects);
    SetControlId(*m_colour, IDC_FONT_COLOUR);
    for (const NamedColour& entry : kColours)
        m_colour->addItem(entry.name, static_cast<unsigned>(entry.colour));
    // findData answers -1 for a colour not in the table; max turns that into 0, Black.
    m_colour->setCurrentIndex(std::max(0, m_colour->findData(static_cast<unsigned>(colour))));
    colourLabel->setBuddy(m_colour);
    auto* effectsLayout = new QVBoxLayout(effects);
    effectsLayout->addWidget(m_strikeOut);
    effectsLayout->addWidget(m_underline);
    effectsLayout->addWidget(colourLabel);
    effectsLayout->addWidget(m_colour);
    // The hidden box keeps its selection, so GetColour still answers with it.
    if (flags & CF_NOCOLOURS) {
        colourLabel->hide();
        m_colour->hide();
    }

    m_label = new QLabel(this);
    SetControlId(*m_label, IDC_DEFAULT_FONT_LABEL);
    auto* useAsDefault = new QPushButton("&Use as Default Font", this);
    SetControlId(*useAsDefault, IDC_USE_AS_DEFAULT_FONT);
    // Push buttons in a dialog are auto-default unless told otherwise; this keeps Enter from
    // changing the default font.
    useAsDefault->setAutoDefault(false);
    connect(useAsDefault, &QPushButton::clicked, this, &DefaultFontDialog::OnUseAsDefault);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* grid = new QGridLayout;
    auto* faceLabel = new QLabel("&Font:", this);
    faceLabel->setBuddy(m_face);
    auto* styleLabel = new QLabel("Font St&yle:", this);
    styleLabel->setBuddy(m_style);
    auto* sizeLabel = new QLabel("&Size:", this);
    sizeLabel->setBuddy(m_size);
    grid->addWidget(faceLabel, 0, 0);
    grid->addWidget(styleLabel, 0, 1);
    grid->addWidget(sizeLabel, 0, 2);
    grid->addWidget(m_face, 1, 0);
    grid->addWidget(m_style, 1, 1);
    grid->addWidget(m_size, 1, 2);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(effects);
    layout->addWidget(m_label);
    layout->addWidget(useAsDefault);
    layout->addWidget(buttons);
    // Comes last because the label's text reads the size box and is written to m_label, which must
    // both exist.
    RebuildLabel();
}

LOGFONT DefaultFontDialog::GetCurrentFont() const {
    // Starting from the initial font keeps the fields that no control shows.
    LOGFONT font = m_initial;
    const std::string face = m_face->currentText().trimmed().toStdString();
    // An emptied face box keeps the initial face. The frame is asked to complete the font only for
    // a changed name.
    if (!face.empty() && face != font.FaceName()) {
        font.SetFaceName(face);
        if (CMainFrame* frame = RunningMainFrame())
            frame->FillFontNames(nullptr, &font);
    }
    bool isNumber = false;
    const int points = m_size->currentText().trimmed().toInt(&isNumber);
    // Text that is no number, or one outside 1 to 1638, leaves the initial height. Otherwise 12
    // points at 96 per inch become (1152 + 36) / 72 = 16, stored as -16: a negative height
    // measures the characters and not the line cell.
    if (isNumber && points > 0 && points <= 1638)
        font.lfHeight = static_cast<std::int16_t>(-((points * m_logPixelsY + 36) / 72));
    const int style = m_style->currentIndex();
    font.lfWeight = static_cast<std::int16_t>(style == Bold || style == BoldItalic ? 700 : 400);
    font.lfItalic = style == Italic || style == BoldItalic ? 1 : 0;
    font.lfUnderline = m_underline->isChecked() ? 1 : 0;
    font.lfStrikeOut = m_strikeOut->isChecked() ? 1 : 0;
    return font;
}

COLORREF DefaultFontDialog::GetColour() const {
    return static_cast<COLORREF>(m_colour->currentData().toUInt());
}

BOOL DefaultFontDialog::GetDefaultFont(LOGFONT& out) const {
    // Filled in either case; until the button is used, the caller gets back the default passed to
    // the constructor.
    out = m_default;
    return m_defaultChosen ? TRUE : FALSE;
}

std::string DefaultFontDialog::DefaultFontLabel() const {
    std::string text = "DefaultFont: " + std::string(m_default.FaceName()) + " " +
                       m_size->currentText().toStdString() + "pt";
    if (m_default.lfWeight >= 600)
        text += ", Bold";
    if (m_default.lfItalic)
        text += ", Italic";
    if (m_default.lfUnderline)
        text += ", Underline";
    if (m_default.lfStrikeOut)
        text += ", Strikethrough";
    return text;
}

// Runs at the end of construction and after a new default is chosen; edits in the boxes alone do
// not refresh the label.
void DefaultFontDialog::RebuildLabel() {
    m_label->setText(QString::fromStdString(DefaultFontLabel()));
}

// The choice is kept apart from OK and Cancel: cancelling the dialog afterwards does not clear
// m_defaultChosen.
void DefaultFontDialog::OnUseAsDefault() {
    m_default = GetCurrentFont();
    m_defaultChosen = 1;
    RebuildLabel();
}
