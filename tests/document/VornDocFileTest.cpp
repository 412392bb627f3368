// The document's files: a document saved and opened again, the transfer form, and every way
// an open or a save can fail.
#include "VornDocFixture.h"
#include "document/IsoArchive.h"
#include "imagelib/Image.h"
#include "model/Cluster.h"
#include "model/ObjectLifetime.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"
#include "platform/FailingFile.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "platform/ReplacingFile.h"
#include "platform/WaitCursor.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/HexText.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/PdfStructure.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>

namespace {

using Bytes = std::vector<BYTE>;

// A record that fails in one store pass, as one too long for its length field does.
class CFailingRecord final : public CRectObList {
public:
    explicit CFailingRecord(bool inFirstPass) : m_inFirstPass(inFirstPass) {}
    // Storing calls this once for each pass, so the archive's pass decides whether to throw.
    // Loading never throws here and reads the record as a plain list.
    void SerializeIso(CObjectArchive& archive) override {
        // The comparison with FALSE turns the pass flag into a bool first, so that any nonzero
        // value equals a true member.
        if (archive.IsStoring() && (archive.IsFirstPass() != FALSE) == m_inFirstPass)
            CArchiveException::Throw(CArchiveException::tooLong, "a record too long");
        CRectObList::SerializeIso(archive);
    }

private:
    // True fails the first pass and false the second; no value stands for a record that stores
    // well.
    bool m_inFirstPass;
};

// The page words in the order the document record stores them.
std::vector<std::int16_t> StoredPageWords(const PageSetup& p) {
    // Height comes before width and left before top. The words are handed on without names, so
    // their position alone ties each one to its field, and HandWrittenDocument relies on this
    // sequence.
    return {p.colorScheme, p.height, p.width,  p.left,   p.top,         p.right,
            p.bottom,      p.header, p.footer, p.gutter, p.lineSpacing, p.halfLine};
}

using CVornDocTest = VornDocFixture;

// A document of the test's own, deleted by the test.
std::unique_ptr<CVornDoc> NewDocument() {
    auto document = std::make_unique<CVornDoc>();
    // The unique_ptr is the owner. In the class library a document with this flag set deletes
    // itself when it is closed, which would make a second delete.
    document->m_bAutoDelete = FALSE;
    return document;
}

// A new document of handwriting: clusters of strokes, one of them as long as the encoder
// holds, a page of its own and a pen of its own.
std::unique_ptr<CVornDoc> InkedDocument(int clusters = 3) {
    auto document = NewDocument();
    EXPECT_TRUE(document->OnNewDocument());
    CRectObList& root = document->GetRootList();
    // Each cluster is shifted from the one before: with three of them the starting points are
    // (100, 900), (2100, 1500) and (4100, 2100).
    for (int i = 0; i < clusters; ++i)
        JournalAddTail(NewInkCluster({100 + i * 2000, 900 + i * 600}, 4, 12), root);
    // This cluster comes on top of the number asked for, so InkedDocument(1) has two objects in
    // its root list. Tests that count them must allow for it.
    auto* longest = new CCluster;
    longest->AddStroke(NewCompressedStroke(PointsAtTheEncodersMaximum(), 3, RGB(0, 0, 255)));
    JournalAddTail(longest, root);
    root.RecalcBounds();
    PageSetup page;
    page.colorScheme = 2;
    page.height = 12000;
    page.width = 9000;
    page.top = 800;
    page.left = 900;
    page.right = 200;
    page.footer = 300;
    page.header = 400;
    page.gutter = 50;
    page.lineSpacing = 600;
    page.halfLine = 300;
    document->SetPageSetup(page);
    // The bottom margin is the one margin not set above. The call takes no page, so it has to
    // follow SetPageSetup to work on the page just given to the document.
    document->AdjustBottomMargin();
    // The save and transfer tests look for exactly this width and colour after loading, so a
    // change here has to be made there too.
    document->m_penWidth = 7;
    document->m_penColor = RGB(10, 20, 30);
    return document;
}

// Stores the document as a peer transfer does: the transfer flag set over both passes.
Bytes TransferBytes(CVornDoc& document) {
    // The flag is state of the document and not an argument of the store. Left at 1, it would
    // still be set when the same document is next saved to a file.
    document.m_transferFlag = 1;
    Bytes bytes =
        StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
    document.m_transferFlag = 0;
    return bytes;
}

// A peer's empty copy loads bytes as the transfer does.
std::unique_ptr<CVornDoc> ReceiveTransfer(const Bytes& bytes, CRecordingAppServices& app) {
    // The flag is up only while the document is constructed and is lowered before any byte is
    // loaded, so documents made later in the test are ordinary ones.
    app.creatingForPeer = TRUE;
    auto received = NewDocument();
    app.creatingForPeer = FALSE;
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the position behind the last byte, and the load has to start at the first.
    file.SeekToBegin();
    received->m_transferFlag = 1;
    {
        // The archive lives in a block of its own, so it is gone before the transfer flag is
        // cleared and before the file is destroyed.
        CIsoArchive archive(file, received.get());
        EXPECT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
        received->SerializeIso(archive);
        // The end mark can be checked only after the whole record is read, as it follows the
        // record in the stored bytes.
        EXPECT_TRUE(archive.CheckEndMark());
        EXPECT_EQ(archive.GetLoadFlags(), 0);
    }
    received->m_transferFlag = 0;
    return received;
}

// A document record written field by field, as another version of the program might: the
// pen (width 9, colour 1, 2, 3) and the built-in page words, then what font writes in place of
// the default font number, the content when there is one, and what extra writes after it.
Bytes HandWrittenDocument(const std::function<void(CIsoArchive&)>& font, CRectObList* content,
                          const std::function<void(CIsoArchive&)>& extra) {
    // The lambda runs in both store passes, so font and extra have to write the same fields each
    // time. Work meant for one pass must ask IsFirstPass, as the font table test does.
    return StoreArchive([&](CIsoArchive& archive) {
        archive.BeginObject(ArchiveClass::Doc, "DOC");
        std::int16_t width = 9;
        COLORREF color = RGB(1, 2, 3);
        archive.XferByte(width).XferLong(color);
        for (std::int16_t word : StoredPageWords(PageSetup{}))
            archive.XferWord(word);
        font(archive);
        CImage background;
        // The root list and the paper picture are written together or not at all. With null
        // content the record ends after the font field, unless extra adds something.
        if (content) {
            content->SerializeIso(archive);
            background.SerializeIso(archive);
        }
        extra(archive);
        archive.EndObject();
    });
}

std::vector<std::filesystem::path> FilesIn(const TempDir& dir) {
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
        files.push_back(entry.path().filename());
    // A directory iterator gives no fixed order, so the names are sorted to compare equal from run
    // to run. Directories are listed as well as files, and a temporary file left behind by a save
    // would show up too.
    std::ranges::sort(files);
    return files;
}

TEST_F(CVornDocTest, SavedDocumentOpensWithItsTreePageAndPen) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto saved = InkedDocument();
    const std::string path = dir.File("notes.qvx");
    // Compared again after the save: a font that the save added to the shared table and did not
    // release would raise the count.
    const int fontsBefore = m_fonts.GetCount();
    saved->SetModifiedFlag(TRUE);
    ASSERT_TRUE(saved->OnSaveDocument(path.c_str()));
    EXPECT_FALSE(saved->IsModified());
    EXPECT_EQ(saved->GetTitle(), CString("notes"));
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
    // The one name in the directory shows that the save left no temporary file beside its target.
    EXPECT_EQ(FilesIn(dir), std::vector<std::filesystem::path>{"notes.qvx"});
    // File Save goes on to set the path; the title keeps the save's form.
    ASSERT_TRUE(saved->DoSave(path.c_str()));
    EXPECT_EQ(saved->GetTitle(), CString("notes"));
    EXPECT_EQ(saved->GetPathName(), CString(path.c_str()));

