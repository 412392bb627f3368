// The archive's byte format, its buffering, its font table, tolerant reading and refusal of
// files it cannot trust.
#include "document/IsoArchive.h"

#include "document/ArchiveDocument.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/Cluster.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/FailingFile.h"
#include "platform/FileException.h"
#include "platform/LogFont.h"
#include "platform/MemFile.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/PosixFile.h"
#include "platform/ReplacingFile.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/HexText.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
using Fields = std::function<void(CIsoArchive&)>;

// Class codes for the toy records. They differ from the codes of the real list (0x4D), cluster
// (0x43) and stroke (0x4F) that the layout tests spell out.
constexpr BYTE kToy = 0x50;
constexpr BYTE kInner = 0x51;
constexpr BYTE kOther = 0x52;

// The header is 54 bytes long: the version starts at offset 47 and the two line feeds are at 52
// and 53. Tests below patch or cut it at these offsets, so a change of its text moves them too.
const std::string kHeader = "\xA9 Selvantix International, 1995. QVX file vers.01.01\n\n";

Bytes HeaderBytes() {
    return Bytes(kHeader.begin(), kHeader.end());
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

Bytes Text(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// A record of class code with the given fields, as a toy class of a writer or reader would
// transfer them.
Fields Record(BYTE code, const char* tag, Fields fields) {
    // The tag is captured as a pointer and the callers' field lambdas mostly hold references, so
    // the tag and the transferred variables must outlive the returned function. The same function
    // serves for storing and loading, since the Xfer calls work in both directions.
    return [=](CIsoArchive& archive) {
        archive.BeginObject(code, tag);
        fields(archive);
        archive.EndObject();
    };
}

Bytes StoreRecords(const Fields& records, CArchiveDocument* document = nullptr) {
    return StoreArchive(records, document);
}

// Loads the records; answers the load flags. Archive errors pass on.
WORD LoadRecords(const Bytes& bytes, const Fields& records, CArchiveDocument* document = nullptr,
                 bool expectEndMark = true) {
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing left the position at the end, and the archive reads from the current position.
    file.SeekToBegin();
    CIsoArchive archive(file, document);
    EXPECT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    records(archive);
    // The end mark follows the last record, so it can be expected only when the records given read
    // the archive to its end.
    if (expectEndMark) {
        EXPECT_TRUE(archive.CheckEndMark());
    }
    return archive.GetLoadFlags();
}

// The archive's bytes after the header, up to the font table: the dictionary entries.
struct StoredClass {
    BYTE code;
    std::string tag;
    std::string schemaHex;
};

// Walks the entries without using the archive reader, so that the stored layout is checked
// independently. An entry is tag length, class code, tag, schema length and schema: 03 50 "TOY" 01
// C9 takes seven bytes. The pair 00 C9 ends the dictionary. Bytes that run out make at() throw.
std::vector<StoredClass> ReadDictionary(const Bytes& bytes, std::size_t* end = nullptr) {
    std::vector<StoredClass> classes;
    std::size_t at = kHeader.size();
    while (!(bytes.at(at) == 0 && bytes.at(at + 1) == 0xC9)) {
        const std::size_t tagLength = bytes.at(at);
        StoredClass stored{bytes.at(at + 1), {}, {}};
        stored.tag.assign(bytes.begin() + long(at + 2), bytes.begin() + long(at + 2 + tagLength));
        at += 2 + tagLength;
        const std::size_t schemaLength = bytes.at(at);
        // The separator follows the last byte too, which is why the expected schemas end in a
        // blank, as in "C9 ".
        stored.schemaHex = HexText(std::span(bytes).subspan(at + 1, schemaLength), ' ');
        at += 1 + schemaLength;
        classes.push_back(stored);
    }
    // Steps over the 00 C9 pair to the low byte of the font count.
    if (end)
        *end = at + 2;
    return classes;
}

// Lets a test choose whether width tables go with the fonts, and collects the reports of file
// errors as text instead of showing them.
class CTestDocument final : public CArchiveDocument {
public:
    BOOL GetTransferFlag() const override { return m_transfer; }
    void ReportSaveLoadException(const std::string& path, const CFileException& error,
                                 BOOL saving) override {
        m_reports.push_back(path + (saving ? " saving: " : " loading: ") + error.GetReason());
    }
    BOOL m_transfer = FALSE;
    std::vector<std::string> m_reports;
};

class ScopedClipboardForm {
public:
    ScopedClipboardForm() { ClipArchiveFlag = 1; }
    ~ScopedClipboardForm() { ClipArchiveFlag = 0; }
};

} // namespace

// --- Packed longs, strings and blocks -------------------------------------------------------

TEST(CIsoArchiveTest, PacksLongsInTwoOrSixBytes) {
    struct Case {
        std::int32_t value;
        const char* hex;
    };
    // Most values that fit a word take two bytes, low byte first. Three word patterns are taken:
    // 7FFF stands for 0x7FFFFFFF, 8001 for 0x80000001, and 8002 announces four more bytes. The
    // values 32767, -32767 and -32766 would look like these and therefore take the long form.
    // 70000 is 0x11170, stored as 02 80 70 11 01 00.
    const Case cases[] = {
        {0, "0000"},
        {1, "0100"},
        {-1, "FFFF"},
        {-32768, "0080"},
        {32766, "FE7F"},
        {32767, "0280FF7F0000"},
        {-32767, "02800180FFFF"},
        {-32766, "02800280FFFF"},
        {0x7FFFFFFF, "FF7F"},
        {static_cast<std::int32_t>(0x80000001), "0180"},
        {static_cast<std::int32_t>(0x80000000), "028000000080"},
        {70000, "0280701101"
                "00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(HexText(CIsoArchive::PackLong(c.value)), c.hex);
        std::int32_t value = c.value;
        const Bytes bytes =
            StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferLong(value); }));
        // A starting value that no case uses, so a load that leaves the variable alone fails the
        // comparison.
        std::int32_t read = 12345;
        LoadRecords(bytes, Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferLong(read); }));
        EXPECT_EQ(read, c.value);
    }
}

