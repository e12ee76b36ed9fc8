// The date-time picker's mouse, offscreen: a click selects the section under the pointer (found
// by measuring the text's prefixes), a click right of the text the last one, a double click the
// whole text; digits still pending are committed first; an empty picker leaves the click to the
// edit window.
#include <gtest/gtest.h>

#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/gui/Bitmap.h"

namespace {

class DateTimePickerMouseTest : public DateTimePickerFixture {
 protected:
  TPendingDigitsPicker* ShownPicker(TwwDTEditDataType Kind, TDateTime Value) {
    auto* p = NewPicker(Kind);
    p->SetDateTime(Value);
    other = ShowFormWithOtherEdit();
    TestKit::Focus(other);
    return p;
  }
  // The width of the first Count characters of the picker's text in its font.
  static Integer PrefixWidth(TPendingDigitsPicker* p, size_t Count) {
    TBitmap measure(1, 1);
    measure.Canvas()->SetFont(p->Font());
    return measure.Canvas()->TextWidth(p->Text().substr(0, Count));
  }
  static void ExpectSelection(TPendingDigitsPicker* p, Integer Section, Integer Start, Integer Length,
                              const char* Where) {
    EXPECT_EQ(p->CurrentSection(), Section) << Where;
    EXPECT_EQ(p->SelStart(), Start) << Where;
    EXPECT_EQ(p->SelLength(), Length) << Where;
  }
  TEdit* other = nullptr;
};

TEST_F(DateTimePickerMouseTest, AClickSelectsTheSectionUnderThePointer) {
  auto* p = ShownPicker(wwDTEdtDate, EncodeDate(2024, 3, 15));
  ASSERT_EQ(p->Text(), "15/03/2024");
  const Integer y = p->ClientHeight() / 2;
  struct Case {
    const char* where;
    size_t prefix;  // the pointer just right of this many characters
    Integer section, start, length;
  };
  const Case cases[] = {
      {"the year", 8, 3, 6, 4},
      {"the day", 1, 1, 0, 2},
      {"the month", 4, 2, 3, 2},
      {"right of the text", 10, 3, 6, 4},
  };
  for (const Case& c : cases) {
    const Integer x = c.prefix == 10 ? p->GetButtonPanelLeft() - 4 : PrefixWidth(p, c.prefix) + 1;
    TestKit::Click(p, x, y);
    EXPECT_TRUE(p->Focused()) << c.where;
    ExpectSelection(p, c.section, c.start, c.length, c.where);
  }
  TestKit::DblClick(p, PrefixWidth(p, 1), y);
  ExpectSelection(p, 1, 0, 10, "a double click selects the whole text");
}

TEST_F(DateTimePickerMouseTest, TheSectionsOfTheWholeFormatIncludeTheTime) {
  auto* p = ShownPicker(wwDTEdtDateTime, At(2024, 3, 15, 9, 30, 45));
  ASSERT_EQ(p->Text(), "15/03/2024 09:30:45");
  TestKit::Click(p, PrefixWidth(p, 15) + 1, p->ClientHeight() / 2);
  ExpectSelection(p, 5, 14, 2, "the minutes");
}

TEST_F(DateTimePickerMouseTest, DigitsStillPendingAreCommittedBeforeTheClickSelects) {
  auto* p = ShownPicker(wwDTEdtDate, EncodeDate(2024, 3, 15));
  TestKit::Focus(p);
  p->SetCurrentSection(1);
  p->TypePartialSection("7");
  TestKit::Click(p, PrefixWidth(p, 8) + 1, p->ClientHeight() / 2);
  EXPECT_EQ(p->DateTime(), EncodeDate(2024, 3, 7));
  EXPECT_FALSE(p->DigitsPending());
  ExpectSelection(p, 3, 6, 4, "the year of the committed value");
}

TEST_F(DateTimePickerMouseTest, AnEmptyPickerLeavesTheClickToTheEditWindow) {
  auto* p = NewPicker(wwDTEdtDate);
  other = ShowFormWithOtherEdit();
  TestKit::Focus(p);
  ASSERT_TRUE(p->Text().empty());
  p->SetCurrentSection(2);
  TestKit::Click(p, 20, p->ClientHeight() / 2);
  EXPECT_EQ(p->CurrentSection(), 2) << "no section is looked for";
  EXPECT_TRUE(p->Text().empty());
}

}  // namespace
