// Cell formulas: the file format's formula grammar read into a postfix program (numbers,
// texts, TRUE and FALSE, error literals, references with '$' markers, blocks, whole rows and
// columns, other sheets' references, operators, brackets, calls of any function by name),
// and the computation of the part the server computes: numbers, references and blocks of the
// same sheet, + - * /, unary minus, brackets, SUM and ROUND. Any other formula reads as #NAME?.
// Reading and computing use explicit stacks, so no formula, however deep, recurses.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/automation/CellAddress.h"
#include "platform/automation/SheetData.h"
#include "platform/runtime/FormatSettings.h"

constexpr size_t kMaxFormulaText = 8192;

class Formula {
 public:
  enum class Op : Byte {
    Number, Text, Boolean, Error, Reference, Name, Missing,
    Negate, Plus, Percent,
    Add, Subtract, Multiply, Divide, Power, Concat, Equal, NotEqual, Less, Greater, LessEqual, GreaterEqual,
    Call,
  };
  struct Item {
    Op op = Op::Number;
    Double number = 0;   // Number, Boolean; Call: the argument count
    CellError error = CellError::NA;
    CellBlock block{};   // Reference
    bool area = false;   // Reference: a block rather than one cell
    WideString text;     // Text; Reference: the sheet name ("" for this sheet); Name; Call: the name
  };

  // The formula `text` (without its '='); null when it cannot be read.
  static std::shared_ptr<const Formula> Read(const WideString& text);

  const WideString& Text() const { return text_; }
  const std::vector<Item>& Program() const { return program_; }
  // True when the server computes it; otherwise it reads as #NAME?.
  bool Computable() const { return computable_; }
  // The blocks of this sheet it names, computed or not.
  const std::vector<CellBlock>& References() const { return references_; }

  // Computes the formula; `cellValue` gives a cell's present value (formulas' results up to
  // date), `forEach` visits the stored cells of a block.
  using CellReader = std::function<CellValue(int row, int column)>;
  using BlockVisitor = std::function<void(const CellBlock&, const std::function<void(const CellValue&)>&)>;
  CellValue Compute(const CellReader& cellValue, const BlockVisitor& forEach, const TFormatSettings& settings) const;

 private:
  WideString text_;
  std::vector<Item> program_;
  std::vector<CellBlock> references_;
  bool computable_ = false;
};
