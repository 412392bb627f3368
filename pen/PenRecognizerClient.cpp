/*
 * Turns handwritten strokes into text or a gesture code, using the pen system's library where it
 * is present and the program's own gesture recognizer. RecognizeStrokes clears the earlier text
 * and code, packs the strokes into a block of pen data through AddStroke and AddRun, and hands it
 * to RecognizeData; OnRCResult gathers the symbols of a result in resultText as zero-terminated
 * words. If a gesture was asked for and resultCode is still 0, RecognizeStrokeGesture tries the
 * first stroke and works out its hot spot. Library functions are bound by name in the constructor
 * and tested for null before a call.
 */
#include "pen/PenRecognizerClient.h"

#include "model/Stroke.h"
#include "pen/gesture/GestureRecognizer.h"
#include "platform/Memory.h"
#include "platform/SystemMetrics.h"
#include "platform/WrapArith.h"

#include <algorithm>

namespace {

constexpr HREC kNoRecognizerHandle = 0xFFFF;
// Buffer sizes of the gesture recogniser's call: 16 bytes per framed point, the key points, and
// the rectangle.
constexpr std::size_t kGesturePointBytes = 16;
constexpr std::size_t kKeyPointBytes =
    Gesture::kGestureKeyPointRoom * sizeof(Gesture::GestureKeyPoint);
constexpr std::size_t kGestureRectBytes = sizeof(Gesture::GestureRect);
// A single record of pen data holds at most this many points.
constexpr int kRunPointLimit = 0xFFFF;

// Treats the zero between words like a space, so resultText can be split again after more text has
// been appended to it.
bool IsBlank(char c) {
    return c == ' ' || c == '\0';
}

template <typename Proc>
Proc Bind(HMODULE module, const char* name) {
    return reinterpret_cast<Proc>(GetProcAddress(module, name));
}

// Null for an object that is not a stroke: StrokesTopLeft passes over it, while RecognizeStrokes
// then sends nothing to the pen system.
const CStroke* StrokeOf(const CObject* object) {
    return dynamic_cast<const CStroke*>(object);
}

// The top-left corner of the union of the strokes' bounds (strokes without points left out).
LPoint StrokesTopLeft(const CObList& strokes) {
    // Both axes start at the largest value, so that the first bounds replace them; if both are
    // still there at the end, no stroke had bounds to offer and a default LPoint is returned.
    LPoint corner{0x7fffffff, 0x7fffffff};
    for (POSITION position = strokes.GetHeadPosition(); position != nullptr;) {
        const CStroke* stroke = StrokeOf(strokes.GetNext(position));
        if (stroke == nullptr || stroke->GetBounds() == EmptyLRect)
            continue;
        corner.x = std::min(corner.x, stroke->GetBounds().left);
        corner.y = std::min(corner.y, stroke->GetBounds().top);
    }
    return corner.x == 0x7fffffff && corner.y == 0x7fffffff ? LPoint{} : corner;
}

// The low 16 bits of point minus the low 16 bits of origin, per axis.
POINT RelativePoint(LPoint point, LPoint origin) {
    // Document coordinates may exceed 16 bits, but the difference is right as long as it fits
    // itself: 70000 and 69900 have the low halves 4464 and 4364, which still differ by 100.
    return POINT{Wrap16Sub(Wrap16(point.x), Wrap16(origin.x)),
                 Wrap16Sub(Wrap16(point.y), Wrap16(origin.y))};
}

GUIDE ConvertGuide(const WritingGuide& guide, LPoint origin) {
    GUIDE converted;
    // Only the origin is shifted; the other figures are copied as they are. RecognizeStrokes
    // passes the guide's own corner as origin, so both values come out as 0 and the strokes are
    // measured from the guide.
    converted.xOrigin = Wrap16Sub(Wrap16(guide.xOrigin), Wrap16(origin.x));
    converted.yOrigin = Wrap16Sub(Wrap16(guide.yOrigin), Wrap16(origin.y));
    converted.cxBox = guide.boxWidth;
    converted.cyBox = guide.boxHeight;
    converted.cxBase = guide.baseX;
    converted.cyBase = guide.baseY;
    converted.cHorzBox = guide.boxesAcross;
    converted.cVertBox = guide.boxesDown;
    converted.cyMid = guide.middleHeight;
    return converted;
}

// The hot spot relative to the bounds' corner; kNoHotSpot when the code has none here.
LPoint RelativeHotSpot(int code, std::span<const CPenRecognizerClient::KeyPoint> keyPoints);

} // namespace

