// The pen dialogs on Qt Widgets: dialog 115 "Pen width" and the colour dialog of Pen color,
// and the prompt that runs them for the document's commands.
#pragma once

#include "document/PenPrompt.h"
#include "shell/PenDialog.h"

#include <QDialog>
#include <cstdint>
#include <memory>

class QColorDialog;
class QLineEdit;
class QWidget;

inline constexpr UINT IDD_PEN_WIDTH = 115;
inline constexpr int IDC_PEN_WIDTH = 206;

class CPenWidthDialog final : public PenDialog {
public:
    // "Pen width": the static "&Pen width :", edit 206 holding width (an on-screen keyboard
    // target), OK and Cancel.
    CPenWidthDialog(QWidget* parent, std::int16_t width);

    QLineEdit* GetEdit() const { return m_edit; }
    // The accepted width; valid after OK.
    std::int16_t GetWidth() const { return m_width; }
    // OK: an integer from 1 to 20 closes the dialog; anything else gets the range message
    // and the dialog stays open with the edit's text selected.
    void accept() override;

private:
    KeyboardTargetEdit* m_edit = nullptr;
    std::int16_t m_width;
};

// Qt's colour dialog owned by owner, starting at color, its 16 custom colours set to the
// colour the owner's palette paints the window with.
std::unique_ptr<QColorDialog> MakePenColorDialog(QWidget* owner, COLORREF color);

// The prompt of the program: both dialogs modal over the main window.
class CQtPenPrompt final : public CPenPrompt {
public:
    BOOL PromptPenWidth(std::int16_t& width) override;
    BOOL PromptPenColor(COLORREF& color) override;
};
