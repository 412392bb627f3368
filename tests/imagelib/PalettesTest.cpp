// The palette functions: the palette resource, identity palettes on a palette display and
// on the true-colour display, copies and counts.
#include "imagelib/Palettes.h"

#include "platform/Diagnostics.h"
#include "platform/Display.h"
#include "platform/Resources.h"

#include <gtest/gtest.h>

namespace {

using Bytes = std::vector<BYTE>;

// A RIFF palette file image whose LOGPALETTE has that version, announced count and entries.
Bytes RiffPalette(WORD version, WORD count, std::size_t entries) {
    // 24 bytes come before the entries: 20 of tags and lengths, 2 of version, 2 of count. `count`
    // is only what gets announced and `entries` what is really there, so the two can be made to
    // disagree.
    Bytes b(24 + 4 * entries);
    // The dots fill the two RIFF length fields with no meaningful value. A palette built this way
    // still loads, so the loader does not rely on them.
    const char* tags = "RIFF....PAL data....";
    std::copy(tags, tags + 20, b.begin());
    // Version and count are stored low byte first: 0x300 becomes 0x00, 0x03.
    b[20] = static_cast<BYTE>(version);
    b[21] = static_cast<BYTE>(version >> 8);
    b[22] = static_cast<BYTE>(count);
    b[23] = static_cast<BYTE>(count >> 8);
    for (std::size_t i = 0; i < entries; ++i) {
        // Entry i is (i, 255 - i, 7) with flags left at 0, so entry 3 reads {3, 252, 7, 0}.
        b[24 + 4 * i] = static_cast<BYTE>(i);
        b[25 + 4 * i] = static_cast<BYTE>(255 - i);
        b[26 + 4 * i] = 7;
    }
    return b;
}

// Red tells which palette an entry came from, and green tells its index.
std::vector<PALETTEENTRY> Entries(std::size_t count, BYTE red) {
    std::vector<PALETTEENTRY> entries(count);
    for (std::size_t i = 0; i < count; ++i)
        entries[i] = {red, static_cast<BYTE>(i), 0, 0};
    return entries;
}

// A 256-colour display with 20 static colours that records what was done to it.
class CPaletteDisplay final : public CDisplay {
public:
    // Constructing the object makes it the active display, and the destructor puts the former one
    // back. It must therefore live as long as the calls that should see it.
    CPaletteDisplay() : m_previous(SetActiveDisplay(this)) {}
    ~CPaletteDisplay() override { SetActiveDisplay(m_previous); }

    int GetDeviceCaps(int index) const override {
        // RC_PALETTE is what makes this a palette display; indexes not listed answer 0.
        switch (index) {
        case RASTERCAPS:
            return RC_PALETTE;
        case NUMCOLORS:
            return 20;
        case SIZEPALETTE:
            return 256;
        default:
            return 0;
        }
    }
    unsigned GetSystemPaletteEntries(unsigned start, std::span<PALETTEENTRY> out) const override {
        // Red equals the system index, which lets a test see whether each colour landed in its own
        // slot. The flags are 0xff so that code passing them on unchanged is caught.
        for (std::size_t i = 0; i < out.size(); ++i)
            out[i] = {static_cast<BYTE>(start + i), 1, 2, 0xff};
        return static_cast<unsigned>(out.size());
    }
    int SetSystemPaletteUse(int use) override {
        log += use == SYSPAL_STATIC ? "static " : "nostatic ";
        return SYSPAL_STATIC;
    }
    // Returns the palette selected before, as the Windows call does, so the caller can put it
    // back. Nothing is selected at first, which makes that last step show up as "select-none".
    CPalette* SelectPalette(CPalette* palette, bool background) override {
        log += palette ? (background ? "select-bg " : "select ") : "select-none ";
        CPalette* previous = m_selected;
        m_selected = palette;
        return previous;
    }
    unsigned RealizePalette() override {
        log += "realize ";
        return 0;
    }