CPenRecognizerClient::CPenRecognizerClient()
    : m_penModule(static_cast<HMODULE>(GetSystemMetrics(SM_PENWINDOWS))) {
    if (m_penModule == 0)
        return;
    m_initRC = Bind<InitRCProc>(m_penModule, "InitRC");
    m_installRecognizer = Bind<InstallRecognizerProc>(m_penModule, "InstallRecognizer");
    m_uninstallRecognizer = Bind<UninstallRecognizerProc>(m_penModule, "UninstallRecognizer");
    m_tpToDp = Bind<TPtoDPProc>(m_penModule, "TPtoDP");
    m_dpToTp = Bind<DPtoTPProc>(m_penModule, "DPtoTP");
    m_getPenHwEventData = Bind<GetPenHwEventDataProc>(m_penModule, "GetPenHwEventData");
    m_createPenData = Bind<CreatePenDataProc>(m_penModule, "CreatePenData");
    m_addPointsPenData = Bind<AddPointsPenDataProc>(m_penModule, "AddPointsPenData");
    m_recognizeData = Bind<RecognizeDataProc>(m_penModule, "RecognizeData");
    m_symbolToCharacter = Bind<SymbolToCharacterProc>(m_penModule, "SymbolToCharacter");
    // ConfigRecognizer is looked up only in a recognizer module of the program's own (a handle
    // of 32 or more), and the program installs none: it stays null.
}

int CPenRecognizerClient::RecognizeStrokes(HWND window, const CObList& strokes, BOOL gesture,
                                           const WritingGuide* guide) {
    resultCode = 0;
    resultText.clear();
    wordStarts.clear();
    m_noRecognizer = false;
    if (strokes.IsEmpty())
        return 0;
    if (m_initRC != nullptr && m_createPenData != nullptr && m_addPointsPenData != nullptr) {
        RC rc;
        // InitRC fills in the record's defaults, so the changes below have to follow it; options
        // are added with |= to keep those defaults.
        m_initRC(window, &rc);
        rc.hrec = kNoRecognizerHandle;
        m_penData = m_createPenData(nullptr, 0, PDTS_HIENGLISH, GMEM_DDESHARE);
        if (m_penData != 0) {
            const LPoint origin =
                guide != nullptr ? LPoint{guide->xOrigin, guide->yOrigin} : StrokesTopLeft(strokes);
            // A stroke that cannot be added recognises nothing: the rest of the word would be
            // read without it.
            bool added = true;
            int count = 0;
            for (POSITION position = strokes.GetHeadPosition(); position != nullptr && added;) {
                const CStroke* stroke = StrokeOf(strokes.GetNext(position));
                added = stroke != nullptr && AddStroke(*stroke, origin);
                ++count;
            }
            rc.alc = gesture ? ALC_GESTURE : 0;
            rc.wResultMode = count >= 2 ? RRM_COMPLETE : 0;
            rc.lRcOptions |= RCO_TABLETCOORD | RCO_NOFLASHUNKNOWN;
            if (guide != nullptr) {
                rc.guide = ConvertGuide(*guide, origin);
                rc.lRcOptions |= RCO_BOXED;
                rc.wRcPreferences |= RCP_BOXED;
            }
            if (added && m_penData != 0 && m_recognizeData != nullptr) {
                rc.dwRecognizer = ~window.Value();
                rc.dwAppParam = window.Value() + 1;
                m_noRecognizer = m_recognizeData(&rc, m_penData) == REC_NORECOGNIZER;
            }
        }
        // GlobalFree returns null on success, so the assignment also clears the member. This runs
        // whether or not the strokes were added and recognised.
        m_penData = GlobalFree(m_penData);
    }
    if (resultCode == 0 && gesture)
        resultCode = RecognizeStrokeGesture(strokes);
    return resultCode;
}

