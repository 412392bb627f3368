// The font table: numbers, references, the default font, dedupe and width tables.
#include "model/FontHandler.h"

#include "platform/Diagnostics.h"

#include <gtest/gtest.h>

namespace {

// Fields not set here keep what LOGFONT starts with; the tests that change a single field depend
// on everything else being equal.
LOGFONT Font(std::int16_t height, std::string_view face = "Arial") {
    LOGFONT logFont;
    logFont.lfHeight = height;
    logFont.lfWeight = 400;
    logFont.SetFaceName(face);
    return logFont;
}

// Gives every byte value the same width, so a test can overwrite just the entries it cares about.
WidthTable Widths(std::int16_t value) {
    WidthTable widths;
    widths.fill(value);
    return widths;
}

// An operation other than 'a' and 'r' is run as the 'h' check, because the loop handles it in its
// default branch.
struct Step {
    char op; // 'a' add a new font, expecting number n; 'r' release n; 'h' highest is n
    int n;
};

struct AllocationCase {
    const char* name;
    std::vector<Step> steps;
};

// Numbers freed in the middle wait in a list and are handed out first; freeing the highest lowers
// the highest by one. In the fourth case 1 is freed and then 2, so the highest becomes 1 although
// 1 itself is free. The next fonts get 1 from the list and then 2.
const AllocationCase kAllocations[] = {
    {"freed middle number is reused", {{'a', 0}, {'a', 1}, {'a', 2}, {'r', 1}, {'a', 1}}},
    {"highest number is dropped", {{'a', 0}, {'a', 1}, {'a', 2}, {'r', 2}, {'h', 1}, {'a', 2}}},
    {"freed list may hold the new highest",
     {{'a', 0}, {'a', 1}, {'a', 2}, {'a', 3}, {'r', 1}, {'r', 3}, {'h', 2}, {'a', 1}, {'a', 3}}},
    {"middle then highest",
     {{'a', 0}, {'a', 1}, {'a', 2}, {'r', 1}, {'r', 2}, {'h', 1}, {'a', 1}, {'a', 2}}},
    {"everything released", {{'a', 0}, {'a', 1}, {'r', 0}, {'r', 1}, {'h', 0}, {'a', 0}}},
};

} // namespace

TEST(CFontHandlerTest, AllocatesNumbersAndKeepsTheInvariant) {
    for (const AllocationCase& c : kAllocations) {
        SCOPED_TRACE(c.name);
        CFontHandler table;
        // The height goes down with each font added, so no two are equal. Equal fonts would share
        // a number and the steps would no longer test allocation.
        std::int16_t nextHeight = -100;
        for (const Step& step : c.steps) {
            switch (step.op) {
            case 'a':
                EXPECT_EQ(table.AddLogFont(Font(nextHeight--)), step.n);
                break;
            case 'r':
                table.Release(step.n);
                // Each font was added once, so one Release drops its last reference and frees the
                // number.
                EXPECT_FALSE(table.IsFontInUse(step.n));
                break;
            default:
                EXPECT_EQ(table.GetHighestNumber(), step.n);
            }
            // Checked after every step, because a broken state in the middle could be hidden again
            // by a later step.
            table.AssertValid();
        }
    }
}

TEST(CFontHandlerTest, TheFreedListKeepsItsOrder) {
    CFontHandler table;
    for (int i = 0; i < 5; ++i)
        table.AddLogFont(Font(static_cast<std::int16_t>(-10 - i)));
    table.Release(3);
    table.Release(1);
    // Numbers come back in the order they were released, not by size: 3, then 1. Number 4 is still
    // in use, so when the list is empty the next new number is 5.
    EXPECT_EQ(table.GetFreedNumbers(), (std::vector<WORD>{3, 1}));
    EXPECT_EQ(table.AddLogFont(Font(-1)), 3);
    EXPECT_EQ(table.AddLogFont(Font(-2)), 1);
    EXPECT_EQ(table.AddLogFont(Font(-3)), 5);
    table.AssertValid();
}