TEST(CIsoArchiveTest, StringsRoundTripWithTheirLengthForms) {
    struct Case {
        std::size_t length;
        const char* lengthHex; // the length bytes in the record
    };
    // Up to 254 the length is one byte. From 255 on, FF announces a 16-bit length, low byte first:
    // 5000 is 0x1388 and gives FF 88 13. The value 65535 is the largest this form can say.
    const Case cases[] = {{0, "00"},        {254, "FE"},      {255, "FFFF00"},
                          {4096, "FF0010"}, {5000, "FF8813"}, {65535, "FFFFFF"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        CString text;
        for (std::size_t i = 0; i < c.length; ++i)
            text += static_cast<char>('a' + i % 26);
        const Bytes bytes =
            StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferString(text); }));
        std::size_t recordStart = 0;
        ReadDictionary(bytes, &recordStart);
        // The outermost record has no class code in front of it, so its first field follows the
        // font count directly.
        recordStart += 2; // no fonts
        const std::string lengthHex = c.lengthHex;
        EXPECT_EQ(HexText(std::span(bytes).subspan(recordStart, lengthHex.size() / 2)), lengthHex);
        // The one byte after the text is the archive's end mark.
        EXPECT_EQ(bytes.size(), recordStart + lengthHex.size() / 2 + c.length + 1);
        // Old text in the target shows that a stored empty string clears it.
        CString read = "previous";
        LoadRecords(bytes, Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferString(read); }));
        EXPECT_EQ(read, text);
    }
}

TEST(CIsoArchiveTest, RefusesToStoreWhatItsLengthCannotSay) {
    // Each of the three is one past its limit: 65536 does not fit the 16-bit length of a string or
    // block, and 256 does not fit the one-byte length of a tag. Cutting the length short would
    // store a file that reads back wrongly, so storing must throw.
    CString text(std::string(65536, 'x'));
    std::vector<BYTE> block(65536);
    const std::string longTag(256, 'T');
    const std::vector<Fields> writers = {
        Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferString(text); }),
        Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferBlock(block); }),
        Record(kToy, longTag.c_str(), [](CIsoArchive&) {}),
    };
    for (const Fields& writer : writers) {
        try {
            StoreRecords(writer);
            ADD_FAILURE() << "stored";
        } catch (const CArchiveException& error) {
            EXPECT_EQ(error.GetCause(), CArchiveException::tooLong);
        }
    }
}

TEST(CIsoArchiveTest, BlocksRoundTripAndEmptyMeansAbsent) {
    // The lengths cover nothing, a single byte, one byte more than the 4096-byte buffer, and the
    // most a block with a 16-bit length can hold.
    for (std::size_t length :
         {std::size_t(0), std::size_t(1), std::size_t(4097), std::size_t(65535)}) {
        SCOPED_TRACE(length);
        Bytes block(length);
        for (std::size_t i = 0; i < length; ++i)
            block[i] = static_cast<BYTE>(i * 13 + 1);
        std::optional<Bytes> huge;
        // A huge block of length zero reads back as no value. The empty case therefore stores no
        // value, and the comparison below holds for it too.
        if (length)
            huge = block;
        const Bytes bytes = StoreRecords(
            Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferBlock(block).XferHugeBlock(huge); }));
        Bytes readBlock = {1, 2, 3};
        // Both targets start with other contents, so the empty case also proves that loading
        // discards what was there.
        std::optional<Bytes> readHuge = Bytes{9};
        LoadRecords(bytes, Record(kToy, "TOY", [&](CIsoArchive& a) {
                        a.XferBlock(readBlock).XferHugeBlock(readHuge);
                    }));
        EXPECT_EQ(readBlock, block);
        EXPECT_EQ(readHuge, huge);
    }
}

TEST(CIsoArchiveTest, PictureBeyond64KilobytesTravelsWholeThroughAHugeBlock) {
    Bytes image(200000);
    // The low byte of i alone repeats every 256 bytes and would hide a buffer-sized piece that was
    // lost or swapped. Mixing in i >> 9 makes neighbouring 4096-byte pieces differ.
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = static_cast<BYTE>(i ^ (i >> 9));
    CDIB stored;
    stored.SetFileName("big.bmp");
    stored.SetMemoryCopy(image);
    const Bytes bytes = StoreRecords([&](CIsoArchive& a) { a.XferDib(stored); });
    CDIB loaded;
    LoadRecords(bytes, [&](CIsoArchive& a) { a.XferDib(loaded); });
    EXPECT_EQ(loaded.GetFileName(), "big.bmp");
    ASSERT_TRUE(loaded.HasHeldImage());
    EXPECT_TRUE(std::ranges::equal(loaded.HeldBytes(), image));
    EXPECT_EQ(loaded.HeldBytes().size(), image.size()); // exactly its length, no spare bytes
}

