// Decoding speed of ink streams: DecodePoints over a document's worth of strokes (the load
// of a document), DecodeCurves over the same strokes (the PDF export), and the reference
// bit-by-bit number reading over the same bytes against the fast one.
#include "model/StrokeDecoder.h"
#include "tests/support/InkRecordWriter.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <vector>

namespace {

constexpr int kStrokes = 10000;

// A small deterministic generator, so that every run decodes the same corpus.
class Random {
public:
    explicit Random(std::uint32_t seed) : m_state(seed) {}
    int Between(int low, int high) {
        m_state = m_state * 1664525u + 1013904223u;
        return low + static_cast<int>((m_state >> 8) % static_cast<std::uint32_t>(high - low + 1));
    }
    // Mostly small, now and then large: the shape of handwriting deltas.
    int Delta(int small, int large) {
        return Between(0, 7) == 0 ? Between(-large, large) : Between(-small, small);
    }

private:
    std::uint32_t m_state;
};

// Strokes as CStroke keeps them: one stroke and the end of data each. Most are handwriting
// curves of one to eight pieces; one in eight is a dot or a dash.
std::vector<CString> MakeCorpus() {
    Random random(20261221);
    std::vector<CString> corpus;
    corpus.reserve(kStrokes);
    for (int i = 0; i < kStrokes; ++i) {
        InkRecordWriter writer;
        if (random.Between(0, 7) == 0) {
            std::vector<InkRecordWriter::Pair> further;
            if (random.Between(0, 1))
                further.push_back({random.Delta(3, 12), random.Delta(3, 12)});
            writer.Polyline(std::nullopt, further);
        } else {
            const int pieces = random.Between(1, 8);
            for (int piece = 0; piece < pieces; ++piece) {
                const InkRecordWriter::Pair end{random.Delta(4, 30), random.Delta(4, 20)};
                const InkRecordWriter::Pair a{random.Delta(2, 8), random.Delta(2, 8)};
                const InkRecordWriter::Pair b{random.Delta(1, 4), random.Delta(1, 4)};
                if (piece == 0)
                    writer.FirstCurve(std::nullopt, end, a, b);
                else
                    writer.NextCurve(end, a, b);
            }
        }
        writer.EndOfData();
        corpus.push_back(writer.String());
    }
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
    std::vector<DWORD> points;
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
    std::vector<DWORD> points;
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
