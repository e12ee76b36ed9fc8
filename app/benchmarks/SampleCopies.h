// Fresh copies of the sample company for the payroll benchmarks: the company is built once per
// process in a temporary folder, each run works on a copy of its own, and the folder goes with
// the object. Also the peak memory between two calls, and the engine calls the plain baselines
// append their rows with.
#pragma once

#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <string>

#include "app/base/PayrollPasswords.h"
#include "platform/engine/Ace.h"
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

// A table of the company opened for the baselines' own appends (the payroll's tables that are
// encrypted need its password).
inline ADSHANDLE OpenPlainTable(ADSHANDLE connection, const char* name, bool encrypted) {
  ADSHANDLE table = 0;
  AdsOpenTable(connection, name, nullptr, ADS_ADT, ADS_ANSI, 1, 1, ADS_EXCLUSIVE, &table);
  if (encrypted) AdsEnableEncryption(table, kPayrollTablePassword);
  return table;
}

inline void SetPlainField(ADSHANDLE table, const char* field, const std::string& value) {
  AdsSetField(table, field, reinterpret_cast<const UNSIGNED8*>(value.data()), static_cast<UNSIGNED32>(value.size()));
}
