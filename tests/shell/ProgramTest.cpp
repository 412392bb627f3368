// The real program, started offscreen with profile, data and run-time directories of its own.
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"

#include <QHostAddress>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

// A loopback port that nobody listens on just now.
quint16 FreeLoopbackPort() {
    // Port 0 lets the system choose a free one. The listener closes when probe goes out of scope,
    // so the program can bind the port afterwards.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Whether a connection to the port on the loopback address is accepted.
bool Accepts(quint16 port) {
    // The wait is at most a second, and the connection closes again on return. Each successful
    // call is therefore a short visit by a client that sends nothing.
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    return client.waitForConnected(1000);
}

// Every test has its own directories and port, so the programs it starts neither touch the user's
// profile nor meet a copy that already runs. A test may still change environment before it calls
// Start.
class TandrelProgramTest : public ::testing::Test {
protected:
    TandrelProgramTest() {
        EnsureQApplication();
        // The run-time directory then gets mode 0700, which the XDG rules demand of it.
        for (const char* name : {"config", "data", "runtime"})
            std::filesystem::create_directory(dir / name);
        ::chmod((dir / "runtime").c_str(), 0700);
        // The rest of the environment is kept, since the program may need it to run at all.
        // TANDREL_INI is taken out so that a setting from outside cannot reach the test.
        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TANDREL_INI"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
        // The station listens on the loopback address only, on a port of the test's.
        environment.insert(QStringLiteral("TANDREL_TCP_PORT"), QString::number(port));
        environment.insert(QStringLiteral("TANDREL_TCP_LISTEN"), QStringLiteral("127.0.0.1"));
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    void Start(QProcess& process, const QString& argument) const {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
        process.start(QStringLiteral(TANDREL_PROGRAM), {argument});
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    // Gives an empty string when the file cannot be read, so a search in it simply fails.
    std::string Profile() const {
        std::ifstream in(dir / "config" / "tandrel" / "tandrel.ini");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Ends the program as the desktop would, cleanly; answers its trace.
    static std::string Terminate(QProcess& process) {
        ::kill(static_cast<pid_t>(process.processId()), SIGTERM);
        // The standard error is read after the end, so it is complete except for what the caller
        // took out earlier.
        EXPECT_TRUE(process.waitForFinished(20000));
        EXPECT_EQ(process.exitCode(), 0);
        return process.readAllStandardError().toStdString();
    }

    TempDir dir;
    // Set before the constructor's body runs, which writes it into the environment.
    quint16 port = FreeLoopbackPort();
    QProcessEnvironment environment;
};

TEST_F(TandrelProgramTest, SecondCopyHandsOverAndSigtermEndsTheFirstCleanly) {
    std::filesystem::copy_file(TestDataPath("empty.qvx"), dir / "note.qvx");
    QProcess first;
    Start(first, QStringLiteral("-e"));
    const auto socket = dir / "runtime" / "tandrel" / "tandrel.socket";
    // The second copy may start only when the socket is there; earlier it would find nobody to
    // hand over to and would stay as a first copy itself.
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(socket); }))
        << first.readAllStandardError().toStdString();

    QProcess second;
    Start(second, QStringLiteral("note.qvx")); // relative to its own working directory
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    // Nobody sent this copy a signal: it ended by itself, with success, after handing over.
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    const std::string trace = first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << trace;
    EXPECT_EQ(first.exitCode(), 0) << trace;
    EXPECT_EQ(trace.find(" WARNING : Memory leaked !"), std::string::npos) << trace;
    const std::string profile = Profile();
    EXPECT_NE(profile.find("Save position on exit=off"), std::string::npos) << profile;
    // The second copy was given a relative name, and the first copy's profile has the full path.
    // So the file did reach the first copy, with the name completed on the way.
    EXPECT_NE(profile.find("File1=" + (dir / "note.qvx").string()), std::string::npos) << profile;
}

TEST_F(TandrelProgramTest, ListensDropsGarbageAndListensAgainAtOnceAfterExit) {
    QProcess first;
    Start(first, QStringLiteral("-e"));
    ASSERT_TRUE(RunUntil([&] { return Accepts(port); }))
        << first.readAllStandardError().toStdString();

    // A client that sends what no peer sends: a length field of 3.
    QTcpSocket garbage;
    garbage.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(garbage.waitForConnected(5000));
    // The length is given because the bytes contain zeros, where a plain C string would end: 8
    // bytes of header and 4 of text.
    garbage.write(QByteArray("\x02\x00\x03\x00\x01\x00\x00\x00junk", 12));
    ASSERT_TRUE(garbage.waitForBytesWritten(5000));
    // The link may be gone already, and waitForDisconnected answers false for a socket that is not
    // connected, so the state is looked at first.
    EXPECT_TRUE(garbage.state() == QAbstractSocket::UnconnectedState ||
                garbage.waitForDisconnected(5000));
    EXPECT_EQ(first.state(), QProcess::Running);
    EXPECT_TRUE(Accepts(port));

    // Another program, not handed over to the first (directories of its own), finds the port
    // taken and starts without TCP.
    TempDir otherDir;
    for (const char* name : {"config", "data", "runtime"})
        std::filesystem::create_directory(otherDir / name);
    ::chmod((otherDir / "runtime").c_str(), 0700);
    // The copy keeps TANDREL_TCP_PORT, so both programs want the same port, while the run-time
    // directory set below keeps the second from finding the first one's socket.
    QProcessEnvironment otherEnvironment = environment;
    otherEnvironment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                            QString::fromStdString((otherDir / "config").string()));
    otherEnvironment.insert(QStringLiteral("XDG_RUNTIME_DIR"),
                            QString::fromStdString((otherDir / "runtime").string()));
    otherEnvironment.insert(QStringLiteral("TANDREL_TRACE"), QStringLiteral("1"));
    QProcess second;
    second.setProcessEnvironment(otherEnvironment);
    second.setWorkingDirectory(QString::fromStdString(otherDir.Path().string()));
    second.start(QStringLiteral(TANDREL_PROGRAM), {QStringLiteral("-e")});
    ASSERT_TRUE(second.waitForStarted(10000));
    std::string secondTrace;
    EXPECT_TRUE(RunUntil([&] {
        // The text can arrive in pieces, so it is collected and the search runs over all of it.
        second.waitForReadyRead(50);
        secondTrace += second.readAllStandardError().toStdString();
        return secondTrace.find("bind() failed") != std::string::npos;
    })) << secondTrace;
    EXPECT_EQ(second.state(), QProcess::Running);
    Terminate(second);

    const std::string trace = Terminate(first);
    EXPECT_EQ(trace.find(" WARNING : Memory leaked !"), std::string::npos) << trace;

    // Started again at once: it listens, whatever the old links left behind.
    QProcess third;
    // Links that the first program closed can stay in TIME_WAIT for a while, and a plain bind to
    // their port fails during that time.
    Start(third, QStringLiteral("-e"));
    EXPECT_TRUE(RunUntil([&] { return Accepts(port); }))
        << third.readAllStandardError().toStdString();
    Terminate(third);
}

TEST_F(TandrelProgramTest, WithoutADisplayItSaysHowToRunIt) {
    QProcess program;
    // With no platform named and neither display variable set, Qt has nothing to open a window on.
    // The removals come before Start, which copies the environment into the process.
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Start(program, QStringLiteral("-e"));
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_NE(program.readAllStandardError().toStdString().find("xvfb-run -a"), std::string::npos);
}

} // namespace
