// Decoding speed of ink streams: DecodePoints over a document's worth of strokes (the load
// of a document), DecodeCurves over the same strokes (the PDF export), and the reference
// bit-by-bit number reading over the same bytes against the fast one.
#include "model/StrokeDecoder.h"
#include "tests/support/InkStrokeCorpus.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

constexpr int kStrokes = 10000;

// A document's worth of strokes as CStroke keeps them (one stroke and the end of data each):
// the handwriting corpus, encoded, repeated up to kStrokes.
std::vector<CString> MakeCorpus() {
    std::vector<CString> encoded;
    for (const CorpusStroke& stroke : MakeInkStrokeCorpus(false))
        encoded.push_back(EncodeWholeStroke(stroke.points));
    std::vector<CString> corpus;
    corpus.reserve(kStrokes);
    for (int i = 0; i < kStrokes; ++i)
        corpus.push_back(encoded[static_cast<std::size_t>(i) % encoded.size()]);
    return corpus;
}

struct Corpus {
    Corpus() {
        LoadInkCodecTables();
        strokes = MakeCorpus();
        for (const CString& stroke : strokes)
            bytes += stroke.GetLength();
    }
    std::vector<CString> strokes;
    std::int64_t bytes = 0;
};

const Corpus& GetCorpus() {
    static const Corpus corpus;
    return corpus;
}

void Report(benchmark::State& state, const Corpus& corpus) {
    state.SetBytesProcessed(state.iterations() * corpus.bytes);
    state.counters["strokes/s"] = benchmark::Counter(
        static_cast<double>(state.iterations() * static_cast<std::int64_t>(corpus.strokes.size())),
        benchmark::Counter::kIsRate);
}

void BM_DecodePoints(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    std::vector<POINT> points;
    for (auto _ : state) {
        for (const CString& stroke : corpus.strokes) {
            CStrokeDecoder decoder;
            decoder.Open(kInkDecodePoints);
            benchmark::DoNotOptimize(decoder.DecodePoints(points, stroke));
        }
    }
    Report(state, corpus);
}
BENCHMARK(BM_DecodePoints)->Unit(benchmark::kMillisecond);

void BM_DecodeCurves(benchmark::State& state) {
    const Corpus& corpus = GetCorpus();
    std::vector<POINT> points;
    for (auto _ : state) {
        for (const CString& stroke : corpus.strokes) {
            CStrokeDecoder decoder;
            benchmark::DoNotOptimize(decoder.DecodeCurves(stroke, points));
        }
    }
    Report(state, corpus);
}
BENCHMARK(BM_DecodeCurves)->Unit(benchmark::kMillisecond);

// Whole decodes in mode 2 (which spends the least on geometry), with either number reader.
void DecodeAllControlPoints(benchmark::State& state, bool bitByBit) {
    const Corpus& corpus = GetCorpus();
    static BYTE buffer[CStrokeDecoder::kBufferBytes];
    POINT out[128];
    for (auto _ : state) {
        for (const CString& stroke : corpus.strokes) {
            InkDecoderState* decoder = InkDecoder(buffer, sizeof buffer, kInkDecodeControlPoints);
            if (bitByBit)
                InkDecoderUseBitByBitReading(decoder);
            InkDecoderFeed(decoder, reinterpret_cast<const BYTE*>(stroke.View().data()),
                           static_cast<std::int16_t>(stroke.GetLength()));
            std::int16_t kind = 0;
            while (InkDecode(decoder, out, 128, &kind) > 0)
                benchmark::DoNotOptimize(out[0]);
            InkDecoderFree(decoder);
        }
    }
    Report(state, corpus);
}

void BM_ReadingFast(benchmark::State& state) {
    DecodeAllControlPoints(state, false);
}
BENCHMARK(BM_ReadingFast)->Unit(benchmark::kMillisecond);

void BM_ReadingBitByBit(benchmark::State& state) {
    DecodeAllControlPoints(state, true);
}
BENCHMARK(BM_ReadingBitByBit)->Unit(benchmark::kMillisecond);

} // namespace