TEST(CIsoArchiveTest, FieldsStraddlingTheBufferBoundaryReadBack) {
    // Odd-sized strings move every later field across the 4096-byte refills.
    std::vector<CString> texts;
    std::vector<std::int32_t> longs;
    // Two fields for each of 120 turns and the end code make a schema of 241 bytes, which its
    // one-byte length can still say.
    for (int i = 0; i < 120; ++i) { // two fields each: the schema stays within 255 bytes
        // The lengths jump about between 0 and 250, for example 8 for i = 7 (259 % 251), so the
        // fields meet the buffer's end at changing offsets.
        texts.emplace_back(std::string(static_cast<std::size_t>(i * 37 % 251), char('A' + i % 26)));
        // Even turns give small values of two bytes, odd ones values such as 100003 that need six,
        // so both forms get a chance to be split by a refill.
        longs.push_back(i % 2 ? i * 100003 : -i);
    }
    auto fields = [](std::vector<CString>& t, std::vector<std::int32_t>& l) {
        return Record(kToy, "TOY", [&](CIsoArchive& a) {
            for (std::size_t i = 0; i < t.size(); ++i)
                a.XferString(t[i]).XferLong(l[i]);
        });
    };
    const Bytes bytes = StoreRecords(fields(texts, longs));
    // Guards the test itself: with shorter data the fields might not cross enough buffer ends to
    // prove anything.
    ASSERT_GT(bytes.size(), 3 * CIsoArchive::BufferSize);
    std::vector<CString> readTexts(texts.size());
    std::vector<std::int32_t> readLongs(longs.size());
    LoadRecords(bytes, fields(readTexts, readLongs));
    EXPECT_EQ(readTexts, texts);
    EXPECT_EQ(readLongs, longs);
}

// --- Layout ---------------------------------------------------------------------------------

TEST(CIsoArchiveTest, ObjectListArchiveByteForByte) {
    CFakeDocument document;
    for (bool clipboard : {false, true}) {
        SCOPED_TRACE(clipboard);
        CRectObList top;
        // 40000 is too large for a word and takes the six-byte form in the frame, while its
        // neighbours take two bytes each.
        top.SetFrameRect({0, 1, 40000, -2});
        top.SetFlagsWord(0x41);
        auto* child = new CRectObList;
        child->SetFlagsWord(0x01);
        JournalAddTail(child, top);
        const Bytes bytes = StoreListArchive(top, clipboard);

        // The clipboard form has one field more than the file form, the flags word. It shows as C2
        // in the schema and as two bytes at the end of each list record.
        const Bytes schema = clipboard ? Bytes{0x80, 0xC8, 0xC2, 0xC9} : Bytes{0x80, 0xC8, 0xC9};
        const Bytes childFlags = clipboard ? Bytes{0x01, 0x00} : Bytes{};
        const Bytes topFlags = clipboard ? Bytes{0x41, 0x00} : Bytes{};
        // A list record holds its elements first, then its frame, then any flags. The child
        // therefore lies complete inside the top's record before the top's own frame. The child
        // carries its class code because the reader must learn which class to make, while the top
        // is known to the caller and carries none.
        const Bytes expected = Concat({
            HeaderBytes(),
            {0x0A, 0x4D},
            Text("RECTOBLIST"),
            {static_cast<BYTE>(schema.size())},
            schema,
            {0x00, 0xC9},                                     // end of the dictionary
            {0x00, 0x00},                                     // no fonts
            {0x4D},                                           // the child's class code
            {0xC9},                                           // its empty list
            {0xFF, 0x7F, 0xFF, 0x7F, 0x01, 0x80, 0x01, 0x80}, // its empty frame
            childFlags,
            {0xC9}, // end of the top's list
            {0x00, 0x00, 0x01, 0x00, 0x02, 0x80, 0x40, 0x9C, 0x00, 0x00, 0xFE, 0xFF}, // frame
            topFlags,
            {0xCA},
        });
        EXPECT_EQ(HexText(bytes, ' '), HexText(expected, ' '));

        CRectObList loaded;
        // A different flag value shows what loading does: the plain form has no flags field and
        // must leave 0x04, the clipboard form must replace it with 0x41.
        loaded.SetFlagsWord(0x04);
        // The shared loader takes the first byte as a selector for the form to read, so one is put
        // before the archive.
        const ArchiveFuzzResult result =
            LoadArchiveFuzzInput(Concat({{BYTE(clipboard ? kFuzzClipboard : 0)}, bytes}));
        EXPECT_EQ(result.outcome, ArchiveFuzzResult::loaded) << result.detail;
        // The flag is global and decides which fields the list transfers. It must match the form
        // the bytes were stored in, or the reader's fields would differ from the stored schema.
        ClipArchiveFlag = clipboard ? 1 : 0;
        // A plain list is never an element (it would not delete its children): read past.
        EXPECT_EQ(LoadRecords(bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); }),
                  CIsoArchive::LoadOtherFields);
        // Later tests share this flag and expect the file form.
        ClipArchiveFlag = 0;
        EXPECT_EQ(loaded.GetFrameRect(), top.GetFrameRect());
        EXPECT_EQ(loaded.GetFlags(), clipboard ? 0x41 : 0x04);
        EXPECT_EQ(loaded.GetCount(), 0);
        // The list does not delete its children, so the test takes the child out and destroys it.
        DeleteWithUndo(JournalRemoveHead(top));
    }
}

