/*
 * Recognizes handwriting by drawing the trace as an image and having Tesseract read it.
 * InitRecognition starts a worker with its own thread on the first open and counts the open
 * recognizers; CloseRecognition ends the worker when the count returns to zero. RecSubTrace draws
 * on the caller's thread, hands the image to the worker, waits, and turns the UTF-8 result into
 * one Windows-1252 answer. A non-null m_worker means that Tesseract has started, and that is what
 * RecSubTrace relies on.
 */
#include "platform/ostrel/TesseractEngine.h"

#include "platform/ostrel/TraceImage.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <exception>
#include <functional>
#include <mutex>
#include <string>
#include <tesseract/baseapi.h>
#include <thread>
#include <vector>

namespace {

// Serves both as the one recognizer name InitRecognition accepts and as the language Tesseract
// loads.
constexpr const char kRecognizerName[] = "eng";

// The Windows-1252 codes 0x80 to 0x9F by their Unicode code points; 0 where the code is unused.
constexpr char32_t kHighCodes[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Codes that match Unicode pass through and the rest are searched in the table: the euro sign,
// U+20AC, sits at index 0 and gives 0x80. Control characters give -1, which also removes the line
// ends Tesseract puts after its text.
int Windows1252Of(char32_t c) {
    if ((c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF))
        return static_cast<int>(c);
    for (int i = 0; i < 32; ++i)
        if (kHighCodes[i] != 0 && kHighCodes[i] == c)
            return 0x80 + i;
    return -1;
}

// The pointer is written even on failure, so a failed buffer is null and a later release skips it.
template <typename T>
bool Allocate(T*& buffer, std::uint32_t size) {
    buffer = static_cast<T*>(OstrelAllocateBuffer(size));
    return buffer != nullptr;
}

void Trace(const char* text) {
    std::fputs(text, stderr);
}

} // namespace

std::string Utf8ToWindows1252(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length: 110 for two bytes, 1110 for three, 11110 for
        // four. A stray continuation byte gives 0 and is skipped, as is a lead byte whose sequence
        // would run past the end.
        const int length = lead < 0x80         ? 1
                           : (lead >> 5) == 6  ? 2
                           : (lead >> 4) == 14 ? 3
                           : (lead >> 3) == 30 ? 4
                                               : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            ++i;
            continue;
        }
        // The shift keeps the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. For C3 A9 that is 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool broken = false;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            broken = broken || (next & 0xC0) != 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // After a broken sequence the scan moves one byte, not the whole length, so a valid
        // character beginning inside it is still found.
        i += broken ? 1 : static_cast<std::size_t>(length);
        if (broken)
            continue;
        if (const int code = Windows1252Of(c); code >= 0)
            out += static_cast<char>(code);
    }
    return out;
}

// Tesseract and the thread all its calls run on. Tesseract needs far more stack than the
// bridge's private stack of 65,520 bytes.
class CTesseractEngine::Worker {
public:
    Worker() : m_thread([this] { Loop(); }) {}
    // Tesseract is ended on the worker thread like its other calls, so this must come before the
    // stop flag. The flag is set under the mutex so that the loop cannot miss it between its check
    // and its wait; join then returns once Loop has left.
    ~Worker() {
        Run([this] {
            if (m_api)
                m_api->End();
            m_api.reset();
        });
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    Worker(const Worker&) = delete;
    Worker& operator=(const Worker&) = delete;

    // Runs task on the worker and waits for it.
    void Run(std::function<void()> task) {
        // There is a single task slot, so calls must come one at a time. Loop holds the mutex
        // while a task runs, so a task must not call Run itself. Because Run waits for the slot to
        // empty, tasks may capture the caller's locals by reference.
        std::unique_lock lock(m_mutex);
        m_task = std::move(task);
        m_wake.notify_all();
        m_done.wait(lock, [this] { return !m_task; });
    }

    // Starts Tesseract for English, quietly; false when it cannot.
    bool StartTesseract() {
        bool started = false;
        Run([&] {
            auto api = std::make_unique<tesseract::TessBaseAPI>();
            const std::vector<std::string> names = {"debug_file"};
            const std::vector<std::string> values = {"/dev/null"};
            // Init answers 0 on success. The null path leaves Tesseract to its default data
            // location, and debug_file sends its messages to /dev/null. Only an initialized api is
            // kept in m_api.
            if (api->Init(nullptr, kRecognizerName, tesseract::OEM_DEFAULT, nullptr, 0, &names,
                          &values, false) == 0) {
                m_api = std::move(api);
                started = true;
            } else {
                api->End();
            }
        });
        return started;
    }

    // The UTF-8 text of the image and Tesseract's mean confidence.
    std::string Read(const TraceImage& image, bool oneCharacter, int& confidence) {
        std::string text;
        Run([&] {
            m_api->SetPageSegMode(oneCharacter ? tesseract::PSM_SINGLE_CHAR
                                               : tesseract::PSM_SINGLE_WORD);
            // One byte per pixel and rows without padding, so the row stride equals the width.
            m_api->SetImage(image.pixels.data(), image.width, image.height, 1, image.width);
            m_api->SetSourceResolution(kTraceImageResolution);
            if (char* utf8 = m_api->GetUTF8Text()) {
                text = utf8;
                // GetUTF8Text hands over an array that the caller must delete.
                delete[] utf8;
            }
            // The confidence has to be fetched before Clear, which drops the results but keeps the
            // language data loaded for the next trace.
            confidence = m_api->MeanTextConf();
            m_api->Clear();
        });
        return text;
    }

private:
    void Loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            // A waiting task is taken before the stop flag is considered, so the loop leaves only
            // with an empty slot.
            m_wake.wait(lock, [this] { return m_stop || m_task; });
            if (m_task) {
                try {
                    m_task();
                } catch (const std::exception&) {
                    // Out of memory inside Tesseract: the task leaves its result unset.
                }
                // Emptying the slot is what releases Run; it happens after a caught exception too,
                // or the caller would wait forever.
                m_task = nullptr;
                m_done.notify_all();
                continue;
            }
            return;
        }
    }

    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_done;
    std::function<void()> m_task;
    bool m_stop = false;
    std::thread m_thread; // last: it starts with the others in place
};

