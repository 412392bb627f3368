/*
 * Checks where the on-screen keyboard puts its keys, what a tap on each kind of key sends, and how
 * the latches come on and go off. The fixture builds a key table for one fixed client rectangle,
 * finds keys by label and presses them at their centre, so hit testing, latching and the choice of
 * character run together. The latches live in the layout object and carry over from one tap to the
 * next, so the order of the taps in a sequence is part of what is tested.
 */
#include "pen/KeyboardLayout.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The rectangles expected below were worked out for this size. The rows start at x 10 and end at
// 445, 8 pixels short of the right edge, and the last row ends at y 164, 9 above the bottom.
constexpr RECT kClient{0, 0, 453, 173};

using Kind = KeyboardLayout::Tap::Kind;

class KeyboardLayoutTest : public ::testing::Test {
protected:
    KeyboardLayoutTest() { keys.Build(kClient, KeyboardLayout::AllocateTable()); }

    // The first key with this label.
    const KeyEntry* Key(const char* label) const {
        // Compares the unshifted label, so a test that wants '!' asks for the key "1" and latches
        // Shift first. The left and right keys of a pair differ by their last letter, so "ShiftL"
        // and "ShiftR" find different keys.
        for (const KeyEntry& key : keys.Keys())
            if (std::string(key.label) == label)
                return &key;
        return nullptr;
    }
    // The halves truncate: the first key, 10 to 38 across and 20 to 48 down, gives (24, 34).
    static POINT Centre(const KeyEntry& key) {
        return POINT{static_cast<std::int16_t>((key.rect.left + key.rect.right) / 2),
                     static_cast<std::int16_t>((key.rect.top + key.rect.bottom) / 2)};
    }
    // A press and release on the key with this label.
    KeyboardLayout::Tap Tap(const char* label) {
        const KeyEntry* key = Key(label);
        EXPECT_NE(key, nullptr) << label;
        // EXPECT_NE records the failure but lets the test go on, so an unknown label has to leave
        // here before the key is dereferenced.
        if (!key)
            return {};
        // The result comes from the press alone. The release still has to follow, because a
        // latched Shift lets go only when the character key comes up, and the callers read the
        // latches right after the tap.
        const KeyboardLayout::Tap tap = keys.Press(Centre(*key));
        keys.Release();
        return tap;
    }
    // The latches that are on: K Caps Lock, S Shift, C Ctrl, A Alt.
    std::string Latches() const {
        // The letters are added in the fixed order K, S, C, A, so each combination has one
        // spelling: Caps Lock with Shift reads "KS" whichever was tapped first.
        std::string on;
        if (keys.IsCapsLock())
            on += 'K';
        if (keys.GetShiftKey())
            on += 'S';
        if (keys.GetCtrlKey())
            on += 'C';
        if (keys.GetAltKey())
            on += 'A';
        return on;
    }

    KeyboardLayout keys;
};

