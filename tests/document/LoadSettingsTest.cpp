/*
 * Checks CProfileSettings against a real ini file in a temporary directory. A loading test writes
 * the profile as plain text, presets the target with a recognisable value and calls LoadSettings,
 * so that the answer and what is left in the target are checked together. A saving test compares
 * the file's raw text or loads the value back. The type and kind words select the row, and the
 * targets range from a sixteen-bit word to rectangles, texts, colours and fonts. The global
 * AppOptionFlags also affects the window position rows, so it has to be set before the call and
 * cleared after each test.
 */
#include "document/ProfileSettings.h"
#include "platform/AppValues.h"
#include "platform/ProfileFile.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>

namespace {

class LoadSettingsTest : public ::testing::Test {
protected:
    // Members are built in the order of their declarations, not of this list: dir has to exist
    // before file asks it for a path, and file before settings takes it. Keep dir, file and
    // settings declared in that order.
    LoadSettingsTest() : file(dir.File("tandrel.ini")), settings(file) {}
    // AppOptionFlags is global and outlives the fixture. Without this reset, a test that turned
    // position saving on would change the outcome of later ones.
    ~LoadSettingsTest() override { AppOptionFlags = 0; }

    // Opening the stream truncates the file, so each call replaces the whole profile. The stream
    // is a temporary and is closed at the end of the statement, which puts the text on disk before
    // settings reads it.
    void Profile(const std::string& text) { std::ofstream(file.GetPath()) << text; }
    // Reads the file without going through CProfileFile, so comparisons also cover section order,
    // blank lines and the exact spelling of keys.
    std::string Text() const {
        std::ifstream in(file.GetPath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir dir;
    CProfileFile file;
    CProfileSettings settings;
};

// One profile text and the outcome of loading a single sixteen-bit row from it. Types 1 and 2 are
// used with kind 0, while type 0 takes its row from SettingKind.
struct SwitchCase {
    WORD type;
    WORD kind;
    const char* profile;
    BOOL found;
    std::int16_t value; // after loading over 7
};

// In these cases FALSE goes with an untouched 7, but TRUE does not mean the text was recognised:
// the tool "crayon" answers TRUE with 0, and a missing pen bar alignment answers TRUE with
// kPenBarLeft. The font bar row reports through its answer alone and leaves 7 even when it is on.
TEST_F(LoadSettingsTest, SixteenBitRowsFollowTheirRules) {
    // Numbers are checked before they are narrowed: an eraser width of 65537 would become 1 if cut
    // to sixteen bits, and 1 is a valid width, yet the row is refused. Letter case is a rule of
    // the single row: "BRUSH" and "RIGHT" are understood, "ON" and "Vertical" are not.
    const SwitchCase cases[] = {
        {1, 0, "[Immidiate recognition]\nRecognition=on\n", TRUE, 1},
        {1, 0, "[immidiate RECOGNITION]\nrecognition=ON\n", TRUE, 0}, // case of the value counts
        {1, 0, "[Immidiate recognition]\nRecognition=\n", FALSE, 7},
        {2, 0, "[Remote writing]\nRemote writing=off\n", TRUE, 0},
        {2, 0, "", FALSE, 7},
        {2, 1, "[Remote writing]\nRemote writing=on\n", FALSE, 7}, // no such row
        {0, SettingKind::fontBar, "[Font tool bar]\nFont bar=on\n", TRUE, 7},
        {0, SettingKind::fontBar, "[Font tool bar]\nFont bar=off\n", FALSE, 7},
        {0, SettingKind::viewsConfiguration,
         "[Views configuration]\nTile style=vertical\nViews position=remote view first\n", TRUE,
         kViewsVertical | kViewsRemoteFirst},
        {0, SettingKind::viewsConfiguration, "[Views configuration]\nTile style=Vertical\n", TRUE,
         0},
        {0, SettingKind::tool, "[Default tool]\nTool=BRUSH\n", TRUE, kToolBrush},
        {0, SettingKind::tool, "[Default tool]\nTool=crayon\n", TRUE, 0},
        {0, SettingKind::tool, "", FALSE, 7},
        {0, SettingKind::toolWidth, "[Default tool]\nTool width=20\n", TRUE, 20},
        {0, SettingKind::toolWidth, "[Default tool]\nTool width=25\n", FALSE, 7},
        {0, SettingKind::toolWidth, "[Default tool]\nTool width=0\n", FALSE, 7},
        {0, SettingKind::eraserWidth, "[Default tool]\nEraser width=1\n", TRUE, 1},
        {0, SettingKind::eraserWidth, "[Default tool]\nEraser width=65537\n", FALSE, 7},
        {0, SettingKind::penBarSide, "[Vertical tool bar]\nAlignment=RIGHT\n", TRUE, 0},
        {0, SettingKind::penBarSide, "[Vertical tool bar]\nAlignment=middle\n", TRUE, kPenBarLeft},
        {0, SettingKind::penBarSide, "", TRUE, kPenBarLeft},
    };
    // The same settings object serves all cases, so it has to notice that the file was rewritten
    // between two loads.
    for (const SwitchCase& c : cases) {
        SCOPED_TRACE(c.profile);
        Profile(c.profile);
        std::int16_t value = 7;
        EXPECT_EQ(settings.LoadSettings(c.type, c.kind, value), c.found);
        EXPECT_EQ(value, c.value);
    }
}

// The rectangle is taken as a whole or not at all: when the fourth number is missing or too large,
// the first three are not copied either. 40000 lies beyond the signed sixteen-bit limit of 32767,
// and 99999999999 beyond thirty-two bits as well.
TEST_F(LoadSettingsTest, WindowPositionNeedsTheOptionBitAndFourNumbersThatFit) {
    struct Case {
        DWORD flags;
        const char* text;
        BOOL found;
        RECT rect;
    };
    const RECT unchanged{1, 2, 3, 4};
    const Case cases[] = {
        {kOptionSavePosition, "10,20,630,470", TRUE, {10, 20, 630, 470}},
        {kOptionSavePosition, "0,0,0,0", TRUE, {0, 0, 0, 0}}, // maximised
        {0, "10,20,630,470", FALSE, unchanged},
        {kOptionSavePosition, "10,20,630", FALSE, unchanged},
        {kOptionSavePosition, "", FALSE, unchanged},
        {kOptionSavePosition, "10,20,630,40000", FALSE, unchanged},
        {kOptionSavePosition, "10,20,630,99999999999", FALSE, unchanged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The option bit is read at the time of the load, so it is set for each case. The text
        // "10,20,630,470" appears with and without it, which shows that the bit alone can refuse a
        // good position.
        AppOptionFlags = c.flags;
        Profile(std::string("[Windows Position]\nMain Window=") + c.text + "\n");
        RECT rect = unchanged;
        EXPECT_EQ(settings.LoadSettings(0, SettingKind::windowPosition, rect), c.found);
        EXPECT_EQ(rect, c.rect);
    }
}

TEST_F(LoadSettingsTest, WindowPositionIsWrittenOnlyWhileSavingIsOn) {
    Profile("[Windows Position]\nMain Window=1,2,3,4\n");
    // With the bit off, the stored rectangle stays 1,2,3,4, but the call still writes something:
    // the switch that records saving as off, in a section of its own.
    settings.SaveSettings(0, SettingKind::windowPosition, RECT{5, 6, 7, 8});
    EXPECT_EQ(Text(), "[Windows Position]\nMain Window=1,2,3,4\n\n[Tandrel position]\n"
                      "Save position on exit=off\n");
    AppOptionFlags = kOptionSavePosition;
    // A negative left edge must survive, as a window can lie partly off the screen. After this
    // save ReadSavePositionOnExit has to answer true, although the first save left "off" in the
    // file.
    settings.SaveSettings(0, SettingKind::windowPosition, RECT{-5, 6, 700, 800});
    RECT rect;
    EXPECT_TRUE(settings.LoadSettings(0, SettingKind::windowPosition, rect));
    EXPECT_EQ(rect, (RECT{-5, 6, 700, 800}));
    EXPECT_TRUE(settings.ReadSavePositionOnExit());
}

// Each case alters one line of a good group. A colour scheme above the range is brought down to 3,
// but a negative one refuses the group, as do a zero left margin, a height of 70000 and a missing
// line spacing. A negative footer is accepted.
TEST_F(LoadSettingsTest, PageGroupGoesThroughTheAcceptanceRule) {
    const std::string good = "[Page]\nPage color scheme=1\nPage height=11000\nPage width=8500\n"
                             "Page top=750\nPage bottom=750\nPage left=1000\nPage right=150\n"
                             "Page footer=375\nPage header=375\nPage gutter=0\n"
                             "Page line spacing=500\n";
    struct Case {
        const char* from;
        const char* to;
        BOOL found;
        std::int16_t scheme;
        std::int16_t footer;
    };
    const Case cases[] = {
        {"", "", TRUE, 1, 375},
        {"Page footer=375", "Page footer=-5", TRUE, 1, -5},
        {"Page left=1000", "Page left=0", FALSE, 0, 375},
        {"Page color scheme=1", "Page color scheme=7", TRUE, 3, 375},
        {"Page color scheme=1", "Page color scheme=-1", FALSE, 0, 375},
        {"Page height=11000", "Page height=70000", FALSE, 0, 375},
        {"Page line spacing=500\n", "", FALSE, 0, 375},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.to);
        std::string text = good;
        // An empty from marks the case that uses the good text as it is. Any other from must occur
        // in that text, because replace throws when find answers npos.
        if (*c.from)
            text.replace(text.find(c.from), std::string(c.from).size(), c.to);
        Profile(text);
        PageSetup page;
        // Refused groups are expected to leave 375 here, so the footer is set and not left to what
        // a new PageSetup holds. The scheme is not set: the expected 0 is its starting value.
        page.footer = 375;
        EXPECT_EQ(settings.LoadSettings(0, SettingKind::page, page), c.found);
        EXPECT_EQ(page.colorScheme, c.scheme);
        EXPECT_EQ(page.footer, c.footer);
    }
}

TEST_F(LoadSettingsTest, PageGroupReadsBackWhatWasSaved) {
    PageSetup page;
    page.colorScheme = 2;
    page.gutter = 125;
    page.header = -1000;
    settings.SaveSettings(0, SettingKind::page, page);
    PageSetup read;
    // The half line has no key in the page text used above, so it is copied to keep the comparison
    // to the values that travel through the file.
    read.halfLine = page.halfLine;
    EXPECT_TRUE(settings.LoadSettings(0, SettingKind::page, read));
    EXPECT_EQ(read, page);
}

// The rows differ in what they do on FALSE. A paper picture must name an existing file that is no
// directory, otherwise the target keeps "before". The directory rows hand over the text in any
// case, and FALSE only tells that it names no directory. Free text is accepted with commas and
// parentheses.
TEST_F(LoadSettingsTest, PathRows) {
    const std::string picture = dir.File("paper.bmp");
    // Two bytes are enough for the row to accept the file, so loading the setting does not require
    // a complete picture.
    std::ofstream(picture) << "BM";
    const std::string directory = dir.Path().string();
    struct Case {
        WORD kind;
        std::string text;
        BOOL found;
        bool copied;
    };
    const Case cases[] = {
        {SettingKind::paperPicture, picture, TRUE, true},
        {SettingKind::paperPicture, directory, FALSE, false},
        {SettingKind::paperPicture, dir.File("missing.bmp"), FALSE, false},
        {SettingKind::imageDirectory, directory, TRUE, true},
        {SettingKind::imageDirectory, directory + ", *.bmp", FALSE, true},
        {SettingKind::soundDirectory, "", FALSE, true},
        {SettingKind::boxInputCharacters, "abc, (def)", TRUE, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Profile("");
        settings.SaveSettings(0, c.kind, CString(c.text));
        CString value("before");
        EXPECT_EQ(settings.LoadSettings(0, c.kind, value), c.found);
        EXPECT_EQ(std::string(value.c_str()), c.copied ? c.text : "before");
    }
}

TEST_F(LoadSettingsTest, LongTextsAreNotCut) {
    // The length is far above the 255 characters of a customary profile buffer, so reading into a
    // fixed buffer of that size would show as a shorter result.
    const std::string text(1000, 'x');
    settings.SaveSettings(0, SettingKind::boxInputCharacters, CString(text));
    CString value;
    EXPECT_TRUE(settings.LoadSettings(0, SettingKind::boxInputCharacters, value));
    EXPECT_EQ(value.GetLength(), 1000);
}

// The colour is copied only if all three parts are read and each fits a byte, so 300 or a missing
// third part leaves the preset 9. "RGB" must be in capitals. Blanks may precede a number but not
// follow it.
TEST_F(LoadSettingsTest, ToolColorNeedsThreeBytes) {
    struct Case {
        const char* text;
        BOOL found;
        COLORREF color;
    };
    const Case cases[] = {
        {"RGB(1,2,3)", TRUE, RGB(1, 2, 3)},
        {"RGB( 255 , 0 , 128 )", FALSE, 9}, // the format's ',' follows the number at once
        {"RGB(255, 0, 128)", TRUE, RGB(255, 0, 128)},
        {"RGB(300,0,0)", FALSE, 9},
        {"RGB(1,2)", FALSE, 9},
        {"rgb(1,2,3)", FALSE, 9},
        {"", FALSE, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Profile(std::string("[Default tool]\nTool color=") + c.text + "\n");
        COLORREF color = 9;
        EXPECT_EQ(settings.LoadSettings(0, SettingKind::toolColor, color), c.found);
        EXPECT_EQ(color, c.color);
    }
    // Saving replaces the empty entry left by the last case and writes no blanks, a form that the
    // first case shows to be readable.
    settings.SaveSettings(0, SettingKind::toolColor, RGB(10, 20, 30));
    EXPECT_NE(Text().find("Tool color=RGB(10,20,30)"), std::string::npos);
}

// Unlike the other rows, a refused font does not leave the target alone: it is filled with the
// built-in font, so the caller has a usable one even on FALSE.
TEST_F(LoadSettingsTest, DefaultFontRoundTripsAndFallsBackToTheBuiltIn) {
    settings.SaveSettings(0, SettingKind::defaultFont, BuiltInDefaultFont());
    EXPECT_NE(Text().find("Default font=-333, 0, 0, 0, 400, 0, 0, 0, 0, 4, 0, 1, 1, Courier New"),
              std::string::npos);
    LOGFONT font;
    EXPECT_TRUE(settings.LoadSettings(0, SettingKind::defaultFont, font));
    EXPECT_EQ(WriteLogFont(font), WriteLogFont(BuiltInDefaultFont()));

    struct Case {
        const char* text;
        BOOL found;
        const char* face;
        int charSet;
    };
    // An entry is thirteen numbers and a face name. Everything after the thirteenth comma belongs
    // to the name, hence "Comma, kept", and the name is cut to 31 characters. The ninth number is
    // the character set: 2 arrives as lfCharSet, and 300 is refused because it does not fit a
    // byte. A height of -40000 does not fit sixteen bits.
    const Case cases[] = {
        {"-200, 0, 0, 0, 700, 1, 0, 0, 2, 0, 0, 0, 34, Times New Roman", TRUE, "Times New Roman",
         2},
        {"-200, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 34, "
         "A face name far longer than the thirty-one characters of its field",
         TRUE, "A face name far longer than the", 0},
        {"-200, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 34, Comma, kept", TRUE, "Comma, kept", 0},
        {"-200, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 34", FALSE, "Courier New", 0}, // 12 numbers
        {"-200, 0, 0, 0, 700, 1, 0, 0, 300, 0, 0, 0, 34, Arial", FALSE, "Courier New", 0},
        {"-40000, 0, 0, 0, 700, 1, 0, 0, 0, 0, 0, 0, 34, Arial", FALSE, "Courier New", 0},
        {"", FALSE, "Courier New", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Profile(std::string("[Fonts]\nDefault font=") + c.text + "\n");
        LOGFONT read;
        // The preset name differs from all expected ones, so a target that was not filled would be
        // noticed.
        read.SetFaceName("before");
        EXPECT_EQ(settings.LoadSettings(0, SettingKind::defaultFont, read), c.found);
        EXPECT_EQ(read.FaceName(), c.face);
        EXPECT_EQ(read.lfCharSet, c.charSet);
        if (!c.found) {
            EXPECT_EQ(WriteLogFont(read), WriteLogFont(BuiltInDefaultFont()));
        }
    }
}

// The two values are independent here: "abc" leaves the box width at 10 while the line height
// becomes 45, and one readable value is enough for TRUE.
TEST_F(LoadSettingsTest, RemoteViewReadsWhatIsThere) {
    Profile("[Remote view settings]\nLine height=45\nBox width=abc\n");
    RemoteViewSettings value{10, 20};
    EXPECT_TRUE(settings.LoadSettings(0, SettingKind::remoteView, value));
    EXPECT_EQ(value, (RemoteViewSettings{10, 45}));
    settings.SaveSettings(0, SettingKind::remoteView, RemoteViewSettings{30, 40});
    EXPECT_TRUE(settings.LoadSettings(0, SettingKind::remoteView, value));
    EXPECT_EQ(value, (RemoteViewSettings{30, 40}));
}

TEST_F(LoadSettingsTest, SixteenBitRowsAreWrittenAsTheirTexts) {
    struct Case {
        WORD type;
        WORD kind;
        std::int16_t value;
        const char* expected;
    };
    // Saving does not apply the ranges of loading: a tool width of 25 is written, although loading
    // it is refused. The font bar writes "on" for 5, not just for 1. The views row writes both of
    // its keys each time, so an unset position leaves an empty entry and not an old text.
    const Case cases[] = {
        {1, 0, 1, "[Immidiate recognition]\nRecognition=on\n"},
        {2, 0, 0, "[Remote writing]\nRemote writing=off\n"},
        {0, SettingKind::fontBar, 5, "[Font tool bar]\nFont bar=on\n"},
        {0, SettingKind::viewsConfiguration, kViewsVertical,
         "[Views configuration]\nTile style=vertical\nViews position=\n"},
        {0, SettingKind::viewsConfiguration, kViewsRemoteFirst,
         "[Views configuration]\nTile style=horizontal\nViews position=remote view first\n"},
        {0, SettingKind::tool, 1, "[Default tool]\nTool=brush\n"},
        {0, SettingKind::tool, 2, "[Default tool]\nTool=pen\n"},
        {0, SettingKind::toolWidth, 25, "[Default tool]\nTool width=25\n"},
        {0, SettingKind::penBarSide, 0, "[Vertical tool bar]\nAlignment=right\n"},
        {0, SettingKind::penBarSide, 1, "[Vertical tool bar]\nAlignment=left\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        Profile("");
        settings.SaveSettings(c.type, c.kind, c.value);
        EXPECT_EQ(Text(), c.expected);
    }
}

TEST_F(LoadSettingsTest, DirectlyReadValuesKeepTheirLimitsAndFields) {
    struct Case {
        const char* profile;
        std::int16_t scale;
        std::int16_t timeout;
    };
    // Out-of-range numbers are treated differently by the two readers. A scale is moved to the
    // nearer limit, 5 to 10 and 100000 to 100, and text without a number gives 100. A timeout of
    // 40000 becomes 30000, but -5 is kept and -100000 gives the default of 1000. Digits before
    // other text count, so "250ms" is 250.
    const Case cases[] = {
        {"", 100, 1000},
        {"[Scale]\nScale=5\n[Timeouts]\nTimeout=40000\n", 10, 30000},
        {"[Scale]\nScale=100000\n[Timeouts]\nTimeout=-5\n", 100, -5},
        {"[Scale]\nScale=-100000\n[Timeouts]\nTimeout=-100000\n", 10, 1000},
        {"[Scale]\nScale=abc\n[Timeouts]\nTimeout=250ms\n", 100, 250},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.profile);
        Profile(c.profile);
        EXPECT_EQ(settings.ReadViewScalePercent(), c.scale);
        EXPECT_EQ(settings.ReadInputTimeout(), c.timeout);
    }
}

} // namespace
