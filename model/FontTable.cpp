/*
 * Defines the shared font table pointer, null until it is assigned.
 */
#include "model/FontTable.h"

CDocFontHandler* FontTable = nullptr;
