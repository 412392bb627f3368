// The program's font back-end on an offscreen Qt application, with the shared font table whose
// default is BenchFace: the setting of the benchmarks that lay text out.
#pragma once

#include "model/FontTable.h"
#include "platform/LogFont.h"
#include "platform/qt/QtFontBackEnd.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

// Arial of height 200 (thousandths of an inch).
inline LOGFONT BenchFace() {
    LOGFONT font;
    font.lfHeight = -200;
    font.lfWeight = 400;
    font.SetFaceName("Arial");
    return font;
}

// Made at the first call and kept to the end of the process.
inline void SetUpOffscreenFonts() {
    struct Environment {
        Environment() {
            setenv("QT_QPA_PLATFORM", "offscreen", 0);
            static int argc = 1;
            static char name[] = "bench";
            static char* argv[] = {name, nullptr};
            application = std::make_unique<QGuiApplication>(argc, argv);
            SetFontBackEnd(&fonts);
            FontTable = &table;
            table.SetDefaultLogFont(BenchFace());
        }
        std::unique_ptr<QGuiApplication> application;
        CQtFontBackEnd fonts;
        CDocFontHandler table;
    };
    static Environment* environment = new Environment;
    (void)environment;
}
