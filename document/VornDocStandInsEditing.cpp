// Stand-ins for members that other work builds: breaking at a point.
#include "document/VornDoc.h"

void CVornDoc::BreakAt(const LPoint*) {}
