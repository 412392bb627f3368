// The universal thunk stand-in: a table of 16-bit modules and the set of registered libraries.
#include "platform/thunk/UniversalThunk.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct Module16 {
    std::string name;
    std::vector<Ut16Entry> entries;
};

// Built on first use, so a module can be entered from another file's static initialiser, whatever
// the order of initialisation.
std::vector<Module16>& Modules() {
    static std::vector<Module16> modules;
    return modules;
}

std::vector<void*>& Registered() {
    static std::vector<void*> registered;
    return registered;
}

// The pointer leads into the table and holds only until a module is added or removed.
Module16* FindModule(const char* name) {
    if (name == nullptr)
        return nullptr;
    auto& modules = Modules();
    const auto found = std::find_if(modules.begin(), modules.end(),
                                    [name](const Module16& m) { return m.name == name; });
    return found == modules.end() ? nullptr : &*found;
}

// The first entry of the name wins; entries without a name are passed over.
const Ut16Entry* FindEntry(const Module16& module, const char* name) {
    if (name == nullptr)
        return nullptr;
    for (const Ut16Entry& entry : module.entries) {
        if (entry.name != nullptr && std::strcmp(entry.name, name) == 0)
            return &entry;
    }
    return nullptr;
}

} // namespace

// Both entries are checked before the init entry runs, so a module lacking either one is never
// told of the callback. An entry found by name but without the pointer for its role counts as
// missing.
int UTRegister(void* module, const char* module16, const char* initName, const char* procName,
               Ut16Proc* proc16, Ut32Proc callback, void* translationList) {
    if (module == nullptr || translationList != nullptr || UTIsRegistered(module))
        return 0;
    const Module16* loaded = FindModule(module16);
    if (loaded == nullptr)
        return 0;
    const Ut16Entry* init = FindEntry(*loaded, initName);
    const Ut16Entry* proc = FindEntry(*loaded, procName);
    if (init == nullptr || init->init == nullptr || proc == nullptr || proc->proc == nullptr)
        return 0;
    if (init->init(callback) == 0)
        return 0;
    // Written only after the init entry has accepted; on every failure the caller's variable keeps
    // its old value.
    if (proc16 != nullptr)
        *proc16 = proc->proc;
    Registered().push_back(module);
    return 1;
}

// Only forgets the pointer: the 16-bit module is not told, and the same library can be registered
// again afterwards.
void UTUnRegister(void* module) {
    auto& registered = Registered();
    registered.erase(std::remove(registered.begin(), registered.end(), module), registered.end());
}

// Registrations hold just the library's pointer, not the module, so replacing the entries leaves
// them standing.
void EnterModule16(const char* name, std::vector<Ut16Entry> entries) {
    if (Module16* existing = FindModule(name)) {
        existing->entries = std::move(entries);
        return;
    }
    Modules().push_back({name, std::move(entries)});
}

void RemoveModule16(const char* name) {
    auto& modules = Modules();
    modules.erase(std::remove_if(modules.begin(), modules.end(),
                                 [name](const Module16& m) { return m.name == name; }),
                  modules.end());
}

bool UTIsRegistered(void* module) {
    const auto& registered = Registered();
    return std::find(registered.begin(), registered.end(), module) != registered.end();
}
