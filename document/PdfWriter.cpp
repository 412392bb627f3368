/*
 * Turns drawing calls into PDF operators for one page at a time and gathers them, with the objects
 * around them, in a text buffer that goes to the file in large pieces. The draw methods clip to
 * the open band and write into its content stream, so no object may start between BeginPage and
 * EndPage; pictures and fonts are just noted in tables and become objects when the page ends.
 * Object numbers and file offsets come from one counter and the running position, which has to
 * stay exact even while the hex filter writes past the buffer. The calls run WriteHeader, then
 * BeginPage and drawing per page, then Finish, which closes the last page by itself.
 */
#include "document/PdfWriter.h"

#include "document/AsciiHexFilter.h"
#include "imagelib/DIB.h"
#include "imagelib/Image.h"
#include "model/CurrentDocument.h"
#include "model/FontTable.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/MulDiv32.h"
#include "model/Shape.h"
#include "model/Stroke.h"
#include "model/StrokeDecoder.h"
#include "platform/Diagnostics.h"
#include "platform/FileException.h"
#include "platform/ImagingKit.h"
#include "platform/LogFont.h"
#include "platform/MessageBox.h"
#include "platform/SchemeColors.h"
#include "platform/WaitCursor.h"

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <system_error>
#include <unistd.h>

namespace {

constexpr char kAuthor[] = "Tandrel";
// Entries a page tree node may hold before EndPage closes it and opens a parent above it.
constexpr std::size_t kKidsPerNode = 6;
// 64 KiB; the buffer may run somewhat past this, because some appends do not check it and leave
// the flush to the next Put.
constexpr std::size_t kFlushSize = 1 << 16;

// Document units to PDF units: an arithmetic shift, so that the result rounds down.
constexpr std::int64_t Pdf(std::int64_t units) {
    // 17 gives 2, 7 gives 0 and -1 gives -1, so neighbouring coordinates keep an even grid across
    // zero, where a division would pull -7 to 7 all onto 0.
    return units >> 3;
}

// A temporary file of the writer's, removed on every way out.
class TemporaryFile {
public:
    TemporaryFile() {
        std::error_code error;
        std::string pattern = (std::filesystem::temp_directory_path(error) / "~XXXXXX").string();
        if (error)
            pattern = "/tmp/~XXXXXX";
        // mkstemp replaces the X characters inside the string and creates the file, so the name is
        // taken from then on; the descriptor is closed because the users of this class open the
        // file by its path.
        const int descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0)
            CFileException::ThrowErrno(pattern);
        ::close(descriptor);
        m_path = pattern;
    }
    ~TemporaryFile() {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    const std::string& Path() const { return m_path; }
    // Deletes the file now; a failure is a file error.
    void Remove() {
        // The path is given up before the unlink, so that the destructor does not try again when
        // this throws.
        const std::string path = std::move(m_path);
        m_path.clear();
        if (::unlink(path.c_str()) != 0 && errno != ENOENT)
            CFileException::ThrowErrno(path);
    }

private:
    std::string m_path;
};

bool StartsWith(std::string_view text, std::string_view start) {
    // substr clamps to the length of text, so a text shorter than start compares unequal instead
    // of reading past its end.
    return text.substr(0, start.size()) == start;
}

} // namespace

CPdfWriter::CPdfWriter(CFile& file, int paperIndex)
    : m_file(file), m_paperIndex(paperIndex), m_decoder(std::make_unique<CStrokeDecoder>()) {
    // Positions count from the start of the file, not from where the writer began, so bytes
    // already in front are included in every offset.
    m_base = m_file.GetPosition();
}

// Defined here because the header only declares CStrokeDecoder, and unique_ptr needs the complete
// type to delete it.
CPdfWriter::~CPdfWriter() = default;

// --- Output ---------------------------------------------------------------------------------

void CPdfWriter::Put(std::string_view text) {
    m_out.append(text);
    if (m_out.size() >= kFlushSize)
        FlushOut();
}

