// Cell formats: each format member keeps its values and refuses others; whole columns, Clear and page
// breaks.
#include "platform/automation/tests/RangeFixture.h"

namespace {

// The object that a case puts its member on; the loop below fetches it from the block B2:C3.
enum class Holder { Range, Font, Interior, LeftEdge, Row };

}  // namespace

TEST_F(RangeTest, EachFormatMemberKeepsItsValuesAndRefusesOthers) {
  // Accepted values must read back as put; refused ones must fail and leave the last accepted
  // value in place.
  struct Case {
    Holder holder;
    DISPID id;
    std::vector<Variant> accepted;
    std::vector<Variant> refused;
  };
  // As a signed integer this is negative, so it falls outside the plain colours from 0 to
  // 0xFFFFFF, just as -1 does.
  const Variant systemColour(static_cast<Integer>(0x80000005));
  // Where a member has a range, the table tries both ends and a value beyond: indent 0 to 15,
  // column width 0 to 255, row height 0 to 409, outline level 1 to 8. The plain boolean members
  // have no refused values.
  const std::vector<Case> cases = {
      {Holder::Range, kDispHorizontalAlignment, {1, -4131, -4108, -4152, -4117, -4130, 7}, {0, 2, -4107}},
      {Holder::Range, kDispVerticalAlignment, {-4160, -4108, -4107, -4130, -4117}, {1, -4131}},
      {Holder::Range, kDispOrientation, {-4170, -4128, -4171, -4166, -90, 0, 45, 90}, {91, -91, 180}},
      {Holder::Range, kDispIndentLevel, {0, 7, 15}, {-1, 16}},
      {Holder::Range, kDispShrinkToFit, {true, false}, {}},
      {Holder::Range, kDispWrapText, {true, false}, {}},
      {Holder::Range, kDispNumberFormat, {"#,##0.00", "General", "@"}, {"0.0\"", "[Purple]0"}},
      {Holder::Range, kDispColumnWidth, {0.0, 8.43, 255.0}, {-1.0, 256.0}},
      {Holder::Range, kDispRowHeight, {0.0, 15.0, 409.0}, {-1.0, 410.0}},
      {Holder::Font, kDispName, {"Arial", "Calibri"}, {""}},
      {Holder::Font, kDispSize, {0.5, 11.0, 409.0}, {0.0, -1.0, 410.0}},
      {Holder::Font, kDispColor, {0, 0xFF, 0xFFFFFF}, {-1, 0x1000000, systemColour}},
      {Holder::Font, kDispBold, {true, false}, {}},
      {Holder::Font, kDispItalic, {true, false}, {}},
      {Holder::Font, kDispStrikethrough, {true, false}, {}},
      {Holder::Font, kDispUnderline, {2, -4119, -4142}, {1, 3, 5}},
      {Holder::Interior, kDispColor, {0, 0xC0C0C0}, {-1, systemColour}},
      {Holder::Interior,
       kDispPattern,
       {-4105, 9, 16, -4121, 17, -4124, -4125, -4126, 18, 15, -4128, 13, 11, 14, 12, -4142, 10, 1, -4162, -4166},
       {0, 2, 99}},
      {Holder::Interior, kDispPatternColor, {0, 0xFFFFFF}, {0x1000000}},
      {Holder::LeftEdge, kDispLineStyle, {1, -4115, 4, 5, -4118, -4119, -4142, 13}, {0, 2}},
      {Holder::LeftEdge, kDispWeight, {1, 2, -4138, 4}, {0, 3}},
      {Holder::Row, kDispOutlineLevel, {1, 8}, {0, 9}},
  };
  auto range = At("B2:C3");
  for (const Case& c : cases) {
    ComPtr<IDispatch> target;
    switch (c.holder) {
      case Holder::Range: target = range; break;
      case Holder::Font: target = GetObj(range.Get(), kDispFont); break;
      case Holder::Interior: target = GetObj(range.Get(), kDispInterior); break;
      // The borders object has no member name for one edge; its default member takes the index, 7
      // for the left one.
      case Holder::LeftEdge: target = GetObj(GetObj(range.Get(), kDispBorders).Get(), kDispDefault, {7}); break;
      case Holder::Row: target = GetObj(range.Get(), kDispEntireRow); break;
    }
    ASSERT_TRUE(target) << c.id;
    for (const Variant& v : c.accepted) {
      ASSERT_EQ(Put(target.Get(), c.id, v), S_OK) << c.id << " " << VarToStr(v);
      const Variant back = Get(target.Get(), c.id);
      // Compared as text, so a value may come back in another numeric type than it was put.
      EXPECT_EQ(VarToStr(back), VarToStr(v)) << c.id;
    }
    // The last accepted value, which each refusal has to leave untouched.
    const String kept = VarToStr(Get(target.Get(), c.id));
    for (const Variant& v : c.refused) {
      EXCEPINFO info;
      EXPECT_EQ(Put(target.Get(), c.id, v, &info), DISP_E_EXCEPTION) << c.id << " " << VarToStr(v);
      EXPECT_NE(info.bstrDescription.find("property"), String::npos);
      EXPECT_EQ(VarToStr(Get(target.Get(), c.id)), kept) << c.id;
    }
  }
  // Formats reach every cell of the block, through fresh objects at each get.
  ASSERT_EQ(Put(GetObj(range.Get(), kDispFont).Get(), kDispBold, Variant(1)), S_OK);
  // C3 is the last cell of the block and D3 lies just outside it, so the format reached all the
  // way but no further.
  EXPECT_TRUE(Get(GetObj(At("C3").Get(), kDispFont).Get(), kDispBold).AsBoolean());
  EXPECT_FALSE(Get(GetObj(At("D3").Get(), kDispFont).Get(), kDispBold).AsBoolean());
  // Each get makes a new font object, so callers must not compare these pointers to tell whether
  // two fonts are the same.
  EXPECT_NE(GetObj(range.Get(), kDispFont), GetObj(range.Get(), kDispFont));
  ASSERT_EQ(Put(GetObj(range.Get(), kDispFont).Get(), kDispUnderline, Variant(true)), S_OK);
  // True is taken as the underline value 2 and reads back as that number.
  EXPECT_EQ(Get(GetObj(range.Get(), kDispFont).Get(), kDispUnderline).AsInteger(), 2);
  // Other edges, outline levels of cells and summary rows.
  auto borders = GetObj(range.Get(), kDispBorders);
  // These indexes are refused when the border is fetched, before any line style is put.
  for (int edge : {6, 11}) {
    Variant v;
    EXPECT_EQ(LateCall(borders.Get(), kDispDefault, DISPATCH_PROPERTYGET, {edge}, &v), DISP_E_EXCEPTION);
  }
  // Levels belong to whole rows or columns; the same member worked above on the entire row.
  EXPECT_EQ(Put(range.Get(), kDispOutlineLevel, Variant(2)), DISP_E_EXCEPTION);
  auto outline = GetObj(sheet.Get(), kDispOutline);
  EXPECT_EQ(Get(outline.Get(), kDispSummaryRow).AsInteger(), 1);
  EXPECT_EQ(Put(outline.Get(), kDispSummaryRow, Variant(0)), S_OK);
  EXPECT_EQ(Put(outline.Get(), kDispSummaryRow, Variant(2)), DISP_E_EXCEPTION);
  EXPECT_EQ(Get(outline.Get(), kDispSummaryRow).AsInteger(), 0);
}

