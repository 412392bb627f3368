// The MDI main frame: a QMainWindow over a QMdiArea, with its menus from tables, its bars and
// the document frames inside. The window's close button sends WM_CLOSE through the loop.
#pragma once

#include "shell/FrameWnd.h"
#include "shell/MenuTable.h"

#include <QMainWindow>
#include <QMenu>
#include <QPointer>
#include <map>
#include <vector>

class CMDIChildWnd;
class QAction;
class QMainWindow;
class QMdiArea;

class CMDIFrameWnd : public CFrameWnd {
    DECLARE_DYNAMIC(CMDIFrameWnd)
public:
    CMDIFrameWnd();
    ~CMDIFrameWnd() override;

    // Makes the window with its menu and sends WM_CREATE; a failed creation (-1) destroys the
    // window again and answers FALSE. The window is not shown yet.
    BOOL LoadFrame(MenuBarTable menu);

    QWidget* GetWidget() const override;
    QMainWindow* GetMainWindow() const { return m_window; }
    QMdiArea* GetMdiArea() const { return m_mdiArea; }

    // The active document frame, or null.
    CMDIChildWnd* MDIGetActive() const;
    CDocument* GetActiveDocument() const override;
    // The active document frame first, then the main frame's own route.
    BOOL OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) override;

    // The menu bar shown while no document frame with a menu of its own is active.
    void SetDefaultMenu(MenuBarTable menu);
    MenuBarTable GetCurrentMenu() const { return m_currentMenu; }
    // The action of a command in the current menu, or null.
    QAction* FindMenuAction(UINT id) const;
    // The update pass of one pop-up, as when it opens.
    void UpdateMenu(QMenu& menu);

    // Window commands of the class library.
    void OnWindowCascade();
    void OnWindowTile();
    void OnUpdateWindowCommand(CCmdUI* ui);
    DECLARE_MESSAGE_MAP()

private:
    friend class CMDIChildWnd;
    void OnChildActivated(CMDIChildWnd* child);
    void ShowMenu(MenuBarTable menu);

    QPointer<QMainWindow> m_window;
    QMdiArea* m_mdiArea = nullptr;
    MenuBarTable m_defaultMenu;
    MenuBarTable m_currentMenu;
    bool m_menuShown = false;
    HWND m_activeChild; // dead once that frame is gone
    std::map<UINT, QAction*> m_menuActions;
    std::vector<QPointer<QMenu>> m_menus;
};
