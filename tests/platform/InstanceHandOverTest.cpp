/*
 * Plays both sides of a single-instance hand-over inside one process: the first copy listens on a
 * local socket in a private directory, and the second sends its command line there and waits for
 * an answer. The first copy needs a running event loop while the second blocks, so the second's
 * calls run on a separate thread through RunBesideEventLoop. The handler appends the received text
 * to the fixture's list, which is checked once that thread has ended. The remaining tests cover
 * refusals, leftovers of a crash and a first copy that never answers.
 */
#include "platform/qt/InstanceHandOver.h"

#include "platform/Diagnostics.h"
#include "platform/RuntimeDirectory.h"
#include "platform/qt/HandOverClient.h"
#include "tests/support/GuiApplication.h"
#include "tests/support/TempDir.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

// Runs work on a thread of its own, as a second copy would run, while this thread's event loop
// serves the first copy; answers once work has ended.
void RunBesideEventLoop(const std::function<void()>& work) {
    std::unique_ptr<QThread> thread(QThread::create(work));
    QEventLoop loop;
    // Connected before the start, so even a thread that ends at once is noticed: the quit is
    // queued for this thread and delivered when the loop runs.
    QObject::connect(thread.get(), &QThread::finished, &loop, &QEventLoop::quit);
    QTimer::singleShot(20000, &loop, &QEventLoop::quit); // a hung test fails, not hangs
    thread->start();
    loop.exec();
    // The loop may also have ended by the timer, so the wait tells a finished thread from a hung
    // one.
    ASSERT_TRUE(thread->wait(1000)) << "the second copy did not end";
}

// Lets the event loop run for a while, as a modal loop in the handler would.
void RunEventLoopFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

class InstanceHandOverTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsureGuiApplication();
        m_directory = m_temp.File("run");
        // The directory must exist before a CInstanceHandOver is built on it, since the lock and
        // the socket live there.
        ASSERT_TRUE(PreparePrivateDirectory(m_directory));
    }

    // A first copy whose handler records every block it is handed.
    std::unique_ptr<CInstanceHandOver> ListeningFirstCopy() {
        auto first = std::make_unique<CInstanceHandOver>(m_directory);
        EXPECT_EQ(first->GetRole(), CInstanceHandOver::firstCopy);
        // The handler keeps a pointer to the fixture, so the returned object must not outlive the
        // test.
        EXPECT_TRUE(first->Listen(
            [this](const CHandOverBlock& block) { m_received.emplace_back(block.Text()); }));
        return first;
    }

    TempDir m_temp;
    std::string m_directory;
    std::vector<std::string> m_received;
    CDiagnosticCapture m_capture;
};

TEST_F(InstanceHandOverTest, RelativePathArrivesAbsoluteAndTheAnswerFollowsTheHandler) {
    std::atomic<bool> secondCopyDone = false;
    // Starts as true so that the test also fails if the handler never runs.
    bool doneWhileHandling = true;
    CInstanceHandOver first(m_directory);
    ASSERT_TRUE(first.Listen([&](const CHandOverBlock& block) {
        // Gives the second copy 100 ms in which a premature answer would let it finish and set the
        // flag.
        RunEventLoopFor(100); // a modal loop while the document opens
        doneWhileHandling = secondCopyDone;
        m_received.emplace_back(block.Text());
    }));

    CInstanceHandOver second(m_directory);
    ASSERT_EQ(second.GetRole(), CInstanceHandOver::secondCopy);
    bool handedOver = false;
    RunBesideEventLoop([&] {
        handedOver = second.HandOver("notes.qvx");
        secondCopyDone = true;
    });

    EXPECT_TRUE(handedOver);
    EXPECT_FALSE(doneWhileHandling) << "the second copy went on before the handler returned";
    // The expected path is built from the current directory, which both copies share here; the
    // sender has to resolve it because a real first copy may run elsewhere.
    const std::string expected = (std::filesystem::current_path() / "notes.qvx").string();
    EXPECT_EQ(m_received, std::vector<std::string>{expected});
}

TEST_F(InstanceHandOverTest, BlockWithoutANulIsRefused) {
    const auto first = ListeningFirstCopy();
    const std::string path = first->SocketPath();
    // Starts as true, so a failed connection, which leaves the lambda early, cannot pass for a
    // refusal.
    bool answered = true;
    RunBesideEventLoop([&] {
        QLocalSocket socket;
        socket.connectToServer(QString::fromStdString(path));
        ASSERT_TRUE(socket.waitForConnected(5000));
        // The block has its full size, so the missing NUL is the only reason to refuse it.
        const std::string bytes(CHandOverBlock::kSize, 'x');
        socket.write(bytes.data(), static_cast<qint64>(bytes.size()));
        socket.waitForBytesWritten(5000);
        answered = socket.waitForReadyRead(5000);
    });
    EXPECT_FALSE(answered);
    EXPECT_TRUE(m_received.empty());
    EXPECT_NE(m_capture.TraceText().find("without a NUL refused"), std::string::npos)
        << m_capture.TraceText();
}

