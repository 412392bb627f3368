// CStrokeEncoder: the holder through which the program encodes strokes, feeding document
// points as 16-bit offsets from the stroke's origin and handing out the bytes as strings.
#pragma once

#include "model/InkEncoder.h"
#include "model/LRect.h"
#include "platform/Object.h"
#include "platform/String.h"

// Owns one encoder state; closed (null state) until Open. A closed holder, or one whose Open
// failed, answers -1 and empty strings.
class CStrokeEncoder : public CObject {
public:
    // The bounds of an offset from the origin, per axis. The lower one keeps offsets clear of
    // the gap mark 0x8001 of stroke point arrays.
    static constexpr std::int32_t kLowestOffset = -32766;
    static constexpr std::int32_t kHighestOffset = 32511;

    CStrokeEncoder() = default;
    ~CStrokeEncoder() override;
    CStrokeEncoder(CStrokeEncoder&&) = delete;
    CStrokeEncoder& operator=(CStrokeEncoder&&) = delete;

    // Opens a fresh encoder, closing an open one first; no report when it fails.
    void Open();
    void Close();
    bool IsOpen() const { return m_state != nullptr; }

    // Commands -1 and -3 go straight to the encoder. Any other command feeds the points in
    // order as offsets from origin (each clamped into kLowestOffset to kHighestOffset per
    // axis), skipping a point equal to the one before it, and stops at the first negative
    // answer. Answers the last answer (0 when no call was made): the bytes written since the
    // last take, or -1.
    int PutPoints(int command, int count, const LPoint* points, LPoint origin);
    // The whole stream so far, its provisional end of data included; the take mark stays.
    CString GetAllBytes() const;
    // Every byte written since the last take (always whole records); empty when none.
    CString TakeNewBytes();

    // The clamped offset of a point from the origin.
    static POINT OffsetOf(LPoint point, LPoint origin);

private:
    InkEncoderState* m_state = nullptr;
};
