#include "platform/mirqual/MirqualDriver.h"

#include <algorithm>
#include <cstring>

namespace {

Ut32Proc gCallback = nullptr;
bool gRefuseInit = false;

std::uint32_t InitEntry(Ut32Proc callback) {
    if (gRefuseInit)
        return 0;
    gCallback = callback;
    return 1;
}

std::uint32_t ModuleProcedure(void*, std::uint32_t) {
    return 0;
}

} // namespace

CMirqualWord::CMirqualWord(const char* name) {
    SetName(name);
    // The record points into this object's own members, so it must not be used after the word is
    // gone.
    m_record.contextTiming = &m_timing[0];
    m_record.engineTiming = &m_timing[1];
    m_record.operationTiming = &m_timing[2];
    m_syes.resize(64);
    NewWord();
}

void CMirqualWord::NewWord() {
    m_points.assign(1, RecPoint{0, kStrokeEndY});
    m_record.firstPending = 1;
    m_record.firstBox = -1;
    m_record.lastPortion = 0;
    m_record.wordBreak = 0;
    Bind();
}

void CMirqualWord::AddStroke(std::initializer_list<RecPoint> points) {
    AddStroke(std::vector<RecPoint>(points));
}

void CMirqualWord::AddStroke(const std::vector<RecPoint>& points) {
    // Index 0 already holds a marker, so a first stroke of three points fills 1 to 3, its end
    // marker takes 4, and pointCount becomes 5.
    m_points.insert(m_points.end(), points.begin(), points.end());
    m_points.push_back(RecPoint{0, kStrokeEndY});
    Bind();
}

void CMirqualWord::SetName(const char* name) {
    std::memset(m_record.recognizerName, 0, sizeof m_record.recognizerName);
    // Copies at most 386 characters, so the last byte keeps its zero from memset and a longer name
    // stays terminated.
    std::strncpy(m_record.recognizerName, name, sizeof m_record.recognizerName - 1);
}

void CMirqualWord::SetBoxed(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                            std::int16_t perRow, std::int16_t baselineOffset, std::int16_t mode) {
    m_record.inputFlags |= kRecordBoxedInput;
    m_record.gridX = x;
    m_record.gridY = y;
    m_record.boxWidth = width;
    m_record.boxHeight = height;
    m_record.boxesPerRow = perRow;
    m_record.baselineOffset = baselineOffset;
    m_record.boxMode = mode;
}

std::vector<tagSYE> CMirqualWord::Symbols() const {
    const int count = m_record.syeCount < 0 ? 0 : m_record.syeCount;
    return {m_syes.begin(), m_syes.begin() + std::min<std::size_t>(count, m_syes.size())};
}

void CMirqualWord::Bind() {
    // An insertion may have moved the point array, which would leave the old pointer dangling.
    m_record.points = m_points.data();
    m_record.pointCount = static_cast<std::uint16_t>(m_points.size());
    m_record.syes = m_syes.data();
}

CMirqualDriver::CMirqualDriver() {
    EnterModule16(kMirqualModule, {Ut16Entry{kMirqualInitEntry, &InitEntry, nullptr},
                                   Ut16Entry{kMirqualProcEntry, nullptr, &ModuleProcedure}});
}

CMirqualDriver::~CMirqualDriver() {
    RemoveModule16(kMirqualModule);
    // The flag is file-wide, so clearing it lets the next driver accept a registration.
    gRefuseInit = false;
    gCallback = nullptr;
}

void CMirqualDriver::RefuseInit(bool refuse) {
    gRefuseInit = refuse;
}

Ut32Proc CMirqualDriver::Callback() {
    return gCallback;
}

void CMirqualDriver::ForgetCallback() {
    gCallback = nullptr;
}

Ut16Proc CMirqualDriver::ModuleProc() {
    return &ModuleProcedure;
}

std::int32_t CMirqualDriver::Call(std::uint32_t operation, void* buffer) {
    if (gCallback == nullptr)
        return 0;
    // The unsigned result is taken as signed: 0xFFFFFFF9 becomes -7.
    return static_cast<std::int32_t>(gCallback(buffer, operation));
}

std::int32_t CMirqualDriver::CreateContext(CMirqualWord& word) {
    word.Record().context = nullptr;
    return Call(REC32_CREATE_CONTEXT, &word.Record());
}

std::int32_t CMirqualDriver::ReleaseContext(CMirqualWord& word) {
    return Call(REC32_RELEASE_CONTEXT, &word.Record());
}

std::int32_t CMirqualDriver::Recognize(CMirqualWord& word, std::int16_t capacity) {
    auto& storage = word.SymbolStorage();
    if (capacity > 0 && static_cast<std::size_t>(capacity) > storage.size())
        storage.resize(static_cast<std::size_t>(capacity));
    // Set after the resize, which may move the elements.
    word.Record().syes = storage.data();
    word.Record().syeCount = capacity;
    return Call(REC32_RECOGNIZE_WORD, &word.Record());
}
