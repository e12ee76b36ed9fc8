// Range addresses: texts that name blocks, ranges of a worksheet, and items, offsets and resizes of a
// range.
#include "platform/automation/tests/RangeFixture.h"

#include "platform/automation/CellAddress.h"

TEST(CellAddress, TextsGiveBlocksOrNothing) {
  struct Case {
    const char* text;
    const char* address;  // "" when refused
  };
  // Corners may come in any order and are sorted, so "D4:B2" gives $B$2:$D$4; '$' markers are
  // accepted but not kept. XFD is column 24 * 676 + 6 * 26 + 4 = 16384, the last one, so XFE1 is
  // refused, as is row 1048577. Both ends must be of one kind: "A1:2" and "A:1" are refused, and
  // so is a lone column or row or a space at either end.
  const Case cases[] = {
      {"A1", "$A$1"},          {"b2", "$B$2"},        {"$B$2:$D$4", "$B$2:$D$4"}, {"D4:B2", "$B$2:$D$4"},
      {"d2:b4", "$B$2:$D$4"},  {"2:4", "$2:$4"},      {"4:2", "$2:$4"},           {"$2:$4", "$2:$4"},
      {"B:D", "$B:$D"},        {"d:b", "$B:$D"},      {"XFD1048576", "$XFD$1048576"}, {"A$1:$B2", "$A$1:$B$2"},
      {"", ""},                {"ZZZ1", ""},          {"XFE1", ""},               {"A0", ""},
      {"A1048577", ""},        {"A1:", ""},           {":A1", ""},                {"Total", ""},
      {"Sheet2!A1", ""},       {"A1:2", ""},          {"A:1", ""},                {"A", ""},
      {"2", ""},               {"A$", ""},            {"$", ""},                  {" A1", ""},
      {"A1:B2:C3", ""},        {"A1 ", ""},           {"R1C1", ""},               {"1A", ""},
  };
  for (const Case& c : cases) {
    auto block = ParseAddress(c.text);
    // A refused text becomes the empty string, so one comparison covers both outcomes.
    EXPECT_EQ(block ? FormatAddress(*block) : String(), c.address) << c.text;
  }
  EXPECT_EQ(FormatAddress(*ParseAddress("B2:D4"), false, false), "B2:D4");
  // The first flag marks rows and the second columns, so true and false give B$2 and not $B2.
  EXPECT_EQ(FormatAddress(*ParseAddress("B2:D4"), true, false), "B$2:D$4");
  EXPECT_EQ(FormatAddress(*ParseAddress("B2"), false, false), "B2");
  EXPECT_EQ(FormatAddress(*ParseAddress("2:4"), false, false), "2:4");
  EXPECT_EQ(FormatAddress(*ParseAddress("B:D"), false, false), "B:D");
  EXPECT_EQ(ColumnLetters(16384), "XFD");
  // Column letters have no zero digit: after Z (26) comes AA, 1 * 26 + 1 = 27.
  EXPECT_EQ(ColumnLetters(27), "AA");
  EXPECT_EQ(ColumnOfLetters("aa"), 27);
}

TEST_F(RangeTest, WorksheetRangeTakesTextsAndRangesOfItsOwnSheet) {
  auto ws = ServerCast<Worksheet>(sheet.Get());
  auto other = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {2});
  Variant v;
  // The two arguments are opposite corners in any order: C5 and a1 span A1:C5.
  ASSERT_EQ(ws->Call(kDispRange, DISPATCH_PROPERTYGET, {Variant("C5"), Variant("a1")}, &v), S_OK);
  EXPECT_EQ(AddressOf(VarToDispatch(v).Get()), "A1:C5");
  auto b2 = At("B2");
  // A corner may be a range object as well as a text, and the two kinds can be mixed in one call.
  ASSERT_EQ(ws->Call(kDispRange, DISPATCH_PROPERTYGET, {Variant::FromDispatch(b2.Get()), Variant("D4")}, &v), S_OK);
  EXPECT_EQ(AddressOf(VarToDispatch(v).Get()), "B2:D4");
  // Refusals come back as automation errors, which the components show as an invalid address.
  const std::vector<Variant> refused = {Variant(""), Variant("ZZZ1"), Variant("A0"), Variant("A1:"),
                                         Variant("Total"), Variant("Sheet2!A1"), Variant(12)};
  for (const Variant& address : refused) {
    // Cleared on each pass, so error information from the previous address is not still there when
    // this one is checked.
    ClearErrorInfo();
    EXPECT_EQ(ws->Call(kDispRange, DISPATCH_PROPERTYGET, {address}, &v), DISP_E_EXCEPTION) << VarToStr(address);
    EXPECT_THROW(OleCheck(DISP_E_EXCEPTION), EOleException);
  }
  // A range of the second sheet is refused both as the only argument and as the second corner
  // beside a valid text.
  auto foreign = At("A1", other.Get());
  EXPECT_EQ(ws->Call(kDispRange, DISPATCH_PROPERTYGET, {Variant::FromDispatch(foreign.Get())}, &v), DISP_E_EXCEPTION);
  EXPECT_EQ(ws->Call(kDispRange, DISPATCH_PROPERTYGET, {Variant("A1"), Variant::FromDispatch(foreign.Get())}, &v),
            DISP_E_EXCEPTION);
}

