// The caret tests' document with a clipboard in memory, a local recording view and recorded
// message boxes, for the clipboard and the Edit menu.
#pragma once

#include "TextCaretFixture.h"
#include "document/RecordingDocView.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/MemoryClipboard.h"
#include "platform/MessageBox.h"
#include "tests/support/ObjectTreeDump.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

class ClipboardFixture : public TextCaretFixture {
protected:
    ClipboardFixture() { AttachView(); }

    void AttachView() {
        view.reset();
        view = std::make_unique<CRecordingDocView>(document.get(), &frame);
    }
    static void DisposeAllForTest(CRectObList& list) {
        while (!list.IsEmpty())
            DeleteWithUndo(JournalRemoveHead(list));
    }
    // The structural dump of the document's root list.
    std::string Tree() { return DumpObjectTree(document->GetRootList()); }
    const std::vector<BYTE>& PrivateBlock() {
        static const std::vector<BYTE> none;
        const std::vector<BYTE>* block = clipboard.Block(CVornDoc::PrivateClipFormat);
        return block ? *block : none;
    }
    // The selection's copy on the clipboard, as Copy leaves it.
    std::vector<BYTE> CopiedBlock(CRectObList* selected) {
        document->SelectObject(selected, nullptr, 0);
        document->CopySelection();
        document->ClearSelection(0);
        return PrivateBlock();
    }

    CMemoryClipboard clipboard;
    ScopedClipboard clipboardScope{clipboard};
    CRecordingMessageBox boxes;
    CRecordingDocFrame frame;
    std::unique_ptr<CRecordingDocView> view;

public:
    static std::string FileBytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream bytes;
        bytes << in.rdbuf();
        return bytes.str();
    }
    ~ClipboardFixture() override {
        if (document)
            document->DeleteContents();
        view.reset();
    }
};