bool CPenRecognizerClient::AddStroke(const CStroke& stroke, LPoint origin) {
    const std::span<const POINT> entries = stroke.GetOffsets();
    const int count = static_cast<int>(entries.size());
    bool anyRun = false;
    // Entries p0, p1, gap, p2 give the runs 0 to 2 and 3 to 4, last being exclusive. Neighbouring
    // gap marks are stepped over one at a time and make no empty run.
    for (int first = 0; first < count;) {
        if (CStroke::IsGapMark(entries[first])) {
            ++first;
            continue;
        }
        int last = first;
        while (last < count && !CStroke::IsGapMark(entries[last]))
            ++last;
        if (!AddRun(stroke, first, last, origin))
            return false;
        anyRun = true;
        first = last;
    }
    // A stroke without points still goes as an empty pen-down and pen-up pair.
    return anyRun || AddRun(stroke, 0, 0, origin);
}

bool CPenRecognizerClient::AddRun(const CStroke& stroke, int first, int last, LPoint origin) {
    const int n = last - first;
    if (n > kRunPointLimit)
        return false;
    // Room for at least one point, because points[0] is written for the pen-up even when the run
    // is empty.
    std::optional<std::vector<BYTE>> block =
        AllocateBlock(sizeof(POINT) * static_cast<std::size_t>(std::max(n, 1)));
    if (!block)
        return false;
    auto* points = reinterpret_cast<POINT*>(block->data());
    for (int i = 0; i < n; ++i)
        points[i] = RelativePoint(stroke.GetPointAt(first + i), origin);

    STROKEINFO info;
    info.cPnt = static_cast<WORD>(n);
    info.wPdk = PDK_DOWN | PDK_TRANSITION;
    // The library may move the block as it grows, so the returned handle replaces the old one;
    // null means the points could not be added.
    m_penData = m_addPointsPenData(m_penData, points, nullptr, &info);
    if (m_penData == 0)
        return false;
    // The pen-up record counts no points but still gets a position in the buffer: the run's last
    // point, or a default POINT for an empty run.
    points[0] = n > 0 ? points[n - 1] : POINT{};
    info.cPnt = 0;
    info.wPdk = PDK_UP | PDK_TRANSITION;
    m_penData = m_addPointsPenData(m_penData, points, nullptr, &info);
    return m_penData != 0;
}

int CPenRecognizerClient::OnRCResult(WPARAM, const RCRESULT* result, BOOL recordWordStarts) {
    if (result == nullptr || (result->wResultsType & (RCRT_PRIVATE | RCRT_ALREADYPROCESSED)) != 0)
        return resultCode;
    if ((result->wResultsType & (RCRT_NORECOG | RCRT_NOSYMBOLMATCH)) != 0) {
        if (result->lpsyv != nullptr)
            resultText += '\0';
        return resultCode;
    }
    if (result->lpsyv == nullptr || m_symbolToCharacter == nullptr)
        return resultCode;
    // A negative count is taken as 0. The source must hold count + 1 symbols, since the one after
    // the last is copied and converted too.
    const int count = std::max(result->cSyv, 0);
    std::vector<SYV> symbols(result->lpsyv, result->lpsyv + count + 1);
    // Needed because ResplitResultText takes positions in the text as box numbers: a box that
    // dropped out would shift the starts of the words after it.
    if (recordWordStarts) {
        // An empty box keeps its place as a blank.
        std::replace(symbols.begin(), symbols.end(), SYV_EMPTY, SYV_ANSI_BASE + ' ');
    }
    std::string buffer(static_cast<std::size_t>(count) + 1, '\0');
    m_symbolToCharacter(symbols.data(), count + 1, buffer.data(), nullptr);
    std::string text(buffer.c_str());
    while (!text.empty() && text.back() == ' ')
        text.pop_back();
    resultText += text;
    resultText += '\0';
    ResplitResultText(result->iFirstBox, recordWordStarts);
    return resultCode;
}

