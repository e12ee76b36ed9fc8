// The benchmark programs' entry point: Google Benchmark's own, with the libraries under
// measurement started before the first benchmark and finished after the last. A benchmark
// whose check failed (SkipWithError) makes the program exit 1, so a run that measured the
// wrong thing cannot pass for a figure. Like the tests, it runs with a home folder of its own.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "tools/testmain/TestHome.h"
#include "tools/testmain/TestedLibraries.h"

namespace {

// The reporter the format flag asks for (JSON, else the console's table), counting the runs that
// stopped with an error.
template <class Reporter>
class TFailureCounting : public Reporter {
 public:
  using Reporter::Reporter;
  void ReportRuns(const std::vector<benchmark::BenchmarkReporter::Run>& runs) override {
    for (const auto& run : runs)
      if (run.error_occurred) {
        ++failures;
        std::fprintf(stderr, "FAILED %s: %s\n", run.benchmark_name().c_str(), run.error_message.c_str());
      }
    Reporter::ReportRuns(runs);
  }
  int failures = 0;
};

// The flag's value when argv carries "--name=value"; empty otherwise.
std::string_view FlagValue(int argc, char** argv, std::string_view name) {
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (arg.size() > name.size() + 3 && arg.substr(0, 2) == "--" && arg.substr(2, name.size()) == name &&
        arg[name.size() + 2] == '=')
      return arg.substr(name.size() + 3);
  }
  return {};
}

}  // namespace

int main(int argc, char** argv) {
  const TTestHome home;
  const std::string_view format = FlagValue(argc, argv, "benchmark_format");
  const std::string_view color = FlagValue(argc, argv, "benchmark_color");
  const bool colored = color == "true" || (color.empty() && isatty(STDOUT_FILENO));
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  InitializeTestedLibraries();
  int failures = 0;
  if (format == "json") {
    TFailureCounting<benchmark::JSONReporter> reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failures = reporter.failures;
  } else {
    TFailureCounting<benchmark::ConsoleReporter> reporter(colored ? benchmark::ConsoleReporter::OO_Color
                                                                  : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    failures = reporter.failures;
  }
  benchmark::Shutdown();
  FinalizeTestedLibraries();
  return failures ? 1 : 0;
}
