// A recognizer client without a pen extension: it counts its calls and answers scripted result
// codes, leaving the result as a test set it. The document's own tests use it.
#pragma once

#include "document/PenRecognizer.h"

class CRecordingPenRecognizer final : public CPenRecognizer {
public:
    int RecognizeStrokes(HWND window, const CObList&, BOOL gesture,
                         const WritingGuide* guide) override {
        ++recognitions;
        lastWindow = window;
        lastGesture = gesture;
        lastGuideGiven = guide != nullptr;
        m_noRecognizer = scriptNoRecognizer;
        return resultCode;
    }
    int OnRCResult(WPARAM, const RCRESULT*, BOOL) override {
        ++results;
        return resultCode;
    }
    void JoinResultWords() override { ++joins; }
    int RecognizeStrokeGesture(const CObList&) override {
        ++gestureReadings;
        return gestureCode;
    }
    BOOL IsPenSystemPresent() const override { return penSystemPresent; }

    int gestureCode = 0;
    BOOL penSystemPresent = TRUE;
    bool scriptNoRecognizer = false;
    int recognitions = 0;
    int results = 0;
    int joins = 0;
    int gestureReadings = 0;
    HWND lastWindow;
    BOOL lastGesture = FALSE;
    bool lastGuideGiven = false;
};
