/*
 * Finds the pane interface of a view and hands out the factory in use, which is the program's own
 * while installed is null.
 */
#include "shell/PaneView.h"

#include "shell/RemoteView.h"
#include "shell/VornView.h"

namespace {

class CProgramPaneFactory final : public CPaneFactory {
public:
    std::unique_ptr<CQtView> CreateWritingView() override { return std::make_unique<CVornView>(); }
    std::unique_ptr<CQtView> CreateRemoteView() override { return std::make_unique<CRemoteView>(); }
};

CProgramPaneFactory programFactory;
CPaneFactory* installed = nullptr;

} // namespace

CPaneView* AsPaneView(CQtView* view) {
    return dynamic_cast<CPaneView*>(view);
}

CPaneFactory& GetPaneFactory() {
    return installed ? *installed : programFactory;
}

// Stores the bare pointer without taking ownership, so factory must outlive its use.
CPaneFactory* SetPaneFactory(CPaneFactory* factory) {
    CPaneFactory* previous = installed;
    installed = factory;
    return previous;
}
