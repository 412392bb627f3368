/*
 * Groups ink into words while it is still being written. AddStroke copies a stroke into the list
 * and feeds it to the engine; m_series maps the engine's stroke numbers back to the collected
 * strokes, and a slot turns null once its stroke is in a word. TakeTableWords moves finished words
 * out of the engine's table, and GroupWords hands them over at the end of the batch. Whenever the
 * engine is created or reset, m_series must be emptied with it, or the numbers would name the
 * wrong strokes.
 */
#include "pen/FreshStrokeCollector.h"

#include "model/Logos.h"
#include "model/MulDiv32.h"
#include "model/ObjectLifetime.h"
#include "model/Stroke.h"
#include "model/UndoJournal.h"
#include "platform/Memory.h"
#include "platform/WrapArith.h"

#include <algorithm>

using namespace InkGrouping;

namespace {

// Points of one stroke that the engine's 16-bit count can hold, the pen-up mark aside.
constexpr std::size_t kMaxStrokePoints = 32766;

CLogos* NewWordLike(const CLogos& prototype) {
    return static_cast<CLogos*>(CreateObjectLike(&prototype));
}

} // namespace

CFreshStrokeCollector::CFreshStrokeCollector(const std::int16_t* lineSpacing)
    : m_lineSpacing(lineSpacing) {
    Reset();
}

CFreshStrokeCollector::~CFreshStrokeCollector() {
    DestroyWordGrouper(m_engine);
    m_engine = nullptr;
    DestroyKeptWords();
}

void CFreshStrokeCollector::Reset() {
    // Each stroke leaves the list before it is deleted, so the list does not hold a pointer to a
    // destroyed stroke.
    while (GetCount() > 0)
        DeleteWithUndo(JournalRemoveHead(*this));
    DestroyKeptWords();
    CWordGroupCluster::Reset();
}

void CFreshStrokeCollector::ResetGrouping() {
    CreateEngine();
    m_series.clear();
    m_refused.clear();
}

void CFreshStrokeCollector::DestroyKeptWords() {
    for (CLogos* word : m_keptWords)
        DeleteWithUndo(word);
    m_keptWords.clear();
}

// The character size is two thirds of the line spacing: 30 gives 20. The current engine is passed
// in and replaced by the answer, which may be null, so callers test m_engine afterwards. The
// series is left alone here and has to be cleared by the caller.
void CFreshStrokeCollector::CreateEngine() {
    const std::int16_t spacing = m_lineSpacing ? *m_lineSpacing : 0;
    m_characterSize = spacing > 0 ? static_cast<std::int16_t>(MulDiv32(spacing, 2, 3)) : 0;
    m_engine = CreateWordGrouper(m_engine, spacing > 0 ? &m_characterSize : nullptr);
}

// --- Strokes -----------------------------------------------------------------------------------

std::int16_t CFreshStrokeCollector::StrokeToPoints(const CStroke* stroke, std::vector<BYTE>& buffer,
                                                   LPoint origin) {
    buffer.clear();
    if (!stroke)
        return 0;
    const std::span<const POINT> entries = stroke->GetOffsets();
    const auto points = static_cast<std::size_t>(std::count_if(
        entries.begin(), entries.end(), [](POINT entry) { return !CStroke::IsGapMark(entry); }));
    // With the pen-up mark the largest count is 32,767, the most the 16-bit answer can hold.
    if (points > kMaxStrokePoints)
        return 0;
    std::optional<std::vector<BYTE>> block = AllocateBlock((points + 1) * sizeof(InkPoint));
    if (!block)
        return 0;
    auto* out = reinterpret_cast<InkPoint*>(block->data());
    const std::int16_t originX = Wrap16(origin.x);
    const std::int16_t originY = Wrap16(origin.y);
    std::size_t k = 0;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (CStroke::IsGapMark(entries[i]))
            continue;
        // Both coordinates wrap before the subtraction, so a large origin does no harm while the
        // distance itself fits 16 bits: origin 70000 becomes 4464, point 70010 becomes 4474, and
        // the result is 10.
        const LPoint point = stroke->OffsetToPoint(entries[i]);
        out[k++] = {Wrap16Sub(Wrap16(point.x), originX), Wrap16Sub(Wrap16(point.y), originY)};
    }
    out[k++] = {0, -1};
    buffer = std::move(*block);
    return static_cast<std::int16_t>(k);
}

std::int16_t CFreshStrokeCollector::AddStroke(const CStroke& stroke, std::int32_t originX,
                                              std::int32_t originY, BOOL plain) {
    // Only the first stroke of a batch decides about grouping; plain is ignored for later ones.
    // Kept words count as part of the batch, because the list can be empty while they wait.
    if (GetCount() == 0 && m_keptWords.empty())
        m_groupingOn = plain ? 0 : 1;
    m_origin = LPoint{originX, originY};
    const std::int16_t added = AddStrokeCopy(stroke);
    if (!added || !m_groupingOn)
        return added;
    // The engine is fed the collector's copy at the tail, not the caller's stroke, since m_series
    // and the words hold pointers to collected strokes.
    Feed(static_cast<CStroke*>(GetTail()));
    // Words whose lines are closed are built now, so that the end of the batch only finishes
    // its last line; they are handed out with the final call.
    if (m_engine && (WordGrouperGroup(m_engine, 0) & 0xFFFF) != 0)
        TakeTableWords(m_keptWords, m_origin);
    return added;
}

