/*
 * Passes characters from the main frame to the edit field of a modal dialog that last took the
 * focus, and draws and reads dialog controls. DoModal puts the dialog into the frame's
 * m_modalKeyboardTarget for the length of the modal loop. ForwardChar then hands characters to
 * OnKeyboardChar, which finds the target control by its id and replays them as Qt key events. Ids
 * are stored as object names, so SetControlId must have run before a control can be typed into or
 * bordered. The exchange functions write the caller's value only on success.
 */
#include "shell/PenDialog.h"

#include "platform/DC.h"
#include "platform/GdiObjects.h"
#include "platform/MessageBeep.h"
#include "platform/MessageBox.h"
#include "platform/SchemeBrushes.h"
#include "platform/SystemMetrics.h"
#include "platform/qt/QtDC.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

namespace {

constexpr COLORREF kWindowColour = RGB(255, 255, 255);

// Values beyond 16 bits stop at the limit instead of wrapping to the other sign: 40000 becomes
// 32767.
std::int16_t Short(int value) {
    return static_cast<std::int16_t>(std::clamp(value, -32768, 32767));
}

void DrawFrameLines(CDC& dc, const RECT& rect, bool raised) {
    CPen white(PS_SOLID, 1, RGB(255, 255, 255));
    CPen shadow(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
    CPen* previous = dc.SelectObject(raised ? &white : &shadow);
    dc.MoveTo(rect.left, rect.bottom);
    dc.LineTo(rect.left, rect.top);
    dc.LineTo(rect.right, rect.top);
    // The second pen goes on from the top right corner, where the last line ended, so the order of
    // the five moves matters.
    dc.SelectObject(raised ? &shadow : &white);
    dc.LineTo(rect.right, rect.bottom);
    dc.LineTo(rect.left, rect.bottom);
    // Both pens are locals, so the DC gets its earlier pen back before they are destroyed.
    dc.SelectObject(previous);
}

// The field is selected after the box has closed, so the next character typed replaces the refused
// text.
void ShowRangeMessage(const std::string& text, QLineEdit& field) {
    ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
    field.setFocus();
    field.selectAll();
}

// %g drops trailing zeros, so a limit of 20.0 reads "20" and 0.5 stays "0.5".
std::string NumberText(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

} // namespace

// The search covers nested children too but not the dialog itself; control 206 is found under the
// name "206".
QWidget* FindDialogControl(const QWidget& dialog, int id) {
    return dialog.findChild<QWidget*>(QString::number(id));
}

void SetControlId(QWidget& control, int id) {
    control.setObjectName(QString::number(id));
}

void SendTypedChar(QWidget& control, UINT character) {
    int key = Qt::Key_unknown;
    QString text = QString(QChar(static_cast<char16_t>(character & 0xFFFF)));
    // Backspace and Enter need real key codes, since an edit field acts on the key and not on the
    // text. Other characters outside the digits keep Key_unknown and are entered through their
    // text.
    if (character == 8)
        key = Qt::Key_Backspace;
    else if (character == 13)
        key = Qt::Key_Return;
    else if (character >= '0' && character <= '9')
        key = Qt::Key_0 + static_cast<int>(character - '0');
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&control, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&control, &release);
}

BOOL TypeInto(QWidget* field, UINT character) {
    if (!field)
        return FALSE;
    SendTypedChar(*field, character);
    return TRUE;
}

CMainFrame* RunningMainFrame() {
    CVornApp* app = CVornApp::GetApp();
    return app ? app->GetMainFrame() : nullptr;
}

// --- PenDialog --------------------------------------------------------------------------------

PenDialog::PenDialog(QWidget* parent) : QDialog(parent) {}

PenDialog::~PenDialog() {
    // A dialog that goes while it is still registered (its owner closed it) leaves no
    // dangling target behind.
    CMainFrame* frame = RunningMainFrame();
    // If another target has taken over since, it is left in place.
    if (m_registered && frame && frame->m_modalKeyboardTarget == this)
        frame->m_modalKeyboardTarget = m_replacedTarget;
}

int PenDialog::DoModal() {
    CMainFrame* frame = RunningMainFrame();
    if (frame) {
        // Remembering the old target lets dialogs nest: a second dialog opened over the first
        // replaces it and hands the keyboard back when it ends.
        m_replacedTarget = frame->m_modalKeyboardTarget;
        frame->m_modalKeyboardTarget = this;
        m_registered = true;
    }
    const int result = exec();
    // The frame is fetched again because it may have gone while the modal loop ran.
    frame = RunningMainFrame();
    if (m_registered && frame && frame->m_modalKeyboardTarget == this)
        frame->m_modalKeyboardTarget = m_replacedTarget;
    m_registered = false;
    return result == QDialog::Accepted ? IDOK : IDCANCEL;
}

int PenDialog::ReleaseKeyboard() {
    CMainFrame* frame = RunningMainFrame();
    if (frame && frame->m_modalKeyboardTarget == this)
        frame->m_modalKeyboardTarget = nullptr;
    return 1;
}

void PenDialog::OnKeyboardChar(UINT character) {
    if (m_keyboardTarget == -1)
        return;
    QWidget* target = FindDialogControl(*this, m_keyboardTarget);
    if (!target)
        return;
    // Tested before the any-character flag, so Enter never reaches the field. accept is virtual,
    // so a derived dialog can still refuse its input and stay open.
    if (character == 13) {
        accept();
        return;
    }
    if (m_anyCharacter || (character >= '0' && character <= '9') || character == 8) {
        SendTypedChar(*target, character);
        return;
    }
    MessageBeep(0);
}

// The message number is ignored, and the answer is TRUE even when the character was dropped or
// only beeped.
BOOL PenDialog::ForwardChar(UINT, UINT character) {
    OnKeyboardChar(character);
    return TRUE;
}

// --- KeyboardTargetEdit -----------------------------------------------------------------------

KeyboardTargetEdit::KeyboardTargetEdit(PenDialog& dialog, int id)
    : QLineEdit(&dialog), m_dialog(dialog), m_id(id) {
    SetControlId(*this, id);
}

// Nothing resets the target when the focus leaves, so on-screen characters still reach this field
// after the focus moves to a push button.
void KeyboardTargetEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    m_dialog.SetKeyboardTarget(static_cast<std::int16_t>(m_id));
}