TEST(CIsoArchiveTest, ClusterOfOneStrokeByteForByte) {
    CFakeDocument document;
    for (bool clipboard : {false, true}) {
        SCOPED_TRACE(clipboard);
        CRectObList top;
        top.SetFrameRect({0, 0, 1000, 2000});
        auto* cluster = new CCluster;
        // 500 is 0x01F4 and 700 is 0x02BC. With a single dot these bytes give the stroke's origin
        // and appear twice more as both corners of the cluster's frame.
        const LPoint dot[] = {{500, 700}};
        cluster->AddStroke(NewCompressedStroke(dot, 1, RGB(0x12, 0x34, 0x56)));
        JournalAddTail(cluster, top);
        const Bytes bytes = StoreListArchive(top, clipboard);

        // The flags are zero in this test, but the clipboard form stores them all the same, for
        // the cluster and for the top.
        const Bytes listSchema =
            clipboard ? Bytes{0x80, 0xC8, 0xC2, 0xC9} : Bytes{0x80, 0xC8, 0xC9};
        const Bytes flags = clipboard ? Bytes{0x00, 0x00} : Bytes{};
        // The cluster's schema is a single nested list record, so the data goes from the cluster's
        // class code straight to the list's elements. The nested record's class is known from the
        // schema and is not repeated in the data.
        const Bytes expected = Concat({
            HeaderBytes(),
            // The dictionary, the last class met first.
            {0x06, 0x4F},
            Text("STROKE"),
            {0x05, 0xC6, 0xC0, 0xC4, 0x81, 0xC9},
            {0x07, 0x43},
            Text("CLUSTER"),
            {0x02, 0x4D, 0xC9},
            {0x0A, 0x4D},
            Text("RECTOBLIST"),
            {static_cast<BYTE>(listSchema.size())},
            listSchema,
            {0x00, 0xC9},             // end of the dictionary
            {0x00, 0x00},             // no fonts
            {0x43},                   // the cluster's class code; its record is a RECTOBLIST record
            {0x4F},                   // the stroke's class code
            {0xF4, 0x01, 0xBC, 0x02}, // origin (500, 700)
            {0x01},                   // pen width
            {0x02, 0x80, 0x12, 0x34, 0x56, 0x00},             // colour
            {0x02, 0x31, 0x05},                               // codec bytes
            {0xC9},                                           // end of the cluster's list
            {0xF4, 0x01, 0xBC, 0x02, 0xF4, 0x01, 0xBC, 0x02}, // its frame, the stroke's bounds
            flags,
            {0xC9},                                           // end of the top's list
            {0x00, 0x00, 0x00, 0x00, 0xE8, 0x03, 0xD0, 0x07}, // frame
            flags,
            {0xCA},
        });
        EXPECT_EQ(HexText(bytes, ' '), HexText(expected, ' '));
        DeleteWithUndo(JournalRemoveHead(top));
    }
}

TEST(CIsoArchiveTest, DictionaryListsTheLastClassMetFirst) {
    BYTE b = 1;
    // A nested record stands in its parent's schema as its class code, so TOY's schema reads 51 51
    // 52 and the end code. INNER is met twice but listed once. The classes are met as TOY, INNER,
    // OTHER, and the dictionary gives them in reverse.
    const Bytes bytes = StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) {
        Record(kInner, "INNER", [&](CIsoArchive& inner) { inner.XferByte(b); })(a);
        Record(kInner, "INNER", [&](CIsoArchive& inner) { inner.XferByte(b); })(a);
        Record(kOther, "OTHER", [](CIsoArchive&) {})(a);
    }));
    const std::vector<StoredClass> classes = ReadDictionary(bytes);
    ASSERT_EQ(classes.size(), 3U);
    EXPECT_EQ(classes[0].tag, "OTHER");
    EXPECT_EQ(classes[0].schemaHex, "C9 ");
    EXPECT_EQ(classes[1].tag, "INNER");
    EXPECT_EQ(classes[1].schemaHex, "C0 C9 ");
    EXPECT_EQ(classes[2].tag, "TOY");
    EXPECT_EQ(classes[2].schemaHex, "51 51 52 C9 ");
}

TEST(CIsoArchiveTest, LoadsFilesOfAnotherVersionAndWithBytesBeforeTheLineFeeds) {
    BYTE value = 7;
    Bytes bytes = StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferByte(value); }));
    // Offset 47 is the first digit of the version, so "01.01" becomes "91.01".
    bytes[47] = '9';
    // The bytes go in before the first line feed. The single line feed among them must not end the
    // header, which ends at two in a row.
    bytes.insert(bytes.begin() + 52, {'x', '\n', 'y'});
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CIsoArchive archive(file, nullptr);
    ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    EXPECT_EQ(archive.GetVersion(), "91.01");
    BYTE read = 0;
    Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferByte(read); })(archive);
    EXPECT_EQ(read, 7);
    EXPECT_TRUE(archive.CheckEndMark());
}

TEST(CIsoArchiveTest, LoadingCloseMovesTheFileBackToTheArchiveEnd) {
    BYTE value = 7;
    Bytes bytes = StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferByte(value); }));
    const std::size_t archiveEnd = bytes.size();
    // The archive reads ahead in buffers, so with 100 bytes of something else behind it the file's
    // position runs past the archive's end. Close must move it back, or whoever reads the same
    // file next would start too late.
    bytes.resize(archiveEnd + 100, 0x55);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CIsoArchive archive(file, nullptr);
    ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferByte(value); })(archive);
    EXPECT_TRUE(archive.CheckEndMark());
    archive.Close();
    EXPECT_EQ(file.GetPosition(), archiveEnd);
}

// --- Font table -----------------------------------------------------------------------------

