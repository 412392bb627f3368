// Writes ink streams record by record from given quantised values, for test fixtures and
// benchmarks. Values are in quantiser steps, as the records carry them.
#pragma once

#include "model/InkBits.h"
#include "platform/String.h"

#include <optional>
#include <vector>

class InkRecordWriter {
public:
    struct Pair {
        int x;
        int y;
    };

    // Over the loaded code tables; they must stay loaded while the writer is used.
    explicit InkRecordWriter(int capacityBytes = 4096);

    // The first curve piece of a stroke; no start for the first stroke of the stream.
    InkRecordWriter& FirstCurve(std::optional<Pair> start, Pair end, Pair a, Pair b);
    InkRecordWriter& NextCurve(Pair end, Pair a, Pair b);
    // A polyline stroke: its start (none for the first stroke of the stream) and the deltas of
    // its further points.
    InkRecordWriter& Polyline(std::optional<Pair> start, const std::vector<Pair>& further);
    InkRecordWriter& EndOfData();
    // Bits as they stand, for malformed streams; no byte alignment.
    InkRecordWriter& Bits(std::uint32_t bits, int count);

    // The stream so far, rounded up to whole bytes.
    std::vector<BYTE> Bytes() const;
    CString String() const;

private:
    InkRecordWriter& NextCurveFields(Pair end, Pair a, Pair b);
    void Number(int table, int value);
    void Close();

    std::vector<BYTE> m_bytes;
    InkBitWriter m_writer;
};
