/*
 * Provides pen input and handwriting recognition behind a table of functions that callers look up
 * by name through GetProcAddress. Strokes are gathered under a pen data handle, then RecognizeData
 * passes them to the installed recogniser, turns its reading into symbols and sends the result to
 * the caller's window before it returns. A separate queue of tablet samples, each with a reference
 * number, serves the hardware calls. All of this lives in one shared State, which also holds the
 * record of recognition calls and the faults to be simulated.
 */
#include "platform/PenExtension.h"

#include "platform/MessageWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <string_view>

namespace {

constexpr HMODULE kPenExtensionModule = 0x0F41;
// Points one pen data may hold in all; beyond, AddPointsPenData fails as out of memory.
constexpr std::size_t kPenDataPointLimit = std::size_t{1} << 22;
// Symbols of one boxed result; boxes beyond are left out.
constexpr int kBoxedSymbolLimit = 4096;

// The strokes behind one handle; points is the running total over all records, kept so that the
// limit can be checked without a walk.
struct PenData {
    std::vector<PenDataRecord> records;
    std::size_t points = 0;
};

struct State {
    bool installed = false;
    CInstalledRecognizer* recognizer = nullptr;
    std::map<HPENDATA, PenData> penData;
    HPENDATA nextHandle = 1;
    // Results being delivered right now, by message id. The pointers lead to locals of
    // RecognizeData, so an entry must not outlive its SendMessage.
    std::map<LPARAM, const RCRESULT*> sending;
    LPARAM nextResultId = 1;
    std::vector<RecognizeDataCall> calls;
    bool createFails = false;
    // Successful additions left before one fails; -1 means that no failure is planned.
    int failingAddPoints = -1;
    // The tablet samples, oldest first, with the reference of the newest.
    std::deque<std::pair<WORD, POINT>> samples;
    WORD lastReference = 0;
    LPARAM extraInfo = 0;
    int hwFault = 0;
};

State& TheState() {
    static State state;
    return state;
}

PenData* FindPenData(HPENDATA data) {
    auto& all = TheState().penData;
    const auto found = all.find(data);
    return found == all.end() ? nullptr : &found->second;
}

int InitRC(HWND window, RC* rc) {
    if (rc == nullptr)
        return REC_NONE;
    *rc = RC{};
    rc->hwnd = window;
    return REC_OK;
}

HREC InstallRecognizer(const char*) {
    return 0;
}

void UninstallRecognizer(HREC) {}

HPENDATA CreatePenData(const void*, int, UINT, UINT) {
    State& state = TheState();
    if (state.createFails || state.penData.size() >= 0xFFFF)
        return 0;
    // Handle 0 means failure, so it is stepped over, as is a handle that is still live.
    while (state.nextHandle == 0 || state.penData.count(state.nextHandle) != 0)
        ++state.nextHandle;
    const HPENDATA handle = state.nextHandle++;
    state.penData.emplace(handle, PenData{});
    return handle;
}

HPENDATA AddPointsPenData(HPENDATA data, const POINT* points, const void*, const STROKEINFO* info) {
    State& state = TheState();
    PenData* penData = FindPenData(data);
    if (penData == nullptr)
        return 0;
    // The countdown fails one call only: starting at 2, two additions pass, the third fails and
    // the counter rests at -1. Calls with an unknown handle have already returned and do not
    // count.
    const bool faulted = state.failingAddPoints == 0;
    if (state.failingAddPoints >= 0)
        --state.failingAddPoints;
    if (faulted || info == nullptr || (info->cPnt > 0 && points == nullptr) ||
        penData->points + info->cPnt > kPenDataPointLimit) {
        // A failed addition destroys the whole pen data, so the caller's handle is dead after a 0
        // from here.
        state.penData.erase(data);
        return 0;
    }
    penData->records.push_back({*info, std::vector<POINT>(points, points + info->cPnt)});
    penData->points += info->cPnt;
    return data;
}

// Writes no terminating zero, so callers must use countOut for the length. The buffer needs room
// for count characters, though fewer may be written.
BOOL SymbolToCharacter(const SYV* symbols, int count, char* buffer, int* countOut) {
    if (symbols == nullptr || buffer == nullptr || count < 0)
        return FALSE;
    int written = 0;
    for (int i = 0; i < count; ++i) {
        const SYV symbol = symbols[i];
        // Symbols outside the 256 ANSI values are dropped, not replaced; SYV_ANSI_BASE + 0x41
        // gives 'A'.
        if (symbol >= SYV_ANSI_BASE && symbol <= SYV_ANSI_BASE + 0xFF)
            buffer[written++] = static_cast<char>(symbol - SYV_ANSI_BASE);
    }
    if (countOut != nullptr)
        *countOut = written;
    return TRUE;
}

std::vector<RecognizerStroke> PenDownStrokes(const PenData& data) {
    std::vector<RecognizerStroke> strokes;
    for (const PenDataRecord& record : data.records) {
        // Records made with the pen up, and empty ones, carry no ink and are not passed to the
        // recogniser.
        if ((record.info.wPdk & PDK_DOWN) != 0 && !record.points.empty())
            strokes.push_back(record.points);
    }
    return strokes;
}

bool IsBoxed(const RC& rc) {
    return (rc.lRcOptions & RCO_BOXED) != 0 && rc.guide.cxBox > 0;
}

// The best reading's characters; no recognition when nothing was read.
void FreeWritingResult(const std::vector<RecognizerReading>& readings, std::vector<SYV>& symbols,
                       RCRESULT& result) {
    if (!readings.empty()) {
        // Only the first reading is used. The cast through unsigned char keeps a character such as
        // 0xE9 at base + 0xE9 where char is signed; otherwise it would land below the base.
        for (const char character : readings.front().text)
            symbols.push_back(SYV_ANSI_BASE + static_cast<unsigned char>(character));
    }
    if (symbols.empty())
        result.wResultsType = RCRT_NORECOG;
}

// One symbol per box from the first box written to the last, the empty-box symbol for a box
// without ink or one that was not read.
void BoxedResult(std::vector<RecognizerBox> boxes, std::vector<SYV>& symbols, RCRESULT& result) {
    std::sort(boxes.begin(), boxes.end(),
              [](const RecognizerBox& a, const RecognizerBox& b) { return a.box < b.box; });
    if (boxes.empty()) {
        result.wResultsType = RCRT_NORECOG;
        return;
    }
    result.iFirstBox = boxes.front().box;
    for (const RecognizerBox& box : boxes) {
        // Computed in 64 bits so that box numbers far apart cannot overflow. As the boxes are
        // sorted, the first index over the limit ends the loop.
        const std::int64_t index = std::int64_t{box.box} - result.iFirstBox;
        if (index >= kBoxedSymbolLimit)
            break;
        // Growing the vector fills the gaps: boxes 3 and 5 give indices 0 and 2, and index 1 stays
        // SYV_EMPTY.
        symbols.resize(static_cast<std::size_t>(index) + 1, SYV_EMPTY);
        if (box.character != 0)
            symbols.back() = SYV_ANSI_BASE + static_cast<unsigned char>(box.character);
    }
}

int RecognizeData(const RC* rc, HPENDATA data) {
    State& state = TheState();
    const PenData* penData = FindPenData(data);
    if (rc == nullptr || penData == nullptr || !IsWindow(rc->hwnd))
        return REC_NONE;
    // Recorded before the recogniser is consulted, so calls that end in REC_NORECOGNIZER appear
    // too. The copies stay valid when the pen data is freed later.
    state.calls.push_back({*rc, penData->records});
    const std::vector<RecognizerStroke> strokes = PenDownStrokes(*penData);

    RCRESULT result;
    std::vector<SYV> symbols;
    // Tested before the recogniser, so a gesture request gets its result message even when none is
    // installed.
    if ((rc->alc & ALC_GESTURE) != 0) {
        // Gestures are read by the program's own recogniser.
        result.wResultsType = RCRT_NORECOG;
    } else if (state.recognizer == nullptr) {
        return REC_NORECOGNIZER;
    } else if (IsBoxed(*rc)) {
        const GUIDE& guide = rc->guide;
        const RecognizerGrid grid{guide.xOrigin, guide.yOrigin, guide.cxBox,
                                  guide.cyBox,   guide.cyBase,  guide.cHorzBox};
        std::vector<RecognizerBox> boxes;
        if (!state.recognizer->ReadBoxes(strokes, grid, boxes))
            return REC_NORECOGNIZER;
        BoxedResult(std::move(boxes), symbols, result);
    } else {
        std::vector<RecognizerReading> readings;
        if (!state.recognizer->ReadWord(strokes, readings))
            return REC_NORECOGNIZER;
        FreeWritingResult(readings, symbols, result);
    }
    result.cSyv = static_cast<int>(symbols.size());
    // The terminator is added after cSyv is taken and is not counted. It must precede data(),
    // since push_back may move the buffer.
    symbols.push_back(SYV_NULL);
    result.lpsyv = symbols.data();

    // LPARAM is 32 bits: the message names the result by an id that GetRCResult resolves.
    LPARAM id = state.nextResultId;
    // Ids run from 1 to 0x7fffffff and start again at 1, so they are never 0 or negative.
    state.nextResultId = state.nextResultId == 0x7fffffff ? 1 : state.nextResultId + 1;
    state.sending[id] = &result;
    // SendMessage returns after the window has handled the message, which keeps result and symbols
    // alive meanwhile. A receiver that needs them longer must copy them.
    SendMessage(rc->hwnd, WM_RCRESULT, 0, id);
    TheState().sending.erase(id);
    return REC_OK;
}

std::int16_t SaturatedUnit(double value) {
    if (!(value == value)) // NaN
        return 0;
    // The inner clamp keeps the value within what lround can return in a 32-bit long; the outer
    // one saturates to 16 bits. Halves round away from zero: 2.5 gives 3, and 40000 gives 32767.
    return static_cast<std::int16_t>(
        std::clamp(std::lround(std::clamp(value, -1e9, 1e9)), -32768L, 32767L));
}

// Erases the function's type for the table. Naming Proc explicitly at each entry makes the
// compiler check the function against the type that callers cast back to.
template <typename Proc>
FARPROC Entry(Proc proc) {
    return reinterpret_cast<FARPROC>(proc);
}

struct NamedEntry {
    std::string_view name;
    FARPROC entry;
};

const NamedEntry kEntries[] = {
    {"InitRC", Entry<InitRCProc>(&InitRC)},
    {"InstallRecognizer", Entry<InstallRecognizerProc>(&InstallRecognizer)},
    {"UninstallRecognizer", Entry<UninstallRecognizerProc>(&UninstallRecognizer)},
    {"CreatePenData", Entry<CreatePenDataProc>(&CreatePenData)},
    {"AddPointsPenData", Entry<AddPointsPenDataProc>(&AddPointsPenData)},
    {"RecognizeData", Entry<RecognizeDataProc>(&RecognizeData)},
    {"TPtoDP", Entry<TPtoDPProc>(&TPtoDP)},
    {"DPtoTP", Entry<DPtoTPProc>(&DPtoTP)},
    {"GetPenHwEventData", Entry<GetPenHwEventDataProc>(&GetPenHwEventData)},
    {"SymbolToCharacter", Entry<SymbolToCharacterProc>(&SymbolToCharacter)},
};

} // namespace

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // The test for 0 matters when nothing is installed: PenExtensionModule() is 0 then too, and a
    // null module would match.
    if (name == nullptr || module == 0 || module != PenExtensionModule())
        return nullptr;
    for (const NamedEntry& entry : kEntries) {
        if (entry.name == name)
            return entry.entry;
    }
    return nullptr;
}

