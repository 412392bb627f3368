// Our stand-in for the pen extension: its module, found through the system metrics, the calls
// the program binds by name, the records they pass, and the pen data they build. Recognition
// hands the ink to the installed recognizer (InstalledRecognizer.h) and answers through
// WM_RCRESULT, sent to the recognition context's window before RecognizeData returns.
//
// RecognizeData sends exactly one WM_RCRESULT per call. A pen extension may send several, but the
// client re-splits its whole text at each, which would spoil the word starts of the earlier
// results; with one result per call the word starts are exact.
#pragma once

#include "platform/InstalledRecognizer.h"
#include "platform/SymbolValues.h"
#include "platform/WinTypes.h"
#include "platform/WindowHandle.h"

#include <cstdint>
#include <optional>
#include <vector>

using HMODULE = WORD;
using HPENDATA = WORD;
using HREC = WORD;
// An entry point as the look-up answers it; cast to its own type before the call.
using FARPROC = void (*)();

// GetSystemMetrics index: the pen extension's module handle, 0 without one.
inline constexpr int SM_PENWINDOWS = 41;

// The recognition result message. wParam: unused. lParam: the id of the result, resolved by
// GetRCResult while the message is being sent.
inline constexpr UINT WM_RCRESULT = 0x0381;

// RC::alc: the gesture alphabet.
inline constexpr WORD ALC_GESTURE = 0x4000;
// RC::wResultMode: one complete result.
inline constexpr WORD RRM_COMPLETE = 16;
// RC::lRcOptions.
inline constexpr DWORD RCO_NOFLASHUNKNOWN = 0x0008;
inline constexpr DWORD RCO_TABLETCOORD = 0x0010;
inline constexpr DWORD RCO_BOXED = 0x0100;
// RC::wRcPreferences: boxed input.
inline constexpr WORD RCP_BOXED = 4;
// STROKEINFO::wPdk.
inline constexpr WORD PDK_UP = 0x0000;
inline constexpr WORD PDK_DOWN = 0x0001;
inline constexpr WORD PDK_TRANSITION = 0x0010;
// CreatePenData: scale in thousandths of an inch, and shared memory.
inline constexpr UINT PDTS_HIENGLISH = 2;
inline constexpr UINT GMEM_DDESHARE = 0x2000;
// RCRESULT::wResultsType.
inline constexpr WORD RCRT_DEFAULT = 0x0000;
inline constexpr WORD RCRT_NOSYMBOLMATCH = 0x0004;
inline constexpr WORD RCRT_ALREADYPROCESSED = 0x0008;
inline constexpr WORD RCRT_PRIVATE = 0x4000;
inline constexpr WORD RCRT_NORECOG = 0x8000;

// Answers of RecognizeData: a result was delivered, nothing was delivered (a bad context or pen
// data), or there is no recognizer to ask (ours; no message is sent then).
inline constexpr int REC_OK = 1;
inline constexpr int REC_NONE = 0;
inline constexpr int REC_NORECOGNIZER = -100;

// A writing guide of boxes, relative to the ink's origin.
struct GUIDE {
    std::int16_t xOrigin = 0;
    std::int16_t yOrigin = 0;
    std::int16_t cxBox = 0;
    std::int16_t cyBox = 0;
    std::int16_t cxBase = 0;
    std::int16_t cyBase = 0; // the writing line below a box's top
    std::int16_t cHorzBox = 0;
    std::int16_t cVertBox = 0;
    std::int16_t cyMid = 0;
    friend bool operator==(const GUIDE&, const GUIDE&) = default;
};

// A recognition context: what the client sets before RecognizeData.
struct RC {
    HWND hwnd;
    HREC hrec = 0;
    WORD alc = 0;
    WORD wResultMode = 0;
    DWORD lRcOptions = 0;
    WORD wRcPreferences = 0;
    GUIDE guide;
    DWORD dwRecognizer = 0;
    DWORD dwAppParam = 0;
};

// What precedes the points of one record of pen data.
struct STROKEINFO {
    WORD cPnt = 0;   // points
    WORD cbPnts = 0; // bytes of extra data
    WORD wPdk = 0;   // PDK_ state
    DWORD dwTick = 0;
};

// A recognition result, valid while WM_RCRESULT is being sent.
struct RCRESULT {
    WORD wResultsType = RCRT_DEFAULT;
    int cSyv = 0;               // symbols, the null symbol that ends them not counted
    const SYV* lpsyv = nullptr; // cSyv symbols and SYV_NULL
    int iFirstBox = 0;          // boxed writing: the number of the first box of the symbols
};

