// One clearly printed five-letter word through the whole recognition chain (client, pen
// extension, the 16-bit recognizer's side, libbrevot.so, the Tesseract engine), against
// Tesseract alone on the same image; and the first open, which starts Tesseract.
#include "model/Stroke.h"
#include "pen/PenRecognizerClient.h"
#include "platform/mirqual/MirqualRecognizer.h"
#include "platform/ostrel/TraceImage.h"
#include "tests/support/PrintInk.h"
#include "tests/support/RecognitionWindow.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <tesseract/baseapi.h>

namespace {

const char kWord[] = "hello";

std::vector<PrintInk::Stroke> WordInk() {
    return PrintInk::Write(kWord, {1000, 2000}, 250);
}

void BM_RecognizeWordThroughTheChain(benchmark::State& state) {
    CMirqualRecognizer recognizer(BREVOT_LIBRARY_PATH);
    InstallPenExtension(&recognizer);
    CPenRecognizerClient client;
    CRecognitionWindow window(client);
    CObList strokes;
    std::vector<std::unique_ptr<CStroke>> owner;
    PrintInk::AddToList(WordInk(), strokes, owner);
    client.RecognizeStrokes(window.GetSafeHwnd(), strokes, FALSE, nullptr); // opens
    for (auto _ : state) {
        client.RecognizeStrokes(window.GetSafeHwnd(), strokes, FALSE, nullptr);
        benchmark::DoNotOptimize(client.resultText);
    }
    if (client.resultText != std::string(kWord) + '\0')
        state.SkipWithError("the word was not read");
    RemovePenExtension();
}
BENCHMARK(BM_RecognizeWordThroughTheChain)->Unit(benchmark::kMillisecond);

// The image the engine draws for the word: its points as the recognizer's side hands them over.
TraceImage WordImage() {
    std::vector<RecPoint> points{{0, kStrokeEndY}};
    const std::vector<PrintInk::Stroke> ink = WordInk();
    for (const PrintInk::Stroke& stroke : ink) {
        for (const LPoint& p : stroke)
            points.push_back(
                {static_cast<std::int16_t>(p.x - 1000), static_cast<std::int16_t>(p.y - 2000)});
        points.push_back({0, kStrokeEndY});
    }
    return DrawTraceImage(points.data(), static_cast<int>(points.size()));
}

void BM_TesseractAloneOnTheWordsImage(benchmark::State& state) {
    tesseract::TessBaseAPI api;
    const std::vector<std::string> names = {"debug_file"};
    const std::vector<std::string> values = {"/dev/null"};
    if (api.Init(nullptr, "eng", tesseract::OEM_DEFAULT, nullptr, 0, &names, &values, false) != 0) {
        state.SkipWithError("no English data");
        return;
    }
    const TraceImage image = WordImage();
    for (auto _ : state) {
        api.SetPageSegMode(tesseract::PSM_SINGLE_WORD);
        api.SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
        api.SetSourceResolution(kTraceImageResolution);
        char* text = api.GetUTF8Text();
        benchmark::DoNotOptimize(text);
        delete[] text;
        api.Clear();
    }
    api.End();
}
BENCHMARK(BM_TesseractAloneOnTheWordsImage)->Unit(benchmark::kMillisecond);

// Loading the bridge and opening the recognizer (Tesseract's start), then closing and unloading.
void BM_FirstOpenAndClose(benchmark::State& state) {
    for (auto _ : state) {
        CMirqualRecognizer recognizer(BREVOT_LIBRARY_PATH);
        std::vector<RecognizerReading> readings;
        recognizer.ReadWord({}, readings); // no ink: only the open
        if (!recognizer.IsOpen())
            state.SkipWithError("the recognizer did not open");
    }
}
BENCHMARK(BM_FirstOpenAndClose)->Unit(benchmark::kMillisecond);

} // namespace
