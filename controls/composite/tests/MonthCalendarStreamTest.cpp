// The library calendar in a form stream: only what differs from the defaults is written, and
// reading it back gives the same calendar.
#include <set>

#include "controls/composite/tests/MonthCalendarTestSupport.h"
#include "platform/components/ComponentStreams.h"

namespace {

using MonthCalendarStreamTest = MonthCalendarFixture;

// Collects what stands before " = " on each line. The search starts after the first line break, so
// the object's header line is skipped.
std::set<String> WrittenNames(const String& Text) {
  std::set<String> names;
  size_t at = 0;
  while ((at = Text.find('\n', at)) != String::npos) {
    ++at;
    const size_t equals = Text.find(" = ", at);
    const size_t end = Text.find('\n', at);
    // The equals sign found may belong to a later line, so it counts only if it comes before the
    // next line break. The 2 skips the indent: "  Left = 10" gives "Left".
    if (equals != String::npos && equals < end) names.insert(Text.substr(at + 2, equals - at - 2));
  }
  return names;
}

TEST_F(MonthCalendarStreamTest, DefaultsAreNotWrittenAndTheRestIsReadBack) {
  TwwMonthCalendar fresh(nullptr);
  fresh.SetName("Cal");
  // Position, size, Date and Time are written even for an untouched calendar, so these six names
  // are the base of the longer list below.
  EXPECT_EQ(WrittenNames(ComponentToText(&fresh)),
            (std::set<String>{"Left", "Top", "Width", "Height", "Date", "Time"}));

  TwwMonthCalendar source(nullptr);
  source.SetName("Cal");
  source.SetDate(EncodeDate(2024, 3, 10));
  source.SetMaxDate(EncodeDate(2024, 12, 31));
  source.SetOptions(TwwMonthOptions{mdoMultiSelect, mdoWeekNumbers});
  source.SetFirstDayOfWeek(wwdowWednesday);
  source.SetBorderStyle(bsSingle);
  // Properties of the nested objects are written one by one under dotted names, so changing one
  // colour adds just that colour and not the whole set.
  source.CalColors()->SetTitleBackColor(clMaroon);
  source.PopupYearOptions()->StartYear = 2000;
  source.PopupYearOptions()->ShowEditYear = true;
  const String text = ComponentToText(&source);
  EXPECT_EQ(WrittenNames(text),
            (std::set<String>{"Left", "Top", "Width", "Height", "Date", "Time", "BorderStyle",
                              "CalColors.TitleBackColor", "FirstDayOfWeek", "MaxDate", "Options",
                              "PopupYearOptions.StartYear", "PopupYearOptions.ShowEditYear"}));

  TwwMonthCalendar copy(nullptr);
  // The copy has not been given any of the source's values, so the changed limits, options and
  // colours checked below can only come from the text.
  ComponentFromText(text, &copy);
  EXPECT_EQ(copy.Date(), EncodeDate(2024, 3, 10) + 0.5);
  EXPECT_EQ(copy.MaxDate(), EncodeDate(2024, 12, 31));
  EXPECT_EQ(copy.Options(), (TwwMonthOptions{mdoMultiSelect, mdoWeekNumbers}));
  EXPECT_EQ(copy.FirstDayOfWeek(), wwdowWednesday);
  EXPECT_EQ(copy.BorderStyle(), bsSingle);
  EXPECT_EQ(copy.CalColors()->TitleBackColor(), clMaroon);
  EXPECT_EQ(copy.PopupYearOptions()->StartYear, 2000);
  EXPECT_TRUE(copy.PopupYearOptions()->ShowEditYear);
}

}  // namespace
