// The about box (dialog 100): the program's icon, its product line and a second line, in a
// raised etched frame.
#pragma once

#include <QDialog>

class EtchedFrameStatic;

inline constexpr int IDD_ABOUT = 100;
inline constexpr int IDC_ABOUT_PRODUCT = 173;
inline constexpr int IDC_ABOUT_SECOND = 174;
inline constexpr int IDC_ABOUT_ICON = 175;
inline constexpr int IDC_ABOUT_FRAME = 176;

class AboutDialog final : public QDialog {
public:
    explicit AboutDialog(QWidget* parent);
    EtchedFrameStatic* GetFrame() const { return m_frame; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EtchedFrameStatic* m_frame = nullptr;
};
