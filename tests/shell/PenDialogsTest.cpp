// The pen dialogs on their real widgets, offscreen: the width dialog's range check, the colour
// dialog's start, and the Tools menu's tool, pen and default-tool commands in the program.
#include "shell/PenDialogs.h"

#include "document/ToolCode.h"
#include "document/VornDoc.h"
#include "platform/MessageBox.h"
#include "tests/shell/VornAppFixture.h"

#include <QAction>
#include <QApplication>
#include <QColorDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <functional>

namespace {

constexpr const char* kRangeMessage = "Please enter an integer between 1 and 20.";

// Tests both limits and their neighbours, 0 and 21. Text that is no number gets a different
// message from a number out of range, and blanks around a number are ignored.
TEST(CPenWidthDialogTest, RefusesWidthsOutsideOneToTwentyAndStaysOpen) {
    EnsureQApplication();
    CRecordingMessageBox boxes;
    const struct {
        const char* text;
        bool accepted;
        const char* message;
    } rows[] = {
        {"0", false, kRangeMessage},  {"21", false, kRangeMessage},
        {"-3", false, kRangeMessage}, {"abc", false, "Please enter an integer."},
        {"1", true, nullptr},         {"20", true, nullptr},
        {" 5 ", true, nullptr},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        // Each row starts from width 2, which no row enters, so a refused entry can be told by
        // GetWidth still giving 2.
        CPenWidthDialog dialog(nullptr, 2);
        EXPECT_EQ(dialog.GetEdit()->text(), QStringLiteral("2"));
        // The object name carries the control id as text.
        EXPECT_EQ(dialog.GetEdit()->objectName(), QStringLiteral("206"));
        dialog.show();
        dialog.GetEdit()->setText(row.text);
        // One recorder serves all the rows, so the boxes are counted from here.
        const std::size_t before = boxes.Boxes().size();
        dialog.accept();
        EXPECT_EQ(dialog.isVisible(), !row.accepted);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
        if (row.accepted) {
            // The expected number comes from the trimmed text, so " 5 " must give 5.
            EXPECT_EQ(dialog.GetWidth(), QString(row.text).trimmed().toInt());
            EXPECT_EQ(boxes.Boxes().size(), before);
        } else {
            ASSERT_EQ(boxes.Boxes().size(), before + 1);
            EXPECT_EQ(boxes.Boxes().back().text, row.message);
            EXPECT_EQ(dialog.GetWidth(), 2);
        }
    }
}

// The typed 9 is valid, so it is the cancelling and not the range check that keeps 4.
TEST(CPenWidthDialogTest, CancelKeepsTheWidth) {
    EnsureQApplication();
    CPenWidthDialog dialog(nullptr, 4);
    dialog.show();
    dialog.GetEdit()->setText("9");
    dialog.reject();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetWidth(), 4);
}

TEST(MakePenColorDialogTest, StartsAtThePenColourWithTheWindowColourAsCustomColours) {
    EnsureQApplication();
    QWidget owner;
    QPalette palette = owner.palette();
    // The colour is set for the role the owner paints its background with, as that is the one a
    // window colour is read from.
    palette.setColor(owner.backgroundRole(), QColor(12, 34, 56));
    owner.setPalette(palette);
    // The dialog has a Qt parent and a unique_ptr as well. It is declared after owner and so
    // destroyed first, which takes it off the parent's list and avoids a second delete.
    const std::unique_ptr<QColorDialog> dialog = MakePenColorDialog(&owner, RGB(200, 10, 20));
    EXPECT_EQ(dialog->currentColor(), QColor(200, 10, 20));
    EXPECT_EQ(dialog->parentWidget(), &owner);
    // The custom colours are static in QColorDialog, shared by the whole process, so they are read
    // from the class and not from this dialog.
    ASSERT_EQ(QColorDialog::customCount(), 16);
    for (int index = 0; index < 16; ++index)
        EXPECT_EQ(QColorDialog::customColor(index), QColor(12, 34, 56)) << index;
}

using PenCommandsTest = VornAppFixture;