bool CFreshStrokeCollector::FeedOnce(CStroke* stroke) {
    std::vector<BYTE> buffer;
    const std::int16_t count = StrokeToPoints(stroke, buffer, m_origin);
    // A count of 1 is the pen-up mark alone, and 0 is a failed conversion.
    if (count < 2)
        return true; // nothing to group: it waits for the leftover word
    const auto* points = reinterpret_cast<const InkPoint*>(buffer.data());
    if (points[0].y < 0)
        return true; // above the origin: the engine would take it for a pen-up mark
    if (WordGrouperAddStroke(m_engine, points, count) == 0)
        return false;
    // Recorded only after the engine accepted the stroke, so that the index in m_series equals the
    // engine's stroke number.
    m_series.push_back(stroke);
    return true;
}

void CFreshStrokeCollector::Feed(CStroke* stroke) {
    if (!m_engine) {
        // A reset failed: the new engine gets every stroke of the batch.
        FeedCollected();
        return;
    }
    // The new stroke is already in the collector, so FeedCollected picks it up for the next
    // series.
    if (m_series.size() >= static_cast<std::size_t>(kMaxStrokes)) {
        TakeSeriesWords(true);
        FeedCollected();
        return;
    }
    // The series is not finished here: its strokes without a word are not given up but go into the
    // new series, together with the refused one, which gets a second try.
    if (!FeedOnce(stroke)) {
        TakeSeriesWords(false);
        FeedCollected();
    }
}

void CFreshStrokeCollector::FeedCollected() {
    for (;;) {
        CreateEngine();
        m_series.clear();
        if (!m_engine)
            return;
        bool full = false;
        bool refused = false;
        // The loop is left before any words are taken, because TakeSeriesWords removes strokes
        // from the list being walked. The next round walks it afresh from the head.
        for (CObject* child : *this) {
            auto* stroke = static_cast<CStroke*>(child);
            if (m_refused.contains(stroke))
                continue;
            if (m_series.size() >= static_cast<std::size_t>(kMaxStrokes)) {
                full = true;
                break;
            }
            if (!FeedOnce(stroke)) {
                m_refused.insert(stroke); // refused a second time
                refused = true;
                break;
            }
        }
        if (!full && !refused)
            return;
        // Every round takes a full series or gives a stroke up, so the loop ends.
        TakeSeriesWords(full);
    }
}

// Without finish, strokes in no word stay eligible for the next series. With finish they join
// m_refused, which FeedCollected skips.
void CFreshStrokeCollector::TakeSeriesWords(bool finish) {
    if (finish)
        WordGrouperGroup(m_engine, 1);
    TakeTableWords(m_keptWords, m_origin);
    if (!finish)
        return;
    // A finished series has grouped all it will: what it left goes to the leftover word.
    for (CStroke* stroke : m_series)
        if (stroke)
            m_refused.insert(stroke);
}

// --- Words -------------------------------------------------------------------------------------

void CFreshStrokeCollector::TakeTableWords(std::vector<CLogos*>& words, LPoint origin) {
    std::unordered_set<const CStroke*> taken;
    const WordTableEntry* table =
        m_engine && m_engine->output ? m_engine->output->wordTable : nullptr;
    if (!table)
        return;
    const CLogos prototype;
    // The table ends at the first word number 0, or at the last slot before kMaxWords. Words taken
    // by an earlier call are still listed, so their state is checked.
    for (int i = 0; i < kMaxWords - 1 && table[i].wordNumber != 0; ++i) {
        if (m_engine->wordStates[i] == kWordTaken)
            continue; // built already
        std::uint32_t iterator = WordGrouperTakeWord(m_engine, i);
        if ((iterator & 0xFFFF) == 0)
            continue;
        CLogos* word = NewWordLike(prototype);
        if (!word)
            continue; // its strokes stay collected
        while ((iterator & 0xFFFF) != 0) {
            // The call advances the iterator, whose low 16 bits become 0 at the end; skipping a
            // number that is out of range therefore does not stall the loop.
            const std::int16_t number = WordGrouperNextStroke(m_engine, &iterator);
            if (number < 0 || static_cast<std::size_t>(number) >= m_series.size())
                continue;
            // A reference to the slot, so that clearing it below marks the stroke as used in
            // m_series itself.
            CStroke*& stroke = m_series[static_cast<std::size_t>(number)];
            if (!stroke)
                continue; // in a word already
            taken.insert(stroke);
            word->AddStroke(stroke);
            stroke = nullptr;
        }
        if (word->GetCount() == 0) {
            DeleteWithUndo(word); // an entry without strokes would be an invisible word
            continue;
        }
        EstimateWordBaseline(*word, origin.x, origin.y);
        words.push_back(word);
    }
    // Until this point the strokes are in both their word and the collector. They must leave the
    // collector before a Reset, which would delete them under the word.
    ReleaseTaken(taken);
}

