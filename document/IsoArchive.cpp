/*
 * Saves and loads a tree of drawing objects through one set of BeginObject, Xfer and EndObject
 * calls, which the mode turns into noting, writing or reading. A save runs the objects twice: the
 * first pass records a field list (schema) per class and writes these and the font table when the
 * outermost record ends; Open with a null name then starts the second pass, which writes the
 * values. A load reads header, dictionary and fonts in Open, then compares each field asked for
 * with the stored schema and passes over what differs. In PDF mode a separate writer produces the
 * file.
 */
#include "document/IsoArchive.h"

#include "document/ArchiveDocument.h"
#include "document/CreateArchiveObject.h"
#include "document/OwnMemFile.h"
#include "document/PdfWriter.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/Abzatz.h"
#include "model/Cluster.h"
#include "model/Diagram.h"
#include "model/RectObList.h"
#include "model/Shape.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/Diagnostics.h"
#include "platform/FileException.h"
#include "platform/LogFont.h"
#include "platform/Memory.h"
#include "platform/MessageBox.h"
#include "platform/PosixFile.h"
#include "platform/WidthTable.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace {

// The escape \xA9 ends at the space; a hex digit placed right behind it would be taken into the
// same character.
constexpr char kSignature[] = "\xA9 Selvantix International, 1995. QVX file vers.";
// Leaves out the closing NUL, which is not stored.
constexpr std::size_t kSignatureSize = sizeof(kSignature) - 1;
static_assert(kSignatureSize == 47);
constexpr char kVersion[] = "01.01";
constexpr std::size_t kVersionSize = 5;

// Lies outside 0x40 to 0x7F, so a list reader can tell it from the class code of a further
// element.
constexpr BYTE kEndOfFields = 201; // ends a schema, a list and the dictionary
constexpr BYTE kEndMark = 0xCA;    // after the top record and after a huge block
constexpr BYTE kLongString = 0xFF; // a string length follows in 16 bits
constexpr BYTE kTypeList = 128;
constexpr BYTE kTypeString = 129;
constexpr BYTE kTypeShortBlock = 144;
constexpr BYTE kTypeBlock = 160;
constexpr BYTE kTypeHugeBlock = 176;
constexpr BYTE kTypeByte = 192;
constexpr BYTE kTypeWord = 194;
constexpr BYTE kTypeLong = 196;
constexpr BYTE kTypePoint = 198;
constexpr BYTE kTypeRect = 200;

constexpr WORD kPackedMax = 0x7FFF;  // 0x7FFFFFFF
constexpr WORD kPackedNone = 0x8001; // 0x80000001
constexpr WORD kPackedLong = 0x8002; // the 4-byte value follows
constexpr std::int32_t kLongMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLongNone = std::numeric_limits<std::int32_t>::min() + 1;

constexpr std::size_t kMaxShortLength = 0xFFFF; // strings and blocks
constexpr std::size_t kMaxEntryLength = 255;    // tags and schemas

// A class code is a field type as well: in a schema it stands for a whole nested record of that
// class.
bool IsObjectType(BYTE type) {
    return type >= 0x40 && type <= 0x7F;
}

// The field types that a schema may hold.
bool IsKnownType(BYTE type) {
    // The range from kTypeByte on also admits 193, 195, 197 and 199, which no Xfer method here
    // writes but SkipField can pass over.
    return IsObjectType(type) || type == kTypeList || type == kTypeString ||
           type == kTypeShortBlock || type == kTypeBlock || type == kTypeHugeBlock ||
           (type >= kTypeByte && type <= kEndOfFields);
}

[[noreturn]] void Corrupt(const std::string& detail) {
    CArchiveException::Throw(CArchiveException::corrupt, detail);
}

[[noreturn]] void CutShort(const std::string& detail) {
    CArchiveException::Throw(CArchiveException::endOfFile, detail);
}

std::string FormatName(const char* format, const char* name) {
    // Substitutes by plain search, so a percent sign in the name is not taken for a format.
    std::string text = format;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, name ? name : "");
    return text;
}

} // namespace

// Holds file by reference; it must outlive the archive, whose destructor may still write to it or
// seek in it.
CIsoArchive::CIsoArchive(CFile& file, CArchiveDocument* document)
    : m_file(file), m_document(document) {}

CIsoArchive::~CIsoArchive() {
    // Asked before Close, which sets the mode to modeClosed.
    if (IsLoading())
        m_fontTable.ReleaseAll();
    // Close can throw from its last write, and an exception leaving a destructor would end the
    // program.
    try {
        Close();
    } catch (const std::exception& error) {
        // A save that wants to know of its last flush closes the archive itself.
        TRACE("archive: closing failed: %s\n", error.what());
        m_mode = modeClosed;
    }
}

// --- Open and close -------------------------------------------------------------------------

