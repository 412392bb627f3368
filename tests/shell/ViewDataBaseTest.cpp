// The database view of template 4: a frame that opens, shows none of its document and closes.
#include "shell/ViewDataBase.h"

#include "document/VornDoc.h"
#include "model/Cluster.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "shell/DocTemplate.h"
#include "tests/shell/VornAppFixture.h"

#include <QImage>
#include <QWidget>
#include <cstring>

namespace {

using CViewDataBaseTest = VornAppFixture;

TEST_F(CViewDataBaseTest, AFrameOfTemplateFourOpensPaintsNothingAndCloses) {
    ASSERT_TRUE(Start());
    CDocTemplate* dataBase = nullptr;
    // The template is picked by resource id, not by position, so the order of registration does
    // not matter. The pointer is borrowed from the application's list and is used until Close().
    for (const auto& docTemplate : app->GetTemplates())
        if (docTemplate->GetResourceId() == 4)
            dataBase = docTemplate.get();
    ASSERT_NE(dataBase, nullptr);
    auto* document = dynamic_cast<CVornDoc*>(dataBase->OpenDocumentFile(nullptr));
    ASSERT_NE(document, nullptr);
    // Ink the writing view would show.
    auto* stroke = new CStroke;
    stroke->SetPenWidth(40);
    stroke->SetColor(RGB(200, 0, 0));
    stroke->AddPoints(std::vector<LPoint>{{100, 100}, {8000, 9000}});
    auto* cluster = new CCluster;
    cluster->AddStroke(stroke);
    JournalAddTail(cluster, document->GetRootList());

    // Opening the document must have made its new frame the active one; the casts then prove that
    // the template chose the database frame and view.
    auto* frame = dynamic_cast<CViewDataBaseFrame*>(Frame().MDIGetActive());
    ASSERT_NE(frame, nullptr);
    auto* view = dynamic_cast<CViewDataBase*>(frame->GetView());
    ASSERT_NE(view, nullptr);
    EXPECT_STREQ(view->GetRuntimeClass()->m_lpszClassName, "CViewDataBase");
    EXPECT_EQ(view->GetDocument(), document);
    QWidget* widget = view->GetWidget();
    ASSERT_NE(widget, nullptr);
    ProcessEvents();
    const QImage shown = widget->grab().toImage();
    ASSERT_FALSE(shown.isNull());
    const QRgb background = shown.pixel(0, 0);
    // Each pixel is compared with the top-left one, so any single colour passes and no particular
    // background is assumed. With the stroke in the document, a count of 0 means that the view
    // ignores the ink, not that there was none.
    int other = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            other += shown.pixel(x, y) != background;
    EXPECT_EQ(other, 0);

    document->OnCloseDocument();
    // Deferred deletions are delivered here, before the template's documents are counted.
    ProcessEvents();
    EXPECT_EQ(dataBase->GetDocumentCount(), 0);
    Close();
}

} // namespace
