/*
 * Drives the tool, pen and media commands of a document through OnCmdMsg and checks what comes out
 * on each side: members, cursor, menu state, pen bar, view hints and the packets broadcast to
 * peers. The helpers turn packets, log entries and checked commands into short strings, and two of
 * them also clear what they read, so each step compares just its own output. A recurring rule is
 * that a packet leaves before the local state changes, which hooks on the network recorder observe
 * at the moment of sending. Other tests call the methods that apply a peer's packet directly and
 * expect the same state changes.
 */
#include "VornDocFixture.h"
#include "document/DocumentPacket.h"
#include "document/RecordingDocView.h"
#include "document/ScriptedPenPrompt.h"
#include "document/ViewHints.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/Diagram.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "platform/ProfileFile.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <span>
#include <sstream>
#include <string>
#include <vector>

namespace {

using CVornDocTest = VornDocFixture;

// The order here is the order in which Checks lists ids, so moving an entry changes the expected
// strings when more than one command is checked.
constexpr UINT kToolCommands[] = {ID_TOOL_PEN,     ID_TOOL_BRUSH,  ID_TOOL_RECTANGLE, ID_TOOL_LINE,
                                  ID_TOOL_ELLIPSE, ID_TOOL_SELECT, ID_TOOL_ERASER};

// The state of a command's menu item or button after the update pass.
CCmdUI UpdateOf(CVornDoc& document, UINT id) {
    // DoUpdate sends the id to the document's update handler, which fills in ui. A state that the
    // handler leaves unset stays empty, and callers tell that apart with value_or.
    CCmdUI ui(id);
    ui.DoUpdate(document);
    return ui;
}

// The tool commands that are checked, by id.
std::string Checks(CVornDoc& document) {
    std::string checked;
    // A command whose handler sets no check counts as unchecked.
    for (UINT id : kToolCommands)
        if (UpdateOf(document, id).GetCheck().value_or(0))
            checked += (checked.empty() ? "" : " ") + std::to_string(id);
    return checked;
}

// The packets broadcast so far as "type:field" (28 its command, 52 colour/width, 53 its four
// values), and the broadcasts cleared.
std::string TakePackets(CRecordingNetDoc& net) {
    std::string packets;
    for (const CRecordingNetDoc::Broadcast& broadcast : net.broadcasts) {
        // The type is the first word and the values start at offset 8. A type other than these
        // three prints as its number and a colon. The width of type 52 is read as signed so that
        // 0xFFFF prints as -1. Type 53 has a single byte at 8, and its next word starts at 10.
        const LittleEndianReader packet(broadcast.bytes);
        std::ostringstream out;
        const WORD type = packet.U16At(0);
        out << type << ':';
        if (type == 28)
            out << packet.U16At(8);
        else if (type == 52)
            out << packet.U32At(8) << '/' << static_cast<std::int16_t>(packet.U16At(12));
        else if (type == 53)
            out << int{packet.U8At(8)} << '/' << packet.U16At(10) << '/' << packet.U16At(12) << '/'
                << packet.U16At(14);
        packets += (packets.empty() ? "" : " ") + out.str();
    }
    net.broadcasts.clear();
    return packets;
}

// The last call of the pen bar in the log, and the log cleared.
std::string TakePenBar(std::vector<std::string>& log) {
    // Stays empty when the pen bar was not called, which tests use to prove that nothing was
    // shown. The 17 skips the call name of 16 letters and a space, so "ShowToolInPenBar 2 0" gives
    // "2 0".
    std::string last;
    for (const std::string& call : log)
        if (call.rfind("ShowToolInPenBar", 0) == 0)
            last = call.substr(17);
    log.clear();
    return last;
}

// A rectangle at (1000, 1000, 2000, 2000) in a drawing at the end of document's root list.
CRectangle* AddRectangle(CVornDoc& document) {
    auto* rectangle = new CRectangle;
    // Bounds and frame are set to the same rectangle by hand, since nothing has drawn or sized
    // this object.
    rectangle->GetBoundsRect() = rectangle->GetFrameRect() = LRect(1000, 1000, 2000, 2000);
    // The rectangle is put in a drawing rather than straight into the root list, so that it has a
    // parent other than the root. Tests reach that drawing as the tail of the root list right
    // after this call. Both objects then belong to the document; the returned pointer is for
    // access.
    auto* drawing = new CDiagram;
    JournalAddTail(rectangle, *drawing);
    JournalAddTail(drawing, document.GetRootList());
    return rectangle;
}

TEST_F(CVornDocTest, ToolCommandsToggleAndTellTheViewsPeersCursorAndPenBar) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    // Differs from the pen width of 2, so the pen bar text tells which of the two widths was
    // shown: "5 0" with the eraser and "2 0" otherwise.
    EraserWidth = 5;
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    CRecordingNetDoc& net = *m_parts.nets.back();
    std::int16_t toolAtSend = -1;
    // Runs inside the broadcast, so it catches the tool that was current while the packet was
    // leaving.
    net.onBroadcast = [&](CTalk*, const void*, DWORD) {
        toolAtSend = document->m_tool;
        return 0;
    };
    // Each step starts from the state the previous one left, so the rows cannot be reordered.
    // Giving a tool's own command again leaves that tool: Pen, Select and Eraser go back to the
    // last drawing tool, as Select does from ToolSelect to ToolPen, while Brush goes back to the
    // tool before it.
    struct Step {
        UINT command;
        std::int16_t tool;
        WORD cursor;
        const char* penBar;
        const char* checks;
        // True where the visibility of the ruled lines flips, not wherever the tool changes. Pen
        // to Select keeps them; in the later Pen, Eraser, Line sequence the eraser still shows
        // them, so the hint comes with Line.
        bool ruledLinesHint;
    };
    // Starts with the brush, the built-in default.
    const Step steps[] = {
        {ID_TOOL_PEN, ToolPen, 142, "2 0", "32830", true},
        {ID_TOOL_PEN, ToolBrush, 146, "2 0", "32790", true}, // back to the last drawing tool
        {ID_TOOL_RECTANGLE, ToolRectangle, 143, "2 0", "32792", false},
        {ID_TOOL_BRUSH, ToolBrush, 146, "2 0", "32790", false},
        {ID_TOOL_BRUSH, ToolRectangle, 143, "2 0", "32792", false}, // to the tool before it
        {ID_TOOL_ELLIPSE, ToolEllipse, 144, "2 0", "32793", false},
        {ID_TOOL_PEN, ToolPen, 142, "2 0", "32830", true},
        {ID_TOOL_SELECT, ToolSelect, 148, "2 0", "32874", false}, // the ruled lines stay
        {ID_TOOL_SELECT, ToolPen, 142, "2 0", "32830", false},    // the last drawing tool
        {ID_TOOL_ERASER, ToolEraser, 147, "5 0", "32794", false},
        {ID_TOOL_LINE, ToolLine, 145, "2 0", "32795", true},
        {ID_TOOL_ERASER, ToolEraser, 147, "5 0", "32794", false},
        {ID_TOOL_ERASER, ToolLine, 145, "2 0", "32795", false},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command);
        const std::int16_t before = document->m_tool;
        log.clear();
        view.updates.clear();
        EXPECT_TRUE(document->OnCmdMsg(step.command, CN_COMMAND, nullptr, false));
        EXPECT_EQ(document->m_tool, step.tool);
        // The previous tool is the one in use before the command, also when the command toggled
        // back to an older tool.
        EXPECT_EQ(document->m_previousTool, before);
        EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(step.cursor));
        EXPECT_EQ(TakePenBar(log), step.penBar);
        EXPECT_EQ(Checks(*document), step.checks);
        const std::vector<LPARAM> hints = view.Hints();
        EXPECT_EQ(std::count(hints.begin(), hints.end(), HintRuledLines),
                  step.ruledLinesHint ? 1 : 0);
        // The peers get the command before the state changes.
        EXPECT_EQ(TakePackets(net), "28:" + std::to_string(step.command));
        // The packet names the command, not the tool it led to, so a peer has to run the same
        // toggle itself.
        EXPECT_EQ(toolAtSend, before);
    }

    // A replayed command is sent to nobody.
    document->m_replaying = 1;
    EXPECT_TRUE(document->OnCmdMsg(ID_TOOL_PEN, CN_COMMAND, nullptr, false));
    document->m_replaying = 0;
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(TakePackets(net), "");

    // The remote view's pen: the Pen command unless the pen is current.
    document->SelectPenTool();
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(TakePackets(net), "");
    document->OnCmdMsg(ID_TOOL_SELECT, CN_COMMAND, nullptr, false);
    // Drops the packet of the Select command, so that the check below sees just what SelectPenTool
    // sent.
    TakePackets(net);
    document->SelectPenTool();
    EXPECT_EQ(document->m_tool, ToolPen);
    EXPECT_EQ(TakePackets(net), "28:32830");
    view.SetDocument(nullptr);
}