extern "C" {
using InitRCProc = int (*)(HWND window, RC* rc);
using InstallRecognizerProc = HREC (*)(const char* name);
using UninstallRecognizerProc = void (*)(HREC recognizer);
using ConfigRecognizerProc = DWORD (*)(UINT request, WPARAM wParam, LPARAM lParam);
using CreatePenDataProc = HPENDATA (*)(const void* penInfo, int oemBytes, UINT scale,
                                       UINT memoryFlags);
using AddPointsPenDataProc = HPENDATA (*)(HPENDATA data, const POINT* points, const void* oem,
                                          const STROKEINFO* info);
using RecognizeDataProc = int (*)(const RC* rc, HPENDATA data);
using TPtoDPProc = BOOL (*)(POINT* points, int count);
using DPtoTPProc = BOOL (*)(POINT* points, int count);
using GetPenHwEventDataProc = int (*)(WORD from, WORD to, POINT* points, void* oem, int maximum,
                                      STROKEINFO* info);
using SymbolToCharacterProc = BOOL (*)(const SYV* symbols, int count, char* buffer, int* countOut);
}

// The entry point of that name in the pen extension's module, for the ten names the program
// binds ("InitRC", "InstallRecognizer", "UninstallRecognizer", "CreatePenData",
// "AddPointsPenData", "RecognizeData", "TPtoDP", "DPtoTP", "GetPenHwEventData",
// "SymbolToCharacter"); null for any other name or module, and while no pen extension is
// installed.
FARPROC GetProcAddress(HMODULE module, const char* name);

// Frees a pen-data handle and answers null; a null or unknown handle does nothing.
HPENDATA GlobalFree(HPENDATA data);

// The result of a WM_RCRESULT by the id its lParam carries, while the message is being sent;
// null for an id it does not know.
const RCRESULT* GetRCResult(LPARAM id);

// Installs the pen extension, whose RecognizeData asks `recognizer` (null: none to ask), and
// answers the recognizer it replaces. The module handle is non-zero from then on.
CInstalledRecognizer* InstallPenExtension(CInstalledRecognizer* recognizer);
// Removes the pen extension: GetSystemMetrics(SM_PENWINDOWS) answers 0 and the look-up nothing.
void RemovePenExtension();
HMODULE PenExtensionModule();

// --- The hardware half: tablet samples --------------------------------------------------------
//
// The tablet unit is a quarter of a screen pixel: DPtoTP multiplies screen points by 4 (each
// coordinate saturated into 16 bits), TPtoDP divides (rounding to nearest). A sample is the
// pen's global screen position at sub-pixel precision, turned into tablet units as it is kept.
inline constexpr int kTabletUnitsPerPixel = 4;
// The samples kept; older ones leave the store and their references become unknown.
inline constexpr std::size_t kPenSampleCapacity = 1024;
// GetPenHwEventData's answers besides 0 (success).
inline constexpr int PENHW_ERR_REFERENCE = -1; // a reference not in the store, or to not after from
inline constexpr int PENHW_ERR_ARGUMENT = -2;  // no buffer or information record, or no room

BOOL TPtoDP(POINT* points, int count);
BOOL DPtoTP(POINT* points, int count);
// The samples after reference from up to reference to, at most maximum of them into points
// (no OEM data: oem is ignored), their count in info->cPnt. 0 on success.
int GetPenHwEventData(WORD from, WORD to, POINT* points, void* oem, int maximum, STROKEINFO* info);
// Keeps a sample at the global screen position (x, y) and answers its reference (never 0).
WORD AddPenSample(double x, double y);
// Forgets every sample; references start again at 1.
void ClearPenSamples();
// The pen event reference of the message being handled: 0 for a mouse message that no pen
// sample made. The window side sets it around each mouse message (ScopedMessageExtraInfo).
LPARAM GetMessageExtraInfo();
class ScopedMessageExtraInfo {
public:
    explicit ScopedMessageExtraInfo(LPARAM info);
    ~ScopedMessageExtraInfo();
    ScopedMessageExtraInfo(const ScopedMessageExtraInfo&) = delete;
    ScopedMessageExtraInfo& operator=(const ScopedMessageExtraInfo&) = delete;

private:
    LPARAM m_previous;
};
// From now on GetPenHwEventData answers error (0: it works again).
void SetPenHwEventDataFault(int error);

// What a test can see of the stand-in and make fail.
struct PenDataRecord {
    STROKEINFO info;
    std::vector<POINT> points;
};
struct RecognizeDataCall {
    RC rc;
    std::vector<PenDataRecord> records;
};
// Pen data handles alive now.
int LivePenDataCount();
// The calls of RecognizeData so far, oldest first; cleared by ResetPenExtensionRecord.
const std::vector<RecognizeDataCall>& RecognizeDataCalls();
void ResetPenExtensionRecord();
// From now on CreatePenData answers null when createFails, and the AddPointsPenData call of that
// number (0 the next one; -1 none) fails, freeing its pen data.
void SetPenExtensionFaults(bool createFails, int failingAddPoints);
