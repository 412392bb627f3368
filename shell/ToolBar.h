// A tool bar built from a bitmap strip and a button table: buttons with their command ids and
// image numbers, separators with their widths, and slots that hold a child control (a
// separator of a width, with the control's id).
#pragma once

#include "shell/ControlBar.h"

#include <QImage>
#include <span>
#include <vector>

class CMDIFrameWnd;
class QAction;
class QToolBar;

struct ToolBarButton {
    UINT id;   // command id; for a slot, the id of its control (0: a plain separator)
    int image; // image number in the strip; -1 for separators and slots
    int width; // separators and slots: pixels

    static constexpr ToolBarButton Button(UINT id, int image) { return {id, image, 0}; }
    static constexpr ToolBarButton Separator(int width = 6) { return {0, -1, width}; }
    static constexpr ToolBarButton Slot(UINT id, int width) { return {id, -1, width}; }
    bool IsSeparator() const { return image < 0; }
};

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
public:
    static constexpr int kImageWidth = 16;
    static constexpr int kImageHeight = 15;

    CToolBar() = default;

    // Makes the bar at the top of frame's window (below the bars made before it).
    BOOL Create(CMDIFrameWnd& frame, UINT id);
    // The strip of 16 x 15 images from bitmap resource id; FALSE when it is missing or cannot
    // be read.
    BOOL LoadBitmap(WORD resourceId);
    int GetImageCount() const;
    // Replaces every item; the old slots go, with the controls they hold, once the loop runs.
    // A button whose image is not in the strip is shown without one.
    void SetButtons(std::span<const ToolBarButton> buttons);
    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    const ToolBarButton& GetButton(int index) const { return m_buttons.at(index); }
    // The index of the first item of that id, or -1.
    int CommandToIndex(UINT id) const;
    // The widget of a slot or separator, to hold a child control; null for a button.
    QWidget* GetSlot(int index) const;
    // The action of a button; null for a separator.
    QAction* GetAction(int index) const;

    void OnUpdateCmdUI(CCmdTarget& target) override;

private:
    QToolBar* Bar() const;
    struct Item {
        QAction* action; // the button, or the separator's widget action
        QWidget* slot;   // separators and slots
    };
    QImage m_strip;
    std::vector<ToolBarButton> m_buttons;
    std::vector<Item> m_items;
};
