// A table file's own tables, or the whole file, from the input (fuzz/TableFileInput.h): opened,
// read, walked in every index and appended to through the engine. The seed of a whole file is
// written by the target itself (TABLE_FILE_FUZZ_SEEDS).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/engine/fuzz/TableFileInput.h"
#include "platform/runtime/RuntimeStartup.h"

namespace {

struct Folders {
  std::string pristine, work;

  Folders() {
    // In memory where there is such a file system: every append flushes the file and its folder.
    char inMemory[] = "/dev/shm/table-file-fuzz-XXXXXX", onDisk[] = "/tmp/table-file-fuzz-XXXXXX";
    const char* made = mkdtemp(inMemory);
    const std::string root = made != nullptr ? made : mkdtemp(onDisk);
    pristine = root + "/pristine";
    work = root + "/work";
    if (!tablefileinput::MakePristine(pristine)) std::abort();
    // TABLE_FILE_FUZZ_SEEDS=<folder> keeps the pristine table file there, a seed of the whole file.
    if (const char* seeds = std::getenv("TABLE_FILE_FUZZ_SEEDS"))
      std::filesystem::copy_file(pristine + "/PLAIN.adt", std::string(seeds) + "/whole-file",
                                 std::filesystem::copy_options::overwrite_existing);
    // Registered before the folders are whole, so it runs after they are gone: keep the path.
    static char removed[256];
    std::snprintf(removed, sizeof removed, "%s", root.c_str());
    std::atexit([] { std::filesystem::remove_all(removed); });
  }
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Folders folders;
  if (size > 256 * 1024) return 0;
  tablefileinput::Run(folders.pristine, folders.work, data, size);
  return 0;
}
