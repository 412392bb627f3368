// The small fixtures of tests/data, which ctest names in TANDREL_TEST_DATA.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

inline std::filesystem::path TestDataPath(const char* name) {
    const char* data = std::getenv("TANDREL_TEST_DATA");
    if (!data)
        throw std::runtime_error("TANDREL_TEST_DATA is not set: run the test through ctest");
    return std::filesystem::path(data) / name;
}
