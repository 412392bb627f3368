/*
 * Runs the main window: it hosts the document frames, swaps the menu bar to suit the active one
 * and sends menu commands on. A change of sub-window reaches OnChildActivated, which deactivates
 * the old frame, shows the new one's menu and then activates it. Menu actions send WM_COMMAND to
 * the frame, and OnCmdMsg offers commands to the active child first. Callbacks from Qt hold the
 * frame's handle and look it up when they run, as widgets can outlast the frame.
 */
#include "shell/MDIFrameWnd.h"

#include "platform/Document.h"
#include "shell/MDIChildWnd.h"
#include "shell/ProgramText.h"
#include "shell/QtView.h"

#include <QAction>
#include <QCloseEvent>
#include <QKeySequence>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QShowEvent>
#include <string>

IMPLEMENT_DYNAMIC(CMDIFrameWnd, CFrameWnd)

BEGIN_MESSAGE_MAP(CMDIFrameWnd, CFrameWnd)
ON_COMMAND(ID_WINDOW_CASCADE, OnWindowCascade)
ON_COMMAND(ID_WINDOW_TILE_HORZ, OnWindowTile)
ON_COMMAND(ID_WINDOW_TILE_VERT, OnWindowTile)
ON_COMMAND(ID_WINDOW_ARRANGE, OnWindowTile)
ON_UPDATE_COMMAND_UI_RANGE(ID_WINDOW_ARRANGE, ID_WINDOW_TILE_VERT, OnUpdateWindowCommand)
END_MESSAGE_MAP()

namespace {

// The main window: its close button asks the frame through the loop, as WM_CLOSE; showing and
// hiding reach the frame as WM_SHOWWINDOW.
class MainWindowWidget final : public QMainWindow {
public:
    explicit MainWindowWidget(HWND frame) : m_frame(frame) {}

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        PostMessage(m_frame, WM_CLOSE);
    }
    void showEvent(QShowEvent* event) override {
        QMainWindow::showEvent(event);
        // Spontaneous events come from the window system, such as minimising or restoring, and are
        // not reported; those caused by the program are.
        if (!event->spontaneous())
            SendMessage(m_frame, WM_SHOWWINDOW, TRUE);
    }
    void hideEvent(QHideEvent* event) override {
        QMainWindow::hideEvent(event);
        if (!event->spontaneous())
            SendMessage(m_frame, WM_SHOWWINDOW, FALSE);
    }

private:
    HWND m_frame;
};

// The live document frame of a sub-window, or null.
CMDIChildWnd* FrameOf(QMdiSubWindow* window) {
    if (!window)
        return nullptr;
    // A sub-window without the property yields the value 0, and the cast turns a handle of any
    // other kind of window into null.
    const HWND frame = HWND::FromValue(window->property("tandrelFrame").toUInt());
    return dynamic_cast<CMDIChildWnd*>(CMessageWindow::FromHandle(frame));
}

// "&Open...\tCtrl+O" → the text and the shortcut.
std::pair<QString, QKeySequence> SplitMenuText(const char* text) {
    const std::string full = text ? text : "";
    const auto tab = full.find('\t');
    // With no tab the whole text is the caption and the shortcut is empty.
    if (tab == std::string::npos)
        return {ToQString(full), QKeySequence()};
    return {ToQString(full.substr(0, tab)), QKeySequence(ToQString(full.substr(tab + 1)))};
}

} // namespace

CMDIFrameWnd::CMDIFrameWnd() = default;

// The child frames hold a plain pointer to this one and use it in their destructors, so they
// cannot be left for later. subWindowList() returns a list of its own, which lets them leave the
// area during the loop.
CMDIFrameWnd::~CMDIFrameWnd() {
    // The document frames go first; their documents close with their last frame.
    if (m_mdiArea)
        for (QMdiSubWindow* window : m_mdiArea->subWindowList())
            if (CMDIChildWnd* child = FrameOf(window))
                child->DestroyWindow();
    DestroyHandle(); // nothing reaches the frame while it goes
    if (QMainWindow* window = m_window) {
        window->hide();
        window->deleteLater();
    }
}

BOOL CMDIFrameWnd::LoadFrame(MenuBarTable menu) {
    if (m_window)
        return FALSE;
    auto* window = new MainWindowWidget(GetSafeHwnd());
    m_window = window;
    m_mdiArea = new QMdiArea(window);
    window->setCentralWidget(m_mdiArea);
    const HWND self = GetSafeHwnd();
    // The window is the connection's context, so the connection ends with it. The lambda keeps a
    // handle instead of this, so a signal arriving after DestroyHandle() finds no frame.
    QObject::connect(
        m_mdiArea, &QMdiArea::subWindowActivated, window, [self](QMdiSubWindow* activated) {
            if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CMessageWindow::FromHandle(self)))
                frame->OnChildActivated(FrameOf(activated));
        });
    // Window, area and menu are in place before WM_CREATE, so its handlers can use them.
    SetDefaultMenu(menu);
    if (SendMessage(self, WM_CREATE) == -1) {
        delete window;
        // The area is the window's child and was deleted with it.
        m_mdiArea = nullptr;
        return FALSE;
    }
    return TRUE;
}

QWidget* CMDIFrameWnd::GetWidget() const {
    return m_window;
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const {
    if (!m_mdiArea)
        return nullptr;
    return FrameOf(m_mdiArea->activeSubWindow());
}

CDocument* CMDIFrameWnd::GetActiveDocument() const {
    CMDIChildWnd* child = MDIGetActive();
    return child ? child->GetActiveDocument() : nullptr;
}

// A command the active document frame handles goes no further; the rest fall to this frame.
BOOL CMDIFrameWnd::OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) {
    if (CMDIChildWnd* child = MDIGetActive(); child && child->OnCmdMsg(id, code, ui, probe))
        return TRUE;
    return CFrameWnd::OnCmdMsg(id, code, ui, probe);
}

