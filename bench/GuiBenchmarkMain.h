#pragma once

#include "GuiServices.h"

#include <QApplication>

#include <benchmark/benchmark.h>

// Runs the registered benchmarks inside a widget application (offscreen unless a platform is chosen) with
// the built-in symbol, chord and note glyphs handed out as the application does.
inline int runGuiBenchmarks(int argc, char** argv) {
    preferOffscreenPlatform();
    QApplication application(argc, argv);
    registerBuiltInGlyphServices();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
