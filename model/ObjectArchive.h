// The document archive as the object records see it: record brackets and typed field
// transfers that store or load depending on the archive's mode. The archive itself (its byte
// format, class dictionary and tolerant reading) lives with the document; the classes of the
// content model store and load themselves through this interface.
#pragma once

#include "model/LRect.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <optional>
#include <vector>

class CDocFontHandler;
class CPdfDrawing;
class CRectObList;

// 1 only while a clipboard archive is written or read: its font table then carries width
// tables and every object-list record its flags word. Process-wide; 0 otherwise.
extern std::int16_t ClipArchiveFlag;

// Sets ClipArchiveFlag for the time of one clipboard transfer; it is 0 again however the
// transfer ends.
class ScopedClipArchiveFlag {
public:
    ScopedClipArchiveFlag() { ClipArchiveFlag = 1; }
    ~ScopedClipArchiveFlag() { ClipArchiveFlag = 0; }
    ScopedClipArchiveFlag(const ScopedClipArchiveFlag&) = delete;
    ScopedClipArchiveFlag& operator=(const ScopedClipArchiveFlag&) = delete;
};

// Class codes of the stored classes; a record's nested-object field type is its class code.
namespace ArchiveClass {
inline constexpr BYTE Doc = 64;
inline constexpr BYTE Abzatz = 65;
inline constexpr BYTE Caret = 66;
inline constexpr BYTE Cluster = 67;
inline constexpr BYTE Diagram = 69;
inline constexpr BYTE DocText = 70;
inline constexpr BYTE Ellipse = 71;
inline constexpr BYTE Guide = 72;
inline constexpr BYTE Line = 74;
inline constexpr BYTE Logos = 75;
inline constexpr BYTE Rectangle = 76;
inline constexpr BYTE RectObList = 77;
inline constexpr BYTE Shape = 78;
inline constexpr BYTE Stroke = 79;
inline constexpr BYTE Image = 80;
inline constexpr BYTE Dib = 81;
inline constexpr BYTE Sound = 82;
} // namespace ArchiveClass

class CObjectArchive {
public:
    virtual ~CObjectArchive() = default;

    virtual BOOL IsLoading() const = 0;
    virtual BOOL IsStoring() const = 0;
    // Storing, first pass: fields are noted, nothing is written yet.
    virtual BOOL IsFirstPass() const = 0;

    // Brackets of one record. code is the class code; tag its name in the file.
    virtual void BeginObject(BYTE code, const char* tag) = 0;
    virtual void EndObject() = 0;

    // Field transfers; each answers the archive. A field that is not read on load (the file
    // stores something else there) keeps the value it had.
    virtual CObjectArchive& XferByte(BYTE& value) = 0;
    // A 16-bit member stored as its low byte and read back zero-extended.
    virtual CObjectArchive& XferByte(std::int16_t& value) = 0;
    virtual CObjectArchive& XferWord(WORD& value) = 0;
    virtual CObjectArchive& XferWord(std::int16_t& value) = 0;
    virtual CObjectArchive& XferLong(std::int32_t& value) = 0;
    virtual CObjectArchive& XferLong(DWORD& value) = 0;
    virtual CObjectArchive& XferPoint(LPoint& value) = 0;
    virtual CObjectArchive& XferRect(LRect& value) = 0;
    // At most 65535 characters can be stored.
    virtual CObjectArchive& XferString(CString& value) = 0;
    // A block of at most 65535 bytes; empty is stored as an absent block and loads as one.
    virtual CObjectArchive& XferBlock(std::vector<BYTE>& block) = 0;
    // A block of any 31-bit length; nothing is an absent block.
    virtual CObjectArchive& XferHugeBlock(std::optional<std::vector<BYTE>>& block) = 0;
    // The children of list. Loading appends the stored elements through the undo journal.
    virtual CObjectArchive& XferObList(CRectObList& list) = 0;

    // The archive's own font table, whose numbers are the font numbers in records.
    virtual CDocFontHandler& GetFontTable() = 0;
    // Loading: the archive table's number of a font number read from a record. A number
    // outside the stored font table is corrupt (throws CArchiveException).
    virtual int ArchiveFontNumber(int storedNumber) const = 0;

    // In the second store pass of a PDF export, what the records draw into instead of
    // transferring fields; null otherwise.
    virtual CPdfDrawing* GetPdfDrawing() { return nullptr; }
};
