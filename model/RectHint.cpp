/*
 * Defines the run-time class record of RectHint, without creation by class.
 */
#include "model/RectHint.h"

IMPLEMENT_DYNAMIC(RectHint, CObject)
