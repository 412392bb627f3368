// The remote view's tool bar (child id 400): a strip along the view's top with Show guides and
// Expand, and when expanded the line-height and box-width steps. Buttons of 38 x 26 pixels
// with 32 x 20 images from bitmap 155; each sends its id as a command to the view. The bar
// never takes the focus.
#pragma once

#include "platform/CmdTarget.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <QImage>
#include <QPointer>
#include <vector>

class QToolButton;
class QWidget;

inline constexpr UINT ID_REMOTE_LINE_UP = 139;
inline constexpr UINT ID_REMOTE_GUIDES = 140;
inline constexpr UINT ID_REMOTE_LINE_DOWN = 142;
inline constexpr UINT ID_REMOTE_EXPAND = 143;
inline constexpr UINT ID_REMOTE_BOX_UP = 144;
inline constexpr UINT ID_REMOTE_BOX_DOWN = 146;

class CRemoteToolBar {
public:
    static constexpr UINT kId = 400;
    static constexpr int kHeight = 26;
    static constexpr int kButtonWidth = 38;
    static constexpr int kButtonHeight = 26;
    static constexpr int kImageWidth = 32;
    static constexpr int kImageHeight = 20;
    static constexpr WORD kBitmap = 155;

    CRemoteToolBar() = default;
    ~CRemoteToolBar();
    CRemoteToolBar(const CRemoteToolBar&) = delete;
    CRemoteToolBar& operator=(const CRemoteToolBar&) = delete;

    // Makes the visible bar in parent, its buttons' commands going to target. FALSE when it
    // exists already or without a parent.
    BOOL Create(QWidget* parent, HWND target);
    void Destroy();
    QWidget* GetWidget() const { return m_widget; }
    // The strip of bitmap id; FALSE when it is missing or holds no image.
    BOOL LoadBitmap(WORD id);
    int GetImageCount() const;

    // The buttons collapsed (140 and 143) or expanded (then 139, 142, 144 and 146 too); 140
    // with guidesImage.
    void SetButtons(bool expanded, int guidesImage);
    int GetCount() const { return static_cast<int>(m_ids.size()); }
    UINT GetButtonId(int index) const { return m_ids.at(static_cast<std::size_t>(index)); }
    int CommandToIndex(UINT id) const;
    // The button's rectangle in the bar; empty for an index without a button.
    RECT GetItemRect(int index) const;
    void SetButtonImage(UINT id, int image);
    int GetButtonImage(UINT id) const;
    QToolButton* GetButton(UINT id) const;

    // Enables and checks each button as target's route says.
    void UpdateButtons(CCmdTarget& target);

private:
    void AddButton(UINT id, int image);

    QPointer<QWidget> m_widget;
    HWND m_target;
    QImage m_strip;
    std::vector<UINT> m_ids;
    std::vector<int> m_images;
    std::vector<QPointer<QToolButton>> m_buttons;
};
