// Plays the 16-bit recognizer's side for tests: a module stand-in "MIRQUAL.DLL" in the thunk's
// table whose init entry keeps the bridge's procedure, and words built as Mirqual builds its
// recognition records.
#pragma once

#include "platform/mirqual/MirqualRecord.h"
#include "platform/thunk/UniversalThunk.h"

#include <initializer_list>
#include <vector>

inline constexpr const char kMirqualModule[] = "MIRQUAL.DLL";
inline constexpr const char kMirqualInitEntry[] = "_UT16Init";
inline constexpr const char kMirqualProcEntry[] = "_UT16Proc";

// One recognition record with the storage it names: the point array, the symbol elements and
// the three timing records.
class CMirqualWord {
public:
    // A new word for the recognizer `name` (cut to the record's name field).
    explicit CMirqualWord(const char* name = "");
    CMirqualWord(const CMirqualWord&) = delete;
    CMirqualWord& operator=(const CMirqualWord&) = delete;

    RecRecord& Record() { return m_record; }
    const RecRecord& Record() const { return m_record; }

    // Starts a new word: only the end marker at index 0, first pending 1, first box -1, no last
    // portion. The context field is left alone.
    void NewWord();
    // Delivers one stroke: its points and the end marker after them.
    void AddStroke(std::initializer_list<RecPoint> points);
    void AddStroke(const std::vector<RecPoint>& points);
    void SetLastPortion(bool last = true) { m_record.lastPortion = last ? 1 : 0; }
    void SetName(const char* name);
    // Boxed input on a grid of boxes of `width` x `height` from (x, y), `perRow` to a row.
    void SetBoxed(std::int16_t x, std::int16_t y, std::int16_t width, std::int16_t height,
                  std::int16_t perRow, std::int16_t baselineOffset, std::int16_t mode = 0);

    // The symbol elements written by the last recognition.
    std::vector<tagSYE> Symbols() const;
    std::vector<tagSYE>& SymbolStorage() { return m_syes; }
    TIMESTAT& Timing(int i) { return m_timing[i]; }

private:
    void Bind();

    RecRecord m_record{};
    std::vector<RecPoint> m_points;
    std::vector<tagSYE> m_syes;
    TIMESTAT m_timing[3]{};
};

// Enters the module stand-in in the thunk's table while it lives.
class CMirqualDriver {
public:
    CMirqualDriver();
    ~CMirqualDriver();
    CMirqualDriver(const CMirqualDriver&) = delete;
    CMirqualDriver& operator=(const CMirqualDriver&) = delete;

    // Makes the init entry refuse (answer 0) from now on.
    static void RefuseInit(bool refuse);
    // The bridge's procedure as the init entry received it; null before.
    static Ut32Proc Callback();
    static void ForgetCallback();
    // The module's own procedure, as the registration should hand it over.
    static Ut16Proc ModuleProc();

    // Calls an operation through the kept procedure and answers its result sign-extended.
    // Without a procedure it answers 0.
    static std::int32_t Call(std::uint32_t operation, void* buffer);
    static std::int32_t Open(const char* name) { return Call(REC32_OPEN_RECOGNIZER, Text(name)); }
    static std::int32_t Close(const char* name) { return Call(REC32_CLOSE_RECOGNIZER, Text(name)); }
    static std::int32_t Capabilities(const char* name) {
        return Call(REC32_CAPABILITIES, Text(name));
    }
    // Clears the record's context field, as Mirqual does, and creates a context.
    static std::int32_t CreateContext(CMirqualWord& word);
    static std::int32_t ReleaseContext(CMirqualWord& word);
    // Sets the symbol-element capacity (the field is in and out) and recognises.
    static std::int32_t Recognize(CMirqualWord& word, std::int16_t capacity = 64);

private:
    static void* Text(const char* name) { return const_cast<char*>(name); }
};
