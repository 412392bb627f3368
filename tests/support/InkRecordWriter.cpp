/*
 * Encodes chosen quantised values into a fixed buffer as a stream of ink records. The record
 * methods send their flag bits, piece kind and numbers through one bit writer, pad to a byte and
 * return the writer, so chained calls stand in stream order. The code tables are fetched anew for
 * every number. Bytes and String copy out what is written so far and leave the writer usable.
 */
#include "tests/support/InkRecordWriter.h"

#include "platform/Diagnostics.h"

// The bit writer works on the data of m_bytes, so the buffer must never be resized; it is declared
// first and so exists before the writer. The writer's limit is in bits: 4096 bytes make 32768.
InkRecordWriter::InkRecordWriter(int capacityBytes)
    : m_bytes(static_cast<std::size_t>(capacityBytes), 0),
      m_writer(m_bytes.data(), capacityBytes * 8) {
    ASSERT(GetInkCodeTables() != nullptr);
}

void InkRecordWriter::Number(int table, int value) {
    VERIFY(WriteInkNumber(m_writer, GetInkCodeTables()->Sub(table), value));
}

void InkRecordWriter::Close() {
    m_writer.AlignToByte();
}

InkRecordWriter& InkRecordWriter::FirstCurve(std::optional<Pair> start, Pair end, Pair a, Pair b) {
    VERIFY(m_writer.WriteBit(1));
    VERIFY(WriteInkPieceKind(m_writer, kInkCurvePieces));
    if (start) {
        Number(kInkStartDx, start->x);
        Number(kInkStartDy, start->y);
    }
    return NextCurveFields(end, a, b);
}

// The leading 0 continues the stroke, where FirstCurve writes 1 and a piece kind.
InkRecordWriter& InkRecordWriter::NextCurve(Pair end, Pair a, Pair b) {
    VERIFY(m_writer.WriteBit(0));
    return NextCurveFields(end, a, b);
}

InkRecordWriter& InkRecordWriter::NextCurveFields(Pair end, Pair a, Pair b) {
    Number(kInkEndDx, end.x);
    Number(kInkEndDy, end.y);
    Number(kInkAx, a.x);
    Number(kInkAy, a.y);
    Number(kInkBx, b.x);
    Number(kInkBy, b.y);
    Close();
    return *this;
}

InkRecordWriter& InkRecordWriter::Polyline(std::optional<Pair> start,
                                           const std::vector<Pair>& further) {
    VERIFY(m_writer.WriteBit(1));
    VERIFY(WriteInkPieceKind(m_writer, kInkPolyline));
    if (start) {
        Number(kInkStartDx, start->x);
        Number(kInkStartDy, start->y);
    }
    // A 0 bit precedes each further delta and a 1 ends the list: two deltas give the flags 0, 0,
    // 1, and an empty list only the 1.
    for (const Pair& delta : further) {
        VERIFY(m_writer.WriteBit(0));
        Number(kInkEndDx, delta.x);
        Number(kInkEndDy, delta.y);
    }
    VERIFY(m_writer.WriteBit(1));
    Close();
    return *this;
}

InkRecordWriter& InkRecordWriter::EndOfData() {
    VERIFY(m_writer.WriteBit(1));
    VERIFY(WriteInkPieceKind(m_writer, kInkEndOfData));
    Close();
    return *this;
}

InkRecordWriter& InkRecordWriter::Bits(std::uint32_t bits, int count) {
    VERIFY(m_writer.Write(bits, count));
    return *this;
}

std::vector<BYTE> InkRecordWriter::Bytes() const {
    // A part-filled last byte counts as whole: 13 bits give (13 + 7) / 8 = 2 bytes, and 16 bits
    // also give 2.
    const auto size = static_cast<std::size_t>((m_writer.Position() + 7) / 8);
    return {m_bytes.begin(), m_bytes.begin() + static_cast<std::ptrdiff_t>(size)};
}

CString InkRecordWriter::String() const {
    const std::vector<BYTE> bytes = Bytes();
    return CString(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}
