/*
 * Tests a caret that one window owns at a time: how it is created and replaced, how hides are
 * counted, what is refused to other windows, and the recorder that takes the program caret's place
 * while it exists.
 */
#include "platform/SystemCaret.h"

#include <gtest/gtest.h>

namespace {

// Handles made from plain numbers; no window stands behind them. The numbers come back in the
// recorded call texts.
const HWND kOwner = HWND::FromValue(3);
const HWND kOther = HWND::FromValue(4);

TEST(CSystemCaretTest, OnlyTheOwnerShowsItAndEveryHideNeedsItsShow) {
    CSystemCaret caret;
    EXPECT_FALSE(caret.ShowCaret(kOwner)); // none yet
    EXPECT_FALSE(caret.SetCaretPos(1, 2));
    ASSERT_TRUE(caret.CreateCaret(kOwner, 2, 20));
    EXPECT_FALSE(caret.IsVisible()); // made hidden
    EXPECT_FALSE(caret.ShowCaret(kOther));
    EXPECT_FALSE(caret.HideCaret(kOther));
    EXPECT_FALSE(caret.IsVisible());
    EXPECT_TRUE(caret.ShowCaret(kOwner));
    EXPECT_TRUE(caret.IsVisible());
    EXPECT_TRUE(caret.ShowCaret(kOwner)); // already shown: no credit for a later hide
    EXPECT_TRUE(caret.HideCaret(kOwner));
    EXPECT_TRUE(caret.HideCaret(HWND())); // whatever window owns it
    // Two hides are outstanding here, so the first show leaves the caret hidden and the second
    // brings it back. Had the extra show above been credited, one would be enough.
    EXPECT_TRUE(caret.ShowCaret(kOwner));
    EXPECT_FALSE(caret.IsVisible());
    EXPECT_TRUE(caret.ShowCaret(kOwner));
    EXPECT_TRUE(caret.IsVisible());
    EXPECT_TRUE(caret.SetCaretPos(-5, 7));
    EXPECT_EQ(caret.GetPosition(), (POINT{-5, 7}));

    // A new caret replaces the old one, of whichever window.
    EXPECT_TRUE(caret.CreateCaret(kOther, 2, 30));
    EXPECT_EQ(caret.GetOwner(), kOther);
    EXPECT_FALSE(caret.ShowCaret(kOwner));
    EXPECT_TRUE(caret.DestroyCaret());
    EXPECT_FALSE(caret.DestroyCaret());
    // A height of 0 and a null owner are both refused, and neither attempt leaves a caret with an
    // owner behind.
    EXPECT_FALSE(caret.CreateCaret(kOwner, 2, 0));
    EXPECT_FALSE(caret.CreateCaret(HWND(), 2, 10));
    EXPECT_EQ(caret.GetOwner(), HWND());
}

TEST(CSystemCaretTest, TheRecordingCaretIsInstalledWhileItLives) {
    CSystemCaret& program = SystemCaret();
    {
        CRecordingSystemCaret recording;
        EXPECT_EQ(&SystemCaret(), &recording);
        SystemCaret().CreateCaret(kOwner, 2, 10);
        // A refused call is recorded too, with its result: kOther owns no caret, so the entry ends
        // in 0.
        SystemCaret().HideCaret(kOther);
        EXPECT_EQ(recording.Calls(),
                  (std::vector<std::string>{"CreateCaret 3 2 10 -> 1", "HideCaret 4 -> 0"}));
    }
    EXPECT_EQ(&SystemCaret(), &program);
}

} // namespace