BOOL CIsoArchive::Open(Mode mode, const char* name) {
    // A null name changes the pass of an open archive, as from modeStore1 to modeStore2. Buffer,
    // class list and font table carry over, so the second pass writes straight behind the
    // dictionary and fonts of the first. No record may be open at the switch.
    if (!name) {
        ASSERT(m_mode != modeClosed);
        if (m_mode == modeClosed)
            return FALSE;
        ASSERT(m_stack.empty());
        m_mode = mode;
        m_currentClass = nullptr;
        return TRUE;
    }
    ASSERT(m_mode == modeClosed);
    ASSERT(mode == modeLoad || mode == modeStore1);
    if (m_mode != modeClosed || (mode != modeLoad && mode != modeStore1))
        return FALSE;

    const bool loading = mode == modeLoad;
    // A memory file, or a file that is already open, is used as it stands and from its current
    // position.
    if (std::strcmp(name, MemoryFileName) != 0 && !m_file.IsOpen()) {
        auto* posix = dynamic_cast<CPosixFile*>(&m_file);
        ASSERT(posix); // other files come open
        if (!posix)
            return FALSE;
        CFileException error(CFileException::generic, 0, name);
        if (!posix->Open(name, loading ? CPosixFile::modeRead : CPosixFile::modeCreate, &error)) {
            TRACE("archive: cannot open %s: %s\n", name, error.what());
            if (m_document)
                m_document->ReportSaveLoadException(name, error, loading ? FALSE : TRUE);
            return FALSE;
        }
    }

    // With nothrow a lack of memory becomes FALSE; the mode is still modeClosed here, so the
    // archive stays closed.
    m_buffer.reset(new (std::nothrow) std::array<BYTE, BufferSize>);
    if (!m_buffer)
        return FALSE;
    m_pos = m_end = 0;
    m_stack.clear();
    m_skipDepth = 0;
    m_loadFlags = 0;
    m_currentClass = nullptr;
    m_mode = mode;

    // PDF output has its own header. The archive's header is not written, and WriteBytes drops
    // whatever reaches it while m_pdf is set.
    if (!loading && m_pdf) {
        m_pdfWriter.reset(new (std::nothrow) CPdfWriter(m_file, m_paperIndex));
        if (!m_pdfWriter) {
            m_mode = modeClosed;
            return FALSE;
        }
        m_pdfWriter->WriteHeader();
        return TRUE;
    }
    if (!loading) {
        WriteHeader();
        return TRUE;
    }
    if (!ReadHeader(name)) {
        m_mode = modeClosed;
        return FALSE;
    }
    m_recordCount = 0;
    // Bounds the work a damaged dictionary can cause. A record may take no bytes at all, when its
    // schema holds nothing but other such records: if each class names the next one twice, ten
    // levels down there are 1024 records without a byte read. Checking the bytes left would not
    // stop that, so records are counted as well.
    m_recordBudget = MaxNesting * (BytesLeft() + 1) + 1024;
    ReadDictionary();
    ReadFontTable();
    return TRUE;
}

BOOL CIsoArchive::Open(Mode mode, const char* name, std::span<const BYTE> clipboardBlock) {
    auto* memory = dynamic_cast<OwnMemFile*>(&m_file);
    ASSERT(memory && mode == modeLoad && name && std::strcmp(name, MemoryFileName) == 0);
    if (!memory || mode != modeLoad || !name || std::strcmp(name, MemoryFileName) != 0)
        return FALSE;
    // Attached before the ordinary Open, which reads the header from the block. m_fromClipboard
    // makes a bad header throw there instead of showing a message box.
    memory->Attach(clipboardBlock);
    m_fromClipboard = true;
    return Open(mode, name);
}

void CIsoArchive::Close() {
    if (m_mode == modeClosed)
        return;
    const Mode mode = m_mode;
    // Set before any writing, so that after a flush that throws, the destructor's call of Close
    // returns at once instead of trying again.
    m_mode = modeClosed;
    if (mode == modeLoad) {
        // The buffer reads ahead of what was asked for. If it holds 100 bytes and 60 were used,
        // the file goes back 40, so that its position is where the archive's reading stopped.
        const std::size_t unread = m_end - m_pos;
        m_pos = m_end = 0;
        if (unread)
            m_file.Seek(-static_cast<std::int64_t>(unread), CFile::current);
        return;
    }
    if (m_pdfWriter)
        m_pdfWriter->Finish();
    FlushBuffer();
    m_file.Flush();
}

void CIsoArchive::SetPdfMode(BOOL pdf, int paperIndex) {
    ASSERT(m_mode == modeClosed);
    m_pdf = pdf;
    m_paperIndex = paperIndex;
}

CPdfDrawing* CIsoArchive::GetPdfDrawing() {
    // Null in the first pass: the objects are run twice but must be drawn once.
    return m_mode == modeStore2 ? m_pdfWriter.get() : nullptr;
}

BOOL CIsoArchive::ReadHeader(const char* name) {
    std::array<char, kSignatureSize> signature{};
    std::array<char, kVersionSize> version{};
    // ReadUpTo returns a short count where ReadBytes would throw, so a file shorter than the
    // header is reported as not being of this format. The version is read but not compared with
    // kVersion.
    bool valid = ReadUpTo(signature.data(), kSignatureSize) == kSignatureSize &&
                 std::memcmp(signature.data(), kSignature, kSignatureSize) == 0 &&
                 ReadUpTo(version.data(), kVersionSize) == kVersionSize;
    BYTE previous = 0;
    while (valid) {
        BYTE byte = 0;
        if (ReadUpTo(&byte, 1) != 1) {
            valid = false;
            break;
        }
        // Text between the version and the first two newlines in a row is passed over. A file
        // without such a pair is read to its end and refused.
        if (byte == '\n' && previous == '\n')
            break;
        previous = byte;
    }
    if (!valid && m_fromClipboard)
        Corrupt("no archive image");
    if (!valid) {
        m_file.Abort();
        ShowMessageBox(FormatName("%s is not .QVX file", name), MB_OK | MB_ICONSTOP);
        return FALSE;
    }
    m_version.assign(version.data(), version.size());
    return TRUE;
}

void CIsoArchive::WriteHeader() {
    // The header takes 47 + 5 + 2 = 54 bytes; the two newlines are what ReadHeader looks for as
    // its end.
    WriteBytes(kSignature, kSignatureSize);
    WriteBytes(kVersion, kVersionSize);
    WriteBytes("\n\n", 2);
}

// --- Dictionary and font table --------------------------------------------------------------

