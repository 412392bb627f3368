/*
 * Sends every brush request to one replaceable source, with the process cache standing in while
 * none is installed.
 */
#include "platform/SchemeBrushes.h"

#include "platform/SchemeBrushCache.h"

namespace {

CSchemeBrushes* g_installed = nullptr; // null: the process cache

} // namespace

CSchemeBrushes& SchemeBrushes() {
    return g_installed ? *g_installed : TheSchemeBrushCache();
}

CSchemeBrushes* SetSchemeBrushes(CSchemeBrushes* brushes) {
    // Asked through the accessor, so the answer is the cache's address, not null, when nothing was
    // installed.
    CSchemeBrushes* previous = &SchemeBrushes();
    g_installed = brushes;
    return previous;
}

CBrush* GetSchemeBrush(int scheme, int element) {
    return SchemeBrushes().GetSchemeBrush(scheme, element);
}
