// The records of every kind of object in a document: a document of every kind through its
// file and back, the edge cases of the records and what they refuse.
#include "VornDocFixture.h"
#include "document/DocTextCaret.h"
#include "document/DocTextManager.h"
#include "document/IsoArchive.h"
#include "imagelib/Image.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/Rectangle.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/CommandIds.h"
#include "platform/FakeImagingKit.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "platform/VirtualKeys.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/ObjectTreeDump.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

// Makes the bytes of a 24-bit bitmap through the fake kit, so its pictures need no file on disk.
// Callers vary size and shade to tell pictures apart.
Bytes Raw(int width, int height, BYTE shade = 0x80) {
    return CFakeImagingKit::MakeRaw(IMAGE_BMP, 24, width, height, shade);
}

// Byte i is first + 7 * i, cut to eight bits: Pattern(5000, 3) begins 3, 10, 17. As 7 is odd, the
// sequence repeats only after 256 bytes, so a block that is shifted by a few bytes does not
// compare equal.
Bytes Pattern(std::size_t size, BYTE first) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<BYTE>(first + i * 7);
    return bytes;
}

// The stream is a temporary that closes at the end of the statement, so the file is complete when
// the caller goes on to load it.
void WriteFile(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Loads bytes with read inside a loading archive over a memory file; answers the load flags,
// or throws what the archive throws.
WORD LoadBytes(const Bytes& bytes, const std::function<void(CIsoArchive&)>& read,
               CArchiveDocument* document = nullptr) {
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the position at the end, and the archive has to start reading at the first
    // byte.
    file.SeekToBegin();
    CIsoArchive archive(file, document);
    EXPECT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    read(archive);
    // The end mark shows that read consumed exactly the stored data. When read throws, this check
    // is skipped and the exception reaches the caller.
    EXPECT_TRUE(archive.CheckEndMark());
    return archive.GetLoadFlags();
}

// Each child is unlinked before it is deleted, so the list never holds a pointer to a deleted
// object, and the falling count ends the loop.
void DeleteChildren(CRectObList& list) {
    while (list.GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(list));
}

// Supplies the filled document, textual dumps to compare documents by, and the two ways of moving
// one: through a file or in transfer form. Equality is judged on the dumps, so a difference shows
// up as readable text.
class SerializeIsoRecordsTest : public VornDocFixture {
protected:
    SerializeIsoRecordsTest() { EnsureInkCodecTables(); }

    // A document holding every kind: a drawing with a cluster, a rectangle, an ellipse, a
    // line, a picture with a sound and a placed picture that is not kept; a cluster at the
    // top; a kept paper picture.
    std::unique_ptr<CVornDoc> FilledDocument() {
        auto document = MakeDocument();
        EXPECT_TRUE(document->OnNewDocument());
        document->MakeCurrent();
        CRectObList& root = document->GetRootList();
        auto* drawing = new CDiagram;
        JournalAddTail(NewInkCluster({1000, 1200}, 2, 4), *drawing);
        JournalAddTail(NewShape<CRectangle>({900, 1100, 2500, 2000}, 3, RGB(255, 0, 0)), *drawing);
        JournalAddTail(NewShape<CEllipse>({1000, 2100, 1800, 2600}, 30, RGB(0, 9, 0)), *drawing);
        auto* line = NewShape<CLine>({1200, 2700, 2200, 3000}, 2, RGB(0, 0, 7));
        // The points are relative to the bounds, which are 1000 wide and 300 high. They run from
        // one corner to the opposite one, so swapped or mirrored points would give another line.
        line->SetPoints({0, 300}, {1000, 0});
        JournalAddTail(line, *drawing);
        auto* picture = NewShape<CImage>({2600, 1100, 3600, 1600}, 1, 0);
        picture->GetPicture()->SetMemoryCopy(Raw(20, 10));
        picture->GetSound()->SetData(Pattern(5000, 3), 5000);
        picture->GetSound()->SetFileName("voice.wav"); // not stored
        JournalAddTail(picture, *drawing);
        auto* placed = NewShape<CImage>({2600, 1700, 3000, 1900}, 1, 0);
        WriteFile(m_dir.Path() / "placed.bmp", Raw(8, 4, 0x33));
        EXPECT_TRUE(placed->Load(m_dir.Path() / "placed.bmp"));
        // Replaces all flags, so FlagStoreImage is off afterwards. FindPlaced recognises the
        // picture by that missing flag.
        placed->SetImageFlags(CImage::FlagKeepAspect); // not kept: stored by its name
        JournalAddTail(placed, *drawing);
        drawing->SetLeadingSpace(250);
        // Bounds are computed from the children, so this follows the last of them and comes before
        // the root's own recalculation, which depends on the drawing's result.
        drawing->RecalcBounds();
        // Order in the root matters to the tests: FindPlaced searches the first element, so the
        // drawing goes in first, and the caret test takes the text block from the tail, so that
        // goes in last.
        JournalAddTail(drawing, root);
        JournalAddTail(NewInkCluster({300, 4000}, 3, 5), root);
        JournalAddTail(NewTextBlock({1000, 5250}), root);
        root.RecalcBounds();
        CImage& background = document->GetBackground();
        background.GetPicture()->SetMemoryCopy(Raw(30, 20, 0x55));
        background.GetBoundsRect() = {0, 0, 30000, 20000};
        return document;
    }

    // Looks only at the direct children of the root's first element and answers null when each
    // picture there is stored with its data. The caller gets a pointer into the document and must
    // not keep it past DeleteContents.
    static CImage* FindPlaced(CVornDoc& document) {
        for (CObject* child : *CRectObList::AsList(document.GetRootList().GetHead()))
            if (auto* image = dynamic_cast<CImage*>(child);
                image && !(image->GetImageFlags() & CImage::FlagStoreImage))
                return image;
        return nullptr;
    }

    // The background picture is a member of the document and no element of the root list, so it
    // has to be dumped separately.
    static std::string Dump(CVornDoc& document) {
        return DumpObjectTree(document.GetRootList()) + DumpObjectTree(document.GetBackground());
    }

    // The text manager's typing state; its font by its LOGFONT.
    static std::string DumpTextManager(const CDocTextManager& manager) {
        std::ostringstream out;
        out << "colour " << manager.GetColorFlag() << ' ' << manager.GetCurrentColor() << " font "
            << manager.GetFlags() << " keys " << manager.GetShift() << manager.GetCtrl()
            << " overwrite " << manager.GetOverwrite() << " explicit '"
            << manager.GetExplicitFont().FaceName() << "' " << manager.GetExplicitFont().lfHeight;
        // A font number is only an index and may differ between two documents that use the same
        // font. Writing the font's description lets such managers compare equal.
        object_tree_dump::DumpLogFont(manager.GetFontNumber(), out);
        return out.str();
    }

    // The document in transfer form, as a peer's copy receives it.
    Bytes StoreTransfer(CVornDoc& document) {
        // The flag selects the form of the record and has to be set for the whole of SerializeIso.
        // Storing and loading must agree on it. It is cleared afterwards so that later uses of the
        // document get the file form.
        document.m_transferFlag = 1;
        const Bytes bytes =
            StoreArchive([&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
        document.m_transferFlag = 0;
        return bytes;
    }
    WORD LoadTransfer(CVornDoc& document, const Bytes& bytes) {
        document.m_transferFlag = 1;
        // The document is passed to the archive as well as to the lambda, as the objects being
        // loaded can reach the transfer flag only through it.
        const WORD flags = LoadBytes(
            bytes, [&](CIsoArchive& archive) { document.SerializeIso(archive); }, &document);
        document.m_transferFlag = 0;
        return flags;
    }

    CFakeImagingKit m_kit;
    // Declared after m_kit and therefore destroyed before it, so the installed kit is never one
    // that no longer exists.
    ScopedImagingKit m_installed{m_kit};
    TempDir m_dir;
    CRecordingMessageBox m_boxes;
};

TEST_F(SerializeIsoRecordsTest, DocumentOfEveryKindComesBackFromItsFile) {
    // Taken before any document exists. Fonts are counted, so a reference that saving, loading or
    // deleting fails to give back shows as a higher number at the end.
    const int fontsBefore = m_fonts.GetCount();
    const std::string path = m_dir.File("every.qvx");
    std::string saved;
    {
        // The first document is destroyed before the file is opened, so the loaded one cannot lean
        // on fonts or objects that are still alive.
        auto document = FilledDocument();
        saved = Dump(*document);
        // Saving may collect fonts for the file's table but must not keep them: the count has to
        // be the same after the save.
        const int held = m_fonts.GetCount();
        ASSERT_TRUE(document->OnSaveDocument(path.c_str()));
        EXPECT_EQ(m_fonts.GetCount(), held);
        document->DeleteContents();
    }
    EXPECT_NE(saved.find("CImage"), std::string::npos);
    // The ink word's font is the shared default, so it is the file's default font: opening
    // the file makes it the default again.
    LOGFONT other;
    // Another default is set so that finding Courier New as the default later can only come from
    // opening the file.
    other.lfHeight = -250;
    other.SetFaceName("Other");
    m_fonts.SetDefaultLogFont(other);
    auto loaded = MakeDocument();
    ASSERT_TRUE(loaded->OnOpenDocument(path.c_str())) << m_boxes.Boxes().size();
    // The sound's name is not stored; everything else comes back.
    EXPECT_EQ(Dump(*loaded), saved);
    EXPECT_TRUE(loaded->GetBackground().GetSound()->GetFileName().empty());
    EXPECT_EQ(m_fonts.GetLogFont(m_fonts.GetDefaultFont())->FaceName(), "Courier New");
    loaded->DeleteContents();
    loaded.reset();
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
}

// Save As writes the file named and takes its title; the document keeps its own path, so a
// later Save still writes the file it came from.
TEST_F(SerializeIsoRecordsTest, SaveAsWritesTheNamedFileAndKeepsThePath) {
    // Stands in for the application: it answers the name prompt at once with a fixed path, as if
    // the user had confirmed it, and ignores the other notifications.
    class CNamingOwner final : public CDocumentOwner {
    public:
        explicit CNamingOwner(std::string path) : m_path(std::move(path)) {}
        void RemoveDocument(CDocument*) override {}
        BOOL PromptSaveAsName(CDocument&, CString& path) override {
            path = m_path.c_str();
            return TRUE;
        }
        void AddToRecentFiles(const CString&) override {}

    private:
        std::string m_path;
    };
    const std::string original = m_dir.File("original.qvx");
    const std::string copy = m_dir.File("copy.qvx");
    CNamingOwner owner(copy);
    auto document = FilledDocument();
    const std::string saved = Dump(*document);
    ASSERT_TRUE(document->OnSaveDocument(original.c_str()));
    // Saving by path does not by itself serve as the document's path here, so the test sets it.
    // The false keeps it out of the recent files.
    document->SetPathName(original.c_str(), false);
    document->SetOwner(&owner);
    // Goes through the command route that a menu uses, so the prompt, the save and the new title
    // are all covered.
    ASSERT_TRUE(document->OnCmdMsg(ID_FILE_SAVE_AS, CN_COMMAND, nullptr, false));
    EXPECT_EQ(std::string(document->GetTitle().c_str()), "copy");
    EXPECT_EQ(std::string(document->GetPathName().c_str()), original);
    document->SetOwner(nullptr);
    document->DeleteContents();
    document.reset();

    auto loaded = MakeDocument();
    ASSERT_TRUE(loaded->OnOpenDocument(copy.c_str())) << m_boxes.Boxes().size();
    EXPECT_EQ(Dump(*loaded), saved);
    loaded->DeleteContents();
}

TEST_F(SerializeIsoRecordsTest, DocumentOfEveryKindComesBackFromAPeersTransfer) {
    const int fontsBefore = m_fonts.GetCount();
    Bytes bytes;
    std::string saved;
    std::string typing;
    {
        auto document = FilledDocument();
        // A font and a colour unlike those of the text, so that a manager that fell back to its
        // defaults would produce another dump.
        LOGFONT font;
        font.lfHeight = -420;
        font.lfWeight = 700;
        font.SetFaceName("Times New Roman");
        const COLORREF red = RGB(200, 0, 0);
        document->GetTextManager().SetCurrentFont(1, &font);
        document->GetTextManager().SetCurrentColor(1, &red);
        // Keys that leave the explicit font and colour: Insert, Ctrl down, an early Shift end.
        CDocTextManager& keys = document->GetTextManager();
        for (UINT key : {VK_INSERT, VK_CONTROL, VK_SHIFT})
            keys.OnKeyDown(key, 1, 0, nullptr, nullptr);
        document->GetCaret().MoveToDocStart();
        keys.OnKeyDown(VK_LEFT, 1, 0, nullptr, nullptr);
        keys.OnKeyUp(VK_SHIFT, 1, 0, nullptr, nullptr);
        // Recorded after the last key event and before the store, since this is the state the peer
        // has to receive.
        typing = DumpTextManager(keys);
        EXPECT_NE(typing.find("colour 1 "), std::string::npos);
        // "keys 01" is Shift followed by Ctrl: Shift was released again, while Ctrl went down and
        // never came up.
        EXPECT_NE(typing.find("font 1 keys 01 overwrite 1"), std::string::npos);
        bytes = StoreTransfer(*document);
        // A picture that is not kept is read from its file again, which a peer's copy never
        // does: it arrives empty.
        CImage* placed = FindPlaced(*document);
        ASSERT_NE(placed, nullptr);
        placed->GetPicture()->Clear();
        placed->GetPicture()->SetFileName({});
        saved = Dump(*document);
        document->DeleteContents();
    }
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
    {
        auto copy = MakeDocument();
        EXPECT_EQ(LoadTransfer(*copy, bytes), 0);
        EXPECT_EQ(Dump(*copy), saved);
        EXPECT_EQ(DumpTextManager(copy->GetTextManager()), typing);
        // The manager is loaded in place, and its link must lead to the receiving document, not to
        // the sender's.
        EXPECT_EQ(copy->GetTextManager().GetDocument(), copy.get());
        copy->DeleteContents();
    }
    EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
}

TEST_F(SerializeIsoRecordsTest, ATransferredOverwriteWordOfAnotherValueArrivesAsInsertMode) {
    // Only the exact value 1 means overwrite. 2, -1 and 0x7fff are not zero either, but a test for
    // non-zero would let a peer's odd value switch the mode on.
    for (std::int16_t overwrite : {0, 1, 2, -1, 0x7fff}) {
        SCOPED_TRACE(overwrite);
        auto document = FilledDocument();
        document->GetTextManager().SetOverwrite(overwrite);
        const Bytes bytes = StoreTransfer(*document);
        auto copy = MakeDocument();
        EXPECT_EQ(LoadTransfer(*copy, bytes), 0);
        EXPECT_EQ(copy->GetTextManager().GetOverwrite(), overwrite == 1 ? 1 : 0);
        copy->DeleteContents();
        document->DeleteContents();
    }
}

TEST_F(SerializeIsoRecordsTest, CaretComesBackFromAPeersTransferOnItsWordOrFree) {
    // On a word, the caret finds the loaded word at its stored point; free, it keeps its own
    // place; without a word it stores no point, and stays free.
    enum Place { onWord, free, noWord };
    for (Place place : {onWord, free, noWord}) {
        SCOPED_TRACE(int{place});
        auto document = FilledDocument();
        CDocTextCaret& caret = document->GetCaret();
        auto* block = dynamic_cast<CAbzatz*>(document->GetRootList().GetTail());
        ASSERT_NE(block, nullptr);
        auto* word = dynamic_cast<CLogos*>(block->GetHead());
        // With noWord the caret is left as the new document has it, without a block or a word.
        if (place != noWord) {
            caret.SetTextBlock(block);
            caret.SetWord(word);
            caret.SetCharIndex(3);
        }
        if (place == free) {
            caret.SetDetached(1);
            // Seven units beside the place of index 3, so a free caret that was pulled back to its
            // word on loading would have another x.
            caret.SetX(word->GetCaretX(3) + 7);
        }
        // Read before the store, because storing also sets the caret's stored point, which is
        // checked below.
        const std::int32_t x = caret.GetX();
        const std::int32_t y = caret.GetY();
        const Bytes bytes = StoreTransfer(*document);
        // NoStoredX marks a caret that had no word to point at. Both sides are truth values, so
        // this checks that the mark is there exactly in the noWord case.
        EXPECT_EQ(caret.GetStoredPoint().x == CTextCaret::NoStoredX, place == noWord);
        auto copy = MakeDocument();
        EXPECT_EQ(LoadTransfer(*copy, bytes), 0);
        const CDocTextCaret& loaded = copy->GetCaret();
        EXPECT_EQ(loaded.GetStoredPoint(), caret.GetStoredPoint());
        if (place == noWord) {
            EXPECT_EQ(loaded.GetWord(), nullptr);
        } else {
            // The word is a new object in the copy, so it is identified by its text and not by its
            // address.
            auto* loadedWord = dynamic_cast<CLogos*>(loaded.GetWord());
            ASSERT_NE(loadedWord, nullptr);
            EXPECT_EQ(loadedWord->Text(), CString("Tandrel"));
            EXPECT_EQ(loaded.GetCharIndex(), 3);
            EXPECT_EQ(loaded.GetX(), x);
            EXPECT_EQ(loaded.GetY(), y);
        }
        // A caret without a word counts as detached too, so only the first case expects it to be
        // attached.
        EXPECT_EQ(loaded.IsDetached() != 0, place != onWord);
        copy->DeleteContents();
        document->DeleteContents();
    }
}

TEST_F(SerializeIsoRecordsTest, BlocksAndDrawingsComeBackFromTheClipboard) {
    auto document = FilledDocument();
    CRectObList& root = document->GetRootList();
    const std::string saved = DumpObjectTree(root);
    const int held = m_fonts.GetCount();
    const Bytes bytes = StoreListArchive(root, true);
    // Storing for the clipboard must not hold on to fonts, as the stored bytes may never be
    // pasted.
    EXPECT_EQ(m_fonts.GetCount(), held);
    CRectObList pasted;
    // A global flag that the objects consult while they load. It is on for this one load and
    // cleared at once, since later tests expect the ordinary form.
    ClipArchiveFlag = 1;
    EXPECT_EQ(LoadBytes(bytes, [&](CIsoArchive& a) { pasted.SerializeIso(a); }), 0);
    ClipArchiveFlag = 0;
    EXPECT_EQ(DumpObjectTree(pasted), saved);
    DeleteChildren(pasted);
    // The document still holds its own fonts, so the count returns to held, not to zero, once the
    // pasted objects are gone.
    EXPECT_EQ(m_fonts.GetCount(), held);
    document->DeleteContents();
}

TEST_F(SerializeIsoRecordsTest, FormsOfTheDocumentRecordAreNotInterchangeable) {
    // A transfer read as a file, and a file read as a transfer, are refused or loaded with
    // flags; neither takes geometry from the other form's bytes.
    auto document = FilledDocument();
    const Bytes transfer = StoreTransfer(*document);
    const Bytes file = StoreArchive([&](CIsoArchive& archive) { document->SerializeIso(archive); },
                                    document.get());

    for (bool asTransfer : {false, true}) {
        SCOPED_TRACE(asTransfer);
        auto copy = MakeDocument();
        copy->m_transferFlag = asTransfer ? 1 : 0;
        // Picks the form that the copy does not expect: file bytes when it loads as a transfer,
        // and transfer bytes when it loads as a file.
        const Bytes& bytes = asTransfer ? file : transfer;
        CMemFile memory;
        memory.Write(bytes.data(), bytes.size());
        memory.SeekToBegin();
        // Stays false when an exception ends the load. It becomes true only if the end mark is
        // reached and no load flag is set, which must not happen with either mismatch.
        bool clean = false;
        try {
            CIsoArchive archive(memory, copy.get());
            ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
            copy->SerializeIso(archive);
            clean = archive.CheckEndMark() && archive.GetLoadFlags() == 0;
        } catch (const CArchiveException&) {
            // An interrupted load may already have added objects, so the document is emptied, as
            // its owner would do on a failed open.
            copy->DeleteContents();
        }
        copy->m_transferFlag = 0;
        EXPECT_FALSE(clean);
        // Holds for both outcomes: a load that ends with flags instead of an exception must not
        // leave objects in the root either.
        EXPECT_EQ(copy->GetRootList().GetCount(), 0);
        copy->DeleteContents();
    }
    document->DeleteContents();
}

// Builds the manager's record by hand, field by field, because the class itself would write
// neither a font block of the wrong length nor a word record with a damaged font.
TEST_F(SerializeIsoRecordsTest, TextManagerRecordRefusesFontBlocksOfAnotherLength) {
    enum WordFont { number, missing, otherType };
    const auto write = [](std::size_t blockSize, WordFont wordFont) {
        return StoreArchive([=](CIsoArchive& archive) {
            archive.BeginObject(ArchiveClass::DocText, "DOCTEXT");
            std::int16_t one = 1;
            std::int16_t zero = 0;
            COLORREF color = RGB(1, 2, 3);
            archive.XferByte(one).XferByte(one).XferByte(zero).XferByte(zero);
            archive.XferWord(zero).XferLong(color);
            LOGFONT font;
            font.lfHeight = -500;
            font.SetFaceName("Arial");
            const LogFontBytes stored = WriteLogFont(font);
            std::vector<BYTE> block(stored.begin(), stored.end());
            // Cuts the font's bytes or pads them with zeros to the wanted length. Of the lengths
            // tried, only 50 is accepted, so a single byte more or less makes the record corrupt.
            block.resize(blockSize);
            archive.XferBlock(block);
            archive.BeginObject(ArchiveClass::Logos, "LOGOS");
            // A word record begins with the fields of its cluster, so an empty one is written to
            // keep the following fields in place.
            CCluster cluster;
            cluster.SerializeIso(archive);
            CString text;
            archive.XferWord(zero).XferWord(zero).XferWord(zero).XferWord(zero);
            archive.XferLong(color).XferString(text).XferWord(zero);
            // The archive stores in more than one pass and runs this code each time. The font is
            // added in the first pass only, while the fields have to be written alike in each.
            if (archive.IsFirstPass())
                archive.GetFontTable().AddLogFont(font);
            // The font is the last field of the word record. With missing the record ends one
            // field early, and with otherType a string stands where a word is expected.
            if (wordFont == number)
                archive.XferWord(zero);
            else if (wordFont == otherType)
                archive.XferString(text);
            archive.EndObject();
            archive.EndObject();
        });
    };
    auto document = MakeDocument();
    const int fontsBefore = m_fonts.GetCount();
    struct Case {
        std::size_t blockSize;
        WordFont wordFont;
        bool corrupt;
        WORD flags;
        std::int16_t fontFlag;
    };
    // A wrong block length ends the load with an exception. A damaged font in the word record is
    // milder: the load finishes with a flag, the manager's font flag becomes 0 and its font number
    // negative, but the explicit font read from the block keeps its height of -500.
    const Case cases[] = {
        {50, number, false, 0, 1},
        {49, number, true, 0, 0},
        {51, number, true, 0, 0},
        {0, number, true, 0, 0},
        {50, missing, false, CIsoArchive::LoadMissingFields, 0},
        {50, otherType, false, CIsoArchive::LoadOtherFields, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blockSize);
        SCOPED_TRACE(int{c.wordFont});
        const Bytes bytes = write(c.blockSize, c.wordFont);
        {
            // The inner scope destroys the manager before the fonts are counted, so the count also
            // proves that a load that ended in an exception gave its font back.
            CDocTextManager manager(document.get());
            try {
                EXPECT_EQ(LoadBytes(bytes, [&](CIsoArchive& a) { manager.SerializeIso(a); }),
                          c.flags);
                EXPECT_FALSE(c.corrupt);
                EXPECT_EQ(manager.GetFlags(), c.fontFlag);
                EXPECT_EQ(manager.GetFontNumber() >= 0, c.fontFlag != 0);
                EXPECT_EQ(manager.GetExplicitFont().lfHeight, -500);
            } catch (const CArchiveException& error) {
                EXPECT_TRUE(c.corrupt);
                EXPECT_EQ(error.GetCause(), CArchiveException::corrupt);
            }
        }
        EXPECT_EQ(m_fonts.GetCount(), fontsBefore);
    }
}

TEST_F(SerializeIsoRecordsTest, PictureNotKeptIsReadAgainOnlyFromARegularFileOfTheOwnStation) {
    // Stored by its name without data; loading reads the named file again, unless the name is
    // no regular file or came from a peer: the picture is then empty and nameless.
    const std::filesystem::path file = m_dir.Path() / "kept.bmp";
    WriteFile(file, Raw(6, 5));
    const std::filesystem::path fifo = m_dir.Path() / "fifo.bmp";
    // Opening a FIFO for reading normally blocks until somebody writes to it, so a loader that
    // opened it without checking the kind of file would hang here.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::filesystem::path directory = m_dir.Path() / "folder.bmp";
    std::filesystem::create_directory(directory);
    struct Case {
        std::filesystem::path name;
        bool transfer;
        bool reloaded;
    };
    const Case cases[] = {
        {file, false, true},
        {file, true, false},
        {fifo, false, false},
        {directory, false, false},
        {m_dir.Path() / "gone.bmp", false, false},
    };
    auto document = MakeDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.string());
        SCOPED_TRACE(c.transfer);
        CImage stored;
        // Without flags the picture is stored by name only, even though it holds image data, so
        // data in the loaded picture must come from the named file.
        stored.SetImageFlags(0);
        stored.GetPicture()->SetFileName(c.name);
        stored.GetPicture()->SetMemoryCopy(Raw(6, 5));
        // Set for the store and the load alike, because both archives are given this document and
        // take the form from it.
        document->m_transferFlag = c.transfer ? 1 : 0;
        const Bytes bytes = StoreArchive(
            [&](CIsoArchive& archive) { stored.SerializeIso(archive); }, document.get());
        // Counted after the store, so that probes made while storing are not charged to the load.
        const int opens = m_kit.Calls(CFakeImagingKit::Op::Probe);
        CImage loaded;
        EXPECT_EQ(LoadBytes(
                      bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); }, document.get()),
                  0);
        document->m_transferFlag = 0;
        EXPECT_EQ(loaded.GetPicture()->HasHeldImage(), c.reloaded);
        EXPECT_EQ(loaded.GetPicture()->GetFileName().empty(), !c.reloaded);
        // A name that is no regular file, or a peer's, never reaches the imaging kit.
        if (!c.reloaded) {
            EXPECT_EQ(m_kit.Calls(CFakeImagingKit::Op::Probe), opens);
        }
    }
}

