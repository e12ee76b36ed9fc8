// Formulas: reading the file formats, keeping formulas as written, computing dependants and long
// chains without recursion.
#include "platform/automation/tests/RangeFixture.h"

#include "platform/automation/Formula.h"

// Exercises formulas at two levels: Formula::Read on bare text without a leading equals sign, and
// whole formulas put into cells through the range fixture. The grammar table separates text that
// cannot be read, which gives a null result, from text that is read but not computed. The cell
// tests write inputs, put formulas beside them and read the shown text, so a changed input has to
// appear in the next read of a dependant. Circular references and a very long chain come last,
// because both would defeat a plain recursive evaluation.
TEST(FormulaGrammar, ReadsTheFileFormatsFormulasAndRefusesTheRest) {
  struct Case {
    const char16_t* text;
    bool readable;
    bool computable;
  };
  // The third column matters only where the second is true, since a null result has nothing to
  // ask. ROUND needs exactly two arguments to be computable, but the second may be empty:
  // round(A1,) computes, ROUND(A1) is only kept. XFE1 is one column past XFD, the last of a sheet.
  const Case cases[] = {
      {u"1+2*3", true, true},           {u"-A1", true, true},           {u"SUM(K$17:K$40)", true, true},
      {u"sum(a:a, 1:3, B2)", true, true}, {u"(1+2)/E20-B31", true, true}, {u"SUM(1,,2)", true, true},
      {u"A1%", true, false},            {u"+A1", true, false},           {u"\"a\"\"b\"&\"c\"", true, false},
      {u"A1>=B1", true, false},         {u"A1<>B1", true, false},        {u"2^3", true, false},
      {u"'It''s'!$A$1:B2", true, false}, {u"Sheet2!A1", true, false},    {u"IF(A1,,2)", true, false},
      {u"NOW()", true, false},          {u"TRUE", true, false},          {u"#N/A", true, false},
      {u"Rate*2", true, false},         {u".5E+3", true, true},          {u"XFE1", true, false},
      {u"SUM(", false, false},          {u"1+*", false, false},          {u"(1", false, false},
      {u"1)", false, false},            {u"1,2", false, false},          {u"\"abc", false, false},
      {u"#FOO", false, false},          {u"A1 B1", false, false},        {u"", false, false},
      {u"SUM(1)(2)", false, false},     {u"+", false, false},            {u"'Sheet'A1", false, false},
      {u"SUM(-)", false, false},        {u"1.2.3", false, false},        {u"1E", false, false},
      {u"ROUND(SUM(C$5:Z$5),2)", true, true}, {u"round(A1,)", true, true}, {u"ROUND(A1)", true, false},
      {u"ROUND(A1,2,3)", true, false},
  };
  for (const Case& c : cases) {
    auto f = Formula::Read(c.text);
    EXPECT_EQ(f != nullptr, c.readable) << WideToAnsi(c.text);
    if (f) {
      EXPECT_EQ(f->Computable(), c.computable) << WideToAnsi(c.text);
    }
  }
  // Deep or long texts neither recurse nor run away.
  EXPECT_NE(Formula::Read(WideString(4000, u'(') + u"1" + WideString(4000, u')')), nullptr);
  // The nested parentheses above make 8001 characters and must be read, so a limit on length has
  // to fall between that and these 8193 digits.
  EXPECT_EQ(Formula::Read(WideString(8193, u'1')), nullptr);
  EXPECT_NE(Formula::Read(WideString(4095, u'-') + u"1"), nullptr);
}

