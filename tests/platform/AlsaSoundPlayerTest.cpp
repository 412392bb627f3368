// The ALSA player on ALSA's "null" device and on a device that does not exist.
#include "platform/AlsaSoundPlayer.h"

#include "platform/Diagnostics.h"
#include "tests/support/WaveImage.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Waits up to a few seconds for the player to go idle.
bool WaitIdle(const CAlsaSoundPlayer& player) {
    // The deadline only bounds a hang: the loop leaves as soon as the player is idle, so a passing
    // test never sits out the ten seconds.
    const auto end = Clock::now() + std::chrono::seconds(10);
    while (player.IsBusy() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Asked afresh, so a player that went idle during the last sleep still counts as idle although
    // the deadline has passed.
    return !player.IsBusy();
}

TEST(CAlsaSoundPlayerTest, PlaysAWaveToItsEndOnTheNullDevice) {
    CAlsaSoundPlayer player("null");
    auto image = wave::Tone(4000);
    ASSERT_TRUE(player.Play(image));
    image.assign(image.size(), 0xcc); // the player plays its own copy
    ASSERT_TRUE(WaitIdle(player));
    EXPECT_EQ(player.FinishedCount(), 1);
    EXPECT_EQ(player.FailedCount(), 0);
}

TEST(CAlsaSoundPlayerTest, StopReturnsAtOnceAndLeavesThePlayerReady) {
    CAlsaSoundPlayer player("null");
    const auto image = wave::Tone(8000 * 60);
    ASSERT_TRUE(player.Play(image));
    const auto start = Clock::now();
    player.Stop();
    // Only Stop itself is timed. The player may still be busy when it returns, which is why
    // WaitIdle follows before the next Play.
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitIdle(player));
    ASSERT_TRUE(player.Play(wave::Tone(100)));
    ASSERT_TRUE(WaitIdle(player));
    EXPECT_EQ(player.FailedCount(), 0);
    // At least one, for the short tone; whether the stopped wave is counted as finished too is
    // left open.
    EXPECT_GE(player.FinishedCount(), 1);
}

TEST(CAlsaSoundPlayerTest, AMissingDeviceIsTracedAndThePlayerStaysReady) {
    CDiagnosticCapture capture;
    CAlsaSoundPlayer player("tandrel_no_such_device");
    const auto image = wave::Tone(100);
    const auto start = Clock::now();
    // Play succeeds even here: the device is not opened in time for its answer, and the failure
    // shows later in the count and the trace.
    ASSERT_TRUE(player.Play(image));
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(100));
    ASSERT_TRUE(WaitIdle(player));
    ASSERT_TRUE(player.Play(image));
    ASSERT_TRUE(WaitIdle(player));
    EXPECT_EQ(player.FailedCount(), 2);
    EXPECT_NE(capture.TraceText().find("cannot be opened"), std::string::npos);
}

TEST(CAlsaSoundPlayerTest, WhatIsNotAWaveDoesNotPlay) {
    CDiagnosticCapture capture;
    CAlsaSoundPlayer player("null");
    const std::vector<BYTE> junk(100, 7);
    // Refused by Play itself, unlike the missing device, so the player never becomes busy.
    EXPECT_FALSE(player.Play(junk));
    EXPECT_FALSE(player.IsBusy());
    EXPECT_NE(capture.TraceText().find("not played"), std::string::npos);
}

} // namespace
