/*
 * Keeps a plain pointer and owns nothing: an installed back-end must outlive its installation.
 */
#include "platform/FontBackEnd.h"

namespace {

CFontBackEnd* g_backEnd = nullptr;

} // namespace

CFontBackEnd* SetFontBackEnd(CFontBackEnd* backEnd) {
    CFontBackEnd* previous = g_backEnd;
    g_backEnd = backEnd;
    return previous;
}

CFontBackEnd* GetFontBackEnd() {
    return g_backEnd;
}
