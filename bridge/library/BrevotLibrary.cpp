// The shared library's own entry: the loader's constructor and destructor call DllMain with the
// library's module handle, the base address the dynamic linker reports for it.
#include "bridge/DllMain.h"
#include "pen/portlib/BridgePortLib.h"

#include <dlfcn.h>

namespace {

void* gModule = nullptr;
bool gAttached = false;

__attribute__((constructor)) void AttachLibrary() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&AttachLibrary), &info) != 0)
        gModule = info.dli_fbase;
    gAttached = Brevot::DllMain(gModule, Brevot::DLL_PROCESS_ATTACH) != 0;
    if (gAttached)
        return;
    // As a loader unloads a library whose entry refused to load. A constructor cannot fail the
    // load, so the library stays loaded but does nothing.
    Brevot::DllMain(gModule, Brevot::DLL_PROCESS_DETACH);
    BridgePortLib::DebugPrint("Brevot: attach refused; the library is inert\n");
}

__attribute__((destructor)) void DetachLibrary() {
    if (gAttached)
        Brevot::DllMain(gModule, Brevot::DLL_PROCESS_DETACH);
    // As the debug heap reports its leaks at exit: blocks left at unload are named.
    if (BridgePortLib::PlainBlocks().count + BridgePortLib::GuardedBlocks().count > 0)
        BridgePortLib::QueryBlocks();
}

} // namespace