TEST_F(RangeTest, AddressesItemsOffsetsAndResizes) {
  auto block = At("B2:D4");
  EXPECT_EQ(Get(block.Get(), kDispAddress).AsString(), "$B$2:$D$4");
  EXPECT_EQ(AddressOf(block.Get()), "B2:D4");
  // The arguments run row first, then column, as in FormatAddress: a relative row and an absolute
  // column give $B2.
  EXPECT_EQ(Get(block.Get(), kDispAddress, {Variant(false), Variant(true)}).AsString(), "$B2:$D4");
  EXPECT_EQ(AddressOf(At("B2").Get()), "B2");
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispEntireRow).Get()), "2:4");
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispEntireColumn).Get()), "B:D");
  EXPECT_EQ(Get(GetObj(block.Get(), kDispEntireRow).Get(), kDispAddress).AsString(), "$2:$4");
  Variant v;
  // A third argument of -4150 is refused with an error, not ignored.
  EXPECT_EQ(LateCall(block.Get(), kDispAddress, DISPATCH_PROPERTYGET, {Variant(true), Variant(true), Variant(-4150)}, &v),
            DISP_E_EXCEPTION);

  auto cells = GetObj(sheet.Get(), kDispCells);
  EXPECT_EQ(AddressOf(GetObj(cells.Get(), kDispItem, {1, 1}).Get()), "A1");
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispItem, {1, 1}).Get()), "B2");
  // Items count from 1 at the block's own top left cell: row 2 + 2 - 1 = 3 and column B + 3 - 1 =
  // D, hence D3.
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispItem, {2, 3}).Get()), "D3");
  // Addresses given to a range are relative to it too, so A1 is its top left cell B2 and A1 to B2
  // becomes B2:C3.
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispRange, {"A1"}).Get()), "B2");
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispRange, {"A1", "B2"}).Get()), "B2:C3");
  EXPECT_EQ(AddressOf(GetObj(block.Get(), kDispColumns).Get()), "B2:D4");

  struct Case {
    DISPID id;
    const char* from;
    std::vector<Variant> args;
    const char* result;  // "" when refused
  };
  // An offset moves both corners and an omitted argument moves nothing; a resize keeps the top
  // left cell, and an omitted argument keeps that dimension. A result that leaves the sheet is
  // refused, not clipped: B2:D4 moved up by 2 would start at row 0, and A1048576 with 2 rows would
  // end at row 1048577. Sizes below 1 are refused as well.
  const std::vector<Case> cases = {
      {kDispOffset, "B2:D4", {1, 2}, "D3:F5"},
      {kDispOffset, "B2:D4", {EmptyParam(), 1}, "C2:E4"},
      {kDispOffset, "B2:D4", {-1, -1}, "A1:C3"},
      {kDispOffset, "B2:D4", {-2, 0}, ""},
      {kDispOffset, "B2", {0, -2}, ""},
      {kDispOffset, "XFD1048576", {1, 0}, ""},
      {kDispOffset, "XFC1", {0, 1}, "XFD1"},
      {kDispResize, "B2:D4", {1, 1}, "B2"},
      {kDispResize, "B2:D4", {EmptyParam(), 5}, "B2:F4"},
      {kDispResize, "B2", {3}, "B2:B4"},
      {kDispResize, "B2", {0, 1}, ""},
      {kDispResize, "B2", {1, -3}, ""},
      {kDispResize, "A1048576", {2, 1}, ""},
      {kDispResize, "XFD1", {1, 2}, ""},
  };
  for (const Case& c : cases) {
    Variant out;
    // The range made by At lives until the end of this statement, so the raw pointer stays valid
    // during the call.
    const HRESULT hr = LateCall(At(c.from).Get(), c.id, DISPATCH_PROPERTYGET, c.args, &out);
    if (*c.result) {
      ASSERT_EQ(hr, S_OK) << c.from << " " << c.id;
      EXPECT_EQ(AddressOf(VarToDispatch(out).Get()), c.result) << c.from << " " << c.id;
    } else {
      EXPECT_EQ(hr, DISP_E_EXCEPTION) << c.from << " " << c.id;
    }
  }
}