TEST_F(CVornDocTest, UpdateRulesFollowCanEdit) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    // Just its address matters: any word under correction makes CanEdit false. It lives on the
    // stack, so the member is set back to null before the test goes on to its cleanup.
    CRectangle held; // stands for the word under correction
    CRectangle* rectangle = AddRectangle(*document);
    auto* drawing = CRectObList::AsList(document->GetRootList().GetTail());
    struct Rule {
        UINT command;
        std::int16_t tool;
        bool enabled[2]; // CanEdit false, true
        int check[2];    // -1: none set
    };
    // Three patterns are mixed here. Most commands are disabled without CanEdit but keep their
    // check; Pen stays enabled and loses its check instead. Use as default ignores CanEdit and
    // asks for the brush, pen or eraser. Load background depends on neither. ToolRectangleSecond
    // leaves the Rectangle command unchecked although it draws rectangles too.
    const Rule rules[] = {
        {ID_TOOL_PEN, ToolPen, {true, true}, {0, 1}},
        {ID_TOOL_BRUSH, ToolBrush, {false, true}, {1, 1}},
        {ID_TOOL_RECTANGLE, ToolRectangle, {false, true}, {1, 1}},
        {ID_TOOL_RECTANGLE, ToolRectangleSecond, {false, true}, {0, 0}},
        {ID_TOOL_LINE, ToolLine, {false, true}, {1, 1}},
        {ID_TOOL_ELLIPSE, ToolEllipse, {false, true}, {1, 1}},
        {ID_TOOL_SELECT, ToolSelect, {false, true}, {1, 1}},
        {ID_TOOL_SELECT, ToolSelecting, {false, true}, {1, 1}},
        {ID_TOOL_ERASER, ToolEraser, {false, true}, {1, 1}},
        {ID_PEN_WIDTH, ToolPen, {false, true}, {-1, -1}},
        {ID_PEN_COLOR, ToolPen, {false, true}, {-1, -1}},
        {ID_USE_TOOL_AS_DEFAULT, ToolPen, {true, true}, {-1, -1}},
        {ID_USE_TOOL_AS_DEFAULT, ToolBrush, {true, true}, {-1, -1}},
        {ID_USE_TOOL_AS_DEFAULT, ToolEraser, {true, true}, {-1, -1}},
        {ID_USE_TOOL_AS_DEFAULT, ToolSelect, {false, false}, {-1, -1}},
        {ID_USE_TOOL_AS_DEFAULT, ToolLine, {false, false}, {-1, -1}},
        {ID_LOAD_BACKGROUND, ToolPen, {true, true}, {-1, -1}},
        {ID_RECT_TO_PICTURE, ToolSelect, {false, true}, {-1, -1}},
    };
    // Selected for the whole loop, so that the rectangle to picture row depends on CanEdit alone.
    document->AddToSelection(rectangle, 1, 0);
    for (const Rule& rule : rules) {
        for (int canEdit = 0; canEdit < 2; ++canEdit) {
            SCOPED_TRACE(std::to_string(rule.command) + " tool " + std::to_string(rule.tool) +
                         " CanEdit " + std::to_string(canEdit));
            // CanEdit is computed from this member, so setting it is enough to switch between the
            // two columns.
            document->m_wordUnderCorrection = canEdit ? nullptr : &held;
            EXPECT_EQ(document->CanEdit() != 0, canEdit == 1);
            document->m_tool = rule.tool;
            const CCmdUI ui = UpdateOf(*document, rule.command);
            EXPECT_EQ(ui.IsEnabled(), rule.enabled[canEdit]);
            EXPECT_EQ(ui.GetCheck().value_or(-1), rule.check[canEdit]);
        }
    }
    document->m_wordUnderCorrection = nullptr;

    // Rectangle to picture wants one rectangular object; Load background no transfer.
    CImage media;
    // The document now points at a local object, and the pointer is taken back two lines below,
    // before that object can go out of scope.
    document->SetCurrentMedia(&media);
    EXPECT_FALSE(UpdateOf(*document, ID_LOAD_BACKGROUND).IsEnabled());
    document->SetCurrentMedia(nullptr);
    document->ClearSelection(0);
    EXPECT_FALSE(UpdateOf(*document, ID_RECT_TO_PICTURE).IsEnabled());
    document->AddToSelection(drawing, 1, 0);
    EXPECT_FALSE(UpdateOf(*document, ID_RECT_TO_PICTURE).IsEnabled());
    // The rectangle joins the drawing that is already selected. The rectangle alone would do, but
    // two objects are one too many.
    document->AddToSelection(rectangle, 1, 0);
    EXPECT_FALSE(UpdateOf(*document, ID_RECT_TO_PICTURE).IsEnabled());
    document->ClearSelection(0);
    document->DeleteContents();
}