TEST(CFontHandlerTest, CountsReferences) {
    CFontHandler table;
    const int number = table.AddLogFont(Font(-167));
    // Adding an equal font returns the existing number and takes a reference, just as AddRef does.
    // With the first add that makes three, and it takes three calls of Release to free the font.
    EXPECT_EQ(table.AddLogFont(Font(-167)), number);
    EXPECT_EQ(table.AddRef(number), number);
    EXPECT_EQ(table.GetElement(number)->GetRefCount(), 3u);
    table.Release(number);
    table.Release(number);
    EXPECT_TRUE(table.IsFontInUse(number));
    table.Release(number);
    EXPECT_FALSE(table.IsFontInUse(number));
    EXPECT_EQ(table.GetCount(), 0);
}

TEST(CFontHandlerTest, SameFontIsWhatCompareOrderLooksAt) {
    // Each change is applied to a copy of the font already in the table. When same is true the
    // second add must find the first entry, so the table holds one font; otherwise it holds two.
    struct Case {
        const char* name;
        void (*change)(LOGFONT&);
        bool same;
    };
    const Case cases[] = {
        {"unchanged", [](LOGFONT&) {}, true},
        {"width", [](LOGFONT& f) { f.lfWidth = 50; }, true},
        {"character set", [](LOGFONT& f) { f.lfCharSet = 2; }, true},
        {"pitch", [](LOGFONT& f) { f.lfPitchAndFamily = 0x31; }, true},
        {"escapement", [](LOGFONT& f) { f.lfEscapement = 900; }, true},
        {"bytes after the face's NUL", [](LOGFONT& f) { f.lfFaceName[20] = 'z'; }, true},
        {"height", [](LOGFONT& f) { f.lfHeight = -168; }, false},
        {"height's sign", [](LOGFONT& f) { f.lfHeight = 167; }, false},
        {"face's case", [](LOGFONT& f) { f.SetFaceName("arial"); }, false},
        {"weight", [](LOGFONT& f) { f.lfWeight = 700; }, false},
        {"italic", [](LOGFONT& f) { f.lfItalic = 1; }, false},
        {"underline", [](LOGFONT& f) { f.lfUnderline = 1; }, false},
        {"strike-out", [](LOGFONT& f) { f.lfStrikeOut = 1; }, false},
    };
    for (const Case& c : cases) {
        CFontHandler table;
        const int first = table.AddLogFont(Font(-167));
        LOGFONT other = Font(-167);
        c.change(other);
        const int second = table.AddLogFont(other);
        EXPECT_EQ(second == first, c.same) << c.name;
        EXPECT_EQ(table.GetCount(), c.same ? 1 : 2) << c.name;
        // The first LOGFONT added is the one kept.
        EXPECT_EQ(table.GetLogFont(first)->lfWidth, 0) << c.name;
    }
}

TEST(CFontElementTest, ComparesInItsOrderAndWithinTheFace) {
    CFontElement element;
    *element.GetLogFont() = Font(-167, "Bb");
    // -167 is greater than -200, so the height decides and the later face name Zz is not looked
    // at.
    EXPECT_EQ(element.CompareOrder(Font(-200, "Zz")), 1); // height first
    EXPECT_EQ(element.CompareOrder(Font(-167, "Ba")), 1); // then the face
    EXPECT_EQ(element.CompareOrder(Font(-167, "Bc")), -1);
    // The byte 0xe9 counts as 233, above the 98 of b. Read as a signed char it would be -23 and
    // the result would be 1.
    EXPECT_EQ(element.CompareOrder(Font(-167, "B\xe9")), -1); // bytes compare unsigned
    LOGFONT heavier = Font(-167, "Bb");
    heavier.lfWeight = 700;
    EXPECT_EQ(element.CompareOrder(heavier), -1);
    EXPECT_EQ(element.CompareFont(Font(-167, "Bb")), 0);
    LOGFONT wider = Font(-167, "Bb");
    wider.lfWidth = 3;
    // The width makes a difference here, while CompareOrder, which the table uses to find equal
    // fonts, ignores it.
    EXPECT_NE(element.CompareFont(wider), 0); // CompareFont looks at every field

    // Faces that fill their 32 bytes compare within them.
    LOGFONT full = Font(-167);
    LOGFONT alsoFull = Font(-167);
    // Filling all LF_FACESIZE bytes leaves no terminating NUL, so a comparison that waited for one
    // would read past the array.
    for (int i = 0; i < LF_FACESIZE; ++i) {
        full.lfFaceName[i] = 'F';
        alsoFull.lfFaceName[i] = 'F';
    }
    *element.GetLogFont() = full;
    EXPECT_EQ(element.CompareOrder(alsoFull), 0);
    EXPECT_EQ(element.CompareFont(alsoFull), 0);
}

