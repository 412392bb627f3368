/*
 * Checks how a command finds its handler and how the update pass derives the state of a command
 * from the same route. The route asks the view, which passes on to its document, and then the
 * application; each has a message map with different commands. The handlers only count or record
 * their calls, so a test can tell who was reached and that a probe or an update ran nothing.
 */
#include "platform/CmdTarget.h"

#include "platform/Document.h"
#include "platform/RecordingView.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr UINT kSave = 57603;
constexpr UINT kBold = 32869;
constexpr UINT kAbout = 57664;
constexpr UINT kZoomIn = 32784;
// In none of the message maps below, so the whole route declines it.
constexpr UINT kNoHandler = 32853;

class TestDocument final : public CDocument {
public:
    // The fixture holds the document as a member, so it must not delete itself when its last view
    // is detached.
    TestDocument() { m_bAutoDelete = FALSE; }
    void OnFileSave() { calls.push_back("document save"); }
    void OnBold() { calls.push_back("document bold"); }
    void OnUpdateBold(CCmdUI* ui) { ui->SetCheck(bold ? 1 : 0); }
    std::vector<std::string> calls;
    bool bold = true;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(TestDocument, CDocument)
ON_COMMAND(kSave, OnFileSave)
ON_COMMAND(kBold, OnBold)
ON_UPDATE_COMMAND_UI(kBold, OnUpdateBold)
END_MESSAGE_MAP()

class ZoomingView final : public CView {
public:
    void OnUpdate(CView*, LPARAM, CObject*) override {}
    void OnZoomIn() { ++zooms; }
    // Disables a command that has a working handler, to show that the update handler has the last
    // word over the default of enabled.
    void OnUpdateZoomIn(CCmdUI* ui) { ui->Enable(FALSE); }
    int zooms = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ZoomingView, CView)
ON_COMMAND(kZoomIn, OnZoomIn)
ON_UPDATE_COMMAND_UI(kZoomIn, OnUpdateZoomIn)
END_MESSAGE_MAP()

// Last target of the route, as the application is.
class App final : public CCmdTarget {
public:
    void OnAbout() { ++abouts; }
    int abouts = 0;
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(App, CCmdTarget)
ON_COMMAND(kAbout, OnAbout)
END_MESSAGE_MAP()

// A route of view, document, then application.
class Route final : public CCmdTarget {
public:
    Route(CView& view, CCmdTarget& app) : m_view(view), m_app(app) {}
    BOOL OnCmdMsg(UINT id, UINT code, CCmdUI* ui, bool probe) override {
        // The document is not named here because the view hands on to it what it does not handle
        // itself. The application is asked only when both have declined.
        return m_view.OnCmdMsg(id, code, ui, probe) || m_app.OnCmdMsg(id, code, ui, probe);
    }

private:
    CView& m_view;
    CCmdTarget& m_app;
};

class CCmdTargetTest : public ::testing::Test {
protected:
    void SetUp() override { view.SetDocument(&document); }
    // Detached while both are alive: members are destroyed in reverse order, so the view goes
    // before the document.
    void TearDown() override { view.SetDocument(nullptr); }
    TestDocument document;
    ZoomingView view;
    App app;
    // Holds references to the view and the application, so it is declared after them.
    Route route{view, app};
};

TEST_F(CCmdTargetTest, CommandsGoToTheFirstTargetOfTheRouteThatHandlesThem) {
    EXPECT_TRUE(route.OnCmdMsg(kBold, CN_COMMAND, nullptr, false));
    EXPECT_TRUE(route.OnCmdMsg(kAbout, CN_COMMAND, nullptr, false));
    EXPECT_TRUE(route.OnCmdMsg(kZoomIn, CN_COMMAND, nullptr, false));
    EXPECT_FALSE(route.OnCmdMsg(kNoHandler, CN_COMMAND, nullptr, false));
    EXPECT_EQ(document.calls, (std::vector<std::string>{"document bold"}));
    EXPECT_EQ(app.abouts, 1);
    EXPECT_EQ(view.zooms, 1);
    // A probe finds the handler and calls nothing.
    EXPECT_TRUE(route.OnCmdMsg(kSave, CN_COMMAND, nullptr, true));
    EXPECT_EQ(document.calls.size(), 1u);
}

TEST_F(CCmdTargetTest, TheUpdatePassEnablesChecksAndDisablesWhatNobodyHandles) {
    struct Case {
        UINT id;
        bool enabled;
        // Empty when no handler called SetCheck, which is different from a check of 0.
        std::optional<int> check;
    };
    document.bold = true;
    const Case cases[] = {
        {kBold, true, 1},               // update handler of the document sets the check
        {kSave, true, std::nullopt},    // a command handler without an update handler: enabled
        {kAbout, true, std::nullopt},   // handled by the last target
        {kZoomIn, false, std::nullopt}, // the view's update handler disables it
        {kNoHandler, false, std::nullopt},
    };
    for (const Case& c : cases) {
        CCmdUI ui(c.id);
        ui.DoUpdate(route);
        EXPECT_EQ(ui.IsEnabled(), c.enabled) << c.id;
        EXPECT_EQ(ui.GetCheck(), c.check) << c.id;
    }
    EXPECT_TRUE(document.calls.empty()); // the update pass runs no command
}

} // namespace