void CPdfWriter::PutNumber(std::int64_t value) {
    // A 64-bit number takes at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_out.append(digits, result.ptr);
}

void CPdfWriter::PutFixed2(double value) {
    char digits[32];
    // Two decimals with a point whatever the locale: 128 / 255 is written as 0.50. The callers
    // pass 0 to 1, which leaves the buffer ample.
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 2);
    m_out.append(digits, result.ptr);
}

void CPdfWriter::PutObjectStart(std::uint32_t object) {
    PutNumber(object);
    Put(" 0 obj");
}

void CPdfWriter::FlushOut() {
    if (m_out.empty())
        return;
    // Position is m_base plus the buffered size, so moving the size from one to the other leaves
    // it unchanged. If the write throws, neither has been touched yet.
    m_file.Write(m_out.data(), m_out.size());
    m_base += m_out.size();
    m_out.clear();
}

// --- File structure -------------------------------------------------------------------------

std::uint32_t CPdfWriter::NewObject() {
    const std::uint64_t position = Position();
    // The cross-reference table has ten digits an offset; a file beyond 32 bits is refused.
    if (position > std::numeric_limits<std::uint32_t>::max() ||
        m_counter == std::numeric_limits<std::uint32_t>::max())
        throw CFileException(CFileException::diskFull, EFBIG, {});
    ++m_counter;
    m_offsets.push_back(static_cast<std::uint32_t>(position));
    ASSERT(m_offsets.size() == m_counter);
    return m_counter;
}

void CPdfWriter::BeginStream() {
    Put("\nstream\n");
    // Taken after the line break that follows the keyword, since the stream's length counts from
    // there.
    m_streamStart = Position();
}

void CPdfWriter::EndStream() {
    // Measured before the keyword goes out. The length is known too late for the stream's
    // dictionary, which may already be in the file, so the callers write it as the object numbered
    // directly after the stream.
    m_streamLength = Position() - m_streamStart;
    Put("endstream");
    EndObject();
}

void CPdfWriter::EndObject() {
    Put("\nendobj\n\n");
}

// Has to run before the first page: the version line must open the PDF, and the information object
// gets number 1 by being the first to ask for one.
void CPdfWriter::WriteHeader() {
    Put("%PDF-1.0\n");
    PutObjectStart(NewObject());
    Put("\n<<\n/Author (");
    Put(kAuthor);
    Put(")\n/Producer (Vorn)\n>>");
    EndObject();
}

void CPdfWriter::BeginPage(std::int32_t n, int mode) {
    EndPage();
    const std::int64_t height = PageMetrics.height;
    m_pageWidth = PageMetrics.width;
    // Widened before multiplying, so a long document does not overflow 32 bits. With a height of
    // 8000, page 1 spans 8000 to 16000.
    m_bandTop = std::int64_t{n} * height;
    m_bandBottom = (std::int64_t{n} + 1) * height;

    m_contentObject = NewObject();
    PutObjectStart(m_contentObject);
    Put(" %Page Contents\n<</Length ");
    // Promises the length under the next object number. EndPage keeps the promise because drawing
    // allocates no objects.
    PutNumber(std::int64_t{m_contentObject} + 1);
    Put(" 0 R >>");
    BeginStream();

    // A content stream starts with fresh graphics state: black is the PDF default, so colour 0
    // needs no operator, while -1 matches no pen width and makes the first stroke write one.
    m_strokeWidth = -1;
    m_strokeColor = 0;
    m_fillColor = 0;
    if (mode != 1)
        return;
    // Maps a y measured down from the band's top to bandBottom / 8 - y. With a height of 8000, y
    // 100 on page 1 lands at 2000 - 100 = 1900, inside the MediaBox of 1000 to 2000 that EndPage
    // writes.
    Put("1 0 0 -1 0 ");
    PutNumber(Pdf(m_bandBottom));
    Put(" cm ");
    SetFillColor(SchemeColor(m_paperIndex / kSchemeElementCount, kSchemePaper));
    Put("0 0 ");
    PutNumber(Pdf(m_pageWidth));
    Put(" ");
    // The paper reaches down by the whole band bottom, not just one page height; on later pages
    // the surplus lies outside the MediaBox and is cut off.
    PutNumber(Pdf(m_bandBottom));
    Put(" re f 1 j\n");
}

