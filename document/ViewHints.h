// The hint codes that a document sends to its views with CDocument::UpdateAllViews, and the
// typed argument that goes with them in place of the class library's hint object.
//
// The hint is 32-bit with the code in its low word; codes 11, 14, 15 and 18 act only while the
// high word is 0. The argument each code carries is listed with the code; a code sent with an
// argument of another type is the sender's fault.
#pragma once

#include "model/LRect.h"
#include "platform/Object.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <variant>

class CRectObList;
class RectHint;
struct RulerDescriptor;

inline constexpr LPARAM HintReset = 0;            // none: scroll to 0, recompute, redraw everything
inline constexpr LPARAM HintObject = 1;           // an object: redraw its area
inline constexpr LPARAM HintDeviceRect = 2;       // a device RECT: redraw it
inline constexpr LPARAM HintLogRect = 3;          // an LRect: redraw it
inline constexpr LPARAM HintRect = 4;             // a RectHint: redraw it, widened by its margin
inline constexpr LPARAM HintRectFeedback = 5;     // a RectHint: as 4, then a NOT-XOR frame
inline constexpr LPARAM HintSelectionMarks = 6;   // an object: draw its selection marks
inline constexpr LPARAM HintObjectXor = 7;        // an object: draw it in NOT-XOR
inline constexpr LPARAM HintScrollRanges = 8;     // none: recompute the scroll ranges
inline constexpr LPARAM HintDropPageAreas = 9;    // none: the document is closing
inline constexpr LPARAM HintRememberObject = 10;  // an object: remember its area for hint 11
inline constexpr LPARAM HintFlushRemembered = 11; // a value: 1 redraws the remembered areas
inline constexpr LPARAM HintNothing = 12;         // accepted and ignored
inline constexpr LPARAM HintRulers = 13;          // the ruler record, or none
inline constexpr LPARAM HintCancelPenHold = 14;   // none: cancel the pen-hold timer
inline constexpr LPARAM HintStartPenHold = 15;    // the timer: start the pen-hold timer
inline constexpr LPARAM HintCursor = 18;          // none: show the document's cursor at once
inline constexpr LPARAM HintRuledLines = 19;      // none: redraw the ruled lines at once

// Hint 11's value.
struct HintValue {
    std::int32_t value = 0;
};
// Hint 15's timer: the tick period of the network part's pen-request timer.
struct HintTimer {
    UINT periodMs = 0;
};

// What a hint carries. Objects, RectHints and the ruler record stay their sender's.
class ViewHintArg final : public CObject {
public:
    using Value = std::variant<std::monostate, CRectObList*, RECT, LRect, const RectHint*,
                               HintValue, const RulerDescriptor*, HintTimer>;

    ViewHintArg() = default;
    template <typename T>
    explicit ViewHintArg(T value) : m_value(value) {}

    // The argument when it has type T; null otherwise.
    template <typename T>
    const T* Get() const {
        return std::get_if<T>(&m_value);
    }
    bool IsNone() const { return std::holds_alternative<std::monostate>(m_value); }

private:
    Value m_value;
};
