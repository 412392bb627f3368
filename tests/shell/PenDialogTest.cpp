// The pen dialog base on its real widgets offscreen: the on-screen keyboard's characters, the
// modal keyboard target of nested dialogs; and the page setting dialog's values, ranges,
// checks and swatches.
#include "shell/PenDialog.h"

#include "document/BackgroundPageHeight.h"
#include "platform/MessageBeep.h"
#include "platform/MessageBox.h"
#include "platform/SolidSchemeBrushes.h"
#include "shell/AbzatzDialog.h"
#include "shell/PageSettingDialog.h"
#include "tests/shell/VornAppFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

namespace {

constexpr UINT kCharMessage = 0x0102; // WM_CHAR

class TwoFieldDialog final : public PenDialog {
public:
    // The edit is registered under control id 135, the number that SetKeyboardTarget and
    // GetKeyboardTarget use for it.
    TwoFieldDialog() : PenDialog(nullptr), field(new KeyboardTargetEdit(*this, 135)) {}
    KeyboardTargetEdit* field;
};

// Sends one character to a field holding "12" and compares text, beep and result. A digit is
// appended, 8 deletes the last character, 13 accepts the dialog with the text unchanged, and a
// letter beeps unless any character is allowed.
TEST(PenDialogTest, OnKeyboardCharGoesToTheTargetOrBeeps) {
    EnsureQApplication();
    const struct {
        const char* name;
        std::int16_t target;
        bool any;
        UINT character;
        const char* text; // the field afterwards, from "12"
        bool beeps;
        bool accepted;
    } rows[] = {
        {"digit", 135, false, '7', "127", false, false},
        {"backspace", 135, false, 8, "1", false, false},
        {"enter", 135, false, 13, "12", false, true},
        {"letter", 135, false, 'a', "12", true, false},
        {"letter with any character", 135, true, 'a', "12a", false, false},
        {"no target", -1, false, '7', "12", false, false},
        {"missing control", 999, false, '7', "12", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Recorder and dialog are new for each row, so beeps and the dialog result start from
        // nothing and no row can lean on the one before.
        CRecordingBeepPlayer beeps;
        TwoFieldDialog dialog;
        dialog.show();
        dialog.field->setText("12");
        dialog.SetKeyboardTarget(row.target);
        dialog.SetAnyCharacter(row.any);
        // True is expected even with no target or a missing control: the character is used up
        // silently, without a beep.
        EXPECT_TRUE(dialog.ForwardChar(kCharMessage, row.character));
        EXPECT_EQ(dialog.field->text().toStdString(), row.text);
        EXPECT_EQ(beeps.beeps.size(), row.beeps ? 1u : 0u);
        EXPECT_EQ(dialog.result() == QDialog::Accepted, row.accepted);
    }
}

// Moves the focus to the second field and back to the first, so the target has to follow it both
// ways and can't just stay at the field created last.
TEST(PenDialogTest, AFieldTakingTheFocusBecomesTheTarget) {
    EnsureQApplication();
    TwoFieldDialog dialog;
    auto* second = new KeyboardTargetEdit(dialog, 136);
    dialog.show();
    // Focus moves between widgets only take effect in the active window, hence this call before
    // setFocus.
    QApplication::setActiveWindow(&dialog);
    second->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog.GetKeyboardTarget(), 136);
    dialog.field->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(dialog.GetKeyboardTarget(), 135);
}

class PenDialogFrameTest : public VornAppFixture {};

// DoModal blocks, so the steps run from timers inside the modal loops. The outer loop fires the
// first timer, which queues the second and runs the inner dialog; the second notes the target and
// closes the inner one. Control then returns to the first, which notes the target again and closes
// the outer one.
TEST_F(PenDialogFrameTest, ADialogRunFromADialogRestoresItsParentAsTheTarget) {
    ASSERT_TRUE(Start());
    TwoFieldDialog outer;
    TwoFieldDialog inner;
    CKeyboardCharTarget* duringInner = nullptr;
    CKeyboardCharTarget* afterInner = nullptr;
    QTimer::singleShot(0, &outer, [&] {
        QTimer::singleShot(0, &inner, [&] {
            duringInner = Frame().m_modalKeyboardTarget;
            inner.reject();
        });
        inner.DoModal();
        // Read straight after DoModal returns and before the extra ReleaseKeyboard, so it shows
        // what the end of the inner dialog did by itself.
        afterInner = Frame().m_modalKeyboardTarget;
        inner.ReleaseKeyboard(); // harmless now
        outer.reject();
    });
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(duringInner, &inner);
    EXPECT_EQ(afterInner, &outer);
    // With the outermost dialog gone there is no target left, so no pointer to a finished dialog
    // remains.
    EXPECT_EQ(Frame().m_modalKeyboardTarget, nullptr);
    Close();
}

// Tries a value just past the limit, which must leave the dialog open with one message, and then
// types the limit itself through the on-screen keyboard, which must be accepted.
TEST(AbzatzDialogTest, FourFieldsFromMinus22To22InTwoRaisedFrames) {
    EnsureQApplication();
    CRecordingMessageBox boxes;
    AbzatzDialog dialog(nullptr);
    EXPECT_EQ(dialog.Frame(0)->GetCaption(), "Indents");
    EXPECT_EQ(dialog.Frame(1)->GetCaption(), "Spaces");
    EXPECT_TRUE(dialog.Frame(0)->IsRaised() && dialog.Frame(1)->IsRaised());
    EXPECT_EQ(dialog.Field(AbzatzDialog::Left)->text(), "0");
    dialog.show();
    dialog.Field(AbzatzDialog::After)->setText("22.5");
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes().back().text, "Please enter a number between -22 and 22.");
    // On-screen keyboard digits go to the field that had the focus last.
    dialog.Field(AbzatzDialog::After)->clear();
    // The target is set by hand, so this part doesn't depend on which field has the focus.
    dialog.SetKeyboardTarget(IDC_SPACE_AFTER);
    dialog.SetAnyCharacter(true); // the minus sign
    // The cast keeps a char from being sign-extended when it becomes a character code.
    for (const char c : std::string("-22"))
        dialog.OnKeyboardChar(static_cast<unsigned char>(c));
    // Enter accepts the dialog, and this runs the same range check that refused 22.5.
    dialog.OnKeyboardChar(13);
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetValue(AbzatzDialog::After), -22.0f);
}

