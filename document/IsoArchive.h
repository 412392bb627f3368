// The document archive: the one byte format of document files, of the clipboard's private
// format and of the whole-document transfer. A store runs twice over the object tree (the
// first pass notes each class's field types, its schema, and ends by writing the class
// dictionary and the font table; the second writes the values); a load compares every field
// it asks for with the stored schema, so that files with more, fewer or other fields load and
// the differences are reported in the load flags.
//
// Every byte read comes from outside: lengths are checked against the bytes left before
// anything is allocated, schemas are checked when the dictionary is read, nesting is limited,
// and whatever cannot be trusted raises CArchiveException (or CFileException for the file's
// own errors). The archive lives on its caller's stack for one transfer.
#pragma once

#include "imagelib/MediaArchive.h"
#include "model/DocFontHandler.h"
#include "model/ObjectArchive.h"
#include "platform/File.h"
#include "platform/WinTypes.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CArchiveDocument;
class CDIB;
class CPdfWriter;
class CSound;

class CIsoArchive final : public CObjectArchive, public CMediaArchive {
public:
    enum Mode : std::int16_t { modeClosed = 0, modeStore2 = 7, modeLoad = 8, modeStore1 = 9 };

    // Load flags.
    static constexpr WORD LoadExtraFields = 1;   // stored fields beyond the reader's skipped
    static constexpr WORD LoadMissingFields = 2; // stored records ended before the reader's
    static constexpr WORD LoadOtherFields = 4;   // stored fields of another type skipped

    static constexpr std::size_t BufferSize = 4096;
    // Records open at once, and the depth of stored records skipped inside each other, beyond
    // which a file is corrupt: far above what the program writes.
    static constexpr int MaxNesting = 64;
    // The name under which Open uses the given file as it is.
    static constexpr const char* MemoryFileName = "MEMORYFILE";

    // file is not owned and must outlive the archive. document may be null (then no width
    // tables travel for a transfer, and an open failure is only traced).
    CIsoArchive(CFile& file, CArchiveDocument* document);
    ~CIsoArchive() override;
    CIsoArchive(const CIsoArchive&) = delete;
    CIsoArchive& operator=(const CIsoArchive&) = delete;

    // With a name: opens for loading (modeLoad) or for the first store pass (modeStore1); the
    // archive must be closed. MemoryFileName, or a file that is open already, is used as it
    // stands; a closed CPosixFile is opened (loading) or created (storing), and a failure is
    // reported through the document and answers FALSE. Loading then reads the header (a file
    // that does not start like one shows "%s is not .QVX file", is closed and answers FALSE),
    // the dictionary and the font table, which throw what they cannot trust. Storing writes
    // the header.
    // Without a name: switches an open archive to another mode (from the first store pass to
    // the second).
    BOOL Open(Mode mode, const char* name);
    // Loading under MemoryFileName from a clipboard's block: the block is attached to the
    // archive's file (an OwnMemFile holding no block) and read in place.
    BOOL Open(Mode mode, const char* name, std::span<const BYTE> clipboardBlock);
    // Storing: writes the buffered bytes (in PDF mode the writer finishes the file) and
    // flushes the file. Loading: moves the file back by the bytes read ahead. Then mode 0; the
    // file stays open.
    void Close();

    // PDF mode, set before Open: storing then draws the document into a PDF writer made by
    // Open on the file, with the paper of paperIndex (the colour scheme x 8). No field, class
    // code, end mark, dictionary or font table is written.
    void SetPdfMode(BOOL pdf, int paperIndex);
    BOOL IsPdf() const { return m_pdf; }
    // The writer of a PDF export; null otherwise.
    CPdfWriter* GetPdfWriter() { return m_pdfWriter.get(); }
    CPdfDrawing* GetPdfDrawing() override;

    BOOL IsLoading() const override { return m_mode == modeLoad; }
    BOOL IsStoring() const override { return m_mode == modeStore1 || m_mode == modeStore2; }
    BOOL IsFirstPass() const override { return m_mode == modeStore1; }
    Mode GetMode() const { return m_mode; }
    WORD GetLoadFlags() const { return m_loadFlags; }
    // The five version characters of a loaded file.
    const std::string& GetVersion() const { return m_version; }

    // The end-of-document byte 0xCA. CheckEndMark: TRUE only when it was read.
    void WriteEndMark();
    BOOL CheckEndMark();

    void BeginObject(BYTE code, const char* tag) override;
    void EndObject() override;

    CIsoArchive& XferByte(BYTE& value) override;
    CIsoArchive& XferByte(std::int16_t& value) override;
    CIsoArchive& XferWord(WORD& value) override;
    CIsoArchive& XferWord(std::int16_t& value) override;
    CIsoArchive& XferLong(std::int32_t& value) override;
    CIsoArchive& XferLong(DWORD& value) override;
    CIsoArchive& XferPoint(LPoint& value) override;
    CIsoArchive& XferRect(LRect& value) override;
    CIsoArchive& XferString(CString& value) override;
    CIsoArchive& XferBlock(std::vector<BYTE>& block) override;
    CIsoArchive& XferHugeBlock(std::optional<std::vector<BYTE>>& block) override;
    CIsoArchive& XferObList(CRectObList& list) override;
    // The records that the archive keeps itself: DIB (the picture's name and held file image;
    // loading never opens the file named) and SOUND (name, two reserved values, wave data).
    CIsoArchive& XferDib(CDIB& dib) { return XferDib(dib, TRUE); }
    CIsoArchive& XferDib(CDIB& dib, BOOL withImage) override;
    CIsoArchive& XferSound(CSound& sound) override;
    BOOL IsPeerTransfer() const override;