// A character key is 28 wide with a gap of one pixel, a step of 29. Key 14 therefore starts at 10
// + 14 x 29 = 416, and key 27, eleven keys after q, at 54 + 11 x 29 = 373. The rows step by 29 as
// well, from y 20 to y 136.
TEST_F(KeyboardLayoutTest, TheKeysFollowTheRowRules) {
    struct Case {
        int index;
        RECT rect;
        const char* label;
        const char* shifted;
        int code;
        int characterKey;
    };
    const Case cases[] = {
        {0, {10, 20, 38, 48}, "`", "~", 0xC0, 1},            // the first row from the margin
        {14, {416, 20, 445, 48}, "\b", "\b", 8, 1},          // backspace reaches the row's end
        {15, {10, 49, 53, 77}, "Tab", "Tab", 9, 0},          // 43 wide
        {16, {54, 49, 82, 77}, "q", "Q", 'Q', 1},            // one pixel after Tab
        {27, {373, 49, 401, 77}, "]", "}", 0xDD, 1},         // the row's last character
        {28, {402, 49, 445, 77}, "EnterU", "EnterU", 13, 0}, // Enter's upper half
        {29, {10, 78, 68, 106}, "Caps", "Caps", 20, 0},      // 58 wide
        {40, {359, 78, 387, 106}, "'", "\"", 0xDE, 1},
        {41, {388, 78, 445, 106}, "EnterL", "EnterL", 13, 0}, // Enter's lower half
        {42, {10, 107, 82, 135}, "ShiftL", "ShiftL", 16, 0},  // 72 wide
        {43, {83, 107, 111, 135}, "z", "Z", 'Z', 1},
        {52, {344, 107, 372, 135}, "/", "?", 0xBF, 1},
        {53, {373, 107, 445, 135}, "ShiftR", "ShiftR", 16, 0},
        {54, {10, 136, 82, 164}, "CtrlL", "CtrlL", 17, 0}, // as wide as the left Shift
        {55, {83, 136, 155, 164}, "AltL", "AltL", 18, 0},
        {56, {156, 136, 299, 164}, " ", " ", 32, 0}, // the space bar between the Alt keys
        {57, {300, 136, 372, 164}, "AltR", "AltR", 18, 0},
        {58, {373, 136, 445, 164}, "CtrlR", "CtrlR", 17, 0},
    };
    const auto table = keys.Keys();
    // Stops the test on a wrong size, since the loop below indexes the table up to 58.
    ASSERT_EQ(table.size(), static_cast<std::size_t>(KeyboardLayout::kKeyCount));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        const KeyEntry& key = table[static_cast<std::size_t>(c.index)];
        EXPECT_EQ(key.rect.left, c.rect.left);
        EXPECT_EQ(key.rect.top, c.rect.top);
        EXPECT_EQ(key.rect.right, c.rect.right);
        EXPECT_EQ(key.rect.bottom, c.rect.bottom);
        EXPECT_STREQ(key.label, c.label);
        EXPECT_STREQ(key.shiftedLabel, c.shifted);
        EXPECT_EQ(key.code, c.code);
        EXPECT_EQ(key.characterKey, c.characterKey);
        EXPECT_EQ(key.pressed, 0);
    }
    const KeyEntry* end = keys.EndEntry();
    ASSERT_NE(end, nullptr);
    // The end entry lies directly after the last key, index 58, and is not one of the keys that
    // Keys() returns.
    EXPECT_EQ(end, table.data() + 59);
    EXPECT_TRUE(end->IsEnd());

    // Keys never overlap, and the pixel between two keys belongs to none.
    for (std::size_t i = 0; i < table.size(); ++i)
        for (std::size_t j = i + 1; j < table.size(); ++j) {
            // Right and bottom edges are exclusive, so two rectangles that merely share an edge
            // count as apart.
            const RECT& a = table[i].rect;
            const RECT& b = table[j].rect;
            EXPECT_TRUE(a.right <= b.left || b.right <= a.left || a.bottom <= b.top ||
                        b.bottom <= a.top)
                << i << " and " << j;
        }
    // The first key covers x 10 to 37. Its right edge, 38, is the gap, and the next key starts at
    // 39.
    EXPECT_EQ(keys.KeyAt(POINT{38, 30}), nullptr);
    EXPECT_EQ(keys.KeyAt(POINT{20, 10}), nullptr); // the title strip
    EXPECT_EQ(keys.KeyAt(POINT{37, 30}), &table[0]);
}

