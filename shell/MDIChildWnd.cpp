#include "shell/MDIChildWnd.h"

#include "platform/Document.h"
#include "shell/MDIFrameWnd.h"
#include "shell/QtView.h"

#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>

IMPLEMENT_DYNCREATE(CMDIChildWnd, CFrameWnd)

namespace {

// A document frame's window: its close button asks the frame through the loop, as WM_CLOSE.
class ChildWindowWidget final : public QMdiSubWindow {
public:
    explicit ChildWindowWidget(HWND frame) : m_frame(frame) {
        setProperty("tandrelFrame", frame.Value());
    }

protected:
    void closeEvent(QCloseEvent* event) override {
        event->ignore();
        PostMessage(m_frame, WM_CLOSE);
    }

private:
    HWND m_frame;
};

} // namespace

CMDIChildWnd::CMDIChildWnd() = default;

CMDIChildWnd::~CMDIChildWnd() {
    DestroyHandle(); // nothing reaches the frame while it goes
    SetActiveView(nullptr, false);
    m_view.reset(); // leaves the document, which may close when this was its last view
    QMdiSubWindow* window = m_window;
    if (!window)
        return;
    if (QMdiArea* area = m_parent ? m_parent->GetMdiArea() : nullptr)
        area->removeSubWindow(window);
    window->hide();
    window->deleteLater();
}

BOOL CMDIChildWnd::LoadFrame(CMDIFrameWnd& parent, CDocument& document,
                             const CRuntimeClass* viewClass, MenuBarTable menu) {
    QMdiArea* area = parent.GetMdiArea();
    if (!area || m_window || !viewClass || !viewClass->IsDerivedFrom(RUNTIME_CLASS(CQtView)))
        return FALSE;
    m_parent = &parent;
    m_menu = menu;
    CObject* made = viewClass->CreateObject();
    if (!made)
        return FALSE;
    m_view.reset(static_cast<CQtView*>(made));
    auto* window = new ChildWindowWidget(GetSafeHwnd());
    m_window = window;
    QWidget* viewWidget = m_view->CreateWidget(window);
    if (!viewWidget)
        return FALSE;
    window->setWidget(viewWidget);
    area->addSubWindow(window);
    m_view->SetParentFrame(this);
    m_view->SetDocument(&document);
    OnUpdateFrameTitle();
    return SendMessage(GetSafeHwnd(), WM_CREATE) != -1;
}

void CMDIChildWnd::InitialUpdateFrame() {
    QMdiSubWindow* window = m_window;
    if (!m_view || !window)
        return;
    m_view->OnInitialUpdate();
    SetActiveView(m_view.get(), false); // the activation below tells the view
    OnUpdateFrameTitle();
    window->show();
    MDIActivate();
}

QWidget* CMDIChildWnd::GetWidget() const {
    return m_window;
}

void CMDIChildWnd::OnUpdateFrameTitle() {
    const CDocument* document = m_view ? m_view->GetDocument() : nullptr;
    if (QMdiSubWindow* window = m_window; window && document)
        window->setWindowTitle(QString::fromLocal8Bit(document->GetTitle().c_str())); // a file name
}

void CMDIChildWnd::MDIActivate() {
    QMdiSubWindow* window = m_window;
    QMdiArea* area = m_parent ? m_parent->GetMdiArea() : nullptr;
    if (!window || !area)
        return;
    area->setActiveSubWindow(window);
    m_parent->OnChildActivated(this); // also when it was active already
}

void CMDIChildWnd::OnActivated(bool active) {
    if (m_view)
        m_view->OnActivateView(active ? TRUE : FALSE);
}
