// Menus as tables: a menu bar is a table of pop-ups, a pop-up a table of items. An item's text
// may carry an accelerator after a tab ("&Save\tCtrl+S"), which becomes its shortcut.
#pragma once

#include "platform/WinTypes.h"

#include <span>

struct MenuItem {
    UINT id;          // 0: a separator
    const char* text; // null for a separator
};

struct MenuPopup {
    const char* title;
    std::span<const MenuItem> items;
};

using MenuBarTable = std::span<const MenuPopup>;
