// The font dialog of the Font command (dialog 1543): face, style, size (1138), effects and
// colour (1139 with its label 1091), and "&Use as Default Font" (206), which makes the chosen
// font the default and shows it in the label 207. Its fonts carry heights in screen pixels;
// the size box shows their points at the screen's resolution and the dialog converts nothing
// else.
#pragma once

#include "platform/LogFont.h"
#include "platform/WinTypes.h"

#include <QDialog>
#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

inline constexpr int IDD_DEFAULT_FONT = 1543;
inline constexpr int IDC_FONT_SIZE_BOX = 1138;
inline constexpr int IDC_FONT_COLOUR = 1139;
inline constexpr int IDC_FONT_COLOUR_LABEL = 1091;
inline constexpr int IDC_DEFAULT_FONT_LABEL = 207;
inline constexpr int IDC_USE_AS_DEFAULT_FONT = 206;
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_EFFECTS = 0x00000100;
inline constexpr DWORD CF_NOCOLOURS = 0x00400000; // hides 1139 and 1091

class DefaultFontDialog final : public QDialog {
public:
    // initial: the font shown; defaultFont: the default the label names; logPixelsY: the
    // screen's pixels per inch, for the points of the heights.
    DefaultFontDialog(const LOGFONT& initial, DWORD flags, QWidget* parent,
                      const LOGFONT& defaultFont, int logPixelsY, COLORREF colour = 0);

    // The font the controls show, its height in screen pixels.
    LOGFONT GetCurrentFont() const;
    COLORREF GetColour() const;
    // Copies the default out; answers whether "&Use as Default Font" was used.
    BOOL GetDefaultFont(LOGFONT& out) const;
    // "DefaultFont: face 12pt, Bold, Italic" with the size box's text.
    std::string DefaultFontLabel() const;
    void OnUseAsDefault();

    QComboBox* FaceBox() const { return m_face; }
    QComboBox* StyleBox() const { return m_style; }
    QComboBox* SizeBox() const { return m_size; }
    QLabel* Label() const { return m_label; }

private:
    void RebuildLabel();

    LOGFONT m_default{};
    std::int16_t m_defaultChosen = 0;
    int m_logPixelsY;
    LOGFONT m_initial{};
    QComboBox* m_face = nullptr;
    QComboBox* m_style = nullptr;
    QComboBox* m_size = nullptr;
    QComboBox* m_colour = nullptr;
    QCheckBox* m_strikeOut = nullptr;
    QCheckBox* m_underline = nullptr;
    QLabel* m_label = nullptr;
};
