// "Page setting" (dialog 101): the page size, margins, header, footer, gutter and line
// spacing of a document in inches, the paper-size names, the orientation of the paper sample,
// the colour scheme picked from a strip of four swatches, and the three checks (use as
// default, adjust the page size to the background picture, the background through the
// document).
#pragma once

#include "document/DocDialogs.h"
#include "shell/PenDialog.h"

#include <array>

class QCheckBox;
class QComboBox;
class QRadioButton;

inline constexpr int IDD_PAGE_SETTING = 101;
inline constexpr int IDC_PORTRAIT = 117;
inline constexpr int IDC_LANDSCAPE = 119;
inline constexpr int IDC_PAPER_SIZE = 113;
inline constexpr int IDC_PAGE_HEIGHT = 135;
inline constexpr int IDC_PAGE_WIDTH = 136;
inline constexpr int IDC_MARGIN_TOP = 137;
inline constexpr int IDC_MARGIN_BOTTOM = 138;
inline constexpr int IDC_MARGIN_LEFT = 139;
inline constexpr int IDC_MARGIN_RIGHT = 141;
inline constexpr int IDC_HEADER = 142;
inline constexpr int IDC_FOOTER = 143;
inline constexpr int IDC_LINE_SPACING = 144;
inline constexpr int IDC_PAGE_DEFAULT = 145;
inline constexpr int IDC_GUTTER = 146;
inline constexpr int IDC_PAPER_SAMPLE = 154;
inline constexpr int IDC_SCHEME_STRIP = 176;
inline constexpr int IDC_ADJUST_TO_BACKGROUND = 206;
inline constexpr int IDC_BACKGROUND_THROUGH = 207;

class PageSettingDialog final : public PenDialog {
public:
    explicit PageSettingDialog(QWidget* parent);

    // Fills the fields from the document's values (thousandths of an inch), the paper names
    // with "Letter" chosen, a portrait sample, the document's colour scheme, and the picture's
    // size: 206 and 207 are enabled only with a picture.
    void LoadFromDocument(const PageDialogValues& values);
    // After OK: each length the nearest thousandth of its inch value, the chosen scheme (its
    // eight brushes made), the three checks (207 implies 206); with 206 the page height fits
    // the picture's proportions (PageHeightForPicture).
    void StoreToDocument(PageDialogValues& values) const;

    // OK: the fields in their ranges (else the range message, the focus back to the field and
    // the dialog stays open), then the checks.
    void accept() override;

    KeyboardTargetEdit* Field(PageDialogValues::Length length) const;
    int GetScheme() const { return m_scheme; }
    PaperSampleStatic* GetSample() const { return m_sample; }
    // The swatch strip in dialog coordinates, and cell i within it.
    RECT StripRect() const;
    RECT CellRect(int index) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    std::array<KeyboardTargetEdit*, 10> m_fields{};
    std::array<float, 10> m_inches{};
    QComboBox* m_paperSize = nullptr;
    QRadioButton* m_portrait = nullptr;
    QRadioButton* m_landscape = nullptr;
    QCheckBox* m_useAsDefault = nullptr;
    QCheckBox* m_adjust = nullptr;
    QCheckBox* m_through = nullptr;
    bool m_useAsDefaultValue = false;
    bool m_adjustValue = false;
    bool m_throughValue = false;
    PaperSampleStatic* m_sample = nullptr;
    QWidget* m_strip = nullptr;
    int m_scheme = 0;
    std::int32_t m_pictureWidth = 0;
    std::int32_t m_pictureHeight = 0;
};
