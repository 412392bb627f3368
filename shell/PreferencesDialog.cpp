/*
 * Builds the form from the kBoxes table plus two number fields, fills it from the option word and
 * the profile settings, and writes it back on OK. Option bits, scale and time-out are kept in
 * members that the caller reads through the getters after the dialog closes, while the profile
 * rows are saved by accept itself. Controls are found by id through Box, so the ids must be set
 * before the first lookup. Cancel goes to the inherited reject, which saves nothing.
 */
#include "shell/PreferencesDialog.h"

#include "document/ProfileSettings.h"
#include "platform/AppValues.h"
#include "platform/qt/QtDC.h"
#include "shell/PenDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

struct BoxRow {
    int id;
    const char* text;
};

// Table order is the order of the boxes from top to bottom. The constructor and accept dereference
// Box(id) without a null check, so a row removed here must lose its uses there too.
constexpr BoxRow kBoxes[] = {
    {IDC_IMMEDIATE_RECOGNITION, "&Immidiate Recognition"},
    {IDC_REMOTE_WRITING, "&Remote writing"},
    {IDC_PEN_BAR_LEFT, "Initial &pen bar on left"},
    {IDC_VIEWS_VERTICAL, "&Views tiled vertically"},
    {IDC_REMOTE_FIRST, "Remote window &first"},
    {IDC_SAVE_POSITION, "Save &main window position"},
};

// The controls that paintEvent frames: the six boxes and the two labels, but not the edit fields.
constexpr int kBordered[] = {IDC_SAVE_POSITION, IDC_REMOTE_FIRST,   IDC_VIEWS_VERTICAL,
                             IDC_PEN_BAR_LEFT,  IDC_REMOTE_WRITING, IDC_IMMEDIATE_RECOGNITION,
                             IDC_TIMEOUT_LABEL, IDC_SCALE_LABEL};

// Changes the given bit and leaves the rest of the word alone: word 5 with bit 4 off gives 1, and
// with bit 2 on gives 7.
void SetBit(DWORD& word, DWORD bit, bool on) {
    word = on ? (word | bit) : (word & ~bit);
}

} // namespace

PreferencesDialog::PreferencesDialog(QWidget* parent, CProfileSettings& settings, DWORD options,
                                     std::int16_t scale, std::int16_t timeout)
    : QDialog(parent), m_settings(settings), m_options(options), m_scale(scale),
      m_timeout(timeout) {
    setWindowTitle("Preferences");
    SetControlId(*this, IDD_PREFERENCES);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(8);
    layout->setContentsMargins(16, 12, 12, 12);
    for (const BoxRow& row : kBoxes) {
        auto* box = new QCheckBox(row.text, this);
        SetControlId(*box, row.id);
        layout->addWidget(box);
    }
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    auto* scaleLabel = new QLabel("&Scale", this);
    SetControlId(*scaleLabel, IDC_SCALE_LABEL);
    m_scaleField = new QLineEdit(QString::number(scale), this);
    SetControlId(*m_scaleField, IDC_SCALE);
    // The buddy is what makes the label's & shortcut move the focus to the field.
    scaleLabel->setBuddy(m_scaleField);
    auto* timeoutLabel = new QLabel("&Timeout", this);
    SetControlId(*timeoutLabel, IDC_TIMEOUT_LABEL);
    m_timeoutField = new QLineEdit(QString::number(timeout), this);
    SetControlId(*m_timeoutField, IDC_TIMEOUT);
    timeoutLabel->setBuddy(m_timeoutField);
    grid->addWidget(scaleLabel, 0, 0);
    grid->addWidget(m_scaleField, 0, 1);
    grid->addWidget(timeoutLabel, 1, 0);
    grid->addWidget(m_timeoutField, 1, 1);
    layout->addLayout(grid);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &PreferencesDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &PreferencesDialog::reject);
    layout->addWidget(buttons);

    Box(IDC_SAVE_POSITION)->setChecked((options & kOptionSavePosition) != 0);
    Box(IDC_REMOTE_WRITING)->setChecked((options & kOptionRemoteWriting) != 0);
    Box(IDC_IMMEDIATE_RECOGNITION)->setChecked((options & kOptionImmediateRecognition) != 0);
    // Starts at 0, so both view boxes stay clear unless LoadSettings puts something else here.
    std::int16_t views = 0;
    settings.LoadSettings(0, SettingKind::viewsConfiguration, views);
    Box(IDC_REMOTE_FIRST)->setChecked((views & kViewsRemoteFirst) != 0);
    Box(IDC_VIEWS_VERTICAL)->setChecked((views & kViewsVertical) != 0);
    // Starts as left, so the box is checked unless LoadSettings delivers another side.
    std::int16_t side = kPenBarLeft;
    settings.LoadSettings(0, SettingKind::penBarSide, side);
    Box(IDC_PEN_BAR_LEFT)->setChecked(side == kPenBarLeft);
}