// --- EtchedFrameStatic ------------------------------------------------------------------------

EtchedFrameStatic::EtchedFrameStatic(QWidget* parent, int id) : QWidget(parent) {
    SetControlId(*this, id);
    // Mouse events pass through to whatever lies under the frame.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void EtchedFrameStatic::SetCaption(const std::string& caption, bool raised) {
    m_caption = caption.substr(0, 256);
    m_raised = raised ? 1 : 0;
    update();
}

void EtchedFrameStatic::paintEvent(QPaintEvent*) {
    CQtDC dc(static_cast<QPaintDevice&>(*this), false);
    RECT frame{0, 0, Short(width() - 1), Short(height() - 1)};
    const QFontMetrics metrics(font());
    // The top line drops to the middle of the caption: with a text height of 16 it runs at y = 9.
    if (!m_caption.empty())
        frame.top = Short(metrics.height() / 2 + 1);
    DrawFrameLines(dc, frame, m_raised != 0);
    if (m_caption.empty())
        return;
    QPainter painter(this);
    const QString caption = QString::fromStdString(m_caption);
    const int x = metrics.maxWidth();
    const QRect text(x, 0, metrics.horizontalAdvance(caption), metrics.height());
    // Filling behind the text interrupts the frame line that was just drawn there.
    painter.fillRect(text, palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, caption);
}

// --- PaperSampleStatic ------------------------------------------------------------------------

PaperSampleStatic::PaperSampleStatic(QWidget* parent, int id) : QWidget(parent) {
    SetControlId(*this, id);
}

void PaperSampleStatic::SetPortrait(bool portrait) {
    m_portrait = portrait ? 1 : 0;
    update();
}

void PaperSampleStatic::SetScheme(int scheme) {
    m_scheme = scheme;
    update();
}

