#include "document/VornDoc.h"

void CVornDoc::SetWordGuides(CRectObList*, std::int32_t, std::int32_t, std::int32_t) {}
