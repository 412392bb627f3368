// Message boxes as Qt dialogs: the program's text and caption, its buttons (OK, OK and Cancel,
// Yes and No, Yes, No and Cancel) and icon, over the active window. The box is modal; posted
// messages and timers go on arriving while it is up.
#pragma once

#include "platform/MessageBox.h"

class CQtMessageBox final : public CMessageBoxPresenter {
public:
    int Show(std::string_view text, std::string_view caption, unsigned type) override;
};