void CPdfWriter::EndPage() {
    if (m_contentObject == 0)
        return;
    EndStream();
    ++m_pagesWritten;

    // Must be the first object after the stream, since the content dictionary already points to
    // this number.
    PutObjectStart(NewObject());
    Put("\n");
    PutNumber(static_cast<std::int64_t>(m_streamLength));
    Put(" %Stream length");
    EndObject();

    // The page tree grows as a chain. The first node takes six pages; when the seventh ends, that
    // node is written and becomes the first kid of a new one, which then has room for five pages,
    // and so on. The node still open at Finish is the root.
    if (m_openNode == 0) {
        m_openNode = NewObject(); // its offset is set when the node is written
    } else if (m_kids.size() >= kKidsPerNode) {
        const std::uint32_t full = m_openNode;
        // The parent does not exist yet, but WritePagesNode allocates nothing, so the NewObject on
        // the next line returns exactly this number.
        WritePagesNode(full, m_counter + 1);
        m_openNode = NewObject();
        m_kids.push_back(full);
    }

    // Images and fonts come before the page object, because its resources name their object
    // numbers, which are 0 until they are written.
    WriteImages();
    WriteFonts();

    const std::uint32_t page = NewObject();
    PutObjectStart(page);
    Put("\n<<\n/Type /Page\n/Parent ");
    PutNumber(m_openNode);
    Put(" 0 R\n");
    WriteResources();
    Put("/MediaBox [0 ");
    PutNumber(Pdf(m_bandTop));
    Put(" ");
    PutNumber(Pdf(m_pageWidth));
    Put(" ");
    PutNumber(Pdf(m_bandBottom));
    Put("]\n/Contents ");
    PutNumber(m_contentObject);
    Put(" 0 R\n>>");
    EndObject();

    m_kids.push_back(page);
    // Zero means no page is open: a second EndPage then does nothing, and ClipToPage turns every
    // drawing away.
    m_contentObject = 0;
    m_pageImages.clear();
    m_pageFonts.clear();
}

void CPdfWriter::WritePagesNode(std::uint32_t node, std::uint32_t parent) {
    if (m_kids.empty())
        return;
    // Replaces the offset recorded when the number was reserved. Both callers go on to NewObject,
    // which refuses a position beyond 32 bits, so a value cut short here never ends up in a
    // finished file.
    m_offsets[node - 1] = static_cast<std::uint32_t>(Position());
    PutObjectStart(node);
    Put("\n<<\n/Type /Pages\n/Count ");
    // Count covers all pages below the node, including those in nested nodes. With a parent, the
    // page now ending is already counted but belongs to the next node: when page 7 ends, the full
    // node gets 7 - 1 = 6. The root takes them all.
    PutNumber(m_pagesWritten - (parent ? 1 : 0));
    Put("\n/Kids [ ");
    for (const std::uint32_t kid : m_kids) {
        PutNumber(kid);
        Put(" 0 R ");
    }
    Put("]\n");
    if (parent) {
        Put("/Parent ");
        PutNumber(parent);
        Put(" 0 R\n");
    }
    Put(">>");
    EndObject();
    m_kids.clear();
}