void CIsoArchive::ReadDictionary() {
    m_loadClasses.clear();
    for (;;) {
        const BYTE tagLength = ReadByte();
        const BYTE code = ReadByte();
        // A zero tag length ends the dictionary only together with kEndOfFields, so a class with
        // an empty tag can still be listed.
        if (tagLength == 0 && code == kEndOfFields)
            return;
        auto info = std::make_unique<ClassInfo>();
        info->code = code;
        info->tag.resize(tagLength);
        ReadBytes(info->tag.data(), tagLength);
        info->schema.resize(ReadByte());
        ReadBytes(info->schema.data(), info->schema.size());
        // FindLoadClass returns the first match, so a second entry with the same code would never
        // be reached.
        if (FindLoadClass(code))
            Corrupt("class code " + std::to_string(code) + " listed twice");
        CheckSchema(*info);
        m_loadClasses.push_back(std::move(info));
    }
}

void CIsoArchive::CheckSchema(const ClassInfo& info) const {
    const std::vector<BYTE>& schema = info.schema;
    // The loops over a schema stop at kEndOfFields and test no index. They rely on this check: the
    // end is present, and it stands at the last place only.
    if (schema.empty() || schema.back() != kEndOfFields)
        Corrupt("schema of " + info.tag + " without its end");
    for (std::size_t i = 0; i + 1 < schema.size(); ++i)
        if (schema[i] == kEndOfFields || !IsKnownType(schema[i]))
            Corrupt("schema of " + info.tag + " holds type " + std::to_string(schema[i]));
}

void CIsoArchive::WriteDictionary() {
    // The class noted last is written first. The loader looks classes up by code, so the order
    // makes no difference to it.
    for (auto it = m_storeClasses.rbegin(); it != m_storeClasses.rend(); ++it) {
        const ClassInfo& info = **it;
        // Both lengths are stored in one byte. They are tested before the casts below, which would
        // turn 256 into 0.
        if (info.tag.size() > kMaxEntryLength)
            CArchiveException::Throw(CArchiveException::tooLong, "tag " + info.tag);
        if (info.schema.size() > kMaxEntryLength)
            CArchiveException::Throw(CArchiveException::tooLong, "schema of " + info.tag);
        WriteByte(static_cast<BYTE>(info.tag.size()));
        WriteByte(info.code);
        WriteBytes(info.tag.data(), info.tag.size());
        WriteByte(static_cast<BYTE>(info.schema.size()));
        WriteBytes(info.schema.data(), info.schema.size());
    }
    WriteByte(0);
    WriteByte(kEndOfFields);
}

bool CIsoArchive::CarriesWidthTables() const {
    // Nothing in the stream says whether width tables follow the fonts. Writer and reader must get
    // the same answer here, or the reader takes the wrong number of bytes for each font.
    return ClipArchiveFlag == 1 || (m_document && m_document->GetTransferFlag());
}

void CIsoArchive::ReadFontTable() {
    const WORD count = ReadWord();
    const bool widths = CarriesWidthTables();
    const std::uint64_t perFont = LOGFONT_STORED_SIZE + (widths ? WIDTH_TABLE_STORED_SIZE : 0);
    // Checked before room is reserved for count fonts. The product is formed in 64 bits, so it
    // cannot overflow.
    RequireLeft(count * perFont, "font table");
    m_fileFonts.clear();
    m_fileFonts.reserve(count);
    for (WORD i = 0; i < count; ++i) {
        LogFontBytes stored;
        ReadBytes(stored.data(), stored.size());
        LOGFONT font;
        ReadLogFont(stored, font);
        const int number = m_fontTable.AddLogFont(font);
        if (number < 0)
            Corrupt("more fonts than a font table holds");
        // The place in this vector is the number used in the file, the value is the number in
        // m_fontTable; the two may differ.
        m_fileFonts.push_back(number);
        if (!widths)
            continue;
        WidthTableBytes storedWidths;
        ReadBytes(storedWidths.data(), storedWidths.size());
        WidthTable table;
        ReadWidthTable(storedWidths, table);
        m_fontTable.SetWidthTable(number, table); // kept only when the font has none yet
    }
}

void CIsoArchive::WriteFontTable() {
    const int count = m_fontTable.GetFontCount();
    const bool widths = CarriesWidthTables();
    WriteWord(static_cast<WORD>(count));
    // Fonts are written from 0 up without a gap, so a font's place in the file is its number and
    // needs no storing.
    for (int number = 0; number < count; ++number) {
        ASSERT(m_fontTable.IsFontInUse(number)); // the first pass releases nothing
        const LogFontBytes stored = WriteLogFont(*m_fontTable.GetLogFont(number));
        WriteBytes(stored.data(), stored.size());
        if (!widths)
            continue;
        // A font without widths is resolved first. If it still has none, a blank table is written
        // below, since the reader expects one of fixed size for each font.
        if (!m_fontTable.GetWidthTable(number))
            m_fontTable.ResolveFont(number);
        const WidthTable* table = m_fontTable.GetWidthTable(number);
        ASSERT(table);
        const WidthTableBytes storedWidths = WriteWidthTable(table ? *table : WidthTable{});
        WriteBytes(storedWidths.data(), storedWidths.size());
    }
}

int CIsoArchive::ArchiveFontNumber(int storedNumber) const {
    // The number comes from the file, so it is checked before it is used as an index.
    if (storedNumber < 0 || static_cast<std::size_t>(storedNumber) >= m_fileFonts.size())
        Corrupt("font number " + std::to_string(storedNumber) + " outside the font table");
    return m_fileFonts[static_cast<std::size_t>(storedNumber)];
}

// --- Records --------------------------------------------------------------------------------