TEST(CFontHandlerTest, KeepsOneDefault) {
    CFontHandler table;
    table.SetDefaultLogFont(Font(-167));
    // Setting an equal default again must not add a second reference. The table holds exactly one
    // for its default, otherwise the font could not be freed when the default changes.
    table.SetDefaultLogFont(Font(-167));
    const int number = table.GetDefaultFont();
    ASSERT_NE(number, -1);
    EXPECT_EQ(table.GetElement(number)->GetRefCount(), 1u);

    // RefDefaultFont returns the number together with a reference that the caller has to release,
    // as the test does two lines further down.
    EXPECT_EQ(table.RefDefaultFont(), number);
    EXPECT_EQ(table.GetElement(number)->GetRefCount(), 2u);
    table.Release(number);

    // Another default releases the first, whose last reference was the table's.
    table.SetDefaultLogFont(Font(-200));
    EXPECT_FALSE(table.IsFontInUse(number));
    // One reference belongs to the test and one to the table as default; the repeated
    // SetDefaultFont adds none, so the count is 2. After the test releases its own, the default
    // keeps the font alive.
    const int other = table.AddLogFont(Font(-300));
    table.SetDefaultFont(other);
    table.SetDefaultFont(other);
    EXPECT_EQ(table.GetElement(other)->GetRefCount(), 2u);
    table.Release(other);
    EXPECT_EQ(table.GetDefaultFont(), other);
    // The font of height -200 went when this one replaced it as default, so one font is left.
    EXPECT_EQ(table.GetCount(), 1);

    // Releasing the default's last reference leaves no default.
    table.Release(other);
    EXPECT_EQ(table.GetDefaultFont(), -1);
    EXPECT_EQ(table.RefDefaultFont(), -1);
    table.AssertValid();
}

TEST(CFontHandlerTest, DestroysCleanlyWithFontsLeft) {
    {
        CFontHandler table; // no default, fonts held
        table.AddLogFont(Font(-10));
        // This font is left with two references, so the destructor meets entries with different
        // counts.
        table.AddRef(table.AddLogFont(Font(-20)));
    }
    {
        CFontHandler table; // the default's last reference released before
        table.SetDefaultLogFont(Font(-10));
        // This drops the table's own reference, so the table must also forget the default. If it
        // kept the number, its destructor would release a reference that no longer exists, or one
        // that belongs to the font added next.
        table.Release(table.GetDefaultFont());
        table.AddLogFont(Font(-20));
        EXPECT_EQ(table.GetDefaultFont(), -1);
    }
    {
        CFontHandler table; // a default with other holders
        table.SetDefaultLogFont(Font(-10));
        table.RefDefaultFont();
        table.AddLogFont(Font(-30));
    }
}

