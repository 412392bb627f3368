/*
 * Builds seed archives for fuzzing and loads arbitrary input back, checking that a load leaves
 * nothing behind. An input is one selector byte followed by an archive: the New... builders make
 * the objects, StoreArchive serializes them, and WithSelector adds the byte. LoadArchiveFuzzInput
 * uses that byte to pick a document or a single top record and reports how the load ended. The
 * result's consistent member turns false when objects, font table entries or the clipboard flag
 * are left over. FontTable and ClipArchiveFlag are globals, so they are set for a run and put back
 * afterwards.
 */
#include "tests/support/ArchiveFuzzInput.h"

#include "document/ArchiveDocument.h"
#include "document/IsoArchive.h"
#include "document/VornDoc.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "imagelib/Sound.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/DocFontHandler.h"
#include "model/Ellipse.h"
#include "model/FontTable.h"
#include "model/InkCodecTables.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/Rectangle.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/FakeFontBackEnd.h"
#include "platform/FileException.h"
#include "platform/LogFont.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "tests/model/FakeDocument.h"

#include <algorithm>

namespace {

// Sets the global ClipArchiveFlag for one scope and restores the earlier value on the way out,
// also when an exception leaves the scope. Copying is deleted because a second destructor would
// write the old value again at the wrong time.
class ScopedClipFlag {
public:
    explicit ScopedClipFlag(bool on) : m_previous(ClipArchiveFlag) { ClipArchiveFlag = on ? 1 : 0; }
    ~ScopedClipFlag() { ClipArchiveFlag = m_previous; }
    ScopedClipFlag(const ScopedClipFlag&) = delete;
    ScopedClipFlag& operator=(const ScopedClipFlag&) = delete;

private:
    std::int16_t m_previous;
};

// Empties a loaded tree the way its owner must: plain lists do not delete their children.
void DeleteChildren(CRectObList& list) {
    while (list.GetCount() > 0) {
        // The child leaves the list before it is deleted, so the count falls on each pass and the
        // list never holds a dead pointer. A child that is itself a list is emptied first, which
        // makes the recursion as deep as the nesting.
        CObject* child = JournalRemoveHead(list);
        if (CRectObList* childList = CRectObList::AsList(child))
            DeleteChildren(*childList);
        DeleteWithUndo(child);
    }
}

// Puts in front the byte that LoadArchiveFuzzInput takes off again as input[0]. Selector 0 sets no
// bit and so means a plain object list loaded with the clipboard flag off.
std::vector<BYTE> WithSelector(BYTE selector, std::vector<BYTE> archive) {
    archive.insert(archive.begin(), selector);
    return archive;
}

// The document of a peer's transfer: names in its pictures are never opened.
class CTransferArchiveDocument final : public CArchiveDocument {
public:
    BOOL GetTransferFlag() const override { return TRUE; }
    void ReportSaveLoadException(const std::string&, const CFileException&, BOOL) override {}
};

// A picture of 300 bytes and a sound of 40.
void FillMedia(CDIB& dib, CSound& sound) {
    dib.SetFileName("photo.bmp");
    std::vector<BYTE> picture(300);
    // The cast keeps the low eight bits, so the pattern wraps: index 36 gives 252 and index 37
    // gives 259 - 256 = 3.
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<BYTE>(i * 7);
    dib.SetMemoryCopy(picture);
    sound.SetFileName("voice.wav");
    sound.SetData(std::vector<BYTE>(40, 0x80), 40);
}

LOGFONT FuzzDefaultFont() {
    LOGFONT font;
    font.lfHeight = -333;
    font.lfWeight = 400;
    font.SetFaceName("Courier New");
    return font;
}

// Opens a loading archive on file, reads the records with read and checks the end mark; an
// archive or file error becomes the result.
template <class Read>
ArchiveFuzzResult LoadThroughArchive(CMemFile& file, CArchiveDocument* document, Read read) {
    try {
        CIsoArchive archive(file, document);
        // A failed Open is reported apart from errors met later, because nothing has been read
        // into the objects yet. The results here all say consistent; checking for leftovers is the
        // caller's part.
        if (!archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName))
            return {ArchiveFuzzResult::notArchive, "not an archive", true};
        read(archive);
        // A missing end mark is thrown inside the try, so the handler just below turns it into
        // archiveError like any error from read.
        if (!archive.CheckEndMark())
            CArchiveException::Throw(CArchiveException::corrupt, "no end mark");
    } catch (const CArchiveException& error) {
        return {ArchiveFuzzResult::archiveError, error.what(), true};
    } catch (const CFileException& error) {
        return {ArchiveFuzzResult::fileError, error.what(), true};
    }
    return {ArchiveFuzzResult::loaded, {}, true};
}

