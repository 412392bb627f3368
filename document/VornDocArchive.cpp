// The document's files: the DOC and GUIDE records, the open operation and the save of
// document files.
#include "document/AppServices.h"
#include "document/IsoArchive.h"
#include "document/PdfWriter.h"
#include "document/ScopedCurrentDocument.h"
#include "document/VornDoc.h"
#include "imagelib/Image.h"
#include "model/FontTable.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"
#include "platform/FileException.h"
#include "platform/MessageBox.h"
#include "platform/PosixFile.h"
#include "platform/ReplacingFile.h"
#include "platform/SchemeColors.h"
#include "platform/WaitCursor.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <new>
#include <optional>
#include <string>
#include <string_view>

namespace {

// A document's title: its file name without directory and extension.
CString TitleOf(const char* path) {
    // Only the last extension is dropped: "work/plan.v2.qvx" gives the title "plan.v2".
    return CString(std::filesystem::path(path).stem().string());
}

constexpr char kNoHeapMemory[] = "No heap memory !";

// Puts the name in by plain text replacement, not by a printf call, so percent signs inside a file
// name are copied as they are.
std::string WithName(std::string_view format, const char* name) {
    std::string text(format);
    // Only the first "%s" is replaced. A format without one comes back unchanged, and a null name
    // counts as an empty string.
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name ? name : "");
    return text;
}

// The last four characters are ".PDF", in any case.
bool IsPdfPath(std::string_view path) {
    if (path.size() < 4)
        return false;
    // The length test above keeps this subtraction from wrapping below zero. A path that is just
    // ".pdf" passes as well.
    const std::string_view extension = path.substr(path.size() - 4);
    const char pdf[] = ".pdf";
    for (std::size_t i = 0; i < 4; ++i) {
        const char c = extension[i];
        // Folds A to Z by hand, so the result does not depend on the locale: ".Pdf" and ".PDF"
        // both match.
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != pdf[i])
            return false;
    }
    return true;
}

const char* ReadErrorText(const CArchiveException& error) {
    switch (error.GetCause()) {
    case CArchiveException::endOfFile:
        return "Unexpected end-of-file occurs";
    case CArchiveException::corrupt:
        return "File corrupted !";
    default:
        return "Unclassified error when reading file";
    }
}

// The question asked about a file whose schemas differ from the reader's.
std::string SchemaDifferenceText(WORD flags, const char* name) {
    // This flag outranks the other two. With it set, their details are left out; without it, the
    // sentences for extra and missing fields can both be appended.
    if (flags & CIsoArchive::LoadOtherFields)
        return WithName("%s is not a correct .QVX file.\nSome objects could be loaded illegally.",
                        name);
    std::string text = WithName("%s is .QVX file of different version.\n", name);
    if (flags & CIsoArchive::LoadExtraFields)
        text += "Some objects contain unknown additional information.\n";
    if (flags & CIsoArchive::LoadMissingFields)
        text += "Some objects don't contain all information;\n  default values supposed.\n";
    return text;
}

void ReportSaveFailure(const char* path, const std::string& reason) {
    ShowMessageBox(WithName("Could not save %s:\n", path) + reason, MB_OK | MB_ICONSTOP);
}

// The values are handed over by position. The order here (height before width, top, bottom, left,
// right, footer before header) is not the file order used in XferPageSetup, so do not copy one
// list into the other.
PageSettingsRead SettingsOf(const PageSetup& setup) {
    return {setup.colorScheme, setup.height, setup.width,      setup.top,
            setup.bottom,      setup.left,   setup.right,      setup.footer,
            setup.header,      setup.gutter, setup.lineSpacing};
}

} // namespace

// --- Records --------------------------------------------------------------------------------

