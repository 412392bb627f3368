/*
 * Keeps up to ten opened recognizers in an array packed from index 0, each shared by its openers
 * through a use count. Opening builds the entry in the first slot past the count and counts it in
 * only once the engine has initialised it. Closing lowers the use count; the purge shuts the
 * engine down, and waits for the script contexts made from the entry too. Removal shifts later
 * entries down, so a pointer from FindRecognizer holds only until the next purge.
 */
#include "bridge/RecognizerTable.h"

#include "bridge/DllMain.h"
#include "pen/portlib/BridgePortLib.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace Brevot {

namespace P = BridgePortLib;

namespace {

RecognizerEntry gTable[kRecognizerCapacity];
int gCount = 0;

// Makes the library's own directory current while it lives, and the earlier one again after.
// A current directory that cannot be read changes nothing.
class LibraryDirectoryScope {
public:
    // Given a null buffer, getcwd allocates the path itself, hence the free in the destructor; a
    // null m_saved makes the destructor do nothing.
    LibraryDirectoryScope() : m_saved(::getcwd(nullptr, 0)) {
        if (m_saved == nullptr) {
            P::DebugPrint("OpenRecognizer: current directory unknown\n");
            return;
        }
        const std::string file = LibraryFileName();
        const std::size_t slash = file.rfind('/');
        if (slash == std::string::npos) {
            P::DebugPrint("Full path of ModuleName=%s ???\n", file.c_str());
            return;
        }
        // For /usr/lib/x.so the last slash is at 8 and the directory is /usr/lib. A slash at 0
        // would leave an empty path, so the root is named outright.
        const std::string directory = slash == 0 ? "/" : file.substr(0, slash);
        if (::chdir(directory.c_str()) != 0)
            P::DebugPrint("OpenRecognizer: cannot enter %s\n", directory.c_str());
    }
    ~LibraryDirectoryScope() {
        if (m_saved == nullptr)
            return;
        if (::chdir(m_saved) != 0)
            P::DebugPrint("OpenRecognizer: cannot return to %s\n", m_saved);
        std::free(m_saved);
    }
    LibraryDirectoryScope(const LibraryDirectoryScope&) = delete;
    LibraryDirectoryScope& operator=(const LibraryDirectoryScope&) = delete;

private:
    char* m_saved;
};

void RemoveEntry(int index) {
    for (int i = index + 1; i < gCount; ++i)
        gTable[i - 1] = gTable[i];
    --gCount;
    // Blanks the vacated last slot, which would otherwise keep a second pointer to a block moved
    // down.
    gTable[gCount] = RecognizerEntry{};
}

// One sweep; answers whether it removed an entry.
bool PurgeOnce() {
    bool removed = false;
    for (int i = 0; i < gCount;) {
        RecognizerEntry& entry = gTable[i];
        // Either count alone keeps the entry, so a recognizer with no opens left stays while a
        // context made from it lives.
        if (entry.useCount >= 1 || entry.contextCount >= 1) {
            ++i;
            continue;
        }
        if (entry.recInfo != nullptr) {
            // Closed, the block is freed as every rec info block is: after UnPrepareRecInfo
            // has released the buffers it names.
            CloseRecognition(entry.recInfo);
            UnPrepareRecInfo(entry.recInfo);
            P::MemFreeLock(entry.recInfo);
        }
        // The next entry moves into index i, so i is not advanced.
        RemoveEntry(i);
        removed = true;
    }
    return removed;
}

} // namespace

bool LowerCaseName(const char* name, char (&lower)[kRecognizerNameSize]) {
    if (name == nullptr)
        return false;
    const std::size_t length = ::strnlen(name, kRecognizerNameSize);
    // A length of 128 means no NUL among the bytes read; 127 characters still fit, with the NUL in
    // the last byte.
    if (length == 0 || length >= kRecognizerNameSize)
        return false;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = name[i];
        lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    lower[length] = '\0';
    return true;
}

RecognizerEntry* FindRecognizer(const char* name) {
    char lower[kRecognizerNameSize];
    if (!LowerCaseName(name, lower))
        return nullptr;
    for (int i = 0; i < gCount; ++i) {
        if (P::StrCmp(gTable[i].name, lower) == 0)
            return &gTable[i];
    }
    return nullptr;
}

int OpenRecognizer(const char* name) {
    char lower[kRecognizerNameSize];
    if (!LowerCaseName(name, lower))
        return 0;
    if (RecognizerEntry* open = FindRecognizer(lower)) {
        ++open->useCount;
        return 1;
    }
    if (gCount == kRecognizerCapacity)
        return 0;
    // This slot lies past gCount, so lookups cannot see it and a failure only has to blank it.
    RecognizerEntry& entry = gTable[gCount];
    entry = RecognizerEntry{};
    P::StrCpy(entry.name, lower);
    entry.recInfo = static_cast<rec_info_type*>(P::MemAllocLock(sizeof(rec_info_type)));
    if (entry.recInfo == nullptr) {
        entry = RecognizerEntry{};
        return 0;
    }
    OstrelSetAllocator(&P::MemAllocLock, &P::MemFreeLock);
    int initialised = 0;
    {
        // The working directory belongs to the whole process, so the inner block restores it as
        // soon as the engine has initialised.
        LibraryDirectoryScope directory;
        initialised = InitRecognition(entry.name, entry.recInfo);
    }
    if (initialised == 0) {
        UnPrepareRecInfo(entry.recInfo);
        P::MemFreeLock(entry.recInfo);
        entry = RecognizerEntry{};
        return 0;
    }
    entry.useCount = 1;
    entry.contextCount = 0;
    ++gCount;
    return 1;
}

int CloseRecognizer(const char* name) {
    RecognizerEntry* entry = FindRecognizer(name);
    if (entry == nullptr)
        return 0;
    --entry->useCount;
    PurgeRecognizers();
    return 1;
}

void PurgeRecognizers() {
    while (PurgeOnce()) {
    }
}

std::uint32_t GetRecognizerCaps(const char* name) {
    const RecognizerEntry* entry = FindRecognizer(name);
    if (entry == nullptr || entry->recInfo == nullptr || entry->recInfo->control == nullptr)
        return 0;
    const RecControlBlock& control = *entry->recInfo->control;
    const auto input = static_cast<std::uint16_t>(control.inputFlags);
    const auto output = static_cast<std::uint16_t>(control.outputFlags);
    // Bit 0x02 is always reported here; the rest are translated from engine flags. Input 0x3a,
    // output 0x0b and a nonzero incremental give 0x02 + 0x10 + 0x40 + 0x100 + 0x200 + 0x80 =
    // 0x3d2.
    std::uint32_t caps = 0x02;
    if (input & 0x01)
        caps |= 0x08;
    if (input & 0x02)
        caps |= 0x10;
    if (input & 0x18)
        caps |= 0x40;
    if (input & 0x04)
        caps |= 0x20;
    if (output & 0x01)
        caps |= 0x100;
    if (output & 0x02)
        caps |= 0x200;
    if (output & 0x04)
        caps |= 0x400;
    if (entry->recInfo->incremental != 0)
        caps |= 0x80;
    return caps;
}

int RecognizerCount() {
    return gCount;
}

const RecognizerEntry& RecognizerAt(int index) {
    return gTable[index];
}

} // namespace Brevot