void CPdfWriter::Finish() {
    if (m_pagesWritten == 0 && m_contentObject == 0)
        BeginPage(0, 1); // a file needs a page tree with a page
    EndPage();
    WritePagesNode(m_openNode, 0);

    const std::uint32_t catalog = NewObject();
    PutObjectStart(catalog);
    Put("\n<<\n/Type /Catalog\n/Pages ");
    PutNumber(m_openNode);
    Put(" 0 R\n>>");
    EndObject();

    // Noted before the table is put out, as startxref must point at its first byte.
    const std::uint64_t xref = Position();
    Put("xref\n0 ");
    // The table has one entry more than there are objects: entry 0, the head of the free list, is
    // written as fixed text below.
    PutNumber(std::int64_t{m_counter} + 1);
    Put("\n0000000000 65535 f \n");
    for (const std::uint32_t offset : m_offsets) {
        char entry[21];
        char digits[16];
        const auto end = std::to_chars(digits, digits + sizeof digits, offset).ptr;
        const std::size_t length = static_cast<std::size_t>(end - digits);
        // Table entries are exactly 20 bytes, so that readers can index them: ten digits padded
        // with zeros on the left, then ten fixed characters. Offset 1234 becomes "0000001234 00000
        // n " and a line break.
        std::memset(entry, '0', 10);
        std::memcpy(entry + 10 - length, digits, length);
        std::memcpy(entry + 10, " 00000 n \n", 10);
        m_out.append(entry, 20);
        if (m_out.size() >= kFlushSize)
            FlushOut();
    }
    Put("\ntrailer\n<<\n/Size ");
    PutNumber(std::int64_t{m_counter} + 1);
    Put("\n/Root ");
    PutNumber(catalog);
    Put(" 0 R\n>>\n\nstartxref\n");
    PutNumber(static_cast<std::int64_t>(xref));
    Put("\n%%EOF\n");
    // Without this the tail of the file, below the flush size, would stay in memory.
    FlushOut();

    m_images.clear();
    m_fonts.clear();
}

// --- Resources ------------------------------------------------------------------------------

void CPdfWriter::WriteResources() {
    Put("/Resources\n<<\n/ProcSet [/PDF");
    if (!m_pageFonts.empty())
        Put(" /Text");
    if (!m_pageImages.empty())
        Put(" /ImageC");
    Put("]\n");
    // Page-local names of the objects used on this page.
    const auto names = [this](const char* dictionary, const char* prefix,
                              const std::vector<std::size_t>& used, auto objectOf) {
        if (used.empty())
            return;
        Put(dictionary);
        for (std::size_t local = 0; local < used.size(); ++local) {
            Put(prefix);
            PutNumber(static_cast<std::int64_t>(local));
            Put(" ");
            PutNumber(objectOf(used[local]));
            Put(" 0 R ");
        }
        Put(">>\n");
    };
    names("/XObject<<", "/Dib", m_pageImages, [this](std::size_t i) { return m_images[i].object; });
    names("/Font<<", "/F", m_pageFonts, [this](std::size_t i) { return m_fonts[i].object; });
    Put(">>\n");
}

std::size_t CPdfWriter::UseImage(CDIB& picture) {
    std::size_t entry = 0;
    // Pictures are told apart by address, so one used on several pages is stored once. They have
    // to stay alive, at the same address, until Finish clears the table.
    while (entry < m_images.size() && m_images[entry].picture != &picture)
        ++entry;
    if (entry == m_images.size())
        m_images.push_back({&picture, 0, true});
    // Using a picture twice on a page gives the same local number; a new one is added at the end,
    // which leaves the numbers already written valid.
    for (std::size_t local = 0; local < m_pageImages.size(); ++local)
        if (m_pageImages[local] == entry)
            return local;
    m_pageImages.push_back(entry);
    return m_pageImages.size() - 1;
}

