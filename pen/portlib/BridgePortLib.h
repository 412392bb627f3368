// The support layer as built for the recognizer bridge, with 32-bit integers.
#pragma once

#define PORTLIB_NAMESPACE BridgePortLib
#define PORTLIB_INT std::int32_t
#define PORTLIB_SIZE_LIMIT 3000000u
#define PORTLIB_WITH_REAL 1
#include "pen/portlib/PortLibDeclarations.inc"

// What only the bridge build has: block tracking, debug output, files, real numbers, strings.
#include "pen/portlib/BridgeSupport.h"