TEST(CFontHandlerTest, WidthTablesComeFirstServed) {
    CFontHandler table;
    const int number = table.AddLogFont(Font(-167));
    EXPECT_EQ(table.GetWidthTable(number), nullptr);
    EXPECT_TRUE(table.SetWidthTable(number, Widths(7)));
    // The table set first stays: the second call is refused with FALSE, and entry 65 still reads
    // 7, not 9.
    EXPECT_FALSE(table.SetWidthTable(number, Widths(9)));
    ASSERT_NE(table.GetWidthTable(number), nullptr);
    EXPECT_EQ((*table.GetWidthTable(number))[65], 7);
}

TEST(CFontHandlerTest, SumsTextWidthsWithoutWrapping) {
    CFontHandler table;
    const int number = table.AddLogFont(Font(-167));
    WidthTable widths = Widths(100);
    widths['a'] = 1;
    widths['b'] = 2;
    widths['c'] = 4;
    // These two entries are large enough to pass the 16-bit limits after a few characters, one in
    // each direction.
    widths[200] = 3000;
    widths[201] = -20000;
    table.SetWidthTable(number, widths);
    EXPECT_EQ(table.GetTextWidth(number, "abc"), 7);
    EXPECT_EQ(table.GetTextWidth(number, ""), 0);
    EXPECT_EQ(table.GetTextWidth(number, "\xc8"), 3000); // byte 200, not entry -56
    // 11 * 3000 is 33000, which is held at 32767. Below, 2 * -20000 is held at -32768 and 400 *
    // 100 at 32767. Without the limit the 16-bit results would change sign.
    EXPECT_EQ(table.GetTextWidth(number, std::string(11, '\xc8')), 32767);
    EXPECT_EQ(table.GetTextWidth(number, std::string(2, '\xc9')), -32768);
    EXPECT_EQ(table.GetTextWidth(number, std::string(400, 'x')), 32767);
}

TEST(CFontHandlerTest, NumbersNotInUseAreCaughtByTheirAssertions) {
    CFontHandler table;
    table.AddLogFont(Font(-10));
    // Asking whether a number is in use is allowed for any value, including -1; the capture is
    // created after these questions.
    EXPECT_FALSE(table.IsFontInUse(5));
    EXPECT_FALSE(table.IsFontInUse(-1));
    EXPECT_TRUE(table.IsFontInUse(0));
    CDiagnosticCapture capture;
    // An unused number still yields a LOGFONT that can be read, with height 0, so the caller has
    // no null pointer to handle.
    EXPECT_EQ(table.GetLogFont(5)->lfHeight, 0);
    table.Release(5);
    EXPECT_EQ(table.GetTextWidth(0, "a"), 0); // no width table
    // One assertion each for reading font 5, releasing font 5 and measuring text without a width
    // table. The failed release changes nothing, so the one font remains.
    EXPECT_EQ(capture.AssertionCount(), 3u);
    EXPECT_EQ(table.GetCount(), 1);
}

TEST(CFontHandlerTest, AddFontBuildsItsLogFont) {
    CFontHandler table;
    // TRUE for bold becomes weight 700, and the three flags after it are italic, underline and
    // strike-out. The 40-character face is cut to 31, which leaves room for the NUL in the 32-byte
    // field.
    const int number = table.AddFont(std::string(40, 'T'), -167, TRUE, 1, 0, 1);
    const LOGFONT& logFont = *table.GetLogFont(number);
    EXPECT_EQ(logFont.lfHeight, -167);
    EXPECT_EQ(logFont.lfWeight, 700);
    EXPECT_EQ(logFont.lfItalic, 1);
    EXPECT_EQ(logFont.lfUnderline, 0);
    EXPECT_EQ(logFont.lfStrikeOut, 1);
    EXPECT_EQ(logFont.FaceName(), std::string(31, 'T'));
    EXPECT_EQ(table.AddFont("Arial", -167, FALSE, 0, 0, 0), number + 1);

    // Drops every font whatever its reference count. ResolveAll also has to succeed on the empty
    // table.
    table.ReleaseAll();
    EXPECT_EQ(table.GetCount(), 0);
    EXPECT_TRUE(table.ResolveAll());
}
