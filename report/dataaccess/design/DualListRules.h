// The rules of the query designer's two-list pages that need no window: where an in-cell editor
// goes over a cell of the lower list, and how selected rows move up or down. The pages apply them
// to their controls and the query.
//
// DualListRules.h holds what the designer's two-list pages decide without a window, as pure
// functions their widgets will forward to: daPlaceCellEditor (an in-cell editor's place over a cell
// of the lower list, hidden when the column clipped at the list's right edge is narrower than 12
// pixels) and daPlanMoveSelected (the moves that shift every selected row one place, the selection
// carried with them; nothing when the first selected row is first going up, or the last is last
// going down).
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include "platform/runtime/Types.h"

enum class TdaCellEditorKind { ComboBox, Edit, CheckBox, Other };

struct TdaCellEditorPlace {
  bool Visible = false;
  // False for a control of another kind: it stays where it is.
  bool Placed = false;
  Integer Left = 0, Top = 0, Width = 0;
};

// The editor's place over column aColumn of the row at aRow (its left and top in the list), the
// columns aColumnWidths wide, the list at aListLeft and aListWidth wide. Hidden without a row or
// when the column, clipped at the list's right edge, is narrower than 12 pixels.
TdaCellEditorPlace daPlaceCellEditor(const std::vector<Integer>& aColumnWidths, int aColumn, Integer aListLeft,
                                     Integer aListWidth, std::optional<std::pair<Integer, Integer>> aRow,
                                     TdaCellEditorKind aKind);

struct TdaMovePlan {
  // Each move in order, as (from, to) in the list as it stands at that step.
  std::vector<std::pair<int, int>> Moves;
  // The rows selected after the moves: the rows moved, at their new places.
  std::vector<int> Selected;
};

// Moves every selected row one place by aDelta (-1 up, +1 down): nothing when the list is
// empty or the first selected row is first (up) or the last selected row is last (down).
TdaMovePlan daPlanMoveSelected(const std::vector<bool>& aSelected, int aDelta);