TEST(CIsoArchiveTest, FontTableWithAndWithoutWidthTables) {
    LOGFONT arial;
    arial.lfHeight = -120;
    arial.lfWeight = 700;
    arial.SetFaceName("Arial");
    LOGFONT times = arial;
    times.lfItalic = 1;
    times.SetFaceName("Times New Roman");
    // The widths run from -100 to 665, so the sign and both bytes of each 16-bit width matter.
    WidthTable widths{};
    for (int i = 0; i < 256; ++i)
        widths[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(i * 3 - 100);

    auto fonts = [&](CIsoArchive& a) {
        // Storing runs the records twice and the font table precedes them in the file. The fonts
        // must therefore be known after the first pass, and the second has nothing to add.
        if (!a.IsFirstPass())
            return;
        const int first = a.GetFontTable().AddLogFont(arial);
        a.GetFontTable().SetWidthTable(first, widths);
        const int second = a.GetFontTable().AddLogFont(times);
        a.GetFontTable().SetWidthTable(second, widths);
    };
    for (BOOL transfer : {FALSE, TRUE}) {
        SCOPED_TRACE(transfer);
        CTestDocument document;
        document.m_transfer = transfer;
        const Bytes bytes = StoreRecords(Record(kToy, "TOY", fonts), &document);
        std::size_t fontStart = 0;
        ReadDictionary(bytes, &fontStart);
        // A font takes 50 bytes, and its width table 256 words, or 512 bytes. The tables are
        // stored only when the document's transfer flag is set.
        const std::size_t perFont = 50 + (transfer ? 512 : 0);
        // The record has no fields, so behind the dictionary there are only the font count, the
        // fonts and the end mark: 103 bytes without width tables, 1127 with them.
        EXPECT_EQ(bytes.size(), fontStart + 2 + 2 * perFont + 1);
        EXPECT_EQ(bytes[fontStart], 2);

        CMemFile file;
        file.Write(bytes.data(), bytes.size());
        file.SeekToBegin();
        CIsoArchive archive(file, &document);
        ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
        CDocFontHandler& table = archive.GetFontTable();
        // Open has already read the dictionary and the font table, so the fonts can be looked up
        // before any record is read.
        ASSERT_EQ(table.GetCount(), 2);
        // Records refer to fonts by their number in the file. ArchiveFontNumber turns it into an
        // index of the table, and the two need not be equal.
        const int second = archive.ArchiveFontNumber(1);
        EXPECT_EQ(table.GetLogFont(second)->FaceName(), "Times New Roman");
        EXPECT_EQ(table.GetLogFont(archive.ArchiveFontNumber(0))->lfItalic, 0);
        if (transfer) {
            ASSERT_NE(table.GetWidthTable(second), nullptr);
            EXPECT_EQ(*table.GetWidthTable(second), widths);
        } else {
            EXPECT_EQ(table.GetWidthTable(second), nullptr);
        }
        // Two fonts were stored, so 2 is the first number past the end. A number from a damaged
        // file must throw and not be used as an index.
        EXPECT_THROW(archive.ArchiveFontNumber(2), CArchiveException);
        EXPECT_THROW(archive.ArchiveFontNumber(-1), CArchiveException);
    }
}

TEST(CIsoArchiveTest, StoredFontsThatTheTableMergesKeepTheirFileNumbers) {
    // Two stored LOGFONTs differing only in width: the table makes them one font, and the
    // file's third font must still be found under the file's number 2.
    LOGFONT narrow;
    narrow.lfHeight = -100;
    narrow.SetFaceName("Arial");
    LOGFONT wide = narrow;
    wide.lfWidth = 40;
    LOGFONT other = narrow;
    other.SetFaceName("Courier New");
    // Built by hand so that the file holds three fonts, which the table would merge before
    // storing. The parts are the entry for TOY with an empty record, the end of the dictionary and
    // a font count of 3.
    const Bytes body =
        Concat({{0x03, 0x50}, Text("TOY"), {0x01, 0xC9}, {0x00, 0xC9}, {0x03, 0x00}});
    Bytes bytes = Concat({HeaderBytes(), body});
    for (const LOGFONT& font : {narrow, wide, other}) {
        const LogFontBytes stored = WriteLogFont(font);
        bytes.insert(bytes.end(), stored.begin(), stored.end());
    }
    bytes.push_back(0xCA);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CIsoArchive archive(file, nullptr);
    ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    // File numbers 0 and 1 lead to the same table entry. Used directly as an index, number 2 would
    // then point past the two fonts the table holds.
    EXPECT_EQ(archive.ArchiveFontNumber(0), archive.ArchiveFontNumber(1));
    EXPECT_EQ(archive.GetFontTable().GetLogFont(archive.ArchiveFontNumber(2))->FaceName(),
              "Courier New");
}

// --- Tolerant reading -----------------------------------------------------------------------

TEST(CIsoArchiveTest, ReadsPastSchemaDifferencesAndReportsThem) {
    struct Case {
        const char* name;
        Fields writer;
        WORD flags;
        std::int16_t first; // the reader's two words after the load, from 99 and 98
        std::int16_t second;
    };
    std::int16_t one = 1, two = 2, five = 5, seven = 7;
    CString text = "abc";
    auto reader = [](std::int16_t& a, std::int16_t& b) {
        // The reader wants two words whatever was stored. The stored schema decides which of them
        // get a value.
        return Record(kToy, "TOY", [&](CIsoArchive& ar) { ar.XferWord(a).XferWord(b); });
    };
    // Fields are matched by position and type. A surplus field is skipped, and a missing one
    // leaves the variable as it was. A string in the first place is stepped over, so the second
    // word still gets its 5. A nested record there ends the matching for the rest of the record,
    // so the 5 behind it is not taken and both variables keep their values.
    const Case cases[] = {
        {"one field more",
         Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferWord(one).XferWord(two).XferWord(five); }),
         CIsoArchive::LoadExtraFields, 1, 2},
        {"one field fewer", Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferWord(one); }),
         CIsoArchive::LoadMissingFields, 1, 98},
        {"a string where a word is expected",
         Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferString(text).XferWord(five); }),
         CIsoArchive::LoadOtherFields, 99, 5},
        {"an object where a scalar is expected: skip mode",
         Record(kToy, "TOY",
                [&](CIsoArchive& a) {
                    Record(kInner, "INNER", [&](CIsoArchive& i) { i.XferWord(seven); })(a);
                    a.XferWord(five);
                }),
         CIsoArchive::LoadOtherFields, 99, 98},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes bytes = StoreRecords(c.writer);
        // The two starting values differ from each other and from the stored ones, so an untouched
        // variable can be told from a loaded one.
        std::int16_t first = 99, second = 98;
        EXPECT_EQ(LoadRecords(bytes, reader(first, second)), c.flags);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(second, c.second);
    }
}