void CFreshStrokeCollector::ReleaseTaken(const std::unordered_set<const CStroke*>& taken) {
    if (taken.empty())
        return;
    for (POSITION position = GetHeadPosition(); position;) {
        // GetNext moves position on first, so removing the entry at current does not disturb the
        // walk.
        const POSITION current = position;
        auto* stroke = static_cast<CStroke*>(GetNext(position));
        if (!taken.contains(stroke))
            continue;
        if (stroke->GetPenWidth() == 0)
            stroke->SetPenWidth(1);
        // The stroke now belongs to a word; a pointer left in m_refused could later match a
        // different stroke at the same address.
        m_refused.erase(stroke);
        JournalRemoveAt(current, *this);
    }
}

CRectObList* CFreshStrokeCollector::GroupWords(std::int16_t final, std::int32_t originX,
                                               std::int32_t originY) {
    if (!final || (GetCount() == 0 && m_keptWords.empty()))
        return nullptr;
    if (m_groupingOn && !m_engine && m_keptWords.empty())
        return nullptr; // no engine could be made: the strokes wait for a later call
    auto* result = static_cast<CRectObList*>(SafeCreateObject(RUNTIME_CLASS(CRectObList)));
    if (!result)
        return nullptr;
    const CLogos prototype;

    if (!m_groupingOn) {
        CLogos* word = NewWordLike(prototype);
        if (!word) {
            DeleteWithUndo(result);
            return nullptr;
        }
        word->AdoptContents(*this);
        // Empties the list without deleting the strokes, so that the Reset below finds none to
        // destroy.
        JournalRemoveAll(*this); // the strokes are the word's now
        JournalAddTail(word, *result);
        Reset();
        return result;
    }

    // Kept words were built earlier in the batch, so they go ahead of those still in the table.
    for (CLogos* word : m_keptWords)
        JournalAddTail(word, *result);
    // The result list holds the words now; left here, they would be destroyed by the next Reset.
    m_keptWords.clear();
    // Without an engine only the kept words are handed out, and the collected strokes stay.
    if (m_engine) {
        WordGrouperGroup(m_engine, 1);
        std::vector<CLogos*> words;
        TakeTableWords(words, LPoint{originX, originY});
        for (CLogos* word : words)
            JournalAddTail(word, *result);
        // Whatever is still collected had no word: strokes not fed, given up, or left over by the
        // engine. If the leftover word cannot be made, they stay in the list.
        if (GetCount() > 0) {
            if (CLogos* leftover = NewWordLike(prototype)) {
                while (GetCount() > 0)
                    leftover->AddStroke(static_cast<CStroke*>(JournalRemoveHead(*this)));
                JournalAddTail(leftover, *result);
            }
        }
        CreateEngine();
        m_series.clear();
        m_refused.clear();
    }
    // Reset destroys collected strokes, so it is skipped while some are still waiting.
    if (GetCount() == 0)
        Reset();
    return result;
}

// Gathers the points of all the word's strokes into one buffer for a single estimate, then turns
// the baseline from origin-relative into an offset below the word's top. With originY 1000, a
// baseline of 40 and a top of 980, the offset is 60.
void CFreshStrokeCollector::EstimateWordBaseline(CCluster& word, std::int32_t originX,
                                                 std::int32_t originY) {
    auto* logos = dynamic_cast<CLogos*>(&word);
    if (!logos)
        return;
    const LPoint origin{originX, originY};
    WordPoints* buffer = nullptr;
    std::vector<BYTE> points;
    for (CObject* child : word) {
        const std::int16_t count =
            StrokeToPoints(dynamic_cast<const CStroke*>(child), points, origin);
        if (count < 2)
            continue;
        // On a null answer the previous buffer is kept, so the estimate goes on without this
        // stroke.
        if (WordPoints* grown =
                AppendWordPoints(buffer, reinterpret_cast<const InkPoint*>(points.data()), count))
            buffer = grown;
    }
    if (!buffer)
        return;
    std::int16_t baseline = 0;
    std::int16_t coreHeight = 0;
    const bool estimated = EstimateBaseline(WordPointsData(buffer), WordPointsCount(buffer),
                                            &baseline, &coreHeight) != 0 &&
                           coreHeight > 0;
    FreeWordPoints(buffer);
    if (!estimated)
        return; // a failed estimate answers 0 and 0, which is no baseline
    // The points are relative to the origin modulo 2^16: the difference is right for any
    // origin.
    const std::int16_t offset =
        Wrap16Sub(Wrap16Add(Wrap16(originY), baseline), Wrap16(word.GetBoundsRect().top));
    logos->SetBaseLineOffset(offset);
    logos->SetInkBaseLine(offset);
    logos->SetXHeight(coreHeight);
}
