// A GL library for the payroll's tests: its entry point writes what it received, one line per
// argument in order ("I <number>", "T <text>" or "null"), to the file that the environment
// variable KOVAR_GL_LIBRARY_RECORD names.
#include <cstdio>
#include <cstdlib>

#include "app/journal/GLLibraryEntry.h"

namespace {

void Number(std::FILE* out, long long value) { std::fprintf(out, "I %lld\n", value); }
void Text(std::FILE* out, const char* text) {
  if (text) std::fprintf(out, "T %s\n", text);
  else std::fprintf(out, "null\n");
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void GLDLL8(
    intptr_t windowHandle, int32_t printerIndex, const char* userClass, int32_t flag3, const char* letter4,
    const char* employeeClause, const char* extraClause, const char* reportTitle, const char* text8,
    const char* classClause, const char* userCode, int32_t payYear, int32_t payMonth, int32_t value13, int32_t value14,
    const char* text15, const char* companyIdText, int32_t period, int32_t value18, const char* exportBaseName,
    const char* connectPath, const char* companyCode) {
  static_assert(sizeof(GLLibraryEntry) == sizeof(&GLDLL8));
  const char* name = std::getenv("KOVAR_GL_LIBRARY_RECORD");
  std::FILE* out = name ? std::fopen(name, "w") : nullptr;
  if (!out) return;
  Number(out, windowHandle);
  Number(out, printerIndex);
  Text(out, userClass);
  Number(out, flag3);
  Text(out, letter4);
  Text(out, employeeClause);
  Text(out, extraClause);
  Text(out, reportTitle);
  Text(out, text8);
  Text(out, classClause);
  Text(out, userCode);
  Number(out, payYear);
  Number(out, payMonth);
  Number(out, value13);
  Number(out, value14);
  Text(out, text15);
  Text(out, companyIdText);
  Number(out, period);
  Number(out, value18);
  Text(out, exportBaseName);
  Text(out, connectPath);
  Text(out, companyCode);
  std::fclose(out);
}