TEST_F(SerializeIsoRecordsTest, EdgeCasesOfTheRecords) {
    auto document = MakeDocument();
    document->MakeCurrent();
    // A pen wider than 255 keeps its low byte; a sound comes back without its name.
    CRectObList top;
    auto* drawing = new CDiagram;
    // The width of 300 is more than the stored byte can hold: 300 - 256 leaves 44, which is what
    // the loaded shape must report.
    JournalAddTail(NewShape<CRectangle>({0, 0, 10, 10}, 300, 0), *drawing);
    auto* image = NewShape<CImage>({0, 0, 10, 10}, 1, 0);
    image->GetPicture()->SetMemoryCopy(Raw(2, 2));
    image->GetSound()->SetFileName("voice.wav");
    // Ten bytes of data together with a name, so the test can tell that the sound arrived while
    // its name was left out.
    image->GetSound()->SetData(Pattern(10, 1), 10);
    JournalAddTail(image, *drawing);
    JournalAddTail(drawing, top);
    const Bytes bytes = StoreListArchive(top, false);
    CRectObList loaded;
    EXPECT_EQ(LoadBytes(bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); }), 0);
    ASSERT_EQ(loaded.GetCount(), 1);
    auto* loadedDrawing = CRectObList::AsList(loaded.GetHead());
    ASSERT_EQ(loadedDrawing->GetCount(), 2);
    const auto* loadedShape = dynamic_cast<CShape*>(loadedDrawing->GetHead());
    ASSERT_NE(loadedShape, nullptr);
    EXPECT_EQ(loadedShape->GetPenWidth(), 300 & 0xFF);
    auto* loadedImage = dynamic_cast<CImage*>(loadedDrawing->GetTail());
    ASSERT_NE(loadedImage, nullptr);
    EXPECT_TRUE(loadedImage->GetSound()->GetFileName().empty());
    EXPECT_EQ(loadedImage->GetSound()->GetLength(), 10U);
    DeleteChildren(loaded);
    DeleteChildren(top);
}