    // Taken before the opened document exists and compared after the block has destroyed it, so
    // fonts that the open took and the destructor did not give back would show.
    const int fontsBeforeOpen = m_fonts.GetCount();
    {
        auto opened = NewDocument();
        ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
        EXPECT_EQ(DumpObjectTree(opened->GetRootList()), DumpObjectTree(saved->GetRootList()));
        EXPECT_EQ(opened->GetPageSetup(), saved->GetPageSetup());
        // PageMetrics is shared state apart from the document's own page setup, so opening has to
        // bring both to the stored values.
        EXPECT_EQ(PageMetrics.lineSpacing, 600);
        EXPECT_EQ(opened->m_penWidth, 7);
        EXPECT_EQ(opened->m_penColor, RGB(10, 20, 30));
        // The pen reaches the ink-stroke tool for a file too.
        EXPECT_EQ(opened->m_inkStroke.GetPenWidth(), 7);
        EXPECT_EQ(opened->m_inkStroke.GetColor(), RGB(10, 20, 30));
        EXPECT_FALSE(opened->IsModified());
        EXPECT_EQ(CurrentDocument, opened.get());
        EXPECT_TRUE(IsJournaled(&opened->GetRootList()));
    }
    EXPECT_EQ(m_fonts.GetCount(), fontsBeforeOpen);
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(cursor.Depth(), 0);
    EXPECT_EQ(cursor.ShownCount(), 3); // two saves and an open
}

