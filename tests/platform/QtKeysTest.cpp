// Qt's key events as the window system's key messages: the codes that travel to peers.
#include "platform/qt/QtKeys.h"

#include "platform/KeyMessages.h"
#include "platform/VirtualKeys.h"

#include <QInputDevice>
#include <QKeyEvent>
#include <gtest/gtest.h>

namespace {

// Qt reports the symbol that a key gives with Shift, while a virtual key code names the key
// itself. So the exclamation mark becomes '1', and colon and semicolon share 0xBA. The keypad flag
// turns the same Qt::Key_5 into a numpad code. Keys without a counterpart give 0.
TEST(QtKeysTest, KeysBecomeTheirVirtualKeyCodes) {
    const struct {
        int key;
        bool keypad;
        UINT code;
    } cases[] = {
        {Qt::Key_A, false, 'A'},
        {Qt::Key_Z, false, 'Z'},
        {Qt::Key_0, false, '0'},
        {Qt::Key_9, false, '9'},
        {Qt::Key_Exclam, false, '1'},
        {Qt::Key_ParenRight, false, '0'},
        {Qt::Key_Backspace, false, VK_BACK},
        {Qt::Key_Tab, false, VK_TAB},
        {Qt::Key_Return, false, VK_RETURN},
        {Qt::Key_Enter, true, VK_RETURN},
        {Qt::Key_Shift, false, VK_SHIFT},
        {Qt::Key_Control, false, VK_CONTROL},
        {Qt::Key_Escape, false, VK_ESCAPE},
        {Qt::Key_Space, false, VK_SPACE},
        {Qt::Key_PageUp, false, VK_PRIOR},
        {Qt::Key_PageDown, false, VK_NEXT},
        {Qt::Key_Home, false, VK_HOME},
        {Qt::Key_End, false, VK_END},
        {Qt::Key_Left, false, VK_LEFT},
        {Qt::Key_Down, false, VK_DOWN},
        {Qt::Key_Insert, false, VK_INSERT},
        {Qt::Key_Delete, false, VK_DELETE},
        {Qt::Key_F1, false, VK_F1},
        {Qt::Key_F12, false, VK_F1 + 11},
        {Qt::Key_5, true, VK_NUMPAD0 + 5},
        {Qt::Key_Semicolon, false, 0xBA},
        {Qt::Key_Colon, false, 0xBA},
        {Qt::Key_Period, false, 0xBE},
        {Qt::Key_Eacute, false, 0},
        {Qt::Key_Meta, false, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualKeyOfQtKey(c.key, c.keypad), c.code) << std::hex << c.key;
}

// Most Latin letters keep their Unicode value as a byte, as 0xE9 does, but 0x80 to 0x9F hold other
// characters: U+20AC becomes 0x80 and U+0178 becomes 0x9F.
TEST(QtKeysTest, CharactersBecomeWindows1252BytesOrNothing) {
    EXPECT_EQ(ToWindows1252(U'a'), BYTE{'a'});
    EXPECT_EQ(ToWindows1252(U'\r'), BYTE{13});
    EXPECT_EQ(ToWindows1252(U'\u00e9'), BYTE{0xE9});
    EXPECT_EQ(ToWindows1252(U'\u20ac'), BYTE{0x80});
    EXPECT_EQ(ToWindows1252(U'\u0178'), BYTE{0x9F});
    EXPECT_EQ(ToWindows1252(U'\u0081'), std::nullopt); // a C1 control: not in the code page
    EXPECT_EQ(ToWindows1252(U'\u0416'), std::nullopt);
    EXPECT_EQ(ToWindows1252(U'\U0001F600'), std::nullopt);
    // The Cyrillic letter is left out without a replacement, so four characters give three bytes.
    EXPECT_EQ(Windows1252Chars(QString::fromUtf8("h\u00e9\u0416\u20ac")),
              (std::vector<BYTE>{'h', 0xE9, 0x80}));
}

TEST(QtKeysTest, FlagsCarryTheRepeatAndTheRelease) {
    // A device of the test's own: Qt's default keyboard would outlive the test.
    const QInputDevice keyboard("keyboard", 1, QInputDevice::DeviceType::Keyboard);
    // The fourth argument is the native scan code. 0x71 less 8 is 0x69, the value expected in the
    // flags; for the A key below, 0x26 less 8 is 0x1E.
    const QKeyEvent down(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier, 0x71, 0, 0, QString(),
                         false, 1, &keyboard);
    const QtKeyMessage first = KeyMessageOf(down, false);
    EXPECT_EQ(first.virtualKey, VK_LEFT);
    EXPECT_EQ(first.repeat, 1);
    EXPECT_EQ(first.flags, 0x69 | KF_EXTENDED); // X11's key code less 8
    const QKeyEvent repeat(QEvent::KeyPress, Qt::Key_A, Qt::NoModifier, 0x26, 0, 0, "a", true, 1,
                           &keyboard);
    // The event's own auto-repeat mark sets KF_REPEAT, although the second argument is false.
    EXPECT_EQ(KeyMessageOf(repeat, false).flags, 0x1E | KF_REPEAT);
    const QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, 0x26, 0, 0, "a", false, 1,
                       &keyboard);
    // On a release KF_REPEAT means that the key was down before, which holds for any release, so
    // it goes together with KF_UP even though the event is no auto-repeat.
    EXPECT_EQ(KeyMessageOf(up, true).flags, 0x1E | KF_REPEAT | KF_UP);
    const QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier, 0x77, 0, 0, "\x7f", false,
                        1, &keyboard);
    // Qt supplies the text 0x7f for Delete, but Windows sends no character message for that key.
    // Backspace, in contrast, does produce its character 8.
    EXPECT_TRUE(CharsOfKeyEvent(del).empty());
    const QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, 0x16, 0, 0, "\b",
                         false, 1, &keyboard);
    EXPECT_EQ(CharsOfKeyEvent(back), (std::vector<BYTE>{8}));
}

} // namespace