QCheckBox* PreferencesDialog::Box(int id) const {
    // Gives null when the id belongs to another kind of control, such as the line edit IDC_SCALE.
    return dynamic_cast<QCheckBox*>(FindDialogControl(*this, id));
}

void PreferencesDialog::accept() {
    // Works on int copies, so a refused field leaves both members as they were, even if the other
    // field was accepted. The scale is tested first, and when it fails the time-out is not looked
    // at. The upper limit of 30000 fits in 16 bits, so the casts below lose nothing.
    int scale = m_scale;
    int timeout = m_timeout;
    if (!ExchangeInt(*m_scaleField, 10, 100, scale) ||
        !ExchangeInt(*m_timeoutField, 200, 30000, timeout))
        return;
    m_scale = static_cast<std::int16_t>(scale);
    m_timeout = static_cast<std::int16_t>(timeout);

    // This box goes to the option word alone, without a profile row.
    SetBit(m_options, kOptionSavePosition, Box(IDC_SAVE_POSITION)->isChecked());
    // Reads the stored value again and changes two bits of it, so other bits in the same row
    // survive the save.
    std::int16_t views = 0;
    m_settings.LoadSettings(0, SettingKind::viewsConfiguration, views);
    views =
        static_cast<std::int16_t>(Box(IDC_REMOTE_FIRST)->isChecked() ? views | kViewsRemoteFirst
                                                                     : views & ~kViewsRemoteFirst);
    views = static_cast<std::int16_t>(
        Box(IDC_VIEWS_VERTICAL)->isChecked() ? views | kViewsVertical : views & ~kViewsVertical);
    m_settings.SaveSettings(0, SettingKind::viewsConfiguration, views);
    m_settings.SaveSettings(
        0, SettingKind::penBarSide,
        static_cast<std::int16_t>(Box(IDC_PEN_BAR_LEFT)->isChecked() ? kPenBarLeft : 0));
    const bool remote = Box(IDC_REMOTE_WRITING)->isChecked();
    // Remote writing and immediate recognition are stored twice, as a profile row and as an option
    // bit. Both must be written together, because the constructor sets the boxes from the bits.
    // These calls name the setting in the first argument, unlike the rows above.
    m_settings.SaveSettings(kSettingRemoteWriting, 0, static_cast<std::int16_t>(remote ? 1 : 0));
    SetBit(m_options, kOptionRemoteWriting, remote);
    const bool immediate = Box(IDC_IMMEDIATE_RECOGNITION)->isChecked();
    m_settings.SaveSettings(kSettingImmediateRecognition, 0,
                            static_cast<std::int16_t>(immediate ? 1 : 0));
    SetBit(m_options, kOptionImmediateRecognition, immediate);
    // Closes the dialog with the Accepted result, so it comes after the members and rows are up to
    // date.
    QDialog::accept();
}

void PreferencesDialog::paintEvent(QPaintEvent* event) {
    // The base paints first, otherwise its background could cover the borders.
    QDialog::paintEvent(event);
    CQtDC dc(static_cast<QPaintDevice&>(*this), false);
    for (int id : kBordered)
        DrawControlBorder(*this, dc, id, true);
}
