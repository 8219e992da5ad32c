#pragma once

#include <benchmark/benchmark.h>

// The main() of a benchmark program whose code needs a Qt application object (an event loop for
// timers, signals and coroutines; a GUI application for views): BENCHMARK_MAIN() with the
// application made first.
//
//   int main(int argc, char** argv) { return korvane::bench::runQtBenchmarks<QCoreApplication>(argc, argv); }
namespace korvane::bench {

template <typename Application> int runQtBenchmarks(int argc, char** argv)
{
    Application application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

} // namespace korvane::bench
