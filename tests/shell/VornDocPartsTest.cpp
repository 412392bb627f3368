// The application's parts factory: what the program's documents get from the pen subsystem.
#include "shell/VornDocParts.h"

#include "document/VornDoc.h"
#include "pen/FreshStrokeCollector.h"
#include "pen/PenRecognizerClient.h"
#include "tests/shell/VornAppFixture.h"

#include <gtest/gtest.h>

namespace {

using CVornDocPartsTest = VornAppFixture;

// The character size is two thirds of the document's line spacing, in whole numbers: 300 x 2 / 3 =
// 200. A spacing of 0 gives 0, and the engine then keeps its own expected size, 80.
TEST_F(CVornDocPartsTest, DocumentsCollectOverTheEngineAtTheirOwnLineSpacing) {
    ASSERT_TRUE(Start());
    auto document = std::make_unique<CVornDoc>();
    // The unique_ptr owns this document, so it must not delete itself when closed.
    document->m_bAutoDelete = FALSE;
    EXPECT_NE(dynamic_cast<CPenRecognizerClient*>(&document->GetRecognizer()), nullptr);
    auto* collector = dynamic_cast<CFreshStrokeCollector*>(&document->GetCollector());
    ASSERT_NE(collector, nullptr);
    EXPECT_EQ(collector->GetCharacterSize(), document->GetPageSetup().lineSpacing * 2 / 3);

    PageSetup setup = document->GetPageSetup();
    setup.lineSpacing = 300;
    document->SetPageSetup(setup);
    // The new spacing is looked for after a Reset, so that the size is taken from the page setup
    // afresh.
    collector->Reset();
    EXPECT_EQ(collector->GetCharacterSize(), 200);
    setup.lineSpacing = 0; // no spacing: the engine's own size
    document->SetPageSetup(setup);
    collector->Reset();
    EXPECT_EQ(collector->GetCharacterSize(), 0);
    ASSERT_NE(collector->GetEngine(), nullptr);
    EXPECT_EQ(collector->GetEngine()->params->expectedCharSize, 80);
}

} // namespace
