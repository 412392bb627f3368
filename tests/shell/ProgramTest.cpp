// The real program, started offscreen with profile, data and run-time directories of its own.
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestData.h"

#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

class TandrelProgramTest : public ::testing::Test {
protected:
    TandrelProgramTest() {
        EnsureQApplication();
        for (const char* name : {"config", "data", "runtime"})
            std::filesystem::create_directory(dir / name);
        ::chmod((dir / "runtime").c_str(), 0700);
        environment = QProcessEnvironment::systemEnvironment();
        environment.remove(QStringLiteral("TANDREL_INI"));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Path("config"));
        environment.insert(QStringLiteral("XDG_DATA_HOME"), Path("data"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), Path("runtime"));
    }
    QString Path(const char* name) const { return QString::fromStdString((dir / name).string()); }
    void Start(QProcess& process, const QString& argument) const {
        process.setProcessEnvironment(environment);
        process.setWorkingDirectory(QString::fromStdString(dir.Path().string()));
        process.start(QStringLiteral(TANDREL_PROGRAM), {argument});
        ASSERT_TRUE(process.waitForStarted(10000));
    }
    std::string Profile() const {
        std::ifstream in(dir / "config" / "tandrel" / "tandrel.ini");
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TempDir dir;
    QProcessEnvironment environment;
};

TEST_F(TandrelProgramTest, SecondCopyHandsOverAndSigtermEndsTheFirstCleanly) {
    std::filesystem::copy_file(TestDataPath("empty.qvx"), dir / "note.qvx");
    QProcess first;
    Start(first, QStringLiteral("-e"));
    const auto socket = dir / "runtime" / "tandrel" / "tandrel.socket";
    ASSERT_TRUE(RunUntil([&] { return std::filesystem::exists(socket); }))
        << first.readAllStandardError().toStdString();

    QProcess second;
    Start(second, QStringLiteral("note.qvx")); // relative to its own working directory
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();

    ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
    ASSERT_TRUE(first.waitForFinished(20000));
    const std::string trace = first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit) << trace;
    EXPECT_EQ(first.exitCode(), 0) << trace;
    EXPECT_EQ(trace.find(" WARNING : Memory leaked !"), std::string::npos) << trace;
    const std::string profile = Profile();
    EXPECT_NE(profile.find("Save position on exit=off"), std::string::npos) << profile;
    EXPECT_NE(profile.find("File1=" + (dir / "note.qvx").string()), std::string::npos) << profile;
}

TEST_F(TandrelProgramTest, WithoutADisplayItSaysHowToRunIt) {
    QProcess program;
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("DISPLAY"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    Start(program, QStringLiteral("-e"));
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_NE(program.exitCode(), 0);
    EXPECT_NE(program.readAllStandardError().toStdString().find("xvfb-run -a"), std::string::npos);
}

} // namespace
