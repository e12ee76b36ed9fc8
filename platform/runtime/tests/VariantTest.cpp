// Variants: type codes, conversions, date texts, comparisons, arithmetic and arrays.
#include "platform/runtime/Variant.h"

#include <gtest/gtest.h>

#include "platform/runtime/DateFormat.h"
#include "platform/runtime/FormatSettings.h"

TEST(Variant, TypeCodesFollowTheValue) {
  struct Case {
    Variant v;
    TVarType type;
  };
  // The codes are written as numbers, so a renumbered constant fails the test. The last one,
  // 0x200C, is the array flag 0x2000 combined with 12, the code of a variant element.
  const Case cases[] = {
      {Variant(), 0},
      {Null(), 1},
      {Variant(SmallInt{1}), 2},
      {Variant(1), 3},
      {Variant(1.5f), 4},
      {Variant(1.5), 5},
      {Variant(Currency(1)), 6},
      {Variant::FromDate(36526.0), 7},
      {Variant(WideString(u"w")), 8},
      {Variant(true), 11},
      {Variant(ShortInt{1}), 16},
      {Variant(Byte{1}), 17},
      {Variant(Word{1}), 18},
      {Variant(LongWord{1}), 19},
      {Variant(Int64{1}), 20},
      {Variant("s"), 0x100},
      {VarArrayOf({1, 2}), 0x200C},
  };
  for (const Case& c : cases) EXPECT_EQ(VarType(c.v), c.type) << VarTypeAsText(c.type);
  EXPECT_TRUE(VarIsNull(Null()));
  EXPECT_TRUE(VarIsEmpty(Unassigned()));
  EXPECT_FALSE(VarIsEmpty(Null()));
}

TEST(Variant, Conversions) {
  // True is -1 as an integer, all bits set, not 1.
  EXPECT_EQ(Variant(true).AsInteger(), -1);
  EXPECT_EQ(Variant(false).AsString(), "False");
  EXPECT_EQ(Variant(true).AsString(), "True");
  EXPECT_TRUE(Variant("true").AsBoolean());
  EXPECT_FALSE(Variant("FALSE").AsBoolean());
  // Text that is neither true nor false is read as a number, and any nonzero number counts as
  // true.
  EXPECT_TRUE(Variant("2").AsBoolean());
  EXPECT_EQ(Variant(" 42").AsInteger(), 42);
  EXPECT_EQ(Variant("2.5").AsInteger(), 2);  // ties to even
  EXPECT_EQ(Variant(3.5).AsInteger(), 4);
  EXPECT_EQ(Variant(Currency(2.5)).AsInteger(), 2);
  EXPECT_EQ(Variant("1.25").AsDouble(), 1.25);
  // Currency counts in 1/10000 units, so 0.1 is exactly 1000 of them.
  EXPECT_EQ(Variant("0.1").AsCurrency().Units(), 1000);
  // The double sum is 0.30000000000000004; the text is rounded to fewer digits than that, which
  // hides the error.
  EXPECT_EQ(Variant(0.1 + 0.2).AsString(), "0.3");
  EXPECT_EQ(Variant(0.1f).AsString(), "0.1");  // Single prints 7 digits
  EXPECT_EQ(Variant(Currency(1.5)).AsString(), "1.5");
  // Above 2147483647, so a conversion through a signed 32-bit integer would print a negative
  // number.
  EXPECT_EQ(Variant(LongWord{4000000000u}).AsString(), "4000000000");
  // An unassigned variant converts to zero or empty text, whereas Null raises an error in
  // AsInteger and becomes empty text only through VarToStr.
  EXPECT_EQ(Variant().AsInteger(), 0);
  EXPECT_EQ(Variant().AsString(), "");
  EXPECT_EQ(VarToStr(Null()), "");
  // Narrow strings hold one byte per character here: U+00E9 is the single byte E9, not the two
  // bytes of UTF-8.
  EXPECT_EQ(Variant(WideString(u"caf\u00E9")).AsString(), "caf\xE9");
  EXPECT_EQ(Variant("caf\xE9").AsWideString(), u"caf\u00E9");

  try {
    Null().AsInteger();
    FAIL();
  } catch (const EVariantTypeCastError& e) {
    // The message names Int64 although AsInteger was called, so callers see the 64-bit type in the
    // text.
    EXPECT_EQ(e.Message(), "Could not convert variant of type (Null) into type (Int64)");
  }
  EXPECT_THROW(Variant("abc").AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant("abc").AsDouble(), EVariantError);
  // 2 to the power 40 does not fit in 32 bits; it raises an error instead of losing its high bits.
  EXPECT_THROW(Variant(Int64{1} << 40).AsInteger(), EVariantTypeCastError);
  EXPECT_THROW(Variant(1e300).AsCurrency(), EVariantTypeCastError);

  EXPECT_EQ(VarType(VarAsType(Variant("12"), varSmallint)), varSmallint);
  EXPECT_EQ(VarAsType(Variant("12"), varSmallint).AsInteger(), 12);
  EXPECT_THROW(VarAsType(Variant(70000), varSmallint), EVariantTypeCastError);
  EXPECT_EQ(VarAsType(Variant(1), varBoolean).AsString(), "True");
  EXPECT_EQ(VarAsType(Variant(3), varString).AsString(), "3");
}

