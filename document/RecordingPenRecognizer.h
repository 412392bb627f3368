// A recognizer client without a pen extension: it counts its calls and answers scripted result
// codes; the result text is left as a test set it, or, with scripted answers, each recognition
// appends its answer and a NUL as a result message would. The document's own tests use it.
#pragma once

#include "document/PenRecognizer.h"

#include <string>
#include <vector>

class CRecordingPenRecognizer final : public CPenRecognizer {
public:
    int RecognizeStrokes(HWND window, const CObList&, BOOL gesture,
                         const WritingGuide* guide) override {
        ++recognitions;
        lastWindow = window;
        lastGesture = gesture;
        lastGuideGiven = guide != nullptr;
        m_noRecognizer = scriptNoRecognizer;
        if (recognitions == silentRecognition)
            return resultCode; // as when no result message came
        if (static_cast<std::size_t>(recognitions) <= answers.size()) {
            resultText += answers[static_cast<std::size_t>(recognitions) - 1];
            resultText.push_back('\0');
        }
        if (guide && !guidedWordStarts.empty())
            wordStarts = guidedWordStarts;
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
    BOOL HasPenHwEventData() const override { return penHwEventDataBound; }
    BOOL HasDPtoTP() const override { return dpToTpBound; }

    // The words of the first recognitions, in order; a recognition past them appends nothing.
    std::vector<std::string> answers;
    // The word starts (box numbers) of every recognition with a guide; none when empty.
    std::vector<WORD> guidedWordStarts;
    int gestureCode = 0;
    BOOL penSystemPresent = TRUE;
    BOOL penHwEventDataBound = FALSE;
    BOOL dpToTpBound = FALSE;
    bool scriptNoRecognizer = false;
    // The recognition (counted from 1) that delivers nothing at all; 0 for none.
    int silentRecognition = 0;
    int recognitions = 0;
    int results = 0;
    int joins = 0;
    int gestureReadings = 0;
    HWND lastWindow;
    BOOL lastGesture = FALSE;
    bool lastGuideGiven = false;
};
