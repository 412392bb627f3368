// The base of every modal dialog that takes characters from the on-screen keyboard, the edit
// field that names itself as the dialog's keyboard target, and the 3-D drawing of the dialogs:
// etched group frames, raised and sunken borders, and the page setting dialog's paper sample.
#pragma once

#include "platform/WinTypes.h"
#include "shell/FrameDocument.h"

#include <QDialog>
#include <QLineEdit>
#include <QWidget>
#include <cstdint>
#include <string>

class CDC;
class CMainFrame;

// The widget of a dialog control: controls carry their id as their object name.
QWidget* FindDialogControl(const QWidget& dialog, int id);
void SetControlId(QWidget& control, int id);
// Sends control the character as if typed on its keyboard (WM_CHAR): 8 is backspace, 13
// Enter, anything else the character's text.
void SendTypedChar(QWidget& control, UINT character);
// The same into field; FALSE, typing nothing, without one.
BOOL TypeInto(QWidget* field, UINT character);

// The program's main frame while one is running, or null.
CMainFrame* RunningMainFrame();

class PenDialog : public QDialog, public CKeyboardCharTarget {
public:
    explicit PenDialog(QWidget* parent);
    ~PenDialog() override;

    // Registers the dialog as the main frame's modal keyboard target, runs the modal loop and
    // gives the frame back the target it replaced. Answers IDOK or IDCANCEL.
    virtual int DoModal();
    // Clears the main frame's target when it is this dialog; answers 1.
    virtual int ReleaseKeyboard();
    // Nothing without a target or when its control is missing; 13 ends the dialog as OK
    // does; a digit, backspace (8), or any character with the any-character flag, goes to the
    // target control; anything else beeps.
    virtual void OnKeyboardChar(UINT character);
    BOOL ForwardChar(UINT message, UINT character) override;

    std::int16_t GetKeyboardTarget() const { return m_keyboardTarget; }
    void SetKeyboardTarget(std::int16_t id) { m_keyboardTarget = id; }
    void SetAnyCharacter(bool any) { m_anyCharacter = any ? 1 : 0; }

private:
    std::int16_t m_keyboardTarget = -1;
    std::int16_t m_anyCharacter = 0;
    CKeyboardCharTarget* m_replacedTarget = nullptr;
    bool m_registered = false;
};

// An edit field that, on gaining the focus, becomes its dialog's keyboard target.
class KeyboardTargetEdit final : public QLineEdit {
public:
    KeyboardTargetEdit(PenDialog& dialog, int id);

protected:
    void focusInEvent(QFocusEvent* event) override;

private:
    PenDialog& m_dialog;
    int m_id;
};

// A group frame etched into the dialog, its caption (up to 256 characters) on its top edge.
class EtchedFrameStatic final : public QWidget {
public:
    EtchedFrameStatic(QWidget* parent, int id);
    void SetCaption(const std::string& caption, bool raised);
    const std::string& GetCaption() const { return m_caption; }
    bool IsRaised() const { return m_raised != 0; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::string m_caption;
    std::int16_t m_raised = 0;
};

// The sheet of paper in its orientation, filled with the paper brush of a colour scheme.
class PaperSampleStatic final : public QWidget {
public:
    PaperSampleStatic(QWidget* parent, int id);
    void SetPortrait(bool portrait);
    bool IsPortrait() const { return m_portrait != 0; }
    void SetScheme(int scheme);
    // The sample as it paints, for the dialog and its tests.
    void Render(CDC& dc, const RECT& client) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::int16_t m_portrait = 1;
    int m_scheme = 0;
};

// rect outlined with the current pen and filled from one pixel in with scheme's paper brush.
void DrawPaperSwatch(CDC& dc, const RECT& rect, int scheme);
// A 3-D border four pixels wider on the left than rect: left and top in the first pen, right
// and bottom in the second; raised is white then button shadow, sunken the other way round.
void DrawControlBorder(CDC& dc, const RECT& rect, bool raised);
// The same around a control of dialog, in the dialog's client coordinates; nothing for a
// missing control.
void DrawControlBorder(const QWidget& dialog, CDC& dc, int controlId, bool raised);
// The rectangle of widget in ancestor's client coordinates.
RECT RectIn(const QWidget& ancestor, const QWidget& widget);

// The data exchange of a text field: a number in [low, high], else the standard range message
// ("Please enter an integer between 1 and 20.") with the focus and selection back in the
// field. FALSE when refused; value is then unchanged.
bool ExchangeInt(QLineEdit& field, int low, int high, int& value);
bool ExchangeFloat(QLineEdit& field, double low, double high, float& value);
// The text a float field shows: six significant digits, as the class library writes them.
QString FloatText(float value);
