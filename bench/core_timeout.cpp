#include "base/errors/failure.h"

#include <benchmark/benchmark.h>

// Cost of constructing a failure: it reads the clock and captures the stack.
static void BM_FailureConstruction(benchmark::State& state)
{
    for (auto _ : state) {
        korvane::Failure failure(QStringLiteral("message"));
        benchmark::DoNotOptimize(failure);
    }
}
BENCHMARK(BM_FailureConstruction);

BENCHMARK_MAIN();
