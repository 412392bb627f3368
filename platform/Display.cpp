/*
 * Keeps the display that palette code asks about, by default a built-in true-colour one whose
 * palette calls do nothing and report nothing mapped or selected.
 */
#include "platform/Display.h"

#include "platform/DC.h"

namespace {

class CTrueColorDisplay final : public CDisplay {
public:
    int GetDeviceCaps(int index) const override {
        switch (index) {
        case TECHNOLOGY:
            return DT_RASDISPLAY;
        case BITSPIXEL:
            return 24;
        case PLANES:
            return 1;
        case NUMCOLORS:
            return -1;
        default:
            // RASTERCAPS lands here too, so the RC_PALETTE bit reads as clear.
            return 0;
        }
    }
    unsigned GetSystemPaletteEntries(unsigned, std::span<PALETTEENTRY>) const override { return 0; }
    int SetSystemPaletteUse(int) override { return SYSPAL_STATIC; }
    CPalette* SelectPalette(CPalette*, bool) override { return nullptr; }
    unsigned RealizePalette() override { return 0; }
};

CTrueColorDisplay g_trueColor;
CDisplay* g_display = &g_trueColor;

} // namespace

CDisplay& ActiveDisplay() {
    return *g_display;
}

CDisplay* SetActiveDisplay(CDisplay* display) {
    // The built-in display is reported as null, which restores it when passed back in.
    CDisplay* previous = g_display == &g_trueColor ? nullptr : g_display;
    g_display = display ? display : &g_trueColor;
    return previous;
}
