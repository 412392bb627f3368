#include "platform/NDdeApi.h"

BOOL LoadNDdeApi() {
    return FALSE;
}

BOOL IsNDdeApiLoaded() {
    return FALSE;
}

void FreeNDdeApi() {}