void CVornDoc::SerializeIso(CIsoArchive& archive) {
    // The same code reads and writes: the archive's mode decides the direction of each Xfer call.
    // The order of the calls is therefore the layout of the record, and moving one changes the
    // format for both directions. A save runs through here twice, once per pass.
    if (archive.IsPdf()) {
        // Only the second pass draws; the first has nothing to note for a PDF file.
        if (CPdfWriter* writer = archive.GetPdfWriter();
            writer && archive.GetMode() == CIsoArchive::modeStore2)
            DrawPdfPages(archive, *writer);
        return;
    }
    const bool loading = archive.IsLoading() != FALSE;
    archive.BeginObject(ArchiveClass::Doc, "DOC");
    archive.XferByte(m_penWidth).XferLong(m_penColor);
    XferPageSetup(archive);
    XferDefaultFont(archive);
    // The flag itself is not transferred here, so reader and writer must already agree on it;
    // otherwise the reader would take the root list for transfer state, or the reverse.
    if (m_transferFlag)
        XferTransferState(archive);
    if (loading)
        MakeCurrent(); // every list change and page snap of the load refers to this page
    m_rootList.SerializeIso(archive);
    if (loading)
        ClearBackground(); // a file of an older writer holds none: the page shows none
    m_background->SerializeIso(archive);
    // Runs after the font number of this record has been given to the archive's font table by
    // XferDefaultFont, since it asks the table for that default.
    if (loading)
        AdoptLoadedDefaultFont();
    archive.EndObject();
    if (!loading)
        return;
    // A document read from a file gets this call from ReadDocument instead, after the user has
    // accepted any schema differences.
    if (m_transferFlag)
        InitForViews();
    // For a file too: the pen width and colour just read reach the ink-stroke tool.
    FixUpAfterLoad();
}

std::int32_t CVornDoc::GetPdfPageCount() {
    // The bands from 0 down that the content reaches, at least one; the background picture
    // is not drawn.
    const LRect extent = GetExtent(TRUE);
    // Widened to 64 bits because the rounding below adds almost a whole page to the extent, which
    // could overflow 32 bits.
    const std::int64_t pageHeight = PageMetrics.height;
    // Empty content, content that ends at or above 0 and an unusable page height all give one
    // page; the height test also prevents a division by zero.
    if (extent == EmptyLRect || pageHeight <= 0 || extent.bottom <= 0)
        return 1;
    // Rounds up to whole pages. With a page height of 1000, a bottom of 2000 gives 2999 / 1000 = 2
    // pages and a bottom of 2001 gives 3000 / 1000 = 3.
    const std::int64_t pages = (std::int64_t{extent.bottom} + pageHeight - 1) / pageHeight;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(pages, 1, INT32_MAX));
}

void CVornDoc::DrawPdfPages(CIsoArchive& archive, CPdfWriter& writer) {
    const std::int32_t pages = GetPdfPageCount();
    for (std::int32_t page = 0; page < pages; ++page) {
        writer.BeginPage(page, 1);
        // The whole root list is sent again for each page. Nothing here picks objects by page, so
        // the page set by BeginPage is what tells the passes apart.
        m_rootList.SerializeIso(archive);
    }
}

void CVornDoc::XferPageSetup(CIsoArchive& archive) {
    // Works on a copy. When storing it carries the current values out; when loading it collects
    // the file's values, so that a refused setup leaves m_pageSetup as it was.
    PageSetup read = m_pageSetup;
    archive.XferWord(read.colorScheme)
        .XferWord(read.height)
        .XferWord(read.width)
        .XferWord(read.left)
        .XferWord(read.top)
        .XferWord(read.right)
        .XferWord(read.bottom)
        .XferWord(read.header)
        .XferWord(read.footer)
        .XferWord(read.gutter)
        .XferWord(read.lineSpacing)
        .XferWord(read.halfLine);
    if (!archive.IsLoading())
        return;
    // The rule of the profile's page settings; the half line is the stored one.
    const std::optional<PageSetup> accepted = AcceptPageSettings(SettingsOf(read), read);
    if (!accepted) {
        TRACE("CVornDoc: the stored page setup (%d x %d, line spacing %d) is refused; the "
              "document keeps its own\n",
              read.width, read.height, read.lineSpacing);
        return;
    }
    m_pageSetup = *accepted;
}

// The number -1 stands for no default font. The first storing pass transfers -1 too; the real
// number is looked up only in the second.
void CVornDoc::XferDefaultFont(CIsoArchive& archive) {
    CDocFontHandler& fonts = archive.GetFontTable();
    std::int16_t number = -1;
    if (archive.GetMode() == CIsoArchive::modeStore2) {
        // RefDefaultFont takes a reference. Only the number is wanted here, so the reference is
        // given back at once and the count ends where it began.
        const int held = fonts.RefDefaultFont();
        number = static_cast<std::int16_t>(held);
        if (held >= 0)
            fonts.Release(held);
    }
    archive.XferWord(number);
    // The number read belongs to the archive's own numbering, so ArchiveFontNumber translates it
    // before the table sees it. For -1 the table keeps its default.
    if (archive.IsLoading() && number != -1)
        fonts.SetDefaultFont(archive.ArchiveFontNumber(number));
}

