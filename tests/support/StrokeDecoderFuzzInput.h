// The decoder's fuzz entry point, shared by the libFuzzer target and the seed-corpus test.
#pragma once

#include <cstddef>
#include <cstdint>

// Decodes arbitrary bytes in arbitrary feeds through CStrokeDecoder::DecodePoints, through
// DecodeCurves and through InkDecode with small maximum counts in both modes. The first byte
// chooses the feed sizes; the rest is the stream. Loads the code tables when they are not.
// Every answer is checked against the decoder's contract; a breach aborts.
void RunStrokeDecoderFuzzInput(const std::uint8_t* data, std::size_t size);
