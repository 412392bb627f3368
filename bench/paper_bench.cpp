// Microseconds per paper drawing of a page area that shows two pages, on the recording surface.
#include "document/VornDoc.h"
#include "model/CoordMapper.h"
#include "platform/RecordingDC.h"
#include "platform/SolidSchemeBrushes.h"

#include <benchmark/benchmark.h>

namespace {

void BM_DrawPaperTwoPages(benchmark::State& state) {
    CSolidSchemeBrushes brushes;
    ScopedSchemeBrushes scope(brushes);
    CVornDoc document;
    document.m_bAutoDelete = FALSE;
    document.m_tool = ToolPen;
    const RECT device{0, 0, 400, 1035};
    const LRect logical{0, 5500, 8500, 27500}; // the lower half of page 1 to the top of page 3
    CCoordMapper mapper(&device, &logical);
    mapper.Recalc(FALSE);
    CRecordingDC dc;
    for (auto _ : state) {
        document.DrawPaper(dc, mapper, nullptr);
        benchmark::DoNotOptimize(dc.Calls().data());
        dc.Clear();
    }
}
BENCHMARK(BM_DrawPaperTwoPages)->Unit(benchmark::kMicrosecond);

} // namespace
