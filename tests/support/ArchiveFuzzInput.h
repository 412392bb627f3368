// The archive's load entry point for fuzzing, shared by the mutation-fuzz test and the
// libFuzzer target, with the writers of the seed corpus they start from.
#pragma once

#include "model/LRect.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

class CArchiveDocument;
class CIsoArchive;
class CRectObList;
class CDIB;
class CSound;
class CStroke;
class CAbzatz;
class CCluster;
class CDiagram;

// Selector byte before the archive's bytes in a fuzz input.
inline constexpr BYTE kFuzzClipboard = 0x01; // ClipArchiveFlag is 1 during the load
inline constexpr BYTE kFuzzMedia = 0x02;     // the top is a media record, else an object list
inline constexpr BYTE kFuzzDocument = 0x04;  // a document file, opened into a fresh document
inline constexpr BYTE kFuzzTransfer = 0x08;  // a document in transfer form, as a peer's copy
inline constexpr BYTE kFuzzImage = 0x10;     // an IMAGE top record, loaded into a CImage

// The top record of a picture and a sound, which the program has no class of its own for
// yet: class code kMediaRecord, tag "MEDIA", a DIB and a SOUND record.
inline constexpr BYTE kMediaRecord = 0x5F;
void XferMediaRecord(CIsoArchive& archive, CDIB& dib, CSound& sound);

// The archive of the records through both store passes into a memory file, end mark included.
std::vector<BYTE> StoreArchive(const std::function<void(CIsoArchive&)>& records,
                               CArchiveDocument* document = nullptr);
// The archive of an object list as its top record, as a file (clipboard false) or on the
// clipboard; the flag is set during the store as the clipboard does.
std::vector<BYTE> StoreListArchive(CRectObList& list, bool clipboard);
// The archive of a media record.
std::vector<BYTE> StoreMediaArchive(CDIB& dib, CSound& sound);

// Loads the ink codec tables, as the program's start-up does, unless they are loaded: strokes
// are stored and loaded through the codec.
void EnsureInkCodecTables();

// A new stroke through points (the first is its origin) as the pen leaves it: compressed,
// with the points its codec bytes hold.
CStroke* NewCompressedStroke(std::span<const LPoint> points, std::int16_t penWidth = 1,
                             COLORREF color = 0);
// A new cluster of count strokes of points each, a little apart from each other, starting at
// origin; the current document's journal records the appends.
CCluster* NewInkCluster(LPoint origin, int count, int points);

// A new shape of that class with bounds and frame, pen width and colour.
template <class Shape>
Shape* NewShape(const LRect& bounds, std::int16_t pen, COLORREF color) {
    auto* shape = new Shape;
    shape->GetBoundsRect() = bounds;
    shape->SetFrameRect(bounds);
    shape->SetPenWidth(pen);
    shape->SetColor(color);
    return shape;
}

// A new text block at origin (the first baseline) of a recognised word in a bold italic
// Arial of its own and an ink word in the default font, with every field of the block set.
// The shared font table must be there.
CAbzatz* NewTextBlock(LPoint origin);

// A new drawing of every kind of shape, a cluster and a picture with a sound, at origin.
CDiagram* NewFullDrawing(LPoint origin);

// The points of the longest stroke the encoder holds whole: its codec bytes come close to
// the encoder's 4096 bytes.
std::vector<LPoint> PointsAtTheEncodersMaximum();

// The corpus: each seed is a selector byte and an archive.
std::vector<std::vector<BYTE>> ArchiveFuzzSeeds();

struct ArchiveFuzzResult {
    enum Outcome { loaded, notArchive, archiveError, fileError } outcome;
    std::string detail; // what failed, or what broke the loader's promises
    bool consistent;    // after the load: nothing left half-loaded, the flag back at 0
};

// Loads the input (selector byte and archive) from a memory file into fresh objects, as the
// document's open, the peer transfer and the clipboard do; after an error they are emptied.
// Exceptions other than the archive's and the file's pass on.
ArchiveFuzzResult LoadArchiveFuzzInput(std::span<const BYTE> input);
