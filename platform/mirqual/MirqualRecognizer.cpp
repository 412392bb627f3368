/*
 * Reads pen strokes as text by driving a bridge library through recognition records. The first
 * reading enters a module in the thunk's table, loads the library and keeps the procedure it
 * registers in the file-wide gBridge, through which CallBridge sends each operation. Each reading
 * then builds a fresh word from the shifted ink and lets Play create a context, step through the
 * answers and release it. A failed opening is final for that object.
 */
#include "platform/mirqual/MirqualRecognizer.h"

#include "platform/Diagnostics.h"

#include <algorithm>
#include <climits>
#include <dlfcn.h>
#include <filesystem>

namespace {

// Room for ten answers of 24 characters with their alternative elements.
constexpr std::int16_t kSymbolCapacity = 256;
// The record counts its points in 16 bits, index 0 included.
constexpr std::size_t kRecordPointLimit = 0xFFFF;

// The init entry is a plain function with no object to store into, so the procedure is kept here
// for the whole process.
Ut32Proc gBridge = nullptr;
bool gRefuse = false;

std::uint32_t InitEntry(Ut32Proc callback) {
    if (gRefuse)
        return 0;
    gBridge = callback;
    return 1;
}

std::uint32_t ModuleProcedure(void*, std::uint32_t) {
    return 0;
}

std::int32_t CallBridge(std::uint32_t operation, void* buffer) {
    // Without a procedure the answer 0 equals kRecognizeMoreInk, so EnsureOpen has to succeed
    // before a recognition.
    return gBridge != nullptr ? static_cast<std::int32_t>(gBridge(buffer, operation)) : 0;
}

void* NameBuffer(const std::string& name) {
    return const_cast<char*>(name.c_str());
}

// The strokes moved by dy, as record points; false when a point leaves the record's range (y
// from 0 to 32767) or there are too many points.
bool AddStrokes(CMirqualWord& word, std::span<const RecognizerStroke> strokes, std::int32_t dy) {
    // Starts at 1 for the marker at index 0. Each stroke adds its points and one end marker, so
    // strokes of 3 and 2 points give 1 + 4 + 3 = 8 entries.
    std::size_t total = 1;
    for (const RecognizerStroke& stroke : strokes) {
        if (stroke.empty())
            continue;
        total += stroke.size() + 1;
        if (total > kRecordPointLimit)
            return false;
        std::vector<RecPoint> points;
        points.reserve(stroke.size());
        for (const POINT& p : stroke) {
            const std::int32_t y = std::int32_t{p.y} + dy;
            if (y < 0 || y > SHRT_MAX)
                return false;
            points.push_back(RecPoint{p.x, static_cast<std::int16_t>(y)});
        }
        word.AddStroke(points);
    }
    return total > 1;
}

// How far the ink must move down for its top to lie at y 0.
std::int32_t ShiftToTop(std::span<const RecognizerStroke> strokes) {
    std::int32_t top = SHRT_MAX;
    for (const RecognizerStroke& stroke : strokes)
        for (const POINT& p : stroke)
            top = std::min<std::int32_t>(top, p.y);
    return -top;
}

// The box a stroke lies in, as the bridge finds it: by the centre of the stroke's extent; -1
// outside the grid.
int BoxOf(const RecognizerStroke& stroke, const RecognizerGrid& grid) {
    // The stroke must have a point and the box sizes must be above 0: the iterators are
    // dereferenced and the sizes divide.
    const auto [minX, maxX] = std::minmax_element(stroke.begin(), stroke.end(),
                                                  [](POINT a, POINT b) { return a.x < b.x; });
    const auto [minY, maxY] = std::minmax_element(stroke.begin(), stroke.end(),
                                                  [](POINT a, POINT b) { return a.y < b.y; });
    const std::int32_t x = (std::int32_t{minX->x} + maxX->x) / 2 - grid.xOrigin;
    const std::int32_t y = (std::int32_t{minY->y} + maxY->y) / 2 - grid.yOrigin;
    // Tested before dividing, since -5 / 40 truncates to 0 and would put ink left of the grid in
    // the first column.
    if (x < 0 || y < 0)
        return -1;
    const std::int32_t column = x / grid.boxWidth;
    if (column >= grid.boxesAcross)
        return -1;
    // With 8 boxes across and boxes of 40 x 50, a centre at (130, 60) from the origin is column 3
    // of row 1, so box 1 * 8 + 3 = 11.
    return static_cast<int>(y / grid.boxHeight * grid.boxesAcross + column);
}

bool IsCharacter(const tagSYE& symbol) {
    return symbol.syv >= SYV_ANSI_BASE && symbol.syv <= SYV_ANSI_BASE + 0xFF;
}

} // namespace

