// The Qt application object that Qt fonts need, made once per test process and destroyed at
// its exit (tests run headless under QT_QPA_PLATFORM=offscreen).
#pragma once

#include <QGuiApplication>
#include <cstdlib>

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tandrel-tests";
    static char* argv[] = {name, nullptr};
    static QGuiApplication* application = nullptr;
    application = new QGuiApplication(argc, argv);
    std::atexit([] { delete application; });
}
