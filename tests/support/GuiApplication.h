// The Qt application object that Qt fonts need, made once per test process and destroyed when
// the tests have run, before Qt's own statics go (tests run headless under
// QT_QPA_PLATFORM=offscreen).
#pragma once

#include <QGuiApplication>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>

inline void EnsureGuiApplication() {
    if (QGuiApplication::instance())
        return;
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "tandrel-tests";
    static char* argv[] = {name, nullptr};
    // Destroyed at the end of the test run: an exit handler would run after the statics that
    // Qt made once the application existed (its font cache among them), which then leak.
    class Application final : public ::testing::Environment {
    public:
        void TearDown() override { m_application.reset(); }
        std::unique_ptr<QGuiApplication> m_application =
            std::make_unique<QGuiApplication>(argc, argv);
    };
    ::testing::AddGlobalTestEnvironment(new Application);
}
