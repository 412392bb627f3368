// The whole recognition chain: the client, the pen extension's stand-in, the 16-bit recognizer's
// side, libbrevot.so through the thunk and the Tesseract engine, on printed handwriting.
#include "model/Stroke.h"
#include "pen/PenRecognizerClient.h"
#include "platform/Diagnostics.h"
#include "platform/mirqual/MirqualRecognizer.h"
#include "platform/ostrel/OstrelInterface.h"
#include "tests/support/PrintInk.h"
#include "tests/support/RecognitionWindow.h"
#include "tests/support/TempDir.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>

namespace {

using namespace std::string_literals;

// Drives printed ink through the real library and engine and checks the text that comes back,
// first in good runs and then with one link of the chain broken at a time. Load builds the
// recognizer, client and window, Recognize turns ink into strokes and returns the client's
// resultText, and Unload takes everything down and hands back what the bridge printed about its
// blocks. TearDown expects that report to be empty, so a test fails on it even if its text was
// right. Load has to come before Recognize.
class RecognitionChainTest : public ::testing::Test {
protected:
    void TearDown() override { EXPECT_EQ(Unload(), ""); }

    void Load(const std::string& library = BREVOT_LIBRARY_PATH) {
        recognizer = std::make_unique<CMirqualRecognizer>(library);
        InstallPenExtension(recognizer.get());
        client = std::make_unique<CPenRecognizerClient>();
        window = std::make_unique<CRecognitionWindow>(*client);
    }
    // Closes the recognizer and unloads the bridge; answers what the bridge reported about its
    // blocks then.
    std::string Unload() {
        // Takes things down in the reverse order of Load: the window was built on the client, and
        // the extension was given a raw pointer to the recognizer, so the recognizer goes last.
        // Resetting empty pointers does nothing, which lets TearDown run after a test that has
        // already unloaded.
        window.reset();
        client.reset();
        RemovePenExtension();
        ::testing::internal::CaptureStderr();
        // Has to happen while stderr is captured, since the report is printed as the recognizer
        // goes away.
        recognizer.reset();
        const std::string output = ::testing::internal::GetCapturedStderr();
        const std::size_t report = output.find("QueryBlocks");
        return report == std::string::npos ? "" : output.substr(report);
    }

    std::string Recognize(const std::vector<PrintInk::Stroke>& ink,
                          const WritingGuide* guide = nullptr) {
        CObList strokes;
        std::vector<std::unique_ptr<CStroke>> owner;
        PrintInk::AddToList(ink, strokes, owner);
        client->RecognizeStrokes(window->GetSafeHwnd(), strokes, FALSE, guide);
        return client->resultText;
    }