// Constructor and destructor are defined here because unique_ptr needs the complete Worker, which
// the header only declares.
CTesseractEngine::CTesseractEngine() = default;
CTesseractEngine::~CTesseractEngine() = default;

bool CTesseractEngine::Start() {
    if (m_worker)
        return true;
    std::unique_ptr<Worker> worker;
    try {
        worker = std::make_unique<Worker>();
    } catch (const std::exception&) { // no thread or no memory: nothing escapes into the bridge
        Trace("Ostrel: the engine's thread could not start\n");
        return false;
    }
    // On failure the local worker is destroyed, which joins its thread, and m_worker stays null,
    // so the next open tries again.
    if (!worker->StartTesseract()) {
        Trace("Ostrel: Tesseract could not start for English (is its English data installed?)\n");
        return false;
    }
    m_worker = std::move(worker);
    return true;
}

void CTesseractEngine::Stop() {
    m_worker.reset();
}

int CTesseractEngine::InitRecognition(const char* name, rec_info_type* info) {
    if (name == nullptr || info == nullptr || std::strcmp(name, kRecognizerName) != 0)
        return 0;
    if (!Start())
        return 0;
    // The chain stops at the first failure and leaves the later pointers untouched, so the caller
    // must pass them in as null for the release that follows.
    const bool allocated = Allocate(info->control, sizeof(RecControlBlock)) &&
                           Allocate(info->traceBuffer, kTraceCapacity * sizeof(RecPoint)) &&
                           Allocate(info->answers, kAnswerCount * sizeof(RecAnswer)) &&
                           Allocate(info->workBuffer1, kWorkBuffer1Size) &&
                           Allocate(info->workBuffer3, kWorkBuffer3Size) &&
                           Allocate(info->workBuffer4, kWorkBuffer4Size) &&
                           Allocate(info->workBuffer5, kWorkBuffer5Size);
    if (!allocated) {
        // With no other recognizer open, nothing would later close the worker that Start left
        // running, so it ends here.
        if (m_openCount == 0)
            Stop();
        return 0; // the bridge unprepares the rec info, which frees what was allocated
    }
    // Rec info bytes 1340 and 1341 stay 0: the bridge hands over whole traces.
    ++m_openCount;
    return 1;
}

int CTesseractEngine::CloseRecognition(rec_info_type*) {
    // Of two open recognizers, the first close leaves the worker running and the second ends it.
    // The check above zero keeps a surplus close from driving the count negative.
    if (m_openCount > 0 && --m_openCount == 0)
        Stop();
    return 1;
}

int CTesseractEngine::UnPrepareRecInfo(rec_info_type* info) {
    if (info == nullptr)
        return 0;
    OstrelFreeRecInfoBuffers(info);
    return 1;
}

int CTesseractEngine::RecSubTrace(rec_info_type* info) {
    if (!m_worker || info == nullptr || info->control == nullptr || info->traceBuffer == nullptr ||
        info->answers == nullptr || info->tracePointCount < 1 ||
        info->tracePointCount > kTraceCapacity)
        return -1;
    const auto started = std::chrono::steady_clock::now();
    const TraceImage image = DrawTraceImage(info->traceBuffer, info->tracePointCount);
    // A trace of nothing but stroke ends yields no pixels.
    if (image.pixels.empty())
        return -1;
    int confidence = 0;
    std::string text = Utf8ToWindows1252(m_worker->Read(image, info->boxedOption == 1, confidence));
    const auto isSpace = [](char c) { return c == ' '; };
    text.erase(text.begin(), std::find_if_not(text.begin(), text.end(), isSpace));
    // base() of the reverse iterator points just past the last non-space, so " ab " becomes "ab".
    // Text of spaces alone is already empty by now.
    text.erase(std::find_if_not(text.rbegin(), text.rend(), isSpace).base(), text.end());
    if (text.empty())
        return -1;

    // Reached only with a reading in hand; on -1 the earlier answers stay as they were. Zeroing
    // makes the second answer's text empty, which ends the list after one, and keeps a NUL after a
    // text cut to 71 bytes.
    std::memset(info->answers, 0, kAnswerCount * sizeof(RecAnswer));
    std::strncpy(info->answers[0].text, text.c_str(), kAnswerTextSize - 1);
    info->answers[0].weight = static_cast<std::int16_t>(std::clamp(confidence, 0, 100));
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    // The clamp fits the time into 16 bits: under a millisecond counts as 1, and 40,000 ms as
    // 32,767.
    info->control->speedSample =
        static_cast<std::int16_t>(std::clamp<std::int64_t>(elapsed.count(), 1, 32767));
    return 0;
}

COstrelEngine& TesseractEngine() {
    static CTesseractEngine engine;
    return engine;
}
