// Workbook files on any bytes: the reader refuses what it cannot read and never reads out of
// bounds or runs away (a legacy file's reading child that crashes is a refusal, not a finding);
// a workbook it reads shows every cell's text.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/automation/NumberFormat.h"
#include "platform/automation/SheetCalc.h"
#include "platform/automation/WorkbookReader.h"
#include "platform/runtime/RuntimeStartup.h"
#include "platform/runtime/SysUtils.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1 << 20) return 0;
  // Compound documents reach libfreexl in a child process, whose crashes become refusals.
  static const String path = "/tmp/xlsx-fuzz-" + IntToStr(static_cast<Int64>(getpid())) + ".xlsx";
  if (FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(data, 1, size, f);
    std::fclose(f);
  }
  WorkbookReaderTestSetPartLimit(UInt64{8} << 20);
  try {
    auto book = ReadWorkbookFile(path, "fuzz.xlsx");
    for (auto& sheet : book->sheets) {
      for (auto& [key, cell] : sheet->data.cells) {
        const CellValue& v = CellResult(sheet->data, cell, book->stamp, TFormatSettings());
        FormatCellValue(v, book->formats[cell.format >= 0 ? cell.format : 0], TFormatSettings());
      }
    }
  } catch (const Exception&) {
  }
  return 0;
}