void CPenRecognizerClient::ResplitResultText(int firstBox, BOOL recordWordStarts) {
    std::string split;
    bool previousBlank = true;
    // Testing i + 1 leaves out the final zero and, unlike size() - 1, cannot wrap round on an
    // empty string. The text ab, two blanks, cd becomes ab, zero, cd, zero; with firstBox 3 the
    // starts recorded are 3 and 7.
    for (std::size_t i = 0; i + 1 < resultText.size(); ++i) {
        const char c = resultText[i];
        if (!IsBlank(c)) {
            if (recordWordStarts && previousBlank)
                wordStarts.push_back(static_cast<WORD>(static_cast<int>(i) + firstBox));
            split += c;
        } else if (!previousBlank) {
            split += '\0';
        }
        previousBlank = IsBlank(c);
    }
    split += '\0';
    resultText = std::move(split);
}

void CPenRecognizerClient::JoinResultWords() {
    std::string joined;
    // Turns the words ab and cd into the single word abcd; an empty resultText becomes a lone
    // zero.
    for (std::size_t i = 0; i + 1 < resultText.size(); ++i) {
        if (!IsBlank(resultText[i]))
            joined += resultText[i];
    }
    joined += '\0';
    resultText = std::move(joined);
}

int CPenRecognizerClient::RecognizeStrokeGesture(const CObList& strokes) {
    // Reset first, so that a stroke without a gesture does not keep the hot spot of an earlier
    // call.
    hotSpot = kNoHotSpot;
    if (strokes.IsEmpty())
        return 0;
    const CStroke* stroke = StrokeOf(strokes.GetHead());
    if (stroke == nullptr)
        return 0;
    const std::span<const POINT> entries = stroke->GetOffsets();
    const std::size_t n = static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [](POINT entry) { return !CStroke::IsGapMark(entry); }));
    // The 2 is for the separators written before the first point and after the last; n leaves out
    // gap marks just as the loop below does.
    std::optional<std::vector<BYTE>> pointBlock = AllocateBlock((n + 2) * kGesturePointBytes);
    std::optional<std::vector<BYTE>> keyBlock = AllocateBlock(kKeyPointBytes);
    std::optional<std::vector<BYTE>> rectBlock = AllocateBlock(kGestureRectBytes);
    if (!pointBlock || !keyBlock || !rectBlock)
        return 0;

    const LRect bounds = stroke->GetBounds();
    const LPoint corner = bounds.TopLeft();
    auto* points = reinterpret_cast<std::uint32_t*>(pointBlock->data());
    std::size_t k = 0;
    points[k++] = Gesture::kGestureSeparator;
    for (int i = 0; i < stroke->GetPointCount(); ++i) {
        if (CStroke::IsGapMark(entries[static_cast<std::size_t>(i)]))
            continue;
        // The points, and so the key points found among them, are measured from the corner of the
        // bounds; GestureHotSpot adds that corner back.
        const POINT relative = RelativePoint(stroke->GetPointAt(i), corner);
        points[k++] = Gesture::MakeGestureEntry(relative.x, relative.y);
    }
    points[k++] = Gesture::kGestureSeparator;

    auto* keys = reinterpret_cast<Gesture::GestureKeyPoint*>(keyBlock->data());
    std::int16_t keyCount = 0;
    const int code =
        Gesture::RecognizeGesture(points, static_cast<std::int32_t>(k), keys, &keyCount,
                                  reinterpret_cast<Gesture::GestureRect*>(rectBlock->data()));
    if (code != 0)
        resultText.clear();

    std::vector<KeyPoint> keyPoints;
    // Keeps the loop below inside the key block, whatever count comes back.
    const int kept = std::clamp<int>(keyCount, 0, Gesture::kGestureKeyPointRoom);
    for (int i = 0; i < kept; ++i)
        keyPoints.push_back({keys[i].x, keys[i].y, keys[i].type});
    if (code != 0)
        hotSpot = GestureHotSpot(code, keyPoints, bounds);
    // Both rect and resultCode are set for a code of 0 too, while the early returns above leave
    // them as they were.
    rect = bounds;
    resultCode = code;
    return code;
}

