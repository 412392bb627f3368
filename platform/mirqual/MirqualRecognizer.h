// The 16-bit recognizer's side of the recognition chain, the recognizer the pen extension asks:
// it loads the bridge, libbrevot.so, through the thunk at the first recognition, opens one
// recognizer in it and plays the bridge's operations for each word or set of boxes, as the
// 16-bit recognizer does.
#pragma once

#include "platform/InstalledRecognizer.h"
#include "platform/mirqual/MirqualDriver.h"

#include <string>

// The recognizer opened in the bridge: the name of the engine's English data.
inline constexpr const char kMirqualRecognizerName[] = "eng";

class CMirqualRecognizer final : public CInstalledRecognizer {
public:
    // Nothing is loaded until the first recognition. libraryPath: libbrevot.so.
    explicit CMirqualRecognizer(std::string libraryPath,
                                std::string recognizerName = kMirqualRecognizerName);
    // Closes the recognizer and unloads the library.
    ~CMirqualRecognizer() override;
    CMirqualRecognizer(const CMirqualRecognizer&) = delete;
    CMirqualRecognizer& operator=(const CMirqualRecognizer&) = delete;

    // Where the program finds the bridge: bridge/libbrevot.so in the directory above the
    // program's own (as the build lays them out).
    static std::string LibraryBesideProgram();

    // The first call loads the library and opens the recognizer; a load, registration or open
    // that fails is traced once and from then on the recognizer counts as missing (false).
    // Points move so that the ink's top lies at y 0 (the bridge ends a stroke at a negative y);
    // ink too tall or too long for the bridge's record reads as nothing.
    bool ReadWord(std::span<const RecognizerStroke> strokes,
                  std::vector<RecognizerReading>& readings) override;
    bool ReadBoxes(std::span<const RecognizerStroke> strokes, const RecognizerGrid& grid,
                   std::vector<RecognizerBox>& boxes) override;

    bool IsOpen() const { return m_state == State::open; }
    bool IsMissing() const { return m_state == State::missing; }

    // Makes the module's init entry refuse the bridge's registration from now on (tests).
    static void RefuseRegistration(bool refuse);
    // The bridge's procedure as the registration handed it over; null while none is loaded.
    static Ut32Proc BridgeProcedure();

private:
    enum class State { notTried, open, missing };

    bool EnsureOpen();
    void Unload();
    // Creates a context for the word, recognises until the word is done and releases the
    // context; calls `onAnswer` after every answer of the bridge. False when no context could
    // be created.
    template <typename OnAnswer>
    bool Play(CMirqualWord& word, int maxSteps, OnAnswer onAnswer);

    std::string m_libraryPath;
    std::string m_name;
    State m_state = State::notTried;
    void* m_library = nullptr;
    bool m_entered = false; // this recognizer entered the module in the thunk's table
};

// The symbol elements of one recognition as readings, best first: a single answer, or the
// alternatives between the begin and end elements, each scored by its characters' confidence.
// The element for ink that was not recognised gives none.
std::vector<RecognizerReading> ReadingsFromSymbols(const std::vector<tagSYE>& symbols);
