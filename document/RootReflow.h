// The first step of the reflow after a removal: the root objects that can have changed reflow
// themselves, and the first that reports a change or ends a removed run is found.
#pragma once

#include "model/RectObList.h"

struct RootReflowResult {
    CRectObList* changed = nullptr; // the first object that changed or ended a run; null: none
    bool ranThrough = false;        // changed ended a removed run
};

// Asks the root objects to reflow (CRectObList::Reflow, nothing forced, hints into hints) and
// clears the run-end mark of the object found. A reflow without a run-end mark answers no
// change and takes no hint; it only brings bounds, frame and line pitch up to date with the
// children, which changes nothing unless the children changed. So only the objects that end
// a removed run and those whose children went in or out through the journal since the last
// walk (ChangedLists) are asked; all are when that is not known, or a change reached below a
// root object's children.
RootReflowResult ReflowRootObjects(CRectObList& root, CObList& hints);

// For tests: every root object reflows, the full recompute that the walk above must equal.
void SetFullRootReflow(bool full);
// For tests: how many walks asked only the objects that can have changed.
long ShortRootReflows();