std::size_t CPdfWriter::UseFont(int fontNumber, int& size) {
    std::size_t entry = 0;
    while (entry < m_fonts.size() && m_fonts[entry].fontNumber != fontNumber)
        ++entry;
    if (entry == m_fonts.size()) {
        const LOGFONT* font = FontTable ? FontTable->GetLogFont(fontNumber) : nullptr;
        const std::int32_t height = font ? font->lfHeight : 0;
        // A LOGFONT height may be negative, meaning character height, hence the absolute value.
        // Without a font the size is 0. It is stored with the entry, so later uses skip the
        // lookup.
        m_fonts.push_back({fontNumber, std::abs(MulDiv32(height, 24, 200)), 0, true});
    }
    size = m_fonts[entry].size;
    for (std::size_t local = 0; local < m_pageFonts.size(); ++local)
        if (m_pageFonts[local] == entry)
            return local;
    m_pageFonts.push_back(entry);
    return m_pageFonts.size() - 1;
}

void CPdfWriter::WriteImages() {
    if (m_images.empty())
        return;
    FlushOut(); // the filter writes into the file itself
    CAsciiHexFilter filter(m_file);
    CWaitCursor wait;
    for (std::size_t number = 0; number < m_images.size(); ++number) {
        ImageEntry& image = m_images[number];
        // Entries written for an earlier page keep their object number and are skipped.
        if (!image.pending)
            continue;
        const WORD width = image.picture->GetWidth();
        const WORD height = image.picture->GetHeight();
        image.object = NewObject();
        PutObjectStart(image.object);
        Put("\n<<\n/Type /XObject\n/Subtype /Image\n/Name /Dib");
        PutNumber(static_cast<std::int64_t>(number));
        Put("\n/Width ");
        PutNumber(width);
        Put("\n/Height ");
        PutNumber(height);
        // The filters are listed in decoding order: the hex text is undone first, which yields the
        // JPEG data.
        Put("\n/BitsPerComponent 8\n/ColorSpace /DeviceRGB\n/Filter [");
        Put(filter.GetFilterName());
        Put(" /DCTDecode ]\n/Length ");
        PutNumber(std::int64_t{image.object} + 1);
        Put(" 0 R\n>>");
        BeginStream();
        WriteJpegImage(filter, *image.picture);
        EndStream();
        // Takes the number after the image, as its Length entry says; nothing in between allocates
        // an object.
        PutObjectStart(NewObject());
        Put("\n");
        PutNumber(static_cast<std::int64_t>(m_streamLength));
        Put(" %Image length");
        EndObject();
        image.pending = false;
    }
}

void CPdfWriter::WriteJpegImage(CAsciiHexFilter& filter, CDIB& picture) {
    TemporaryFile jpeg;
    // DrawImage entered only pictures that decode; one whose encoding fails now cannot be
    // left as a broken image, so the export fails.
    const ImageHandle handle = picture.GetImageHandle();
    if (handle < 0 || ImagingKit().EncodeToFile(handle, jpeg.Path(), IMAGE_JPEG) < 0)
        throw CFileException(CFileException::generic, 0, jpeg.Path());
    picture.UnloadImage();
    // The dictionary and the stream keyword must be in the file before the filter adds its text
    // behind them.
    FlushOut();
    const BOOL written = filter.WriteFile(jpeg.Path());
    // The filter's bytes bypass the buffer, so the position is read back from the file. EndStream
    // gets the length of the hex text from it, and later offsets stay right. It happens before the
    // check, so it holds after a failure too.
    m_base = m_file.GetPosition();
    if (!written)
        throw CFileException(CFileException::hardIO, 0, jpeg.Path());
    // Done explicitly so that a failed deletion is reported; the destructor would ignore it.
    jpeg.Remove();
}