// A document file opened as the File Open command does, or a transfer loaded into a peer's
// copy as the network part does; after an error the document must be empty.
ArchiveFuzzResult LoadDocument(CMemFile& file, bool transfer) {
    CVornDoc document;
    document.m_bAutoDelete = FALSE;
    ArchiveFuzzResult result{ArchiveFuzzResult::loaded, {}, true};
    if (!transfer) {
        CRecordingMessageBox boxes;
        // A refusal on this path counts as archiveError whatever its cause, with the first message
        // box as its detail.
        if (!document.ReadDocument(file, CIsoArchive::MemoryFileName))
            result = {ArchiveFuzzResult::archiveError,
                      boxes.Boxes().empty() ? "refused" : boxes.Boxes().front().text, true};
    } else {
        document.m_transferFlag = 1;
        result = LoadThroughArchive(file, &document,
                                    [&](CIsoArchive& archive) { document.SerializeIso(archive); });
        // The flag is cleared before the contents are deleted, so DeleteContents runs on an
        // ordinary document after a load of either kind.
        document.m_transferFlag = 0;
        if (result.outcome != ArchiveFuzzResult::loaded)
            document.DeleteContents();
    }
    // In the transfer branch this function has just emptied the document itself; after a refused
    // ReadDocument nothing here has, so objects found now were left by ReadDocument.
    if (result.outcome != ArchiveFuzzResult::loaded && document.GetRootList().GetCount() > 0) {
        result.consistent = false;
        result.detail += "; objects left after the error";
    }
    document.DeleteContents();
    return result;
}

} // namespace

// Calls records twice on the same archive, once for each store mode, so the callback must produce
// the same records both times and must not change what it stores. The end mark follows the second
// pass, and the archive is closed before the bytes are copied out of the memory file.
std::vector<BYTE> StoreArchive(const std::function<void(CIsoArchive&)>& records,
                               CArchiveDocument* document) {
    CMemFile file;
    CIsoArchive archive(file, document);
    archive.Open(CIsoArchive::modeStore1, CIsoArchive::MemoryFileName);
    records(archive);
    archive.Open(CIsoArchive::modeStore2, nullptr);
    records(archive);
    archive.WriteEndMark();
    archive.Close();
    const auto data = file.Data();
    return {data.begin(), data.end()};
}

std::vector<BYTE> StoreListArchive(CRectObList& list, bool clipboard) {
    // The flag has to hold through both store passes, so it is set around the whole StoreArchive
    // call. Loading needs the same setting, which the kFuzzClipboard bit carries.
    ScopedClipFlag flag(clipboard);
    return StoreArchive([&](CIsoArchive& archive) { list.SerializeIso(archive); });
}

// Serves both directions: StoreMediaArchive passes a storing archive and LoadTopRecord a loading
// one. The order of the calls is therefore the record's layout, and a change here alters what is
// written and what is expected alike.
void XferMediaRecord(CIsoArchive& archive, CDIB& dib, CSound& sound) {
    archive.BeginObject(kMediaRecord, "MEDIA");
    archive.XferDib(dib);
    archive.XferSound(sound);
    archive.EndObject();
}

