// Pictures and sounds at the sizes users bring: drawing a photograph (first draw: decoding
// and conversion; later draws: the cached device bitmap), loading a large BMP (decoding and
// JPEG re-encoding) and reading a long wave image.
#include "imagelib/DIB.h"
#include "platform/WaveReader.h"
#include "platform/qt/QtDC.h"
#include "platform/qt/QtImagingKit.h"
#include "tests/support/TempDir.h"

#include <QBuffer>
#include <QImage>
#include <benchmark/benchmark.h>

namespace {

// The channels are computed from x and y alone, so each run gets the same varied picture. The
// masks wrap every channel into 0 to 255: at x = 40, y = 0 red is 280 & 0xff = 24.
QImage Photo(int width, int height) {
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y) {
        // Going through QRgb is valid because Format_RGB32 stores each pixel as one 32-bit value.
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x)
            row[x] = qRgb((x * 7 + y) & 0xff, (y * 3) & 0xff, ((x ^ y) * 5) & 0xff);
    }
    return image;
}

std::vector<BYTE> Encoded(const QImage& image, const char* format) {
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return std::vector<BYTE>(data.begin(), data.end());
}

// Encoded on the first call and kept for the whole run, so both drawing benchmarks decode the same
// bytes.
const std::vector<BYTE>& Jpeg() {
    static const std::vector<BYTE> jpeg = Encoded(Photo(3000, 2000), "jpeg");
    return jpeg;
}

// Covers the whole 1200 x 800 surface and keeps the photograph's 3:2 shape.
constexpr RECT kTarget{0, 0, 1200, 800};

void BM_FirstDrawOfAJpeg(benchmark::State& state) {
    CQtImagingKit kit;
    // Declared after the kit, so it is destroyed first and never outlives the kit it refers to.
    ScopedImagingKit installed(kit);
    QImage surface(1200, 800, QImage::Format_RGB32);
    CQtDC dc(surface);
    for (auto _ : state) {
        // A new picture each time, so that no bitmap cached by an earlier iteration is reused.
        CDIB dib;
        dib.SetMemoryCopy(Jpeg());
        dib.SetFormat(IMAGE_JPEG);
        dib.Draw(&dc, &kTarget, TRUE);
        benchmark::DoNotOptimize(dib.CachedBitmap());
    }
}
BENCHMARK(BM_FirstDrawOfAJpeg)->Unit(benchmark::kMillisecond);

void BM_CachedDrawOfAJpeg(benchmark::State& state) {
    CQtImagingKit kit;
    ScopedImagingKit installed(kit);
    QImage surface(1200, 800, QImage::Format_RGB32);
    CQtDC dc(surface);
    CDIB dib;
    dib.SetMemoryCopy(Jpeg());
    dib.SetFormat(IMAGE_JPEG);
    // This untimed draw does the decoding and leaves the cached bitmap for the loop.
    dib.Draw(&dc, &kTarget, TRUE);
    for (auto _ : state)
        dib.Draw(&dc, &kTarget, TRUE);
}
BENCHMARK(BM_CachedDrawOfAJpeg)->Unit(benchmark::kMillisecond);

void BM_LoadALargeBmp(benchmark::State& state) {
    CQtImagingKit kit;
    ScopedImagingKit installed(kit);
    TempDir dir;
    const auto path = dir.Write("large.bmp", Encoded(Photo(3000, 2000), "bmp"));
    std::size_t held = 0;
    for (auto _ : state) {
        CDIB dib;
        if (!dib.Load(path))
            state.SkipWithError("the BMP did not load");
        // Kept from the last load, to set the re-encoded size beside the file's.
        held = dib.HeldBytes().size();
    }
    state.counters["held bytes"] = static_cast<double>(held);
    state.counters["file bytes"] = static_cast<double>(std::filesystem::file_size(path));
}
BENCHMARK(BM_LoadALargeBmp)->Unit(benchmark::kMillisecond);

void BM_ReadATenMegabyteWave(benchmark::State& state) {
    constexpr std::uint32_t kDataBytes = 10u << 20;
    std::vector<BYTE> image{'R',  'I',  'F', 'F', 0, 0, 0,  0, 'W', 'A', 'V',  'E',  'f', 'm',
                            't',  ' ',  16,  0,   0, 0, 1,  0, 2,   0,   0x44, 0xac, 0,   0,
                            0x10, 0xb1, 2,   0,   4, 0, 16, 0, 'd', 'a', 't',  'a'};
    // Appends the data length lowest byte first: 10u << 20 is 0xA00000, giving 00 00 A0 00.
    for (int i = 0; i < 4; ++i)
        image.push_back(static_cast<BYTE>(kDataBytes >> (8 * i)));
    // Grows past the 44 header bytes already there, so the data is exactly as long as announced.
    image.resize(image.size() + kDataBytes, 0x11);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadWave(image));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * image.size());
}
BENCHMARK(BM_ReadATenMegabyteWave);

} // namespace
