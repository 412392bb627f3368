// The document's recognizer client on the pen extension: binds the extension's entry points once,
// hands strokes to its recognizer as pen data, turns each WM_RCRESULT into words and box starts,
// and reads single strokes with the built-in gesture recogniser.
#pragma once

#include "document/PenRecognizer.h"
#include "platform/PenExtension.h"

#include <span>

class CStroke;

class CPenRecognizerClient final : public CPenRecognizer {
public:
    // Binds the entry points when the system has a pen extension; each stays null otherwise.
    CPenRecognizerClient();
    CPenRecognizerClient(const CPenRecognizerClient&) = delete;
    CPenRecognizerClient& operator=(const CPenRecognizerClient&) = delete;

    // Empties the result, then hands every stroke to RecognizeData (alphabet, result mode,
    // options and guide set as the pen extension expects; the window's handle in the
    // recognizer's and the application's words), and frees the pen data. Any stroke that cannot
    // be added (no memory for its points, no pen data) recognises nothing. A run between two gap
    // marks goes as a stroke of its own; gap marks are never sent as points. Coordinates go as the
    // low 16 bits of their difference from the origin (the guide's, else the top-left corner of
    // the strokes' bounds), wrapping. With gesture set, a list that gave no gesture code is read
    // by RecognizeStrokeGesture; an empty list answers 0.
    int RecognizeStrokes(HWND window, const CObList& strokes, BOOL gesture,
                         const WritingGuide* guide) override;
    // Private or already processed results change nothing. Otherwise the symbols (empty boxes as
    // blanks when recording word starts) are converted, trailing blanks cut, and the text
    // appended and re-split into words; a result without recognition appends one empty word.
    int OnRCResult(WPARAM wParam, const RCRESULT* result, BOOL recordWordStarts) override;
    void JoinResultWords() override;
    // Gap marks are left out of the stroke's points. The hot spot follows the gesture's key
    // points; without them (for a code that needs them) it is the centre of the stroke's bounds,
    // and code 1 acts at no point. No memory for the buffers answers 0.
    int RecognizeStrokeGesture(const CObList& strokes) override;
    BOOL IsPenSystemPresent() const override { return m_penModule != 0 ? TRUE : FALSE; }
    BOOL HasPenHwEventData() const override { return HasGetPenHwEventData() ? TRUE : FALSE; }

    // The bindings, for the view's tablet questions.
    bool IsPenExtensionLoaded() const { return m_penModule != 0; }
    bool HasGetPenHwEventData() const { return m_getPenHwEventData != nullptr; }
    BOOL HasDPtoTP() const override { return m_dpToTp != nullptr ? TRUE : FALSE; }

    // The hot spot of a gesture code in document units, from its key points (type 1 start, 2
    // end, 3 vertex, 4 crossing), given relative to the corner of the stroke's bounds. A code
    // that acts at no point (1) answers kNoHotSpot; any other code whose key points are missing,
    // or that the table does not list, answers the centre of the bounds.
    struct KeyPoint {
        std::int16_t x;
        std::int16_t y;
        std::int16_t type;
    };
    static LPoint GestureHotSpot(int code, std::span<const KeyPoint> keyPoints,
                                 const LRect& bounds);

private:
    // Adds the stroke as one pen-down and one pen-up record per run; false when it could not.
    bool AddStroke(const CStroke& stroke, LPoint origin);
    bool AddRun(const CStroke& stroke, int first, int last, LPoint origin);
    // Re-splits the whole result text at blanks, recording the starts from firstBox on.
    void ResplitResultText(int firstBox, BOOL recordWordStarts);

    HREC m_recognizer = 0;
    HMODULE m_penModule = 0;
    HPENDATA m_penData = 0;
    InitRCProc m_initRC = nullptr;
    InstallRecognizerProc m_installRecognizer = nullptr;
    UninstallRecognizerProc m_uninstallRecognizer = nullptr;
    ConfigRecognizerProc m_configRecognizer = nullptr;
    CreatePenDataProc m_createPenData = nullptr;
    AddPointsPenDataProc m_addPointsPenData = nullptr;
    RecognizeDataProc m_recognizeData = nullptr;
    TPtoDPProc m_tpToDp = nullptr;
    DPtoTPProc m_dpToTp = nullptr;
    GetPenHwEventDataProc m_getPenHwEventData = nullptr;
    SymbolToCharacterProc m_symbolToCharacter = nullptr;
};
