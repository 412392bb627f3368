// Stand-ins for members that other work builds: regrouping selected ink.
#include "document/VornDoc.h"

void CVornDoc::RegroupSelection() {}

CRectObList* CVornDoc::FindClusterTarget() {
    return nullptr;
}

void CVornDoc::SelectChangedRange(CRectObList&, CRectObList&) {}
