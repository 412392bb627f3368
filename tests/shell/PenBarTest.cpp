// The pen bar: what a click at a point selects, that the current swatch and width send
// nothing, the samples' colour and the highlights in pixels, and the bar on the main frame:
// input only while the active document may be edited, the frame's pen shown in it, its width
// recorded and its re-creation on the other side.
#include "shell/PenBar.h"

#include "document/RecordingNetDoc.h"
#include "document/VornDoc.h"
#include "model/Rectangle.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"
#include "shell/VornDocStyle.h"
#include "tests/shell/ViewControlTestHost.h"
#include "tests/shell/VornAppFixture.h"

#include <QDockWidget>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kLightGrey = RGB(192, 192, 192);
constexpr COLORREF kBlackRef = RGB(0, 0, 0);

// A COLORREF keeps red in its lowest byte and a QRgb keeps it in the third, so red and blue change
// places and green stays. The alpha byte is set because pixels of an RGB32 image read back as
// opaque: red 0x0000ff becomes 0xffff0000.
constexpr QRgb ToRgb(COLORREF c) {
    return 0xff000000u | (c & 0xffu) << 16 | (c & 0xff00u) | (c >> 16 & 0xffu);
}

// Turns one call of the host's pen callback into text, so that whole sequences can be compared;
// red with the width kept is "255,-1".
std::string Call(COLORREF color, int width) {
    return std::to_string(color) + "," + std::to_string(width);
}

// A bar 34 pixels wide: swatches of 16 with 12 x 12 squares inset by 2 in two columns; the
// width area from (4, 130) to (30, 228), row w from 130 + 12 (w - 1), 12 high.
class CPenBarTest : public ::testing::Test {
protected:
    // The application object has to exist before any widget. The callbacks capture the fixture,
    // and the bar is shown and its events are processed, so that its layout is settled before a
    // test clicks or grabs.
    CPenBarTest() {
        EnsureQApplication();
        CPenBar::Host host;
        host.acceptsInput = [this] { return accepts; };
        host.setActivePen = [this](COLORREF color, int width) {
            calls.push_back(Call(color, width));
        };
        bar = std::make_unique<CPenBar>(std::move(host));
        bar->setFixedWidth(34);
        bar->resize(34, 240);
        bar->show();
        ProcessEvents();
    }
    QImage Shown() const { return bar->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    // Read again at each callback, so a test can close the bar to input halfway through. Like the
    // call list, it is declared before the bar and so outlives it.
    BOOL accepts = TRUE;
    std::vector<std::string> calls;
    std::unique_ptr<CPenBar> bar;
};

// A click and the calls it must cause. A width of -1 in a call means that just the colour was
// chosen.
struct HitCase {
    const char* what;
    QPoint at;
    std::vector<std::string> calls; // from width 2 and black
};

// The points probe the edges. (18, 18) is the first pixel of the second swatch in the second row,
// 16 + 2 each way. Width 8 covers rows 130 + 12 * 7 = 214 to 225, so 227 is still inside the width
// area but belongs to no row.
const std::vector<HitCase> kHits = {
    {"red swatch", {8, 24}, {Call(kRed, -1)}},
    {"green swatch's corner", {18, 18}, {Call(kGreen, -1)}},
    {"light grey swatch", {24, 120}, {Call(kLightGrey, -1)}},
    {"black, the current colour", {8, 8}, {}},
    {"between two swatches", {16, 8}, {}},
    {"the inset around a swatch", {1, 1}, {}},
    {"width 1", {16, 136}, {Call(kBlackRef, 1)}},
    {"width 2, the current width", {16, 148}, {}},
    {"width 8's first row", {16, 214}, {Call(kBlackRef, 8)}},
    {"width 8's last row", {29, 225}, {Call(kBlackRef, 8)}},
    {"left of the width area", {3, 220}, {}},
    {"below the last width row", {16, 227}, {}},
    {"between the swatches and the widths", {16, 129}, {}},
};

TEST_F(CPenBarTest, AClickSelectsTheSwatchOrTheWidthUnderIt) {
    for (const HitCase& c : kHits) {
        // Puts the bar back to width 2 and black, so that no row depends on the click before it.
        // The calls are cleared afterwards so that just the click is counted.
        bar->SetState(2, kBlackRef);
        calls.clear();
        Click(*bar, c.at);
        EXPECT_EQ(calls, c.calls) << c.what;
    }
}

// No SetState comes between the clicks, so the bar itself must remember what was chosen: width 8
// is sent in red, and the repeated clicks add nothing.
TEST_F(CPenBarTest, ChoosingAgainSendsNothingAndAClosedBarTakesNoClick) {
    Click(*bar, {8, 24});   // red
    Click(*bar, {16, 220}); // width 8, in red
    Click(*bar, {8, 24});   // red again
    Click(*bar, {16, 220}); // width 8 again
    EXPECT_EQ(calls, (std::vector<std::string>{Call(kRed, -1), Call(kRed, 8)}));
    EXPECT_EQ(bar->GetPenColor(), kRed);
    EXPECT_EQ(bar->GetPenWidth(), 8);

    // From here the bar must neither call the host nor change its own state.
    accepts = FALSE;
    calls.clear();
    Click(*bar, {24, 24});  // green
    Click(*bar, {16, 136}); // width 1
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bar->GetPenColor(), kRed);
    EXPECT_EQ(bar->GetPenWidth(), 8);
}