std::string CPdfWriter::BaseFontName(const LOGFONT& font, bool& supported) {
    // The face name may fill its array without a terminating zero, so the length is bounded.
    const std::string_view face(font.lfFaceName, ::strnlen(font.lfFaceName, LF_FACESIZE));
    supported = true;
    if (face == "System")
        return "Symbol";
    std::string name;
    const char* slant = "Oblique";
    if (StartsWith(face, "Helvetica")) {
        name = "Helvetica";
    } else if (StartsWith(face, "Times")) {
        name = "Times";
        slant = "Italic";
    } else {
        // "Courier New" counts as supported; a face such as "Arial" ends here too, gets Courier
        // and is reported.
        supported = StartsWith(face, "Courier");
        name = "Courier";
    }
    if (font.lfWeight >= 600)
        name += "-Bold";
    if (font.lfItalic) {
        // One hyphen joins all style parts: bold italic Times gives Times-BoldItalic, while italic
        // Helvetica without bold gives Helvetica-Oblique.
        if (name.find('-') == std::string::npos)
            name += '-';
        name += slant;
    }
    if (name == "Times")
        name = "Times-Roman"; // the standard font's name
    return name;
}

void CPdfWriter::WriteFonts() {
    // One message per call, so a page that brings in several unsupported faces names just the
    // first of them.
    bool told = false;
    for (std::size_t number = 0; number < m_fonts.size(); ++number) {
        FontEntry& font = m_fonts[number];
        if (!font.pending)
            continue;
        const LOGFONT none{};
        const LOGFONT* logFont = FontTable ? FontTable->GetLogFont(font.fontNumber) : &none;
        bool supported = true;
        const std::string base = BaseFontName(*logFont, supported);
        if (!supported && !told) {
            told = true;
            const std::string face(logFont->lfFaceName,
                                   ::strnlen(logFont->lfFaceName, LF_FACESIZE));
            ShowMessageBox("Font '" + face + "' is not supported and to be substituted.",
                           MB_OK | MB_ICONEXCLAMATION);
        }
        font.object = NewObject();
        PutObjectStart(font.object);
        Put("\n<<\n/Type /Font\n/Subtype /Type1\n/Name /F");
        PutNumber(static_cast<std::int64_t>(number));
        Put("\n/Encoding /WinAnsiEncoding\n/BaseFont /");
        Put(base);
        Put("\n>>");
        EndObject();
        font.pending = false;
    }
}

// --- Drawing --------------------------------------------------------------------------------

bool CPdfWriter::ClipToPage(const LRect& bounds, PageRect& out) const {
    // Only y is tested, and touching the edge counts as a hit, so an object on the boundary is
    // drawn on both pages. With a height of 8000, bounds from 7900 to 8100 become -100 to 100 on
    // page 1, and the page's edge cuts off the rest.
    if (m_contentObject == 0 || bounds.bottom < m_bandTop || bounds.top > m_bandBottom)
        return false;
    out = {bounds.left, bounds.top - m_bandTop, bounds.right, bounds.bottom - m_bandTop};
    return true;
}

void CPdfWriter::WriteColor(COLORREF color, const char* grey, const char* rgb) {
    const BYTE red = GetRValue(color);
    const BYTE green = GetGValue(color);
    const BYTE blue = GetBValue(color);
    // Equal parts are written as a single grey value with the shorter operator; the caller passes
    // the operators for stroke or fill.
    if (red == green && green == blue) {
        PutFixed2(red / 255.0);
        Put(grey);
        return;
    }
    PutFixed2(red / 255.0);
    Put(" ");
    PutFixed2(green / 255.0);
    Put(" ");
    PutFixed2(blue / 255.0);
    Put(rgb);
}

void CPdfWriter::SetStrokeStyle(COLORREF color, int width) {
    // Width and colour are remembered per page and written on a change only. This holds as long as
    // they are set outside a q ... Q pair, which would restore the old state behind the cache. The
    // width goes out as it is, without the division by 8.
    if (width != m_strokeWidth) {
        m_strokeWidth = width;
        PutNumber(width);
        Put(" w ");
    }
    if (color != m_strokeColor) {
        m_strokeColor = color;
        WriteColor(color, " G ", " RG ");
    }
}