    std::unique_ptr<CMirqualRecognizer> recognizer;
    std::unique_ptr<CPenRecognizerClient> client;
    std::unique_ptr<CRecognitionWindow> window;
};

TEST_F(RecognitionChainTest, ClearlyPrintedWordsComeBackAsTheirText) {
    Load();
    for (const char* word :
         {"hello", "ink",   "write", "note",  "paper", "pen",   "test",  "world",  "quick",
          "brown", "fox",   "jumps", "over",  "lazy",  "dog",   "table", "chair",  "house",
          "river", "small", "green", "black", "white", "seven", "eight", "bridge", "window"}) {
        SCOPED_TRACE(word);
        // A word ends in a null character in the result, so "hello" is expected as six characters.
        EXPECT_EQ(Recognize(PrintInk::Write(word, {1000, 2000}, 250)), std::string(word) + '\0');
        EXPECT_FALSE(client->NoRecognizerFound());
    }
    EXPECT_TRUE(recognizer->IsOpen());
}

TEST_F(RecognitionChainTest, InkAboveTheOriginAndFarAwayReadsTheSame) {
    Load();
    // An x of -70000 lies outside the signed 16-bit range. The s suffix keeps the null in the
    // expected string.
    EXPECT_EQ(Recognize(PrintInk::Write("note", {-70000, -3000}, 250)), "note\0"s);
}

TEST_F(RecognitionChainTest, BoxedCharactersWithAnEmptyBoxBetween) {
    Load();
    // Origin 1000, 3000 and pitch 400 are the numbers that also place the ink below: box 3 begins
    // at x 2200 and its letter at 2320, 3100.
    WritingGuide guide{1000, 3000, 400, 500, 0, 420, 6, 1, 0};
    std::vector<PrintInk::Stroke> ink;
    const char text[] = "h#bE";
    for (int box = 0; box < 4; ++box) {
        if (text[box] == '#')
            continue;
        const auto strokes =
            PrintInk::Write(std::string(1, text[box]), {1000 + box * 400 + 120, 3000 + 100}, 300);
        ink.insert(ink.end(), strokes.begin(), strokes.end());
    }
    window->recordWordStarts = TRUE;
    // The box skipped at '#' splits the result into two words. The second starts at index 2, after
    // "h" and its null.
    EXPECT_EQ(Recognize(ink, &guide), "h\0bE\0"s);
    EXPECT_EQ(client->wordStarts, (std::vector<WORD>{0, 2}));
}

// Sets an environment variable while it lives.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) {
        // Copied into a string before setenv, because the pointer from getenv may not survive the
        // change.
        if (const char* old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnvironment() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

TEST_F(RecognitionChainTest, EveryFailureReadsNothingAndLosesNothing) {
    enum Fault { missingLibrary, refusedRegistration, missingData, noEngine, scribble };
    struct Case {
        const char* name;
        Fault fault;
        bool noRecognizer;
    };
    const Case cases[] = {
        {"BridgeNotFound", missingLibrary, true},
        {"RegistrationRefused", refusedRegistration, true},
        {"EnglishDataMissing", missingData, true},
        {"NoEngineInstalled", noEngine, true},
        {"ScribbleReadsAsNothing", scribble, false},
    };
    TempDir emptyData;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.fault == missingLibrary ? emptyData.Path().string() + "/libbrevot.so"
                                       : std::string(BREVOT_LIBRARY_PATH));
        // The switch is static and outlasts the recognizer, so it is cleared again before the next
        // case. Setting it after Load relies on the constructor not having registered yet.
        CMirqualRecognizer::RefuseRegistration(c.fault == refusedRegistration);
        std::optional<ScopedEnvironment> data;
        if (c.fault == missingData)
            data.emplace("TESSDATA_PREFIX", emptyData.Path().string());
        COstrelEngine* engine = c.fault == noEngine ? InstallOstrelEngine(nullptr) : nullptr;

        std::vector<PrintInk::Stroke> ink = PrintInk::Write("hello", {1000, 2000}, 250);
        if (c.fault == scribble) {
            ink.clear();
            // A disc scribbled full, which Tesseract reads as nothing.
            PrintInk::Stroke disc;
            // The radius swings between -150 and 150 while the angle advances by 0.37 radians, so
            // the 400 points criss-cross a disc around 1150, 2150.
            for (int i = 0; i < 400; ++i) {
                const double r = 150 * std::sin(i * 0.05);
                disc.push_back({1150 + static_cast<int>(r * std::cos(i * 0.37)),
                                2150 + static_cast<int>(r * std::sin(i * 0.37))});
            }
            ink.push_back(disc);
        }
        CDiagnosticCapture capture;
        // The second attempt meets the same fault and must give the same answer, yet the trace
        // count below allows one line for both together.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const std::string text = Recognize(ink);
            EXPECT_EQ(text, c.noRecognizer ? ""s : "\0"s);
            EXPECT_EQ(client->NoRecognizerFound(), c.noRecognizer);
        }
        const std::string traces = capture.TraceText();
        EXPECT_EQ(std::count(traces.begin(), traces.end(), '\n'), c.noRecognizer ? 1 : 0) << traces;
        EXPECT_EQ(LivePenDataCount(), 0);

        if (c.fault == noEngine)
            InstallOstrelEngine(engine);
        CMirqualRecognizer::RefuseRegistration(false);
        EXPECT_EQ(Unload(), "");
    }
}

TEST_F(RecognitionChainTest, AWordLongerThanTheBridgesTraceReadsAsNothing) {
    Load();
    PrintInk::Stroke ink;
    // One stroke of 54 rows: x runs from 1000 to 1299, and y grows by 7 after every 300 points, up
    // to 2371.
    for (int i = 0; i < 16000; ++i)
        ink.push_back({1000 + i % 300, 2000 + (i / 300) * 7});
    EXPECT_EQ(Recognize({ink}), "\0"s);
    EXPECT_FALSE(client->NoRecognizerFound());
    // The recognizer stays usable.
    EXPECT_EQ(Recognize(PrintInk::Write("pen", {1000, 2000}, 250)), "pen\0"s);
}

} // namespace