TEST_F(SerializeIsoRecordsTest, ElementsNoContainerTakesAreReadPastWithoutLeaks) {
    // A plain list, a shape holding an element, and records of the members (caret and text
    // manager) in a list: each is read past, the rest loads.
    auto document = MakeDocument();
    document->MakeCurrent();
    // A list element that writes a record under any class code it is given. It puts the records of
    // caret and text manager where a real document never has them.
    class CMemberRecord final : public CRectObList {
    public:
        explicit CMemberRecord(BYTE code) : m_code(code) {}
        void SerializeIso(CObjectArchive& archive) override {
            archive.BeginObject(m_code, m_code == ArchiveClass::Caret ? "CARET" : "DOCTEXT");
            std::int32_t x = 5;
            archive.XferLong(x);
            archive.EndObject();
        }
        BYTE m_code;
    };
    CRectObList top;
    auto* plain = new CRectObList;
    JournalAddTail(NewInkCluster({0, 0}, 1, 3), *plain);
    JournalAddTail(plain, top);
    auto* drawing = new CDiagram;
    // A rectangle is a list by type but takes no children on loading: the shape itself must
    // arrive, and the cluster inside it must be read past.
    auto* shape = NewShape<CRectangle>({0, 0, 10, 10}, 1, 0);
    JournalAddTail(NewInkCluster({0, 0}, 1, 3), *shape);
    JournalAddTail(shape, *drawing);
    JournalAddTail(drawing, top);
    JournalAddTail(new CMemberRecord(ArchiveClass::Caret), top);
    JournalAddTail(new CMemberRecord(ArchiveClass::DocText), top);
    JournalAddTail(NewInkCluster({0, 0}, 1, 3), top);
    const Bytes bytes = StoreListArchive(top, false);
    CRectObList loaded;
    // Dropping elements is reported through a flag and not an exception, so the caller still gets
    // the rest of the document.
    EXPECT_EQ(LoadBytes(bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); }),
              CIsoArchive::LoadOtherFields);
    // Five elements went in. The plain list and the two member records are dropped, which leaves
    // the drawing and the last cluster.
    ASSERT_EQ(loaded.GetCount(), 2);
    auto* loadedDrawing = dynamic_cast<CDiagram*>(loaded.GetHead());
    ASSERT_NE(loadedDrawing, nullptr);
    ASSERT_EQ(loadedDrawing->GetCount(), 1);
    EXPECT_EQ(CRectObList::AsList(loadedDrawing->GetHead())->GetCount(), 0);
    // The cluster was stored after all the dropped elements, so finding it proves that each of
    // them was skipped by its exact length.
    EXPECT_NE(dynamic_cast<CCluster*>(loaded.GetTail()), nullptr);
    DeleteChildren(loaded);
    // These two lines have to precede the deletion of top, which deletes plain and shape
    // themselves. Afterwards both pointers would be dangling and the clusters inside them lost.
    DeleteChildren(*plain); // neither a plain list nor a shape deletes its children
    DeleteChildren(*shape);
    DeleteChildren(top);
}