TEST_F(CVornDocTest, PenWidthsOutsideTheDialogsRangeAreIgnored) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    CRectangle* rectangle = AddRectangle(*document);
    struct Row {
        std::int16_t tool;
        std::int16_t width;
        std::int16_t penWidth; // afterwards
        std::int16_t eraserWidth;
        bool selectionCleared;
    };
    // The tool decides what a width applies to. With the eraser, 7 goes to EraserWidth and leaves
    // pen and selection alone. With the brush, 7 goes to the pen, the ink stroke and the selected
    // rectangle, and the selection is then dropped. The refused values sit on both sides of the
    // range, with 0 and 21 right at its edges.
    const Row rows[] = {
        {ToolEraser, 7, 2, 7, false},  {ToolEraser, 0, 2, 2, false},
        {ToolEraser, 21, 2, 2, false}, {ToolBrush, 7, 7, 2, true},
        {ToolBrush, 2, 2, 2, false}, // the same width changes nothing
        {ToolBrush, 0, 2, 2, false},   {ToolBrush, -1, 2, 2, false},
        {ToolBrush, 21, 2, 2, false},  {ToolBrush, 30000, 2, 2, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.tool) + " width " + std::to_string(row.width));
        // Everything an accepted row may have changed is put back to 2, including the rectangle,
        // so each row is judged against the same start.
        document->m_tool = row.tool;
        document->m_penWidth = 2;
        document->m_inkStroke.SetPenWidth(2);
        rectangle->SetPenWidth(2);
        EraserWidth = 2;
        document->AddToSelection(rectangle, 1, 0);
        document->SetPenWidth(row.width);
        EXPECT_EQ(document->m_penWidth, row.penWidth);
        EXPECT_EQ(document->m_inkStroke.GetPenWidth(), row.penWidth);
        EXPECT_EQ(EraserWidth, row.eraserWidth);
        EXPECT_EQ(rectangle->GetPenWidth(), row.selectionCleared ? row.width : 2);
        EXPECT_EQ(document->IsSelectionEmpty() != 0, row.selectionCleared);
        // A refused or unchanged width leaves the rectangle selected; without this the next row
        // would add it a second time.
        document->ClearSelection(0);
    }
    document->DeleteContents();
}

