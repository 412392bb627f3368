// The ink codec tables loaded once for a whole test binary, as start-up loads them, and scopes
// in which a test runs without them or with them, whatever ran before.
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

// Loads the tables while it lives when they are not loaded, and frees them again after.
class ScopedInkTablesLoaded {
public:
    ScopedInkTablesLoaded() : m_loaded(!GetInkCodeTables()) {
        if (m_loaded) {
            EXPECT_EQ(LoadInkCodecTables(), TRUE);
        }
    }
    ~ScopedInkTablesLoaded() {
        if (m_loaded)
            FreeInkCodecTables();
    }
    ScopedInkTablesLoaded(const ScopedInkTablesLoaded&) = delete;
    ScopedInkTablesLoaded& operator=(const ScopedInkTablesLoaded&) = delete;

private:
    bool m_loaded;
};
