// The library entry of the bridge: registration with Mirqual through the universal thunk at the
// first process attach, unregistration and the private stack's release at the last detach.
#pragma once

#include "platform/thunk/UniversalThunk.h"

#include <cstdint>
#include <string>

namespace Brevot {

// Reasons of DllMain.
inline constexpr std::uint32_t DLL_PROCESS_DETACH = 0;
inline constexpr std::uint32_t DLL_PROCESS_ATTACH = 1;
inline constexpr std::uint32_t DLL_THREAD_ATTACH = 2;
inline constexpr std::uint32_t DLL_THREAD_DETACH = 3;

// Records the module handle (null answers 0). The first process attach allocates the private
// stack and registers `Ut32Dispatch` with "MIRQUAL.DLL"; its answer is the registration's, and a
// refused attach takes back what it did. Later attaches answer 1. The last detach unregisters
// and frees the stack; a detach with nothing attached does nothing. Other reasons answer 1.
int DllMain(void* module, std::uint32_t reason);

// Stand-ins used when the thunk library or a call of it is missing.
int NoUTRegister(void* module, const char* module16, const char* initName, const char* procName,
                 Ut16Proc* proc16, Ut32Proc callback, void* translationList);
void NoUTUnRegister(void* module);

// Finds a registration call by name (kUTRegisterName, kUTUnRegisterName); null when missing.
// By default it looks in the already loaded kUniversalThunkLibrary. Null restores the default;
// answers the one replaced.
using ThunkSymbolLookup = void* (*)(const char* name);
ThunkSymbolLookup SetThunkSymbolLookup(ThunkSymbolLookup lookup);

int AttachCount();
void* ModuleHandle();
// The 16-bit procedure the registration handed over; null before.
Ut16Proc Thunk16Proc();

// The absolute path of the file that holds the bridge's code, as resolved at the first attach
// (a relative load path is resolved against the directory current then).
std::string LibraryFileName();

} // namespace Brevot
