// main() of the benchmark programs without goals of their own: Google
// Benchmark's, with the process's allocator set up as the app's is first.
#include <benchmark/benchmark.h>

#include "foundation/Memory.h"

int main(int argc, char** argv) {
    kv::setUpProcessAllocator();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