TEST(CIsoArchiveTest, NestedRecordOfAnotherClassKeepsItsDefaults) {
    std::int16_t stored = 5, after = 6;
    const Bytes bytes = StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) {
        Record(kInner, "INNER", [&](CIsoArchive& i) { i.XferWord(stored); })(a);
        a.XferWord(after);
    }));
    // Both classes hold one word, so a reader that compared only the fields and not the class
    // would load 5 here without noticing.
    std::int16_t nested = 99, afterRead = 98;
    const WORD flags =
        LoadRecords(bytes, Record(kToy, "TOY", [&](CIsoArchive& a) {
                        Record(kOther, "OTHER", [&](CIsoArchive& o) { o.XferWord(nested); })(a);
                        a.XferWord(afterRead);
                    }));
    EXPECT_EQ(flags, CIsoArchive::LoadOtherFields);
    EXPECT_EQ(nested, 99);   // not parsed from the other class's bytes
    EXPECT_EQ(afterRead, 6); // and the fields after it still line up
}

TEST(CIsoArchiveTest, NestedRecordBeyondTheStoredFieldsKeepsItsDefaults) {
    std::int16_t stored = 5;
    const Bytes bytes =
        StoreRecords(Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferWord(stored); }));
    // The stored record ends after its first word. Asking for a nested record there must not
    // consume the byte that follows, which is the end mark LoadRecords checks for.
    std::int16_t first = 99, nested = 98;
    const WORD flags =
        LoadRecords(bytes, Record(kToy, "TOY", [&](CIsoArchive& a) {
                        a.XferWord(first);
                        Record(kInner, "INNER", [&](CIsoArchive& i) { i.XferWord(nested); })(a);
                    }));
    EXPECT_EQ(flags, CIsoArchive::LoadMissingFields);
    EXPECT_EQ(first, 5);
    EXPECT_EQ(nested, 98);
}

namespace {

// A class this reader cannot make, with a record of its own.
class CLaterClass final : public CRectObList {
public:
    void SerializeIso(CObjectArchive& archive) override {
        // The code and tag go into the dictionary with the schema, which is all a reader needs to
        // step over the record.
        archive.BeginObject(0x60, "LATER");
        archive.XferWord(m_value);
        // The string has a length of its own in the data, so the record cannot be skipped by a
        // fixed size.
        CString text = "later";
        archive.XferString(text);
        archive.EndObject();
    }
    std::int16_t m_value = 3;
};

} // namespace

TEST(CIsoArchiveTest, ListElementOfAnUnknownClassIsReadPast) {
    CFakeDocument document;
    CRectObList top;
    auto* first = new CCluster;
    // The two clusters have different frames, so the test can tell that the one before and the one
    // after the unknown element survived, in their order.
    first->SetFrameRect({1, 1, 2, 2});
    auto* last = new CCluster;
    last->SetFrameRect({3, 3, 4, 4});
    JournalAddTail(first, top);
    JournalAddTail(new CLaterClass, top);
    JournalAddTail(last, top);
    const Bytes bytes = StoreListArchive(top, false);

    CRectObList loaded;
    EXPECT_EQ(LoadRecords(bytes, [&](CIsoArchive& a) { loaded.SerializeIso(a); }),
              CIsoArchive::LoadOtherFields);
    ASSERT_EQ(loaded.GetCount(), 2);
    EXPECT_EQ(CRectObList::AsList(loaded.GetHead())->GetFrameRect(), LRect(1, 1, 2, 2));
    EXPECT_EQ(CRectObList::AsList(loaded.GetTail())->GetFrameRect(), LRect(3, 3, 4, 4));
    // Both lists own clusters made in this test, the loaded one through the reader, and have to be
    // emptied by hand.
    while (!loaded.IsEmpty())
        DeleteWithUndo(JournalRemoveHead(loaded));
    while (!top.IsEmpty())
        DeleteWithUndo(JournalRemoveHead(top));
}

// --- Refusal --------------------------------------------------------------------------------

namespace {

// One damaged input: the bytes to put behind a good header and the cause the reader must name.
struct BadFile {
    const char* name;
    Bytes afterHeader; // dictionary, font table and records
    CArchiveException::Cause cause;
};

// Writes one dictionary entry in the layout ReadDictionary reads. Both lengths are computed, so a
// case can have a wrong schema but its entry is still framed correctly.
Bytes Entry(BYTE code, std::string_view tag, Bytes schema) {
    return Concat({{static_cast<BYTE>(tag.size()), code},
                   Text(tag),
                   {static_cast<BYTE>(schema.size())},
                   schema});
}

// A schema of 200 nested records of one class.
Bytes Fields200(BYTE code) {
    // With the end code the schema is 201 bytes long, which still fits its one-byte length.
    Bytes schema(200, code);
    schema.push_back(0xC9);
    return schema;
}

// An entry with a tag length of zero and code C9 ends the dictionary.
const Bytes kEnd = {0x00, 0xC9};
const Bytes kNoFonts = {0x00, 0x00};

} // namespace

