// What the fuzz tests do with their targets' seeds: mutate them as libFuzzer would, and keep
// the committed corpus equal to them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <random>
#include <string>
#include <vector>

// One mutation of a fuzz input: bytes flipped, set to edge values, cut, doubled or inserted,
// the first byte (the input's choices) set to one of firstByteChoices values.
inline std::vector<std::uint8_t> MutateFuzzInput(std::vector<std::uint8_t> input,
                                                 std::mt19937& random, unsigned firstByteChoices) {
    const int edits = 1 + static_cast<int>(random() % 4);
    for (int i = 0; i < edits && !input.empty(); ++i) {
        const std::size_t at = random() % input.size();
        switch (random() % 7) {
        case 0:
            input[at] ^= static_cast<std::uint8_t>(1u << (random() % 8));
            break;
        case 1: {
            static constexpr std::uint8_t kEdges[] = {0, 1, 7, 8, 0x7f, 0x80, 0xff, 0x0c};
            input[at] = kEdges[random() % std::size(kEdges)];
            break;
        }
        case 2:
            input.resize(at + 1);
            break;
        case 3: {
            const std::size_t length = std::min<std::size_t>(input.size() - at, 1 + random() % 40);
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         input.begin() + static_cast<std::ptrdiff_t>(at),
                         input.begin() + static_cast<std::ptrdiff_t>(at + length));
            break;
        }
        case 4:
            input.insert(input.begin() + static_cast<std::ptrdiff_t>(at),
                         static_cast<std::uint8_t>(random()));
            break;
        case 5:
            input[0] = static_cast<std::uint8_t>(random() % firstByteChoices);
            break;
        default:
            input.erase(input.begin() + static_cast<std::ptrdiff_t>(at));
            break;
        }
    }
    return input;
}

// With TANDREL_WRITE_FUZZ_CORPUS set, writes the seeds into corpus as seed-0, seed-1, ...;
// otherwise expects the committed files there to be the seeds.
inline void ExpectCorpusIsSeeds(const std::filesystem::path& corpus,
                                const std::vector<std::vector<std::uint8_t>>& seeds) {
    const bool write = std::getenv("TANDREL_WRITE_FUZZ_CORPUS") != nullptr;
    if (write)
        std::filesystem::create_directories(corpus);
    for (std::size_t i = 0; i < seeds.size(); ++i) {
        const std::filesystem::path path = corpus / ("seed-" + std::to_string(i));
        if (write) {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(seeds[i].data()),
                      static_cast<std::streamsize>(seeds[i].size()));
            continue;
        }
        std::ifstream in(path, std::ios::binary);
        const std::vector<std::uint8_t> stored(std::istreambuf_iterator<char>(in), {});
        EXPECT_EQ(stored, seeds[i]) << path;
    }
}