TEST_F(SerializeIsoRecordsTest, WordWithATextBeyondTheCaretsReachIsCorrupt) {
    // The program cuts texts to what a caret index reaches; a longer one comes from damage.
    class CLongWord final : public CRectObList {
    public:
        explicit CLongWord(int length) : m_text(std::string(std::size_t(length), 'a')) {}
        void SerializeIso(CObjectArchive& archive) override {
            // The fields follow the order of a word's record, as in the text manager test, but
            // with a text of any length in the middle.
            archive.BeginObject(ArchiveClass::Logos, "LOGOS");
            CCluster cluster;
            cluster.SerializeIso(archive);
            std::int16_t word = 0;
            COLORREF color = 0;
            archive.XferWord(word).XferWord(word).XferWord(word).XferWord(word);
            archive.XferLong(color).XferString(m_text);
            // With -1 as its font the word refers to no entry, so nothing has to be added to the
            // archive's font table.
            std::int16_t font = -1;
            archive.XferWord(word).XferWord(font);
            archive.EndObject();
        }
        CString m_text;
    };
    auto document = MakeDocument();
    document->MakeCurrent();
    // The longest accepted text, one character more, and 65535, the largest unsigned sixteen-bit
    // number.
    for (int length : {CLogos::MaxTextLength, CLogos::MaxTextLength + 1, 65535}) {
        SCOPED_TRACE(length);
        CLongWord stored(length);
        const Bytes bytes =
            StoreArchive([&](CIsoArchive& archive) { stored.SerializeIso(archive); });
        CLogos loaded;
        if (length <= CLogos::MaxTextLength) {
            EXPECT_EQ(LoadBytes(bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); }), 0);
            EXPECT_EQ(loaded.Text().GetLength(), length);
            // A word has one caret position before its first character and one after each, hence
            // one more than the text is long.
            EXPECT_EQ(loaded.GetPositions().size(), std::size_t(length) + 1);
            continue;
        }
        try {
            LoadBytes(bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); });
            // Reached only when the load did not throw. Without this line a word that is too long
            // could load unnoticed.
            ADD_FAILURE() << "loaded";
        } catch (const CArchiveException& error) {
            EXPECT_EQ(error.GetCause(), CArchiveException::corrupt);
        }
    }
}

} // namespace