TEST_F(InstanceHandOverTest, CommandLineTooLongForTheBlockStartsNormally) {
    const auto first = ListeningFirstCopy();
    CInstanceHandOver second(m_directory);
    bool handedOver = true;
    // The slash and 259 letters make 260 characters, which leaves no byte for the NUL.
    RunBesideEventLoop([&] { handedOver = second.HandOver("/" + std::string(259, 'a')); });
    EXPECT_FALSE(handedOver);
    EXPECT_TRUE(m_received.empty()) << "a cut path may name another file";
}

TEST_F(InstanceHandOverTest, StaleSocketIsRemovedAndTheNewOneIsUserOnly) {
    // A socket left by a copy that crashed: bound, never unlinked, nobody listening.
    const std::string path = m_directory + "/tandrel.socket";
    const int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less, because the copy below adds no NUL; the zeroed address supplies it.
    ASSERT_LT(path.size(), sizeof address.sun_path);
    path.copy(address.sun_path, path.size());
    ASSERT_EQ(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    const auto first = ListeningFirstCopy();
    struct stat status {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    // The mask 077 picks the permission bits of group and others, and none of them may be set.
    EXPECT_EQ(status.st_mode & 077, 0u) << "group or others may reach the socket";

    CInstanceHandOver second(m_directory);
    bool handedOver = false;
    // An option arrives as it was typed, whereas a relative file name is made absolute.
    RunBesideEventLoop([&] { handedOver = second.HandOver("-e"); });
    EXPECT_TRUE(handedOver);
    EXPECT_EQ(m_received, std::vector<std::string>{"-e"});
}

TEST_F(InstanceHandOverTest, SecondCopyWithoutAFirstToReachNeitherListensNorRemovesTheSocket) {
    // Holding the lock here is enough to make the next object a second copy, with nobody behind
    // the socket path.
    CInstanceLock heldByAFirstCopy; // that has not listened yet, or has hung
    ASSERT_EQ(heldByAFirstCopy.TryLock(m_directory + "/tandrel.lock"), CInstanceLock::acquired);
    const std::string path = m_directory + "/tandrel.socket";
    // A plain file stands in the socket's place; if it is still there at the end, neither call
    // removed or replaced it.
    std::ofstream(path) << "";

    CInstanceHandOver second(m_directory);
    ASSERT_EQ(second.GetRole(), CInstanceHandOver::secondCopy);
    EXPECT_FALSE(second.HandOver(""));
    EXPECT_FALSE(second.Listen([](const CHandOverBlock&) {}));
    EXPECT_TRUE(std::filesystem::is_regular_file(path));
}

TEST_F(InstanceHandOverTest, FirstCopyThatDoesNotAnswerInTimeLetsTheSecondStart) {
    CInstanceLock heldByAFirstCopy;
    ASSERT_EQ(heldByAFirstCopy.TryLock(m_directory + "/tandrel.lock"), CInstanceLock::acquired);
    QLocalServer silent; // takes connections and never answers
    ASSERT_TRUE(silent.listen(QString::fromStdString(m_directory + "/tandrel.socket")));

    CInstanceHandOver second(m_directory);
    bool handedOver = true;
    QElapsedTimer clock;
    clock.start();
    // The answer may take 300 ms here. The limit of 5000 ms below leaves room for a slow machine,
    // yet stays well under the 20 seconds after which the helper gives up.
    RunBesideEventLoop([&] { handedOver = second.HandOver("", 300); });
    EXPECT_FALSE(handedOver);
    EXPECT_LT(clock.elapsed(), 5000);
}

TEST(SendHandOverBlockTest, NothingListeningAnswersNoFirstCopy) {
    EnsureGuiApplication();
    // The directory is fresh and has no socket file, so connecting fails at once and must be told
    // apart from a first copy that fails to answer.
    const TempDir dir;
    EXPECT_EQ(SendHandOverBlock(dir.File("tandrel.socket"), *CHandOverBlock::FromText("x"), 1000),
              HandOverResult::noFirstCopy);
}

} // namespace