std::vector<BYTE> StoreMediaArchive(CDIB& dib, CSound& sound) {
    return StoreArchive([&](CIsoArchive& archive) { XferMediaRecord(archive, dib, sound); });
}

void EnsureInkCodecTables() {
    if (!GetInkCodeTables())
        LoadInkCodecTables();
}

// Sends the points through the codec and back, so the stroke has been compressed once before it is
// used. Width and colour are set before that, and the tables must be loaded first. The caller
// takes ownership.
CStroke* NewCompressedStroke(std::span<const LPoint> points, std::int16_t penWidth,
                             COLORREF color) {
    EnsureInkCodecTables();
    auto* stroke = new CStroke;
    stroke->AddPoints(points);
    stroke->SetPenWidth(penWidth);
    stroke->SetColor(color);
    stroke->Compress(FALSE);
    stroke->Decompress(FALSE);
    return stroke;
}

CCluster* NewInkCluster(LPoint origin, int count, int points) {
    auto* cluster = new CCluster;
    std::vector<LPoint> line;
    for (int s = 0; s < count; ++s) {
        line.clear();
        // For s = 1 and i = 4 the point lies at x + 150 + 36 and y + (148 + 11) % 120 = y + 39.
        // The remainder keeps the line within 120 units of height however many points there are.
        for (int i = 0; i < points; ++i) // a wavy line, as handwriting is
            line.push_back({origin.x + s * 150 + i * 9, origin.y + (i * 37 + s * 11) % 120});
        cluster->AddStroke(NewCompressedStroke(line, static_cast<std::int16_t>(1 + s % 4),
                                               RGB(BYTE(s * 40), 0, BYTE(255 - s))));
    }
    return cluster;
}

// Builds a block of one typed word and one ink word, both handed to the block, which the caller
// then owns. The order matters: the font and text come before the layout, and the space width is
// read after it.
CAbzatz* NewTextBlock(LPoint origin) {
    auto* block = new CAbzatz;
    auto* text = new CLogos;
    LOGFONT font;
    font.lfHeight = -400;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.SetFaceName("Arial");
    text->SetLogFont(font);
    text->SetText("Tandrel");
    text->SetTextColor(RGB(0, 0, 200));
    // A box of one unit with its bottom at origin.y gives RecalcLayout a position to start from.
    text->GetBoundsRect() = LRect(origin.x, origin.y - 1, origin.x + 1, origin.y);
    text->SetBaseLineOffset(1);
    text->RecalcLayout(nullptr, 0, 0);
    text->SetLeadingSpace(text->GetSpaceWidth());
    auto* ink = new CLogos;
    const LPoint points[] = {{origin.x + 2000, origin.y - 150},
                             {origin.x + 2100, origin.y - 10},
                             {origin.x + 2250, origin.y - 130}};
    ink->AddStroke(NewCompressedStroke(points, 2, RGB(0, 0, 255)));
    ink->SetBaseLineOffset(120);
    ink->SetXHeight(60);
    JournalAddTail(text, *block);
    JournalAddTail(ink, *block);
    // The cast narrows to 16 bits, so origin.x - 200 must fit there; the seeds pass 1000, which
    // gives 800.
    block->SetIndentsUnsnapped(static_cast<std::int16_t>(origin.x - 200), 7000);
    block->SetLinePitch(2);
    block->SetAlignmentWord(CAbzatz::AlignCentre);
    block->SetInkWordGap(40);
    block->SetLeadingSpace(500);
    block->RecalcBounds();
    // This copies the bounds, so it has to follow RecalcBounds.
    block->SetFrameRect(block->GetBoundsRect()); // as placing it would
    return block;
}

