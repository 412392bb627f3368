// The archive's load entry point for fuzzing, shared by the mutation-fuzz test and the
// libFuzzer target, with the writers of the seed corpus they start from.
#pragma once

#include "platform/WinTypes.h"

#include <functional>
#include <span>
#include <string>
#include <vector>

class CArchiveDocument;
class CIsoArchive;
class CRectObList;
class CDIB;
class CSound;

// Selector byte before the archive's bytes in a fuzz input.
inline constexpr BYTE kFuzzClipboard = 0x01; // ClipArchiveFlag is 1 during the load
inline constexpr BYTE kFuzzMedia = 0x02;     // the top is a media record, else an object list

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

// The corpus: each seed is a selector byte and an archive.
std::vector<std::vector<BYTE>> ArchiveFuzzSeeds();

struct ArchiveFuzzResult {
    enum Outcome { loaded, notArchive, archiveError, fileError } outcome;
    std::string detail; // what failed, or what broke the loader's promises
    bool consistent;    // after the load: nothing left half-loaded, the flag back at 0
};

// Loads the input (selector byte and archive) from a memory file into fresh objects, as the
// document and the clipboard do; after an error they are emptied. Exceptions other than the
// archive's and the file's pass on.
ArchiveFuzzResult LoadArchiveFuzzInput(std::span<const BYTE> input);