// Unlike the width, a colour equal to the current one is not ignored: selected objects may have
// another colour, as this rectangle does. The pen bar alone is skipped, because what it shows has
// not changed.
TEST_F(CVornDocTest, ThePenColourRecoloursTheSelectionEvenWhenItIsTheSame) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    CRectangle* rectangle = AddRectangle(*document);
    const COLORREF blue = RGB(0, 0, 200);
    document->m_penColor = blue;
    rectangle->SetColor(RGB(1, 1, 1));
    document->AddToSelection(rectangle, 1, 0);
    log.clear();
    document->SetPenColor(blue);
    EXPECT_EQ(rectangle->GetColor(), blue);
    EXPECT_TRUE(document->IsSelectionEmpty());
    // The colour went to the selected object, so it is not also kept as a pending colour for text.
    // The second half shows the other case, where an empty selection sets the flag to 1.
    EXPECT_EQ(document->GetTextManager().GetColorFlag(), 0);
    EXPECT_EQ(TakePenBar(log), ""); // the colour did not change

    const COLORREF green = RGB(0, 150, 0);
    document->SetPenColor(green); // nothing selected: the colour of the next typed text
    EXPECT_EQ(document->m_penColor, green);
    EXPECT_EQ(document->m_inkStroke.GetColor(), green);
    EXPECT_EQ(TakePenBar(log), "2 " + std::to_string(green));
    EXPECT_EQ(document->GetTextManager().GetColorFlag(), 1);
    EXPECT_EQ(document->GetTextManager().GetCurrentColor(), green);
    EXPECT_EQ(rectangle->GetColor(), blue);
    document->DeleteContents();
}

