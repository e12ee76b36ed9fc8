// Builds the sample company database folder: make-sample-company SOURCE-FOLDER TARGET-FOLDER,
// where SOURCE-FOLDER holds schema.txt and data/*.csv (tools/sample-company in the repository).
#include <cstdio>

#include "platform/runtime/Exceptions.h"
#include "tools/samplegen/SampleCompany.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: %s SOURCE-FOLDER TARGET-FOLDER\n", argv[0]);
    return 2;
  }
  try {
    BuildSampleCompany(argv[1], argv[2]);
  } catch (const Exception& e) {
    std::fprintf(stderr, "make-sample-company: %s\n", e.Message().c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "make-sample-company: %s\n", e.what());
    return 1;
  }
  return 0;
}
