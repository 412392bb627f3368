// The ink codec tables loaded once for a whole test binary, as start-up loads them, and a scope
// in which a test runs without them.
#pragma once

#include "model/InkCodecTables.h"

#include <gtest/gtest.h>

class InkCodecEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { ASSERT_EQ(LoadInkCodecTables(), TRUE); }
    void TearDown() override { FreeInkCodecTables(); }
};

// Frees the tables while it lives and loads them again after.
class ScopedInkTablesUnloaded {
public:
    ScopedInkTablesUnloaded() { FreeInkCodecTables(); }
    ~ScopedInkTablesUnloaded() { EXPECT_EQ(LoadInkCodecTables(), TRUE); }
    ScopedInkTablesUnloaded(const ScopedInkTablesUnloaded&) = delete;
    ScopedInkTablesUnloaded& operator=(const ScopedInkTablesUnloaded&) = delete;
};
