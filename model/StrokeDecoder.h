// CStrokeDecoder: the holder through which the program decodes ink streams, into the points
// of a stroke or into the Bezier control points of its curve pieces.
#pragma once

#include "model/InkDecoder.h"
#include "platform/Object.h"
#include "platform/String.h"
#include "platform/WinTypes.h"

#include <vector>

class CStroke;

// Owns one decoder state over a buffer inside the object, so a holder is neither copied nor
// moved. Points are stroke entries: POINTs of offsets from the stream's origin in document
// units (the layout of a 32-bit entry with x in the low half). Codec bytes are length-counted
// strings; zero bytes are allowed.
class CStrokeDecoder : public CObject {
public:
    // Holds everything an encoder can write.
    static constexpr int kBufferBytes = 4096;

    CStrokeDecoder() = default;
    ~CStrokeDecoder() override;
    CStrokeDecoder(CStrokeDecoder&&) = delete;
    CStrokeDecoder& operator=(CStrokeDecoder&&) = delete;

    // Opens a fresh state in mode 1 (points) or 2 (control points), closing an open one first.
    // A failed open leaves the holder closed.
    void Open(int mode);
    void Close();
    bool IsOpen() const { return m_state != nullptr; }
    // Whether the stream fed since Open was found corrupt; the holder then decodes nothing
    // until it is opened again.
    bool HasFailed() const { return m_failed; }
    // Whether the last DecodePoints came to the end of the stroke (or of the stream) rather
    // than to the end of the bytes fed so far.
    bool HasReachedStrokeEnd() const { return m_strokeEnded; }

    // Feeds the first count bytes of bytes. FALSE when the holder is closed or failed, count
    // is not within the string, or the buffer would overflow.
    BOOL FeedBytes(const CString& bytes, int count);

    // Appends bytes to the stream fed before and hands out the points of its first stroke
    // that they complete, replacing the array's contents. Answers the number of points;
    // 0, leaving the array as it was, when bytes is empty, cannot be fed (closed, failed,
    // beyond the buffer) or the stream turns out corrupt (traced; the holder stays failed).
    // The holder must be open in mode 1.
    int DecodePoints(std::vector<POINT>& points, const CString& bytes);

    // Decodes whole codec bytes into Bezier control points, on a state of its own that it
    // opens in mode 2 and closes: 3k + 1 points for k curve pieces, or the one or two points
    // of a polyline stroke. 0, leaving the array as it was, for empty, oversized or corrupt
    // bytes (corruption is traced).
    int DecodeCurves(const CString& bytes, std::vector<POINT>& points);
    // The same over the stroke's codec bytes.
    int DecodeCurves(const CStroke& stroke, std::vector<POINT>& points);

private:
    // Runs the decoder in calls of first, then of later points at most, appending to points.
    // Answers InkDecode's last answer (0 or below).
    int DecodeInto(std::vector<POINT>& points, std::int16_t first, std::int16_t later);

    InkDecoderState* m_state = nullptr;
    bool m_failed = false;
    bool m_strokeEnded = false;
    BYTE m_buffer[kBufferBytes];
};