    CDocFontHandler& GetFontTable() override { return m_fontTable; }
    // The archive number of a font number stored in a loaded file; the file's numbers index
    // its font table. Outside it: corrupt (throws).
    int ArchiveFontNumber(int storedNumber) const override;

    // Packed long: the 2- or 6-byte form of a 32-bit value.
    static std::vector<BYTE> PackLong(std::int32_t value);

private:
    struct ClassInfo {
        std::string tag;
        BYTE code = 0;
        std::vector<BYTE> schema; // noted in the first store pass, or read from a file
    };
    // One open record (or list) of the nesting stack.
    struct Frame {
        bool isList = false;
        ClassInfo* storeClass = nullptr;      // storing: receives the noted field types
        const ClassInfo* loadClass = nullptr; // loading: the stored schema; null: only the end
        std::size_t position = 0;             // loading: in loadClass's schema
        bool parentAdvanced = false;          // loading: the parent's entry is dealt with
    };

    // Header, dictionary and font table.
    BOOL ReadHeader(const char* name);
    void WriteHeader();
    void ReadDictionary();
    void CheckSchema(const ClassInfo& info) const;
    void WriteDictionary();
    void ReadFontTable();
    void WriteFontTable();
    bool CarriesWidthTables() const;

    // One field of type: noted, written by store or read by load, as the mode says.
    template <class Store, class Load>
    CIsoArchive& Transfer(BYTE type, Store store, Load load);

    // A held block of a picture or sound: stored from stored (empty: no block), or read and
    // handed to give(block, length).
    template <class Give>
    void XferHeldBlock(std::span<const BYTE> stored, Give give);

    // List elements: strokes and object lists store themselves through SerializeIso.
    // SerializeElement answers false for an object without a record. CanHold answers, before
    // anything is made, whether a stored element of class code may join list, as the
    // containers take children: clusters and words strokes only, shapes and pictures nothing,
    // a text block words and clusters, a drawing every object but a word, the root list (and
    // any plain list at the top) text blocks, drawings and clusters. A plain list is never an
    // element: it does not own its children.
    static bool CanHold(const CRectObList& list, BYTE code);
    static bool HasRecord(const CObject& element);
    bool SerializeElement(CObject& element);

    // Storing.
    void Note(BYTE type);
    ClassInfo* FindStoreClass(BYTE code);
    void WriteBytes(const void* bytes, std::size_t count);
    void WriteByte(BYTE value) { WriteBytes(&value, 1); }
    void WriteWord(WORD value);
    void WritePackedLong(std::int32_t value);
    void WriteStringBody(std::string_view text);
    // Notes (first pass) or writes (second pass) a huge block; empty bytes: no block.
    void StoreHugeBlock(std::span<const BYTE> bytes);
    void FlushBuffer();

    // Loading.
    // Whether the field of type is to be read: the stored type matches. Otherwise resolves
    // the mismatch (skips the stored field, sets flags, may enter skip mode) and answers false.
    bool Match(BYTE type);
    const ClassInfo* FindLoadClass(BYTE code) const;
    const ClassInfo& RequireLoadClass(BYTE code) const;
    void SkipField(BYTE type, int depth);
    void SkipRecord(BYTE code, int depth);
    void SkipRestOfRecord(Frame& frame);
    void CountRecord();
    void RequireElementCode(BYTE code) const;
    // Makes count bytes readable at m_pos, refilling the buffer; count <= BufferSize.
    void Require(std::size_t count);
    void ReadBytes(void* out, std::size_t count); // in parts, any count
    // Up to count bytes, fewer only at the end of the file; never throws for the end.
    std::size_t ReadUpTo(void* out, std::size_t count);
    BYTE ReadByte();
    WORD ReadWord();
    std::int32_t ReadPackedLong();
    void ReadStringBody(CString& value);
    void SkipBytes(std::uint64_t count);
    // Bytes left in the file and the buffer; a length beyond them is cut short (cause 3).
    std::uint64_t BytesLeft() const;
    void RequireLeft(std::uint64_t count, const char* what) const;
    std::optional<std::vector<BYTE>> ReadHugeBlock();

    bool InSkipMode() const { return m_skipDepth != 0; }
    int Depth() const { return static_cast<int>(m_stack.size()); }

    CFile& m_file;
    CArchiveDocument* m_document;
    Mode m_mode = modeClosed;
    std::unique_ptr<std::array<BYTE, BufferSize>> m_buffer;
    std::size_t m_pos = 0; // next byte to read
    std::size_t m_end = 0; // end of valid (loading) or written (storing) bytes
    std::string m_version;
    std::vector<std::unique_ptr<ClassInfo>> m_storeClasses;
    std::vector<std::unique_ptr<ClassInfo>> m_loadClasses;
    ClassInfo* m_currentClass = nullptr;
    std::uint64_t m_recordCount = 0;
    std::vector<Frame> m_stack;
    int m_skipDepth = 0;
    WORD m_loadFlags = 0;
    // Records entered or skipped in this load; bounded by the input so that schemas of
    // records without data cannot make work out of nothing.
    std::uint64_t m_recordBudget = 0;
    CDocFontHandler m_fontTable;
    std::vector<int> m_fileFonts; // archive number of each stored font number
    BOOL m_pdf = FALSE;
    bool m_fromClipboard = false; // a header that is not ours is the archive's error
    int m_paperIndex = -1;
    std::unique_ptr<CPdfWriter> m_pdfWriter;
};