TEST_F(CVornDocTest, TransferFormCarriesToolsViewStateAndGuides) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto sender = InkedDocument(2);
    sender->m_tool = ToolEraser;
    sender->m_previousTool = ToolSelect;
    sender->m_lastDrawingTool = ToolLine;
    sender->m_placementSave.tool = ToolPen;
    sender->m_immediateRecognition = 1;
    sender->m_remoteWriting = 1;
    // 70000 does not fit in 16 bits: cut to a word it would come back as 70000 - 65536 = 4464. The
    // guide below uses -70000 and 123456 to the same effect.
    sender->m_viewOrigin = LSize{-120, 70000};
    sender->m_rulersShown = 0;
    sender->m_viewFlags = 5;
    sender->m_activeGuide = {-70000, 123456, 300, 400, 20, 350, 6, 2, 150};
    // Nine different values, so that two members swapped between storing and loading cannot pass
    // unnoticed.
    sender->m_savedGuide = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    sender->m_windowAspect = 1333;
    sender->m_backgroundThroughDocument = 1;
    const int fontsBefore = m_fonts.GetCount();
    const Bytes bytes = TransferBytes(*sender);
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);

    log.clear();
    {
        auto received = ReceiveTransfer(bytes, m_app);
        // The trees belong to two documents and share no objects, so their dumps are compared
        // instead of pointers.
        EXPECT_EQ(DumpObjectTree(received->GetRootList()), DumpObjectTree(sender->GetRootList()));
        EXPECT_EQ(received->GetPageSetup(), sender->GetPageSetup());
        EXPECT_EQ(received->m_tool, ToolEraser);
        EXPECT_EQ(received->m_previousTool, ToolSelect);
        EXPECT_EQ(received->m_lastDrawingTool, ToolLine);
        EXPECT_EQ(received->m_placementSave.tool, ToolPen);
        EXPECT_EQ(received->m_immediateRecognition, 1);
        EXPECT_EQ(received->m_remoteWriting, 1);
        EXPECT_EQ(received->m_viewOrigin.cx, -120);
        EXPECT_EQ(received->m_viewOrigin.cy, 70000);
        EXPECT_EQ(received->m_rulersShown, 0);
        EXPECT_EQ(received->m_viewFlags, 5);
        EXPECT_EQ(received->m_activeGuide, sender->m_activeGuide);
        EXPECT_EQ(received->m_savedGuide, sender->m_savedGuide);
        EXPECT_EQ(received->m_windowAspect, 1333);
        EXPECT_EQ(received->m_backgroundThroughDocument, 1);
        EXPECT_EQ(received->m_penWidth, 7);
        // Prepared for its views without joining the application's list; the cursors follow
        // the tools.
        EXPECT_TRUE(m_app.documents.empty() ||
                    std::ranges::find(m_app.documents, received.get()) == m_app.documents.end());
        EXPECT_EQ(received->m_cursor, HCURSOR::FromValue(ToolCursor(ToolEraser)));
        EXPECT_EQ(received->m_savedCursor, HCURSOR::FromValue(ToolCursor(ToolSelect)));
    }
    // Read after the received document is destroyed; by then the store and the load together must
    // have left no font behind.
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
}

TEST_F(CVornDocTest, TransferredToolCodesThatAreNoToolsKeepTheDocumentsOwn) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto sender = InkedDocument(1);
    // Each code is judged alone: 12 and 200 are dropped in favour of the receiver's ToolBrush,
    // while the valid ToolEllipse sent with them is taken.
    sender->m_tool = 12;
    sender->m_previousTool = 200;
    sender->m_lastDrawingTool = ToolEllipse;
    // The capture has to be in place before the load, because the messages are traced while the
    // codes are read.
    CDiagnosticCapture capture;
    auto received = ReceiveTransfer(TransferBytes(*sender), m_app);
    EXPECT_EQ(received->m_tool, ToolBrush);
    EXPECT_EQ(received->m_previousTool, ToolBrush);
    EXPECT_EQ(received->m_lastDrawingTool, ToolEllipse);
    EXPECT_NE(capture.TraceText().find("tool code 12 is no tool"), std::string::npos);
    EXPECT_NE(capture.TraceText().find("tool code 200 is no tool"), std::string::npos);
}