// --- PageSettingDialog ------------------------------------------------------------------------

class PageSettingDialogTest : public ::testing::Test {
protected:
    // The fixture's members are constructed before this body runs, so they can't rely on it for
    // the application object.
    PageSettingDialogTest() { EnsureQApplication(); }
    // Lengths are in thousandths of an inch, so 1000 is shown as 1. Line space has a narrower
    // range, 200 to 2000, and gets a fixed 500 so that it is valid whatever the other lengths are.
    static PageDialogValues Values(std::int32_t each) {
        PageDialogValues values;
        for (auto& length : values.lengths)
            length = each;
        values.lengths[PageDialogValues::LineSpace] = 500;
        return values;
    }
    CRecordingMessageBox boxes;
    CSolidSchemeBrushes brushes;
    // Declared after brushes, which it refers to, so it is destroyed first.
    ScopedSchemeBrushes scoped{brushes};
};

// Takes each length from 0 to 22000 through the dialog's text and back, to catch any value that
// changes by a thousandth on the way.
TEST_F(PageSettingDialogTest, LoadThenStoreWithoutEditsKeepsEveryValue) {
    PageSettingDialog dialog(nullptr);
    dialog.show();
    for (std::int32_t value = 0; value <= 22000; ++value) {
        PageDialogValues values = Values(value);
        // Height and width start at 100 and line space runs from 200 to 2000, so the value is held
        // to these limits. For 50 the three become 100, 100 and 200; unheld, the range check would
        // refuse them.
        values.lengths[PageDialogValues::Height] = std::max(value, 100);
        values.lengths[PageDialogValues::Width] = std::max(value, 100);
        values.lengths[PageDialogValues::LineSpace] = std::clamp(value, 200, 2000);
        // StoreToDocument writes into values, so the expected lengths need a copy of their own.
        const PageDialogValues before = values;
        dialog.LoadFromDocument(values);
        dialog.accept();
        ASSERT_EQ(dialog.result(), QDialog::Accepted) << value;
        dialog.StoreToDocument(values);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(values.lengths[i], before.lengths[i]) << value << " field " << i;
        // The one dialog is used for the whole loop. Without the reset, Accepted from the last
        // round would hide a refusal in the next.
        dialog.setResult(0);
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// 1.0005 lies halfway between 1000 and 1001 and is expected as 1000. 0.251 must give 251; merely
// cutting off the fraction could give 250 if its binary form falls just below.
TEST_F(PageSettingDialogTest, RoundsToTheNearestThousandth) {
    PageSettingDialog dialog(nullptr);
    dialog.LoadFromDocument(Values(1000));
    dialog.show();
    dialog.Field(PageDialogValues::Left)->setText("1.0005");
    dialog.Field(PageDialogValues::Right)->setText("0.251");
    dialog.accept();
    // Starts from zeros, so the lengths checked below can only have come from the dialog.
    PageDialogValues values = Values(0);
    dialog.StoreToDocument(values);
    EXPECT_EQ(values.lengths[PageDialogValues::Left], 1000);
    EXPECT_EQ(values.lengths[PageDialogValues::Right], 251);
}

TEST_F(PageSettingDialogTest, OutOfRangeValuesAreRefusedWithTheFocusInTheField) {
    const struct {
        PageDialogValues::Length field;
        const char* text;
        const char* message;
    } rows[] = {
        {PageDialogValues::Top, "22.5", "Please enter a number between 0 and 22."},
        {PageDialogValues::Height, "0.05", "Please enter a number between 0.1 and 22."},
        {PageDialogValues::LineSpace, "2.5", "Please enter a number between 0.2 and 2."},
        {PageDialogValues::Gutter, "wide", "Please enter a number."},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        PageSettingDialog dialog(nullptr);
        // The other fields hold a valid 1 inch, so the row's field is the one that can be refused.
        dialog.LoadFromDocument(Values(1000));
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        dialog.Field(row.field)->setText(row.text);
        // The recorder belongs to the fixture and keeps the boxes of earlier rows, so the check is
        // for one more, not for one.
        const std::size_t before = boxes.Boxes().size();
        dialog.accept();
        EXPECT_TRUE(dialog.isVisible());
        ASSERT_EQ(boxes.Boxes().size(), before + 1);
        EXPECT_EQ(boxes.Boxes().back().text, row.message);
        EXPECT_EQ(QApplication::focusWidget(), dialog.Field(row.field));
    }
}

TEST_F(PageSettingDialogTest, BackgroundChecksAndTheHeightAdjustment) {
    // The id must belong to a check box: the cast to a reference throws std::bad_cast for another
    // kind of control.
    auto check = [](PageSettingDialog& dialog, int id) -> QCheckBox& {
        return dynamic_cast<QCheckBox&>(*FindDialogControl(dialog, id));
    };
    {
        // Values gives no picture size, and without a picture neither check can be set.
        PageSettingDialog dialog(nullptr);
        dialog.LoadFromDocument(Values(1000));
        EXPECT_FALSE(check(dialog, IDC_ADJUST_TO_BACKGROUND).isEnabled());
        EXPECT_FALSE(check(dialog, IDC_BACKGROUND_THROUGH).isEnabled());
    }
    // The new height is page width times picture height over picture width: 8500 * 300 / 200 =
    // 12750 and 8500 * 100 / 200 = 4250. The tall picture would give 170000 and the flat one
    // 0.425, so they end at the limits.
    const struct {
        const char* name;
        std::int32_t pictureWidth;
        std::int32_t pictureHeight;
        bool adjust;
        bool through;
        std::int32_t height;
    } rows[] = {
        {"through alone also adjusts", 200, 300, false, true, 12750},
        {"adjust", 200, 100, true, false, 4250},
        {"tall picture held to 22 inches", 100, 2000, true, false, kMaxPageHeight},
        {"flat picture held to 0.1 inch", 20000, 1, true, false, kMinPageHeight},
        {"neither", 200, 300, false, false, 11000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PageSettingDialog dialog(nullptr);
        PageDialogValues values = Values(1000);
        values.lengths[PageDialogValues::Width] = 8500;
        values.lengths[PageDialogValues::Height] = 11000;
        values.pictureWidth = row.pictureWidth;
        values.pictureHeight = row.pictureHeight;
        dialog.LoadFromDocument(values);
        dialog.show();
        EXPECT_TRUE(check(dialog, IDC_ADJUST_TO_BACKGROUND).isEnabled());
        check(dialog, IDC_ADJUST_TO_BACKGROUND).setChecked(row.adjust);
        check(dialog, IDC_BACKGROUND_THROUGH).setChecked(row.through);
        dialog.accept();
        dialog.StoreToDocument(values);
        EXPECT_EQ(values.lengths[PageDialogValues::Height], row.height);
        EXPECT_EQ(values.backgroundThrough, row.through ? TRUE : FALSE);
    }
    // A picture without width changes nothing, whatever the check says.
    EXPECT_EQ(PageHeightForPicture(8500, 0, 300, 11000), 11000);
    // A height of 0 also keeps the old page height; it isn't raised to the minimum as a very flat
    // picture's is.
    EXPECT_EQ(PageHeightForPicture(8500, 300, 0, 11000), 11000);
}

// Reads single pixels from grabbed images: a black frame must be around the old scheme's cell
// before the click and around the new one's after it, and the middle of the sample must take the
// new paper colour.
TEST_F(PageSettingDialogTest, ASwatchClickMovesTheFrameAndRepaintsTheSample) {
    PageSettingDialog dialog(nullptr);
    PageDialogValues values = Values(1000);
    values.colourScheme = 0;
    dialog.LoadFromDocument(values);
    dialog.show();
    QApplication::processEvents();
    // Samples 3 pixels in from the cell's left edge at half its height, where the selection
    // frame's left side runs.
    auto framePixel = [&](int scheme) {
        const RECT cell = dialog.CellRect(scheme);
        return dialog.grab().toImage().pixelColor(cell.left + 3, (cell.top + cell.bottom) / 2);
    };
    auto samplePixel = [&] {
        PaperSampleStatic* sample = dialog.GetSample();
        return sample->grab().toImage().pixelColor(sample->width() / 2, sample->height() / 2);
    };
    EXPECT_EQ(framePixel(0), QColor(Qt::black));
    const RECT cell2 = dialog.CellRect(2);
    QTest::mouseClick(&dialog, Qt::LeftButton, Qt::NoModifier,
                      QPoint((cell2.left + cell2.right) / 2, (cell2.top + cell2.bottom) / 2));
    EXPECT_EQ(dialog.GetScheme(), 2);
    EXPECT_EQ(framePixel(2), QColor(Qt::black));
    // The old cell must lose its frame, or two swatches would look selected.
    EXPECT_NE(framePixel(0), QColor(Qt::black));
    const COLORREF paper = SchemeColor(2, 0);
    EXPECT_EQ(samplePixel(), QColor(GetRValue(paper), GetGValue(paper), GetBValue(paper)));
    dialog.accept();
    dialog.StoreToDocument(values);
    EXPECT_EQ(values.colourScheme, 2);
}

} // namespace
