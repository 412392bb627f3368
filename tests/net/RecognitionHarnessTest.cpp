// Recognition and correction on two stations: the writer's results reach the copy, and both
// hold the same word for correction.
#include "document/RecordingPenRecognizer.h"
#include "document/RecordingWordGroupCluster.h"
#include "document/ScopedCurrentDocument.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "platform/CmdTarget.h"
#include "platform/MessageBox.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/StationHarness.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

constexpr UINT kRecognize = 32831;
constexpr UINT kCorrectWord = 32849;
constexpr UINT kImmediateRecognition = 32842;

// The ink word of the filled document's text block.
CLogos* InkWord(CVornDoc& document) {
    for (CObject* object : document.GetRootList())
        if (auto* block = dynamic_cast<CAbzatz*>(object))
            for (CObject* child : *block)
                if (auto* word = dynamic_cast<CLogos*>(child); word && word->IsTextEmpty())
                    return word;
    return nullptr;
}

CLogos* WordWithText(CVornDoc& document, const char* text) {
    for (CObject* object : document.GetRootList())
        if (auto* block = dynamic_cast<CAbzatz*>(object))
            for (CObject* child : *block)
                if (auto* word = dynamic_cast<CLogos*>(child); word && word->Text() == text)
                    return word;
    return nullptr;
}

TEST(RecognitionHarnessTest, RecognizeAndCorrectWordOnTheWriterReachTheCopy) {
    for (std::uint32_t seed : {3u, 77u}) {
        SCOPED_TRACE(seed);
        CRecordingMessageBox boxes;
        StationHarness harness({-1, 0}, seed, {}, true);
        CVornDoc& writer = *harness.At(0).document;
        CVornDoc& copy = *harness.At(1).document;
        ASSERT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));
        ASSERT_NE(InkWord(writer), nullptr);
        ASSERT_NE(InkWord(copy), nullptr);
        // Only the writer's recognizer knows the word: the copy takes the writer's text.
        dynamic_cast<CRecordingPenRecognizer&>(writer.GetRecognizer()).answers = {"ink"};
        // The selection is every station's own, made alike by the replayed pen input.
        copy.m_tool = ToolPen;
        {
            ScopedCurrentDocument current(&copy);
            copy.SelectObject(InkWord(copy), nullptr, 0);
        }
        {
            ScopedCurrentDocument current(&writer);
            writer.m_tool = ToolPen;
            writer.SelectObject(InkWord(writer), nullptr, 0);
            writer.OnCmdMsg(kRecognize, CN_COMMAND, nullptr, false);
        }
        harness.RunUntilQuiet();
        ASSERT_NE(WordWithText(writer, "ink"), nullptr);
        EXPECT_NE(WordWithText(copy, "ink"), nullptr) << "packet 45 gave the copy the text";
        EXPECT_EQ(DumpObjectTree(copy.GetRootList()), DumpObjectTree(writer.GetRootList()));
        EXPECT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));

        // Correct word on the writer holds the same word for correction on the copy.
        {
            ScopedCurrentDocument current(&copy);
            copy.ClearSelection(0);
            copy.SelectObject(WordWithText(copy, "ink"), nullptr, 0);
        }
        {
            ScopedCurrentDocument current(&writer);
            writer.ClearSelection(0);
            writer.SelectObject(WordWithText(writer, "ink"), nullptr, 0);
            writer.OnCmdMsg(kCorrectWord, CN_COMMAND, nullptr, false);
        }
        harness.RunUntilQuiet();
        EXPECT_EQ(writer.m_wordUnderCorrection, WordWithText(writer, "ink"));
        EXPECT_EQ(copy.m_wordUnderCorrection, WordWithText(copy, "ink"));
        EXPECT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

