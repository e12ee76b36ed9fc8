// Formulas on any text: reading never recurses or runs away, and a formula that reads is
// computed over a few cells, itself included, without looping.
#include <cstddef>
#include <cstdint>

#include "platform/automation/Formula.h"
#include "platform/runtime/RuntimeStartup.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  InitializeRuntimeLibrary();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 2 * kMaxFormulaText + 2) return 0;
  // Bytes as Latin-1, so every input is some text.
  WideString text;
  for (std::size_t i = 0; i < size; ++i) text += static_cast<char16_t>(data[i]);
  auto formula = Formula::Read(text);
  if (!formula) return 0;
  auto read = [](int row, int column) -> CellValue {
    switch ((row + column) % 4) {
      case 0: return CellValue::Number(row * 1.5);
      case 1: return CellValue::Text(u"12");
      case 2: return CellValue::Text(u"x");
      default: return CellValue();
    }
  };
  int visited = 0;
  auto visit = [&visited](const CellBlock& block, const std::function<void(const CellValue&)>& fn) {
    // Only the first cells of a block, as a sheet holds few.
    for (int r = block.top; r <= block.bottom && r < block.top + 3; ++r) {
      for (int c = block.left; c <= block.right && c < block.left + 3; ++c) {
        ++visited;
        fn(CellValue::Number(r + c));
      }
    }
  };
  formula->Compute(read, visit, TFormatSettings());
  return 0;
}
