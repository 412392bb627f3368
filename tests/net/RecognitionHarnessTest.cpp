// Recognition and correction on two stations: the writer's results reach the copy, and both
// hold the same word for correction.
#include "document/RecordingPenRecognizer.h"
#include "document/ScopedCurrentDocument.h"
#include "model/Abzatz.h"
#include "model/Logos.h"
#include "platform/CmdTarget.h"
#include "platform/MessageBox.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/StationHarness.h"

#include <gtest/gtest.h>

namespace {

constexpr UINT kRecognize = 32831;
constexpr UINT kCorrectWord = 32849;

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

} // namespace
