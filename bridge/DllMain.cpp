/*
 * Counts process attaches and does the real work at the first and the last of them. The first
 * resolves the library's path, allocates the private stack and registers Ut32Dispatch, receiving
 * the 16-bit procedure in return; the last undoes this in reverse. The registration calls are
 * looked up by name through a replaceable function, with stubs when a name is not found. The state
 * is plain file-level variables, without locking of its own.
 */
#include "bridge/DllMain.h"

#include "bridge/PrivateStack.h"
#include "bridge/Ut32Dispatch.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>

namespace Brevot {

namespace {

int gAttachCount = 0;
// Resolved at the first attach, while a relative load path still holds. A function's static:
// the loader's constructor may run before this file's static initialisers.
std::string& LibraryFile() {
    static std::string file;
    return file;
}
void* gModule = nullptr;
Ut16Proc gThunk16Proc = nullptr;

void* FindInThunkLibrary(const char* name) {
    // RTLD_NOLOAD finds the library just when it is already in the process. A successful dlopen
    // still adds a reference, which dlclose gives back; the symbol stays usable while the
    // library's other holder keeps it loaded.
    void* library = dlopen(kUniversalThunkLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (library == nullptr)
        return nullptr;
    void* symbol = dlsym(library, name);
    dlclose(library);
    return symbol;
}

ThunkSymbolLookup gLookup = &FindInThunkLibrary;

using UTRegisterCall = decltype(&UTRegister);
using UTUnRegisterCall = decltype(&UTUnRegister);

UTRegisterCall FindUTRegister() {
    void* symbol = gLookup(kUTRegisterName);
    // The stub answers 0, so a missing call looks like a refused registration and ProcessAttach
    // takes the same way back.
    return symbol != nullptr ? reinterpret_cast<UTRegisterCall>(symbol) : &NoUTRegister;
}

UTUnRegisterCall FindUTUnRegister() {
    void* symbol = gLookup(kUTUnRegisterName);
    return symbol != nullptr ? reinterpret_cast<UTUnRegisterCall>(symbol) : &NoUTUnRegister;
}

std::string ResolveLibraryFileName() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<void*>(&ResolveLibraryFileName), &info) == 0 ||
        info.dli_fname == nullptr)
        return {};
    // realpath allocates its result, hence the free below. When it fails, the name reported by the
    // loader is used as it is.
    char* absolute = realpath(info.dli_fname, nullptr);
    std::string path = absolute != nullptr ? absolute : info.dli_fname;
    std::free(absolute);
    return path;
}

int ProcessAttach() {
    if (++gAttachCount > 1)
        return 1;
    LibraryFile() = ResolveLibraryFileName();
    const UTRegisterCall registration = FindUTRegister();
    int registered = 0;
    if (AllocatePrivateStack()) {
        registered = registration(gModule, "MIRQUAL.DLL", "_UT16Init", "_UT16Proc", &gThunk16Proc,
                                  &Ut32Dispatch, nullptr);
    }
    if (registered == 0) {
        FreePrivateStack();
        gThunk16Proc = nullptr;
        // Back to zero, so the next attach counts as a first one and tries everything again.
        gAttachCount = 0;
    }
    return registered;
}

int ProcessDetach() {
    // The zero test comes first and keeps the count from going negative. With two attaches, the
    // first detach leaves 1 and returns here; the second goes on to unregister.
    if (gAttachCount == 0 || --gAttachCount > 0)
        return 1;
    FindUTUnRegister()(gModule);
    FreePrivateStack();
    gThunk16Proc = nullptr;
    return 1;
}

} // namespace

int DllMain(void* module, std::uint32_t reason) {
    gModule = module;
    if (module == nullptr)
        return 0;
    switch (reason) {
    case DLL_PROCESS_ATTACH:
        return ProcessAttach();
    case DLL_PROCESS_DETACH:
        return ProcessDetach();
    default:
        return 1;
    }
}

int NoUTRegister(void*, const char*, const char*, const char*, Ut16Proc*, Ut32Proc, void*) {
    return 0;
}

void NoUTUnRegister(void*) {}

ThunkSymbolLookup SetThunkSymbolLookup(ThunkSymbolLookup lookup) {
    ThunkSymbolLookup previous = gLookup;
    gLookup = lookup != nullptr ? lookup : &FindInThunkLibrary;
    return previous;
}

int AttachCount() {
    return gAttachCount;
}

void* ModuleHandle() {
    return gModule;
}

Ut16Proc Thunk16Proc() {
    return gThunk16Proc;
}

std::string LibraryFileName() {
    // Before the first attach the path is worked out afresh and not stored, so a relative one
    // follows the directory current at this call.
    return LibraryFile().empty() ? ResolveLibraryFileName() : LibraryFile();
}

} // namespace Brevot
