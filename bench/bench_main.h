#pragma once

#include <QtGlobal>

#include <benchmark/benchmark.h>

// What every benchmark program's main does around its own figures.
namespace zv::bench {

// Pages are drawn without a screen unless the caller names a platform (xvfb-run, a display).
inline void preferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

// Runs the benchmarks this program registers, as its command line selects them.
inline void runRegistered(int &argc, char **argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}

} // namespace zv::bench
