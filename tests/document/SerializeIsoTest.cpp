// The records of the stored classes: each class's schema as the class dictionary holds it,
// what the ink, picture and sound records carry, and how far a loaded stroke may reach.
#include "document/DocTextManager.h"
#include "document/IsoArchive.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/Ellipse.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Rectangle.h"
#include "model/Stroke.h"
#include "model/Tracker.h"
#include "model/UndoJournal.h"
#include "platform/Diagnostics.h"
#include "platform/MemFile.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/HexText.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
// Schemas starts reading here, so a header of another length would make it take the wrong bytes
// for dictionary entries.
constexpr std::size_t kHeaderSize = 54;

// Tag to class code and schema (hex) of every dictionary entry.
std::map<std::string, std::string> Schemas(const Bytes& bytes) {
    // An entry is the tag's length, the class code, the tag's characters, the schema's length and
    // the schema bytes. With 0A 4D, ten characters "RECTOBLIST" and 03 80 C8 C9, the map gets
    // "RECTOBLIST" with the value "4D: 80 C8 C9 ".
    std::map<std::string, std::string> schemas;
    std::size_t at = kHeaderSize;
    // A tag length of 0 with the code C9 ends the dictionary. If that pair is missing, at() throws
    // at the end of the bytes instead of reading on.
    while (!(bytes.at(at) == 0 && bytes.at(at + 1) == 0xC9)) {
        const std::size_t tagLength = bytes.at(at);
        const std::string tag(bytes.begin() + long(at + 2),
                              bytes.begin() + long(at + 2 + tagLength));
        const BYTE code = bytes.at(at + 1);
        // Steps over the two leading bytes and the tag, which leaves the position on the schema's
        // length byte. For "DIB" that is 2 + 3 = 5 bytes.
        at += 2 + tagLength;
        schemas[tag] = HexText(std::span(&code, 1)) + ": " +
                       HexText(std::span(bytes).subspan(at + 1, bytes.at(at)), ' ');
        at += 1 + bytes.at(at);
    }
    return schemas;
}

// Runs the caller's records over an archive held in memory. The end mark is checked right after
// them, so a callback must read exactly the records that were stored, and a load that raises any
// flag fails the test. A test that expects a flag has to open its archive itself.
Bytes Load(const Bytes& bytes, const std::function<void(CIsoArchive&)>& records) {
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    // Writing leaves the file position at the end; without the rewind the archive would start
    // reading after its own bytes.
    file.SeekToBegin();
    CIsoArchive archive(file, nullptr);
    EXPECT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    records(archive);
    EXPECT_TRUE(archive.CheckEndMark());
    EXPECT_EQ(archive.GetLoadFlags(), 0);
    return bytes;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Empties a loaded or stored tree; clusters delete their strokes themselves.
void DeleteChildren(CRectObList& list) {
    // The head is unlinked before it is deleted, so the list does not hold a pointer to a dead
    // object, and the shrinking count ends the loop.
    while (list.GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(list));
}

// A stroke's fields by value, so that one EXPECT_EQ compares two strokes in every member through
// the defaulted operator.
struct StrokeFields {
    LPoint origin;
    std::int16_t penWidth;
    COLORREF color;
    CString codecBytes;
    std::vector<POINT> offsets;
    LRect bounds;
    friend bool operator==(const StrokeFields&, const StrokeFields&) = default;
};

// Null or an object of another class gives default fields, which shows up as a mismatch when
// compared with the fields of a stroke that has codec bytes.
StrokeFields FieldsOf(const CObject* object) {
    const auto* stroke = dynamic_cast<const CStroke*>(object);
    if (!stroke)
        return {};
    // The offsets are copied into the result's own vector, so the fields can still be used after
    // the stroke is deleted.
    const auto offsets = stroke->GetOffsets();
    return {stroke->GetOrigin(),
            stroke->GetPenWidth(),
            stroke->GetColor(),
            stroke->GetCodecBytes(),
            {offsets.begin(), offsets.end()},
            stroke->GetBounds()};
}

} // namespace