TEST_F(CVornDocTest, PenDialogsSendPacket52BeforeTheSettingApplies) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    CRecordingNetDoc& net = *m_parts.nets.back();
    std::int16_t widthAtSend = -1;
    net.onBroadcast = [&](CTalk*, const void*, DWORD) {
        widthAtSend = document->m_penWidth;
        return 0;
    };
    CScriptedPenPrompt prompt;
    // Declared after prompt, so it is removed before the prompt it points to is destroyed.
    ScopedPenPrompt installed(prompt);

    prompt.widthAnswer = 5;
    EXPECT_TRUE(document->OnCmdMsg(ID_PEN_WIDTH, CN_COMMAND, nullptr, false));
    EXPECT_EQ(prompt.widthsAsked, std::vector<std::int16_t>{2});
    // Type 52 carries both settings whichever dialog was used. The width dialog sends the
    // unchanged colour, 0, beside the new width 5.
    EXPECT_EQ(TakePackets(net), "52:0/5");
    EXPECT_EQ(widthAtSend, 2);
    EXPECT_EQ(document->m_penWidth, 5);
    prompt.widthAnswer = 5; // unchanged: nothing to send
    document->OnCmdMsg(ID_PEN_WIDTH, CN_COMMAND, nullptr, false);
    // The unchanged answer above and this cancelled one are checked together: neither may add a
    // packet or alter the width.
    prompt.widthAnswer.reset(); // Cancel
    document->OnCmdMsg(ID_PEN_WIDTH, CN_COMMAND, nullptr, false);
    EXPECT_EQ(TakePackets(net), "");
    EXPECT_EQ(document->m_penWidth, 5);

    const COLORREF red = RGB(220, 0, 0);
    prompt.colorAnswer = red;
    document->OnCmdMsg(ID_PEN_COLOR, CN_COMMAND, nullptr, false);
    EXPECT_EQ(prompt.colorsAsked, std::vector<COLORREF>{0});
    // The colour dialog sends -1 in place of a width. That lies outside the accepted range, so
    // applying the packet changes the colour and leaves the width as it is.
    EXPECT_EQ(TakePackets(net), "52:" + std::to_string(red) + "/-1");
    EXPECT_EQ(document->m_penColor, red);
    EXPECT_EQ(document->m_penWidth, 5);
    prompt.colorAnswer.reset();
    document->OnCmdMsg(ID_PEN_COLOR, CN_COMMAND, nullptr, false);
    EXPECT_EQ(TakePackets(net), "");

    // A peer's packet 52, made current first; a width no dialog gives is not shown.
    auto other = MakeDocument();
    ASSERT_EQ(CVornDoc::GetCurrent(), other.get());
    log.clear();
    // The colour is already red and 300 is out of range, so nothing changes and the pen bar stays
    // quiet. Even so the document becomes current, ahead of the one made after it.
    document->ApplyPenSetting(red, 300);
    EXPECT_EQ(CVornDoc::GetCurrent(), document.get());
    EXPECT_EQ(document->m_penWidth, 5);
    EXPECT_EQ(TakePenBar(log), "");
    document->ApplyPenSetting(red, 9);
    EXPECT_EQ(document->m_penWidth, 9);
    EXPECT_EQ(TakePenBar(log), "9 " + std::to_string(red));
}

