// Tandrel's entry point: the Qt application, then the one application object, run and gone
// before the Qt application goes. SIGTERM and SIGINT close the main window through the event
// loop, as the close command does.
#include "platform/Diagnostics.h"
#include "platform/MessageWindow.h"
#include "platform/ProfileFile.h"
#include "platform/qt/InstanceHandOver.h"
#include "shell/FrameWnd.h"
#include "shell/VornApp.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

// Only async-signal-safe calls here: the loop reads the pipe and does the rest.
extern "C" void OnTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(g_signalPipe[1], &byte, 1);
}

bool HasDisplay() {
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

// A byte on the pipe: the main window closes as on the close command.
std::unique_ptr<QSocketNotifier> WatchTerminationSignals() {
    if (::pipe2(g_signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        TRACE("Signals: no pipe, SIGTERM and SIGINT end the program at once\n");
        return nullptr;
    }
    auto notifier = std::make_unique<QSocketNotifier>(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [] {
        char bytes[16];
        while (::read(g_signalPipe[0], bytes, sizeof bytes) > 0) {
        }
        if (CWinApp* app = CWinApp::Get())
            if (app->m_pMainWnd)
                PostMessage(app->m_pMainWnd->GetSafeHwnd(), WM_CLOSE);
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    return notifier;
}

} // namespace

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fputs("Tandrel needs a display; on a machine without one, install xvfb and xauth, "
                   "then run it under xvfb-run -a\n",
                   stderr);
        return 1;
    }
    QApplication qtApplication(argc, argv);
    const std::string commandLine = argc > 1 ? argv[1] : "";
    for (int extra = 2; extra < argc; ++extra)
        TRACE("Argument ignored: %s\n", argv[extra]);
    const std::unique_ptr<QSocketNotifier> terminationSignals = WatchTerminationSignals();
    int status = 0;
    {
        CVornApp app(commandLine, CProfileFile::FromEnvironment(),
                     std::make_unique<CInstanceHandOver>());
        status = app.WinMain();
    } // the destructor, with the leak report, runs while Qt still stands
    return status;
}