void CIsoArchive::BeginObject(BYTE code, const char* tag) {
    if (m_pdf)
        return; // a PDF export transfers no field
    switch (m_mode) {
    case modeStore1: {
        // Notes the record as one field of its parent, before m_currentClass moves on to the
        // record's own class.
        Note(code);
        m_stack.push_back(Frame{.storeClass = m_currentClass});
        // A class is described once; the fields of its further records are noted nowhere. A new
        // entry joins m_storeClasses before its fields are known, so a record of the same class
        // nested inside the first one is found here too.
        if (FindStoreClass(code)) {
            m_currentClass = nullptr;
            return;
        }
        auto info = std::make_unique<ClassInfo>();
        info->tag = tag ? tag : "";
        info->code = code;
        m_currentClass = info.get();
        m_storeClasses.push_back(std::move(info));
        return;
    }
    case modeStore2:
        // Only a list element carries its class code in the data. For an object field the parent's
        // schema already names the class.
        if (!m_stack.empty() && m_stack.back().isList)
            WriteByte(code);
        ASSERT(FindStoreClass(code));
        m_stack.push_back(Frame{});
        return;
    case modeLoad:
        break;
    case modeClosed:
        return;
    }

    CountRecord();
    if (Depth() >= MaxNesting)
        Corrupt("records nested too deeply");
    Frame frame;
    // A record being skipped still gets a frame, so that its EndObject has one to pop.
    if (InSkipMode()) {
        m_stack.push_back(frame);
        return;
    }
    if (!m_stack.empty() && !m_stack.back().isList) {
        // An object field: the parent's stored entry must name this class.
        Frame& parent = m_stack.back();
        const BYTE stored = parent.loadClass->schema[parent.position];
        // Another type is stored where the parent asks for this record. The stored field is read
        // past, unless the parent's fields have run out, and parentAdvanced keeps EndObject from
        // moving the parent's position a second time.
        if (stored != code) {
            frame.parentAdvanced = true;
            if (stored == kEndOfFields) {
                m_loadFlags |= LoadMissingFields;
            } else {
                SkipField(stored, 0);
                ++parent.position;
                m_loadFlags |= LoadOtherFields;
            }
            m_stack.push_back(frame);
            m_skipDepth = Depth(); // the record reads nothing and keeps its defaults
            return;
        }
    }
    // The parent's position stays on this field while the record is read; EndObject moves it on.
    frame.loadClass = &RequireLoadClass(code);
    m_stack.push_back(frame);
}

void CIsoArchive::EndObject() {
    if (m_mode == modeClosed || m_pdf)
        return;
    ASSERT(!m_stack.empty() && !m_stack.back().isList);
    if (m_stack.empty())
        return;
    if (IsStoring()) {
        if (m_mode == modeStore1) {
            Note(kEndOfFields);
            // Further fields now go to the enclosing class again, or nowhere if that one was
            // described before.
            m_currentClass = m_stack.back().storeClass;
        }
        m_stack.pop_back();
        // The outermost record has ended, so each class met now has its whole schema. A first pass
        // must therefore run exactly one outermost record: a second would write dictionary and
        // fonts again.
        if (m_stack.empty() && m_mode == modeStore1) {
            WriteDictionary();
            WriteFontTable();
        }
        return;
    }

    Frame& frame = m_stack.back();
    // The file holds more fields than were asked for. They are read past, so that the next record
    // starts at its own first byte.
    if (!InSkipMode() && frame.loadClass &&
        frame.loadClass->schema[frame.position] != kEndOfFields) {
        SkipRestOfRecord(frame);
        m_loadFlags |= LoadExtraFields;
    }
    const int depth = Depth();
    const bool parentAdvanced = frame.parentAdvanced;
    m_stack.pop_back();
    // Skipping ends with the record that started it, not with one nested inside it.
    if (m_skipDepth == depth)
        m_skipDepth = 0;
    // Just a record read as an object field moves its parent on. An outermost record has no
    // parent, a list has no schema position, and a mismatched record was dealt with in
    // BeginObject.
    if (m_stack.empty() || m_stack.back().isList || parentAdvanced || InSkipMode())
        return;
    Frame& parent = m_stack.back();
    ASSERT(parent.loadClass && parent.loadClass->schema[parent.position] != kEndOfFields);
    ++parent.position;
}

void CIsoArchive::Note(BYTE type) {
    ASSERT(IsKnownType(type));
    // Null inside a list, outside a record and in a class already described; the field is then not
    // noted.
    if (m_currentClass)
        m_currentClass->schema.push_back(type);
}

CIsoArchive::ClassInfo* CIsoArchive::FindStoreClass(BYTE code) {
    for (const auto& info : m_storeClasses)
        if (info->code == code)
            return info.get();
    return nullptr;
}

const CIsoArchive::ClassInfo* CIsoArchive::FindLoadClass(BYTE code) const {
    for (const auto& info : m_loadClasses)
        if (info->code == code)
            return info.get();
    return nullptr;
}

const CIsoArchive::ClassInfo& CIsoArchive::RequireLoadClass(BYTE code) const {
    const ClassInfo* info = FindLoadClass(code);
    if (!info)
        Corrupt("class code " + std::to_string(code) + " missing from the dictionary");
    return *info;
}

bool CIsoArchive::Match(BYTE type) {
    if (m_stack.empty())
        return true; // a bare field outside any record
    Frame& frame = m_stack.back();
    ASSERT(!frame.isList); // a list holds records, not fields
    // False leaves the caller's variable untouched, so its default stands.
    if (frame.isList || InSkipMode() || !frame.loadClass)
        return false;
    const BYTE stored = frame.loadClass->schema[frame.position];
    if (stored == type) {
        ++frame.position;
        return true;
    }
    // The stored record has fewer fields than are asked for. The position stays on the end mark,
    // so the fields still to come get the same answer.
    if (stored == kEndOfFields) {
        m_loadFlags |= LoadMissingFields;
        return false;
    }
    m_loadFlags |= LoadOtherFields;
    // A nested record is stored where a plain field is wanted. The rest of this record is read
    // past and its remaining fields keep their defaults until EndObject.
    if (IsObjectType(stored)) {
        SkipRestOfRecord(frame);
        m_skipDepth = Depth();
        return false;
    }
    // One stored field is given up for the one asked for. With the stored types word, long and a
    // request for string, long, the string skips the word's 2 bytes and keeps its default, and the
    // long then matches.
    SkipField(stored, 0);
    ++frame.position;
    return false;
}

