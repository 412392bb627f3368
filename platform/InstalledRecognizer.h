// The recognizer that the pen extension asks: it reads the ink of one word, or the characters
// written into a guide's boxes. The program installs the 16-bit recognizer's side; tests install
// a scripted one.
#pragma once

#include "platform/WinTypes.h"

#include <span>
#include <string>
#include <vector>

// One stroke of ink, in the coordinates of the writer (y grows downward).
using RecognizerStroke = std::vector<POINT>;

// One reading of a word: Windows-1252 text and a score of 0 to 100.
struct RecognizerReading {
    std::string text;
    int score = 0;
};

// The boxes of boxed writing, in the ink's coordinates: box (row, column) spans
// x origin + column x width to x origin + (column + 1) x width, and likewise down.
struct RecognizerGrid {
    std::int16_t xOrigin = 0;
    std::int16_t yOrigin = 0;
    std::int16_t boxWidth = 0;
    std::int16_t boxHeight = 0;
    std::int16_t baselineOffset = 0; // the writing line below a box's top
    std::int16_t boxesAcross = 0;
};

// One box that was read: its number (row x boxes across + column) and its character, 0 for a
// box whose ink could not be read.
struct RecognizerBox {
    int box = 0;
    char character = 0;
};

class CInstalledRecognizer {
public:
    virtual ~CInstalledRecognizer() = default;

    // Reads the strokes as one word: up to ten readings, best first (none: nothing was read).
    // False when there is no recognizer to ask; readings is then empty.
    virtual bool ReadWord(std::span<const RecognizerStroke> strokes,
                          std::vector<RecognizerReading>& readings) = 0;
    // Reads each box that holds ink as one character, in box order. Strokes outside the grid
    // are left out. False when there is no recognizer to ask; boxes is then empty.
    virtual bool ReadBoxes(std::span<const RecognizerStroke> strokes, const RecognizerGrid& grid,
                           std::vector<RecognizerBox>& boxes) = 0;
};
