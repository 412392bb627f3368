// The recognizer client of a document as the document sees it: hands strokes to the pen
// extension's recognizer, which answers through WM_RCRESULT to a window, turns the answer into
// words and their box starts, and reads single strokes as gestures. The pen subsystem implements
// it; the document makes its client through the factory of DocParts.h and owns it.
#pragma once

#include "document/WritingGuide.h"
#include "model/LRect.h"
#include "platform/ObList.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <string>
#include <vector>

struct RCRESULT;

// The hot spot of a gesture that acts at no point.
inline constexpr LPoint kNoHotSpot{-0x7fffffff, -0x7fffffff};

class CPenRecognizer {
public:
    virtual ~CPenRecognizer() = default;

    // Recognises the strokes (CStroke*) through the pen extension, whose result arrives as
    // WM_RCRESULT at window (the view, which hands it to OnRCResult) before this returns. guide:
    // null for free writing, else the boxes written in. With gesture set, a stroke that gives no
    // text is read by the built-in gesture recogniser. Answers the result code: 0, or the
    // gesture code (1 to 14).
    virtual int RecognizeStrokes(HWND window, const CObList& strokes, BOOL gesture,
                                 const WritingGuide* guide) = 0;
    // One WM_RCRESULT: appends its words to the result text and, with recordWordStarts, their
    // box numbers to the word starts. wParam is ignored. Answers the result code unchanged.
    virtual int OnRCResult(WPARAM wParam, const RCRESULT* result, BOOL recordWordStarts) = 0;
    // Removes every blank and word separator from the result text, leaving one word.
    virtual void JoinResultWords() = 0;
    // Reads the first stroke of the list with the built-in gesture recogniser and sets the hot
    // spot and the gesture rectangle; answers the gesture code, 0 for none or an empty list.
    virtual int RecognizeStrokeGesture(const CObList& strokes) = 0;
    // Whether the system has a pen extension; the recognition commands need it.
    virtual BOOL IsPenSystemPresent() const = 0;
    // Whether the pen extension's tablet calls are bound: the view gathers the pen's own
    // points through them.
    virtual BOOL HasPenHwEventData() const = 0;
    virtual BOOL HasDPtoTP() const = 0;

    // Whether the last RecognizeStrokes found no recognizer to ask (the recognizer could not be
    // loaded or opened). The result code is unaffected.
    bool NoRecognizerFound() const { return m_noRecognizer; }

    // The result of the last recognition: the gesture code, the words each followed by one NUL,
    // the box number at which each word starts, the point at which a gesture acts and its
    // rectangle. The text and the word starts are also written by the document with a peer's
    // result.
    int resultCode = 0;
    std::string resultText;
    std::vector<WORD> wordStarts;
    LPoint hotSpot = kNoHotSpot;
    LRect rect = EmptyLRect;

protected:
    bool m_noRecognizer = false;
};
