// Members that placement calls and later work builds: until then, the neutral answers.
#include "document/VornDoc.h"

BOOL CVornDoc::IsBoxedWriting() {
    return FALSE;
}

BOOL CVornDoc::IsCorrectingText() {
    return FALSE;
}

void CVornDoc::ApplyBoxedCorrection() {}
