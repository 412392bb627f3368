#include "model/Stroke.h"

IMPLEMENT_DYNCREATE(CStroke, CObject)
