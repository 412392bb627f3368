// The support layer as built for the ink-grouping and baseline engine.
#pragma once

#define PORTLIB_NAMESPACE InkPortLib
#define PORTLIB_INT std::int16_t
#define PORTLIB_SIZE_LIMIT 300000u
#define PORTLIB_WITH_REAL 1
#include "pen/portlib/PortLibDeclarations.inc"