void CVornDoc::XferTransferState(CIsoArchive& archive) {
    std::int16_t* const tools[] = {&m_tool, &m_previousTool, &m_lastDrawingTool,
                                   &m_placementSave.tool};
    // Codes pass through local copies, so an unusable one can be turned down after reading without
    // having overwritten the member. XferByte takes them by value or fills them, depending on the
    // direction.
    std::int16_t codes[std::size(tools)];
    for (std::size_t i = 0; i < std::size(tools); ++i) {
        codes[i] = *tools[i];
        archive.XferByte(codes[i]);
    }
    archive.XferByte(m_immediateRecognition).XferByte(m_remoteWriting);
    // The view origin is held as a size but transferred as a point. It is converted here and put
    // back below when loading.
    LPoint origin{m_viewOrigin.cx, m_viewOrigin.cy};
    archive.XferPoint(origin).XferWord(m_rulersShown).XferWord(m_viewFlags);
    SerializeGuide(archive, m_activeGuide);
    SerializeGuide(archive, m_savedGuide);
    m_caret.SerializeIso(archive);
    m_textManager.SerializeIso(archive);
    archive.XferLong(m_windowAspect).XferWord(m_backgroundThroughDocument);
    if (!archive.IsLoading())
        return;
    m_viewOrigin = LSize{origin.x, origin.y};
    for (std::size_t i = 0; i < std::size(tools); ++i) {
        // The four codes are judged one by one: if just the second is no tool code, m_previousTool
        // keeps its value and the other three are taken over.
        if (IsToolCode(codes[i])) {
            *tools[i] = codes[i];
            continue;
        }
        TRACE("CVornDoc: the transferred tool code %d is no tool; the document keeps %d\n",
              codes[i], *tools[i]);
    }
}

// Used for both the active and the saved guide; they follow each other in the stream, told apart
// by their order alone.
void CVornDoc::SerializeGuide(CObjectArchive& archive, WritingGuide& guide) {
    archive.BeginObject(ArchiveClass::Guide, "GUIDE");
    archive.XferLong(guide.xOrigin)
        .XferLong(guide.yOrigin)
        .XferWord(guide.boxWidth)
        .XferWord(guide.boxHeight)
        .XferWord(guide.baseX)
        .XferWord(guide.baseY)
        .XferWord(guide.boxesAcross)
        .XferWord(guide.boxesDown)
        .XferWord(guide.middleHeight);
    archive.EndObject();
}

void CVornDoc::ClearBackground() {
    if (CDIB* picture = m_background->GetPicture()) {
        // The picture object stays and is emptied, and its file name goes too, so that the page
        // does not keep naming a picture it no longer holds.
        picture->Clear();
        picture->SetFileName({});
    }
    if (CSound* sound = m_background->GetSound())
        sound->Clear();
}

void CVornDoc::AdoptLoadedDefaultFont() {
    // The default is adopted only while this document's table is the current FontTable; otherwise
    // m_defaultFont and its reference stay as they are.
    if (!m_fontTable || m_fontTable != FontTable)
        return;
    // The new reference is taken before the old one is released. If both are the same font, its
    // count goes from 1 to 2 and back to 1 instead of touching 0 in between.
    const int adopted = m_fontTable->RefDefaultFont();
    if (m_defaultFont >= 0)
        m_fontTable->Release(m_defaultFont);
    m_defaultFont = adopted;
}

// --- Opening --------------------------------------------------------------------------------

BOOL CVornDoc::OnOpenDocument(const char* path) {
    // No path is given to the file here; the name travels to the archive's Open.
    CPosixFile file;
    return ReadDocument(file, path);
}

