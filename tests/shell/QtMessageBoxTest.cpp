/*
 * Shows real message boxes offscreen and answers them by a posted message. Each case posts WM_USER
 * to a Presser and then calls Show, which blocks; the message is delivered inside the box's own
 * loop, where the Presser notes what is on the screen and clicks. The answer and the notes are
 * compared after Show returns.
 */
#include "shell/QtMessageBox.h"

#include "ShellTestSupport.h"
#include "platform/qt/QtMessageLayer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Presses a button of the box that is up when the posted message arrives.
class Presser final : public CMessageWindow {
public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return 0;
        title = box->windowTitle();
        text = box->text();
        icon = box->icon();
        // button gives null if the box lacks the wanted button. Nothing is clicked then, and the
        // timer in the test ends the box.
        if (QAbstractButton* button = box->button(press))
            button->click();
        return 0;
    }
    QMessageBox::StandardButton press = QMessageBox::NoButton;
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
};

TEST(CQtMessageBoxTest, PostedMessagesArriveWhileTheBoxIsUpAndThePressedButtonAnswers) {
    struct Case {
        unsigned type;
        QMessageBox::StandardButton press;
        int answer;
        QMessageBox::Icon icon;
    };
    // Without an icon flag the box must show none; the exclamation flag is expected as Warning and
    // the stop flag as Critical.
    const Case cases[] = {
        {MB_YESNOCANCEL | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Question},
        {MB_YESNOCANCEL, QMessageBox::Cancel, IDCANCEL, QMessageBox::NoIcon},
        {MB_YESNO, QMessageBox::Yes, IDYES, QMessageBox::NoIcon},
        {MB_OKCANCEL | MB_ICONEXCLAMATION, QMessageBox::Cancel, IDCANCEL, QMessageBox::Warning},
        {MB_OK | MB_ICONSTOP, QMessageBox::Ok, IDOK, QMessageBox::Critical},
    };
    EnsureQApplication();
    CQtMessageLayer layer;
    CQtMessageBox presenter;
    for (const Case& c : cases) {
        Presser presser;
        presser.press = c.press;
        PostMessage(presser.GetSafeHwnd(), WM_USER);
        // Should the box not come up as expected, it is rejected after a while.
        QTimer::singleShot(5000, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        EXPECT_EQ(presenter.Show("Save changes to a.qvx?", "Tandrel", c.type), c.answer);
        EXPECT_EQ(presser.title, QStringLiteral("Tandrel"));
        EXPECT_EQ(presser.text, QStringLiteral("Save changes to a.qvx?"));
        EXPECT_EQ(presser.icon, c.icon);
    }
}

} // namespace