// The state to give the bar, then one pixel and its colour in that state.
struct PixelCase {
    const char* what;
    int width;
    COLORREF color;
    int x, y;
    COLORREF expected;
};

constexpr COLORREF kWhiteRef = RGB(255, 255, 255);
constexpr COLORREF kFaceRef = kLightGrey;

// The samples run from x 8 to 25, a margin of 4 inside the width area on each side, and are
// centred on their row: width 8 has its centre at 214 + 6 = 220 and its lines from 216 to 223.
// Light grey is the colour of the face, so its samples would vanish if they were not drawn in
// black.
const PixelCase kPixels[] = {
    {"sample of width 1 in the pen colour", 2, kRed, 16, 136, kRed},
    {"sample of width 1 from 2 x margin in", 2, kRed, 8, 136, kRed},
    {"sample of width 1 ends 2 x margin in", 2, kRed, 26, 136, kFaceRef},
    {"no second line for width 1", 2, kRed, 16, 137, kFaceRef},
    {"width 8's samples: first line", 2, kRed, 16, 214 + 6 - 4, kRed},
    {"width 8's samples: last line", 2, kRed, 16, 214 + 6 + 3, kRed},
    {"light grey draws the samples in black", 2, kLightGrey, 16, 136, kBlackRef},
    {"light grey draws the samples in black", 2, kLightGrey, 16, 220, kBlackRef},
    {"black swatch raised: white top-left", 2, kRed, 2, 2, kWhiteRef},
    {"black swatch raised: black bottom-right", 2, kRed, 13, 13, kBlackRef},
    {"black swatch inside", 2, kRed, 5, 5, kBlackRef},
    {"red swatch sunk: black top-left", 2, kRed, 2, 18, kBlackRef},
    {"red swatch sunk: white bottom-right", 2, kRed, 13, 29, kWhiteRef},
    {"red swatch inside", 2, kRed, 7, 23, kRed},
    {"white swatch raised: black bottom edge", 2, kRed, 24, 13, kBlackRef},
    {"current width's row raised: white top-left", 2, kRed, 4, 142, kWhiteRef},
    {"current width's row raised: black bottom-right", 2, kRed, 29, 153, kBlackRef},
    {"another row has no edge", 2, kRed, 4, 130, kFaceRef},
    {"the face around", 2, kRed, 32, 100, kFaceRef},
    {"a width past 8 raises no row", 12, kRed, 4, 214, kFaceRef},
};

TEST_F(CPenBarTest, PaintsSwatchesSamplesAndHighlights) {
    for (const PixelCase& c : kPixels) {
        bar->SetState(c.width, c.color);
        const QImage image = Shown();
        EXPECT_EQ(image.pixel(c.x, c.y), ToRgb(c.expected))
            << c.what << " at (" << c.x << ", " << c.y << ")";
    }
    bar->SetState(5, kGreen);
    // A negative width changes just the colour; the 5 set before has to survive.
    bar->SetState(-1, kRed); // keeps the width
    EXPECT_EQ(bar->GetPenWidth(), 5);
    EXPECT_EQ(bar->GetPenColor(), kRed);
    const RECT area = bar->GetWidthArea();
    EXPECT_EQ(ToString(area), "(4, 130, 30, 228)");
}

// Both conditions are needed: the user holds the pen, and no word is under correction.
TEST(CVornDocStyleTest, EditableWhileHoldingThePenAndNoWordForCorrection) {
    EnsureQApplication();
    CRectangle held; // stands for the word under correction
    const struct {
        BOOL hasPen;
        bool correcting;
        BOOL editable;
    } cases[] = {{TRUE, false, TRUE}, {FALSE, false, FALSE}, {TRUE, true, FALSE}};
    for (const auto& c : cases) {
        CVornDoc document;
        // The document is a local variable, so it must not delete itself.
        document.m_bAutoDelete = FALSE;
        // A cast to a reference throws if the net document has another type, so the test can't go
        // on with the wrong one.
        dynamic_cast<CRecordingNetDoc&>(document.GetNetDoc()).hasPen = c.hasPen;
        document.m_wordUnderCorrection = c.correcting ? &held : nullptr;
        EXPECT_EQ(CVornDocStyle(document).IsEditable(), c.editable)
            << c.hasPen << " " << c.correcting;
        // Cleared before the document is destroyed, so that it doesn't end while pointing at an
        // object it doesn't own.
        document.m_wordUnderCorrection = nullptr;
    }
}

