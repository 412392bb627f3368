// The box-input bar's state: loading the characters, the edit cycle and what each button types.
#include "pen/BoxCharState.h"

#include <gtest/gtest.h>
#include <string>

namespace {

// Brackets keep empty buttons visible, so a text on the wrong button changes the result.
std::string Texts(const CBoxCharState& state) {
    std::string joined;
    for (UINT id = kBoxFirstChar; id <= kBoxLastChar; ++id)
        joined += "[" + state.GetText(id) + "]";
    return joined;
}

TEST(CBoxCharStateTest, LoadingTakesTenCharactersUpToTheFirstNul) {
    const struct {
        // A std::string and not a pointer, because one case carries a NUL inside its five
        // characters.
        std::string stored;
        const char* texts;
    } cases[] = {
        {"", "[][][][][][][][][][]"},
        {"ab", "[a][b][][][][][][][][]"},
        {"0123456789XYZ", "[0][1][2][3][4][5][6][7][8][9]"},
        {std::string("ab\0cd", 5), "[a][b][][][][][][][][]"},
        {"a&b", "[a][&&][b][][][][][][][]"},
    };
    for (const auto& c : cases) {
        CBoxCharState state;
        state.LoadCharacters("zzzzzzzzzz"); // every text is replaced
        state.LoadCharacters(c.stored);
        EXPECT_EQ(Texts(state), c.texts) << c.stored;
    }
}

// The typed character is a single & although the button's text doubles it, since Windows button
// captions take a lone & as a mnemonic prefix. 0xE9 must come back as 233, not as a negative char.
// An empty button is disabled and types a blank.
TEST(CBoxCharStateTest, UseModeTypesTheButtonsCharactersAndBlankForNone) {
    CBoxCharState state;
    state.LoadCharacters("x&\xE9");
    const struct {
        UINT id;
        int character;
        bool enabled;
    } cases[] = {
        {kBoxEnter, 13, true},      {kBoxBackspace, 8, true}, {148, 'x', true},
        {149, '&', true},           {150, 0xE9, true},        {151, ' ', false},
        {kBoxLastChar, ' ', false}, {kBoxEdit, ' ', true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(state.IsCharButtonEnabled(c.id), c.enabled) << c.id;
        EXPECT_EQ(state.GetButtonChar(c.id), c.character) << c.id;
    }
    EXPECT_FALSE(state.IsPushed(148));
}

TEST(CBoxCharStateTest, EditingPushesOneButtonAndSavesTheTextsWithoutGaps) {
    CBoxCharState state;
    state.LoadCharacters("ab");
    std::string saved = "untouched";
    state.SetEditedChar('z'); // use mode: nothing
    EXPECT_EQ(state.ToggleEditMode(saved), kBoxModeEdit);
    EXPECT_EQ(saved, "untouched");
    EXPECT_TRUE(state.IsEditPushed());
    EXPECT_TRUE(state.IsCharButtonEnabled(155));

    state.SetEditedChar('z'); // nothing pushed yet
    // In edit mode a press types nothing and answers -1; it only chooses the button that
    // SetEditedChar changes.
    EXPECT_EQ(state.GetButtonChar(148), -1);
    EXPECT_EQ(state.GetButtonChar(kBoxEnter), -1);
    EXPECT_EQ(state.GetButtonChar(151), -1); // 151 replaces 148 as the pushed one
    EXPECT_FALSE(state.IsPushed(148));
    EXPECT_TRUE(state.IsPushed(151));
    state.SetEditedChar('q');
    // A NUL is ignored, so the q stays on button 151.
    state.SetEditedChar('\0');
    EXPECT_EQ(state.GetButtonChar(153), -1);
    state.SetEditedChar('&');
    EXPECT_EQ(Texts(state), "[a][b][][q][][&&][][][][]");

    EXPECT_EQ(state.ToggleEditMode(saved), kBoxModeUse);
    // Leaving edit mode is what writes the string. The empty buttons 150 and 152 are skipped, and
    // the doubled && is stored as one character.
    EXPECT_EQ(saved, "abq&");
    EXPECT_FALSE(state.IsPushed(153));
    EXPECT_FALSE(state.IsEditPushed());
}

} // namespace