// Runs act on the next modal dialog of type Dialog once it is up.
template <typename Dialog>
void WhenModal(std::function<void(Dialog&)> act) {
    // On the heap because this function returns before the dialog opens. Call it before triggering
    // the command, since the trigger doesn't return until the modal dialog closes.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        // The cast gives null when no dialog is up or another type is, and the timer then tries
        // again at its next tick.
        auto* dialog = dynamic_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // Stopped before act runs, as act may itself run events and a further tick would call it
        // twice. deleteLater is used because a timer must not be deleted inside its own signal.
        poll->stop();
        poll->deleteLater();
        act(*dialog);
    });
    poll->start(10);
}

TEST_F(PenCommandsTest, ToolsMenuChecksThePenAndItsDialogsSetThePen) {
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->m_tool, ToolBrush);
    QAction* pen = Frame().FindMenuAction(ID_TOOL_PEN);
    ASSERT_NE(pen, nullptr);
    auto* tools = qobject_cast<QMenu*>(pen->parent());
    ASSERT_NE(tools, nullptr);
    EXPECT_EQ(Frame().FindMenuAction(ID_TOOL_ELLIPSE)->text(), QStringLiteral("E&llipse"));
    EXPECT_EQ(Frame().FindMenuAction(ID_USE_TOOL_AS_DEFAULT)->text(),
              QStringLiteral("&Use current  tool as default"));
    CToolBar& bar = Frame().GetToolBar();
    // The menu and the tool bar are refreshed by separate calls, so both are made before the two
    // check marks are read.
    const auto penChecked = [&] {
        Frame().UpdateMenu(*tools);
        Frame().OnIdleUpdateCmdUI();
        QAction* button = bar.GetAction(bar.CommandToIndex(ID_TOOL_PEN));
        EXPECT_NE(button, nullptr);
        // EXPECT_NE doesn't end the lambda, so a null button is guarded here and counts as
        // unchecked.
        return std::make_pair(pen->isChecked(), button && button->isChecked());
    };
    pen->trigger();
    ProcessEvents();
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(penChecked(), std::make_pair(true, true));
    // Choosing the pen while it is the current tool goes back to the brush.
    pen->trigger();
    ProcessEvents();
    EXPECT_EQ(document->m_tool, ToolBrush);
    EXPECT_EQ(penChecked(), std::make_pair(false, false));

    // 25 gets the range message and the dialog stays; 8 is taken.
    int shown = 0;
    WhenModal<CPenWidthDialog>([&](CPenWidthDialog& dialog) {
        ++shown;
        dialog.GetEdit()->setText("25");
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        dialog.GetEdit()->setText("8");
        dialog.accept();
    });
    Frame().FindMenuAction(ID_PEN_WIDTH)->trigger();
    ProcessEvents();
    // Shows that the callback ran; if no dialog had come up, the checks inside it would have been
    // skipped unnoticed.
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(boxes->Boxes().size(), 1u);
    EXPECT_EQ(boxes->Boxes().back().text, kRangeMessage);
    EXPECT_EQ(document->m_penWidth, 8);

    // The colour dialog opens at the pen colour.
    document->m_penColor = RGB(0, 0, 255);
    // A default QColor is invalid, so the comparison below also fails if the dialog never opened.
    QColor opened;
    WhenModal<QColorDialog>([&](QColorDialog& dialog) {
        opened = dialog.currentColor();
        dialog.reject();
    });
    Frame().FindMenuAction(ID_PEN_COLOR)->trigger();
    ProcessEvents();
    EXPECT_EQ(opened, QColor(0, 0, 255));
    EXPECT_EQ(document->m_penColor, RGB(0, 0, 255));

    // The pen as the default tool: written, and the next document starts with it.
    pen->trigger();
    // The defaults come from the document's present pen: the tool just chosen again, the width 8
    // from the dialog and the blue set above.
    Frame().FindMenuAction(ID_USE_TOOL_AS_DEFAULT)->trigger();
    ProcessEvents();
    const std::string profile = ProfileText();
    EXPECT_NE(profile.find("Tool=pen"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Tool width=8"), std::string::npos) << profile;
    EXPECT_NE(profile.find("Tool color=RGB(0,0,255)"), std::string::npos) << profile;
    Frame().FindMenuAction(ID_FILE_NEW)->trigger();
    ProcessEvents();
    auto* next = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(next, nullptr);
    // The old document has the same pen, so the checks below mean something only if this is
    // another one.
    ASSERT_NE(next, document);
    EXPECT_EQ(next->m_tool, ToolPen);
    EXPECT_EQ(next->m_penWidth, 8);
    Close();
}

} // namespace
