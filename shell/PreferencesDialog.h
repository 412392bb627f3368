// "Preferences" (dialog 152): six check boxes over the option word and the profile's views
// configuration and pen-bar side, the view scale ("&Scale", 10 to 100 percent) and the input
// time-out ("&Timeout", 200 to 30000 milliseconds).
#pragma once

#include "platform/WinTypes.h"

#include <QDialog>
#include <cstdint>

class CProfileSettings;
class QCheckBox;
class QLineEdit;

inline constexpr int IDD_PREFERENCES = 152;
inline constexpr int IDC_SAVE_POSITION = 173;
inline constexpr int IDC_REMOTE_FIRST = 175;
inline constexpr int IDC_VIEWS_VERTICAL = 176;
inline constexpr int IDC_PEN_BAR_LEFT = 177;
inline constexpr int IDC_REMOTE_WRITING = 178;
inline constexpr int IDC_IMMEDIATE_RECOGNITION = 179;
inline constexpr int IDC_TIMEOUT = 207;
inline constexpr int IDC_TIMEOUT_LABEL = 208;
inline constexpr int IDC_SCALE = 209;
inline constexpr int IDC_SCALE_LABEL = 210;

class PreferencesDialog final : public QDialog {
public:
    // The boxes show options (the option word) and the profile's rows; the fields the scale
    // and the time-out.
    PreferencesDialog(QWidget* parent, CProfileSettings& settings, DWORD options,
                      std::int16_t scale, std::int16_t timeout);

    // OK: the fields in their ranges first (a refused value keeps the dialog open and writes
    // nothing); then the option bits and the profile rows from the boxes.
    void accept() override;

    DWORD GetOptions() const { return m_options; }
    std::int16_t GetScale() const { return m_scale; }
    std::int16_t GetTimeout() const { return m_timeout; }
    QCheckBox* Box(int id) const;
    QLineEdit* ScaleField() const { return m_scaleField; }
    QLineEdit* TimeoutField() const { return m_timeoutField; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    CProfileSettings& m_settings;
    DWORD m_options;
    std::int16_t m_scale;
    std::int16_t m_timeout;
    QLineEdit* m_scaleField = nullptr;
    QLineEdit* m_timeoutField = nullptr;
};
