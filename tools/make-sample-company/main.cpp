// Builds the sample company database folder:
//   make-sample-company SOURCE-FOLDER TARGET-FOLDER [EMPLOYEES ITEMS]
// where SOURCE-FOLDER holds schema.txt and data/*.csv (tools/sample-company in the repository);
// EMPLOYEES and ITEMS add that many generated employees with that many pay items each.
#include <cstdio>
#include <string>

#include "platform/runtime/Exceptions.h"
#include "platform/runtime/RuntimeStartup.h"
#include "tools/samplegen/SampleCompany.h"

namespace {

bool ReadCount(const char* text, int& count) {
  const std::string digits(text);
  if (digits.empty() || digits.size() > 7 || digits.find_first_not_of("0123456789") != std::string::npos) return false;
  count = std::stoi(digits);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  InitializeRuntimeLibrary();
  SampleSize size;
  if ((argc != 3 && argc != 5) ||
      (argc == 5 && !(ReadCount(argv[3], size.employees) && ReadCount(argv[4], size.itemsPerEmployee)))) {
    std::fprintf(stderr, "usage: %s SOURCE-FOLDER TARGET-FOLDER [EMPLOYEES ITEMS]\n", argv[0]);
    return 2;
  }
  try {
    BuildSampleCompany(argv[1], argv[2], size);
  } catch (const Exception& e) {
    std::fprintf(stderr, "make-sample-company: %s\n", e.Message().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sample-company: %s\n", e.what());
    return 1;
  }
  return 0;
}
