// Stand-ins for members that other work builds: the network and change brackets and grouping
// selected ink.
#include "document/VornDoc.h"

void CVornDoc::BeginChange() {}

void CVornDoc::EndChange() {}

void CVornDoc::GroupSelectedInk() {}
