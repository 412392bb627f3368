// The Edit menu's Paste, Copy and Cut in the program, on the system clipboard (offscreen:
// Qt's clipboard of the process): text another program put there is pasted at the caret and
// drawn as words; a word found is copied as text and moved by Cut and Paste.
#include "document/VornDoc.h"
#include "model/Abzatz.h"
#include "model/CoordMapper.h"
#include "model/Logos.h"
#include "shell/VornView.h"
#include "tests/shell/VornAppFixture.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMenu>

namespace {

using ClipboardMenuTest = VornAppFixture;

std::string Words(CVornDoc& document) {
    std::string text;
    for (CObject* object : document.GetRootList())
        if (auto* block = dynamic_cast<CAbzatz*>(object))
            for (CObject* child : *block)
                if (auto* word = dynamic_cast<CLogos*>(child))
                    text += std::string(word->Text().c_str()) + ' ';
    return text;
}

TEST_F(ClipboardMenuTest, EditMenuPastesCopiesAndMovesWordsThroughTheSystemClipboard) {
    ASSERT_TRUE(Start(""));
    auto* document = dynamic_cast<CVornDoc*>(Frame().GetActiveDocument());
    ASSERT_NE(document, nullptr);
    auto* view = dynamic_cast<CVornView*>(app->GetActiveVornView());
    ASSERT_NE(view, nullptr);
    // Menu items as the user meets them: the update pass runs when the menu opens.
    const auto choose = [&](UINT id) {
        QAction* item = Frame().FindMenuAction(id);
        ASSERT_NE(item, nullptr) << id;
        for (QObject* owner : item->associatedObjects())
            if (auto* menu = qobject_cast<QMenu*>(owner))
                Frame().UpdateMenu(*menu);
        ASSERT_TRUE(item->isEnabled()) << id;
        item->trigger();
        ProcessEvents();
    };

    QGuiApplication::clipboard()->setText(QString::fromUtf8("caf\xC3\xA9 from elsewhere"));
    document->GetCaret().Reset();
    const std::int16_t tool = document->m_tool;
    choose(57637);
    EXPECT_EQ(Words(*document), "caf\xE9 from elsewhere ");
    EXPECT_EQ(document->m_tool, tool); // text is dropped at once: the paste tool is left

    // The words show in the writing view.
    view->InvalidateAll(TRUE);
    view->UpdateWindow();
    ProcessEvents();
    const QImage& store = view->GetStore();
    CCoordMapper* mapper = view->GetFirstPageArea();
    ASSERT_NE(mapper, nullptr);
    auto* block = CRectObList::AsList(document->GetRootList().GetHead());
    ASSERT_NE(block, nullptr);
    for (CObject* child : *block) {
        auto* word = dynamic_cast<CLogos*>(child);
        ASSERT_NE(word, nullptr);
        const RECT device = mapper->LogToDevRect(word->GetBoundsRect(), FALSE);
        int dark = 0;
        for (int y = device.top; y < device.bottom; ++y)
            for (int x = device.left; x < device.right; ++x)
                if (store.rect().contains(x, y) && qGray(store.pixel(x, y)) < 100)
                    ++dark;
        EXPECT_GT(dark, 3) << word->Text().c_str();
    }

    // Found and copied: the clipboard's text is the word.
    document->GetCaret().Reset();
    ASSERT_TRUE(document->FindText("from", TRUE, FALSE, TRUE));
    choose(57634);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("from\n")); // a block's end

    // Cut, then Paste at the end: the word moves.
    choose(57635);
    EXPECT_EQ(Words(*document), "caf\xE9 elsewhere ");
    document->GetCaret().MoveToDocumentEnd();
    choose(57637);
    EXPECT_EQ(Words(*document), "caf\xE9 elsewhere from ");
    document->SetModifiedFlag(FALSE); // closed without the question to save
    Close();
}

} // namespace
