// Load background through the program's menu: its item and its shortcut, the file dialog
// answered by the test, and the picture across the top of the page in the writing view.
#include "document/VornDoc.h"
#include "platform/SchemeColors.h"
#include "shell/VornView.h"
#include "tests/shell/VornAppFixture.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QFileDialog>
#include <QImage>
#include <QTimer>

namespace {

using LoadBackgroundTest = VornAppFixture;

// Answers the next file dialog with path once it is up; counts the dialogs answered.
void AnswerFileDialog(const std::string& path, int& answered, QString& suffix) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, path, &answered, &suffix] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll->stop();
        poll->deleteLater();
        suffix = dialog->defaultSuffix();
        dialog->selectFile(QString::fromStdString(path));
        ++answered;
        static_cast<QDialog*>(dialog)->accept();
    });
    poll->start(10);
}

TEST_F(LoadBackgroundTest, TheMenuItemShowsTheDialogAndThePictureCrossesTheTopOfThePage) {
    QImage pixels(425, 100, QImage::Format_RGB32);
    pixels.fill(qRgb(0, 160, 0));
    const std::string path = dir.File("paper.bmp");
    ASSERT_TRUE(pixels.save(QString::fromStdString(path), "BMP"));

    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    QAction* item = Frame().FindMenuAction(ID_LOAD_BACKGROUND);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->text(), QStringLiteral("Load &background..."));
    EXPECT_EQ(item->shortcut(), QKeySequence(QStringLiteral("Ctrl+B")));
    ASSERT_TRUE(item->isEnabled());

    int answered = 0;
    QString suffix;
    AnswerFileDialog(path, answered, suffix);
    item->trigger();
    ProcessEvents();
    EXPECT_EQ(answered, 1);
    EXPECT_EQ(suffix, QStringLiteral("bmp"));
    CDIB& picture = *document->GetBackground().GetPicture();
    EXPECT_EQ(picture.GetWidth(), 425);

    // Across the whole page width: the picture stands where the top margin line was, and the
    // paper and the margin lines start below it.
    auto* view = dynamic_cast<CVornView*>(app->GetActiveVornView());
    ASSERT_NE(view, nullptr);
    view->UpdateWindow();
    const QImage& store = view->GetStore();
    const RECT area = view->GetDrawArea();
    const int width = area.right - area.left;
    const int pictureBottom = area.top + width * 100 / 425; // at the page's scale
    const QColor green(0, 160, 0);
    EXPECT_EQ(store.pixelColor(area.left + width / 2, area.top + 2), green);
    EXPECT_EQ(store.pixelColor(area.left + width / 2, pictureBottom - 3), green);
    const COLORREF paper = SchemeColor(0, kSchemePaper);
    EXPECT_EQ(store.pixelColor(area.left + width / 2, pictureBottom + 10),
              QColor(GetRValue(paper), GetGValue(paper), GetBValue(paper)));
    Close();
}

} // namespace
