// Stand-ins for members that other work builds: grouping selected ink.
#include "document/VornDoc.h"

void CVornDoc::GroupSelectedInk() {}
