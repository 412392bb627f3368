/*
 * Holds the application object that documents talk to and falls back to a silent default while
 * none is installed.
 */
#include "document/AppServices.h"

#include "document/RecordingAppServices.h"
#include "document/ViewServices.h"
#include "platform/View.h"

namespace {

CRecordingAppServices& DefaultApp() {
    // Made on first use and never deleted, so it can still answer during static destruction.
    static CRecordingAppServices* app = [] {
        auto* made = new CRecordingAppServices; // lives for the whole run
        made->logging = false;
        return made;
    }();
    return *app;
}

CAppServices* Installed = nullptr;

} // namespace

CAppServices& AppServices() {
    return Installed ? *Installed : DefaultApp();
}

CAppServices* SetAppServices(CAppServices* app) {
    CAppServices* previous = &AppServices();
    // The default is kept as null, so handing back the previous answer restores either kind.
    Installed = app == &DefaultApp() ? nullptr : app;
    return previous;
}

CView* GetActiveVornView() {
    return AppServices().GetActiveVornView();
}

CViewServices* ViewServicesOf(CView* view) {
    return dynamic_cast<CViewServices*>(view);
}
