// Our stand-in for the universal thunk that joins a 16-bit module and a 32-bit library: the
// registration calls the 32-bit side looks up by name, and the table of 16-bit modules that the
// registration "loads" from. A shared library, so that a library loaded at run time and the
// program that loads it see one table.
#pragma once

#include <cstdint>
#include <vector>

extern "C" {

// The 32-bit side's procedure that the 16-bit module calls, and the 16-bit procedure that the
// 32-bit side may call back.
using Ut32Proc = std::uint32_t (*)(void* buffer, std::uint32_t operation);
using Ut16Proc = std::uint32_t (*)(void* buffer, std::uint32_t operation);
// A 16-bit module's init entry: takes the 32-bit procedure, answers non-zero to accept it.
using Ut16InitProc = std::uint32_t (*)(Ut32Proc callback);

// Registers `module` (the 32-bit library) with the 16-bit module named `module16`: calls its
// entry `initName` with `callback`, then writes its entry `procName` through `proc16`. Answers
// non-zero on success. An unknown module, a missing entry, an init entry answering 0 or a module
// already registered answer 0 and register nothing. The translation list is not supported and
// must be null.
int UTRegister(void* module, const char* module16, const char* initName, const char* procName,
               Ut16Proc* proc16, Ut32Proc callback, void* translationList);

// Ends the registration of `module`; an unregistered module does nothing.
void UTUnRegister(void* module);

// Names the registration calls are looked up by.
inline constexpr const char kUTRegisterName[] = "UTRegister";
inline constexpr const char kUTUnRegisterName[] = "UTUnRegister";
}

// The library's file name, by which an already loaded instance is found.
inline constexpr const char kUniversalThunkLibrary[] = "libtandrel_thunk.so";

// One entry of a 16-bit module: an init entry or a procedure, by name.
struct Ut16Entry {
    const char* name;
    Ut16InitProc init = nullptr;
    Ut16Proc proc = nullptr;
};

// Enters a 16-bit module stand-in by name with its entries, replacing one of the same name.
void EnterModule16(const char* name, std::vector<Ut16Entry> entries);
// Removes it again; registrations made through it stay until unregistered.
void RemoveModule16(const char* name);
// Whether `module` is registered.
bool UTIsRegistered(void* module);