TEST(SerializeIsoTest, SchemasOfTheStoredClasses) {
    CFakeDocument document;
    CRectObList ink;
    JournalAddTail(NewInkCluster({0, 0}, 1, 2), ink);
    // One archive serves both the CLUSTER and the STROKE rows, since storing the cluster also puts
    // its strokes' class in the dictionary. The bytes are a copy, so the tree can be emptied at
    // once.
    const Bytes inkArchive = StoreListArchive(ink, false);
    DeleteChildren(ink);
    CRectObList list;
    CDIB dib;
    CSound sound;
    WritingGuide guide;
    CLogos word;
    CDiagram drawing;
    CAbzatz block;
    CRectangle rectangle;
    CTracker tracker;
    CEllipse ellipse;
    CLine line;
    CImage image;
    CVornDoc doc;
    // The document lives on the stack, so the framework must not delete it.
    doc.m_bAutoDelete = FALSE;
    CDocTextManager manager(&doc);
    // A document is not a CRectObList and needs its own branch. The other cast is unchecked: pass
    // CRectObList kinds here, and send pictures and sounds through StoreMediaArchive.
    const auto store = [](CObject& object) {
        return StoreArchive([&](CIsoArchive& archive) {
            if (auto* stored = dynamic_cast<CVornDoc*>(&object))
                stored->SerializeIso(archive);
            else
                static_cast<CRectObList&>(object).SerializeIso(archive);
        });
    };
    const Bytes imageArchive = store(image);
    // With the flag set the document stores a longer record, whose schema also names the guide
    // (48), caret (42) and text manager (46) codes.
    doc.m_transferFlag = 1;
    const Bytes transferArchive =
        StoreArchive([&](CIsoArchive& archive) { doc.SerializeIso(archive); }, &doc);
    // Must be cleared before the table below is built, because its first DOC row stores the same
    // document and expects the short schema.
    doc.m_transferFlag = 0;
    const Bytes trackerArchive = store(tracker);
    struct Case {
        const char* tag;
        Bytes archive;
        const char* schema;
    };
    // A schema can name another class by its code: CLUSTER's starts with 4D, the code of
    // RECTOBLIST, and RECTANGLE's with 4E, the code of SHAPE. Storing a list for the clipboard
    // adds a C2 before the closing C9.
    const Case cases[] = {
        {"RECTOBLIST", StoreListArchive(list, false), "4D: 80 C8 C9 "},
        {"RECTOBLIST", StoreListArchive(list, true), "4D: 80 C8 C2 C9 "},
        {"CLUSTER", inkArchive, "43: 4D C9 "},
        {"STROKE", inkArchive, "4F: C6 C0 C4 81 C9 "},
        {"DIB", StoreMediaArchive(dib, sound), "51: 81 B0 C9 "},
        {"SOUND", StoreMediaArchive(dib, sound), "52: 81 C4 C4 B0 C9 "},
        {"GUIDE", StoreArchive([&](CIsoArchive& a) { CVornDoc::SerializeGuide(a, guide); }),
         "48: C4 C4 C2 C2 C2 C2 C2 C2 C2 C9 "},
        {"LOGOS", store(word), "4B: 43 C2 C2 C2 C2 C4 81 C2 C2 C9 "},
        {"DIAGRAM", store(drawing), "45: 4D C2 C9 "},
        {"ABZATZ", store(block), "41: 4D C2 C2 C2 C2 C2 C2 C2 C2 C9 "},
        {"SHAPE", store(rectangle), "4E: 4D C8 C0 C4 C9 "},
        {"RECTANGLE", store(rectangle), "4C: 4E C9 "},
        {"RECTANGLE", trackerArchive, "4C: 4E C9 "}, // a tracker is stored as a rectangle
        {"ELLIPSE", store(ellipse), "47: 4E C9 "},
        {"LINE", store(line), "4A: 4E C6 C6 C9 "},
        {"IMAGE", imageArchive, "50: 4C C0 52 51 C9 "},
        {"DOC", store(doc), "40: C0 C4 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 4D 50 C9 "},
        {"DOC", transferArchive,
         "40: C0 C4 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C2 C0 C0 C0 C0 C0 C0 C6 C2 C2 48 48 42 46 "
         "C4 C2 4D 50 C9 "},
        {"CARET", transferArchive, "42: C4 C4 C4 C4 C4 C2 C0 C9 "},
        {"DOCTEXT", StoreArchive([&](CIsoArchive& a) { manager.SerializeIso(a); }),
         "46: C0 C0 C0 C0 C2 C4 A0 4B C9 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        // For a tag that is not in the dictionary, operator[] gives an empty string, so a missing
        // entry fails as a plain mismatch.
        EXPECT_EQ(Schemas(c.archive)[c.tag], c.schema);
    }
}

TEST(SerializeIsoTest, PictureAndSoundRecordsRoundTrip) {
    CDIB dib;
    dib.SetFileName("photo.jpg");
    dib.SetMemoryCopy(Bytes{1, 2, 3, 4, 5});
    CSound sound;
    sound.SetFileName("voice.wav");
    sound.m_reserved1 = 0x12345678;
    // The length does not fit in 16 bits: cut to its low word, 70000 would come back as 4464.
    sound.SetData(Bytes(70000, 0x80), 70000);
    const Bytes bytes = StoreMediaArchive(dib, sound);

    // Fresh objects, so whatever the checks below find must have come from the record.
    CDIB loadedDib;
    CSound loadedSound;
    Load(bytes, [&](CIsoArchive& archive) { XferMediaRecord(archive, loadedDib, loadedSound); });
    EXPECT_EQ(loadedDib.GetFileName(), "photo.jpg");
    EXPECT_EQ(loadedDib.HeldBytes().size(), 5U); // the stored length, no spare bytes
    EXPECT_EQ(loadedSound.GetFileName(), "voice.wav");
    EXPECT_EQ(loadedSound.m_reserved1, 0x12345678U);
    EXPECT_EQ(loadedSound.GetLength(), 70000U);
}

TEST(SerializeIsoTest, PictureRecordWithoutDataNeverOpensTheNamedFile) {
    // A file or a peer may name any path; loading takes the name and opens nothing.
    TempDir dir;
    const std::filesystem::path named = dir.Path() / "there.bmp";
    // The file has to exist, or a loader that did open it would fail to find it and still pass.
    // The temporary stream closes at the end of the statement, so the content is on disk before
    // the load.
    std::ofstream(named) << "BM not a picture";
    CDIB empty;
    empty.SetFileName(named);
    CSound sound;
    CFakeDocument document;
    // Stored from a picture whose file image is gone: no block.
    const Bytes bytes = StoreArchive([&](CIsoArchive& archive) {
        // The record is written field by field because it needs a name together with an absent
        // block. Name and block must stay in the order in which XferDib reads them.
        archive.BeginObject(ArchiveClass::Dib, "DIB");
        CString name(named.string());
        archive.XferString(name);
        // An empty optional stands for no block at all, which differs from a block of zero bytes.
        std::optional<Bytes> none;
        archive.XferHugeBlock(none);
        archive.EndObject();
    });
    CDIB loaded;
    Load(bytes, [&](CIsoArchive& archive) { archive.XferDib(loaded); });
    EXPECT_EQ(loaded.GetFileName(), named);
    EXPECT_FALSE(loaded.HasHeldImage());
}

TEST(SerializeIsoTest, ClustersAndStrokesRoundTrip) {
    CFakeDocument document;
    const std::vector<LPoint> longest = PointsAtTheEncodersMaximum();
    CRectObList top;
    auto* cluster = new CCluster;
    const LPoint dot[] = {{0, 0}};
    const LPoint line[] = {{-40000, 70000}, {-39000, 70500}, {-38000, 69000}};
    cluster->AddStroke(NewCompressedStroke(dot, 1, 0));
    cluster->AddStroke(NewCompressedStroke(line, 300, RGB(1, 2, 3))); // width: its low byte
    cluster->AddStroke(NewCompressedStroke(longest, 25, RGB(0, 0, 255)));
    // Far out, but every point within 32 bits.
    auto* edge = new CCluster;
    const LPoint atTheEdge[] = {
        {std::numeric_limits<std::int32_t>::max() - 100,
         std::numeric_limits<std::int32_t>::min() + 100},
        {std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min()}};
    edge->AddStroke(NewCompressedStroke(atTheEdge));
    JournalAddTail(cluster, top);
    JournalAddTail(edge, top);
    // The list's own bounds are compared after loading, so they have to cover both clusters before
    // the first store.
    top.RecalcBounds();
    // Makes sure the longest stroke really produces a large codec block; otherwise the test would
    // pass without covering that size.
    ASSERT_GT(FieldsOf(cluster->GetTail()).codecBytes.GetLength(), 3900);

    for (bool clipboard : {false, true}) {
        SCOPED_TRACE(clipboard);
        const Bytes bytes = StoreListArchive(top, clipboard);
        // The fuzz loader takes a leading byte of flags before the archive. The same bytes must
        // load there too, with the clipboard flag matching the way they were stored.
        const ArchiveFuzzResult result =
            LoadArchiveFuzzInput(Concat({{BYTE(clipboard ? kFuzzClipboard : 0)}, bytes}));
        EXPECT_EQ(result.outcome, ArchiveFuzzResult::loaded) << result.detail;

        CRectObList loaded;
        // The flag is global and must match the form in which the list was stored, as the
        // clipboard schema has one more field. It is cleared before the first ASSERT, which could
        // leave the test early and pass the flag on to later tests.
        ClipArchiveFlag = clipboard ? 1 : 0;
        Load(bytes, [&](CIsoArchive& archive) { loaded.SerializeIso(archive); });
        ClipArchiveFlag = 0;
        ASSERT_EQ(loaded.GetCount(), 2);
        // The stored tree is walked in step with the loaded one. The count checks come first, so
        // neither iterator runs past its end.
        auto stored = top.begin();
        for (CObject* object : loaded) {
            auto* loadedCluster = dynamic_cast<CCluster*>(object);
            auto* storedCluster = static_cast<CCluster*>(*stored++);
            ASSERT_NE(loadedCluster, nullptr);
            EXPECT_EQ(loadedCluster->GetBoundsRect(), storedCluster->GetBoundsRect());
            EXPECT_EQ(loadedCluster->GetFrameRect(), storedCluster->GetFrameRect());
            ASSERT_EQ(loadedCluster->GetCount(), storedCluster->GetCount());
            auto storedStroke = storedCluster->begin();
            for (CObject* stroke : *loadedCluster) {
                StrokeFields expected = FieldsOf(*storedStroke++);
                // The record keeps the low byte of the width: 300 is 0x12C and comes back as 0x2C,
                // which is 44, while 25 is unchanged.
                expected.penWidth = static_cast<std::int16_t>(expected.penWidth & 0xFF);
                EXPECT_EQ(FieldsOf(stroke), expected);
            }
        }
        EXPECT_EQ(loaded.GetBoundsRect(), top.GetBoundsRect());
        DeleteChildren(loaded);
    }
    DeleteChildren(top);
}

TEST(SerializeIsoTest, StrokeWithoutCodecBytesIsCompressedBeforeItIsStored) {
    CFakeDocument document;
    EnsureInkCodecTables();
    CRectObList top;
    auto* cluster = new CCluster;
    auto* stroke = new CStroke;
    const LPoint points[] = {{10, 10}, {20, 15}, {30, 5}};
    // Points added this way leave the stroke without codec bytes, so storing it has to produce
    // them.
    stroke->AddPoints(points);
    cluster->AddStroke(stroke);
    JournalAddTail(cluster, top);
    const Bytes bytes = StoreListArchive(top, false);

    CRectObList loaded;
    Load(bytes, [&](CIsoArchive& archive) { loaded.SerializeIso(archive); });
    const auto* loadedCluster = CRectObList::AsList(loaded.GetHead());
    ASSERT_NE(loadedCluster, nullptr);
    ASSERT_EQ(loadedCluster->GetCount(), 1);
    // The reference is built from the same points with the default width and colour, which the
    // stored stroke also has, so every field can be compared. It belongs to no list and is deleted
    // separately.
    CStroke* compressed = NewCompressedStroke(points);
    EXPECT_EQ(FieldsOf(loadedCluster->GetHead()), FieldsOf(compressed));
    DeleteWithUndo(compressed);
    DeleteChildren(loaded);
    DeleteChildren(top);
}

TEST(SerializeIsoTest, StoredStrokeNearTheCoordinateLimitsStaysWithinThem) {
    // A file's origin plus the offsets of its codec bytes may name points past 32 bits; the
    // loaded stroke moves inward just enough, so that no point wraps across the document.
    CFakeDocument document;
    const LPoint points[] = {{0, 0}, {50, -50}, {100, -100}};
    CStroke* probe = NewCompressedStroke(points);
    // Measured on a compressed stroke instead of worked out from the points, so the cases hold for
    // the bounds the stroke itself reports.
    const LRect extent = probe->GetBounds(); // of the offsets, the origin being (0, 0)
    DeleteWithUndo(probe);
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        LPoint stored;
        LPoint loaded;
    };
    // The axes are limited separately. If the extent's right were 100, an origin x of 2147483547
    // would stay, and 2147483548 would move back by one. With a top of -100, an origin y at the
    // minimum would rise by 100.
    const Case cases[] = {
        {{kMax - extent.right, 0}, {kMax - extent.right, 0}}, // ends on the largest x
        {{kMax - extent.right + 1, 0}, {kMax - extent.right, 0}},
        {{kMax, kMax}, {kMax - extent.right, kMax - extent.bottom}},
        {{0, kMin - extent.top}, {0, kMin - extent.top}}, // reaches the smallest y
        {{kMin, kMin}, {kMin - extent.left, kMin - extent.top}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.x);
        SCOPED_TRACE(c.stored.y);
        CRectObList list;
        auto* cluster = new CCluster;
        CStroke* stroke = NewCompressedStroke(points);
        stroke->SetOrigin(c.stored); // the record as a file may hold it
        cluster->AddStroke(stroke);
        JournalAddTail(cluster, list);
        const Bytes bytes = StoreListArchive(list, false);
        // The archive bytes are independent of the tree, so it can go before the load.
        DeleteChildren(list);

        CDiagnosticCapture capture;
        CRectObList loaded;
        Load(bytes, [&](CIsoArchive& archive) { loaded.SerializeIso(archive); });
        const auto* loadedCluster = CRectObList::AsList(loaded.GetHead());
        ASSERT_NE(loadedCluster, nullptr);
        const auto* loadedStroke = dynamic_cast<const CStroke*>(loadedCluster->GetHead());
        ASSERT_NE(loadedStroke, nullptr);
        EXPECT_EQ(loadedStroke->GetOrigin(), c.loaded);
        // The expected bounds are the unshifted extent moved to the corrected origin, so a loader
        // that squeezed or cut the offsets instead of moving the whole stroke would fail.
        LRect expected = extent;
        expected.OffsetRect(c.loaded.x, c.loaded.y);
        EXPECT_EQ(loadedStroke->GetBounds(), expected);
        DeleteChildren(loaded);
    }
}

