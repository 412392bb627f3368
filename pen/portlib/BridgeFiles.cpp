// Files by mode code, as thin wrappers over C streams. POSIX has no text mode and shares files
// by default, so text and binary streams open alike.
#include "pen/portlib/BridgePortLib.h"

namespace BridgePortLib {

namespace {

// The fopen modes of one mode code and access: the first, and the one tried when it fails.
struct OpenModes {
    // Null marks a refused combination of mode and access.
    const char* first;
    const char* fallback;
};

OpenModes ModesFor(int access, int mode) {
    switch (mode) {
    // "r+" fails on a missing file, and only then does "w+" create it. The order matters because
    // "w+" empties a file that exists.
    case kFileOpenOrCreate:
        if (access == kFileReadOnly)
            return {"r", nullptr};
        return {"r+", "w+"};
    case kFileCreate:
        if (access == kFileReadOnly)
            return {nullptr, nullptr};
        // Both modes empty an existing file.
        return {access == kFileWriteOnly ? "w" : "w+", nullptr};
    case kFileAppend:
        if (access == kFileReadOnly)
            return {nullptr, nullptr};
        // In either append mode every write lands at the end of the file, even after a seek.
        return {access == kFileWriteOnly ? "a" : "a+", nullptr};
    case kFileOpenExisting:
        // Write-only access also gets "r+", since "w" would discard the contents and create a
        // missing file.
        return {access == kFileReadOnly ? "r" : "r+", nullptr};
    default:
        return {nullptr, nullptr};
    }
}

std::FILE* Open(const char* name, int access, int mode) {
    // The range test relies on the access codes running from 0 (read-write) to 2 (write-only).
    if (name == nullptr || access < kFileReadWrite || access > kFileWriteOnly)
        return nullptr;
    const OpenModes modes = ModesFor(access, mode);
    // A refused combination leaves here, before fopen could create or empty anything.
    if (modes.first == nullptr)
        return nullptr;
    std::FILE* stream = std::fopen(name, modes.first);
    if (stream == nullptr && modes.fallback != nullptr)
        stream = std::fopen(name, modes.fallback);
    return stream;
}

} // namespace

std::FILE* FileOpenText(const char* name, int access, int mode) {
    return Open(name, access, mode);
}

std::FILE* FileOpenBinary(const char* name, int access, int mode) {
    return Open(name, access, mode);
}

int FileClose(std::FILE* stream) {
    // fclose flushes buffered output, so 0 can mean lost writes. The stream is unusable afterwards
    // either way.
    return stream != nullptr && std::fclose(stream) == 0 ? 1 : 0;
}

int FileSetPos(std::FILE* stream, std::int32_t position) {
    // -2 and -3 must be handled before the test below, which refuses everything under 1.
    if (position == -2)
        return std::fseek(stream, 0, SEEK_SET) == 0 ? 1 : 0;
    if (position == -3)
        return std::fseek(stream, 0, SEEK_END) == 0 ? 1 : 0;
    if (position < 1)
        return 0;
    return std::fseek(stream, long{position} - 1, SEEK_SET) == 0 ? 1 : 0;
}

std::int32_t FileGetPos(std::FILE* stream) {
    // When ftell fails with -1 this gives 0, a position FileSetPos refuses.
    return static_cast<std::int32_t>(std::ftell(stream) + 1);
}

int FileAtEnd(std::FILE* stream) {
    // The flag is set by a read that hits the end, not by seeking there.
    return std::feof(stream) != 0 ? 1 : 0;
}

int FileGetChar(std::FILE* stream) {
    return std::fgetc(stream);
}

int FilePutChar(int character, std::FILE* stream) {
    return std::fputc(character, stream);
}

char* FileGetLine(char* buffer, int size, std::FILE* stream) {
    if (size < 1)
        return nullptr;
    return std::fgets(buffer, size, stream);
}

int FilePutLine(const char* text, std::FILE* stream) {
    return std::fputs(text, stream) >= 0 ? 1 : 0;
}

std::uint32_t FileRead(std::FILE* stream, void* buffer, std::uint32_t count) {
    // With an item size of 1 the result counts bytes; it falls short at the end of the file or on
    // an error.
    return static_cast<std::uint32_t>(std::fread(buffer, 1, count, stream));
}

std::uint32_t FileWrite(std::FILE* stream, const void* buffer, std::uint32_t count) {
    return static_cast<std::uint32_t>(std::fwrite(buffer, 1, count, stream));
}

int FileSeek(std::FILE* stream, std::int32_t offset, int origin) {
    static constexpr int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    // Guards the table index below.
    if (origin < 0 || origin > 2)
        return 0;
    return std::fseek(stream, offset, kOrigins[origin]) == 0 ? 1 : 0;
}

std::int32_t FileTell(std::FILE* stream) {
    return static_cast<std::int32_t>(std::ftell(stream));
}

} // namespace BridgePortLib
