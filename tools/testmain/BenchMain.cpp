// The benchmark programs' entry point: Google Benchmark's own, with the libraries under
// measurement started before the first benchmark and finished after the last.
#include <benchmark/benchmark.h>

#include "tools/testmain/TestedLibraries.h"

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  InitializeTestedLibraries();
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  FinalizeTestedLibraries();
  return 0;
}
