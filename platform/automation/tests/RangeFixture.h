// A workbook of one sheet and late-bound helpers for its ranges.
#pragma once

#include "platform/automation/tests/ServerFixture.h"
#include "platform/automation/Range.h"
#include "platform/runtime/CodePages.h"

// Gives each range test a fresh workbook, with its first sheet as the default target, and wraps
// the dispatch calls that tests repeat.
class RangeTest : public ServerTest {
 protected:
  void SetUp() override {
    ServerTest::SetUp();
    // This must come before AddBook, which creates the book with that many sheets; the second one
    // serves tests that reach across sheets.
    ASSERT_EQ(LateCall(app.Get(), kDispSheetsInNewWorkbook, DISPATCH_PROPERTYPUT, {Variant(2)}), S_OK);
    book = AddBook();
    sheet = GetObj(SheetsOf(book.Get()).Get(), kDispItem, {1});
  }
  // The sheet's range at `address` (early-bound, as the components ask for it).
  ComPtr<IDispatch> At(const String& address, IDispatch* onSheet = nullptr) {
    Variant v;
    auto ws = ServerCast<Worksheet>(onSheet ? onSheet : sheet.Get());
    EXPECT_EQ(ws->Call(kDispRange, DISPATCH_PROPERTYGET, {Variant(address)}, &v), S_OK) << address;
    return VarToDispatch(v);
  }
  HRESULT Put(IDispatch* target, DISPID id, const Variant& value, EXCEPINFO* info = nullptr) {
    return LateCall(target, id, DISPATCH_PROPERTYPUT, {value}, nullptr, info);
  }
  String Text(IDispatch* range) { return VarToStr(Get(range, kDispText)); }
  String TextAt(const String& address) { return Text(At(address).Get()); }
  // Expects success; a test of a refused write calls Put and checks its HRESULT.
  void Write(const String& address, const Variant& value) {
    EXPECT_EQ(Put(At(address).Get(), kDispValue, value), S_OK) << address;
  }
  String AddressOf(IDispatch* range) {
    // The two false arguments ask for relative rows and columns, B2 rather than $B$2.
    return Get(range, kDispAddress, {Variant(false), Variant(false)}).AsString();
  }
  ComPtr<IDispatch> book;
  ComPtr<IDispatch> sheet;
};
