/*
 * Keeps one global pointer to the services in use, never null and never owning, so callers need no
 * null check.
 */
#include "shell/NetworkServices.h"

namespace {

CNetworkServices g_none;
CNetworkServices* g_services = &g_none;

} // namespace

CNetworkServices& NetworkServices() {
    return *g_services;
}

CNetworkServices* SetNetworkServices(CNetworkServices* services) {
    CNetworkServices* previous = g_services;
    g_services = services ? services : &g_none;
    return previous;
}

bool NetworkServicesInstalled() {
    return g_services != &g_none;
}