CDiagram* NewFullDrawing(LPoint origin) {
    auto* drawing = new CDiagram;
    const auto at = [&](std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        return LRect(origin.x + l, origin.y + t, origin.x + r, origin.y + b);
    };
    JournalAddTail(NewInkCluster({origin.x + 10, origin.y + 10}, 2, 4), *drawing);
    JournalAddTail(NewShape<CRectangle>(at(0, 0, 900, 600), 3, RGB(255, 0, 0)), *drawing);
    JournalAddTail(NewShape<CEllipse>(at(100, 700, 800, 1000), 300, RGB(0, 9, 0)), *drawing);
    auto* line = NewShape<CLine>(at(0, 1100, 1000, 1400), 2, RGB(0, 0, 7));
    // The rectangle above is 1000 wide and 300 high, so these two points are opposite corners
    // counted from its own top left, not from origin.
    line->SetPoints({0, 300}, {1000, 0});
    JournalAddTail(line, *drawing);
    auto* image = NewShape<CImage>(at(1000, 0, 1600, 400), 1, 0);
    FillMedia(*image->GetPicture(), *image->GetSound());
    JournalAddTail(image, *drawing);
    drawing->SetLeadingSpace(250);
    drawing->RecalcBounds();
    return drawing;
}

// Finds by bisection the longest prefix of a widely scattered line that Compress still accepts. It
// takes for granted that one point succeeds, that all 3000 fail, and that a longer prefix never
// succeeds where a shorter one failed.
std::vector<LPoint> PointsAtTheEncodersMaximum() {
    EnsureInkCodecTables();
    std::vector<LPoint> points{{0, 0}};
    // The factors scatter the coordinates over -30000 to 29999: i = 1 gives (-22081, 14729). The
    // largest product, 2999 * 104729, is about 314 million and still fits in a 32-bit int.
    for (int i = 1; i < 3000; ++i)
        points.push_back({(i * 7919) % 60000 - 30000, (i * 104729) % 60000 - 30000});
    std::size_t whole = 1;
    std::size_t cut = points.size();
    while (cut - whole > 1) { // Compress succeeds for whole points, fails for cut
        // The first probe takes (1 + 3000) / 2 = 1500 points; if it succeeds, the next takes 2250.
        // The loop stops when whole and cut are neighbours. Every try needs a new stroke, since
        // AddPoints would add to the points of the last one.
        const std::size_t middle = (whole + cut) / 2;
        CStroke probe;
        probe.AddPoints(std::span(points).first(middle));
        (probe.Compress(FALSE) ? whole : cut) = middle;
    }
    points.resize(whole);
    return points;
}

namespace {
std::vector<std::vector<BYTE>> WriteSeeds();
} // namespace

std::vector<std::vector<BYTE>> ArchiveFuzzSeeds() {
    // Words need a font table, and width tables a back-end that measures.
    CFakeFontBackEnd backEnd;
    ScopedFontBackEnd installed(backEnd);
    CDocFontHandler ownTable;
    CDocFontHandler* const previousTable = FontTable;
    if (!FontTable) {
        ownTable.SetDefaultLogFont(FuzzDefaultFont());
        FontTable = &ownTable;
    }
    std::vector<std::vector<BYTE>> seeds = WriteSeeds();
    // The objects made by WriteSeeds are gone by now and the seeds are plain bytes, so nothing
    // needs ownTable any more. The global must not keep its address after the return.
    FontTable = previousTable;
    return seeds;
}