TEST(Variant, DateTextGoesThroughTheHook) {
  // The hook is shared by the whole program, so this test must put the installed one back at its
  // end, or later tests would see dates as plain numbers.
  SetVariantDateToStr(nullptr);  // the default, in place of the one the date formatting installs
  EXPECT_EQ(Variant::FromDate(36526.5).AsString(), "36526.5");
  SetVariantDateToStr([](TDateTime d) { return String(d == 36526.0 ? "1/1/2000" : "?"); });
  EXPECT_EQ(Variant::FromDate(36526.0).AsString(), "1/1/2000");
  SetVariantDateToStr(nullptr);
  EXPECT_EQ(Variant::FromDate(36526.0).AsString(), "36526");
  InstallVariantDateHooks();
}

TEST(Variant, Comparisons) {
  EXPECT_TRUE(Variant(1) == Variant(1.0));
  // Exact in Currency units, 1000 + 2000 = 3000; the same sum in doubles would not equal 0.3.
  EXPECT_TRUE(Variant(Currency(0.3)) == Variant(Currency(0.1)) + Variant(Currency(0.2)));
  EXPECT_TRUE(Variant("10") == Variant(10));
  // A string compared with a number is converted to a number first; two strings compare as text,
  // where "9" follows "10".
  EXPECT_TRUE(Variant("9") < Variant(10));   // numeric, not text order
  EXPECT_TRUE(Variant("9") > Variant("10"));  // text order
  EXPECT_FALSE(Variant("abc") == Variant("ABC"));
  EXPECT_TRUE(Variant(true) == Variant(-1));
  // An unassigned variant takes the neutral value of the other operand's kind: 0 beside a number,
  // empty text beside a string.
  EXPECT_TRUE(Variant() == Variant(0));
  EXPECT_TRUE(Variant() == Variant(""));
  EXPECT_TRUE(Null() == Null());
  EXPECT_FALSE(Null() == Variant(0));
  EXPECT_TRUE(Null() != Variant(0));
  EXPECT_TRUE(Null() < Variant(-100));
  EXPECT_TRUE(Variant("") > Null());
  // The operators order Null below other values, but VarCompareValue reports only that the two
  // differ, not which is less.
  EXPECT_EQ(VarCompareValue(Null(), Variant(1)), vrNotEqual);
  EXPECT_EQ(VarCompareValue(Variant(2), Variant(1.5)), vrGreaterThan);
  EXPECT_THROW((void)(Variant("abc") < Variant(1)), EVariantTypeCastError);
  EXPECT_THROW((void)(VarArrayOf({1}) == Variant(1)), EVariantError);
}