LPoint CPenRecognizerClient::GestureHotSpot(int code, std::span<const KeyPoint> keyPoints,
                                            const LRect& bounds) {
    if (code == Gesture::kGestureZigzag)
        return kNoHotSpot;
    const LPoint relative = RelativeHotSpot(code, keyPoints);
    // The centre stands in when the code has no point of its own or a key point is missing.
    // Halving each edge before adding avoids overflow but may lose a unit: edges 101 and 201 give
    // 50 + 100 = 150.
    if (relative == kNoHotSpot)
        return {bounds.left / 2 + bounds.right / 2, bounds.top / 2 + bounds.bottom / 2};
    return {Wrap32Add(relative.x, bounds.left), Wrap32Add(relative.y, bounds.top)};
}

namespace {

LPoint RelativeHotSpot(int code, std::span<const CPenRecognizerClient::KeyPoint> keyPoints) {
    // Takes the first key point of the type and leaves point untouched if there is none, so the
    // result has to be tested before point is used.
    auto find = [&](std::int16_t type, LPoint& point) {
        for (const CPenRecognizerClient::KeyPoint& key : keyPoints) {
            if (key.type == type) {
                point = LPoint{key.x, key.y};
                return true;
            }
        }
        return false;
    };
    LPoint start, end, vertex, crossing;
    switch (code) {
    case 2:
    case 3:
    case 4:
    case 14:
        return find(Gesture::kKeyCrossing, crossing) ? crossing : kNoHotSpot;
    case 5:
    case 7:
        return find(Gesture::kKeyVertex, vertex) ? vertex : kNoHotSpot;
    case 6:
        if (!find(Gesture::kKeyVertex, vertex) || !find(Gesture::kKeyStart, start))
            return kNoHotSpot;
        return {vertex.x / 2 + start.x / 2, vertex.y / 2 + start.y / 2};
    case 8:
    case 9: {
        if (!find(Gesture::kKeyVertex, vertex) || !find(Gesture::kKeyStart, start) ||
            !find(Gesture::kKeyEnd, end))
            return kNoHotSpot;
        // Single precision, so that every station comes to the same point.
        const float weight = 0.5f * 0.1f;
        const auto term = [weight](std::int32_t v) {
            return static_cast<std::int32_t>(weight * static_cast<float>(v));
        };
        return {term(vertex.x) + start.x / 4 + end.x / 4, term(vertex.y) + start.y / 4 + end.y / 4};
    }
    case 10:
    case 11:
    case 12:
    case 13:
        if (!find(Gesture::kKeyVertex, vertex) || !find(Gesture::kKeyStart, start) ||
            !find(Gesture::kKeyEnd, end))
            return kNoHotSpot;
        // The vertex weighs half and the two ends a quarter each: x values of 100, 20 and 60 give
        // 50 + 5 + 15 = 70.
        return {vertex.x / 2 + start.x / 4 + end.x / 4, vertex.y / 2 + start.y / 4 + end.y / 4};
    default:
        return kNoHotSpot;
    }
}

} // namespace
