// The recognizer client of a document as the document sees it: recognises strokes through the
// pen system and holds the result, which travels to the peers. The pen subsystem implements
// it; the document makes its client through the factory of DocParts.h and owns it.
#pragma once

#include "document/WritingGuide.h"
#include "model/LRect.h"
#include "platform/ObList.h"
#include "platform/WinTypes.h"

#include <string>
#include <vector>

class CView;

class CPenRecognizer {
public:
    virtual ~CPenRecognizer() = default;

    // Recognises the strokes (CStroke*) written in window, within guide (null: none), and
    // stores the result text; answers the pen system's result code.
    virtual int RecognizeStrokes(const CObList& strokes, CView* window, const WritingGuide* guide,
                                 WORD flags) = 0;
    // Removes every blank and word separator from the result text, leaving one word.
    virtual void JoinResultWords() = 0;

    // The result of the last recognition: words separated by NUL bytes, the start of each
    // word in the text, the hot spot and the rectangle of the ink.
    std::string resultText;
    std::vector<WORD> wordStarts;
    LPoint hotSpot;
    LRect rect = EmptyLRect;
};