TEST_F(CVornDocTest, FailedOpenReportsOnceAndLeavesTheDocumentEmpty) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto source = InkedDocument(6);
    const std::string good = dir.File("good.qvx");
    ASSERT_TRUE(source->OnSaveDocument(good.c_str()));
    // One good file supplies the bytes for the cut, the missing end byte and the read error, so
    // each of those differs from a file that opens in a single respect.
    const Bytes bytes = ReadFileBytes(good);
    std::filesystem::create_directory(dir.Path() / "folder");

    struct Case {
        const char* what;
        std::optional<Bytes> file; // none: open the path as it is
        std::string path;
        std::string message;
        std::function<BOOL(CVornDoc&, const std::string&)> open;
    };
    const auto openByPath = [](CVornDoc& document, const std::string& path) {
        return document.OnOpenDocument(path.c_str());
    };
    const std::string cut = dir.File("cut.qvx");
    const std::string missingEnd = dir.File("end.qvx");
    const std::string notQvx = dir.File("not.qvx");
    const std::string missing = dir.File("missing.qvx");
    const std::string folder = dir.File("folder");
    const Case cases[] = {
        {"not a document file", Bytes{'x', '\n', '\n'}, notQvx, notQvx + " is not .QVX file",
         openByPath},
        {"cut short", Bytes(bytes.begin(), bytes.begin() + long(bytes.size() * 3 / 5)), cut,
         "Unexpected end-of-file occurs", openByPath},
        {"no end byte", Bytes(bytes.begin(), bytes.end() - 1), missingEnd, "File corrupted !",
         openByPath},
        {"missing", std::nullopt, missing,
         "Could not open " + missing + ":\nNo such file or directory", openByPath},
        {"a directory", std::nullopt, folder, "Could not open " + folder + ":\nIs a directory",
         openByPath},
        {"a read error in the middle", std::nullopt, "notes.qvx",
         "Could not open notes.qvx:\nInput/output error",
         [&](CVornDoc& document, const std::string& name) {
             CFailingFile file;
             file.Write(bytes.data(), bytes.size());
             file.SeekToBegin();
             // The first half of the bytes reads normally, so the error strikes inside the
             // document's content and not when the file is opened.
             file.FailReadsAfter(bytes.size() / 2);
             // ReadDocument gets a file that is already open, so the name is needed only for the
             // text of the message.
             return document.ReadDocument(file, name.c_str());
         }},
        {"memory short", std::nullopt, good, "No heap memory !",
         [](CVornDoc& document, const std::string& path) {
             // The failure lasts until the lambda returns. The document was made before it begins,
             // so only objects created by the open can fail.
             ScopedCreateFailure failure(3);
             return document.OnOpenDocument(path.c_str());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases without bytes use what is at the path already: nothing, a directory or the good
        // file. The read error case brings its own file in memory.
        if (c.file)
            dir.Write(std::filesystem::path(c.path).filename().string(), *c.file);
        // A new document for each case, so that an empty root list and an unchanged font count
        // cannot be owed to an earlier failure.
        auto document = NewDocument();
        const int fonts = m_fonts.GetCount();
        // A new recorder starts empty, which lets the count of one below mean one report for this
        // open.
        CRecordingMessageBox shown;
        EXPECT_FALSE(c.open(*document, c.path));
        EXPECT_EQ(document->GetRootList().GetCount(), 0);
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].text, c.message);
        // The mask keeps the icon bits of the box type, so the buttons are left out of the
        // comparison.
        EXPECT_EQ(shown.Boxes()[0].type & 0xF0, MB_ICONSTOP);
        // The wait cursor has to be taken down on the failing paths too, even where an exception
        // ends the load.
        EXPECT_EQ(cursor.Depth(), 0);
        EXPECT_EQ(m_fonts.GetCount(), fonts);
    }
}