void CIsoArchive::SkipRestOfRecord(Frame& frame) {
    const std::vector<BYTE>& schema = frame.loadClass->schema;
    // Leaves the position on the end mark, so EndObject finds no extra fields afterwards.
    while (schema[frame.position] != kEndOfFields)
        SkipField(schema[frame.position++], 0);
}

void CIsoArchive::SkipRecord(BYTE code, int depth) {
    // Bounds the recursion through SkipField; a class whose schema names itself would otherwise
    // never end.
    if (depth > MaxNesting)
        Corrupt("stored records nested too deeply");
    CountRecord();
    // A skipped record needs its dictionary entry as much as a loaded one, since the schema alone
    // tells how long it is.
    const ClassInfo& info = RequireLoadClass(code);
    for (std::size_t i = 0; info.schema[i] != kEndOfFields; ++i)
        SkipField(info.schema[i], depth);
}

void CIsoArchive::SkipField(BYTE type, int depth) {
    if (IsObjectType(type)) {
        SkipRecord(type, depth + 1);
        return;
    }
    switch (type) {
    case kTypeList:
        // Elements follow one another, each behind its class code, with no count in front.
        for (BYTE code = ReadByte(); code != kEndOfFields; code = ReadByte()) {
            RequireElementCode(code);
            SkipRecord(code, depth + 1);
        }
        return;
    case kTypeString: {
        std::size_t length = ReadByte();
        if (length == kLongString)
            length = ReadWord();
        SkipBytes(length);
        return;
    }
    case kTypeShortBlock:
        SkipBytes(ReadByte());
        return;
    case kTypeBlock:
        SkipBytes(ReadWord());
        return;
    case kTypeHugeBlock: {
        const std::int32_t length = ReadPackedLong();
        if (length < 0)
            Corrupt("negative huge block length");
        // An empty block is a bare zero length without an end byte, as StoreHugeBlock writes it.
        if (length == 0)
            return;
        SkipBytes(static_cast<std::uint64_t>(length));
        if (ReadByte() != kEndMark)
            Corrupt("huge block without its end byte");
        return;
    }
    case 192:
        SkipBytes(1);
        return;
    // Types 193, 197 and 199 have fixed sizes of 2, 4 and 8 bytes and are not packed.
    case 193:
    case 194:
        SkipBytes(2);
        return;
    case 197:
        SkipBytes(4);
        return;
    case 199:
        SkipBytes(8);
        return;
    // A packed value takes 2 or 6 bytes, which shows only on reading it, so it cannot be skipped
    // by a fixed count.
    case 195:
    case 196:
        ReadPackedLong();
        return;
    case 198:
        for (int i = 0; i < 2; ++i)
            ReadPackedLong();
        return;
    case 200:
        for (int i = 0; i < 4; ++i)
            ReadPackedLong();
        return;
    default:
        // The dictionary admits no other type.
        Corrupt("field of type " + std::to_string(type));
    }
}

void CIsoArchive::CountRecord() {
    if (++m_recordCount > m_recordBudget)
        Corrupt("more records than the file can hold");
}

void CIsoArchive::RequireElementCode(BYTE code) const {
    // A picture is stored as an object field through XferDib, not as a list element.
    if (!IsObjectType(code) || code == ArchiveClass::Dib)
        Corrupt("list element of class code " + std::to_string(code));
}

// --- Field transfers ------------------------------------------------------------------------

template <class Store, class Load>
CIsoArchive& CIsoArchive::Transfer(BYTE type, Store store, Load load) {
    if (m_pdf)
        return *this;
    // The first pass notes the type alone, the second writes the value alone. Both passes must
    // therefore ask for the same fields in the same order, or the schema no longer describes the
    // data.
    switch (m_mode) {
    case modeStore1:
        Note(type);
        break;
    case modeStore2:
        store();
        break;
    case modeLoad:
        if (Match(type))
            load();
        break;
    case modeClosed:
        break;
    }
    return *this;
}

CIsoArchive& CIsoArchive::XferByte(BYTE& value) {
    return Transfer(
        kTypeByte, [&] { WriteByte(value); }, [&] { value = ReadByte(); });
}

CIsoArchive& CIsoArchive::XferByte(std::int16_t& value) {
    // One byte is stored and comes back without a sign, so the values that survive are 0 to 255.
    return Transfer(
        kTypeByte, [&] { WriteByte(static_cast<BYTE>(value & 0xFF)); },
        [&] { value = ReadByte(); });
}

CIsoArchive& CIsoArchive::XferWord(WORD& value) {
    return Transfer(
        kTypeWord, [&] { WriteWord(value); }, [&] { value = ReadWord(); });
}

CIsoArchive& CIsoArchive::XferWord(std::int16_t& value) {
    return Transfer(
        kTypeWord, [&] { WriteWord(static_cast<WORD>(value)); },
        [&] { value = static_cast<std::int16_t>(ReadWord()); });
}

CIsoArchive& CIsoArchive::XferLong(std::int32_t& value) {
    return Transfer(
        kTypeLong, [&] { WritePackedLong(value); }, [&] { value = ReadPackedLong(); });
}

CIsoArchive& CIsoArchive::XferLong(DWORD& value) {
    // The casts keep the bit pattern: 0xFFFFFFFF is packed as -1 in 2 bytes and comes back as
    // 0xFFFFFFFF.
    return Transfer(
        kTypeLong, [&] { WritePackedLong(static_cast<std::int32_t>(value)); },
        [&] { value = static_cast<DWORD>(ReadPackedLong()); });
}

CIsoArchive& CIsoArchive::XferPoint(LPoint& value) {
    return Transfer(
        kTypePoint,
        [&] {
            WritePackedLong(value.x);
            WritePackedLong(value.y);
        },
        [&] {
            value.x = ReadPackedLong();
            value.y = ReadPackedLong();
        });
}