// The bar on the program's own main frame.
class CMainFramePenBarTest : public VornAppFixture {
protected:
    // Fetches the bar from the frame on each call, because toggling re-creates it and a kept
    // reference would dangle. EXPECT is used since ASSERT needs a function that returns void.
    CPenBar& Bar() const {
        CPenBar* bar = Frame().GetPenBarContent();
        EXPECT_NE(bar, nullptr);
        return *bar;
    }
    CVornDoc* Document() const { return dynamic_cast<CVornDoc*>(Frame().GetActiveDocument()); }
    // The centre of swatch index on the bar as it is laid out.
    QPoint Swatch(int index) const {
        // Swatches run left to right in two columns. For a bar 34 wide, size is 16 and index 2
        // gives (8, 24), the red one; index 3 is green beside it.
        const int size = (Bar().width() - 2) / 2;
        return QPoint(index % 2 * size + size / 2, index / 2 * size + size / 2);
    }
    // Rows are 12 high and widths count from 1, so with an area starting at 130 width 8 gives 130
    // + 84 + 6 = 220.
    QPoint WidthRow(int width) const {
        const RECT area = Bar().GetWidthArea();
        return QPoint((area.left + area.right) / 2, area.top + 12 * (width - 1) + 6);
    }
};

TEST_F(CMainFramePenBarTest, ClicksSetTheActiveDocumentsPenWhileItMayBeEdited) {
    ASSERT_TRUE(Start(""));
    CVornDoc* document = Document();
    ASSERT_NE(document, nullptr);
    // The width area is empty until the bar has been laid out, and both the width checks and the
    // click points depend on that layout.
    RunUntil([this] { return Bar().GetWidthArea().bottom > 0; });
    EXPECT_EQ(app->m_penBarWidth, Bar().width() + 2);
    EXPECT_EQ(Bar().width(), kPenBarWidthUnits * QFontMetrics(Bar().font()).averageCharWidth() / 4);

    Click(Bar(), Swatch(2));
    Click(Bar(), WidthRow(8));
    EXPECT_EQ(document->m_penColor, kRed);
    EXPECT_EQ(document->m_penWidth, 8);

    CRectangle held; // stands for the word under correction
    // Closes the document to editing through the pointer alone, then repeats both clicks with
    // another colour and width. The pointer is cleared before the checks, as it refers to a local
    // object.
    document->m_wordUnderCorrection = &held;
    Click(Bar(), Swatch(3));
    Click(Bar(), WidthRow(1));
    document->m_wordUnderCorrection = nullptr;
    EXPECT_EQ(document->m_penColor, kRed);
    EXPECT_EQ(document->m_penWidth, 8);
    // The bar too must still show red: a refused click may not leave it out of step with the
    // document.
    EXPECT_EQ(Bar().GetPenColor(), kRed);
}

TEST_F(CMainFramePenBarTest, FrameShowsThePenAndTheToggleKeepsIt) {
    std::vector<std::string> warnings;
    // A Qt message handler is a plain function pointer and can't capture, so it reaches the local
    // list through this static pointer.
    static std::vector<std::string>* sink = nullptr;
    sink = &warnings;
    // Installed before the program starts, so that warnings from the first layout are collected as
    // well.
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
            sink->push_back(text.toStdString());
        });
    ASSERT_TRUE(Start(""));
    ProcessEvents();
    Frame().ShowToolInPenBar(5, kGreen);
    EXPECT_EQ(Bar().GetPenWidth(), 5);
    EXPECT_EQ(Bar().GetPenColor(), kGreen);
    const QImage image = Bar().grab().toImage().convertToFormat(QImage::Format_RGB32);
    const RECT area = Bar().GetWidthArea();
    const int size = (Bar().width() - 2) / 2;
    // The first pixel inside the inset of swatch 3, green. Width 5 starts 4 * 12 = 48 below the
    // top of the width area and width 2 starts 12 below it.
    EXPECT_EQ(image.pixel(size + 2, size + 2), ToRgb(kBlackRef));       // green swatch sunk
    EXPECT_EQ(image.pixel(area.left, area.top + 48), ToRgb(kWhiteRef)); // width 5 raised
    EXPECT_EQ(image.pixel(area.left, area.top + 12), ToRgb(kFaceRef));  // width 2 is not

    const CSideBar::Side side = Frame().GetPenBar()->GetSide();
    // Sent as the menu command would be. The bar comes back on the other side as a new one, and
    // the frame has to give it the pen again.
    SendMessage(Frame().GetSafeHwnd(), WM_COMMAND,
                MAKELONG(static_cast<WORD>(ID_TOGGLE_PENBAR), 0));
    ProcessEvents();
    EXPECT_NE(Frame().GetPenBar()->GetSide(), side);
    EXPECT_EQ(Bar().GetPenWidth(), 5);
    EXPECT_EQ(Bar().GetPenColor(), kGreen);
    // The area was measured on the old bar; the new one must be tall enough to show all width
    // rows.
    EXPECT_GT(Bar().height(), area.bottom);
    // Restored before the list goes out of scope, since a later message would otherwise be written
    // to a dead vector.
    qInstallMessageHandler(previous);
    for (const std::string& warning : warnings)
        EXPECT_EQ(warning.find("Negative sizes"), std::string::npos) << warning;
}

} // namespace