TEST_F(CVornDocTest, SchemaDifferencesAreAskedAboutOnlyInTheFileOpenDialog) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    enum Variant { extraField, missingField, otherField };
    // The list stands outside the block because HandWrittenDocument stores it through a pointer.
    // No document owns it, so its clusters have to be deleted by hand.
    CRectObList content;
    {
        auto owner = NewDocument(); // current while the content is made and stored
        JournalAddTail(NewInkCluster({0, 0}, 2, 5), content);
        const auto write = [&](Variant variant) {
            return HandWrittenDocument(
                [&](CIsoArchive& archive) {
                    std::int16_t font = -1;
                    CString text("font");
                    // The reader expects a word here. A string in its place is a field of another
                    // kind, which brings the sterner question than a field too many or too few.
                    if (variant == otherField)
                        archive.XferString(text);
                    else
                        archive.XferWord(font);
                },
                variant == missingField ? nullptr : &content,
                [&](CIsoArchive& archive) {
                    WORD more = 5;
                    // The extra word follows the paper picture, so the reader has all the fields
                    // it knows before it meets the surplus.
                    if (variant == extraField)
                        archive.XferWord(more);
                });
        };
        dir.Write("extra.qvx", write(extraField));
        dir.Write("missing.qvx", write(missingField));
        dir.Write("other.qvx", write(otherField));
        // Emptied while owner is still alive, since it is the current document under which the
        // clusters were made.
        while (content.GetCount() > 0)
            DeleteWithUndo(JournalRemoveHead(content));
    }
    const std::string versionText = " is .QVX file of different version.\n";
    struct Case {
        const char* file;
        BOOL dialogRunning;
        int answer;
        BOOL opened;
        std::string question; // after the path; empty: none asked
        int clusters;
    };
    const Case cases[] = {
        {"extra.qvx", TRUE, IDOK, TRUE,
         versionText + "Some objects contain unknown additional information.\n", 1},
        {"missing.qvx", TRUE, IDOK, TRUE,
         versionText + "Some objects don't contain all information;\n  default values supposed.\n",
         0},
        {"other.qvx", TRUE, IDOK, TRUE,
         " is not a correct .QVX file.\nSome objects could be loaded illegally.", 1},
        {"other.qvx", TRUE, IDCANCEL, FALSE,
         " is not a correct .QVX file.\nSome objects could be loaded illegally.", 0},
        {"extra.qvx", FALSE, IDOK, TRUE, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        SCOPED_TRACE(c.answer);
        const std::string path = dir.File(c.file);
        // The flag alone separates the first case from the last: the same extra.qvx is asked about
        // with the dialog running and opened silently without it.
        m_app.fileOpenDialogRunning = c.dialogRunning;
        auto document = NewDocument();
        const int defaultFont = document->GetDefaultFont();
        CRecordingMessageBox shown;
        // An answer is queued even where no question is due. In the last case it stays unused, and
        // the empty list of boxes proves that nothing asked for it.
        shown.QueueAnswer(c.answer);
        EXPECT_EQ(document->OnOpenDocument(path.c_str()), c.opened);
        // The count is 0 for two different reasons: missing.qvx has no content to load, while the
        // cancelled other.qvx must not keep what it had.
        EXPECT_EQ(document->GetRootList().GetCount(), c.clusters);
        if (c.question.empty()) {
            EXPECT_TRUE(shown.Boxes().empty());
        } else {
            ASSERT_EQ(shown.Boxes().size(), 1u);
            EXPECT_EQ(shown.Boxes()[0].text, path + c.question);
            EXPECT_EQ(shown.Boxes()[0].type, MB_OKCANCEL | MB_ICONEXCLAMATION);
        }
        if (c.opened) { // the fields around the differing one are read
            EXPECT_EQ(document->m_penWidth, 9);
            EXPECT_EQ(document->m_penColor, RGB(1, 2, 3));
            // The font field holds -1 or a string, and neither may replace the default font that
            // the new document started with.
            EXPECT_EQ(document->GetDefaultFont(), defaultFont);
        }
    }
    m_app.fileOpenDialogRunning = FALSE;
}

TEST_F(CVornDocTest, StoredDefaultFontMustBeInTheFilesFontTable) {
    TempDir dir;
    CRecordingMessageBox boxes;
    const auto noMore = [](CIsoArchive&) {};
    // A file whose font table holds one font, the file's default.
    dir.Write("font.qvx", HandWrittenDocument(
                              [](CIsoArchive& archive) {
                                  LOGFONT font;
                                  font.lfHeight = -500;
                                  font.SetFaceName("Arial");
                                  // The font table stands ahead of the records in the file, so its
                                  // fonts must be known by the end of the first pass. Number 0
                                  // then names the only entry.
                                  if (archive.IsFirstPass()) // as a word's record does
                                      archive.GetFontTable().AddLogFont(font);
                                  std::int16_t number = 0;
                                  archive.XferWord(number);
                              },
                              nullptr, noMore));
    dir.Write("beyond.qvx", HandWrittenDocument(
                                [](CIsoArchive& archive) {
                                    // This file adds nothing to its font table, so number 3 points
                                    // past the end and the open has to be refused.
                                    std::int16_t number = 3;
                                    archive.XferWord(number);
                                },
                                nullptr, noMore));
    // Compared after the document is gone, so both the accepted font and the refused file must
    // leave the shared table as it was.
    const int fonts = m_fonts.GetCount();
    {
        auto document = NewDocument();
        const int defaultFont = document->GetDefaultFont();
        EXPECT_TRUE(document->OnOpenDocument(dir.File("font.qvx").c_str()));
        EXPECT_EQ(document->GetDefaultFont(), defaultFont); // no word made it the shared one
        EXPECT_TRUE(boxes.Boxes().empty());

        // The same document is used again, so the failure follows a good open. The single box
        // below belongs to this call, as none had been shown before it.
        EXPECT_FALSE(document->OnOpenDocument(dir.File("beyond.qvx").c_str()));
        ASSERT_EQ(boxes.Boxes().size(), 1u);
        EXPECT_EQ(boxes.Boxes()[0].text, "File corrupted !");
    }
    EXPECT_EQ(m_fonts.GetCount(), fonts);
}