// Answers 0 whether or not the handle was live, so freeing one that a failed addition already
// destroyed does nothing.
HPENDATA GlobalFree(HPENDATA data) {
    TheState().penData.erase(data);
    return 0;
}

// Finds a result only while its WM_RCRESULT is being handled; before and after that the answer is
// null.
const RCRESULT* GetRCResult(LPARAM id) {
    const auto& sending = TheState().sending;
    const auto found = sending.find(id);
    return found == sending.end() ? nullptr : found->second;
}

// Answers the recogniser that was set before, so that the caller can put it back. The pointer is
// not owned here. With a null recogniser the module is present, but reading text answers
// REC_NORECOGNIZER.
CInstalledRecognizer* InstallPenExtension(CInstalledRecognizer* recognizer) {
    State& state = TheState();
    CInstalledRecognizer* previous = state.recognizer;
    state.installed = true;
    state.recognizer = recognizer;
    return previous;
}

// Pen data, samples and the call record survive the removal.
void RemovePenExtension() {
    State& state = TheState();
    state.installed = false;
    state.recognizer = nullptr;
}

HMODULE PenExtensionModule() {
    return TheState().installed ? kPenExtensionModule : HMODULE{0};
}

int LivePenDataCount() {
    return static_cast<int>(TheState().penData.size());
}

