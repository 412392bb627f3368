// The bridge build's additions to the support layer: tracked and guarded memory blocks, debug
// output, files by mode code, real-number arithmetic, string helpers and a 32-bit square root.
// Process-wide and unlocked: the bridge calls them from one thread at a time.
#pragma once

#include "pen/portlib/BridgePortLib.h"

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>

namespace BridgePortLib {

// --- Block tracking -------------------------------------------------------------------------

inline constexpr int kBlockTableSize = 1000;

// One table of recorded blocks: the block (plain handle or guarded caller address) and its size
// with the header, kept in order of allocation without gaps.
struct BlockTable {
    const void* blocks[kBlockTableSize] = {};
    std::uint32_t sizes[kBlockTableSize] = {};
    int count = 0;
};

// Records a block at the table's end. The 1000th entry, and every block that finds the table
// full (and so goes unrecorded), send "!Out of memory debug blocks!". Answers whether the block
// was recorded.
bool TrackBlock(BlockTable& table, const void* block, std::uint32_t size);

// Removes a block, moving the later entries down. Not found: sends "!No such block to free!" and
// answers false.
bool UntrackBlock(BlockTable& table, const void* block);

// The process-wide tables of MemAlloc and MemAllocLock.
const BlockTable& PlainBlocks();
const BlockTable& GuardedBlocks();

// Sends "\nQueryBlocks: <plain> + <guarded> blocks occupied.\n" to the error output.
void QueryBlocks();

// The 32-bit pattern written right after the caller's bytes of every guarded block.
inline constexpr std::uint32_t kGuardWord = 0x5AFEB10Cu;

// Memory of the bridge build, replacing the plain layer's behaviour:
// - MemAlloc records the block in the plain table; MemAllocLock makes a guarded block (total
//   size, handle, the caller's bytes, then kGuardWord) and records it in the guarded table.
// - The layer knows every live block, also those the full tables no longer record. MemFree and
//   MemFreeLock free only such a block, with the size recorded for it. Any other handle or
//   address sends "!No such block to free!" and frees nothing; a guarded block whose header or
//   guard word changed sends "!Allocated memory boundaries are incorrect!" and is still freed.
//   Null does nothing. Both answer 1 (TRUE).
// (Declared with the other builds in PortLibDeclarations.inc.)

// --- Debug output ---------------------------------------------------------------------------

// Where debug texts go: standard error by default.
class DebugSink {
public:
    virtual ~DebugSink() = default;
    virtual void Write(const char* text) = 0;
};

// Keeps every text written to it, for tests.
class RecordingDebugSink final : public DebugSink {
public:
    void Write(const char* text) override { m_text += text; }
    const std::string& Text() const { return m_text; }
    void Clear() { m_text.clear(); }

private:
    std::string m_text;
};

// Installs a sink and answers the one it replaces; null restores standard error.
DebugSink* SetDebugSink(DebugSink* sink);

// Size of the debug buffer; a formatted text keeps at most kDebugBufferSize - 1 characters.
inline constexpr int kDebugBufferSize = 256;

// Formats into the process-wide debug buffer, cut at 255 characters, and writes it to the sink.
void DebugPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
void DebugPrintV(const char* format, std::va_list arguments) __attribute__((format(printf, 1, 0)));

// The error output: DebugPrint of "\n====ERR_MSG:+++++++ <text>\n".
void PrintErrorMessage(const char* text);

// Does nothing; answers 0. For trace calls that are switched off.
int NoTrace(const char* format, ...) __attribute__((format(printf, 1, 2)));

// --- Files ----------------------------------------------------------------------------------

// Access codes and mode codes of FileOpenText and FileOpenBinary.
inline constexpr int kFileReadWrite = 0;
inline constexpr int kFileReadOnly = 1;
inline constexpr int kFileWriteOnly = 2;
inline constexpr int kFileOpenOrCreate = 17;
inline constexpr int kFileCreate = 18;
inline constexpr int kFileAppend = 21;
inline constexpr int kFileOpenExisting = 33;

// Opens `name` as the mode table says; NULL when the combination is refused (create or append
// read-only, an unknown code), before anything is opened, or when the file cannot be opened.
// Text and binary streams open alike here.
std::FILE* FileOpenText(const char* name, int access, int mode);
std::FILE* FileOpenBinary(const char* name, int access, int mode);

int FileClose(std::FILE* stream); // 1 when the stream closed without error
// 1-based positions: -2 the start, -3 the end, n the offset n - 1. Answers 1 on success.
int FileSetPos(std::FILE* stream, std::int32_t position);
std::int32_t FileGetPos(std::FILE* stream); // current offset + 1
int FileAtEnd(std::FILE* stream);           // non-zero once the end-of-file flag is set
int FileGetChar(std::FILE* stream);         // the byte read, or EOF
int FilePutChar(int character, std::FILE* stream);
// Reads a line of at most size - 1 characters; NULL at the end or for a size below 1.
char* FileGetLine(char* buffer, int size, std::FILE* stream);
int FilePutLine(const char* text, std::FILE* stream); // 1 unless the write fails
std::uint32_t FileRead(std::FILE* stream, void* buffer, std::uint32_t count);
std::uint32_t FileWrite(std::FILE* stream, const void* buffer, std::uint32_t count);
// Origin 0 start, 1 current, 2 end; another origin answers 0. Answers 1 on success.
int FileSeek(std::FILE* stream, std::int32_t offset, int origin);
std::int32_t FileTell(std::FILE* stream);

// --- Real numbers ---------------------------------------------------------------------------

// Write a + b, a - b, a * b, a / b through `result`; answer 1.
int RealAdd(double a, double b, double* result);
int RealSub(double a, double b, double* result);
int RealMul(double a, double b, double* result);
int RealDiv(double a, double b, double* result);
// Stores the words as the 8 bytes of a double, low word first (low = the low 32 bits).
int RealMake(double* result, std::uint32_t low, std::uint32_t high);
// 1 when the relation holds, else 0 (so 0 for every relation but RealNe with a NaN).
int RealGt(double a, double b);
int RealGe(double a, double b);
int RealLt(double a, double b);
int RealLe(double a, double b);
int RealEq(double a, double b);
int RealNe(double a, double b);
int RealFromShort(std::int16_t value, double* result);
int RealFromLong(std::int32_t value, double* result);
// Truncates toward zero. Outside the 32-bit range it saturates at INT32_MIN or INT32_MAX, and a
// NaN gives 0.
std::int32_t RealToLong(double value);

// --- Strings --------------------------------------------------------------------------------
// NUL-terminated texts; characters compare as unsigned bytes.

std::int32_t StrLen(const char* text);
char* StrChr(const char* text, int character);  // first occurrence, NULL when none
char* StrRChr(const char* text, int character); // last occurrence, NULL when none
// 0 when equal, else the difference of the first differing characters.
int StrNCmp(const char* a, const char* b, std::int32_t count);
int StrCmp(const char* a, const char* b);
int StrIsEmpty(const char* text);           // 1 for null or empty
int StrEqual(const char* a, const char* b); // 1 when both are empty (or null) or equal
char* StrCpy(char* destination, const char* source);
char* StrCat(char* destination, const char* source);
char* StrCpyAt(char* destination, const char* source, std::int32_t offset);
// Copies up to `count` characters, stopping after a NUL; when `count` characters were copied
// without one, writes a NUL after them. The destination must hold count + 1 bytes.
char* StrNCpy(char* destination, const char* source, std::int32_t count);
char* StrRev(char* text);

// sqrt(v) through IntSqrt on v scaled down by 4^k, scaled back by 2^k in 16 bits: 0 for v < 0,
// 32767 where the 16-bit answer would be negative.
std::int16_t LongSqrt(std::int32_t v);

} // namespace BridgePortLib