TEST(Variant, Arithmetic) {
  struct Case {
    Variant result, expected;
    TVarType type;
  };
  // Integer sums widen on overflow: 2147483647 + 1 becomes a 64-bit 2147483648. Currency division
  // rounds to whole units, 10 / 3 giving 33333 units or 3.3333. Two dates subtract to a plain
  // number of days, and the remainder takes the sign of the dividend, so -7 mod 2 is -1.
  const Case cases[] = {
      {Variant(2) + Variant(3), Variant(5), varInteger},
      {Variant(2147483647) + Variant(1), Variant(Int64{2147483648LL}), varInt64},
      {Variant(Int64{1}) + Variant(1), Variant(2), varInt64},
      {Variant(7) / Variant(2), Variant(3.5), varDouble},
      {Variant(1.5) * Variant(2), Variant(3.0), varDouble},
      {Variant(Currency(0.1)) + Variant(Currency(0.2)), Variant(Currency(0.3)), varCurrency},
      {Variant(Currency(10)) / Variant(3), Variant(Currency::FromUnits(33333)), varCurrency},
      {Variant("2") + Variant(3), Variant(5), varInteger},
      {Variant("2.5") + Variant(1), Variant(3.5), varDouble},
      {Variant("ab") + Variant("cd"), Variant("abcd"), varString},
      {Variant("5") - Variant("2"), Variant(3), varInteger},
      {Variant() + Variant(4), Variant(4), varInteger},
      {Variant::FromDate(100) + Variant(1), Variant::FromDate(101), varDate},
      {Variant::FromDate(100) - Variant::FromDate(90), Variant(10.0), varDouble},
      {VarIntDiv(Variant(7), Variant(2)), Variant(3), varInteger},
      {VarMod(Variant(-7), Variant(2)), Variant(-1), varInteger},
      {VarOr(Variant(true), Variant(false)), Variant(true), varBoolean},
      {VarAnd(Variant(6), Variant(3)), Variant(2), varInteger},
      {VarNot(Variant(false)), Variant(true), varBoolean},
      {-Variant(5), Variant(-5), varInteger},
      {-Variant(Currency(1.5)), Variant(Currency(-1.5)), varCurrency},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // The type is checked apart from the value because equality crosses types: an integer 3 would
    // pass as equal to a double 3.0.
    EXPECT_EQ(VarType(cases[i].result), cases[i].type) << i;
    EXPECT_TRUE(cases[i].result == cases[i].expected) << i << " " << VarToStr(cases[i].result);
  }
  // Null wins before the other operand is looked at: neither the text "x", which is no number, nor
  // the zero divisor raises an error.
  EXPECT_TRUE(VarIsNull(Null() + Variant(1)));
  EXPECT_TRUE(VarIsNull(Variant("x") * Null()));
  EXPECT_TRUE(VarIsNull(VarMod(Null(), Variant(0))));
  EXPECT_THROW(Variant("abc") + Variant(1), EVariantTypeCastError);
  // The two divisions fail with different exceptions: EZeroDivide for the floating one, EDivByZero
  // for the integer one.
  EXPECT_THROW(Variant(1.0) / Variant(0), EZeroDivide);
  EXPECT_THROW(VarIntDiv(Variant(1), Variant(0)), EDivByZero);
}

TEST(Variant, Arrays) {
  // Bounds come as low and high pairs, so this is one dimension running from 1 to 3. Variant
  // elements start unassigned.
  Variant a = VarArrayCreate({1, 3}, varVariant);
  EXPECT_EQ(VarType(a), varArray | varVariant);
  EXPECT_EQ(VarArrayDimCount(a), 1);
  EXPECT_EQ(VarArrayLowBound(a, 1), 1);
  EXPECT_EQ(VarArrayHighBound(a, 1), 3);
  EXPECT_TRUE(VarIsEmpty(a[2]));
  a[3] = "three";
  Variant copy = a;
  copy[3] = 3;
  EXPECT_EQ(a[3].AsString(), "three");  // arrays copy on assignment
  EXPECT_THROW(a[0], EVariantArrayError);
  EXPECT_THROW(a[4], EVariantArrayError);

  // Two pairs give two dimensions, 0 to 1 and 5 to 7, so six elements; integer elements start at
  // 0.
  Variant grid = VarArrayCreate({0, 1, 5, 7}, varInteger);
  EXPECT_EQ(VarArrayDimCount(grid), 2);
  EXPECT_EQ(VarArrayLowBound(grid, 2), 5);
  EXPECT_EQ(VarArrayHighBound(grid, 2), 7);
  EXPECT_EQ(VarType(grid.Element({1, 7})), varInteger);
  grid.Element({1, 7}) = 9;
  EXPECT_EQ(grid.Element({1, 7}).AsInteger(), 9);
  EXPECT_EQ(grid.Element({0, 7}).AsInteger(), 0);
  // An element needs one index per dimension, and dimensions are numbered from 1, so a third one
  // does not exist in this grid.
  EXPECT_THROW(grid.Element({1}), EVariantArrayError);
  EXPECT_THROW(VarArrayHighBound(grid, 3), EVariantArrayError);

  // Arrays made from a list start at 0, so three values end at index 2.
  const Variant of = VarArrayOf({1, "two", Null()});
  EXPECT_EQ(VarArrayHighBound(of, 1), 2);
  EXPECT_EQ(of[1].AsString(), "two");
  EXPECT_TRUE(VarIsNull(of[2]));
  // Asking a plain value for its dimensions is allowed and gives 0; indexing it is an error.
  EXPECT_EQ(VarArrayDimCount(Variant(1)), 0);
  EXPECT_THROW(Variant(1)[0], EVariantArrayError);
}