std::vector<RecognizerReading> ReadingsFromSymbols(const std::vector<tagSYE>& symbols) {
    std::vector<RecognizerReading> readings;
    RecognizerReading current;
    auto finish = [&] {
        if (!current.text.empty() && readings.size() < 10)
            readings.push_back(current);
        current = {};
    };
    for (const tagSYE& symbol : symbols) {
        if (symbol.syv == SYV_NULL)
            break;
        // One unknown element also discards the readings already collected.
        if (symbol.syv == SYV_UNKNOWN)
            return {};
        if (IsCharacter(symbol)) {
            // The first character's confidence, limited to 0 to 100, scores the whole reading.
            if (current.text.empty())
                current.score = std::clamp<int>(symbol.cl, 0, 100);
            current.text += static_cast<char>(symbol.syv - SYV_ANSI_BASE);
        } else if (symbol.syv == SYV_OR || symbol.syv == SYV_ENDOR) {
            finish();
        }
    }
    // Takes a single answer that no separator closed; right after an end element the text is empty
    // and nothing is added.
    finish();
    return readings;
}

CMirqualRecognizer::CMirqualRecognizer(std::string libraryPath, std::string recognizerName)
    : m_libraryPath(std::move(libraryPath)), m_name(std::move(recognizerName)) {}

CMirqualRecognizer::~CMirqualRecognizer() {
    // Must precede Unload, which clears the procedure that the close goes through.
    if (m_state == State::open)
        CallBridge(REC32_CLOSE_RECOGNIZER, NameBuffer(m_name));
    Unload();
}

std::string CMirqualRecognizer::LibraryBesideProgram() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "libbrevot.so";
    return (program.parent_path().parent_path() / "bridge" / "libbrevot.so").string();
}

void CMirqualRecognizer::RefuseRegistration(bool refuse) {
    gRefuse = refuse;
}

Ut32Proc CMirqualRecognizer::BridgeProcedure() {
    return gBridge;
}

bool CMirqualRecognizer::EnsureOpen() {
    if (m_state != State::notTried)
        return m_state == State::open;
    // Set before anything can fail, so each early return leaves the recognizer missing and it is
    // not tried again.
    m_state = State::missing;
    // Cleared so that a procedure from an earlier load cannot pass for this library's
    // registration.
    gBridge = nullptr;
    m_entered = true;
    EnterModule16(kMirqualModule, {Ut16Entry{kMirqualInitEntry, &InitEntry, nullptr},
                                   Ut16Entry{kMirqualProcEntry, nullptr, &ModuleProcedure}});
    // The library's constructor registers through the thunk; the init entry keeps its procedure.
    m_library = dlopen(m_libraryPath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_library == nullptr) {
        const char* reason = dlerror();
        TRACE("Recognizer: cannot load the bridge: %s\n", reason != nullptr ? reason : "");
        Unload();
        return false;
    }
    if (gBridge == nullptr) {
        TRACE("Recognizer: the bridge %s did not register\n", m_libraryPath.c_str());
        Unload();
        return false;
    }
    if (CallBridge(REC32_OPEN_RECOGNIZER, NameBuffer(m_name)) == 0) {
        TRACE("Recognizer: the bridge could not open recognizer \"%s\"\n", m_name.c_str());
        Unload();
        return false;
    }
    m_state = State::open;
    return true;
}

void CMirqualRecognizer::Unload() {
    // A recognizer that never entered the module must not remove the entry or clear the procedure
    // another one uses.
    if (!m_entered)
        return;
    if (m_library != nullptr)
        dlclose(m_library);
    m_library = nullptr;
    gBridge = nullptr;
    RemoveModule16(kMirqualModule);
    m_entered = false;
}

