// The modal word-guides dialog of Correct word: one ink word magnified, with three markers to
// drag (the baseline, the x-height and the place to cut the word), and the new values on OK.
// It has neither caption nor controls of the window system: it draws everything itself into a
// raster store, moves and resizes itself from zones of its own frame, and closes by itself
// after 20 seconds without a click.
#pragma once

#include "model/CoordMapper.h"
#include "net/TimerClient.h"
#include "pen/GuidesDlgLayout.h"

#include <QDialog>
#include <QImage>
#include <cstdint>

class CGuidesDlg;
class CRectObList;

inline constexpr UINT IDD_GUIDES = 157;
inline constexpr UINT kGuidesTimerId = 10;
inline constexpr int kGuidesTimeoutMs = 20000;

// The dialog's timer owner on the timer wheel: it hands timer 10 to its dialog.
class CGuidesTimerRelay final : public CTimerClient {
    DECLARE_DYNCREATE(CGuidesTimerRelay)
public:
    void OnTimer(UINT id, void* param) override;
    CGuidesDlg* m_dialog = nullptr;
};

class CGuidesDlg final : public QDialog {
public:
    // Template 157's size in the dialog font; the timer relay made (none when that fails:
    // the dialog then closes only through OK, Cancel, Return or Escape).
    explicit CGuidesDlg(QWidget* parent = nullptr);
    ~CGuidesDlg() override;
    CGuidesDlg(const CGuidesDlg&) = delete;
    CGuidesDlg& operator=(const CGuidesDlg&) = delete;

    // Set by the caller before the run. The word copy is drawn and the word read for its
    // bounds, baseline distance and stroke count; both stay the caller's.
    CRectObList* m_wordCopy = nullptr;
    CRectObList* m_word = nullptr;
    std::int16_t m_editable = 0; // 0: the mouse does nothing, OK and Cancel are grey
    int m_colorScheme = 0;

    // OnInitDialog, then the modal loop: IDOK or IDCANCEL.
    int DoModal();
    // The opening: results unchanged, no drag, timer 10 started for 20 seconds.
    void OnInitDialog();
    // Ends the run with IDOK or IDCANCEL; timer 10 is stopped.
    void EndDialog(int result);
    // Timer 10: stop it and end with Cancel.
    void OnTimer(UINT id);
    void KillGuidesTimer();

    int GetEndResult() const { return m_endResult; }
    const GuidesDlgLayout::Results& GetResults() const { return m_results; }
    bool HasTimerRelay() const { return m_relay != nullptr; }
    const GuidesDlgLayout& GetLayout() const { return m_layout; }
    const QImage& GetStore() const { return m_store; }
    // Paints the whole store: with fromWord the markers are placed from the word (as every
    // paint of a new size does), else they are drawn where they stand.
    void Render(bool fromWord);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    GuidesFont Font() const;
    void DrawButton(const RECT& rect, const char* text, bool sunken);
    void DrawLabels();
    // Every guide line shown, in dotted NOT-XOR: a second call erases them.
    void ToggleGuideLines();
    // Which lines show: the baseline's, the x-height's when its y differs, the cut's.
    void DecideLines();
    void SaveUnder(GuideMarker& marker, QImage& image);
    void DrawMarker(GuideMarker& marker, int index);
    void MoveDragged(POINT point);
    void StartGuidesTimer();
    void ComputeResults();

    CGuidesTimerRelay* m_relay = nullptr; // owned
    GuidesDlgLayout m_layout;
    GuidesDlgLayout::Results m_results;
    GuideMarker* m_dragged = nullptr;
    POINT m_dragPoint{};
    CCoordMapper m_mapper;
    int m_pressedButton = 0; // 1 OK, 2 Cancel
    int m_endResult = 0;
    bool m_ended = false;
    bool m_lineShown[3] = {}; // baseline, x-height, cut
    QImage m_under[3];        // the store under each marker's image
    QImage m_image[3];        // each marker's own image
    QImage m_store;
};
