/*
 * Builds the small application that the shell tests drive and the helpers that pump events and
 * look at a writing view. TestApp registers one document template and loads a main frame; commands
 * then travel through the message maps, and handlers record themselves in the shared TestLog,
 * which tests read back in order. The view helpers need a running QApplication, so
 * EnsureQApplication comes before them.
 */
#include "ShellTestSupport.h"

#include "shell/VornView.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>

namespace {

const MenuItem kFileItems[] = {{ID_FILE_NEW, "&New\tCtrl+N"},
                               {ID_FILE_OPEN, "&Open..."},
                               {ID_FILE_SAVE, "&Save"},
                               {0, nullptr},
                               {ID_FILE_MRU_FILE1, "Recent File"},
                               {ID_FILE_MRU_FILE1 + 1, "Recent File"},
                               {ID_FILE_MRU_FILE1 + 2, "Recent File"},
                               {ID_FILE_MRU_FILE1 + 3, "Recent File"},
                               {0, nullptr},
                               {ID_APP_EXIT, "E&xit"}};
const MenuItem kTestItems[] = {
    {kCmdEverywhere, "Everywhere"}, {kCmdNobody, "Nobody"}, {kCmdChecked, "Checked"}};
const MenuPopup kMenu[] = {{"&File", kFileItems}, {"&Test", kTestItems}};
const MenuItem kDocumentItems[] = {
    {ID_FILE_NEW, "&New\tCtrl+N"}, {ID_FILE_CLOSE, "&Close"}, {ID_FILE_SAVE, "&Save"}};
const MenuPopup kDocumentMenu[] = {{"&File", kDocumentItems}, {"&Test", kTestItems}};

} // namespace

void EnsureQApplication() {
    // QApplication keeps a reference to argc and uses argv for as long as it lives, so these are
    // static rather than locals that end with the call.
    static int argc = 1;
    static char name[] = "tandrel_shell_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance())
        new QApplication(argc, argv); // lives to the end of the process
}

std::vector<std::string>& TestLog() {
    static std::vector<std::string> log;
    return log;
}

bool TestDocument::s_failOpen = false;
std::function<void()> TestDocument::s_onClose;

// The message maps from here on drop one target at a time. The view handles only kCmdEverywhere,
// the document also kCmdFromDocOn, the child frame also kCmdFromChildOn, the main frame also
// kCmdFromMainOn, and the application kCmdAppOnly as well. The entry logged for a command
// therefore tells which target took it.
IMPLEMENT_DYNCREATE(TestDocument, CDocument)
BEGIN_MESSAGE_MAP(TestDocument, CDocument)
ON_COMMAND(kCmdEverywhere, OnEverywhere)
ON_COMMAND(kCmdFromDocOn, OnEverywhere)
ON_UPDATE_COMMAND_UI(kCmdChecked, OnUpdateChecked)
END_MESSAGE_MAP()

TestDocument::~TestDocument() {
    TestLog().push_back("document destroyed");
}

BOOL TestDocument::OnNewDocument() {
    TestLog().push_back("OnNewDocument");
    return CDocument::OnNewDocument();
}

BOOL TestDocument::OnOpenDocument(const char* path) {
    TestLog().push_back(std::string("OnOpenDocument ") + path);
    // The attempt is logged before s_failOpen is looked at, so a refused open still leaves its
    // entry.
    return s_failOpen ? FALSE : CDocument::OnOpenDocument(path);
}

BOOL TestDocument::OnSaveDocument(const char* path) {
    TestLog().push_back(std::string("OnSaveDocument ") + path);
    return CDocument::OnSaveDocument(path);
}

void TestDocument::OnCloseDocument() {
    TestLog().push_back("OnCloseDocument");
    if (s_onClose)
        s_onClose();
    CDocument::OnCloseDocument();
}

IMPLEMENT_DYNCREATE(TestView, CQtView)
BEGIN_MESSAGE_MAP(TestView, CQtView)
ON_COMMAND(kCmdEverywhere, OnEverywhere)
END_MESSAGE_MAP()

