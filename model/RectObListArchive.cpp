// The archive records of the object family, apart from the classes themselves so that every
// record sits beside the ones it nests.
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/DocFontHandler.h"
#include "model/Ellipse.h"
#include "model/FontTable.h"
#include "model/Line.h"
#include "model/Logos.h"
#include "model/ObjectArchive.h"
#include "model/PdfDrawing.h"
#include "model/RectObList.h"
#include "model/Rectangle.h"
#include "model/Shape.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"
#include "platform/WidthTable.h"

#include <string>

void CRectObList::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::RectObList, "RECTOBLIST");
    archive.XferObList(*this);
    if (archive.IsLoading())
        RecalcBounds();
    archive.XferRect(MutableFrame());
    if (ClipArchiveFlag == 1) {
        WORD flags = m_flags;
        archive.XferWord(flags);
        WriteFlags(flags);
    }
    archive.EndObject();
}

void CCluster::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::Cluster, "CLUSTER");
    CRectObList::SerializeIso(archive);
    archive.EndObject();
}

// --- Words ----------------------------------------------------------------------------------

void CLogos::SerializeIso(CObjectArchive& archive) {
    if (CPdfDrawing* pdf = archive.GetPdfDrawing()) {
        // As the view draws a word: its ink, or its text alone once it has one.
        if (IsInk())
            CCluster::SerializeIso(archive);
        else
            pdf->DrawText(*this);
        return;
    }
    archive.BeginObject(ArchiveClass::Logos, "LOGOS");
    CCluster::SerializeIso(archive);
    archive.XferWord(m_line)
        .XferWord(m_baseLineOffset)
        .XferWord(m_inkBaseLine)
        .XferWord(m_xHeight)
        .XferLong(m_textColor)
        .XferString(m_text);
    NoteFrameSource();
    if (archive.IsLoading()) {
        if (m_text.GetLength() > MaxTextLength)
            CArchiveException::Throw(CArchiveException::corrupt,
                                     "a word of " + std::to_string(m_text.GetLength()) +
                                         " characters");
        m_spaceWidth = Unset16;
        SyncPositions();
    }
    archive.XferWord(m_leadingSpace);
    if (archive.IsLoading() && !IsInk())
        MutableBounds() = Frame();
    XferFontNumber(archive);
    if (archive.IsLoading() && !IsInk()) {
        // The frame is the line cell, taller than the text: a text word is laid out again on
        // its stored line, so that its baseline offset measures from the text's own top and
        // the text stays on its ruled line. Without a usable font it keeps the frame.
        const LRect frame = Frame();
        RecalcLayout(nullptr, 0, 0);
        MutableFrame() = frame;
    }
    archive.EndObject();
}

void CLogos::XferFontNumber(CObjectArchive& archive) {
    CDocFontHandler& fonts = archive.GetFontTable();
    std::int16_t stored = NoFont;
    if (archive.IsStoring()) {
        if (!HasUsableFont()) {
            archive.XferWord(stored); // a word without a font loads with the default
            return;
        }
        const int number = fonts.AddLogFont(*FontTable->GetLogFont(m_fontIndex));
        if (number < 0)
            CArchiveException::Throw(CArchiveException::tooLong, "more fonts than a table holds");
        if (archive.IsFirstPass()) {
            // The reference stays for the second pass.
            if (const WidthTable* widths = FontTable->GetWidthTable(m_fontIndex))
                fonts.SetWidthTable(number, *widths);
            const int shared = FontTable->RefDefaultFont();
            if (shared >= 0)
                FontTable->Release(shared);
            if (shared == m_fontIndex)
                fonts.SetDefaultFont(number);
            archive.XferWord(stored);
            return;
        }
        stored = static_cast<std::int16_t>(number);
        archive.XferWord(stored);
        fonts.Release(number);
        fonts.Release(number);
        return;
    }
    archive.XferWord(stored);
    if (!archive.IsLoading() || stored == NoFont || !FontTable)
        return;
    const int archiveNumber = archive.ArchiveFontNumber(stored);
    const int number = FontTable->AddLogFont(*fonts.GetLogFont(archiveNumber));
    if (number < 0) {
        TRACE("CLogos: the font table is full; the word keeps its font\n");
        return;
    }
    if (const WidthTable* widths = fonts.GetWidthTable(archiveNumber))
        FontTable->SetWidthTable(number, *widths);
    const LRect bounds = Bounds();
    const LRect frame = Frame();
    // The stored leading space is a distance already: no blanks of the old font to keep.
    SetNoFont();
    SetFontIndex(static_cast<std::int16_t>(number));
    MutableBounds() = bounds;
    MutableFrame() = frame;
    FontTable->Release(number);
    const int archiveDefault = fonts.RefDefaultFont();
    if (archiveDefault >= 0)
        fonts.Release(archiveDefault);
    if (archiveDefault == archiveNumber)
        FontTable->SetDefaultFont(number);
}

// --- Text blocks --------------------------------------------------------------------------

void CAbzatz::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::Abzatz, "ABZATZ");
    CRectObList::SerializeIso(archive);
    if (archive.IsLoading())
        NoteBoundsCopyChange(); // the indents are read in place
    archive.XferWord(m_inkWordGap)
        .XferWord(m_leftIndent)
        .XferWord(m_rightIndent)
        .XferWord(m_linePitch)
        .XferWord(m_firstIndent)
        .XferWord(m_spaceBefore)
        .XferWord(m_alignment)
        .XferWord(m_spacingAfter);
    NoteFrameChange();
    archive.EndObject();
}

// --- Drawings and shapes --------------------------------------------------------------------

void CDiagram::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::Diagram, "DIAGRAM");
    CRectObList::SerializeIso(archive);
    archive.XferWord(m_leadingSpace);
    archive.EndObject();
}

void CShape::SerializeIso(CObjectArchive& archive) {
    archive.BeginObject(ArchiveClass::Shape, "SHAPE");
    CRectObList::SerializeIso(archive);
    archive.XferRect(MutableBounds()).XferByte(m_penWidth).XferLong(m_color);
    archive.EndObject();
}

void CRectangle::SerializeIso(CObjectArchive& archive) {
    if (CPdfDrawing* pdf = archive.GetPdfDrawing()) {
        pdf->DrawRectangle(*this);
        return;
    }
    archive.BeginObject(ArchiveClass::Rectangle, "RECTANGLE");
    CShape::SerializeIso(archive);
    archive.EndObject();
}

void CEllipse::SerializeIso(CObjectArchive& archive) {
    if (CPdfDrawing* pdf = archive.GetPdfDrawing()) {
        pdf->DrawEllipse(*this);
        return;
    }
    archive.BeginObject(ArchiveClass::Ellipse, "ELLIPSE");
    CShape::SerializeIso(archive);
    archive.EndObject();
}

void CLine::SerializeIso(CObjectArchive& archive) {
    if (CPdfDrawing* pdf = archive.GetPdfDrawing()) {
        pdf->DrawLine(*this);
        return;
    }
    archive.BeginObject(ArchiveClass::Line, "LINE");
    CShape::SerializeIso(archive);
    archive.XferPoint(m_start).XferPoint(m_end);
    archive.EndObject();
}