namespace {

// Fills one list, stores it, empties it and fills it again, so each DeleteChildren must come
// before the next group is added. Every seed gets the selector that makes the loader repeat the
// conditions it was stored under.
std::vector<std::vector<BYTE>> WriteSeeds() {
    CFakeDocument document;
    CRectObList top;
    // These values go beyond 16 bits and put the bottom above the top. RecalcBounds is not called
    // before the first two seeds, so the serializer meets them as set here.
    top.SetFrameRect({-5, 70000, 0x7FFFFFFF, -40000});
    top.SetFlagsWord(CRectObList::FlagSelected | CRectObList::FlagTouched);
    auto* inner = new CRectObList;
    inner->SetFrameRect({1, 2, 3, 4});
    auto* nested = new CRectObList;
    JournalAddTail(nested, *inner);
    JournalAddTail(inner, top);
    JournalAddTail(new CRectObList, top);

    std::vector<std::vector<BYTE>> seeds;
    seeds.push_back(WithSelector(0, StoreListArchive(top, false)));
    seeds.push_back(WithSelector(kFuzzClipboard, StoreListArchive(top, true)));
    DeleteChildren(top);

    // Ink: clusters of strokes beside a plain list, one of them far out in the document.
    JournalAddTail(NewInkCluster({100, 200}, 3, 6), top);
    JournalAddTail(new CRectObList, top);
    // 0x7FFF0000 is 65535 below the largest signed 32-bit value, and this cluster adds at most 74
    // to y, so the sum does not overflow.
    JournalAddTail(NewInkCluster({-70000, 0x7FFF0000}, 1, 3), top);
    top.RecalcBounds();
    seeds.push_back(WithSelector(0, StoreListArchive(top, false)));
    seeds.push_back(WithSelector(kFuzzClipboard, StoreListArchive(top, true)));
    DeleteChildren(top);

    CDIB dib;
    CSound sound;
    FillMedia(dib, sound);
    seeds.push_back(WithSelector(kFuzzMedia, StoreMediaArchive(dib, sound)));

    // A picture with a sound as its own record, and drawings of every shape on the clipboard.
    CImage image;
    FillMedia(*image.GetPicture(), *image.GetSound());
    image.GetBoundsRect() = {0, 0, 640, 480};
    seeds.push_back(WithSelector(
        kFuzzImage, StoreArchive([&](CIsoArchive& archive) { image.SerializeIso(archive); })));
    JournalAddTail(NewTextBlock({1000, 1250}), top);
    JournalAddTail(NewFullDrawing({0, 2000}), top);
    JournalAddTail(NewFullDrawing({5000, 90000}), top);
    top.RecalcBounds();
    seeds.push_back(WithSelector(kFuzzClipboard, StoreListArchive(top, true)));
    DeleteChildren(top);

    // Documents: a file of ink on a page of its own, and the transfer form with the tools,
    // the view state and the guides.
    CVornDoc doc;
    doc.m_bAutoDelete = FALSE;
    JournalAddTail(NewInkCluster({300, 1200}, 2, 5), doc.GetRootList());
    doc.GetRootList().RecalcBounds();
    PageSetup page;
    page.lineSpacing = 600;
    page.halfLine = 300;
    doc.SetPageSetup(page);
    doc.m_penWidth = 5;
    doc.m_penColor = RGB(200, 0, 0);
    // Captures doc by reference, so each call stores the document as it stands then. It also
    // passes doc as the archive's document, as the loading side does for a transfer.
    const auto storeDocument = [&] {
        return StoreArchive([&](CIsoArchive& archive) { doc.SerializeIso(archive); }, &doc);
    };
    seeds.push_back(WithSelector(kFuzzDocument, storeDocument()));
    // Every kind, with a kept paper picture.
    JournalAddTail(NewFullDrawing({400, 3000}), doc.GetRootList());
    JournalAddTail(NewTextBlock({1000, 6750}), doc.GetRootList());
    doc.GetRootList().RecalcBounds();
    FillMedia(*doc.GetBackground().GetPicture(), *doc.GetBackground().GetSound());
    seeds.push_back(WithSelector(kFuzzDocument, storeDocument()));
    doc.m_tool = 9;
    doc.m_previousTool = 2;
    doc.m_viewOrigin = LSize{0, -40000};
    doc.m_viewFlags = 3;
    doc.m_activeGuide = {1000, 2000, 300, 400, 20, 350, 6, 2, 150};
    doc.m_windowAspect = 1500;
    // The transfer form is stored with the flag set, just as LoadDocument sets it before reading
    // such a seed. It is cleared again before the contents are deleted.
    doc.m_transferFlag = 1;
    seeds.push_back(WithSelector(kFuzzTransfer, storeDocument()));
    doc.m_transferFlag = 0;
    doc.DeleteContents();
    return seeds;
}

} // namespace