void CMDIFrameWnd::SetDefaultMenu(MenuBarTable menu) {
    m_defaultMenu = menu;
    CMDIChildWnd* child = MDIGetActive();
    // A child with a menu of its own keeps it on show, and the new default waits until no such
    // child is active.
    ShowMenu(child && !child->GetMenu().empty() ? child->GetMenu() : menu);
}

// Tables are compared by address and length, not by content, so moving between documents that
// share a table rebuilds nothing. m_menuShown lets the first call through even when the table is
// empty like the initial one.
void CMDIFrameWnd::ShowMenu(MenuBarTable menu) {
    QMainWindow* window = m_window;
    if (!window ||
        (m_menuShown && menu.data() == m_currentMenu.data() && menu.size() == m_currentMenu.size()))
        return;
    m_currentMenu = menu;
    m_menuShown = true;
    m_menuActions.clear();
    QMenuBar* bar = window->menuBar();
    // The menus go later: the switch may come from inside one of their own commands. Their
    // shortcuts go at once.
    for (const QPointer<QMenu>& old : m_menus) {
        if (QMenu* popup = old) {
            // The old actions live on until the loop deletes their menus. Left on the window, they
            // would share shortcuts with the new ones, and Qt triggers neither of two actions with
            // the same active shortcut.
            for (QAction* action : popup->actions())
                window->removeAction(action);
            bar->removeAction(popup->menuAction());
            popup->deleteLater();
        }
    }
    m_menus.clear();
    const HWND self = GetSafeHwnd();
    for (const MenuPopup& popup : menu) {
        QMenu* qmenu = bar->addMenu(ToQString(popup.title ? popup.title : ""));
        m_menus.emplace_back(qmenu);
        for (const MenuItem& item : popup.items) {
            if (item.id == 0) {
                qmenu->addSeparator();
                continue;
            }
            auto [text, shortcut] = SplitMenuText(item.text);
            QAction* action = qmenu->addAction(text);
            action->setShortcut(shortcut);
            // UpdateMenu reads the id back from here to know which command to ask about.
            action->setData(item.id);
            const UINT id = item.id;
            QObject::connect(action, &QAction::triggered, action, [self, id] {
                // The command id travels in the low word and the high word is 0.
                SendMessage(self, WM_COMMAND, MAKELONG(static_cast<WORD>(id), 0));
            });
            m_menuActions.emplace(item.id, action);
        }
        QObject::connect(qmenu, &QMenu::aboutToShow, qmenu, [self, qmenu] {
            if (auto* frame = dynamic_cast<CMDIFrameWnd*>(CMessageWindow::FromHandle(self)))
                frame->UpdateMenu(*qmenu);
        });
        // Shortcuts work while the menu is closed: the update pass runs before them too.
        window->addActions(qmenu->actions());
    }
}

QAction* CMDIFrameWnd::FindMenuAction(UINT id) const {
    const auto found = m_menuActions.find(id);
    return found == m_menuActions.end() ? nullptr : found->second;
}

// Asks the command handlers for each item's state and copies the answer to its action. It runs as
// a menu is about to open, so the state is fresh then.
void CMDIFrameWnd::UpdateMenu(QMenu& menu) {
    for (QAction* action : menu.actions()) {
        if (action->isSeparator())
            continue;
        CCmdUI ui(action->data().toUInt());
        ui.DoUpdate(*this);
        action->setEnabled(ui.IsEnabled());
        // Items whose handler sets no check are not made checkable.
        if (const auto check = ui.GetCheck()) {
            action->setCheckable(true);
            action->setChecked(*check != 0);
        }
        // Only the caption is taken; the shortcut stays the one ShowMenu set, even if the
        // handler's text has another after a tab.
        if (const auto& text = ui.GetText())
            action->setText(SplitMenuText(text->c_str()).first);
        action->setVisible(ui.IsVisible());
    }
}

// Called both by Qt's signal and by MDIActivate, so a repeat for the same child must end at once.
// A null child means none is active and brings the default menu back.
void CMDIFrameWnd::OnChildActivated(CMDIChildWnd* child) {
    const HWND handle = child ? child->GetSafeHwnd() : HWND();
    if (handle == m_activeChild)
        return;
    // The last child is remembered by handle, so one destroyed meanwhile is looked up rather than
    // followed through a stale pointer.
    auto* previous = dynamic_cast<CMDIChildWnd*>(CMessageWindow::FromHandle(m_activeChild));
    // Stored before the callbacks below, so a nested call for the same child returns early.
    m_activeChild = handle;
    if (previous)
        previous->OnActivated(false);
    ShowMenu(child && !child->GetMenu().empty() ? child->GetMenu() : m_defaultMenu);
    if (child)
        child->OnActivated(true);
}

void CMDIFrameWnd::OnWindowCascade() {
    if (m_mdiArea)
        m_mdiArea->cascadeSubWindows();
}

// Both tile commands and the arrange command end here, because QMdiArea has a single tiling.
void CMDIFrameWnd::OnWindowTile() {
    if (m_mdiArea)
        m_mdiArea->tileSubWindows();
}

// With no document frame active the commands are disabled, and UpdateMenu carries that to the menu
// items.
void CMDIFrameWnd::OnUpdateWindowCommand(CCmdUI* ui) {
    ui->Enable(MDIGetActive() != nullptr);
}