TEST_F(RangeTest, AWholeColumnsFormatCreatesNoCellsAndReachesNewOnes) {
  for (const char* a : {"A1", "A2", "A3", "A4", "A5", "B1", "B2", "B3", "B4", "B5"}) Write(a, Variant(1));
  // The sheet's own cell store, whose size shows whether a format created cells.
  SheetCells& data = ServerCast<Worksheet>(sheet.Get())->Model()->data;
  ASSERT_EQ(data.cells.size(), 10u);
  auto column = GetObj(At("B3").Get(), kDispEntireColumn);
  ASSERT_EQ(Put(column.Get(), kDispVerticalAlignment, Variant(-4160)), S_OK);
  // The column's format is kept apart from the cells, so formatting the column does not fill the
  // store.
  EXPECT_EQ(data.cells.size(), 10u);
  EXPECT_EQ(Get(At("B1").Get(), kDispVerticalAlignment).AsInteger(), -4160);
  // No cell exists at B100 yet; the value read comes from the column.
  EXPECT_EQ(Get(At("B100").Get(), kDispVerticalAlignment).AsInteger(), -4160);
  EXPECT_EQ(Get(At("A1").Get(), kDispVerticalAlignment).AsInteger(), -4107);
  EXPECT_EQ(Get(column.Get(), kDispVerticalAlignment).AsInteger(), -4160);
  Write("B100", Variant("new"));
  // The cell created by the write takes over the column's format instead of starting from the
  // standard one.
  EXPECT_EQ(Get(At("B100").Get(), kDispVerticalAlignment).AsInteger(), -4160);
  // A row's format wins over its column's.
  ASSERT_EQ(Put(GetObj(At("C7").Get(), kDispEntireRow).Get(), kDispHorizontalAlignment, Variant(-4152)), S_OK);
  EXPECT_EQ(Get(At("B7").Get(), kDispHorizontalAlignment).AsInteger(), -4152);
  // The ten cells from the start plus B100; neither the row's format nor reading B7 added one.
  EXPECT_EQ(data.cells.size(), 11u);
}