void CPdfWriter::SetFillColor(COLORREF color) {
    if (color == m_fillColor)
        return;
    m_fillColor = color;
    WriteColor(color, " g ", " rg ");
}

void CPdfWriter::DrawRectangle(const CShape& shape) {
    PageRect r;
    if (!ClipToPage(shape.GetBoundsRect(), r))
        return;
    SetStrokeStyle(shape.GetColor(), shape.GetPenWidth());
    PutNumber(Pdf(r.left));
    Put(" ");
    PutNumber(Pdf(r.top));
    Put(" ");
    // The difference is taken before the shift, so equal shapes get equal sizes wherever they
    // stand: 7 to 17 is 10 units and gives 1, while shifting the edges first would give 2.
    PutNumber(Pdf(r.right - r.left));
    Put(" ");
    PutNumber(Pdf(r.bottom - r.top));
    Put(" re S\n");
}

void CPdfWriter::DrawLine(const CLine& line) {
    PageRect r;
    if (!ClipToPage(line.GetBoundsRect(), r))
        return;
    SetStrokeStyle(line.GetColor(), line.GetPenWidth());
    const LPoint start = line.GetStart();
    const LPoint end = line.GetEnd();
    // The line's end points are relative to the corner of its bounds; they are added before the
    // shift so that rounding happens once.
    PutNumber(Pdf(r.left + start.x));
    Put(" ");
    PutNumber(Pdf(r.top + start.y));
    Put(" m ");
    PutNumber(Pdf(r.left + end.x));
    Put(" ");
    PutNumber(Pdf(r.top + end.y));
    Put(" l S\n");
}

void CPdfWriter::DrawEllipse(const CShape& shape) {
    PageRect r;
    if (!ClipToPage(shape.GetBoundsRect(), r))
        return;
    // The centre is half the sum of the edges, divided by 8. a and b are a seventh of the half
    // axes in PDF units, so 7 * a is the half axis and 4 * a places the control points, 4/7 being
    // close to the 0.5523 of a circle. A width of 1120 from left 0 gives cx 70, a 10, half axis 70
    // and control offset 40.
    const double cx = static_cast<double>(r.left + r.right) / 16;
    const double cy = static_cast<double>(r.top + r.bottom) / 16;
    const double a = static_cast<double>(r.right - r.left) / 112;
    const double b = static_cast<double>(r.bottom - r.top) / 112;
    SetStrokeStyle(shape.GetColor(), shape.GetPenWidth());
    // Numbers are truncated towards zero and keep their sign: an ellipse that crosses the top
    // of its page has negative y on the lower page.
    const auto point = [this](double x, double y, const char* after) {
        PutNumber(static_cast<std::int64_t>(x));
        Put(" ");
        PutNumber(static_cast<std::int64_t>(y));
        Put(after);
    };
    // Four curves run from the bottom over the right, the top and the left back to the bottom, as
    // y points down.
    point(cx, cy + 7 * b, " m\n");
    point(cx + 4 * a, cy + 7 * b, " ");
    point(cx + 7 * a, cy + 4 * b, " ");
    point(cx + 7 * a, cy, " c\n");
    point(cx + 7 * a, cy - 4 * b, " ");
    point(cx + 4 * a, cy - 7 * b, " ");
    point(cx, cy - 7 * b, " c\n");
    point(cx - 4 * a, cy - 7 * b, " ");
    point(cx - 7 * a, cy - 4 * b, " ");
    point(cx - 7 * a, cy, " c\n");
    point(cx - 7 * a, cy + 4 * b, " ");
    point(cx - 4 * a, cy + 7 * b, " ");
    point(cx, cy + 7 * b, " c S\n");
}

