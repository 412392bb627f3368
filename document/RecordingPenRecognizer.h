// A recognizer client without a pen system: it counts its calls and answers a scripted result
// code, leaving the result as a test set it. The program's documents use it until the pen
// subsystem provides its own.
#pragma once

#include "document/PenRecognizer.h"

class CRecordingPenRecognizer final : public CPenRecognizer {
public:
    int RecognizeStrokes(const CObList&, CView*, const WritingGuide* guide, WORD) override {
        ++recognitions;
        lastGuideGiven = guide != nullptr;
        return resultCode;
    }
    void JoinResultWords() override { ++joins; }

    int resultCode = 0;
    int recognitions = 0;
    int joins = 0;
    bool lastGuideGiven = false;
};
