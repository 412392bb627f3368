#include "tests/support/ArchiveFuzzInput.h"

#include "document/IsoArchive.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/FontTable.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/UndoJournal.h"
#include "platform/ArchiveException.h"
#include "platform/FileException.h"
#include "platform/MemFile.h"
#include "platform/MessageBox.h"
#include "tests/model/FakeDocument.h"

#include <algorithm>

namespace {

class ScopedClipFlag {
public:
    explicit ScopedClipFlag(bool on) : m_previous(ClipArchiveFlag) { ClipArchiveFlag = on ? 1 : 0; }
    ~ScopedClipFlag() { ClipArchiveFlag = m_previous; }
    ScopedClipFlag(const ScopedClipFlag&) = delete;
    ScopedClipFlag& operator=(const ScopedClipFlag&) = delete;

private:
    std::int16_t m_previous;
};

// Empties a loaded tree the way its owner must: plain lists do not delete their children.
void DeleteChildren(CRectObList& list) {
    while (!list.IsEmpty()) {
        CObject* child = JournalRemoveHead(list);
        if (CRectObList* childList = CRectObList::AsList(child))
            DeleteChildren(*childList);
        DeleteWithUndo(child);
    }
}

std::vector<BYTE> WithSelector(BYTE selector, std::vector<BYTE> archive) {
    archive.insert(archive.begin(), selector);
    return archive;
}

} // namespace

std::vector<BYTE> StoreArchive(const std::function<void(CIsoArchive&)>& records,
                               CArchiveDocument* document) {
    CMemFile file;
    CIsoArchive archive(file, document);
    archive.Open(CIsoArchive::modeStore1, CIsoArchive::MemoryFileName);
    records(archive);
    archive.Open(CIsoArchive::modeStore2, nullptr);
    records(archive);
    archive.WriteEndMark();
    archive.Close();
    const auto data = file.Data();
    return {data.begin(), data.end()};
}

std::vector<BYTE> StoreListArchive(CRectObList& list, bool clipboard) {
    ScopedClipFlag flag(clipboard);
    return StoreArchive([&](CIsoArchive& archive) { list.SerializeIso(archive); });
}

void XferMediaRecord(CIsoArchive& archive, CDIB& dib, CSound& sound) {
    archive.BeginObject(kMediaRecord, "MEDIA");
    archive.XferDib(dib);
    archive.XferSound(sound);
    archive.EndObject();
}

std::vector<BYTE> StoreMediaArchive(CDIB& dib, CSound& sound) {
    return StoreArchive([&](CIsoArchive& archive) { XferMediaRecord(archive, dib, sound); });
}

std::vector<std::vector<BYTE>> ArchiveFuzzSeeds() {
    CFakeDocument document;
    CRectObList top;
    top.SetFrameRect({-5, 70000, 0x7FFFFFFF, -40000});
    top.SetFlagsWord(CRectObList::FlagSelected | CRectObList::FlagTouched);
    auto* inner = new CRectObList;
    inner->SetFrameRect({1, 2, 3, 4});
    auto* nested = new CRectObList;
    JournalAddTail(nested, *inner);
    JournalAddTail(inner, top);
    JournalAddTail(new CRectObList, top);

    std::vector<std::vector<BYTE>> seeds;
    seeds.push_back(WithSelector(0, StoreListArchive(top, false)));
    seeds.push_back(WithSelector(kFuzzClipboard, StoreListArchive(top, true)));
    DeleteChildren(top);

    CDIB dib;
    dib.SetFileName("photo.bmp");
    std::vector<BYTE> picture(300);
    for (std::size_t i = 0; i < picture.size(); ++i)
        picture[i] = static_cast<BYTE>(i * 7);
    dib.SetMemoryCopy(picture);
    CSound sound;
    sound.SetFileName("voice.wav");
    sound.SetData(std::vector<BYTE>(40, 0x80), 40);
    seeds.push_back(WithSelector(kFuzzMedia, StoreMediaArchive(dib, sound)));
    return seeds;
}

ArchiveFuzzResult LoadArchiveFuzzInput(std::span<const BYTE> input) {
    if (input.empty())
        return {ArchiveFuzzResult::notArchive, "no selector", true};
    const BYTE selector = input[0];
    const auto archiveBytes = input.subspan(1);
    const int fontsBefore = FontTable ? FontTable->GetCount() : 0;

    CFakeDocument document;
    CRecordingMessageBox boxes;
    CMemFile file;
    if (!archiveBytes.empty())
        file.Write(archiveBytes.data(), archiveBytes.size());
    file.SeekToBegin();

    CRectObList list;
    CDIB dib;
    CSound sound;
    ArchiveFuzzResult result{ArchiveFuzzResult::loaded, {}, true};
    {
        ScopedClipFlag flag((selector & kFuzzClipboard) != 0);
        try {
            CIsoArchive archive(file, nullptr);
            if (!archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName)) {
                result = {ArchiveFuzzResult::notArchive, "not an archive", true};
            } else {
                if (selector & kFuzzMedia) {
                    XferMediaRecord(archive, dib, sound);
                } else {
                    list.SerializeIso(archive);
                }
                if (!archive.CheckEndMark())
                    CArchiveException::Throw(CArchiveException::corrupt, "no end mark");
            }
        } catch (const CArchiveException& error) {
            result = {ArchiveFuzzResult::archiveError, error.what(), true};
        } catch (const CFileException& error) {
            result = {ArchiveFuzzResult::fileError, error.what(), true};
        }
        if (result.outcome != ArchiveFuzzResult::loaded) {
            DeleteChildren(list);
            dib.Clear();
            sound.Clear();
            if (!list.IsEmpty() || dib.HasHeldImage() || sound.HasData()) {
                result.consistent = false;
                result.detail += "; objects left after the error";
            }
        }
    }
    DeleteChildren(list);
    if (ClipArchiveFlag != 0) {
        result.consistent = false;
        result.detail += "; ClipArchiveFlag left set";
    }
    if ((FontTable ? FontTable->GetCount() : 0) != fontsBefore) {
        result.consistent = false;
        result.detail += "; font table counts changed";
    }
    return result;
}