TEST_F(CVornDocTest, StoredPageSetupThatFailsTheRuleOpensWithTheDefaults) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto saved = InkedDocument(1);
    PageSetup refused = saved->GetPageSetup();
    // One bad field is enough. The other values stay as InkedDocument set them, and SetPageSetup
    // lets the zero through to the file.
    refused.lineSpacing = 0;
    saved->SetPageSetup(refused);
    const std::string path = dir.File("page.qvx");
    ASSERT_TRUE(saved->OnSaveDocument(path.c_str()));

    auto opened = NewDocument();
    CDiagnosticCapture capture;
    ASSERT_TRUE(opened->OnOpenDocument(path.c_str()));
    // The setup is refused as a whole: the height of 12000 and the width of 9000 go back to the
    // defaults along with the line spacing.
    EXPECT_EQ(opened->GetPageSetup(), PageSetup{});
    EXPECT_EQ(opened->m_penWidth, 7); // the rest of the record is read
    // One cluster asked for and the long one that InkedDocument adds.
    EXPECT_EQ(opened->GetRootList().GetCount(), 2);
    EXPECT_NE(capture.TraceText().find("page setup"), std::string::npos) << capture.TraceText();
}

TEST_F(CVornDocTest, FailedSaveKeepsTheOldFileAndTheDocumentsState) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto document = InkedDocument(40);
    const std::string path = dir.File("notes.qvx");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    const Bytes old = ReadFileBytes(path);
    ASSERT_GT(old.size(), 2 * CIsoArchive::BufferSize); // the second pass writes as it goes

    // The document now differs from the file on disk, so a failed save that replaced the file all
    // the same would show in the byte comparison.
    JournalAddTail(NewInkCluster({0, 5000}, 2, 8), document->GetRootList());
    const std::string sizer = dir.File("size.qvx");
    ASSERT_TRUE(document->OnSaveDocument(sizer.c_str()));
    // The size of a complete save of the changed document. Failing after newSize - 1 bytes lets
    // everything through except the last byte, the end mark.
    const std::size_t newSize = ReadFileBytes(sizer).size();
    // Removed because each case expects notes.qvx to be the only file in the directory.
    std::filesystem::remove(sizer);

    const std::string noDirectory = (dir / "gone" / "notes.qvx").string();
    struct Case {
        const char* step;
        std::function<std::unique_ptr<ScopedReplacingFileFailure>()> inject;
        int failingRecord; // 0 none, 1 in the first pass, 2 in the second
        std::string path;
        std::string message;
    };
    // Returns a null pointer, so the cases without an injected failure run through the same code
    // as the others.
    const auto none = [] { return std::unique_ptr<ScopedReplacingFileFailure>(); };
    // Gives back a maker and not the failure itself. A failure acts as long as its object lives,
    // so objects built in the table would all be active at once.
    const auto failing = [](ScopedReplacingFileFailure::Mode mode, std::size_t after = 0) {
        return [=] { return std::make_unique<ScopedReplacingFileFailure>(mode, after); };
    };
    const std::string tooLarge = "A part of the document is too large for a document file.";
    const Case cases[] = {
        {"creating the new file", none, 0, noDirectory,
         "Could not save " + noDirectory + ":\nNo such file or directory"},
        {"first pass", none, 1, path, "Could not save " + path + ":\n" + tooLarge},
        {"second pass, a record", none, 2, path, "Could not save " + path + ":\n" + tooLarge},
        {"second pass, the disk", failing(ScopedReplacingFileFailure::writeAfterBytes, 100), 0,
         path, "Could not save " + path + ":\nNo space left on device"},
        {"end mark", failing(ScopedReplacingFileFailure::writeAfterBytes, newSize - 1), 0, path,
         "Could not save " + path + ":\nNo space left on device"},
        {"flush", failing(ScopedReplacingFileFailure::flush), 0, path,
         "Could not save " + path + ":\nInput/output error"},
        {"commit", failing(ScopedReplacingFileFailure::commit), 0, path,
         "Could not save " + path + ":\nPermission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.step);
        CFailingRecord* record = nullptr;
        if (c.failingRecord) {
            // 1 gives true, a failure in the first pass; 2 gives false, a failure in the second. A
            // case with 0 adds no record.
            record = new CFailingRecord(c.failingRecord == 1);
            JournalAddTail(record, document->GetRootList());
        }
        document->SetModifiedFlag(TRUE);
        // Successful saves set the title from the file name, so a title that no save here could
        // give shows whether the failed one touched it.
        document->SetTitle("Untitled");
        CRecordingMessageBox shown;
        int waitingWhileShown = -1;
        // The callback runs while the box is up and notes the cursor's depth then. The starting -1
        // would remain if no box came, and so could not pass for 0.
        shown.QueueAnswer(IDOK, [&] { waitingWhileShown = cursor.Depth(); });
        {
            // Held by name to the end of the block: the failure covers the save and is lifted
            // before the files are read back.
            const auto injected = c.inject();
            EXPECT_FALSE(document->OnSaveDocument(c.path.c_str()));
        }
        // Also checked when the save aimed at the missing directory, where notes.qvx was not the
        // target at all.
        EXPECT_EQ(ReadFileBytes(path), old);
        EXPECT_EQ(FilesIn(dir), std::vector<std::filesystem::path>{"notes.qvx"});
        ASSERT_EQ(shown.Boxes().size(), 1u);
        EXPECT_EQ(shown.Boxes()[0].text, c.message);
        EXPECT_EQ(waitingWhileShown, 0); // the report comes after the wait
        EXPECT_TRUE(document->IsModified());
        EXPECT_EQ(document->GetTitle(), CString("Untitled"));
        EXPECT_EQ(cursor.Depth(), 0);
        if (record) {
            // Left in the list, the record would make the saves of all later cases fail at its own
            // step and not at theirs.
            JournalRemoveTail(document->GetRootList()); // the record, added last
            DeleteWithUndo(record);
        }
    }
}

