// An MDI document frame: a QMdiSubWindow of the main frame holding one view of a document.
// Its activation makes its view active; its close button sends WM_CLOSE through the loop.
#pragma once

#include "shell/FrameWnd.h"
#include "shell/MenuTable.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <memory>

class CMDIFrameWnd;
class CQtView;
class QMdiSubWindow;

class CMDIChildWnd : public CFrameWnd {
    DECLARE_DYNCREATE(CMDIChildWnd)
public:
    CMDIChildWnd();
    // Deletes its view.
    ~CMDIChildWnd() override;

    // Makes the window inside parent, with a view of viewClass (a CQtView) on document, and
    // sends WM_CREATE. Answers FALSE when a part cannot be made or the creation fails; the
    // caller then destroys the frame.
    BOOL LoadFrame(CMDIFrameWnd& parent, CDocument& document, const CRuntimeClass* viewClass,
                   MenuBarTable menu);
    // The document is ready: the view's initial update, then the frame shows and activates.
    void InitialUpdateFrame();

    QWidget* GetWidget() const override;
    CMDIFrameWnd* GetMDIFrame() const { return m_parent; }
    // The frame's view: the one it was made with (a split frame answers its local view).
    virtual CQtView* GetView() const { return m_view.get(); }
    MenuBarTable GetMenu() const { return m_menu; }
    // Shows the document's title in the caption.
    virtual void OnUpdateFrameTitle();
    void MDIActivate();

protected:
    // Makes the client inside window: by default one view of viewClass on document, which
    // becomes the frame's view. Answers null when it cannot.
    virtual QWidget* OnCreateClient(QWidget* window, CDocument& document,
                                    const CRuntimeClass* viewClass);
    // The window's size changed (WM_SIZE), or it is shown or hidden (WM_SHOWWINDOW).
    virtual void OnSize() {}
    virtual void OnShowWindow(bool) {}
    QMdiSubWindow* GetSubWindow() const { return m_window; }

private:
    friend class CMDIFrameWnd;
    friend class ChildWindowWidget;
    void OnActivated(bool active);

    CMDIFrameWnd* m_parent = nullptr;
    QPointer<QMdiSubWindow> m_window;
    std::unique_ptr<CQtView> m_view;
    MenuBarTable m_menu;
};
