// The program's application object in a test: its own profile file, the desktop files in a
// directory of the test run, recorded message boxes, and start-up and exit run by hand.
#pragma once

#include "net/TimerWheel.h"
#include "platform/MessageBox.h"
#include "platform/ProfileFile.h"
#include "shell/MainFrame.h"
#include "shell/VornApp.h"
#include "tests/shell/ShellTestSupport.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

class VornAppFixture : public ::testing::Test {
protected:
    VornAppFixture() {
        EnsureQApplication();
        static TempDir desktopData; // the desktop files once for the whole run
        setenv("XDG_DATA_HOME", desktopData.Path().c_str(), 1);
    }
    ~VornAppFixture() override { Finish(); }

    std::string ProfilePath() const { return dir.File("tandrel.ini"); }
    void Profile(const std::string& text) const { std::ofstream(ProfilePath()) << text; }
    std::string ProfileText() const {
        std::ifstream in(ProfilePath());
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Makes the application and runs InitApplication and InitInstance.
    BOOL Start(const std::string& commandLine = "-e") {
        Finish();
        wheel.emplace(); // a fresh wheel for each run, as each process has
        currentWheel.emplace(*wheel);
        app = std::make_unique<CVornApp>(commandLine, CProfileFile(ProfilePath()), nullptr);
        boxes = std::make_unique<CRecordingMessageBox>();
        started = app->InitApplication() && app->InitInstance();
        ProcessEvents();
        return started ? TRUE : FALSE;
    }
    // Closes the main window as the user does (WM_CLOSE through the loop), then ExitInstance
    // and the destructor.
    void Close() {
        if (app && app->m_pMainWnd) {
            PostMessage(app->m_pMainWnd->GetSafeHwnd(), WM_CLOSE);
            RunUntil([this] { return app->m_pMainWnd == nullptr; });
        }
        Finish();
    }
    void Finish() {
        if (!app)
            return;
        if (started)
            app->ExitInstance();
        boxes.reset();
        app.reset();
        started = false;
        ProcessEvents();
        currentWheel.reset();
        wheel.reset();
    }
    CMainFrame& Frame() const { return *app->GetMainFrame(); }

    TempDir dir;
    std::optional<CTimerWheel> wheel;
    std::optional<ScopedCurrentTimerWheel> currentWheel;
    std::unique_ptr<CVornApp> app;
    std::unique_ptr<CRecordingMessageBox> boxes;
    bool started = false;
};
