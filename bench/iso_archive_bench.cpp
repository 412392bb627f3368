// The document archive: a 2 MB picture through the huge-block path, stored (both passes into
// a memory file) and loaded (into a fresh picture), in bytes per second of the picture.
#include "document/IsoArchive.h"
#include "imagelib/DIB.h"
#include "imagelib/Sound.h"
#include "platform/MemFile.h"
#include "tests/support/ArchiveFuzzInput.h"
#include "tests/support/SampleBytes.h"

#include <benchmark/benchmark.h>

namespace {

constexpr std::size_t kPictureBytes = 2 * 1024 * 1024;

void StorePicture(benchmark::State& state) {
    CDIB dib;
    dib.SetFileName("photo.jpg");
    dib.SetMemoryCopy(RandomBytes(kPictureBytes, 7));
    CSound sound;
    for (auto _ : state)
        benchmark::DoNotOptimize(StoreMediaArchive(dib, sound));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(StorePicture)->Unit(benchmark::kMillisecond);

void LoadPicture(benchmark::State& state) {
    CDIB dib;
    dib.SetMemoryCopy(RandomBytes(kPictureBytes, 7));
    CSound sound;
    const std::vector<BYTE> bytes = StoreMediaArchive(dib, sound);
    CMemFile file;
    file.Write(bytes.data(), bytes.size());
    for (auto _ : state) {
        file.SeekToBegin();
        CIsoArchive archive(file, nullptr);
        archive.Open(CIsoArchive::modeLoad, CIsoArchive::MemoryFileName);
        CDIB loaded;
        CSound loadedSound;
        XferMediaRecord(archive, loaded, loadedSound);
        benchmark::DoNotOptimize(loaded.HeldBytes().data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kPictureBytes));
}
BENCHMARK(LoadPicture)->Unit(benchmark::kMillisecond);

} // namespace