// Ink written into two correction boxes of a word, then a delete gesture over a third box, on
// the writer: the copy applies the writer's recognition and the same boxes, and both end alike.
TEST(RecognitionHarnessTest, ACorrectionInTwoBoxesAndADeleteGestureLeaveTheCopiesAlike) {
    for (std::uint32_t seed : {5u, 91u}) {
        SCOPED_TRACE(seed);
        CRecordingMessageBox boxes;
        StationHarness harness({-1, 0}, seed, {}, true);
        CVornDoc& writer = *harness.At(0).document;
        CVornDoc& copy = *harness.At(1).document;
        for (CVornDoc* document : {&writer, &copy}) {
            document->m_tool = ToolPen;
            auto& collector = dynamic_cast<CRecordingWordGroupCluster&>(document->GetCollector());
            collector.wordSizes = {100}; // the strokes of a pause make one word
            collector.finalOnly = true;
        }
        // The word is recognised as "ink"; then o is written in box 1 (over i) and p in box 6
        // (after the last letter), which the recognizer gives as two pieces.
        auto& recognizer = dynamic_cast<CRecordingPenRecognizer&>(writer.GetRecognizer());
        recognizer.answers = {"ink", std::string("o\0p", 3)};
        recognizer.guidedWordStarts = {1, 6};
        // The selection is every station's own, made alike; the command goes on the writer.
        const auto command = [&](const std::function<CLogos*(CVornDoc&)>& pick, UINT id) {
            for (CVornDoc* document : {&copy, &writer}) {
                ScopedCurrentDocument current(document);
                document->ClearSelection(0);
                document->SelectObject(pick(*document), nullptr, 0);
            }
            ScopedCurrentDocument current(&writer);
            writer.OnCmdMsg(id, CN_COMMAND, nullptr, false);
            harness.RunUntilQuiet();
        };
        const auto withText = [](const char* text) {
            return [text](CVornDoc& document) { return WordWithText(document, text); };
        };
        command(InkWord, kRecognize);
        command(withText("ink"), kCorrectWord);
        ASSERT_EQ(copy.m_wordUnderCorrection, WordWithText(copy, "ink"));

        // Box k of the strip laid over the word (100 wide from its left): a stroke inside it.
        const auto inBox = [&](const char* text, int box) {
            const LRect& word = WordWithText(writer, text)->GetBoundsRect();
            const std::int32_t x = word.left + 100 * box;
            return std::vector<LPoint>{{x + 30, word.top + 20}, {x + 70, word.top + 80}};
        };
        harness.DrawStroke(0, inBox("ink", 1));
        harness.DrawStroke(0, inBox("ink", 6));
        harness.EndWritingPause(0);
        harness.RunUntilQuiet();
        ASSERT_NE(WordWithText(writer, "onkp"), nullptr);
        EXPECT_NE(WordWithText(copy, "onkp"), nullptr) << "the copy took the writer's pieces";
        EXPECT_EQ(copy.m_wordUnderCorrection, nullptr);
        EXPECT_EQ(DumpObjectTree(copy.GetRootList()), DumpObjectTree(writer.GetRootList()));
        EXPECT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));

        // A delete gesture over box 3 of the word corrected again takes its n.
        command(withText("onkp"), kCorrectWord);
        const std::vector<LPoint> across = inBox("onkp", 3);
        harness.DrawStroke(0, across);
        const LRect rect(across.front().x, across.front().y, across.back().x, across.back().y);
        harness.GestureStep(0, 11, rect,
                            {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
        harness.RunUntilQuiet();
        ASSERT_NE(WordWithText(writer, "okp"), nullptr);
        EXPECT_NE(WordWithText(copy, "okp"), nullptr);
        EXPECT_EQ(writer.m_wordUnderCorrection, nullptr);
        EXPECT_EQ(copy.m_wordUnderCorrection, nullptr);
        EXPECT_EQ(DumpObjectTree(copy.GetRootList()), DumpObjectTree(writer.GetRootList()));
        EXPECT_EQ(harness.DocumentBytes(1, false), harness.DocumentBytes(0, false));
        EXPECT_TRUE(boxes.Boxes().empty());
    }
}

// With immediate recognition on, a word written on the writer gets the writer's text on the copy.
// (Where it is placed is not compared: a word with a text is laid out at each station's own
// caret.)
TEST(RecognitionHarnessTest, ImmediateRecognitionGivesTheCopyTheWritersText) {
    CRecordingMessageBox boxes;
    StationHarness harness({-1, 0}, 17, {}, true);
    CVornDoc& writer = *harness.At(0).document;
    CVornDoc& copy = *harness.At(1).document;
    for (CVornDoc* document : {&writer, &copy}) {
        document->m_tool = ToolPen;
        auto& collector = dynamic_cast<CRecordingWordGroupCluster&>(document->GetCollector());
        collector.wordSizes = {100};
        collector.finalOnly = true;
    }
    dynamic_cast<CRecordingPenRecognizer&>(writer.GetRecognizer()).answers = {"new"};
    {
        ScopedCurrentDocument current(&writer);
        writer.OnCmdMsg(kImmediateRecognition, CN_COMMAND, nullptr, false);
    }
    harness.RunUntilQuiet();
    ASSERT_TRUE(copy.m_immediateRecognition);
    harness.DrawStroke(0, {{1000, 8200}, {1060, 8300}, {1120, 8200}});
    harness.EndWritingPause(0);
    harness.RunUntilQuiet();
    ASSERT_NE(WordWithText(writer, "new"), nullptr);
    EXPECT_NE(WordWithText(copy, "new"), nullptr) << "the copy took the writer's text";
    EXPECT_EQ(InkWord(copy) != nullptr, InkWord(writer) != nullptr);
    EXPECT_TRUE(boxes.Boxes().empty());
}

} // namespace
