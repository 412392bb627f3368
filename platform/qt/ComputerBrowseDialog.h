// The computer-browse dialog of the network driver, on Qt Widgets: a field for a computer
// name of at most 15 characters, refusing a backslash or a control character.
#pragma once

#include "platform/BrowseForComputer.h"

class CQtComputerBrowser final : public CComputerBrowser {
public:
    // Modal over the active window; 0 with the name after OK, 1 after Cancel.
    int Browse(HWND owner, std::string& name) override;
};