TEST_F(RangeTest, FormulasAreKeptAsWrittenAndComputedWhenRead) {
  // K19 stays unwritten and K18 holds text. SUM over K17 to K20 passes over both and gives 1.5 + 2
  // = 3.5, while plain arithmetic counts the empty cell as 0 and turns the text into #VALUE!.
  Write("K17", Variant("1.5"));
  Write("K18", Variant("abc"));
  Write("K20", Variant(2));
  Write("B5", Variant("10"));
  Write("C9", Variant("3.25"));
  struct Case {
    const char* formula;
    const char* text;
  };
  const Case cases[] = {
      {"=SUM(K$17:K$20)", "3.5"},
      {"=B5-C9", "6.75"},
      {"=2+3*4", "14"},
      {"=-2*3", "-6"},
      {"=(1+2)*3", "9"},
      {"=10/4", "2.5"},
      {"=1/0", "#DIV/0!"},
      {"=K18+1", "#VALUE!"},
      {"=K19+1", "1"},
      {"=K19", "0"},
      {"=SUM(K17,K18,5)", "6.5"},
      // ROUND: half away from zero on the number as shown, 1.005 and 2.675 although their binary
      // values lie just below; digits below zero round left of the point, a fraction is cut.
      {"=ROUND(1.005,2)", "1.01"},
      {"=ROUND(2.675,2)", "2.68"},
      {"=ROUND(-2.5,0)", "-3"},
      {"=ROUND(1234.5,-2)", "1200"},
      {"=ROUND(1.26,1.9)", "1.3"},
      {"=ROUND(SUM(K$17:K$20),0)", "4"},
      {"=ROUND(C9,)", "3"},
      {"=ROUND(K18,2)", "#VALUE!"},
      {"=ROUND(1/0,2)", "#DIV/0!"},
      {"=FOO(1)", "#NAME?"},
      {"=AVERAGE(A1:A3)", "#NAME?"},
      {"='Sheet 2'!A1", "#NAME?"},
      {"=1/0+FOO()", "#NAME?"},
  };
  for (const Case& c : cases) {
    auto cell = At("M1");
    ASSERT_EQ(Put(cell.Get(), kDispValue, Variant(c.formula)), S_OK) << c.formula;
    EXPECT_EQ(Text(cell.Get()), c.text) << c.formula;
    // The written text comes back even when the result is an error, so a formula with a function
    // that is not computed, such as AVERAGE, is not lost.
    EXPECT_EQ(Get(cell.Get(), kDispFormula).AsString(), c.formula);
  }
  // M1 still holds the last case, so its value is an error variant and not the string #NAME?.
  EXPECT_EQ(Get(At("M1").Get(), kDispValue).VarType(), varError);
  EXPECT_EQ(Get(At("K17").Get(), kDispFormula).AsDouble(), 1.5);

  // A text that reads as a number counts as that number in arithmetic; another text does not.
  Write("M2", Variant("=B5-C9"));
  // The apostrophe makes the entry text, yet its characters read as 12, so the difference is 12 -
  // 3.25 = 8.75.
  Write("B5", Variant("'12"));
  EXPECT_EQ(TextAt("M2"), "8.75");
  Write("B5", Variant("'twelve"));
  EXPECT_EQ(TextAt("M2"), "#VALUE!");
  Write("C9", Variant("=1/0"));
  // B5 has to be a number again, or its text would be a second cause of an error in M2 beside the
  // division in C9.
  Write("B5", Variant(1));
  EXPECT_EQ(TextAt("M2"), "#DIV/0!");

  // Formulas that cannot be read are refused and leave the cell as it was.
  for (const char* bad : {"=SUM(", "=1+*", "=(1", "=SUM(1)(2)"}) {
    EXPECT_EQ(Put(At("M2").Get(), kDispValue, Variant(bad)), DISP_E_EXCEPTION) << bad;
    EXPECT_EQ(Get(At("M2").Get(), kDispFormula).AsString(), "=B5-C9");
  }
}

TEST_F(RangeTest, DependantsFollowTheirCellsAndCirclesGiveZero) {
  Write("A1", Variant(1));
  Write("A2", Variant("=A1*10"));
  Write("A3", Variant("=SUM(A1:A2)"));
  // A2 is 1*10, so the sum is 1 + 10 = 11. After A1 becomes 2 the sum is read before A2, so that
  // read has to bring the formula in between up to date too.
  EXPECT_EQ(TextAt("A3"), "11");
  Write("A1", Variant(2));
  EXPECT_EQ(TextAt("A3"), "22");
  EXPECT_EQ(TextAt("A2"), "20");
  ASSERT_EQ(LateCall(At("A1").Get(), kDispClearRange, DISPATCH_METHOD, {}), S_OK);
  EXPECT_EQ(TextAt("A3"), "0");

  Write("C1", Variant("=D1+1"));
  Write("D1", Variant("=C1+1"));
  // Each cell of the circle shows 0 and not 1: the +1 is not applied to a value that cannot be
  // settled. F1 is outside the circle and takes C1 as 0, giving 5.
  EXPECT_EQ(TextAt("C1"), "0");
  EXPECT_EQ(TextAt("D1"), "0");
  Write("E1", Variant("=E1"));
  EXPECT_EQ(TextAt("E1"), "0");
  Write("F1", Variant("=C1+5"));
  EXPECT_EQ(TextAt("F1"), "5");
  // Breaking the circle computes again.
  Write("D1", Variant(7));
  EXPECT_EQ(TextAt("C1"), "8");
  EXPECT_EQ(TextAt("F1"), "13");
}

TEST_F(RangeTest, AChainOfAHundredThousandFormulasIsComputedWithoutRecursion) {
  constexpr int kChain = 100000;
  Write("A1", Variant(1));
  Variant formulas = VarArrayCreate({1, kChain - 1, 1, 1}, varVariant);
  // The array is one column with rows counted from 1, so element i - 1 lands in row i, the range
  // starting at A2. Each formula adds 1 to the cell above, so row n shows n while A1 is 1.
  for (int i = 2; i <= kChain; ++i) formulas.Element({i - 1, 1}) = Variant("=A" + IntToStr(i - 1) + "+1");
  Write("A2:A" + IntToStr(kChain), formulas);
  EXPECT_EQ(TextAt("A" + IntToStr(kChain)), "100000");
  Write("A1", Variant(11));
  // Raising A1 from 1 to 11 moves every row up by 10. The far end is read first, which makes the
  // whole chain stale at once.
  EXPECT_EQ(TextAt("A" + IntToStr(kChain)), "100010");
  EXPECT_EQ(TextAt("A50000"), "50010");
}
