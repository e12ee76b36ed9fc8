// Fresh copies of the sample company for the payroll benchmarks: the company is built once per
// process in a temporary folder, each run works on a copy of its own, and the folder goes with
// the object. Also the peak memory between two calls.
#pragma once

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

#include "platform/runtime/ProcessUsage.h"
#include "tools/samplegen/SampleCompany.h"

class SampleCopies {
 public:
  explicit SampleCopies(const char* pattern) {
    std::string name = pattern;
    root_ = mkdtemp(name.data());
    BuildSampleCompany(KOVAR_SAMPLE_SOURCE, root_ + "/sample");
  }
  ~SampleCopies() { std::filesystem::remove_all(root_); }
  SampleCopies(const SampleCopies&) = delete;
  SampleCopies& operator=(const SampleCopies&) = delete;

  std::string FreshCopy(const std::string& name) {
    const std::string target = root_ + "/" + name;
    std::filesystem::remove_all(target);
    std::filesystem::copy(root_ + "/sample", target, std::filesystem::copy_options::recursive);
    return target;
  }
  const std::string& Root() const { return root_; }

 private:
  std::string root_;
};

// The peak resident memory since the last call, in megabytes (the kernel's mark is reset).
inline double PeakMegabytesSinceLastCall() {
  malloc_trim(0);
  const double peak = PeakResidentKilobytes() / 1024.0;
  std::ofstream("/proc/self/clear_refs") << "5";
  return peak;
}