TEST(CIsoArchiveTest, RefusesFilesItCannotTrust) {
    // The loader reads a list as the outermost record, so the cases that fail in the records need
    // its class in the dictionary to get that far.
    const Bytes list = Entry(0x4D, "RECTOBLIST", {0x80, 0xC8, 0xC9});
    // The cause is endOfFile when the bytes run out and corrupt when they contradict the format. A
    // font count of 0x7FFF would need 32767 fonts of 50 bytes, far more than follows. In the
    // multiplying schemas one A holds 200 B, 40,000 C and 8,000,000 D without using a byte of
    // data, so the size of the file cannot stop the reader and it needs a limit of its own.
    const BadFile cases[] = {
        {"schema without its end", Concat({Entry(0x50, "TOY", {0xC2}), kEnd}),
         CArchiveException::corrupt},
        {"empty schema", Concat({Entry(0x50, "TOY", {}), kEnd}), CArchiveException::corrupt},
        {"unknown type code", Concat({Entry(0x50, "TOY", {0x20, 0xC9}), kEnd}),
         CArchiveException::corrupt},
        {"end inside a schema", Concat({Entry(0x50, "TOY", {0xC9, 0xC2, 0xC9}), kEnd}),
         CArchiveException::corrupt},
        {"class listed twice",
         Concat({Entry(0x50, "TOY", {0xC9}), Entry(0x50, "TOY", {0xC9}), kEnd}),
         CArchiveException::corrupt},
        {"dictionary cut short", Concat({{0x05, 0x50}, Text("TO")}), CArchiveException::endOfFile},
        {"font count beyond the file", Concat({list, kEnd, {0xFF, 0x7F}}),
         CArchiveException::endOfFile},
        {"list element outside the object codes", Concat({list, kEnd, kNoFonts, {0x20}}),
         CArchiveException::corrupt},
        {"picture as a list element",
         Concat({list, Entry(0x51, "DIB", {0x81, 0xB0, 0xC9}), kEnd, kNoFonts, {0x51}}),
         CArchiveException::corrupt},
        {"element class missing from the dictionary", Concat({list, kEnd, kNoFonts, {0x60}}),
         CArchiveException::corrupt},
        {"a class that holds itself",
         Concat({list, Entry(0x60, "SELF", {0x60, 0xC9}), kEnd, kNoFonts, {0x60}}),
         CArchiveException::corrupt},
        {"a cycle of classes",
         Concat({list,
                 Entry(0x60, "A", {0x61, 0xC9}),
                 Entry(0x61, "B", {0x60, 0xC9}),
                 kEnd,
                 kNoFonts,
                 {0x60}}),
         CArchiveException::corrupt},
        {"schemas that multiply records without data",
         Concat({list,
                 Entry(0x60, "A", Fields200(0x61)),
                 Entry(0x61, "B", Fields200(0x62)),
                 Entry(0x62, "C", Fields200(0x63)),
                 Entry(0x63, "D", {0xC9}),
                 kEnd,
                 kNoFonts,
                 {0x60}}),
         CArchiveException::corrupt},
        {"lists nested past the limit", Concat({list, kEnd, kNoFonts, Bytes(200, 0x4D)}),
         CArchiveException::corrupt},
        {"file cut inside a record", Concat({list, kEnd, kNoFonts, {0xC9, 0x00}}),
         CArchiveException::endOfFile},
    };
    CFakeDocument document;
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        // Selector 0 asks for the plain list form.
        const Bytes bytes = Concat({{0}, HeaderBytes(), c.afterHeader});
        const ArchiveFuzzResult result = LoadArchiveFuzzInput(bytes);
        EXPECT_EQ(result.outcome, ArchiveFuzzResult::archiveError) << result.detail;
        EXPECT_TRUE(result.consistent) << result.detail;
        EXPECT_NE(result.detail.find("archive error " + std::to_string(c.cause)), std::string::npos)
            << result.detail;
    }
}

TEST(CIsoArchiveTest, RefusesHugeBlockLengthsBeforeAllocating) {
    const Bytes dib = Entry(0x51, "DIB", {0x81, 0xB0, 0xC9});
    const Bytes sound = Concat({Entry(0x52, "SOUND", {0x81, 0xC4, 0xC4, 0xB0, 0xC9}),
                                Entry(kMediaRecord, "MEDIA", {0x51, 0x52, 0xC9})});
    // The records start with the picture. Its first byte, 00, is the zero length of the field
    // before the huge block, and then comes the block's packed length: 0x80000000 is negative, FF
    // 7F is the short form of 0x7FFFFFFF, and 0x10000000 is 268,435,456 bytes. The last case has a
    // true length of 2 and the bytes 1 and 2, but 00 where the block's end byte belongs.
    const BadFile cases[] = {
        {"negative length", Concat({dib, sound, kEnd, kNoFonts, {0x00, 0x02, 0x80, 0, 0, 0, 0x80}}),
         CArchiveException::corrupt},
        {"the sentinel 0x7FFF", Concat({dib, sound, kEnd, kNoFonts, {0x00, 0xFF, 0x7F}}),
         CArchiveException::endOfFile},
        {"beyond the bytes left",
         Concat({dib, sound, kEnd, kNoFonts, {0x00, 0x02, 0x80, 0, 0, 0, 0x10}}),
         CArchiveException::endOfFile},
        {"no end byte", Concat({dib, sound, kEnd, kNoFonts, {0x00, 0x02, 0x00, 1, 2, 0x00}}),
         CArchiveException::corrupt},
    };
    for (const BadFile& c : cases) {
        SCOPED_TRACE(c.name);
        const ArchiveFuzzResult result =
            LoadArchiveFuzzInput(Concat({{kFuzzMedia}, HeaderBytes(), c.afterHeader}));
        EXPECT_EQ(result.outcome, ArchiveFuzzResult::archiveError) << result.detail;
        EXPECT_NE(result.detail.find("archive error " + std::to_string(c.cause)), std::string::npos)
            << result.detail;
    }
}

