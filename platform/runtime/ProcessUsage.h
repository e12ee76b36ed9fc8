// What benchmarks and tests read of this process's use of the machine: processor time and the
// peak of its resident memory, as the kernel counts them.
#pragma once

#include <ctime>
#include <fstream>
#include <string>

#include "platform/runtime/NumberText.h"

// This process's processor time (all threads), in seconds.
inline double ProcessCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The calling thread's processor time, in seconds: it waits for no other process.
inline double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The peak of this process's resident memory in kilobytes; 0 when the kernel does not say.
inline double PeakResidentKilobytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) {
      // "VmHWM:    1234 kB": the number, read whatever locale the program switched to.
      double kilobytes = 0;
      const char* text = line.c_str() + 6;
      return CTextToFloat(text, line.c_str() + line.size(), kilobytes) != text ? kilobytes : 0;
    }
  return 0;
}
