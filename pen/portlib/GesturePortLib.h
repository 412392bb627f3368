// The support layer as built for the single-stroke gesture recogniser (no square root, no
// real-number functions).
#pragma once

#define PORTLIB_NAMESPACE GesturePortLib
#define PORTLIB_INT std::int16_t
#define PORTLIB_SIZE_LIMIT 3000000u
#define PORTLIB_WITH_REAL 0
#include "pen/portlib/PortLibDeclarations.inc"