TEST(CIsoArchiveTest, HugeBlockThatFitsTheFileButNotMemoryIsReported) {
    CDIB dib;
    dib.SetMemoryCopy(Bytes(5000, 1));
    CSound sound;
    const Bytes bytes = StoreMediaArchive(dib, sound);
    CRecordingMessageBox boxes;
    // Takes effect after the archive has been stored, so the allocation that fails belongs to the
    // load. The block's length is honest here and passes the check against the file's size.
    ScopedAllocationFailure failure;
    CDIB loaded;
    try {
        // Only the picture is read from an archive that also holds a sound, so no end mark could
        // be expected behind it.
        LoadRecords(
            bytes, [&](CIsoArchive& a) { a.XferDib(loaded); }, nullptr, false);
        ADD_FAILURE() << "loaded";
    } catch (const CArchiveException& error) {
        // The caller gets the same cause as for a damaged file. The message box is what tells the
        // user that memory ran out.
        EXPECT_EQ(error.GetCause(), CArchiveException::corrupt);
    }
    ASSERT_EQ(boxes.Boxes().size(), 1U);
    EXPECT_EQ(boxes.Boxes()[0].text, "Insufficient memory to load BitMap");
}

TEST(CIsoArchiveTest, NotAnArchiveIsClosedAndNamed) {
    CRecordingMessageBox boxes;
    // An empty file, a short text, and a header of 53 bytes that lacks just its second line feed.
    const Bytes inputs[] = {{}, Text("hello"), Text(std::string_view(kHeader).substr(0, 53))};
    for (const Bytes& bytes : inputs) {
        CFailingFile file;
        file.Write(bytes.data(), bytes.size());
        file.SeekToBegin();
        CIsoArchive archive(file, nullptr);
        // A file that is not an archive is an ordinary answer of Open, not an exception. Open has
        // then closed the file itself, and the count below checks that this happened once.
        EXPECT_FALSE(archive.Open(CIsoArchive::modeLoad, "notes.qvx"));
        EXPECT_EQ(file.CloseCount(), 1);
    }
    ASSERT_EQ(boxes.Boxes().size(), 3U);
    EXPECT_EQ(boxes.Boxes()[0].text, "notes.qvx is not .QVX file");
    EXPECT_EQ(boxes.Boxes()[0].type, MB_OK | MB_ICONSTOP);
}

TEST(CIsoArchiveTest, FileThatCannotBeOpenedIsReportedOnceThroughTheDocument) {
    TempDir dir;
    CTestDocument document;
    CPosixFile file;
    CIsoArchive archive(file, &document);
    // The document is given to the archive, so the failure goes to its ReportSaveLoadException
    // with the path and the system's reason, and Open answers FALSE.
    EXPECT_FALSE(archive.Open(CIsoArchive::modeLoad, (dir.Path() / "missing.qvx").c_str()));
    ASSERT_EQ(document.m_reports.size(), 1U);
    EXPECT_NE(document.m_reports[0].find("missing.qvx loading: No such file"), std::string::npos)
        << document.m_reports[0];
}

TEST(CIsoArchiveTest, FileErrorsPassThroughAsFileErrors) {
    BYTE value = 1;
    std::optional<Bytes> block = Bytes(10000, 2);
    const Fields writer =
        Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferByte(value).XferHugeBlock(block); });
    // The writes fail at three places: inside the 54-byte header, inside the block while the first
    // 4096 bytes are written, and after them.
    for (std::size_t limit : {std::size_t(10), std::size_t(100), std::size_t(5000)}) {
        SCOPED_TRACE(limit);
        CFailingFile file;
        file.FailWritesAfter(limit);
        CIsoArchive archive(file, nullptr);
        // The whole sequence is covered because the archive buffers its output, so the call that
        // fails depends on the limit. The error must arrive as a file error, not turned into an
        // archive error.
        EXPECT_THROW(
            {
                archive.Open(CIsoArchive::modeStore1, CIsoArchive::MemoryFileName);
                writer(archive);
                archive.Open(CIsoArchive::modeStore2, nullptr);
                writer(archive);
                archive.WriteEndMark();
                archive.Close();
            },
            CFileException);
    }
}

TEST(CIsoArchiveTest, SavedThroughAReplacingFileAndOpenedByName) {
    TempDir dir;
    const std::string path = (dir.Path() / "notes.qvx").string();
    std::optional<Bytes> block = Bytes(9000, 0x5A);
    std::int16_t word = -3;
    auto records = [&](std::optional<Bytes>& b, std::int16_t& w) {
        return Record(kToy, "TOY", [&](CIsoArchive& a) { a.XferWord(w).XferHugeBlock(b); });
    };
    {
        // The inner scope ends the archive and the file before the same path is opened for
        // reading.
        CReplacingFile file(path);
        CIsoArchive archive(file, nullptr);
        // The dictionary and the font table stand before the records, so the first pass finds out
        // what they must contain.
        ASSERT_TRUE(archive.Open(CIsoArchive::modeStore1, path.c_str()));
        records(block, word)(archive);
        // The second pass goes on with the open file and needs no name. It must make the same
        // calls as the first, or the records would not fit the dictionary.
        archive.Open(CIsoArchive::modeStore2, nullptr);
        records(block, word)(archive);
        archive.WriteEndMark();
        archive.Close();
        // Commit comes after Close, when the archive has handed over its last buffered bytes.
        // Committed earlier, the file could lack its end.
        file.Commit();
    }
    CPosixFile file;
    CIsoArchive archive(file, nullptr);
    ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, path.c_str()));
    // Starts with no value and the word at 0, so the results below can come only from the file.
    std::optional<Bytes> readBlock;
    std::int16_t readWord = 0;
    records(readBlock, readWord)(archive);
    EXPECT_TRUE(archive.CheckEndMark());
    EXPECT_EQ(readWord, -3);
    EXPECT_EQ(readBlock, block);
}
