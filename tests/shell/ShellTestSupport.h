// A small application of the tests' own on the shell: a document that logs its operations, a
// main frame with a few commands, and the QApplication all shell tests share.
#pragma once

#include "document/DocumentPacket.h"
#include "platform/Document.h"
#include "platform/MessageBox.h"
#include "shell/DocTemplate.h"
#include "shell/MDIChildWnd.h"
#include "shell/MDIFrameWnd.h"
#include "shell/QtView.h"
#include "shell/WinApp.h"

#include <QImage>
#include <QMdiArea>
#include <QPoint>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

// Makes the process's QApplication on first use; it lives to the end of the process.
void EnsureQApplication();

// Everything the test classes did, in order.
std::vector<std::string>& TestLog();

// The little-endian word of a sent packet at offset; its type at PacketTypeOffset.
inline WORD PacketWord(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    return static_cast<WORD>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

inline constexpr UINT kCmdEverywhere = 40001; // every target of the route handles it
inline constexpr UINT kCmdFromDocOn = 40002;  // the document, frames and application
inline constexpr UINT kCmdFromChildOn = 40003;
inline constexpr UINT kCmdFromMainOn = 40004;
inline constexpr UINT kCmdAppOnly = 40005;
inline constexpr UINT kCmdNobody = 40006;
inline constexpr UINT kCmdChecked = 40007; // the document's update handler checks it
inline constexpr UINT kPaneText = 40010;   // a status pane the main frame labels
// The tool bar's pen-token (32810) to Join (32829) commands: the main frame logs "command N".
inline constexpr UINT kCmdPenButtonsFirst = 32810;
inline constexpr UINT kCmdPenButtonsLast = 32829;

class TestDocument final : public CDocument {
    DECLARE_DYNCREATE(TestDocument)
public:
    ~TestDocument() override;
    BOOL OnNewDocument() override;
    BOOL OnOpenDocument(const char* path) override;
    BOOL OnSaveDocument(const char* path) override;
    void OnCloseDocument() override;

    static bool s_failOpen;
    static std::function<void()> s_onClose; // runs at the start of the close operation

    void OnEverywhere() { TestLog().push_back("document"); }
    void OnUpdateChecked(CCmdUI* ui) { ui->SetCheck(1); }
    DECLARE_MESSAGE_MAP()
};

class TestView final : public CQtView {
    DECLARE_DYNCREATE(TestView)
public:
    void OnEverywhere() { TestLog().push_back("view"); }
    void OnActivateView(BOOL active) override {
        TestLog().push_back(active ? "activate view" : "deactivate view");
    }
    DECLARE_MESSAGE_MAP()
};

class TestChildFrame final : public CMDIChildWnd {
    DECLARE_DYNCREATE(TestChildFrame)
public:
    void OnEverywhere() { TestLog().push_back("child frame"); }
    void OnFromDoc() { TestLog().push_back("child frame"); }
    void OnFromChild() { TestLog().push_back("child frame"); }
    DECLARE_MESSAGE_MAP()
};

class TestMainFrame final : public CMDIFrameWnd {
public:
    void OnEverywhere() { TestLog().push_back("main frame"); }
    void OnFromLater() { TestLog().push_back("main frame"); }
    std::function<int()> onCreate;
    int OnCreate() { return onCreate ? onCreate() : 0; }
    void OnUpdatePane(CCmdUI* ui) { ui->SetText("Page 3"); }
    void OnPenButtonCommand(UINT id) { TestLog().push_back("command " + std::to_string(id)); }
    void OnShowWindow(BOOL show, UINT) { TestLog().push_back(show ? "shown" : "hidden"); }
    DECLARE_MESSAGE_MAP()
};

class TestApp final : public CWinApp {
public:
    TestApp() = default;
    ~TestApp() override { TestLog().push_back("destructor"); }

    BOOL InitApplication() override {
        TestLog().push_back("InitApplication");
        return TRUE;
    }
    // Makes the main frame and the template; then runs onStart (when set) and answers its
    // result.
    BOOL InitInstance() override;
    int Run() override {
        TestLog().push_back("Run");
        return CWinApp::Run();
    }
    int ExitInstance() override {
        TestLog().push_back("ExitInstance");
        return CWinApp::ExitInstance();
    }
    // Makes the main frame and the template, as InitInstance does. The template's frames
    // show the document menu.
    BOOL MakeMainFrame();
    TestMainFrame* MainFrame() const;
    CDocTemplate& Template() const { return *GetTemplates().front(); }
    BOOL PromptSaveAsName(CString& path) override {
        path = saveAsName;
        return saveAsName.IsEmpty() ? FALSE : TRUE;
    }

    void OnEverywhere() { TestLog().push_back("application"); }
    void OnFromLater() { TestLog().push_back("application"); }

    std::function<BOOL()> onStart;
    CString saveAsName;
    DECLARE_MESSAGE_MAP()
};

// Runs the event loop until done answers true or five seconds have passed.
bool RunUntil(const std::function<bool()>& done);
// Delivers what the loop has queued, without waiting.
void ProcessEvents();

class CVornView;
class QWidget;
// Creates the writing view's widget and shows it, after its first update, with a draw area of
// 850 x 1100 pixels: 10 document units a pixel on the default page. Answers the widget.
QWidget* ShowAtPageScale(CVornView& view);
// The view's store from the draw area's top-left on, which the rulers border: pixels of the
// page as ShowAtPageScale maps it.
QImage PageImage(CVornView& view);
// A point of the draw area in the view's client pixels.
QPoint AtPage(const CVornView& view, QPoint point);

inline bool Logged(const char* entry) {
    return std::find(TestLog().begin(), TestLog().end(), entry) != TestLog().end();
}

// An application with its main frame, without a message loop of its own.
class ShellFixture : public ::testing::Test {
protected:
    ShellFixture() {
        EnsureQApplication();
        TestLog().clear();
        TestDocument::s_failOpen = false;
        TestDocument::s_onClose = nullptr;
        app = std::make_unique<TestApp>();
        EXPECT_TRUE(app->MakeMainFrame());
        boxes = std::make_unique<CRecordingMessageBox>(); // over the application's Qt boxes
    }
    ~ShellFixture() override {
        boxes.reset();
        app.reset();
        ProcessEvents();
    }
    int SubWindowCount() const {
        ProcessEvents();
        return static_cast<int>(app->MainFrame()->GetMdiArea()->subWindowList().size());
    }

    std::unique_ptr<TestApp> app;
    std::unique_ptr<CRecordingMessageBox> boxes;
};
