/*
 * Holds the one definition of the flag that ScopedClipArchiveFlag switches.
 */
#include "model/ObjectArchive.h"

std::int16_t ClipArchiveFlag = 0;
