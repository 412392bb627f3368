/*
 * Edits four floats in two framed pairs and gives them back only when all four pass the range
 * check. The constructor fills the fields from the values it is given, accept reads them into
 * m_values, and GetValue answers from m_values, so it shows the starting values until OK succeeds
 * and still does after Cancel.
 */
#include "shell/AbzatzDialog.h"

#include "platform/qt/QtDC.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// One order runs through kIds, kLabels, the Value enumeration and the arrays of values and fields;
// a change to one has to be made in all.
constexpr int kIds[] = {IDC_INDENT_LEFT, IDC_INDENT_RIGHT, IDC_SPACE_BEFORE, IDC_SPACE_AFTER};
constexpr const char* kLabels[] = {"&Left:", "&Right:", "&Before:", "&After:"};

} // namespace

AbzatzDialog::AbzatzDialog(QWidget* parent, std::array<float, 4> values)
    : PenDialog(parent), m_values(values) {
    setWindowTitle("Abzatz");
    SetControlId(*this, IDD_ABZATZ);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 12, 12, 12);
    const char* captions[] = {"Indents", "Spaces"};
    for (int group = 0; group < 2; ++group) {
        auto* frame = new EtchedFrameStatic(this, 173 + group);
        frame->SetCaption(captions[group], true);
        m_frames[static_cast<std::size_t>(group)] = frame;
        auto* grid = new QGridLayout(frame);
        // The top margin leaves the height of one caption line and 6 pixels more, so the first row
        // clears the caption.
        grid->setContentsMargins(16, frame->fontMetrics().height() + 6, 10, 10);
        grid->setHorizontalSpacing(12);
        for (int row = 0; row < 2; ++row) {
            // Group 1, row 0 gives index 2: the field Before, under the caption "Spaces".
            const int index = group * 2 + row;
            auto* field = new KeyboardTargetEdit(*this, kIds[index]);
            // The field is built with the dialog and then moved into the frame, whose grid lays it
            // out.
            field->setParent(frame);
            field->setText(FloatText(values[static_cast<std::size_t>(index)]));
            auto* label = new QLabel(kLabels[index], frame);
            label->setBuddy(field);
            grid->addWidget(label, row, 0);
            grid->addWidget(field, row, 1);
            m_fields[static_cast<std::size_t>(index)] = field;
        }
        layout->addWidget(frame);
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &AbzatzDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &AbzatzDialog::reject);
    layout->addWidget(buttons);
}

void AbzatzDialog::accept() {
    // Works on a copy: if the third field is refused, the two already read are dropped with it and
    // m_values is unchanged.
    std::array<float, 4> values = m_values;
    for (std::size_t i = 0; i < m_fields.size(); ++i)
        if (!ExchangeFloat(*m_fields[i], -22, 22, values[i]))
            return;
    // Stored before the base class closes the dialog, so a caller woken by the close reads the new
    // values.
    m_values = values;
    PenDialog::accept();
}

void AbzatzDialog::paintEvent(QPaintEvent* event) {
    PenDialog::paintEvent(event);
    CQtDC dc(static_cast<QPaintDevice&>(*this), false);
    for (int id : kIds)
        DrawControlBorder(*this, dc, id, false);
}
