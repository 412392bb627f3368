/*
 * Feeds document points to an ink encoder as clamped 16-bit offsets and copies its output into
 * strings. Open comes first, then PutPoints; the bytes can be read as the whole stream or as what
 * was added since the last take.
 */
#include "model/StrokeEncoder.h"

#include <algorithm>
#include <string_view>

namespace {

// The explicit length keeps zero bytes inside the string; a negative count gives an empty one.
CString BytesToString(const BYTE* bytes, std::int16_t count) {
    return CString(std::string_view(reinterpret_cast<const char*>(bytes),
                                    static_cast<std::size_t>(std::max<std::int16_t>(count, 0))));
}

} // namespace

CStrokeEncoder::~CStrokeEncoder() {
    Close();
}

void CStrokeEncoder::Open() {
    Close();
    m_state = InkEncoder();
}

void CStrokeEncoder::Close() {
    InkEncoderFree(m_state);
    m_state = nullptr;
}

POINT CStrokeEncoder::OffsetOf(LPoint point, LPoint origin) {
    auto axis = [](std::int32_t value, std::int32_t base) {
        // The difference is taken in 64 bits because two 32-bit coordinates can lie further apart
        // than 32 bits hold: 2147483647 - (-1) must clamp to 32511, not wrap.
        const std::int64_t offset = std::int64_t{value} - base;
        return static_cast<std::int16_t>(
            std::clamp<std::int64_t>(offset, kLowestOffset, kHighestOffset));
    };
    return POINT{axis(point.x, origin.x), axis(point.y, origin.y)};
}

int CStrokeEncoder::PutPoints(int command, int count, const LPoint* points, LPoint origin) {
    if (!m_state)
        return -1;
    if (command == kInkEndStroke || command == kInkEndData)
        return InkEncode(m_state, static_cast<std::int16_t>(command), 0, nullptr);
    int answer = 0;
    for (int i = 0; i < count && points; ++i) {
        // Compares document points, not offsets: x offsets 40000 and 50000 both clamp to 32511,
        // yet both are encoded.
        if (i > 0 && points[i].x == points[i - 1].x && points[i].y == points[i - 1].y)
            continue;
        const POINT offset = OffsetOf(points[i], origin);
        answer = InkEncode(m_state, static_cast<std::int16_t>(command), 1, &offset);
        if (answer < 0)
            break;
    }
    return answer;
}

CString CStrokeEncoder::GetAllBytes() const {
    if (!m_state)
        return CString();
    BYTE bytes[kInkEncoderOutputBytes];
    return BytesToString(bytes, InkCopyEncoded(m_state, bytes));
}

CString CStrokeEncoder::TakeNewBytes() {
    if (!m_state)
        return CString();
    BYTE bytes[kInkEncoderOutputBytes];
    return BytesToString(bytes, InkTakePending(m_state, bytes));
}
