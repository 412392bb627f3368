/*
 * Answers device capability queries with constants, so the reported size and resolution do not
 * depend on a real screen; an index not listed answers 0.
 */
#include "platform/MeasuringDC.h"

// A 1024 x 768 display at 96 pixels per inch.
int CMeasuringDC::DeviceCaps(int index) const {
    switch (index) {
    case TECHNOLOGY:
        return DT_RASDISPLAY;
    case HORZRES:
        return 1024;
    case VERTRES:
        return 768;
    // Millimetres, rounded: 1024 / 96 * 25.4 is 270.9, and 768 / 96 * 25.4 is 203.2.
    case HORZSIZE:
        return 271;
    case VERTSIZE:
        return 203;
    case LOGPIXELSX:
    case LOGPIXELSY:
        return 96;
    case BITSPIXEL:
        return 32;
    case PLANES:
        return 1;
    default:
        return 0;
    }
}