    // Calls are noted in order, each followed by a space, so one string comparison checks both
    // which were made and their sequence.
    std::string log;

private:
    CDisplay* m_previous;
    CPalette* m_selected = nullptr;
};

TEST(LoadPaletteResourceTest, ReadsTheCompiledInPalette) {
    CPalette palette;
    ASSERT_TRUE(LoadPaletteResource(kPaletteResource, palette));
    EXPECT_EQ(GetPaletteColorCount(palette), 256);
    EXPECT_EQ(palette.Entries()[255], (PALETTEENTRY{255, 255, 255, 0}));
}

TEST(LoadPaletteResourceTest, RefusesBadResourcesAndLeavesThePalette) {
    // The cases follow the order of the loader's checks. 22 zero bytes cannot hold the 24 before
    // the entries. A count of 0x8000 is negative as a signed 16-bit number and is refused as
    // having no colours, before its entries are measured. A count of 5 over 4 entries would read
    // past the end.
    const struct {
        std::optional<Bytes> resource; // nothing: not found
        const char* trace;
    } cases[] = {
        {std::nullopt, "PAL resource not found\n"},
        {Bytes{}, "Failed to load PAL resource\n"},
        {Bytes(22, 0), "PAL resource cut short\n"},
        {RiffPalette(0x200, 4, 4), "Invalid version number\n"},
        {RiffPalette(0x300, 0, 0), "No colors in palette\n"},
        {RiffPalette(0x300, 0x8000, 4), "No colors in palette\n"},
        {RiffPalette(0x300, 5, 4), "PAL resource entries run past its end\n"},
        {RiffPalette(0x300, 300, 300), "PAL resource entries run past its end\n"},
    };
    for (const auto& c : cases) {
        // Created anew in each round, so one case's replacement or removal does not carry over
        // into the next.
        ScopedResourceOverride resources;
        if (c.resource)
            resources.Replace(kPaletteResource, kPaletteResource, *c.resource);
        else
            resources.Remove(kPaletteResource, kPaletteResource);
        CPalette palette;
        // Three recognisable entries are in place beforehand, so that a refusal that had already
        // resized or overwritten the palette would show.
        palette.CreatePalette(Entries(3, 9));
        CDiagnosticCapture capture;
        EXPECT_FALSE(LoadPaletteResource(kPaletteResource, palette)) << c.trace;
        EXPECT_EQ(capture.TraceText(), c.trace);
        EXPECT_EQ(std::vector(palette.Entries().begin(), palette.Entries().end()), Entries(3, 9));
    }
}

TEST(LoadPaletteResourceTest, AnExistingPaletteKeepsItsSize) {
    ScopedResourceOverride resources;
    resources.Replace(kPaletteResource, kPaletteResource, RiffPalette(0x300, 4, 4));
    CPalette palette;
    palette.CreatePalette(Entries(8, 9));
    ASSERT_TRUE(LoadPaletteResource(kPaletteResource, palette));
    // The resource has 4 entries and the palette 8: the first 4 are overwritten, and from entry 4
    // on the old ones with red 9 stay.
    ASSERT_EQ(palette.GetEntryCount(), 8);
    EXPECT_EQ(palette.Entries()[3], (PALETTEENTRY{3, 252, 7, 0}));
    EXPECT_EQ(palette.Entries()[4], (PALETTEENTRY{9, 4, 0, 0}));
}

TEST(MakeIdentityPaletteTest, KeepsTheStaticColoursInPlace) {
    CPaletteDisplay display;
    // Covers both ways in: a palette still to be created, and one of 16 entries that has to grow
    // to 256.
    for (bool existing : {false, true}) {
        CPalette palette;
        if (existing)
            palette.CreatePalette(Entries(16, 1));
        display.log.clear();
        ASSERT_TRUE(MakeIdentityPalette(palette));
        // Giving up the static colours and taking them back resets the system palette. Only then
        // is the new palette selected and realized, and it is deselected at the end so the display
        // does not hold on to it.
        EXPECT_EQ(display.log, "nostatic static select realize select-none ");
        ASSERT_EQ(palette.GetEntryCount(), 256);
        for (int i = 0; i < 256; ++i) {
            // The 20 static colours sit half at each end, 0 to 9 and 246 to 255, with no flags.
            // The 236 between need PC_NOCOLLAPSE, or an entry could be mapped to an equal colour
            // elsewhere and the identity would be lost.
            const BYTE flags = i < 10 || i >= 246 ? 0 : PC_NOCOLLAPSE;
            EXPECT_EQ(palette.Entries()[i], (PALETTEENTRY{static_cast<BYTE>(i), 1, 2, flags})) << i;
        }
    }
}

TEST(MakeIdentityPaletteTest, TheTrueColourDisplayIsRefused) {
    // No palette display is constructed here, so the default true-colour one answers.
    CPalette palette;
    CDiagnosticCapture capture;
    EXPECT_FALSE(MakeIdentityPalette(palette));
    EXPECT_EQ(capture.TraceText(), "Not a palettized device\n");
    // The refusal comes before anything is created.
    EXPECT_FALSE(palette.HasHandle());
}

TEST(CopyPaletteTest, CopiesIntoTheFirstEntries) {
    CPalette small;
    small.CreatePalette(Entries(16, 200));
    CPalette large;
    large.CreatePalette(Entries(256, 10));
    ASSERT_TRUE(CopyPalette(&small, large));
    ASSERT_EQ(large.GetEntryCount(), 256);
    // The 16 source entries replace the first 16; the other 240 keep red 10, and the size stays
    // 256.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(large.Entries()[i].peRed, i < 16 ? 200 : 10) << i;

    CPalette created;
    // A target without a handle is created with the size of the source.
    ASSERT_TRUE(CopyPalette(&small, created));
    EXPECT_EQ(GetPaletteColorCount(created), 16);
    EXPECT_FALSE(CopyPalette(nullptr, created));
}

TEST(GetPaletteColorCountTest, APaletteWithoutEntriesIsTraced) {
    CPalette none;
    CDiagnosticCapture capture;
    EXPECT_EQ(GetPaletteColorCount(none), 0);
    EXPECT_EQ(capture.TraceText(), "Failed to get num pal colors\n");
}

} // namespace
