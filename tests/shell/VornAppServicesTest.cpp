/*
 * Checks what the application gives its documents: the list they are on, which of them is current,
 * their views and frames, and the settings they read from the profile. The first test opens,
 * activates and closes documents in turn and follows the list, the current document and the tool
 * bar at each stage. The second writes a profile before Start, reads it back through the services
 * interface, then compares a new document's fields with the same values.
 */
#include "document/AppServices.h"
#include "document/ToolCode.h"
#include "document/ViewServices.h"
#include "document/VornDoc.h"
#include "shell/MDIChildWnd.h"
#include "shell/QtView.h"
#include "tests/shell/VornAppFixture.h"

namespace {

using CVornAppTest = VornAppFixture;

// Compares addresses and never looks inside the document, so it can be asked about one that is
// already deleted.
bool OnList(const CVornApp& app, const void* document) {
    for (POSITION position = app.GetDocumentList().GetHeadPosition(); position;)
        if (app.GetDocumentList().GetNext(position) == document)
            return true;
    return false;
}

// New documents join at the tail. The answer is null for an empty list and also for a tail that is
// no CVornDoc.
CVornDoc* NewestDocument(const CVornApp& app) {
    return app.GetDocumentList().IsEmpty()
               ? nullptr
               : dynamic_cast<CVornDoc*>(app.GetDocumentList().GetTail());
}

TEST_F(CVornAppTest, NewDocumentsAreCurrentVornDocsOnTheOneListUntilTheyClose) {
    ASSERT_TRUE(Start(""));
    // Kept as a plain address because Close destroys the application; the last check compares it
    // with whatever services are in force by then.
    const CAppServices* installed = app.get();
    EXPECT_EQ(&AppServices(), installed);
    CVornDoc* first = NewestDocument(*app);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(CVornDoc::GetCurrent(), first);

    // The document finds its view and frame through the view.
    CView* view = GetActiveVornView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetDocument(), first);
    ASSERT_NE(first->GetFrame(), nullptr);
    EXPECT_EQ(first->GetFrame()->GetLocalView(), view);
    EXPECT_EQ(first->GetFrame()->GetRemoteView(), nullptr);
    ASSERT_NE(ViewServicesOf(view), nullptr);
    EXPECT_FALSE(ViewServicesOf(view)->IsRemoteView());
    EXPECT_NE(ViewServicesOf(view)->CreateClientDC(), nullptr);

    app->OnFileNew();
    CVornDoc* second = NewestDocument(*app);
    ASSERT_NE(second, first);
    EXPECT_EQ(app->GetDocumentList().GetCount(), 2);
    EXPECT_EQ(CVornDoc::GetCurrent(), second);

    // Activating the first frame again makes its document current.
    auto* firstFrame = dynamic_cast<CMDIChildWnd*>(static_cast<CQtView*>(view)->GetParentFrame());
    ASSERT_NE(firstFrame, nullptr);
    firstFrame->MDIActivate();
    ProcessEvents();
    EXPECT_EQ(CVornDoc::GetCurrent(), first);
    EXPECT_EQ(GetActiveVornView(), view);

    // Closing deletes the document, so its address is saved as an untyped pointer that can be
    // compared but not followed.
    const void* gone = second;
    second->OnCloseDocument();
    ProcessEvents();
    EXPECT_FALSE(OnList(*app, gone));
    EXPECT_TRUE(OnList(*app, first));
    // One document is still open, so the tool bar stays whole; it is reduced once the last one
    // closes.
    EXPECT_FALSE(Frame().IsToolBarReduced());

    first->OnCloseDocument();
    ProcessEvents();
    EXPECT_TRUE(app->GetDocumentList().IsEmpty());
    EXPECT_TRUE(Frame().IsToolBarReduced());
    EXPECT_EQ(CurrentDocument, nullptr);
    EXPECT_EQ(GetActiveVornView(), nullptr);

    Close();
    EXPECT_NE(&AppServices(), installed);
}

TEST_F(CVornAppTest, DocumentsGetTheirSettingsThroughTheApplication) {
    Profile("[Default tool]\nTool=pen\nTool width=5\nEraser width=3\nTool color=RGB(1,2,3)\n"
            "[Views configuration]\nTile style=vertical\n"
            "[Immidiate recognition]\nRecognition=on\n"
            "[Page]\nPage color scheme=1\nPage height=11000\nPage width=8500\n"
            "Page top=750\nPage bottom=750\nPage left=1000\nPage right=150\n"
            "Page footer=375\nPage header=375\nPage gutter=0\nPage line spacing=400\n");
    ASSERT_TRUE(Start("-e"));
    CAppServices& services = *app;

    // Each group reads its row into its own value type.
    std::int16_t value = -7;
    // The kinds here fill a 16-bit value; colour and page setup need a COLORREF and a PageSetup.
    // The caller has to match the variable to the kind.
    const struct {
        WORD kind;
        std::int16_t value;
    } rows[] = {{SettingsTool, 0},
                {SettingsToolWidth, 5},
                {SettingsEraserWidth, 3},
                {SettingsViews, kViewsVertical}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        EXPECT_TRUE(services.LoadSettings(0, row.kind, &value));
        EXPECT_EQ(value, row.value);
    }
    COLORREF color = 0;
    EXPECT_TRUE(services.LoadSettings(0, SettingsToolColor, &color));
    EXPECT_EQ(color, RGB(1, 2, 3));
    PageSetup page;
    EXPECT_TRUE(services.LoadSettings(0, SettingsPage, &page));
    EXPECT_EQ(page.lineSpacing, 400);
    EXPECT_EQ(page.colorScheme, 1);

    // Groups that documents do not read are not found, and leave the value alone.
    value = -7;
    EXPECT_FALSE(services.LoadSettings(0, SettingKind::fontBar, &value));
    EXPECT_FALSE(services.LoadSettings(1, 0, &value));
    // A known kind with nowhere to put the value also answers FALSE.
    EXPECT_FALSE(services.LoadSettings(0, SettingsTool, nullptr));
    EXPECT_EQ(value, -7);

    app->OnFileNew();
    CVornDoc* document = NewestDocument(*app);
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(document->m_cursor, app->GetCursor(CursorPen));
    EXPECT_EQ(document->m_penWidth, 5);
    EXPECT_EQ(document->m_penColor, RGB(1, 2, 3));
    // The eraser width is a global shared by the documents, not a member like the pen's width.
    EXPECT_EQ(EraserWidth, 3);
    EXPECT_EQ(document->m_viewFlags, kViewsVertical);
    EXPECT_EQ(document->m_immediateRecognition, 1);
    // The profile above has no remote writing entry, so this 1 is the default.
    EXPECT_EQ(document->m_remoteWriting, 1);
    EXPECT_EQ(document->GetPageSetup().lineSpacing, 400);
    EXPECT_EQ(document->GetPageSetup().colorScheme, 1);
}

} // namespace
