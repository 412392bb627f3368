// The program's two menu bars: resource 2 while no document is open, resource 3 in a document
// frame. Commands without a handler yet are greyed by the update pass.
#pragma once

#include "shell/MenuTable.h"

MenuBarTable NoDocumentMenu();
MenuBarTable DocumentMenu();