TEST(SerializeIsoTest, ElementsAListCannotHoldAreReadPast) {
    // Clusters hold strokes only, and other lists no strokes: a file that nests them
    // otherwise loads the rest, with the flag of skipped fields.
    CFakeDocument document;
    CRectObList top;
    auto* cluster = NewInkCluster({0, 0}, 2, 3);
    // Added through the journal call and not AddStroke, as this child is no stroke. The cluster
    // now holds two strokes and a list.
    JournalAddTail(new CRectObList, *cluster);
    const LPoint loose[] = {{5, 5}, {6, 6}};
    // The loose stroke goes in ahead of the cluster, so the loader must read past it correctly to
    // reach the cluster at all.
    JournalAddTail(NewCompressedStroke(loose), top);
    JournalAddTail(cluster, top);
    const Bytes bytes = StoreListArchive(top, false);

    CRectObList loaded;
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    {
        // Opened here and not through Load, which expects no load flags.
        CIsoArchive archive(file, nullptr);
        ASSERT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
        loaded.SerializeIso(archive);
        EXPECT_TRUE(archive.CheckEndMark());
        // An exact comparison: the skipped elements set this flag and no other. The end mark
        // before it shows that they were still read to their full length.
        EXPECT_EQ(archive.GetLoadFlags(), CIsoArchive::LoadOtherFields);
    }
    // Two elements were stored; the loose stroke is dropped and the cluster remains.
    ASSERT_EQ(loaded.GetCount(), 1);
    auto* loadedCluster = dynamic_cast<CCluster*>(loaded.GetHead());
    ASSERT_NE(loadedCluster, nullptr);
    // Of the three stored children the nested list is left out and the two strokes are kept.
    EXPECT_EQ(loadedCluster->GetCount(), 2);
    for (CObject* child : *loadedCluster)
        EXPECT_NE(dynamic_cast<CStroke*>(child), nullptr);
    DeleteChildren(loaded);
    DeleteChildren(top);
}