CIsoArchive& CIsoArchive::XferRect(LRect& value) {
    return Transfer(
        kTypeRect,
        [&] {
            for (std::int32_t side : {value.left, value.top, value.right, value.bottom})
                WritePackedLong(side);
        },
        [&] {
            value.left = ReadPackedLong();
            value.top = ReadPackedLong();
            value.right = ReadPackedLong();
            value.bottom = ReadPackedLong();
        });
}

CIsoArchive& CIsoArchive::XferString(CString& value) {
    return Transfer(
        kTypeString,
        [&] {
            WriteStringBody(
                std::string_view(value.c_str(), static_cast<std::size_t>(value.GetLength())));
        },
        [&] { ReadStringBody(value); });
}

CIsoArchive& CIsoArchive::XferBlock(std::vector<BYTE>& block) {
    return Transfer(
        kTypeBlock,
        [&] {
            if (block.size() > kMaxShortLength)
                CArchiveException::Throw(CArchiveException::tooLong, "block too long");
            WriteWord(static_cast<WORD>(block.size()));
            WriteBytes(block.data(), block.size());
        },
        [&] {
            const WORD length = ReadWord();
            // Tested before memory is taken for a length that came from the file.
            RequireLeft(length, "block");
            std::optional<std::vector<BYTE>> read = AllocateBlock(length);
            if (!read)
                throw std::bad_alloc();
            ReadBytes(read->data(), length);
            // Replaced only after the whole block was read; a read that throws leaves the old
            // contents.
            block = std::move(*read);
        });
}

CIsoArchive& CIsoArchive::XferHugeBlock(std::optional<std::vector<BYTE>>& block) {
    // Does not go through Transfer, because StoreHugeBlock notes the type itself. No block and an
    // empty block are both stored as length 0 and load as no block.
    if (IsStoring()) {
        StoreHugeBlock(block ? std::span<const BYTE>(*block) : std::span<const BYTE>());
    } else if (IsLoading() && Match(kTypeHugeBlock)) {
        block = ReadHugeBlock();
    }
    return *this;
}

CIsoArchive& CIsoArchive::XferObList(CRectObList& list) {
    if (m_mode == modeClosed)
        return *this;
    if (m_pdf) {
        // The second pass draws the children; the first has nothing to note.
        if (m_mode == modeStore2)
            for (CObject* element : list)
                SerializeElement(*element);
        return *this;
    }
    if (IsStoring()) {
        if (m_mode == modeStore1)
            Note(kTypeList);
        ClassInfo* saved = m_currentClass;
        // The owner's schema gets the one entry kTypeList. With no current class, the codes of the
        // elements are not noted in it.
        m_currentClass = nullptr;
        // The isList frame is what makes BeginObject write each element's class code in the second
        // pass.
        m_stack.push_back(Frame{.isList = true});
        // VERIFY and not ASSERT, since the call itself must run in release builds too.
        for (CObject* element : list)
            VERIFY(SerializeElement(*element));
        m_stack.pop_back();
        m_currentClass = saved;
        if (m_mode == modeStore2)
            WriteByte(kEndOfFields);
        return *this;
    }

    if (!Match(kTypeList))
        return *this;
    m_stack.push_back(Frame{.isList = true});
    // The code is read here, so under a list frame BeginObject takes it as given and reads none.
    for (BYTE code = ReadByte(); code != kEndOfFields; code = ReadByte()) {
        RequireElementCode(code);
        // Memory running out gives the load up (the element is not merely read past: the
        // document would lose it unseen).
        CObject* element = CanHold(list, code) ? CreateArchiveElement(code) : nullptr;
        if (!element || !HasRecord(*element)) {
            // A class this program does not make, or an element the list cannot hold: read
            // past; the element is lost when the document is saved again, so the user is told
            // as for other skipped fields.
            delete element;
            SkipRecord(code, Depth());
            m_loadFlags |= LoadOtherFields;
            continue;
        }
        // Joins the list before its contents are read, so an exception during the reading does not
        // leave the element without an owner.
        JournalAddTail(element, list);
        SerializeElement(*element);
    }
    m_stack.pop_back();
    return *this;
}

template <class Give>
void CIsoArchive::XferHeldBlock(std::span<const BYTE> stored, Give give) {
    if (IsStoring()) {
        StoreHugeBlock(stored);
        return;
    }
    if (!IsLoading() || !Match(kTypeHugeBlock))
        return;
    // An empty block comes back as no value, and give is then not called: the receiver keeps what
    // it had.
    if (std::optional<std::vector<BYTE>> block = ReadHugeBlock()) {
        // Taken before the call, because the order in which arguments are evaluated is unspecified
        // and a moved-from block may already be empty.
        const std::size_t length = block->size();
        give(std::move(*block), length);
    }
}

bool CIsoArchive::CanHold(const CRectObList& list, BYTE code) {
    using namespace ArchiveClass;
    // dynamic_cast also matches derived classes and the first match decides, so a list class
    // derived from one of these with other contents must be tested ahead of it.
    if (dynamic_cast<const CCluster*>(&list)) // clusters and words
        return code == Stroke;
    if (dynamic_cast<const CShape*>(&list)) // shapes and pictures
        return false;
    if (dynamic_cast<const CAbzatz*>(&list))
        return code == Logos || code == Cluster;
    if (dynamic_cast<const CDiagram*>(&list))
        return code == Abzatz || code == Cluster || code == Diagram || code == Ellipse ||
               code == Line || code == Rectangle || code == Shape || code == Image;
    // The root list and a list on the clipboard; files of ink alone keep it at the top.
    return code == Abzatz || code == Diagram || code == Cluster;
}

bool CIsoArchive::HasRecord(const CObject& element) {
    // Accepts the same two kinds that SerializeElement handles, so an element that passes here can
    // be read.
    return CRectObList::AsList(&element) != nullptr || dynamic_cast<const CStroke*>(&element);
}

