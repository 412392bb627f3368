/*
 * Checks that ShowMessageBox takes its answers from a recording presenter while one is alive, and
 * otherwise writes the box to the trace and answers by itself.
 */
#include "platform/MessageBox.h"

#include "platform/Diagnostics.h"

#include <gtest/gtest.h>

namespace {

TEST(MessageBoxTest, RecordsBoxesAndAnswersAsScripted) {
    CRecordingMessageBox boxes;
    boxes.QueueAnswer(IDCANCEL);
    EXPECT_EQ(ShowMessageBox("Save changes?", MB_OKCANCEL | MB_ICONEXCLAMATION), IDCANCEL);
    EXPECT_EQ(ShowMessageBox("No heap memory !", MB_OK | MB_ICONSTOP, "Error"), IDOK);
    // The one queued answer is used up, so these last two boxes get defaults: IDOK for MB_OK,
    // IDYES for MB_YESNO.
    EXPECT_EQ(ShowMessageBox("Replace?", MB_YESNO), IDYES);
    ASSERT_EQ(boxes.Boxes().size(), 3u);
    EXPECT_EQ(boxes.Boxes()[0].caption, "Tandrel");
    EXPECT_EQ(boxes.Boxes()[1].text, "No heap memory !");
    EXPECT_EQ(boxes.Boxes()[1].caption, "Error");
    EXPECT_EQ(boxes.Boxes()[1].type, MB_OK | MB_ICONSTOP);
}

TEST(MessageBoxTest, WithoutAPresenterTheBoxGoesToTheTrace) {
    CDiagnosticCapture capture;
    EXPECT_EQ(ShowMessageBox("Unable to Init Compression subsystem", MB_OKCANCEL), IDOK);
    EXPECT_EQ(capture.TraceText(),
              "Message box \"Tandrel\": Unable to Init Compression subsystem\n");
}

} // namespace