TEST_F(CVornDocTest, UseCurrentToolAsDefaultWritesTheDefaultToolRows) {
    struct Row {
        std::int16_t tool;
        const char* expected;
    };
    // The eraser writes its own width and nothing else; brush and pen write tool, width and colour
    // and leave the eraser's row out. The widths 3 and 6 differ so that one written in place of
    // the other would show.
    const Row rows[] = {
        {ToolBrush, "[Default tool]\nTool=brush\nTool width=3\nTool color=RGB(1,2,3)\n"},
        {ToolPen, "[Default tool]\nTool=pen\nTool width=3\nTool color=RGB(1,2,3)\n"},
        {ToolEraser, "[Default tool]\nEraser width=6\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.tool);
        // A fresh directory for each row keeps the rows of an earlier tool out of the text
        // compared below.
        TempDir directory;
        CProfileFile file((directory.Path() / "tandrel.ini").string());
        CProfileSettings settings(file);
        m_app.settings = &settings;
        auto document = MakeDocument();
        document->m_tool = row.tool;
        document->m_penWidth = 3;
        document->m_penColor = RGB(1, 2, 3);
        EraserWidth = 6;
        EXPECT_TRUE(document->OnCmdMsg(ID_USE_TOOL_AS_DEFAULT, CN_COMMAND, nullptr, false));
        // Read while the settings object is still alive, so the rows must have reached the disk by
        // the command itself and not through a later destructor.
        std::ifstream in(file.GetPath());
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_EQ(text.str(), row.expected);
        // The settings object ends with this pass, so the fixture must stop pointing at it.
        m_app.settings = nullptr;
    }
}

// An object of the image browser: a picture of width x height, with a sound file or none.
std::unique_ptr<CImage> Picked(WORD width, WORD height, const char* soundFile, BYTE flags) {
    auto image = std::make_unique<CImage>();
    // The size set here returns in the packets, together with the flags: a 40 by 30 picture with
    // flags 2 starts with "53:2/40/30".
    image->EnsurePicture()->SetSize(width, height);
    if (soundFile)
        image->GetSound()->SetFileName(soundFile);
    image->SetImageFlags(flags);
    return image;
}

TEST_F(CVornDocTest, PlacementSavesTheToolOnceAndRestoresIt) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    CRecordingNetDoc& net = *m_parts.nets.back();
    // Gives the tests a tool other than the default to save, so a restore to ToolLine cannot be
    // mistaken for a reset to the brush.
    document->OnCmdMsg(ID_TOOL_LINE, CN_COMMAND, nullptr, false);
    TakePackets(net);
    const std::unique_ptr<CImage> picture = Picked(40, 30, nullptr, 2);
    const std::unique_ptr<CImage> sound = Picked(16, 16, "voice.wav", 0);
    struct Step {
        const char* what;
        CImage* picked;
        BOOL start;
        std::int16_t tool;
        WORD cursor;
        const char* packets;
    };
    // Type 53 reads as flags, width, height and tool code, with 11 for a picture and 16 for a
    // sound. Changing the kind while placing takes two packets: the first carries the old code and
    // ends that placement, the second starts the new one. Ending sends zeros with the code being
    // left, and ending when nothing is being placed sends nothing.
    const Step steps[] = {
        {"nothing picked", nullptr, TRUE, ToolLine, 145, ""},
        {"a picture", picture.get(), TRUE, ToolPicturePlacement, 159, "53:2/40/30/11"},
        {"a sound while placing a picture", sound.get(), TRUE, ToolSoundPlacement, 175,
         "53:0/16/16/11 53:0/16/16/16"},
        {"the picture again while placing a sound", picture.get(), TRUE, ToolPicturePlacement, 159,
         "53:2/40/30/16 53:2/40/30/11"},
        {"ending from the picture tool", nullptr, FALSE, ToolLine, 145, "53:0/0/0/11"},
        {"ending without placement", nullptr, FALSE, ToolLine, 145, ""},
        {"a sound", sound.get(), TRUE, ToolSoundPlacement, 175, "53:0/16/16/16"},
        {"ending from the sound tool", nullptr, FALSE, ToolLine, 145, "53:0/0/0/16"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // SelectMediaTool takes the picked object from here, so it must be set before the call. A
        // null one with start TRUE changes nothing.
        m_app.pickedImage = step.picked;
        document->SelectMediaTool(step.start);
        EXPECT_EQ(document->m_tool, step.tool);
        EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(step.cursor));
        EXPECT_EQ(TakePackets(net), step.packets);
        if (step.picked == nullptr && step.start)
            continue; // nothing saved yet
        // Still ToolLine after going from picture to sound and back. The tool is saved when
        // placement begins from a normal tool; saving at each switch would store a placement tool,
        // and ending would then return to it.
        EXPECT_EQ(document->m_placementSave.tool, ToolLine);
        EXPECT_EQ(document->m_placementSave.commandId, ID_TOOL_LINE);
    }
    CDIB* dragged = document->GetImageTool().GetPicture();
    ASSERT_NE(dragged, nullptr);
    // The last placement started was the sound's, whose picture is 16 by 16. It is still held
    // after that placement has ended.
    EXPECT_EQ(dragged->GetWidth(), 16);
    m_app.pickedImage = nullptr;

    // Replays of packet 53: only the two placement tools start placement; while placing any
    // packet leaves it.
    log.clear();
    // Nothing is being placed and the code is not a placement tool, so the packet is dropped
    // without any logged call.
    document->ApplyMediaTool(0, 10, 10, ToolRectangle);
    EXPECT_EQ(document->m_tool, ToolLine);
    EXPECT_TRUE(log.empty());
    for (WORD code : {3, 5, 12, 99})
        document->ApplyMediaTool(0, 10, 10, code);
    EXPECT_EQ(document->m_tool, ToolLine);
    document->ApplyMediaTool(1, 10, 20, ToolSoundPlacement);
    EXPECT_EQ(document->m_tool, ToolSoundPlacement);
    // While placing, the packet ends the placement whatever its values are; neither the unknown
    // code 99 nor the large sizes are taken over.
    document->ApplyMediaTool(0xff, 0xffff, 0xffff, 99);
    EXPECT_EQ(document->m_tool, ToolLine);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(145));

    // RestoreTool after an inserted picture: the saved tool and cursor handle.
    document->ApplyMediaTool(0, 10, 20, ToolPicturePlacement);
    document->RestoreTool();
    EXPECT_EQ(document->m_tool, ToolLine);
    EXPECT_EQ(document->m_cursor, HCURSOR::FromValue(145));
}

