// Number format texts on any bytes: a text that reads shows numbers of every kind, dates,
// texts and booleans under the default and a comma-decimal format settings.
#include <cstddef>
#include <cstdint>

#include "platform/automation/NumberFormat.h"
#include "platform/runtime/RuntimeStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 1024) return 0;
  const String text(reinterpret_cast<const char*>(data), size);
  auto code = ReadNumberFormat(text);
  if (!code) return 0;
  TFormatSettings comma;
  comma.DecimalSeparator = ',';
  comma.ThousandSeparator = '.';
  comma.ShortDateFormat = "dd.MM.yyyy";
  const CellValue values[] = {
      CellValue::Number(0),        CellValue::Number(-1.5),    CellValue::Number(1234.5678),
      CellValue::Number(1e300),    CellValue::Number(-1e-300), CellValue::Number(38960.999999),
      CellValue::Number(2958465.9), CellValue::Text(u"abc"),   CellValue::Boolean(true),
      CellValue::Error(CellError::NA),
  };
  for (const TFormatSettings& fs : {TFormatSettings(), comma}) {
    for (const CellValue& v : values) {
      const WideString shown = FormatValue(v, *code, fs);
      if (shown.size() > 100000) __builtin_trap();
    }
  }
  return 0;
}