bool CIsoArchive::SerializeElement(CObject& element) {
    if (auto* stroke = dynamic_cast<CStroke*>(&element)) {
        stroke->SerializeIso(*this);
        return true;
    }
    if (CRectObList* list = CRectObList::AsList(&element)) {
        list->SerializeIso(*this);
        return true;
    }
    return false;
}

CIsoArchive& CIsoArchive::XferDib(CDIB& dib, BOOL withImage) {
    BeginObject(ArchiveClass::Dib, "DIB");
    if (IsStoring() && withImage)
        dib.EnsureMemoryCopy(); // the program's own picture; a load never opens a file
    // Starts from the present name; if the stored record lacks the field, the same name is set
    // again.
    CString name(dib.GetFileName().string());
    XferString(name);
    if (IsLoading())
        dib.SetFileName(name.c_str());
    // Without the image an empty block is stored, so the record has the same two fields either way
    // and the schema holds for both.
    XferHeldBlock(withImage ? dib.HeldBytes() : std::span<const BYTE>(),
                  [&](std::vector<BYTE> block, std::size_t length) {
                      dib.SetMemoryCopy(std::move(block), length);
                  });
    EndObject();
    return *this;
}

CIsoArchive& CIsoArchive::XferSound(CSound& sound) {
    BeginObject(ArchiveClass::Sound, "SOUND");
    CString name(sound.GetFileName().string());
    // The name and the two longs must be transferred before the sound data in each mode, as this
    // order is the schema.
    XferString(name);
    XferLong(sound.m_reserved1);
    XferLong(sound.m_reserved2);
    if (IsLoading())
        sound.SetFileName(name.c_str());
    XferHeldBlock(sound.DataBytes(), [&](std::vector<BYTE> block, std::size_t length) {
        sound.SetData(std::move(block), length);
    });
    EndObject();
    return *this;
}

BOOL CIsoArchive::IsPeerTransfer() const {
    return m_document && m_document->GetTransferFlag();
}

void CIsoArchive::WriteEndMark() {
    // Writes in either pass, so it belongs after the second one; after the first the byte would
    // land between the font table and the values.
    if (IsStoring())
        WriteByte(kEndMark);
}

BOOL CIsoArchive::CheckEndMark() {
    if (!IsLoading())
        return FALSE;
    BYTE byte = 0;
    // ReadUpTo makes a missing byte FALSE instead of an exception.
    return ReadUpTo(&byte, 1) == 1 && byte == kEndMark;
}

// --- Writing --------------------------------------------------------------------------------

std::vector<BYTE> CIsoArchive::PackLong(std::int32_t value) {
    auto word = [](WORD w) { return std::vector<BYTE>{BYTE(w & 0xFF), BYTE(w >> 8)}; };
    if (value == kLongMax)
        return word(kPackedMax);
    if (value == kLongNone)
        return word(kPackedNone);
    // Three values in the 16-bit range have the same bits as the special words: 32767, -32767 and
    // -32766. They take the long form, so 32767 becomes 02 80 FF 7F 00 00 while 5 is just 05 00.
    if (value >= -32768 && value <= 32767) {
        const WORD w = static_cast<WORD>(static_cast<std::int16_t>(value));
        if (w != kPackedMax && w != kPackedNone && w != kPackedLong)
            return word(w);
    }
    const auto u = static_cast<std::uint32_t>(value);
    return {BYTE(kPackedLong & 0xFF),
            BYTE(kPackedLong >> 8),
            BYTE(u),
            BYTE(u >> 8),
            BYTE(u >> 16),
            BYTE(u >> 24)};
}

void CIsoArchive::WriteBytes(const void* bytes, std::size_t count) {
    if (m_pdf)
        return; // the writer alone writes a PDF file
    const auto* from = static_cast<const BYTE*>(bytes);
    while (count) {
        // Flushed when the next byte finds no room, so a buffer that is exactly full waits until
        // more is written or the archive is closed.
        if (m_end == BufferSize)
            FlushBuffer();
        const std::size_t part = std::min(count, BufferSize - m_end);
        std::memcpy(m_buffer->data() + m_end, from, part);
        m_end += part;
        from += part;
        count -= part;
    }
}

void CIsoArchive::WriteWord(WORD value) {
    const BYTE bytes[2] = {BYTE(value & 0xFF), BYTE(value >> 8)};
    WriteBytes(bytes, 2);
}

void CIsoArchive::WritePackedLong(std::int32_t value) {
    const std::vector<BYTE> packed = PackLong(value);
    WriteBytes(packed.data(), packed.size());
}

void CIsoArchive::WriteStringBody(std::string_view text) {
    if (text.size() > kMaxShortLength)
        CArchiveException::Throw(CArchiveException::tooLong, "string too long");
    // Lengths up to 254 take one byte. 255 is the marker itself, so from there on the length
    // follows as a word: 300 is stored as FF 2C 01.
    if (text.size() < kLongString) {
        WriteByte(static_cast<BYTE>(text.size()));
    } else {
        WriteByte(kLongString);
        WriteWord(static_cast<WORD>(text.size()));
    }
    WriteBytes(text.data(), text.size());
}

void CIsoArchive::StoreHugeBlock(std::span<const BYTE> bytes) {
    if (m_pdf)
        return;
    if (m_mode == modeStore1) {
        Note(kTypeHugeBlock);
        return;
    }
    if (m_mode != modeStore2)
        return;
    // The length is stored as a signed 32-bit value, and the reader refuses a negative one.
    if (bytes.size() > static_cast<std::size_t>(kLongMax))
        CArchiveException::Throw(CArchiveException::tooLong, "huge block too long");
    WritePackedLong(static_cast<std::int32_t>(bytes.size()));
    if (bytes.empty())
        return;
    // The block goes to the file directly, past the buffer. The bytes already buffered, its length
    // among them, have to reach the file first.
    FlushBuffer();
    m_file.Write(bytes.data(), bytes.size());
    m_file.Flush();
    WriteByte(kEndMark);
}

