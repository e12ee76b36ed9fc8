// The fixed-width text routines at their edges, with the layouts' own examples.
#include "app/base/PayrollStrings.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Runs the text routines over tables of small examples, most of them at an edge: text longer than
// the width, a start past the end, an empty pattern, a negative count. A Case holds its call as a
// function, so nothing is evaluated until RunCases reaches it, and a failure is reported under
// that case's description. Routines that change their argument or return C strings are checked
// line by line further down.
struct Case {
  const char* what;
  std::function<String()> call;
  String expected;
};

void RunCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) EXPECT_EQ(c.call(), c.expected) << c.what;
}

}  // namespace

// For JustifyText, 'R' puts the blanks behind the text and any other letter puts them in front;
// text that is too long loses its end either way. PadLeft and PadRight never cut. MidString counts
// from 1. Widths and starts cast to Byte wrap at 256, so 260 pads to 4 and gives "0012", and a
// start of 259 reads from 3.
TEST(PayrollStrings, NewStringRoutines) {
  // ReplaceAll goes through the text once and does not look again at what it has put in: "AAA"
  // with "A" to "AA" gives six letters and ends. A text of a single character comes back unchanged
  // even when it equals the pattern, so "P" stays "P".
  RunCases({
      {"justify right side pads behind", [] { return JustifyText("ABC", 5, 'R'); }, "ABC  "},
      {"justify left side pads in front", [] { return JustifyText("ABC", 5, 'L'); }, "  ABC"},
      {"justify any other side pads in front", [] { return JustifyText("ABC", 4, 'x'); }, " ABC"},
      {"justify longer text cuts", [] { return JustifyText("ABCDEFG", 5, 'R'); }, "ABCDE"},
      {"justify equal length unchanged", [] { return JustifyText("ABCDE", 5, 'L'); }, "ABCDE"},
      {"justify beyond one byte", [] { return JustifyText("A", 300, 'R').substr(298); }, "  "},
      {"justify negative width", [] { return JustifyText("ABC", -1, 'R'); }, ""},
      {"mid", [] { return MidString("ABCDEF", 3, 2); }, "CD"},
      {"mid past the end", [] { return MidString("AB", 5, 1); }, ""},
      {"mid to the end", [] { return MidString("ABCDEF", 5, 10); }, "EF"},
      {"mid start modulo 256", [] { return MidString("ABCDEF", static_cast<Byte>(3 + 256), 2); }, "CD"},
      {"mid start 0 counts as 1", [] { return MidString("ABCDEF", 0, 2); }, "AB"},
      {"pad left zeros", [] { return PadLeft("12", 5, '0'); }, "00012"},
      {"pad left longer unchanged", [] { return PadLeft("123456", 5, '0'); }, "123456"},
      {"pad left width modulo 256", [] { return PadLeft("12", static_cast<Byte>(260), '0'); }, "0012"},
      {"pad right", [] { return PadRight("12", 4, '*'); }, "12**"},
      {"pad right longer unchanged", [] { return PadRight("12345", 4, '*'); }, "12345"},
      {"pad left with", [] { return PadLeftWith("7", '0', 3); }, "007"},
      {"pad left with already long", [] { return PadLeftWith("7777", '0', 3); }, "7777"},
      {"replace", [] { return ReplaceAll("PSX", "PS", "0"); }, "0X"},
      {"replace one character text unchanged", [] { return ReplaceAll("P", "P", "0"); }, "P"},
      {"replace empty text", [] { return ReplaceAll("", "P", "0"); }, ""},
      {"replace not rescanned", [] { return ReplaceAll("AAA", "A", "AA"); }, "AAAAAA"},
      {"replace empty pattern", [] { return ReplaceAll("ABC", "", "0"); }, "ABC"},
      {"replace at the end", [] { return ReplaceAll("XXPS", "PS", "0"); }, "XX0"},
      {"replace partial pattern at the end", [] { return ReplaceAll("XXP", "PS", "0"); }, "XXP"},
      {"replace longer replacement keeps the tail", [] { return ReplaceAll("AB", "A", "XYZ"); }, "XYZB"},
      {"trim keeps tabs", [] { return TrimSpaces("\t A \t"); }, "\t A \t"},
      {"trim spaces", [] { return TrimSpaces("  A B  "); }, "A B"},
      {"trim all spaces", [] { return TrimSpaces("   "); }, ""},
      {"left trim", [] { return LTrimSpaces("  A  "); }, "A  "},
      {"right trim", [] { return RTrimSpaces("  A  "); }, "  A"},
      {"spaces", [] { return Spaces(3); }, "   "},
      {"no spaces", [] { return Spaces(-2); }, ""},
      {"char string", [] { return CharString('-', 4); }, "----"},
      {"two digits of 7", [] { return TwoDigitText(7); }, "07"},
      {"two digits of 12", [] { return TwoDigitText(12); }, "12"},
      {"two digits of 0", [] { return TwoDigitText(0); }, "00"},
  });
}