IMPLEMENT_DYNCREATE(TestChildFrame, CMDIChildWnd)
BEGIN_MESSAGE_MAP(TestChildFrame, CMDIChildWnd)
ON_COMMAND(kCmdEverywhere, OnEverywhere)
ON_COMMAND(kCmdFromDocOn, OnFromDoc)
ON_COMMAND(kCmdFromChildOn, OnFromChild)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestMainFrame, CMDIFrameWnd)
ON_WM_CREATE()
ON_WM_SHOWWINDOW()
ON_COMMAND(kCmdEverywhere, OnEverywhere)
ON_COMMAND(kCmdFromDocOn, OnFromLater)
ON_COMMAND(kCmdFromChildOn, OnFromLater)
ON_COMMAND(kCmdFromMainOn, OnFromLater)
ON_UPDATE_COMMAND_UI(kPaneText, OnUpdatePane)
ON_COMMAND_RANGE(kCmdPenButtonsFirst, kCmdPenButtonsLast, OnPenButtonCommand)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(TestApp, CWinApp)
ON_COMMAND(kCmdEverywhere, OnEverywhere)
ON_COMMAND(kCmdFromDocOn, OnFromLater)
ON_COMMAND(kCmdFromChildOn, OnFromLater)
ON_COMMAND(kCmdFromMainOn, OnFromLater)
ON_COMMAND(kCmdAppOnly, OnFromLater)
END_MESSAGE_MAP()

BOOL TestApp::MakeMainFrame() {
    auto* docTemplate = new CDocTemplate(3, RUNTIME_CLASS(TestDocument),
                                         RUNTIME_CLASS(TestChildFrame), RUNTIME_CLASS(TestView));
    docTemplate->SetMenu(kDocumentMenu);
    AddDocTemplate(docTemplate);
    auto* frame = new TestMainFrame;
    if (!frame->LoadFrame(kMenu)) {
        frame->DestroyWindow();
        return FALSE;
    }
    // Set only once the frame has loaded, and before InitInstance calls onStart, so that onStart
    // can use MainFrame().
    m_pMainWnd = frame;
    return TRUE;
}

BOOL TestApp::InitInstance() {
    TestLog().push_back("InitInstance");
    if (!MakeMainFrame())
        return FALSE;
    return onStart ? onStart() : TRUE;
}

TestMainFrame* TestApp::MainFrame() const {
    return static_cast<TestMainFrame*>(m_pMainWnd);
}

// done is asked before the clock is looked at, so a condition that already holds answers true
// without processing events. The limit is tested only between passes, and one slow event handler
// can overrun it.
bool RunUntil(const std::function<bool()>& done) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (!done()) {
        if (elapsed.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    }
    return true;
}

void ProcessEvents() {
    QCoreApplication::processEvents();
    // Outside a running event loop processEvents leaves deleteLater() requests pending, so they
    // are sent explicitly. Without this, closed windows would still be counted by callers such as
    // SubWindowCount.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QImage PageImage(CVornView& view) {
    const RECT area = view.GetDrawArea();
    const QImage& store = view.GetStore();
    // The copy runs to the store's right and bottom edges and has its own pixels, so later drawing
    // in the view does not change it.
    return store.copy(area.left, area.top, store.width() - area.left, store.height() - area.top);
}

QPoint AtPage(const CVornView& view, QPoint point) {
    const RECT area = view.GetDrawArea();
    return point + QPoint(area.left, area.top);
}

QWidget* ShowAtPageScale(CVornView& view) {
    QWidget* widget = view.CreateWidget(nullptr);
    widget->resize(850, 1100);
    widget->show();
    ProcessEvents();
    view.OnInitialUpdate();
    const RECT area = view.GetDrawArea();
    // The first size shows how much the borders take, and this adds it back. If 850 pixels leave a
    // draw area 830 wide, the new width is 1700 - 830 = 870, which leaves 850 as long as the
    // borders keep their size.
    widget->resize(2 * 850 - (area.right - area.left), 2 * 1100 - (area.bottom - area.top));
    ProcessEvents();
    view.UpdateWindow();
    return widget;
}
