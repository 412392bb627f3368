/*
 * Defines the shared application values with their starting defaults.
 */
#include "platform/AppValues.h"

DWORD AppOptionFlags = 0;
std::int16_t ViewScalePercent = 100;
std::int16_t InputTimeout = 1000;
std::int16_t PixelsPerTenthInch = 6;