TEST(PayrollStrings, ReplaceWorksOnTextsBeyondAnyFixedBuffer) {
  String text(100000, 'A');
  text += "PS";
  String result = ReplaceAll(text, "PS", "0");
  // 100000 letters and the one character that replaces "PS". The ASSERT also keeps back() from
  // being called on an empty result.
  ASSERT_EQ(result.size(), 100001u);
  EXPECT_EQ(result.back(), '0');
}

// The steps build on each other: each works on the text the one before has left, so moving or
// removing a line changes the expected values after it.
TEST(PayrollStrings, InPlaceRoutines) {
  String text = "ABC  ";
  TrimTrailingSpaces(text);
  EXPECT_EQ(text, "ABC");
  TruncateText(text, 2);
  EXPECT_EQ(text, "AB");
  // A limit beyond the length neither cuts nor pads.
  TruncateText(text, 5);
  EXPECT_EQ(text, "AB");
  PadLeftInPlace(text, 4, '0');
  EXPECT_EQ(text, "00AB");
  PadRightInPlace(text, 6, '.');
  EXPECT_EQ(text, "00AB..");
  // A width of 3 is below the 6 characters present, and padding must not shorten them.
  PadRightInPlace(text, 3, '.');
  EXPECT_EQ(text, "00AB..");
  ReplaceAllInPlace(text, "..", "!");
  EXPECT_EQ(text, "00AB!");

  EXPECT_STREQ(SkipLeadingSpaces("  A "), "A ");
  EXPECT_STREQ(SkipLeadingSpaces("   "), "");
  // A null pointer gives an empty text, not null, so the result can be read without a check.
  EXPECT_STREQ(SkipLeadingSpaces(nullptr), "");
  EXPECT_STREQ(RightPart("ABCDEF", 2), "EF");
  // Asking for more characters than there are gives the whole text.
  EXPECT_STREQ(RightPart("AB", 5), "AB");
  EXPECT_STREQ(RightPart("AB", 2), "AB");
  // Start, counted from 1, then length: 2 and 3 take the letters B, C and D.
  EXPECT_EQ(MidText("ABCDEF", 2, 3), "BCD");
  EXPECT_EQ(MidText("ABCDEF", 7, 1), "");
  EXPECT_EQ(MidText("ABCDEF", 2, 0), "");
}

// Class "T" gets the fixed clause whatever is passed in, and "Q" gets the passed clause back, even
// an empty one. Other classes get an empty text. The match is exact, so "t" and "T " fall among
// those others.
TEST(PayrollStrings, HideWageClauseByUserClass) {
  const String hide = "and Employee.\"hide_wage\" <> 'T'";
  struct {
    const char* userClass;
    const char* clause;
    String expected;
  } cases[] = {
      {"T", "ignored", hide},
      {"Q", "and EMPLOYEE.DIVISION_CODE='D1'", "and EMPLOYEE.DIVISION_CODE='D1'"},
      {"Q", "", ""},
      {"t", "x", ""},
      {"T ", "x", ""},
      {"F", "x", ""},
      {"", "x", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(HideWageClause(c.userClass, c.clause), c.expected) << c.userClass;
}
