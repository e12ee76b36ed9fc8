/*
 * Works out, from plain numbers and flags, where an in-cell editor goes and which moves shift the
 * selected rows. Both functions return a plan and change nothing themselves; an input they cannot
 * serve gives an empty plan or a hidden editor.
 */
#include "report/dataaccess/design/DualListRules.h"

#include <algorithm>

TdaCellEditorPlace daPlaceCellEditor(const std::vector<Integer>& aColumnWidths, int aColumn, Integer aListLeft,
                                     Integer aListWidth, std::optional<std::pair<Integer, Integer>> aRow,
                                     TdaCellEditorKind aKind) {
  TdaCellEditorPlace place;
  if (!aRow || aColumn < 0 || aColumn >= static_cast<int>(aColumnWidths.size())) return place;
  Integer x = 0;
  for (int i = 0; i < aColumn; ++i) x += aColumnWidths[static_cast<std::size_t>(i)];
  const Integer columnWidth = aColumnWidths[static_cast<std::size_t>(aColumn)];
  Integer width = columnWidth;
  // The part past the list's right edge is cut off, plus 2 more. With widths 100 and 80, column 1
  // and a list from 0 to 150, x is 100 and the overflow 30, so the width becomes 80 - 32 = 48. A
  // combo box then gets 46.
  const Integer overflow = x + columnWidth - (aListLeft + aListWidth);
  if (overflow > 0) width -= overflow + 2;
  if (width <= 11) return place;
  // Set before the switch so that a control of kind Other is shown without being placed.
  place.Visible = true;
  x += aRow->first;
  const Integer top = aRow->second;
  switch (aKind) {
    case TdaCellEditorKind::ComboBox: place = {true, true, x + 2, top + 21, width - 2}; break;
    case TdaCellEditorKind::Edit: place = {true, true, x + 3, top + 21, width - 3}; break;
    case TdaCellEditorKind::CheckBox: place = {true, true, x + 4, top + 24, width - 7}; break;
    case TdaCellEditorKind::Other: break;
  }
  return place;
}

TdaMovePlan daPlanMoveSelected(const std::vector<bool>& aSelected, int aDelta) {
  TdaMovePlan plan;
  const int count = static_cast<int>(aSelected.size());
  if (count == 0 || (aDelta != -1 && aDelta != 1)) return plan;
  if ((aDelta < 0 && aSelected.front()) || (aDelta > 0 && aSelected.back())) return plan;
  // Selection goes with the rows; a row moved is a new row, selected again at the end.
  std::vector<bool> selected = aSelected;
  std::vector<int> targets;
  // Rows are taken from the end they move towards, so each finds its neighbour already shifted.
  // With rows 1 and 2 of three selected and a delta of -1, the moves are (1, 0) and (2, 1),
  // leaving 0 and 1 selected.
  auto step = [&](int i) {
    const int target = i + aDelta;
    if (!selected[static_cast<std::size_t>(i)] || target < 0 || target >= count) return;
    selected.erase(selected.begin() + i);
    selected.insert(selected.begin() + target, false);
    plan.Moves.emplace_back(i, target);
    targets.push_back(target);
  };
  if (aDelta < 0)
    for (int i = 0; i < count; ++i) step(i);
  else
    for (int i = count - 1; i >= 0; --i) step(i);
  // Moving down collects the targets from the bottom up, so they are put in ascending order.
  std::sort(targets.begin(), targets.end());
  plan.Selected = targets;
  return plan;
}