// The reference is to the live record: later recognitions extend it and ResetPenExtensionRecord
// empties it.
const std::vector<RecognizeDataCall>& RecognizeDataCalls() {
    return TheState().calls;
}

void ResetPenExtensionRecord() {
    TheState().calls.clear();
}

void SetPenExtensionFaults(bool createFails, int failingAddPoints) {
    TheState().createFails = createFails;
    TheState().failingAddPoints = failingAddPoints;
}

// --- The hardware half -----------------------------------------------------------------------

BOOL TPtoDP(POINT* points, int count) {
    if (points == nullptr || count < 0)
        return FALSE;
    for (int i = 0; i < count; ++i)
        points[i] = {SaturatedUnit(points[i].x / double{kTabletUnitsPerPixel}),
                     SaturatedUnit(points[i].y / double{kTabletUnitsPerPixel})};
    return TRUE;
}

BOOL DPtoTP(POINT* points, int count) {
    if (points == nullptr || count < 0)
        return FALSE;
    // Scaling up saturates at the 16-bit limits, so a distant point does not come back unchanged
    // through TPtoDP.
    for (int i = 0; i < count; ++i)
        points[i] = {SaturatedUnit(points[i].x * double{kTabletUnitsPerPixel}),
                     SaturatedUnit(points[i].y * double{kTabletUnitsPerPixel})};
    return TRUE;
}

