// The objects that the archive makes for the elements of a stored list, by class code.
#pragma once

#include "platform/Object.h"
#include "platform/WinTypes.h"

// The run-time class made for a stored class code; null for a code whose class this program
// does not make (yet), so that its elements are read past.
const CRuntimeClass* ArchiveRuntimeClass(BYTE code);

// A new object for the class code through SafeCreateObject; null when the code has no class
// here, or when memory ran out (after "No heap memory !"). Codes come from files: no code
// fails an assertion.
CObject* CreateArchiveObject(BYTE code);

// The same for the archive's reader, which gives the whole load up when memory runs out: null
// for a code whose class this program does not make; throws std::bad_alloc, showing nothing,
// when memory ran out, so that the load's caller reports the shortage once.
CObject* CreateArchiveElement(BYTE code);