// Each step is a full tap, and the latches are compared after its release. A character therefore
// shows the state it leaves behind, with Shift, Ctrl and Alt already dropped, and not the state it
// was typed under.
TEST_F(KeyboardLayoutTest, TapsSendTheirCharactersAndWorkTheLatches) {
    struct Step {
        const char* key;
        Kind kind;
        UINT character; // for Kind::Character
        const char* latches;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // Caps Lock reaches the digits too, so "1" sends '!' under it, and Shift on top turns 'A' back
    // into 'a'. Tapping the other key of a pair moves the latch and leaves it on; tapping the same
    // key again takes it off. Enter, Tab, backspace and space send the same code with or without
    // Shift, yet Tab still uses the latch up.
    const Case cases[] = {
        {"Shift is one-shot",
         {{"ShiftL", Kind::Shift, 0, "S"},
          {"1", Kind::Character, '!', ""},
          {"1", Kind::Character, '1', ""}}},
        {"Caps Lock and Shift cancel out",
         {{"Caps", Kind::Caps, 0, "K"},
          {"a", Kind::Character, 'A', "K"},
          {"1", Kind::Character, '!', "K"},
          {"ShiftR", Kind::Shift, 0, "KS"},
          {"a", Kind::Character, 'a', "K"},
          {"Caps", Kind::Caps, 0, ""},
          {"a", Kind::Character, 'a', ""}}},
        {"the Shift latch moves and comes off",
         {{"ShiftL", Kind::Shift, 0, "S"},
          {"ShiftR", Kind::Shift, 0, "S"},
          {"ShiftR", Kind::Shift, 0, ""},
          {"/", Kind::Character, '/', ""}}},
        {"keys with codes of their own",
         {{"EnterU", Kind::Character, 13, ""},
          {"EnterL", Kind::Character, 13, ""},
          {" ", Kind::Character, ' ', ""},
          {"\b", Kind::Character, 8, ""},
          {"Tab", Kind::Character, 9, ""},
          {"ShiftL", Kind::Shift, 0, "S"},
          {"Tab", Kind::Character, 9, ""},
          {"\b", Kind::Character, 8, ""}}},
        {"Ctrl and Alt latch and change nothing",
         {{"CtrlL", Kind::Ctrl, 0, "C"},
          {"AltR", Kind::Alt, 0, "CA"},
          {"CtrlR", Kind::Ctrl, 0, "CA"},
          {"q", Kind::Character, 'q', ""},
          {"AltL", Kind::Alt, 0, "A"},
          {"AltL", Kind::Alt, 0, ""},
          {"'", Kind::Character, '\'', ""}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts each sequence with a newly built table, so latches left by a failing sequence
        // cannot spoil the next one.
        keys.Build(kClient, KeyboardLayout::AllocateTable());
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.key);
            const KeyboardLayout::Tap tap = Tap(step.key);
            EXPECT_EQ(tap.kind, step.kind);
            // The character is compared only for character taps; the 0 in the latch steps is a
            // filler.
            if (step.kind == Kind::Character) {
                EXPECT_EQ(tap.character, step.character);
            }
            EXPECT_EQ(Latches(), step.latches);
        }
    }
}

TEST_F(KeyboardLayoutTest, KeysShowWhatTheySendAndHowTheyAreHeld) {
    const KeyEntry* a = Key("a");
    const KeyEntry* caps = Key("Caps");
    const KeyEntry* shift = Key("ShiftL");
    // All three are dereferenced below, so a label that is not found must stop the test here.
    ASSERT_TRUE(a && caps && shift);
    EXPECT_STREQ(keys.ShownLabel(*a), "a");

    keys.Press(Centre(*caps));
    keys.Release();
    EXPECT_EQ(caps->pressed, 1); // shown down while Caps Lock is on
    EXPECT_STREQ(keys.ShownLabel(*a), "A");
    // Shift over Caps Lock cancels it, so the label shown goes back to lower case. This matches
    // what a tap would send.
    keys.Press(Centre(*shift));
    EXPECT_EQ(shift->pressed, 1);
    EXPECT_STREQ(keys.ShownLabel(*a), "a");

    // A character key is down until the button comes up; then Shift lets go.
    keys.Press(Centre(*a));
    EXPECT_TRUE(keys.IsKeyDown());
    EXPECT_EQ(keys.GetPressedKey(), a);
    EXPECT_EQ(a->pressed, 1);
    EXPECT_TRUE(keys.Release());
    EXPECT_EQ(a->pressed, 0);
    EXPECT_EQ(shift->pressed, 0);
    EXPECT_EQ(keys.GetPressedKey(), nullptr);
    EXPECT_FALSE(keys.Release()); // nothing held: nothing changes
    EXPECT_EQ(caps->pressed, 1);

    // A press that lost its button-up leaves no key shown down once another key is pressed.
    keys.Press(Centre(*a));
    // Caps Lock works a latch and is not held like a character key, so after this press nothing
    // counts as down.
    keys.Press(Centre(*caps));
    EXPECT_EQ(a->pressed, 0);
    EXPECT_FALSE(keys.IsKeyDown());

    // Between the keys and above them: no key, nothing changes.
    EXPECT_EQ(keys.Press(POINT{38, 30}).kind, Kind::None);
    EXPECT_EQ(keys.Press(POINT{200, 5}).kind, Kind::None);
}

TEST_F(KeyboardLayoutTest, WithoutATableThereAreNoKeysAndTapsDoNothing) {
    // The point has to be taken while the table exists. After the build with null there is no key
    // to look up, and Key would return null.
    const POINT onA = Centre(*Key("a"));
    keys.Build(kClient, nullptr);
    EXPECT_FALSE(keys.HasTable());
    EXPECT_TRUE(keys.Keys().empty());
    EXPECT_EQ(keys.EndEntry(), nullptr);
    EXPECT_EQ(keys.KeyAt(onA), nullptr);
    EXPECT_EQ(keys.Press(onA).kind, Kind::None);
    EXPECT_FALSE(keys.Release());
}

} // namespace
