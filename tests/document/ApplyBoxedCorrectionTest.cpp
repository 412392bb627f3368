// Recognition and correction: the merge of the correction boxes, the covered boxes, the text
// given to recognised words, the Correct word command, the update rules and the notice that no
// recognizer could be asked.
#include "ClipboardFixture.h"
#include "document/BoxedCorrection.h"
#include "document/DocumentPacket.h"
#include "document/RecognitionNotice.h"
#include "document/RecordingPenRecognizer.h"
#include "platform/CmdTarget.h"

#include <climits>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

// --- The merge ------------------------------------------------------------------------------

TEST(ApplyBoxedCorrectionTest, MergesTheBoxesIntoTheText) {
    struct Row {
        const char* name;
        std::string text;
        std::vector<WORD> starts;
        std::string pieces;
        bool erase;
        std::string merged;
    };
    const Row rows[] = {
        {"box 1 replaces c", "cat", {1}, "x\0"s, false, "xat"},
        {"box 2 inserts between c and a", "cat", {2}, "x\0"s, false, "cxat"},
        {"box 6 appends", "cat", {6}, "x\0"s, false, "catx"},
        {"box 9 appends too", "cat", {9}, "x\0"s, false, "catx"},
        {"boxes 0 and 1 of ab", "ab", {0}, "xy\0"s, false, "xyb"},
        {"two pieces", "cat", {1, 5}, "b\0s\0"s, false, "bas"},
        {"a delete over boxes 1 and 3 of abc", "abc", {1, 3}, " \0 \0"s, true, "c"},
        {"a delete beyond the text adds no blank", "ab", {1, 5, 7}, " \0 \0 \0"s, true, "b"},
        {"the last piece without its NUL", "cat", {1}, "x"s, false, "xat"},
        // What a peer may send: every position stays inside the text.
        {"negative box", "cat", {static_cast<WORD>(-3)}, "x\0"s, false, "cat"},
        {"huge box", "cat", {0x7fff}, "x\0"s, false, "catx"},
        {"more starts than pieces", "cat", {1, 3, 5}, "x\0"s, false, "xat"},
        {"more pieces than starts", "cat", {1}, "x\0y\0z\0"s, false, "xat"},
        {"no starts", "cat", {}, "x\0"s, false, "cat"},
        {"unsorted deletes", "abcd", {7, 1, 5, 3}, " \0 \0 \0 \0"s, true, ""},
        {"deleting more than there is", "ab", {1, 1, 1, 1}, " \0 \0 \0 \0"s, true, ""},
        {"replacing in an empty text", "", {1}, "x\0"s, false, "x"},
        {"a long piece runs past the end", "ab", {3}, "wxyz\0"s, false, "awxyz"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(MergeBoxedCorrection(row.text, row.starts, row.pieces, row.erase), row.merged)
            << row.name;
}

TEST(EraseCoveredBoxesTest, ThreeQuartersOfTheGestureOrOfABox) {
    // One row of 7 boxes of 100 x 100 from (1000, 2000).
    const WritingGuide guide{1000, 2000, 100, 100, 0, 0, 7, 1, 0};
    // A small rectangle wholly inside box 1: 3/4 of its own area.
    EXPECT_EQ(CoveredOddBoxes(guide, {1110, 2010, 1120, 2020}), (std::vector<WORD>{1}));
    // Over boxes 1 to 3 entirely: each box holds 3/4 of itself; even box 2 is no character.
    EXPECT_EQ(CoveredOddBoxes(guide, {1100, 2000, 1400, 2100}), (std::vector<WORD>{1, 3}));
    // Half of box 1 and half of box 3 only: neither rule holds.
    EXPECT_EQ(CoveredOddBoxes(guide, {1150, 2000, 1350, 2100}), (std::vector<WORD>{}));
    // The whole 32-bit range covers every box, and its area does not overflow.
    EXPECT_EQ(CoveredOddBoxes(guide, {INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}),
              (std::vector<WORD>{1, 3, 5}));
    // An empty rectangle covers nothing.
    EXPECT_EQ(CoveredOddBoxes(guide, {1150, 2050, 1150, 2050}), (std::vector<WORD>{}));
    // Two rows: numbering continues.
    const WritingGuide rows{0, 0, 100, 100, 0, 0, 4, 2, 0};
    EXPECT_EQ(CoveredOddBoxes(rows, {100, 100, 200, 200}), (std::vector<WORD>{5}));
}

// --- The document ---------------------------------------------------------------------------

class RecognitionTest : public ClipboardFixture {
protected:
    RecognitionTest() {
        frame.localView = view.get();
        MissingRecognizerNoticeShown() = false;
        NetOf().hasPen = TRUE;
    }
    ~RecognitionTest() override { MissingRecognizerNoticeShown() = false; }
    CRecordingPenRecognizer& Recognizer() {
        return dynamic_cast<CRecordingPenRecognizer&>(document->GetRecognizer());
    }
    CRecordingNetDoc& NetOf() { return dynamic_cast<CRecordingNetDoc&>(document->GetNetDoc()); }
    // The payloads of the packets of type sent so far, from byte offset on.
    std::vector<std::string> Sent(WORD type, std::size_t offset) {
        std::vector<std::string> sent;
        for (const auto& broadcast : NetOf().broadcasts) {
            const auto& bytes = broadcast.bytes;
            if (bytes.size() >= offset && (bytes[0] | bytes[1] << 8) == type)
                sent.emplace_back(bytes.begin() + static_cast<std::ptrdiff_t>(offset), bytes.end());
        }
        return sent;
    }
    // Word k with strokes under its text: recognised ink, which can go back to its ink.
    CLogos* Recognised(int k) {
        const LRect bounds = W(k)->GetBoundsRect();
        W(k)->AddStroke(MakeStroke(
            {{bounds.left + 10, bounds.top + 10}, {bounds.right - 10, bounds.bottom - 10}}));
        return W(k);
    }
    // Word k as unrecognised ink.
    CLogos* InkWord(int k) {
        Recognised(k)->ClearText();
        return W(k);
    }
    static std::string TextOf(CRectObList* word) { return word->GetText().Std(); }
};

TEST_F(RecognitionTest, RecognizeGivesEachUnrecognisedWordItsOwnText) {
    CLogos* first = InkWord(7);  // gg
    CLogos* second = InkWord(8); // hh
    CLogos* recognised = Recognised(9);
    for (CLogos* word : {first, second, recognised})
        document->AddToSelection(word, 1, 0);
    Recognizer().answers = {"one", "two"};
    document->OnRecognize();
    EXPECT_EQ(TextOf(first), "one");
    EXPECT_EQ(TextOf(second), "two");
    EXPECT_EQ(TextOf(recognised), "") << "a recognised word goes back to its ink";
    // The count, the pieces, and the builder's closing NUL.
    EXPECT_EQ(Sent(45, 8), (std::vector<std::string>{"\x08\0one\0two\0\0"s}));
}

TEST_F(RecognitionTest, AWordThatGotNothingStaysInkAndTheNextGetsItsOwnText) {
    CLogos* first = InkWord(7);
    CLogos* second = InkWord(8);
    document->AddToSelection(first, 1, 0);
    document->AddToSelection(second, 1, 0);
    Recognizer().answers = {"lost", "two"};
    Recognizer().silentRecognition = 1;
    document->OnRecognize();
    EXPECT_EQ(TextOf(first), "");
    EXPECT_EQ(TextOf(second), "two");
}

// The font comes from a text word beside the recognised one in its block, which every station
// has, not from the caret's place, which is each station's own.
TEST_F(RecognitionTest, ARecognisedWordTakesTheFontOfATextWordBesideIt) {
    LOGFONT bold;
    bold.lfHeight = -400;
    bold.lfWeight = 700;
    bold.SetFaceName("Arial");
    W(7)->SetLogFont(bold); // gg, the text word before hh
    Put(0, 1);              // the caret in block A, on another font
    ASSERT_NE(W(7)->GetFontIndex(), W(0)->GetFontIndex());
    CLogos* hh = InkWord(8);
    document->AddToSelection(hh, 1, 0);
    Recognizer().answers = {"hh"};
    document->OnRecognize();
    EXPECT_EQ(TextOf(hh), "hh");
    EXPECT_EQ(hh->GetFontIndex(), W(7)->GetFontIndex());
}

TEST_F(RecognitionTest, PacketFortyFiveGoesOutEvenWhenEmpty) {
    CLogos* recognised = Recognised(9);
    document->AddToSelection(recognised, 1, 0);
    document->OnRecognize();
    EXPECT_EQ(Sent(45, 8).size(), 1u);
    EXPECT_EQ(TextOf(recognised), "");
}

TEST_F(RecognitionTest, AppliedTextStopsAtItsEnd) {
    CLogos* first = InkWord(7);
    CLogos* second = InkWord(8);
    document->AddToSelection(first, 1, 0);
    document->AddToSelection(second, 1, 0);
    // One piece, without its NUL: the second word keeps its ink.
    document->ApplyRecognizedText("only");
    EXPECT_EQ(TextOf(first), "only");
    EXPECT_EQ(TextOf(second), "");
}

TEST_F(RecognitionTest, NoRecognizerIsSaidOnceAndTheInkStays) {
    CLogos* word = InkWord(7);
    Recognizer().scriptNoRecognizer = true;
    for (int run = 0; run < 2; ++run) {
        document->AddToSelection(word, 1, 0);
        document->OnRecognize();
        EXPECT_EQ(TextOf(word), "");
    }
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, kMissingRecognizerNotice);
    EXPECT_EQ(Sent(45, 8).size(), 2u);
}

TEST_F(RecognitionTest, CorrectWordOnARecognisedWordStartsTheCorrection) {
    document->m_tool = ToolPen;
    document->AddToSelection(W(9), 1, 0);
    document->OnCorrectWord();
    EXPECT_EQ(document->m_wordUnderCorrection, W(9));
    EXPECT_TRUE(document->IsCorrectingText());
    EXPECT_EQ(document->m_activeGuide.boxesAcross, 5);
    EXPECT_NE(std::find(view->feedback.begin(), view->feedback.end(), "HideTextCaret"),
              view->feedback.end());
    EXPECT_EQ(Sent(28, 8).size(), 1u) << "command 32849 goes to the peers";

    // A character written into box 1 replaces the first one and ends the correction.
    Recognizer().wordStarts = {1};
    Recognizer().resultText = "o\0"s;
    document->ApplyBoxedCorrection();
    EXPECT_EQ(TextOf(W(9)), "oi");
    EXPECT_EQ(document->m_wordUnderCorrection, nullptr);
    EXPECT_TRUE(document->m_activeGuide.IsEmpty()) << "the saved guide is back";
}

TEST_F(RecognitionTest, CorrectWordOnAnUnrecognisedWordOpensTheGuidesOnlyForTheWriter) {
    document->m_tool = ToolPen;
    document->AddToSelection(InkWord(7), 1, 0);
    log.clear();
    document->CorrectWord();
    EXPECT_EQ(std::count(log.begin(), log.end(), "EditWordGuides 1"), 1);
    NetOf().hasPen = FALSE;
    log.clear();
    document->CorrectWord();
    EXPECT_EQ(std::count(log.begin(), log.end(), "EditWordGuides 1"), 0);
    EXPECT_EQ(document->m_wordUnderCorrection, nullptr);
}

TEST_F(RecognitionTest, CorrectWordDoesNothingOnTheWrongSelectionOrTool) {
    struct Row {
        const char* name;
        std::int16_t tool;
        std::vector<CRectObList*> selected;
    };
    document->m_tool = ToolPen;
    for (const Row& row :
         {Row{"two words", ToolPen, {W(9), W(10)}}, Row{"a drawing", ToolPen, {drawing}},
          Row{"the brush", ToolBrush, {W(9)}}}) {
        document->ClearSelection(0);
        for (CRectObList* object : row.selected)
            document->AddToSelection(object, 1, 0);
        document->m_tool = row.tool;
        document->CorrectWord();
        EXPECT_EQ(document->m_wordUnderCorrection, nullptr) << row.name;
    }
}

TEST_F(RecognitionTest, UpdateRulesFollowThePenExtension) {
    struct Row {
        BOOL pen;
        bool recognize, immediate, correctInk, correctText;
    };
    document->m_tool = ToolPen;
    for (const Row& row :
         {Row{TRUE, true, true, true, true}, Row{FALSE, false, false, true, false}}) {
        SCOPED_TRACE(row.pen);
        Recognizer().penSystemPresent = row.pen;
        const auto enabled = [&](UINT id) {
            CCmdUI ui(id);
            ui.DoUpdate(*document);
            return ui.IsEnabled();
        };
        document->ClearSelection(0);
        EXPECT_FALSE(enabled(32831)) << "Recognize wants a selection";
        document->AddToSelection(W(9), 1, 0);
        EXPECT_EQ(enabled(32831), row.recognize);
        EXPECT_EQ(enabled(32842), row.immediate);
        EXPECT_EQ(enabled(32849), row.correctText);
        document->ClearSelection(0);
        document->AddToSelection(InkWord(7), 1, 0);
        EXPECT_EQ(enabled(32849), row.correctInk);
        W(7)->SetText("gg");
    }
}

TEST_F(RecognitionTest, ImmediateRecognitionTogglesAndShowsTheBoxBar) {
    CRecordingDocView remote(document.get(), &frame, TRUE);
    frame.remoteView = &remote;
    document->OnImmediateRecognition();
    EXPECT_EQ(document->m_immediateRecognition, 1);
    document->OnImmediateRecognition();
    EXPECT_EQ(document->m_immediateRecognition, 0);
    EXPECT_EQ(remote.feedback, (std::vector<std::string>{"ShowBoxBar 1", "ShowBoxBar 0"}));
    EXPECT_EQ(Sent(28, 8).size(), 2u);
    frame.remoteView = nullptr;
}

TEST_F(RecognitionTest, APeersTextIsOnlyStoredWhileRecognisingOrCorrecting) {
    CLogos* word = InkWord(7);
    document->AddToSelection(word, 1, 0);
    document->m_immediateRecognition = 1;
    document->SetRecognizedText("kept\0"s);
    EXPECT_EQ(Recognizer().resultText, "kept\0"s);
    EXPECT_EQ(TextOf(word), "");
}

} // namespace
