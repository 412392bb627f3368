// "Abzatz" (dialog 116): the indents (left 156, right 157) and spaces (before 158, after 159)
// of a text block in inches, from -22 to 22, in two raised etched frames; the four fields take
// on-screen keyboard characters.
#pragma once

#include "shell/PenDialog.h"

#include <array>

inline constexpr int IDD_ABZATZ = 116;
inline constexpr int IDC_INDENT_LEFT = 156;
inline constexpr int IDC_INDENT_RIGHT = 157;
inline constexpr int IDC_SPACE_BEFORE = 158;
inline constexpr int IDC_SPACE_AFTER = 159;

class AbzatzDialog final : public PenDialog {
public:
    enum Value { Left, Right, Before, After };
    explicit AbzatzDialog(QWidget* parent, std::array<float, 4> values = {});

    // OK: each field a number from -22 to 22, else the range message and the field focused.
    void accept() override;
    float GetValue(Value which) const { return m_values[which]; }
    KeyboardTargetEdit* Field(Value which) const { return m_fields[which]; }
    EtchedFrameStatic* Frame(int index) const { return m_frames[static_cast<std::size_t>(index)]; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::array<float, 4> m_values;
    std::array<KeyboardTargetEdit*, 4> m_fields{};
    std::array<EtchedFrameStatic*, 2> m_frames{};
};