namespace {

// A top record that is not a document: an object list, a media record or an IMAGE record.
ArchiveFuzzResult LoadTopRecord(CMemFile& file, BYTE selector) {
    CRectObList list;
    CDIB dib;
    CSound sound;
    CImage image;
    // As a peer's: an IMAGE record then opens no file that the input names.
    CTransferArchiveDocument peer;
    CArchiveDocument* const owner = (selector & kFuzzImage) ? &peer : nullptr;
    ArchiveFuzzResult result{ArchiveFuzzResult::loaded, {}, true};
    {
        ScopedClipFlag flag((selector & kFuzzClipboard) != 0);
        // The image bit is tested before the media bit, so an input with both loads an image, in
        // step with the choice of owner above. With neither bit it loads a list.
        result = LoadThroughArchive(file, owner, [&](CIsoArchive& archive) {
            if (selector & kFuzzImage)
                image.SerializeIso(archive);
            else if (selector & kFuzzMedia)
                XferMediaRecord(archive, dib, sound);
            else
                list.SerializeIso(archive);
        });
        if (result.outcome != ArchiveFuzzResult::loaded) {
            DeleteChildren(list);
            dib.Clear();
            sound.Clear();
            // The list, dib and sound have just been emptied, so anything left means that clearing
            // failed. The image is not emptied here: its count must be zero from the failed load
            // itself.
            if (list.GetCount() > 0 || dib.HasHeldImage() || sound.HasData() ||
                image.GetCount() > 0) {
                result.consistent = false;
                result.detail += "; objects left after the error";
            }
        }
    }
    // After a good load this frees the tree, since the list would not delete its children; after
    // an error it finds the list already empty.
    DeleteChildren(list);
    // The scope above has ended, so the flag is back at its earlier value. The test counts on that
    // having been zero when the function was called.
    if (ClipArchiveFlag != 0) {
        result.consistent = false;
        result.detail += "; ClipArchiveFlag left set";
    }
    return result;
}

} // namespace

ArchiveFuzzResult LoadArchiveFuzzInput(std::span<const BYTE> input) {
    if (input.empty())
        return {ArchiveFuzzResult::notArchive, "no selector", true};
    EnsureInkCodecTables();
    const BYTE selector = input[0];
    const auto archiveBytes = input.subspan(1);
    CFakeDocument document;
    CRecordingMessageBox boxes;
    CMemFile file;
    if (!archiveBytes.empty())
        file.Write(archiveBytes.data(), archiveBytes.size());
    // Writing leaves the position at the end, and the archive has to read from the start. With a
    // selector alone the file stays empty and is still offered to the loader.
    file.SeekToBegin();

    // Words take their fonts from the shared table and lay out through a back-end that
    // measures: without the program's table, one of the input's own. Every reference a load
    // takes must be given back.
    CFakeFontBackEnd backEnd;
    ScopedFontBackEnd installed(backEnd);
    CDocFontHandler ownTable;
    CDocFontHandler* const table = FontTable ? FontTable : &ownTable;
    if (table == &ownTable)
        ownTable.SetDefaultLogFont(FuzzDefaultFont());
    const int tableFontsBefore = table->GetCount();
    CDocFontHandler* const previous = FontTable;
    FontTable = table;
    // Either document bit takes precedence over the image and media bits, and with both set the
    // transfer form wins. The loaded objects are locals of the called function, so their fonts
    // should be back in the table when it returns.
    ArchiveFuzzResult result = (selector & (kFuzzDocument | kFuzzTransfer))
                                   ? LoadDocument(file, (selector & kFuzzTransfer) != 0)
                                   : LoadTopRecord(file, selector);
    FontTable = previous;
    // The comparison goes through table, not FontTable, which already points to the earlier table
    // again. A load that adds two fonts and gives back one ends one above the start and is
    // reported.
    if (table->GetCount() != tableFontsBefore) {
        result.consistent = false;
        result.detail += "; font table counts changed";
    }
    return result;
}