TEST_F(RangeTest, ClearReturnsCellsToTheStandardFormat) {
  auto cell = At("C3");
  ASSERT_EQ(Put(cell.Get(), kDispNumberFormat, Variant("#,##0.00")), S_OK);
  ASSERT_EQ(Put(GetObj(cell.Get(), kDispFont).Get(), kDispBold, Variant(true)), S_OK);
  Write("C3", Variant("1234.5"));
  // The text was taken as a number, or the format could not have added the comma and the second
  // decimal.
  EXPECT_EQ(Text(cell.Get()), "1,234.50");
  // Clears a larger block around the cell; both its contents and its formats must go, where
  // clearing the contents alone would leave the number format.
  ASSERT_EQ(LateCall(At("B2:D4").Get(), kDispClearRange, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(Get(cell.Get(), kDispValue).VarType(), varEmpty);
  EXPECT_EQ(Get(cell.Get(), kDispNumberFormat).AsString(), "General");
  EXPECT_FALSE(Get(GetObj(cell.Get(), kDispFont).Get(), kDispBold).AsBoolean());
  Write("C3", Variant("1234.5"));
  // The same input now shows without the comma, so the old format did not survive in the emptied
  // cell.
  EXPECT_EQ(Text(cell.Get()), "1234.5");
}

TEST_F(RangeTest, PageBreaksAboveTheFirstRow) {
  struct Case {
    const char* address;
    Integer put;
    Integer read;
  };
  // Run in order on one sheet, so later cases meet earlier breaks. Putting 1 reads back as -4135.
  // Nothing lies above row 1, so the put on A1 succeeds but no break is there. The last case
  // removes through A5 the break set through B5:C9, since a break belongs to the row.
  const Case cases[] = {
      {"B5", 1, -4135}, {"B5", -4142, -4142}, {"B5:C9", -4135, -4135}, {"A1", 1, -4142}, {"A5", -4142, -4142},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Put(At(c.address).Get(), kDispPageBreak, Variant(c.put)), S_OK) << c.address;
    EXPECT_EQ(Get(At(c.address).Get(), kDispPageBreak).AsInteger(), c.read) << c.address << " " << c.put;
  }
  // B6 lay inside the block B5:C9, whose break went above row 5 only.
  EXPECT_EQ(Get(At("B6").Get(), kDispPageBreak).AsInteger(), -4142);
}
