// The wave reader against well-formed, unusual and broken wave images.
#include "platform/WaveReader.h"

#include "platform/Diagnostics.h"
#include "tests/support/WaveImage.h"

#include <gtest/gtest.h>

namespace {

using namespace wave;

// Each row builds a complete image in memory; an empty format means that the reader has to refuse
// it. Where a chunk is given a third argument, that is the length it announces, whatever it holds.
// Data that announces too much is cut at the end of the file, but a fmt chunk that does so is
// refused.
TEST(WaveReaderTest, ReadsWhatItCanPlayAndRefusesTheRest) {
    const Bytes pcm8 = Format(1, 11025, 8);
    const Bytes six(6, 0x40);
    const struct {
        const char* name;
        Bytes image;
        std::optional<WaveFormat> format;
        // Samples are cut to whole frames. Seven bytes of 8-bit stereo make three frames of 2
        // bytes, so 6 remain; nine bytes of 16-bit mono make four samples, so 8 remain.
        std::size_t sampleBytes;
    } cases[] = {
        {"8-bit mono", Riff({Chunk("fmt ", pcm8), Chunk("data", six)}), WaveFormat{1, 11025, 8}, 6},
        {"16-bit stereo", Riff({Chunk("fmt ", Format(2, 44100, 16)), Chunk("data", Bytes(16))}),
         WaveFormat{2, 44100, 16}, 16},
        {"8-bit stereo", Riff({Chunk("fmt ", Format(2, 8000, 8)), Chunk("data", Bytes(7))}),
         WaveFormat{2, 8000, 8}, 6},
        {"16-bit mono", Riff({Chunk("fmt ", Format(1, 22050, 16)), Chunk("data", Bytes(9))}),
         WaveFormat{1, 22050, 16}, 8},
        {"data before fmt, odd chunk between",
         Riff({Chunk("data", six), Chunk("LIST", Bytes(3, 'x')), Chunk("fmt ", pcm8)}),
         WaveFormat{1, 11025, 8}, 6},
        {"long fmt chunk",
         Riff({Chunk("fmt ",
                     [&] {
                         Bytes f = pcm8;
                         // Grows the chunk to 18 bytes with zeros; the extra bytes must not keep
                         // the format from being read.
                         f.resize(18);
                         return f;
                     }()),
               Chunk("data", six)}),
         WaveFormat{1, 11025, 8}, 6},
        {"data longer than the file", Riff({Chunk("fmt ", pcm8), Chunk("data", six, 100000)}),
         WaveFormat{1, 11025, 8}, 6},
        {"no fmt", Riff({Chunk("data", six)}), std::nullopt, 0},
        {"no data", Riff({Chunk("fmt ", pcm8)}), std::nullopt, 0},
        {"fmt after a data chunk running to the end",
         Riff({Chunk("data", six, 1000), Chunk("fmt ", pcm8)}), std::nullopt, 0},
        {"ADPCM", Riff({Chunk("fmt ", Format(1, 8000, 4, 2)), Chunk("data", six)}), std::nullopt,
         0},
        {"24-bit", Riff({Chunk("fmt ", Format(1, 8000, 24)), Chunk("data", six)}), std::nullopt, 0},
        {"three channels", Riff({Chunk("fmt ", Format(3, 8000, 8)), Chunk("data", six)}),
         std::nullopt, 0},
        {"rate 0", Riff({Chunk("fmt ", Format(1, 0, 8)), Chunk("data", six)}), std::nullopt, 0},
        {"fmt cut short", Riff({Chunk("fmt ", Bytes(pcm8.begin(), pcm8.begin() + 10))}),
         std::nullopt, 0},
        {"fmt announced past the end", Riff({Chunk("fmt ", pcm8, 400)}), std::nullopt, 0},
        {"header cut short", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A'}, std::nullopt, 0},
        {"not RIFF", Bytes(64, 'R'), std::nullopt, 0},
        {"empty", Bytes{}, std::nullopt, 0},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so the trace text examined below cannot come from an
        // earlier refusal.
        CDiagnosticCapture capture;
        const auto sound = ReadWave(c.image);
        // Has to stop the test on a mismatch, since the code below reads *c.format whenever there
        // is a sound.
        ASSERT_EQ(sound.has_value(), c.format.has_value()) << c.name;
        if (!sound) {
            // A refusal is not silent: it leaves a "not played" trace.
            EXPECT_NE(capture.TraceText().find("not played"), std::string::npos) << c.name;
            continue;
        }
        EXPECT_EQ(sound->format, *c.format) << c.name;
        EXPECT_EQ(sound->samples.size(), c.sampleBytes) << c.name;
        // The samples lie inside the image and are not a copy, so the image has to outlive the
        // sound. Both ends are checked, because a length taken from the chunk header could
        // otherwise reach past the buffer.
        EXPECT_GE(sound->samples.data(), c.image.data()) << c.name;
        EXPECT_LE(sound->samples.data() + sound->samples.size(), c.image.data() + c.image.size())
            << c.name;
    }
}

} // namespace