void CIsoArchive::FlushBuffer() {
    if (!m_buffer || m_end == 0)
        return;
    const std::size_t count = m_end;
    // Cleared before the write, so that after a write that throws, a later flush does not send the
    // same bytes again.
    m_end = 0;
    m_file.Write(m_buffer->data(), count);
}

// --- Reading --------------------------------------------------------------------------------

void CIsoArchive::Require(std::size_t count) {
    ASSERT(count <= BufferSize);
    if (m_end - m_pos >= count)
        return;
    BYTE* buffer = m_buffer->data();
    // Moves the unread bytes to the front to make room behind them. Pointers into the buffer are
    // stale afterwards, so callers take theirs after this call.
    std::memmove(buffer, buffer + m_pos, m_end - m_pos);
    m_end -= m_pos;
    m_pos = 0;
    while (m_end < count) {
        const std::size_t got = m_file.Read(buffer + m_end, BufferSize - m_end);
        if (got == 0)
            CutShort("the file ends inside a record");
        m_end += got;
    }
}

void CIsoArchive::ReadBytes(void* out, std::size_t count) {
    auto* to = static_cast<BYTE*>(out);
    while (count) {
        // The buffer is empty here and Require can deliver at most BufferSize, so a longer read
        // goes round the loop several times.
        if (m_pos == m_end)
            Require(std::min(count, BufferSize));
        const std::size_t part = std::min(count, m_end - m_pos);
        std::memcpy(to, m_buffer->data() + m_pos, part);
        m_pos += part;
        to += part;
        count -= part;
    }
}

std::size_t CIsoArchive::ReadUpTo(void* out, std::size_t count) {
    auto* to = static_cast<BYTE*>(out);
    std::size_t done = 0;
    while (done < count) {
        if (m_pos == m_end) {
            m_pos = m_end = 0;
            m_end = m_file.Read(m_buffer->data(), BufferSize);
            // The end of the file is no error here; the count returned shows how much was there.
            if (m_end == 0)
                break;
        }
        const std::size_t part = std::min(count - done, m_end - m_pos);
        std::memcpy(to + done, m_buffer->data() + m_pos, part);
        m_pos += part;
        done += part;
    }
    return done;
}

BYTE CIsoArchive::ReadByte() {
    Require(1);
    return (*m_buffer)[m_pos++];
}

WORD CIsoArchive::ReadWord() {
    Require(2);
    const BYTE* at = m_buffer->data() + m_pos;
    m_pos += 2;
    return static_cast<WORD>(at[0] | at[1] << 8);
}

std::int32_t CIsoArchive::ReadPackedLong() {
    const WORD word = ReadWord();
    if (word == kPackedMax)
        return kLongMax;
    if (word == kPackedNone)
        return kLongNone;
    // The cast to 16 signed bits restores the sign: FF FF reads as -1, not as 65535.
    if (word != kPackedLong)
        return static_cast<std::int16_t>(word);
    Require(4);
    const BYTE* at = m_buffer->data() + m_pos;
    m_pos += 4;
    const std::uint32_t u = std::uint32_t(at[0]) | std::uint32_t(at[1]) << 8 |
                            std::uint32_t(at[2]) << 16 | std::uint32_t(at[3]) << 24;
    return static_cast<std::int32_t>(u);
}

void CIsoArchive::ReadStringBody(CString& value) {
    std::size_t length = ReadByte();
    if (length == kLongString)
        length = ReadWord();
    RequireLeft(length, "string");
    std::string text(length, '\0');
    ReadBytes(text.data(), length); // in parts: a string may be longer than the buffer
    value = CString(std::string_view(text));
}

void CIsoArchive::SkipBytes(std::uint64_t count) {
    // Checked first because seeking past the end of a file usually succeeds, and the cut would
    // show only at some later read.
    RequireLeft(count, "skipped field");
    // Uses up the buffered bytes before seeking: the file position already lies behind them, so
    // seeking by the full count would go too far.
    const std::size_t inBuffer =
        static_cast<std::size_t>(std::min<std::uint64_t>(count, m_end - m_pos));
    m_pos += inBuffer;
    count -= inBuffer;
    if (count)
        m_file.Seek(static_cast<std::int64_t>(count), CFile::current);
}

std::uint64_t CIsoArchive::BytesLeft() const {
    const std::uint64_t length = m_file.GetLength();
    const std::uint64_t position = m_file.GetPosition();
    // Bytes read ahead still count. With a file of 1000 bytes, 600 read into the buffer and 250 of
    // them used, 400 + 350 = 750 are left.
    return (length > position ? length - position : 0) + (m_end - m_pos);
}

void CIsoArchive::RequireLeft(std::uint64_t count, const char* what) const {
    if (count > BytesLeft())
        CutShort(std::string(what) + " longer than the bytes left");
}

std::optional<std::vector<BYTE>> CIsoArchive::ReadHugeBlock() {
    const std::int32_t length = ReadPackedLong();
    if (length < 0)
        Corrupt("negative huge block length");
    if (length == 0)
        return std::nullopt;
    const auto size = static_cast<std::size_t>(length);
    // One more than the block, for its end byte.
    RequireLeft(std::uint64_t(size) + 1, "huge block");
    std::optional<std::vector<BYTE>> block = AllocateBlock(size);
    if (!block) {
        // The user is told of the lack of memory here, as the exception that then ends the load is
        // of the corrupt kind.
        ShowMessageBox("Insufficient memory to load BitMap", MB_OK);
        Corrupt("no memory for a huge block");
    }
    ReadBytes(block->data(), size);
    if (ReadByte() != kEndMark)
        Corrupt("huge block without its end byte");
    return block;
}