void CPdfWriter::DrawStroke(const CStroke& stroke) {
    PageRect r;
    if (!ClipToPage(stroke.GetBounds(), r)) // before anything is decoded
        return;
    ++m_decodedStrokes;
    const int count = m_decoder->DecodeCurves(stroke, m_curve);
    if (count <= 0)
        return;
    SetStrokeStyle(stroke.GetColor(), stroke.GetPenWidth());
    const LPoint origin = stroke.GetOrigin();
    const auto putPoint = [&](const POINT& point) {
        // Decoded points are relative to the stroke's origin. The sum is made in 64 bits, then
        // shifted once.
        PutNumber(Pdf(std::int64_t{point.x} + origin.x));
        Put(" ");
        PutNumber(Pdf(std::int64_t{point.y} + origin.y - m_bandTop));
    };
    if (count < 4) {
        // A polyline of one or two points (a tap, a dot, a short dash): a line, to itself for
        // a single point, with round caps so that a dot shows.
        const POINT& last = m_curve[static_cast<std::size_t>(count - 1)];
        // The saved state confines the round cap to this path; pen and colour were set before it
        // and remain in force.
        Put("q 1 J ");
        putPoint(m_curve[0]);
        Put(" m ");
        putPoint(last);
        Put(" l S Q\n");
        return;
    }
    // 3k + 1 points; anything beyond the last whole curve piece is left out.
    const int used = count - (count - 1) % 3;
    for (int i = 0; i < used; ++i) {
        putPoint(m_curve[static_cast<std::size_t>(i)]);
        // The first point is the move; after that, every third point completes a curve piece and
        // gets the operator. Lines break after five pieces.
        if (i % 3 == 0)
            Put(i == 0 ? " m" : " c");
        Put(i % 15 == 0 ? "\n" : " ");
    }
    Put("S\n");
}

void CPdfWriter::DrawImage(CImage& image) {
    PageRect r;
    CDIB* picture = image.GetPicture();
    if (!picture || !ClipToPage(image.GetBoundsRect(), r))
        return;
    bool known = false;
    for (const ImageEntry& entry : m_images)
        known = known || entry.picture == picture;
    // A picture that cannot be decoded shows its frame only: no image object names it.
    if (!known &&
        (!picture->EnsureImage() || picture->GetWidth() == 0 || picture->GetHeight() == 0))
        return;
    const std::size_t local = UseImage(*picture);
    Put("q ");
    PutNumber(Pdf(r.right - r.left));
    Put(" 0 0 ");
    // An image fills the unit square with y pointing up, so the negative height, starting from the
    // bottom edge, cancels the page's flip. The shift comes before the sign: 10 gives -1, whereas
    // shifting -10 would give -2.
    PutNumber(-Pdf(r.bottom - r.top));
    Put(" ");
    PutNumber(Pdf(r.left));
    Put(" ");
    PutNumber(Pdf(r.bottom));
    Put(" cm /Dib");
    PutNumber(static_cast<std::int64_t>(local));
    Put(" Do Q\n");
}

void CPdfWriter::DrawText(CLogos& word) {
    const CString& text = word.Text();
    PageRect r;
    if (text.IsEmpty() || !ClipToPage(word.GetBoundsRect(), r))
        return;
    int size = 0;
    const std::size_t local = UseFont(word.GetFontIndex(), size);
    // Set before the q below, so that the colour survives the Q and matches what is remembered.
    SetFillColor(word.GetTextColor());
    // A second flip around the baseline, without which the glyphs would stand on their heads.
    Put("q 1 0 0 -1 ");
    PutNumber(Pdf(r.left));
    Put(" ");
    PutNumber(Pdf(r.top + word.GetBaseLineOffset()));
    Put(" cm\nBT\n/F");
    PutNumber(static_cast<std::int64_t>(local));
    Put(" ");
    PutNumber(size);
    Put(" Tf\n0 0 Td (");
    for (const char c : text.View()) {
        // These three characters delimit or escape a PDF string; "a(b" is written as "a\(b".
        if (c == '\\' || c == '(' || c == ')')
            m_out.push_back('\\');
        m_out.push_back(c);
    }
    Put(") Tj\nET\nQ\n");
}
