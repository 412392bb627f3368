// The document's collector of freshly written ink: every stroke goes to the ink-grouping engine
// as it is finished, and the end of a batch turns the engine's words into word objects with
// their baselines and x-heights.
#pragma once

#include "document/WordGroupCluster.h"
#include "model/LRect.h"
#include "pen/inkgroup/WordGrouper.h"
#include "platform/WinTypes.h"

#include <cstdint>
#include <unordered_set>
#include <vector>

class CLogos;

// A batch begins with the first stroke added to an empty collector, which decides whether
// grouping is on, and ends with the final GroupWords. Every stroke of a batch ends in exactly
// one word or stays collected (only when no engine or no word could be made).
//
// Engine stroke numbers name the strokes fed to the engine's current series, in feeding order;
// a stroke that was not fed (no points, or refused) shifts nothing, and a stroke already in a
// word is never added again. The words of a line are built when the engine closes the line,
// and kept for the final call. When the engine refuses a stroke, its series is closed: the
// finished words of its table are taken at once, and the strokes in no word yet are fed to a
// new series. A series that holds the engine's 250 strokes is finished the same way before the
// next stroke.
class CFreshStrokeCollector final : public CWordGroupCluster {
public:
    // lineSpacing points at the document's line spacing, which is read at every reset and
    // engine creation and must outlive the collector; null or a spacing of 0 or less gives the
    // engine its default character size.
    explicit CFreshStrokeCollector(const std::int16_t* lineSpacing);
    // Frees the engine and the words kept for the final call; the cluster deletes the strokes.
    ~CFreshStrokeCollector() override;
    CFreshStrokeCollector(const CFreshStrokeCollector&) = delete;
    CFreshStrokeCollector& operator=(const CFreshStrokeCollector&) = delete;

    // Destroys the strokes still collected and the words kept (a reset in mid-batch gives the
    // ink up), then the cluster's and the grouping's reset.
    void Reset() override;

    using CWordGroupCluster::AddStroke;
    std::int16_t AddStroke(const CStroke& stroke, std::int32_t originX, std::int32_t originY,
                           BOOL plain) override;
    // Null unless final. With the final flag: the words of the batch in the engine's order, the
    // strokes the engine put in no word as one more word, and the collector reset; with
    // grouping off one word of every stroke. Null, changing nothing, when the batch is empty,
    // when no engine could be made (the strokes wait for a later call) or when the result list
    // cannot be made. A word that cannot be made takes no strokes.
    CRectObList* GroupWords(std::int16_t final, std::int32_t originX,
                            std::int32_t originY) override;
    // Sets a CLogos's baseline offset, saved baseline and x-height from the estimate over its
    // strokes' points; a word without points, or whose estimate fails, keeps its metrics.
    void EstimateWordBaseline(CCluster& word, std::int32_t originX, std::int32_t originY) override;

    // The stroke's points as the engine takes them: each (x, y) the low 16 bits of the point
    // minus those of origin, gap marks left out, then the pen-up mark (0, -1). Answers the
    // count with the mark; 0, with buffer empty, for a null stroke, a stroke of more than
    // 32,766 points or when the buffer cannot be allocated.
    static std::int16_t StrokeToPoints(const CStroke* stroke, std::vector<BYTE>& buffer,
                                       LPoint origin);

    // For tests and benchmarks.
    const InkGrouping::WordGrouper* GetEngine() const { return m_engine; }
    std::int16_t IsGroupingOn() const { return m_groupingOn; }
    std::int16_t GetCharacterSize() const { return m_characterSize; }
    int GetKeptWordCount() const { return static_cast<int>(m_keptWords.size()); }

protected:
    void ResetGrouping() override;

private:
    // The engine created, or reset, for the document's character size; null when it failed.
    void CreateEngine();
    // Feeds one collected stroke; handles a full series and a refusal.
    void Feed(CStroke* stroke);
    // Feeds stroke to the current series: false when the engine refused it. A stroke without
    // points, or whose first point lies above the origin, is not fed and answers true.
    bool FeedOnce(CStroke* stroke);
    // A new series (the engine created or reset) fed with every collected stroke that is in
    // no word yet and was not given up; a refusal gives that stroke up, and a refusal or a full
    // series takes the words and starts again.
    void FeedCollected();
    // Takes the finished words of the series into the kept words; finish: finishes the series
    // first, and gives up the strokes it put in no word.
    void TakeSeriesWords(bool finish);
    // Builds every finished word of the engine's table not built yet, in table order, into
    // words; its strokes leave the collector and the series. A word that gets no stroke is
    // destroyed.
    void TakeTableWords(std::vector<CLogos*>& words, LPoint origin);
    // Removes strokes from the collector, a width of 0 becoming 1.
    void ReleaseTaken(const std::unordered_set<const CStroke*>& taken);
    void DestroyKeptWords();

    InkGrouping::WordGrouper* m_engine = nullptr;
    std::int16_t m_groupingOn = 0;
    std::int16_t m_characterSize = 0;
    const std::int16_t* m_lineSpacing;
    LPoint m_origin;                  // of the last stroke added, for feeding again
    std::vector<CStroke*> m_series;   // the strokes of the engine's series, by stroke number
    std::vector<CLogos*> m_keptWords; // taken before the final call, owned
    std::unordered_set<const CStroke*> m_refused; // given up: for the leftover word
};
