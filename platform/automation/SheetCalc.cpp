/*
 * Brings a formula's result up to date by walking its input formulas depth first, with one Frame
 * for each formula in progress. Open gathers the inputs and marks the cell as visiting; Finish
 * runs once the inputs are done, computes if needed and clears the mark. Two stamps on each cell,
 * validAt and changedAt, decide whether a kept result still holds.
 */
#include "platform/automation/SheetCalc.h"

#include <vector>

#include "platform/automation/Formula.h"

namespace {

struct Frame {
  Cell* cell = nullptr;
  std::vector<Cell*> inputs;  // formula cells among the cells it reads
  UInt64 newestInput = 0;     // the latest change among the plain cells it reads
  // Index of the next input to look at; it lets the walk resume here after an input's own frame is
  // finished.
  size_t next = 0;
  bool circular = false;
};

Frame Open(SheetCells& sheet, Cell& cell) {
  Frame frame;
  frame.cell = &cell;
  for (const CellBlock& block : cell.formula->References()) {
    sheet.ForEachIn(block, [&frame](int, int, Cell& input) {
      if (input.formula) frame.inputs.push_back(&input);
      else if (input.changedAt > frame.newestInput) frame.newestInput = input.changedAt;
    });
  }
  cell.visiting = true;
  return frame;
}

void Finish(SheetCells& sheet, Frame& frame, UInt64 stamp, const TFormatSettings& settings) {
  Cell& cell = *frame.cell;
  UInt64 newest = frame.newestInput;
  for (Cell* input : frame.inputs) newest = std::max(newest, input->changedAt);
  // A result checked at stamp 5 is computed again if an input changed at 7, and kept if the latest
  // change was at 5 or before.
  if (frame.circular || !cell.hasResult || newest > cell.validAt) {
    CellValue result;
    if (frame.circular) {
      result = CellValue::Number(0);
    } else {
      auto read = [&sheet](int row, int column) -> CellValue {
        // Reads the kept value directly: the inputs were brought up to date before this frame
        // finishes.
        Cell* c = sheet.Find(row, column);
        return c ? c->value : CellValue();
      };
      auto visit = [&sheet](const CellBlock& block, const std::function<void(const CellValue&)>& fn) {
        sheet.ForEachIn(block, [&fn](int, int, Cell& c) { fn(c.value); });
      };
      result = cell.formula->Compute(read, visit, settings);
    }
    // A new result equal to the old one leaves changedAt alone, so formulas that read this cell
    // need not be computed again on its account.
    if (!cell.hasResult || !(result == cell.value)) cell.changedAt = stamp;
    cell.value = std::move(result);
    cell.hasResult = true;
  }
  cell.validAt = stamp;
  cell.visiting = false;
}

}  // namespace

const CellValue& CellResult(SheetCells& sheet, Cell& cell, UInt64 stamp, const TFormatSettings& settings) {
  if (!cell.formula || cell.validAt == stamp) return cell.value;
  if (!cell.formula->Computable()) {
    // Kept as written: a result read with it from a file stays until a cell it names changes;
    // otherwise it reads as #NAME?.
    UInt64 newest = 0;
    for (const CellBlock& block : cell.formula->References()) {
      sheet.ForEachIn(block, [&newest](int, int, Cell& input) { newest = std::max(newest, input.changedAt); });
    }
    if (!cell.hasResult || newest > cell.validAt) {
      const CellValue name = CellValue::Error(CellError::Name);
      if (!cell.hasResult || !(cell.value == name)) cell.changedAt = stamp;
      cell.value = name;
      cell.hasResult = true;
    }
    cell.validAt = stamp;
    return cell.value;
  }
  std::vector<Frame> stack;
  stack.push_back(Open(sheet, cell));
  while (!stack.empty()) {
    Frame& top = stack.back();
    bool descended = false;
    while (top.next < top.inputs.size()) {
      Cell* input = top.inputs[top.next];
      // The stamp test comes first, so an input named twice is handled once and then skipped.
      if (input->validAt == stamp || !input->formula->Computable()) {
        // Recursion stops at one level here, because a formula that is not computable returns
        // before any stack is built.
        if (input->validAt != stamp) CellResult(sheet, *input, stamp, settings);
        ++top.next;
        continue;
      }
      if (input->visiting) {
        // A circle: every formula from the input's frame up to here is on it.
        for (size_t k = stack.size(); k-- > 0;) {
          // With A, B and C on the stack and C reading B, C and B are marked and A is not; A then
          // computes with B's 0.
          stack[k].circular = true;
          if (stack[k].cell == input) break;
        }
        ++top.next;
        continue;
      }
      // Advance before the push: push_back may move the frames and leave `top` dangling.
      ++top.next;
      stack.push_back(Open(sheet, *input));
      descended = true;
      break;
    }
    if (descended) continue;
    Finish(sheet, stack.back(), stamp, settings);
    stack.pop_back();
  }
  return cell.value;
}