void PaperSampleStatic::Render(CDC& dc, const RECT& client) const {
    dc.FillRect(client, CBrush(kWindowColour));
    RECT sheet = client;
    // Both orientations take the sixth from the width. A 60 by 60 client gives 10, so portrait is
    // 40 wide and 60 high, and landscape 60 wide and 40 high.
    const int sixth = (client.right - client.left) / 6;
    if (m_portrait) {
        sheet.left = Short(sheet.left + sixth);
        sheet.right = Short(sheet.right - sixth);
    } else {
        sheet.top = Short(sheet.top + sixth);
        sheet.bottom = Short(sheet.bottom - sixth);
    }
    DrawPaperSwatch(dc, sheet, m_scheme);
}

void PaperSampleStatic::paintEvent(QPaintEvent*) {
    // At least one pixel each way, because a QImage of zero size is null and cannot be painted on.
    QImage store(std::max(width(), 1), std::max(height(), 1), QImage::Format_RGB32);
    {
        // The inner block ends the DC's life before the finished image is copied to the widget.
        CQtDC dc(store);
        Render(dc, RECT{0, 0, Short(store.width()), Short(store.height())});
    }
    QPainter(this).drawImage(0, 0, store);
}

// --- Borders and data exchange ----------------------------------------------------------------

void DrawPaperSwatch(CDC& dc, const RECT& rect, int scheme) {
    // With the null brush Rectangle draws the outline alone, so a scheme without a brush leaves
    // the inside untouched.
    CGdiObject* previous = dc.SelectStockObject(NULL_BRUSH);
    dc.Rectangle(rect);
    if (auto* brush = dynamic_cast<CBrush*>(previous))
        dc.SelectObject(brush);
    const RECT inside{Short(rect.left + 1), Short(rect.top + 1), Short(rect.right - 1),
                      Short(rect.bottom - 1)};
    // A rectangle two pixels wide or high has no inside and stays an outline.
    if (inside.right > inside.left && inside.bottom > inside.top)
        if (CBrush* paper = GetSchemeBrush(scheme, 0))
            dc.FillRect(inside, *paper);
}

void DrawControlBorder(CDC& dc, const RECT& rect, bool raised) {
    DrawFrameLines(dc, RECT{Short(rect.left - 4), Short(rect.top - 1), rect.right, rect.bottom},
                   raised);
}

// ancestor must be a parent of widget at some level, as mapTo requires. Right and bottom lie one
// past the last pixel.
RECT RectIn(const QWidget& ancestor, const QWidget& widget) {
    const QPoint origin = widget.mapTo(&ancestor, QPoint(0, 0));
    return RECT{Short(origin.x()), Short(origin.y()), Short(origin.x() + widget.width()),
                Short(origin.y() + widget.height())};
}

void DrawControlBorder(const QWidget& dialog, CDC& dc, int controlId, bool raised) {
    if (const QWidget* control = FindDialogControl(dialog, controlId))
        DrawControlBorder(dc, RectIn(dialog, *control), raised);
}

bool ExchangeInt(QLineEdit& field, int low, int high, int& value) {
    bool isNumber = false;
    // Empty text, "2.5" and numbers too large for an int all fail here and get the plain integer
    // message, not the range one.
    const int read = field.text().trimmed().toInt(&isNumber);
    if (!isNumber) {
        ShowRangeMessage("Please enter an integer.", field);
        return false;
    }
    if (read < low || read > high) {
        ShowRangeMessage("Please enter an integer between " + std::to_string(low) + " and " +
                             std::to_string(high) + ".",
                         field);
        return false;
    }
    value = read;
    return true;
}

bool ExchangeFloat(QLineEdit& field, double low, double high, float& value) {
    bool isNumber = false;
    const float read = field.text().trimmed().toFloat(&isNumber);
    if (!isNumber) {
        ShowRangeMessage("Please enter a number.", field);
        return false;
    }
    // Written as a negated test so that NaN, which fails both comparisons, is refused as well.
    if (!(read >= low && read <= high)) {
        ShowRangeMessage("Please enter a number between " + NumberText(low) + " and " +
                             NumberText(high) + ".",
                         field);
        return false;
    }
    value = read;
    return true;
}

// Six digits hide the float's rounding: 0.1f, about 0.100000001 as a double, shows as "0.1".
QString FloatText(float value) {
    return QString::number(static_cast<double>(value), 'g', 6);
}
