// The two-list pages' rules without windows: moving selected rows and placing in-cell editors,
// each a table of cases worked out by hand.
#include "report/dataaccess/design/DualListRules.h"

#include <gtest/gtest.h>

namespace {

using MovePairs = std::vector<std::pair<int, int>>;
using RowList = std::vector<int>;

std::vector<bool> Selection(int aCount, const RowList& aSelected) {
  std::vector<bool> selected(static_cast<std::size_t>(aCount), false);
  for (int row : aSelected) selected[static_cast<std::size_t>(row)] = true;
  return selected;
}

}  // namespace

TEST(DualListRules, MovingSelectedRows) {
  struct Case {
    int count;
    RowList selected;
    int delta;
    MovePairs moves;
    RowList after;
  };
  const Case cases[] = {
      // RowList 2 and 4 (from 1) up: both one place, both still selected.
      {5, {1, 3}, -1, {{1, 0}, {3, 2}}, {0, 2}},
      {5, {1, 3}, +1, {{3, 4}, {1, 2}}, {2, 4}},
      // Neighbours move together.
      {4, {1, 2}, -1, {{1, 0}, {2, 1}}, {0, 1}},
      {4, {1, 2}, +1, {{2, 3}, {1, 2}}, {2, 3}},
      // The first row up, or the last down, stops the whole move.
      {4, {0, 2}, -1, {}, {}},
      {4, {1, 3}, +1, {}, {}},
      {0, {}, -1, {}, {}},
      {3, {}, +1, {}, {}},
  };
  for (const Case& c : cases) {
    const TdaMovePlan plan = daPlanMoveSelected(Selection(c.count, c.selected), c.delta);
    EXPECT_EQ(plan.Moves, c.moves) << c.count << " rows, delta " << c.delta;
    EXPECT_EQ(plan.Selected, c.after) << c.count << " rows, delta " << c.delta;
  }
}

TEST(DualListRules, PlacingACellEditor) {
  struct Case {
    const char* what;
    int column;
    Integer listWidth;
    TdaCellEditorKind kind;
    TdaCellEditorPlace place;
  };
  // Columns 100, 60 and 40 wide; the list at left 8; the row at (-5, 30).
  const Case cases[] = {
      {"combo box in column 1", 1, 300, TdaCellEditorKind::ComboBox, {true, true, 97, 51, 58}},
      {"edit in column 0", 0, 300, TdaCellEditorKind::Edit, {true, true, -2, 51, 97}},
      {"check box in column 2", 2, 300, TdaCellEditorKind::CheckBox, {true, true, 159, 54, 33}},
      // 200 passes 8 + 190 by 2: the width loses 2 + 2.
      {"clipped to 36", 2, 190, TdaCellEditorKind::Edit, {true, true, 158, 51, 33}},
      // 200 passes 8 + 165 by 27: 40 - 29 = 11 pixels, hidden; one pixel more shows it.
      {"clipped to 11", 2, 165, TdaCellEditorKind::Edit, {false, false, 0, 0, 0}},
      {"clipped to 12", 2, 166, TdaCellEditorKind::Edit, {true, true, 158, 51, 9}},
      {"another control stays", 1, 300, TdaCellEditorKind::Other, {true, false, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    const TdaCellEditorPlace place =
        daPlaceCellEditor({100, 60, 40}, c.column, 8, c.listWidth, std::pair<Integer, Integer>{-5, 30}, c.kind);
    EXPECT_EQ((std::vector<Integer>{place.Visible, place.Placed, place.Left, place.Top, place.Width}),
              (std::vector<Integer>{c.place.Visible, c.place.Placed, c.place.Left, c.place.Top, c.place.Width}))
        << c.what;
  }
  EXPECT_FALSE(daPlaceCellEditor({100}, 0, 0, 300, std::nullopt, TdaCellEditorKind::Edit).Visible);
}