std::string FileText(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    // Built from the whole range of bytes and not as a C string, so a zero byte inside a PDF does
    // not end the text.
    return std::string(bytes.begin(), bytes.end());
}

TEST_F(CVornDocTest, PdfNamesExportAndKeepTheModifiedFlag) {
    TempDir dir;
    CRecordingMessageBox boxes;
    CCountingWaitCursor cursor;
    auto document = InkedDocument(2);
    // The false keeps the path out of the list of recent files.
    document->SetPathName(CString(dir.File("notes.qvx")), false);
    struct Case {
        const char* name;
        bool pdf;
    };
    // The extension decides, in upper or lower case. The name "pdf" has no extension, so it is
    // saved as an ordinary document.
    const Case cases[] = {
        {"export.Pdf", true}, {"EXPORT2.PDF", true}, {"copy.QVX", false}, {"pdf", false}};
    for (const BOOL modified : {TRUE, FALSE}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (modified ? ", modified" : ""));
            document->SetModifiedFlag(modified);
            const std::string path = dir.File(c.name);
            ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
            const std::string text = FileText(path);
            // Searching backwards from position 0 can match only at the start, so this tests a
            // prefix without scanning the whole file.
            EXPECT_EQ(text.rfind("%PDF-1.0\n", 0) == 0, c.pdf);
            // An export leaves the flag as it was, while a real save clears it: starting from
            // TRUE, export.Pdf ends with TRUE and copy.QVX with FALSE.
            EXPECT_EQ(document->IsModified(), c.pdf ? modified : FALSE);
            EXPECT_EQ(document->GetTitle(), CString(std::filesystem::path(c.name).stem().string()));
            // OnSaveDocument changes the title but not the path, for either kind of file. In the
            // first test it is DoSave that sets the path.
            EXPECT_EQ(document->GetPathName(), CString(dir.File("notes.qvx")));
            if (c.pdf)
                ExpectQpdfAccepts(path);
        }
    }
    EXPECT_TRUE(boxes.Boxes().empty());
    EXPECT_EQ(cursor.Depth(), 0);

    // The class library's Save As: the export does not become the document's file.
    CDiagnosticCapture capture;
    const std::string exported = dir.File("asked.pdf");
    ASSERT_TRUE(document->DoSave(exported.c_str()));
    EXPECT_EQ(document->GetPathName(), CString(dir.File("notes.qvx")));
    EXPECT_EQ(document->GetTitle(), CString("asked"));
    EXPECT_EQ(FileText(exported).rfind("%PDF-1.0\n", 0), 0u);
}