int GetPenHwEventData(WORD from, WORD to, POINT* points, void*, int maximum, STROKEINFO* info) {
    const State& state = TheState();
    if (state.hwFault != 0)
        return state.hwFault;
    if (points == nullptr || info == nullptr || maximum <= 0)
        return PENHW_ERR_ARGUMENT;
    const auto& samples = state.samples;
    const auto find = [&](WORD reference) {
        return std::find_if(samples.begin(), samples.end(),
                            [reference](const auto& sample) { return sample.first == reference; });
    };
    const auto first = find(from);
    const auto last = find(to);
    // The range excludes from and includes to: 5 and 9 give samples 6 to 9, and equal references
    // are an error. Order is judged by place in the queue, so it still holds when the numbers
    // wrap.
    if (first == samples.end() || last == samples.end() || last <= first)
        return PENHW_ERR_REFERENCE;
    const auto count = std::min<std::ptrdiff_t>(last - first, maximum);
    // The newest samples when there are more than room: they end at the message's point.
    std::transform(last + 1 - count, last + 1, points,
                   [](const auto& sample) { return sample.second; });
    *info = STROKEINFO{};
    info->cPnt = static_cast<WORD>(count);
    info->wPdk = PDK_DOWN;
    return 0;
}

WORD AddPenSample(double x, double y) {
    State& state = TheState();
    state.lastReference = static_cast<WORD>(state.lastReference + 1);
    // Reference 0 is skipped when the counter wraps, so 65535 is followed by 1 and no sample
    // carries 0.
    if (state.lastReference == 0)
        state.lastReference = 1;
    // The oldest sample makes room, after which its reference is answered with
    // PENHW_ERR_REFERENCE.
    if (state.samples.size() >= kPenSampleCapacity)
        state.samples.pop_front();
    state.samples.emplace_back(state.lastReference, POINT{SaturatedUnit(x * kTabletUnitsPerPixel),
                                                          SaturatedUnit(y * kTabletUnitsPerPixel)});
    return state.lastReference;
}

void ClearPenSamples() {
    State& state = TheState();
    state.samples.clear();
    // Numbering starts over, so the next sample gets 1 and references kept from before must not be
    // used.
    state.lastReference = 0;
}

LPARAM GetMessageExtraInfo() {
    return TheState().extraInfo;
}

ScopedMessageExtraInfo::ScopedMessageExtraInfo(LPARAM info) : m_previous(TheState().extraInfo) {
    TheState().extraInfo = info;
}

// Puts back the value found at construction, so nested scopes must end in reverse order.
ScopedMessageExtraInfo::~ScopedMessageExtraInfo() {
    TheState().extraInfo = m_previous;
}

// A nonzero error is answered by GetPenHwEventData ahead of its argument checks, until 0 is set.
void SetPenHwEventDataFault(int error) {
    TheState().hwFault = error;
}
