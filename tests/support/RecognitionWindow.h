// A window of the message layer that hands every WM_RCRESULT to a recognizer client, as the
// writing view does.
#pragma once

#include "document/PenRecognizer.h"
#include "platform/MessageWindow.h"
#include "platform/PenExtension.h"

class CRecognitionWindow final : public CMessageWindow {
public:
    explicit CRecognitionWindow(CPenRecognizer& recognizer) : m_recognizer(recognizer) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message != WM_RCRESULT)
            return CMessageWindow::WindowProc(message, wParam, lParam);
        ++results;
        return m_recognizer.OnRCResult(wParam, GetRCResult(lParam), recordWordStarts);
    }

    BOOL recordWordStarts = FALSE;
    int results = 0;

private:
    CPenRecognizer& m_recognizer;
};