TEST_F(CVornDocTest, FailedPdfExportKeepsTheOldFile) {
    TempDir dir;
    CRecordingMessageBox boxes;
    auto document = InkedDocument(40);
    const std::string path = dir.File("notes.pdf");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    const Bytes old = ReadFileBytes(path);
    // Added after the good export, so the new PDF would differ from the old one and a replaced
    // file could not go unnoticed.
    JournalAddTail(NewInkCluster({0, 5000}, 2, 8), document->GetRootList());
    document->SetModifiedFlag(TRUE);
    // The first export set the title to "notes"; another title is needed to see that the failed
    // one leaves it alone.
    document->SetTitle("Untitled");
    {
        // Past the header, while the pages are written.
        ScopedReplacingFileFailure failure(ScopedReplacingFileFailure::writeAfterBytes, 100);
        EXPECT_FALSE(document->OnSaveDocument(path.c_str()));
    }
    EXPECT_EQ(ReadFileBytes(path), old);
    EXPECT_EQ(FilesIn(dir), std::vector<std::filesystem::path>{"notes.pdf"});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, "Could not save " + path + ":\nNo space left on device");
    EXPECT_TRUE(document->IsModified());
    EXPECT_EQ(document->GetTitle(), CString("Untitled"));
}

TEST_F(CVornDocTest, DocumentShorterThanAPageExportsOnePage) {
    TempDir dir;
    auto empty = NewDocument();
    ASSERT_TRUE(empty->OnNewDocument());
    auto inked = NewDocument();
    ASSERT_TRUE(inked->OnNewDocument());
    JournalAddTail(NewInkCluster({100, 900}, 4, 12), inked->GetRootList());
    // Both documents export to the same name, so the second run also replaces an existing PDF.
    for (CVornDoc* document : {empty.get(), inked.get()}) {
        const std::string path = dir.File("short.pdf");
        ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
        const PdfStructure file = ReadPdfStructure(FileText(path));
        EXPECT_EQ(file.problem, "");
        EXPECT_EQ(file.Pages().size(), 1u);
        ExpectQpdfAccepts(path);
    }
}

} // namespace

namespace {

TEST_F(CVornDocTest, EmptyDocumentIsSavedByteForByte) {
    // tests/data/empty.qvx: the header, the dictionary (the paper picture's DIB, SOUND, SHAPE,
    // RECTANGLE and IMAGE, then RECTOBLIST and DOC), no fonts, the DOC record of the built-in
    // pen and page words in their stored order, the empty root list with the first page as
    // its frame, the empty paper picture, and the end byte.
    TempDir dir;
    auto document = NewDocument();
    ASSERT_TRUE(document->OnNewDocument());
    const std::string path = dir.File("empty.qvx");
    ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
    // Compared as hex text, so that a mismatch prints readable bytes. The whole file counts: any
    // change to the stored form fails here until the data file changes with it.
    EXPECT_EQ(HexText(ReadFileBytes(path), ' '),
              HexText(ReadFileBytes(TestDataPath("empty.qvx")), ' '));
}

TEST_F(CVornDocTest, FileWithoutThePaperPictureOpensWithNone) {
    // Files written before documents kept their paper picture end after the root list.
    CRecordingMessageBox boxes;
    for (BOOL dialogRunning : {FALSE, TRUE}) {
        SCOPED_TRACE(dialogRunning);
        m_app.fileOpenDialogRunning = dialogRunning;
        auto document = NewDocument();
        // The picture gets a name and held bytes before the open; otherwise finding it empty
        // afterwards would prove nothing.
        CDIB* picture = document->GetBackground().EnsurePicture();
        picture->SetFileName("old.bmp");
        picture->SetMemoryCopy(Bytes{1, 2, 3});
        CRecordingMessageBox shown;
        shown.QueueAnswer(IDOK);
        const std::string path = TestDataPath("empty-without-background.qvx");
        EXPECT_TRUE(document->OnOpenDocument(path.c_str()));
        // The pointer was taken before the open, so the open has to clear this picture in place
        // and not put another object there.
        EXPECT_FALSE(picture->HasHeldImage());
        EXPECT_TRUE(picture->GetFileName().empty());
        // The missing field is asked about only while the dialog runs; without it the file opens
        // silently, with the same empty picture.
        ASSERT_EQ(shown.Boxes().size(), dialogRunning ? 1U : 0U);
        if (dialogRunning) {
            EXPECT_NE(shown.Boxes()[0].text.find("don't contain all information"),
                      std::string::npos);
        }
    }
    m_app.fileOpenDialogRunning = FALSE;
}

} // namespace
