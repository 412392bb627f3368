// The PDF writer: draws a document into a PDF 1.0 file, one page band at a time. The archive
// creates it on its file in a PDF export and owns it; in the second store pass the records draw
// themselves through it once per page, and it keeps only what reaches the open page. Strokes
// become Bezier paths, shapes paths, words with text Type 1 text in a standard font, pictures
// JPEG images. Every object's file offset is kept for the cross-reference table that Finish
// writes. Numbers are written without the process locale.
//
// PDF user units are document units / 8 (an arithmetic shift), y made relative to the page
// band's top, and a flip matrix turns the y axis down. Write errors are CFileException.
#pragma once

#include "model/LRect.h"
#include "model/PdfDrawing.h"
#include "platform/File.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CAsciiHexFilter;
class CDIB;
class CStrokeDecoder;
struct LOGFONT;

class CPdfWriter final : public CPdfDrawing {
public:
    // file is not owned and must outlive the writer; paperIndex is the document's colour
    // scheme x 8 (its paper colour: entry 0 of the scheme).
    CPdfWriter(CFile& file, int paperIndex);
    ~CPdfWriter() override;
    CPdfWriter(const CPdfWriter&) = delete;
    CPdfWriter& operator=(const CPdfWriter&) = delete;

    // The file header and the information object (object 1).
    void WriteHeader();
    // Ends an open page, then starts page n (from 0) of PageMetrics' page size; mode 1 writes
    // the flip and the paper.
    void BeginPage(std::int32_t n, int mode);
    // Finishes the open page; nothing when none is open.
    void EndPage();
    // Ends the last page (a file without pages gets one empty page) and writes the page tree's
    // root, the catalog, the cross-reference table and the trailer; then the bytes are in the
    // file.
    void Finish();

    // Each draws one object, and nothing when its bounds miss the page band.
    void DrawStroke(const CStroke& stroke) override;
    void DrawRectangle(const CShape& shape) override;
    void DrawEllipse(const CShape& shape) override;
    void DrawLine(const CLine& line) override;
    void DrawImage(CImage& image) override;
    void DrawText(CLogos& word) override;

    // The base font of a LOGFONT: Helvetica, Times or Courier with "-Bold" and "-Italic" or
    // "-Oblique" (a plain Times is Times-Roman), Symbol for "System". supported is false for a
    // face that falls back to Courier.
    static std::string BaseFontName(const LOGFONT& font, bool& supported);

    // Strokes whose codec bytes were decoded so far (each once per page it reaches).
    std::uint64_t GetDecodedStrokes() const { return m_decodedStrokes; }

private:
    struct ImageEntry {
        CDIB* picture = nullptr;
        std::uint32_t object = 0;
        bool pending = true; // not yet written
    };
    struct FontEntry {
        int fontNumber = 0; // in FontTable
        int size = 0;
        std::uint32_t object = 0;
        bool pending = true;
    };
    // A rectangle of the open page: y relative to the band's top, 64-bit.
    struct PageRect {
        std::int64_t left, top, right, bottom;
    };

    std::uint32_t NewObject();
    void BeginStream();
    void EndStream();
    void EndObject();
    void WritePagesNode(std::uint32_t node, std::uint32_t parent);
    void WriteResources();
    void WriteImages();
    void WriteFonts();
    // Page-local numbers, the object entered into the document's table on its first use.
    std::size_t UseImage(CDIB& picture);
    std::size_t UseFont(int fontNumber, int& size);
    // False when the rectangle misses the band; else the rectangle relative to its top.
    bool ClipToPage(const LRect& bounds, PageRect& out) const;
    void SetStrokeStyle(COLORREF color, int width);
    void SetFillColor(COLORREF color);
    void WriteColor(COLORREF color, const char* grey, const char* rgb);
    void WriteJpegImage(CAsciiHexFilter& filter, CDIB& picture);

    // Output: buffered text; Position counts every byte handed out so far.
    void Put(std::string_view text);
    void PutNumber(std::int64_t value);
    void PutFixed2(double value);
    void PutObjectStart(std::uint32_t object);
    std::uint64_t Position() const { return m_base + m_out.size(); }
    void FlushOut();

    CFile& m_file;
    std::string m_out;
    std::uint64_t m_base = 0; // file position of m_out's first byte
    std::vector<std::uint32_t> m_offsets;
    std::uint64_t m_streamStart = 0;
    std::uint64_t m_streamLength = 0;
    std::int64_t m_bandTop = 0;
    std::int64_t m_bandBottom = 0;
    std::int32_t m_pageWidth = 0;
    std::vector<std::uint32_t> m_kids;
    std::uint32_t m_counter = 0;
    std::uint32_t m_openNode = 0;
    std::uint32_t m_contentObject = 0;
    std::uint32_t m_pagesWritten = 0;
    int m_strokeWidth = -1;
    COLORREF m_strokeColor = 0;
    COLORREF m_fillColor = 0;
    int m_paperIndex;
    std::vector<ImageEntry> m_images;
    std::vector<FontEntry> m_fonts;
    std::vector<std::size_t> m_pageImages;
    std::vector<std::size_t> m_pageFonts;
    std::unique_ptr<CStrokeDecoder> m_decoder;
    std::vector<POINT> m_curve; // decoded control points, reused
    std::uint64_t m_decodedStrokes = 0;
};
