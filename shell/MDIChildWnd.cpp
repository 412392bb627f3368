/*
 * Ties a document frame to a Qt sub-window and to the one view it owns. LoadFrame builds the
 * window, the view and its widget and then sends WM_CREATE; InitialUpdateFrame follows once the
 * document is ready, and fills, shows and activates the view. Activation runs through the parent
 * frame, which calls back into OnActivated. The widget may outlive the frame until the event loop
 * deletes it, so the destructor detaches it.
 */
#include "shell/MDIChildWnd.h"

#include "platform/Document.h"
#include "shell/MDIFrameWnd.h"
#include "shell/QtView.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

// A document frame's window: its close button asks the frame through the loop, as WM_CLOSE;
// its size and showing go to the frame while the frame exists.
class ChildWindowWidget final : public QMdiSubWindow {
public:
    // The property carries the handle's value, by which the parent frame finds the document frame
    // belonging to a sub-window.
    explicit ChildWindowWidget(CMDIChildWnd& frame) : m_hwnd(frame.GetSafeHwnd()), m_frame(&frame) {
        setProperty("tandrelFrame", m_hwnd.Value());
    }
    void Detach() { m_frame = nullptr; }

protected:
    void closeEvent(QCloseEvent* event) override {
        // Ignoring the event keeps the window open; whether it closes is settled when the posted
        // message is handled.
        event->ignore();
        PostMessage(m_hwnd, WM_CLOSE);
    }
    void resizeEvent(QResizeEvent* event) override {
        QMdiSubWindow::resizeEvent(event);
        if (m_frame)
            m_frame->OnSize();
    }
    void showEvent(QShowEvent* event) override {
        QMdiSubWindow::showEvent(event);
        if (m_frame)
            m_frame->OnShowWindow(true);
    }

private:
    HWND m_hwnd;
    CMDIChildWnd* m_frame;
};

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() {
    DestroyHandle(); // nothing reaches the frame while it goes
    SetActiveView(nullptr, false);
    m_view.reset(); // leaves the document, which may close when this was its last view
    QMdiSubWindow* window = m_window;
    if (!window)
        return;
    // Detached before the window is removed and hidden, since the events this raises would
    // otherwise call into a frame being destroyed.
    static_cast<ChildWindowWidget*>(window)->Detach();
    if (QMdiArea* area = m_parent ? m_parent->GetMdiArea() : nullptr)
        area->removeSubWindow(window);
    window->hide();
    window->deleteLater();
}

BOOL CMDIChildWnd::LoadFrame(CMDIFrameWnd& parent, CDocument& document,
                             const CRuntimeClass* viewClass, MenuBarTable menu) {
    QMdiArea* area = parent.GetMdiArea();
    // The class check is what makes the static_cast in OnCreateClient valid. A frame that has its
    // window refuses a second load.
    if (!area || m_window || !viewClass || !viewClass->IsDerivedFrom(RUNTIME_CLASS(CQtView)))
        return FALSE;
    m_parent = &parent;
    m_menu = menu;
    auto* window = new ChildWindowWidget(*this);
    m_window = window;
    QWidget* client = OnCreateClient(window, document, viewClass);
    // The window stays in m_window after this failure, and the frame's destructor disposes of it.
    if (!client)
        return FALSE;
    window->setWidget(client);
    area->addSubWindow(window);
    OnUpdateFrameTitle();
    return SendMessage(GetSafeHwnd(), WM_CREATE) != -1;
}

QWidget* CMDIChildWnd::OnCreateClient(QWidget* window, CDocument& document,
                                      const CRuntimeClass* viewClass) {
    CObject* made = viewClass->CreateObject();
    if (!made)
        return nullptr;
    // Owned before the widget is made, so a view whose widget fails is still deleted with the
    // frame.
    m_view.reset(static_cast<CQtView*>(made));
    QWidget* viewWidget = m_view->CreateWidget(window);
    if (!viewWidget)
        return nullptr;
    m_view->SetParentFrame(this);
    m_view->SetDocument(&document);
    return viewWidget;
}

void CMDIChildWnd::InitialUpdateFrame() {
    QMdiSubWindow* window = m_window;
    CQtView* view = GetView();
    if (!view || !window)
        return;
    view->OnInitialUpdate();
    SetActiveView(view, false); // the activation below tells the view
    OnUpdateFrameTitle();
    window->show();
    MDIActivate();
}

QWidget* CMDIChildWnd::GetWidget() const {
    return m_window;
}

// Does nothing until the view has its document, so an early call is harmless to the caption.
void CMDIChildWnd::OnUpdateFrameTitle() {
    const CQtView* view = GetView();
    const CDocument* document = view ? view->GetDocument() : nullptr;
    if (QMdiSubWindow* window = m_window; window && document)
        window->setWindowTitle(QString::fromLocal8Bit(document->GetTitle().c_str())); // a file name
}

void CMDIChildWnd::MDIActivate() {
    QMdiSubWindow* window = m_window;
    QMdiArea* area = m_parent ? m_parent->GetMdiArea() : nullptr;
    if (!window || !area)
        return;
    area->setActiveSubWindow(window);
    // Qt signals only a change of active window. When the signal does come, this second call finds
    // the same handle and returns.
    m_parent->OnChildActivated(this); // also when it was active already
}

// The active view is told if it belongs to this frame; failing that, the frame's own view is told,
// so a view hears of it even before one is set active.
void CMDIChildWnd::OnActivated(bool active) {
    if (auto* view = dynamic_cast<CQtView*>(GetActiveView());
        view && view->GetParentFrame() == this)
        view->OnActivateView(active ? TRUE : FALSE);
    else if (CQtView* own = GetView())
        own->OnActivateView(active ? TRUE : FALSE);
}