template <typename OnAnswer>
bool CMirqualRecognizer::Play(CMirqualWord& word, int maxSteps, OnAnswer onAnswer) {
    word.SetLastPortion(); // all the ink is there at once
    RecRecord& record = word.Record();
    record.context = nullptr;
    if (CallBridge(REC32_CREATE_CONTEXT, &record) != 1) {
        record.context = nullptr;
        return false;
    }
    std::vector<tagSYE>& storage = word.SymbolStorage();
    storage.assign(kSymbolCapacity, tagSYE{});
    for (int step = 0; step < maxSteps; ++step) {
        // The capacity is in and out: set it before every call.
        record.syes = storage.data();
        record.syeCount = kSymbolCapacity;
        const std::int32_t result = CallBridge(REC32_RECOGNIZE_WORD, &record);
        if (result != kRecognizeMoreInk && result != kRecognizeWordDone)
            break; // -3 and -7: no reading
        onAnswer(word.Symbols());
        if (result == kRecognizeWordDone)
            break;
    }
    // Both breaks and a spent step limit lead here, so a created context is released once.
    CallBridge(REC32_RELEASE_CONTEXT, &record);
    record.context = nullptr;
    return true;
}

bool CMirqualRecognizer::ReadWord(std::span<const RecognizerStroke> strokes,
                                  std::vector<RecognizerReading>& readings) {
    readings.clear();
    if (!EnsureOpen())
        return false;
    CMirqualWord word(m_name.c_str());
    // Ink that does not fit the record gives no readings but still answers true; false is left for
    // a missing recognizer.
    if (!AddStrokes(word, strokes, ShiftToTop(strokes)))
        return true;
    Play(word, 4, [&](const std::vector<tagSYE>& symbols) {
        // The first answer with a reading is kept, and later steps do not replace it.
        if (readings.empty())
            readings = ReadingsFromSymbols(symbols);
    });
    return true;
}

bool CMirqualRecognizer::ReadBoxes(std::span<const RecognizerStroke> strokes,
                                   const RecognizerGrid& grid, std::vector<RecognizerBox>& boxes) {
    boxes.clear();
    if (!EnsureOpen())
        return false;
    if (grid.boxWidth <= 0 || grid.boxHeight <= 0 || grid.boxesAcross <= 0)
        return true;
    // Each box's strokes together, in box order, so that the bridge reads every box once.
    std::vector<std::pair<int, const RecognizerStroke*>> inBoxes;
    for (const RecognizerStroke& stroke : strokes) {
        if (stroke.empty())
            continue;
        if (const int box = BoxOf(stroke, grid); box >= 0)
            inBoxes.emplace_back(box, &stroke);
    }
    // Strokes in boxes 2, 0, 2 come out as 0, 2, 2, and the stable sort keeps the two of box 2 in
    // the order given.
    std::stable_sort(inBoxes.begin(), inBoxes.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<RecognizerStroke> ordered;
    for (const auto& [box, stroke] : inBoxes)
        ordered.push_back(*stroke);

    // The grid moves with the ink.
    const std::int32_t dy = ShiftToTop(ordered);
    // With the grid at y 100 and the ink's top at 130, dy is -130 and the grid goes to -30, so the
    // ink stays 30 below the grid's origin.
    const std::int32_t gridY = std::int32_t{grid.yOrigin} + dy;
    if (gridY < SHRT_MIN || gridY > SHRT_MAX)
        return true;
    CMirqualWord word(m_name.c_str());
    if (!AddStrokes(word, ordered, dy))
        return true;
    word.SetBoxed(grid.xOrigin, static_cast<std::int16_t>(gridY), grid.boxWidth, grid.boxHeight,
                  grid.boxesAcross, grid.baselineOffset);
    // The strokes lie in at most as many boxes as there are strokes, so one step for each and one
    // more bound the loop.
    Play(word, static_cast<int>(ordered.size()) + 1, [&](const std::vector<tagSYE>& symbols) {
        const std::vector<RecognizerReading> readings = ReadingsFromSymbols(symbols);
        // A box without a reading is still reported, with a NUL character. A reading never has
        // empty text, so its first character exists.
        boxes.push_back({word.Record().lastBox, readings.empty() ? '\0' : readings[0].text[0]});
    });
    return true;
}
