// Word recognition: the ink Mirqual has delivered so far in a record, written into boxes, fed
// stroke by stroke, or as one whole trace, and the engine's answers written back as symbol
// elements.
#pragma once

#include "platform/mirqual/MirqualRecord.h"
#include "platform/ostrel/OstrelInterface.h"

#include <cstdint>

namespace Brevot {

// Operation 6: 0 a step was recognised and more ink is expected, 6 the word is complete, -7
// nothing to recognise yet, -3 error (with a debug line naming the function). A failure keeps
// the record's first-pending index, so the same points can be offered again.
std::int16_t RecognizeWord(RecRecord* record);
std::int16_t RecognizeBoxedWord(RecRecord* record);
std::int16_t RecognizeWholeTrace(RecRecord* record);

// The next portion of boxed ink: the points from the first pending one through the last stroke
// end of the first stroke's box, and that box. The count is 0 while every stroke so far lies in
// one box, and for a record that cannot be split (no points, a box size or boxes per row below
// 1, a first pending index outside 1 to the point count), which also sends "BoxSplit() error\n".
// Sets the record's first box (when still -1) and its word-break flag.
struct BoxPortion {
    std::int16_t count;
    std::int32_t box; // -1 when no stroke has ended
};
BoxPortion BoxSplit(RecRecord* record);

// Records the strokes completed since the table's last one. 1, or 0 with
// "AddNewPortionToInkInfo() error\n" for a 251st stroke.
int AddNewPortionToInkInfo(const RecPoint* points, std::uint16_t pointCount, StrokeTable* table);

// Writes the engine's answers of the record's context as symbol elements (alternatives between
// begin and end elements when there are several), then the null element; sets the element count
// and offset 194. 0 when an element would not fit the capacity.
int WriteWordsToSyes(RecRecord* record);
// Writes the element for ink that was not recognised and the null element; 0 below capacity 2.
int WriteUnknownSye(RecRecord* record);

// Speed samples of the last five recognitions, process-wide. Samples of 0 or less are ignored.
void AddSpeedSample(std::int32_t sample);
// 80 with fewer than 3 samples, else their integer mean.
std::int32_t GetMeanSpeed();
void ClearSpeedSamples();

} // namespace Brevot