BOOL CVornDoc::ReadDocument(CFile& file, const char* name) {
    std::optional<CWaitCursor> wait(std::in_place); // off before any question or report
    CIsoArchive archive(file, this);
    // The old contents go before the new file is tried, so a failed open leaves an empty document,
    // not the previous one.
    DeleteContents();
    WORD flags = 0;
    // Cleared only after Close has returned, so whichever handler below runs, the clean-up after
    // the try block sees a failure.
    bool failed = true;
    try {
        if (!archive.Open(CIsoArchive::modeLoad, name))
            return FALSE; // reported by the archive; the document is empty
        SerializeIso(archive);
        // A read can run through without an exception and still have stopped in the wrong place.
        // The missing mark turns that into a corrupt file.
        if (!archive.CheckEndMark())
            CArchiveException::Throw(CArchiveException::corrupt, "no end mark");
        flags = archive.GetLoadFlags();
        archive.Close();
        failed = false;
    } catch (const CArchiveException& error) {
        wait.reset();
        TRACE("CVornDoc: %s: %s\n", name, error.what());
        ShowMessageBox(ReadErrorText(error), MB_OK | MB_ICONSTOP);
    } catch (const CFileException& error) {
        wait.reset();
        ReportSaveLoadException(name, error, FALSE);
    } catch (const std::bad_alloc&) {
        wait.reset();
        ShowMessageBox(kNoHeapMemory, MB_OK | MB_ICONSTOP);
    }
    wait.reset();
    if (failed) {
        // Objects read before the error are already in the document and must not stay there.
        DeleteContents();
        return FALSE;
    }
    // The question is asked only while the File Open dialog is running. On other ways of opening,
    // schema differences are accepted without a word. Cancel empties the document like a failed
    // read.
    if (flags && AppServices().IsFileOpenDialogRunning() &&
        ShowMessageBox(SchemaDifferenceText(flags, name), MB_OKCANCEL | MB_ICONEXCLAMATION) ==
            IDCANCEL) {
        DeleteContents();
        return FALSE;
    }
    MarkJournaled(&m_rootList);
    InitForViews();
    // Comes last, so that nothing done while loading or preparing the views leaves the fresh
    // document marked as modified.
    SetModifiedFlag(FALSE);
    return TRUE;
}

void CVornDoc::ReportSaveLoadException(const std::string& path, const CFileException& error,
                                       BOOL saving) {
    const char* format = saving ? "Could not save %s:\n" : "Could not open %s:\n";
    ShowMessageBox(WithName(format, path.c_str()) + error.GetReason(), MB_OK | MB_ICONSTOP);
}

// --- Saving ---------------------------------------------------------------------------------

BOOL CVornDoc::OnSaveDocument(const char* path) {
    const bool pdf = IsPdfPath(path);
    std::optional<CWaitCursor> wait(std::in_place); // off before a report
    // Keeps this document the current one until the function returns, for both storing passes.
    ScopedCurrentDocument current(this);
    try {
        CReplacingFile file(path);
        WriteDocument(file, path, pdf);
        // Reached only once WriteDocument has finished and closed its archive; an exception while
        // writing skips the commit.
        file.Commit();
    } catch (const CFileException& error) {
        wait.reset();
        ReportSaveLoadException(path, error, TRUE);
        return FALSE;
    } catch (const CArchiveException& error) {
        wait.reset();
        TRACE("CVornDoc: %s: %s\n", path, error.what());
        ReportSaveFailure(path, "A part of the document is too large for a document file.");
        return FALSE;
    } catch (const std::bad_alloc&) {
        wait.reset();
        ReportSaveFailure(path, kNoHeapMemory);
        return FALSE;
    }
    if (!pdf)
        SetModifiedFlag(FALSE); // an export leaves the document as modified as it was
    SetTitle(TitleOf(path));
    return TRUE;
}

void CVornDoc::SetPathName(const CString& path, bool addToRecent) {
    if (IsPdfPath(path.c_str())) {
        // An export, as Save As under a PDF name is: the document stays the file it was, so
        // that Save and the question on closing never write the document as another export.
        TRACE("CVornDoc: %s is an export; the document keeps its path\n", path.c_str());
        return;
    }
    CDocument::SetPathName(path, addToRecent);
    // Set after the base call, so the title without extension is the one that stays.
    SetTitle(TitleOf(path.c_str()));
}

void CVornDoc::WriteDocument(CFile& file, const char* name, bool pdf) {
    CIsoArchive archive(file, this);
    // The mode is chosen before Open and the first pass. The second value is where the scheme's
    // colours begin: scheme 2 starts at 2 * kSchemeElementCount. ClampScheme comes first, so a
    // stray scheme number is not multiplied as it stands.
    if (pdf)
        archive.SetPdfMode(TRUE, ClampScheme(m_pageSetup.colorScheme) * kSchemeElementCount);
    if (!archive.Open(CIsoArchive::modeStore1, name))
        throw std::bad_alloc(); // the file is open: only the buffer can fail
    // First of two passes over the same content. Both must visit the same objects in the same
    // order, so do not change the document between them.
    SerializeIso(archive);
    // Opens the same archive again for the second pass, with no name since the file is already
    // there.
    archive.Open(CIsoArchive::modeStore2, nullptr);
    SerializeIso(archive);
    // ReadDocument refuses a document file without this mark. A PDF file is not read back by it
    // and gets none.
    if (!pdf)
        archive.WriteEndMark();
    archive.Close(); // here, so that an error of the last flush is not lost
}
