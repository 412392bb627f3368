// What the selection calls of the recognition side before that side exists.
#include "document/VornDoc.h"

void CVornDoc::EndWordCorrection() {}
