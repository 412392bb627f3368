// The records of the stored classes: each class's schema as the class dictionary holds it,
// and what the picture and sound records carry.
#include "document/IsoArchive.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "model/ObjectLifetime.h"
#include "model/RectObList.h"
#include "model/UndoJournal.h"
#include "platform/MemFile.h"
#include "tests/model/FakeDocument.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/HexText.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;
constexpr std::size_t kHeaderSize = 54;

// Tag to schema (hex) of every dictionary entry.
std::map<std::string, std::string> Schemas(const Bytes& bytes) {
    std::map<std::string, std::string> schemas;
    std::size_t at = kHeaderSize;
    while (!(bytes.at(at) == 0 && bytes.at(at + 1) == 0xC9)) {
        const std::size_t tagLength = bytes.at(at);
        const std::string tag(bytes.begin() + long(at + 2),
                              bytes.begin() + long(at + 2 + tagLength));
        at += 2 + tagLength;
        schemas[tag] = HexText(std::span(bytes).subspan(at + 1, bytes.at(at)), ' ');
        at += 1 + bytes.at(at);
    }
    return schemas;
}

Bytes Load(const Bytes& bytes, const std::function<void(CIsoArchive&)>& records) {
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    file.SeekToBegin();
    CIsoArchive archive(file, nullptr);
    EXPECT_TRUE(archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName));
    records(archive);
    EXPECT_TRUE(archive.CheckEndMark());
    EXPECT_EQ(archive.GetLoadFlags(), 0);
    return bytes;
}

} // namespace

TEST(SerializeIsoTest, SchemasOfTheStoredClasses) {
    CFakeDocument document;
    CRectObList list;
    CDIB dib;
    CSound sound;
    struct Case {
        const char* tag;
        Bytes archive;
        const char* schema;
    };
    const Case cases[] = {
        {"RECTOBLIST", StoreListArchive(list, false), "80 C8 C9 "},
        {"RECTOBLIST", StoreListArchive(list, true), "80 C8 C2 C9 "},
        {"DIB", StoreMediaArchive(dib, sound), "81 B0 C9 "},
        {"SOUND", StoreMediaArchive(dib, sound), "81 C4 C4 B0 C9 "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schema);
        EXPECT_EQ(Schemas(c.archive)[c.tag], c.schema);
    }
}

TEST(SerializeIsoTest, PictureAndSoundRecordsRoundTrip) {
    CDIB dib;
    dib.SetFileName("photo.jpg");
    dib.SetMemoryCopy(Bytes{1, 2, 3, 4, 5});
    CSound sound;
    sound.SetFileName("voice.wav");
    sound.m_reserved1 = 0x12345678;
    sound.SetData(Bytes(70000, 0x80), 70000);
    const Bytes bytes = StoreMediaArchive(dib, sound);

    CDIB loadedDib;
    CSound loadedSound;
    Load(bytes, [&](CIsoArchive& archive) { XferMediaRecord(archive, loadedDib, loadedSound); });
    EXPECT_EQ(loadedDib.GetFileName(), "photo.jpg");
    EXPECT_EQ(loadedDib.HeldBytes().size(), 5U); // the stored length, no spare bytes
    EXPECT_EQ(loadedSound.GetFileName(), "voice.wav");
    EXPECT_EQ(loadedSound.m_reserved1, 0x12345678U);
    EXPECT_EQ(loadedSound.GetLength(), 70000U);
}

TEST(SerializeIsoTest, PictureRecordWithoutDataNeverOpensTheNamedFile) {
    // A file or a peer may name any path; loading takes the name and opens nothing.
    TempDir dir;
    const std::filesystem::path named = dir.Path() / "there.bmp";
    std::ofstream(named) << "BM not a picture";
    CDIB empty;
    empty.SetFileName(named);
    CSound sound;
    CFakeDocument document;
    // Stored from a picture whose file image is gone: no block.
    const Bytes bytes = StoreArchive([&](CIsoArchive& archive) {
        archive.BeginObject(ArchiveClass::Dib, "DIB");
        CString name(named.string());
        archive.XferString(name);
        std::optional<Bytes> none;
        archive.XferHugeBlock(none);
        archive.EndObject();
    });
    CDIB loaded;
    Load(bytes, [&](CIsoArchive& archive) { archive.XferDib(loaded); });
    EXPECT_EQ(loaded.GetFileName(), named);
    EXPECT_FALSE(loaded.HasHeldImage());
}