TEST_F(CVornDocTest, RectangleToPictureReplacesTheRectangleInItsParent) {
    auto document = MakeDocument();
    ASSERT_TRUE(document->OnNewDocument());
    CRecordingDocFrame frame;
    CRecordingDocView view(document.get(), &frame);
    CRectangle* rectangle = AddRectangle(*document);
    rectangle->SetPenWidth(4);
    rectangle->SetColor(RGB(9, 8, 7));
    // Fetched before the command, because the drawing stays in place while its child is exchanged.
    // The rectangle pointer is not used again once the command has run.
    auto* drawing = CRectObList::AsList(document->GetRootList().GetTail());
    document->AddToSelection(rectangle, 1, 0);
    view.updates.clear();
    EXPECT_TRUE(document->OnCmdMsg(ID_RECT_TO_PICTURE, CN_COMMAND, nullptr, false));
    // Still one child: the picture takes the rectangle's place instead of being added beside it.
    // Bounds, pen width and colour must come across, which is why the last two were set to unusual
    // values above.
    ASSERT_EQ(drawing->GetCount(), 1);
    auto* picture = dynamic_cast<CImage*>(drawing->GetHead());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->CRectObList::GetBoundsRect(), LRect(1000, 1000, 2000, 2000));
    EXPECT_EQ(picture->GetPenWidth(), 4);
    EXPECT_EQ(picture->GetColor(), RGB(9, 8, 7));
    EXPECT_TRUE(document->IsSelectionEmpty());
    ASSERT_FALSE(view.updates.empty());
    EXPECT_EQ(view.updates.back().hint, HintObject);

    // Without a parent nothing changes.
    CRectangle outside;
    // Belongs to no list, so there is no parent in which it could be replaced. The command has to
    // leave it selected and the earlier picture alone.
    outside.GetBoundsRect() = LRect(0, 0, 10, 10);
    document->AddToSelection(&outside, 0, 0);
    document->OnCmdMsg(ID_RECT_TO_PICTURE, CN_COMMAND, nullptr, false);
    EXPECT_EQ(drawing->GetHead(), picture);
    EXPECT_EQ(document->m_selection.GetHead(), &outside);
    // The selection points at a local object here, so it is emptied before that object goes out of
    // scope and before the contents are deleted.
    document->ClearSelection(0);
    view.SetDocument(nullptr);
    document->DeleteContents();
}

} // namespace
