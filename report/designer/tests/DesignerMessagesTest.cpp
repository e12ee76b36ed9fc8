// The message texts the designer's windows, toolbars and palettes take by number.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "report/foundation/ResourceManager.h"

namespace {

// Looks up a fixed list of message numbers with ppLoadStr and compares each answer with the exact
// text expected for it. The list has gaps, for example between 108 and 113, and says nothing about
// the numbers it leaves out. The comparisons do not stop at the first mismatch, so one run reports
// every wrong text.
TEST(DesignerMessages, EachNumberAnswersItsText) {
  const std::vector<std::pair<int, const char*>> texts{
      {101, "Align Bottom"},
      {102, "Align Center"},
      {103, "Align Left"},
      {104, "Align Right"},
      {105, "Align Top"},
      {106, "Align Middle"},
      {107, "Center Horizontally in Band"},
      {108, "Center Vertically in Band"},
      {113, "Space Horizontally"},
      {114, "Space Vertically"},
      {212, "Column Positions"},
      {213, "Column Width"},
      {214, "Columns"},
      {216, "Layout"},
      {220, "Paper Source"},
      {222, "Row Spacing"},
      {273, "Select Object"},
      {376, "Margins"},
      {464, "Standard Components"},
      {465, "Data Components"},
      {466, "Advanced Components"},
      {475, "More Highlight Colors..."},
      {476, "No Fill"},
      {477, "More Fill Colors..."},
      {478, "No Line"},
      {479, "More Line Colors..."},
      {484, "Align or Space"},
      {485, "Size"},
      {486, "Nudge"},
      {1128, "Duplex"},
      {1135, "Column Traversal"},
      {1142, "Create Nodes For Components:"},
      {1143, "Outline Preview:"},
      {1147, "Entire Report"},
  };
  // The number goes into the failure message, because two differing texts alone would not tell
  // which entry of the table is meant.
  for (const auto& [number, text] : texts) EXPECT_EQ(ppLoadStr(number), text) << number;
}

}  // namespace
