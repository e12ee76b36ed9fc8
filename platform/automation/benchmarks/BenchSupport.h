// What the automation benchmarks share: a folder for their files, the process's peak memory
// and a late-bound call that aborts the run when the server fails it.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <vector>

#include "platform/automation/Range.h"
#include "platform/runtime/ProcessUsage.h"

// The run's files, in a folder removed when the process ends.
class BenchFolder {
 public:
  BenchFolder() {
    char name[] = "/tmp/sheet-bench-XXXXXX";
    if (!mkdtemp(name)) std::abort();
    path = name;
  }
  ~BenchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;
  String path;
};

// The process's peak resident memory in kilobytes.
inline double PeakKilobytes() { return PeakResidentKilobytes(); }

// Arguments in reading order; a property put names its value argument as the platform wants.
// They are laid out on the stack, last first, as a caller of the platform would: the helper's
// own allocations would otherwise count against the server in the ratios.
inline Variant Invoke(IDispatch* target, DISPID id, Word kind, std::initializer_list<Variant> args) {
  constexpr size_t kMost = 4;
  if (args.size() > kMost) std::abort();
  Variant platform[kMost];
  size_t slot = args.size();
  for (const Variant& arg : args) platform[--slot] = arg;
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS params;
  params.rgvarg = platform;
  params.cArgs = static_cast<UINT>(args.size());
  if (kind == DISPATCH_PROPERTYPUT) {
    params.rgdispidNamedArgs = &put;
    params.cNamedArgs = 1;
  }
  Variant result;
  EXCEPINFO info;
  UINT argErr = 0;
  if (Failed(target->Invoke(id, IID_NULL, 0, kind, &params, &result, &info, &argErr))) std::abort();
  return result;
}
