// The picker's keyboard driven by keys as a user types them (offscreen): key sequences with the
// text, the current section and the beeps expected, each worked out by hand from the fixture's
// formats (dd/mm/yyyy, 24-hour times).
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/Clock.h"

namespace {

using TPickerPrepare = std::function<void(TPendingDigitsPicker&)>;

// One key press as TestKit::PressKey takes it: the key code and the modifiers held with it. An
// empty shift set means the key is pressed alone.
struct PickerKeyPress {
  Word key;
  TShiftState shift;
};

// "{R}" Right, "{L}" Left, "{U}" Up, "{D}" Down, "{H}" Home, "{E}" End, "{B}" Backspace,
// "{X}" Delete, "{S}" Space, "{Esc}"; a letter is its key; any other character the key that
// types it.
std::vector<PickerKeyPress> PickerKeysOf(const std::string& Keys) {
  // Names are compared whole, so "E" (End) and "Esc" don't clash and the order of the rows doesn't
  // matter. A new key needs a row here before a case can use it.
  static const std::pair<const char*, Word> named[] = {
      {"R", VK_RIGHT}, {"L", VK_LEFT}, {"U", VK_UP},   {"D", VK_DOWN},  {"H", VK_HOME},
      {"E", VK_END},   {"B", VK_BACK}, {"X", VK_DELETE}, {"S", VK_SPACE}, {"Esc", VK_ESCAPE},
  };
  std::vector<PickerKeyPress> keys;
  for (size_t i = 0; i < Keys.size(); ++i) {
    const char ch = Keys[i];
    // The virtual-key code of a letter key is the code of its capital, so the character serves as
    // the key unchanged. No Shift is added: "J" in a case means the plain J key.
    if (ch >= 'A' && ch <= 'Z') {
      keys.push_back({static_cast<Word>(ch), {}});
    } else if (ch != '{') {
      // VkKeyScan returns the key code in the low byte and the modifiers above it, with 0x100 for
      // Shift. The answer follows the active keyboard layout, and of the modifiers only Shift is
      // carried over here.
      const SmallInt scan = VkKeyScan(ch);
      TShiftState shift;
      if (scan & 0x100) shift.Include(ssShift);
      keys.push_back({static_cast<Word>(scan & 0xFF), shift});
    } else {
      // For "{Esc}" at i = 0, close is 4 and the name is substr(1, 3), "Esc". Setting i to the
      // closing brace lets the loop's ++i go on with the character after it. Each opening brace in
      // a case string needs its closing one.
      const size_t close = Keys.find('}', i);
      const std::string name = Keys.substr(i + 1, close - i - 1);
      i = close;
      const auto found = std::find_if(std::begin(named), std::end(named), [&](auto& n) { return name == n.first; });
      // ADD_FAILURE marks the test as failed without leaving the function, so it can stand in a
      // function that returns a value. The unknown key is left out and the remaining keys are
      // still pressed.
      if (found == std::end(named)) ADD_FAILURE() << "unknown key " << name;
      else keys.push_back({found->second, {}});
    }
  }
  return keys;
}

// No picker is named here, so the one under test must have the focus before the call. The whole
// string is turned into presses first, then they are sent in order.
void PressPickerKeys(const std::string& Keys) {
  for (const PickerKeyPress& press : PickerKeysOf(Keys)) TestKit::PressKey(press.key, press.shift);
}

// One row of a RunCases table. Rows are filled by position, so new fields belong at the end with a
// default, or the existing rows would shift. Sections count from 1.
struct PickerKeysCase {
  const char* what;
  const char* format;
  TwwDTEditDataType kind;
  TDateTime start;
  const char* keys;
  const char* text;
  Integer section;
  Integer beeps = 0;
  TPickerPrepare prepare = nullptr;
  // A cleared picker also has the value 0, so a row can't check for it through this field; the
  // clearing rows check the empty text, and a separate test below reads the value.
  TDateTime value = 0;  // 0: not checked
};

class DateTimePickerKeysTest : public DateTimePickerFixture {
 protected:
  // A focused picker showing Start through Format.
  TPendingDigitsPicker* FocusedPicker(const char* Format, TwwDTEditDataType Kind, TDateTime Start,
                                      const TPickerPrepare& Prepare = nullptr) {
    auto* picker = NewPicker(Kind);
    picker->SetDisplayFormat(Format);
    // Limits, epoch and intervals are set before the value and before the focus, so the picker
    // already works under them when it takes its starting value.
    if (Prepare) Prepare(*picker);
    picker->SetDateTime(Start);
    // RunCases makes many pickers on one form; the form is shown with the first of them and is
    // already visible for the rest.
    if (!form->Visible()) ShowFormWithOtherEdit();
    // The focus comes after the value because Esc and a typed year 0000 go back to what the picker
    // held at focus entry, which has to be Start.
    picker->SetFocus();
    EXPECT_TRUE(picker->Focused());
    return picker;
  }

  // Each row gets its own picker, so no pending digits, limits or selection pass from one row to
  // the next. The checks are EXPECTs, so a failing row doesn't stop the later ones, and the trace
  // names the row.
  void RunCases(const std::vector<PickerKeysCase>& Cases) {
    for (const PickerKeysCase& c : Cases) {
      SCOPED_TRACE(std::string(c.what) + " [" + c.keys + "]");
      auto* picker = FocusedPicker(c.format, c.kind, c.start, c.prepare);
      // The beep count keeps running through the test, so a row is judged by the difference. It is
      // read after focusing, which leaves only the beeps of the row's own keys.
      const Integer beepsBefore = BeepCount();
      PressPickerKeys(c.keys);
      EXPECT_EQ(picker->Text(), c.text);
      EXPECT_EQ(TestKit::ShownText(picker), c.text) << "the window shows the same";
      EXPECT_EQ(picker->CurrentSection(), c.section);
      EXPECT_EQ(BeepCount() - beepsBefore, c.beeps);
      if (c.value != 0) {
        EXPECT_EQ(picker->DateTime(), c.value);
      }
      delete picker;
    }
  }

  // Value is captured by copy, since the returned function runs only later, when RunCases reaches
  // its row.
  static TPickerPrepare Epoch(Integer Value) {
    return [Value](TPendingDigitsPicker& p) { p.SetEpoch(Value); };
  }
};

// A digit stays pending while another could still make a valid number. Day 2 may become 20 to 29,
// so it waits; day 4 can't go on to a valid day, so it becomes 04 and the next section is
// selected. In the same way month 1 waits for 10 to 12.
TEST_F(DateTimePickerKeysTest, DigitsFillASectionAndMoveOn) {
  const TDateTime march15 = At(2024, 3, 15);
  // Typing 31 in April gives January, not May: the search for a long enough month begins at the
  // start of the year. With "32" the 3 is kept as pending and only the 2 is refused, with one
  // beep. The time rows start from 0.5, which is noon, so typing minute 7 shows 12:07.
  RunCases({
      {"two day digits", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 15), "31", "31/01/2024", 2},
      {"a day digit above 3 completes the day", "dd/mm/yyyy", wwDTEdtDate, march15, "4", "04/03/2024", 2},
      {"a first day digit stays pending", "dd/mm/yyyy", wwDTEdtDate, march15, "2", "2/03/2024", 1},
      {"29 in February of a common year moves to the next leap year", "dd/mm/yyyy", wwDTEdtDate,
       At(2023, 2, 10), "29", "29/02/2024", 2},
      {"31 in a short month takes the first month long enough", "dd/mm/yyyy", wwDTEdtDate, At(2024, 4, 10), "31",
       "31/01/2024", 2},
      {"day 32 is refused at its second digit", "dd/mm/yyyy", wwDTEdtDate, march15, "32", "3/03/2024", 1, 1},
      {"a month digit stays pending", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}1", "15/1/2024", 2},
      {"Right commits the pending month", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}1{R}", "15/01/2024", 3},
      {"month 00 beeps at the second 0", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}00", "15/0/2024", 2, 1},
      {"leaving a month 0 keeps the month", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}00{R}", "15/03/2024", 3, 1},
      {"the date separator moves on while digits are pending", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}1/",
       "15/01/2024", 3},
      {"hours and minutes", "hh:nn", wwDTEdtTime, 0.5, "0730", "07:30", 2},
      {"hour 3 completes a 24-hour section", "hh:nn", wwDTEdtTime, 0.5, "3", "03:00", 2},
      {"minute 7 completes the minutes", "hh:nn", wwDTEdtTime, 0.5, "{R}7", "12:07", 2},
  });
}

// Epoch 1950 places two-digit years in 1950 to 2049, so 49 means 2049 and 50 means 1950. In a yyyy
// section two digits remain pending, as two more may follow, and are widened by the same rule when
// the section is left.
TEST_F(DateTimePickerKeysTest, YearsThroughTheEpochAndTheEarliestDate) {
  const TDateTime march15 = At(2024, 3, 15);
  // With this epoch a first digit 5 can only lead to 1950 to 1959, all before MinDate, so it is
  // refused at once. A 4 leads to 2040 to 2049 and a 0 to 2000 to 2009, so both are taken.
  auto minDate2000 = [](TPendingDigitsPicker& p) {
    p.SetEpoch(1950);
    p.SetMinDate(EncodeDate(2000, 1, 1));
  };
  // In the 0049 row the last digit would make the year 49; it is refused, 004 stays on show and
  // the value is still 15 March 2024. In the 0000 row two Ups first bring the year to 2026, so
  // that getting 2024 proves the year comes from focus entry and not from the last value.
  RunCases({
      {"yy 49 with epoch 1950", "dd/mm/yy", wwDTEdtDate, march15, "{R}{R}49", "15/03/49", 3, 0, Epoch(1950), At(2049, 3, 15)},
      {"yy 50 with epoch 1950 goes back a century", "dd/mm/yy", wwDTEdtDate, march15, "{R}{R}50{L}",
       "15/03/50", 2, 0, Epoch(1950), At(1950, 3, 15)},
      {"yyyy 4, 9 pending", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}49", "15/03/49", 3, 0, Epoch(1950)},
      {"yyyy 4, 9 and leaving", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}49{R}", "15/03/2049", 3, 0,
       Epoch(1950)},
      {"yyyy 0, 5 keeps the leading zero", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}05", "15/03/05", 3, 0,
       Epoch(1950)},
      {"yyyy 0049 is refused at the last digit", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}0049", "15/03/004", 3,
       1, Epoch(1950), march15},
      {"yyyy 0000 is the year at focus entry", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}{U}{U}0000",
       "15/03/2024", 3, 0, Epoch(1950)},
      {"yyyy 1987 in full", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}1987", "15/03/1987", 3},
      {"first yy digit 5 ends its decade before MinDate", "dd/mm/yy", wwDTEdtDate, march15, "{R}{R}5", "15/03/24", 3,
       1, minDate2000},
      {"first yy digit 9 likewise", "dd/mm/yy", wwDTEdtDate, march15, "{R}{R}9", "15/03/24", 3, 1, minDate2000},
      {"first yy digit 4 is taken", "dd/mm/yy", wwDTEdtDate, march15, "{R}{R}4", "15/03/4", 3, 0, minDate2000},
      {"first yy digit 0 is taken", "dd/mm/yy", wwDTEdtDate, march15, "{R}{R}07", "15/03/07", 3, 0, minDate2000, At(2007, 3, 15)},
  });
}

// A step never carries into the neighbouring section: day 31 goes to 1 in the same month, and
// December follows January downwards in the same year. If the new month is shorter, the day is cut
// to its last one, as 31 January to 29 February.
TEST_F(DateTimePickerKeysTest, UpAndDownStepInsideTheSection) {
  // With rounding a step goes to the next multiple of 15: from 10:07 Up gives 10:15 and Down
  // 10:00. From 10:00 Down wraps to 10:45 and keeps the hour.
  auto quarterHours = [](TPendingDigitsPicker& p) {
    p.Interval()->MinutesInterval = 15;
    p.Interval()->RoundMinutes = true;
  };
  // Without rounding the interval is simply added, so 10:07 becomes 10:22.
  auto plainQuarters = [](TPendingDigitsPicker& p) { p.Interval()->MinutesInterval = 15; };
  // In "=--" the = key, which carries the +, steps 2024 to 2025, and the two minus keys go down to
  // 2023. In the MaxDate row the step would give 15 April; the result is pulled back to the limit,
  // 20 March, without a beep.
  RunCases({
      {"Up on 31 January wraps to the 1st", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 31), "{U}", "01/01/2024", 1},
      {"Down on 1 January wraps to the 31st", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 1), "{D}", "31/01/2024", 1},
      {"Up on January", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 15), "{R}{U}", "15/02/2024", 2},
      {"Down on January stays in the year", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 15), "{R}{D}", "15/12/2024", 2},
      {"Up on 31 January's month clamps the day", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 31), "{R}{U}",
       "29/02/2024", 2},
      {"+ and - step too", "dd/mm/yyyy", wwDTEdtDate, At(2024, 1, 15), "{R}{R}=--", "15/01/2023", 3},
      {"Up from 07 with rounding", "hh:nn", wwDTEdtTime, EncodeTime(10, 7, 0, 0), "{R}{U}", "10:15", 2, 0,
       quarterHours},
      {"Down from 07 with rounding", "hh:nn", wwDTEdtTime, EncodeTime(10, 7, 0, 0), "{R}{D}", "10:00", 2, 0,
       quarterHours},
      {"Down from 00 with rounding", "hh:nn", wwDTEdtTime, EncodeTime(10, 0, 0, 0), "{R}{D}", "10:45", 2, 0,
       quarterHours},
      {"Up from 07 without rounding", "hh:nn", wwDTEdtTime, EncodeTime(10, 7, 0, 0), "{R}{U}", "10:22", 2, 0,
       plainQuarters},
      {"Up on hour 23 wraps to 0", "hh:nn", wwDTEdtTime, EncodeTime(23, 5, 0, 0), "{U}", "00:05", 1},
      {"Up on the month beyond MaxDate stops on it", "dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 15), "{R}{U}",
       "20/03/2024", 2, 0,
       [](TPendingDigitsPicker& p) { p.SetMaxDate(EncodeDate(2024, 3, 20)); }},
  });
}

TEST_F(DateTimePickerKeysTest, HomeAndEndJumpToTheSectionsLimits) {
  // 13 March 2024 is a Wednesday. Its week runs from the 11th to the 17th when Monday comes first,
  // and begins on the 10th when Sunday does, as in the row without this setting.
  auto mondayFirst = [](TPendingDigitsPicker& p) { p.CalendarAttributes()->SetFirstDayOfWeek(wwdowMonday); };
  const TDateTime wednesday = At(2024, 3, 13);
  // The limits count for the whole date, not for the section alone. With MaxDate 1 June 2030, 10
  // August 2030 would be too late, so End on the year stops at 2029. Likewise Home on the day
  // gives 5, MinDate's day, rather than 1.
  RunCases({
      {"Home on a weekday name, Monday first", "dddd dd/mm/yyyy", wwDTEdtDate, wednesday, "{H}",
       "Monday 11/03/2024", 1, 0, mondayFirst},
      {"End on a weekday name, Monday first", "dddd dd/mm/yyyy", wwDTEdtDate, wednesday, "{E}",
       "Sunday 17/03/2024", 1, 0, mondayFirst},
      {"Home on a weekday name, Sunday first", "dddd dd/mm/yyyy", wwDTEdtDate, wednesday, "{H}",
       "Sunday 10/03/2024", 1},
      {"End on the day", "dd/mm/yyyy", wwDTEdtDate, At(2024, 2, 10), "{E}", "29/02/2024", 1},
      {"Home on the day stops at MinDate", "dd/mm/yyyy", wwDTEdtDate, At(2024, 2, 10), "{H}", "05/02/2024", 1, 0,
       [](TPendingDigitsPicker& p) { p.SetMinDate(EncodeDate(2024, 2, 5)); }},
      {"End on the month", "dd/mm/yyyy", wwDTEdtDate, At(2024, 2, 10), "{R}{E}", "10/12/2024", 2},
      {"End on the year without MaxDate", "dd/mm/yyyy", wwDTEdtDate, At(2024, 2, 10), "{R}{R}{E}", "10/02/9999",
       3},
      {"End on the year before MaxDate's day", "dd/mm/yyyy", wwDTEdtDate, At(2024, 8, 10), "{R}{R}{E}",
       "10/08/2029", 3, 0, [](TPendingDigitsPicker& p) { p.SetMaxDate(EncodeDate(2030, 6, 1)); }},
      {"End on the minutes", "hh:nn", wwDTEdtTime, EncodeTime(10, 7, 0, 0), "{R}{E}", "10:59", 2},
  });
}

// A letter goes to the next name starting with it after the current one, and round past the end:
// from March, J gives June, then July, then January. From Wednesday, T finds Thursday before
// Tuesday. F from 31 March also has to shorten the day to 29.
TEST_F(DateTimePickerKeysTest, LettersPickNamesAndTheHalfOfTheDay) {
  RunCases({
      {"J after March is June", "dd mmm yyyy", wwDTEdtDate, At(2024, 3, 15), "{R}J", "15 Jun 2024", 2},
      {"J three times comes round to January", "dd mmm yyyy", wwDTEdtDate, At(2024, 3, 15), "{R}JJJ",
       "15 Jan 2024", 2},
      {"F from the 31st still reaches February", "dd mmmm yyyy", wwDTEdtDate, At(2024, 3, 31), "{R}F",
       "29 February 2024", 2},
      {"a letter in a number section does nothing", "dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 15), "Q", "15/03/2024",
       1},
      {"P switches to the afternoon", "hh:nn am/pm", wwDTEdtTime, EncodeTime(9, 30, 0, 0), "{R}{R}P", "09:30 pm", 3},
      {"A takes an afternoon back to the morning", "hh:nn ampm", wwDTEdtTime, EncodeTime(21, 30, 0, 0), "{R}{R}A",
       "09:30 AM", 3},
      {"End on the marker is the afternoon", "hh:nn ampm", wwDTEdtTime, EncodeTime(9, 30, 0, 0), "{R}{R}{E}",
       "09:30 PM", 3},
      {"T picks Thursday in the week", "ddd dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 13), "T", "Thu 14/03/2024", 1},
  });
}

// On focus entry the whole text is selected, so a first Backspace clears it; after an arrow key
// only a section is selected and Backspace moves left instead. Delete clears a date in both
// states. Esc undoes all edits since focus entry, not just the last one, and returns to the first
// section.
TEST_F(DateTimePickerKeysTest, LeftRightBackspaceDeleteAndEsc) {
  const TDateTime march15 = At(2024, 3, 15);
  RunCases({
      {"Right and Left", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}{L}", "15/03/2024", 2},
      {"Left stops at the first section", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{L}{L}", "15/03/2024", 1},
      {"Right stops at the last section", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}{R}", "15/03/2024", 3},
      {"Space moves on like Right", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{S}", "15/03/2024", 3},
      {"Backspace without all selected goes left", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{R}{B}", "15/03/2024",
       2},
      {"Backspace with all selected clears", "dd/mm/yyyy", wwDTEdtDate, march15, "{B}", "", 1},
      {"Delete clears a date", "dd/mm/yyyy", wwDTEdtDate, march15, "{R}{X}", "", 1},
      {"Esc brings back the value at focus entry", "dd/mm/yyyy", wwDTEdtDate, march15, "{U}{R}{U}7{Esc}",
       "15/03/2024", 1},
  });
}

TEST_F(DateTimePickerKeysTest, AClearedPickerHasNoValueAndAnEmptyOneStartsFromTheLimits) {
  // Today is fixed at 10 March 2024, 9:00, for as long as this object lives, so the starting dates
  // below don't depend on the day the test runs.
  ClockForTestingScope clock(At(2024, 3, 10, 9));
  auto* picker = FocusedPicker("dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 15));
  TestKit::PressKey(VK_BACK);
  EXPECT_EQ(picker->DateTime(), 0);
  EXPECT_TRUE(picker->Modified());
  delete picker;

  // A future MinDate and no MaxDate: typing starts from MinDate, not today.
  picker = FocusedPicker("dd/mm/yyyy", wwDTEdtDate, 0, [](TPendingDigitsPicker& p) {
    // MinDate lies after the fixed today, so the two possible starting dates differ and the result
    // shows which was used.
    p.SetMinDate(EncodeDate(2024, 6, 1));
  });
  // Setting a limit must not fill the picker in; only the first key does. The 2 then waits as a
  // pending day in June, and the 0 completes the 20th.
  ASSERT_EQ(picker->Text(), "");
  PressPickerKeys("2");
  EXPECT_EQ(picker->Text(), "2/06/2024");
  PressPickerKeys("0");
  EXPECT_EQ(picker->DateTime(), At(2024, 6, 20));
  EXPECT_EQ(picker->CurrentSection(), 2);
  delete picker;

  // Without limits an empty picker starts from today; Up steps from there.
  picker = FocusedPicker("dd/mm/yyyy", wwDTEdtDate, 0);
  PressPickerKeys("{U}");
  // One day after the fixed today, and at midnight: the clock's 9:00 doesn't get into the value of
  // a date picker.
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 11));
  delete picker;
}

// Reading Date() is not a passive read here: it commits pending digits first. The 49 turns into
// 2049 through the epoch, and the text changes with it.
TEST_F(DateTimePickerKeysTest, DateReadWhileYearDigitsArePendingWidensThem) {
  auto* picker = FocusedPicker("dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 15), Epoch(1950));
  PressPickerKeys("{R}{R}49");
  // Without digits pending at this point the reads below would prove nothing about the commit.
  ASSERT_TRUE(picker->DigitsPending());
  EXPECT_EQ(picker->Date(), At(2049, 3, 15));
  EXPECT_FALSE(picker->DigitsPending());
  EXPECT_EQ(picker->Text(), "15/03/2049");
}

TEST_F(DateTimePickerKeysTest, RightPastTheDateOfACValueAtMidnightFillsInTheTime) {
  ClockForTestingScope clock(At(2024, 3, 10, 14, 30, 15));
  auto* picker = NewPicker(wwDTEdtDateTime);
  // The value has no time part, and in this format a midnight time isn't shown, so the text begins
  // with three sections although the format has time sections too.
  picker->SetDateTime(At(2024, 3, 15));
  ShowFormWithOtherEdit();
  picker->SetFocus();
  ASSERT_TRUE(picker->UsesCFormat());
  ASSERT_EQ(picker->Text(), "15/03/2024");
  // Two Rights go from the day to the year, the last section on show. The next one has to fill in
  // the clock's time, since there is no visible section to move to.
  PressPickerKeys("{R}{R}");
  EXPECT_EQ(picker->Text(), "15/03/2024") << "the time stays hidden until Right leaves the year";
  PressPickerKeys("{R}");
  EXPECT_EQ(picker->Text(), "15/03/2024 14:30:15");
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 15, 14, 30, 15));
  EXPECT_EQ(picker->CurrentSection(), 4);
  // "15/03/2024" and the space after it take 11 characters, so the hour starts at index 11.
  EXPECT_EQ(picker->SelStart(), 11);
  EXPECT_EQ(picker->SelLength(), 2) << "the hour is selected";
  // Delete in the time clears only the time, and the section goes back to a shown one.
  PressPickerKeys("{X}");
  EXPECT_EQ(picker->Text(), "15/03/2024");
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 15));
  // With the time hidden again section 4 no longer exists in the text, so the year becomes
  // current.
  EXPECT_EQ(picker->CurrentSection(), 3);
}

TEST_F(DateTimePickerKeysTest, APickerThatCannotChangeRefusesEveryEditingKey) {
  auto* picker = FocusedPicker("dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 15));
  // Read-only is set after the focus, and SelectAll then gives a known selection of 10 characters,
  // so the check after the keys also shows that Right and Backspace didn't move it.
  picker->SetReadOnly(true);
  picker->SelectAll();
  PressPickerKeys("{R}7{U}{X}{B}J{Esc}");
  EXPECT_EQ(picker->Text(), "15/03/2024");
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 15));
  EXPECT_EQ(picker->SelLength(), 10) << "all text stays selected";
  EXPECT_FALSE(picker->Modified());
}

// Plain Down would step the current section; with Alt it opens the calendar, and the arrow keys
// then move by calendar day: Right adds one day and Down a week, 15 to 16 to 23. Enter keeps the
// date.
TEST_F(DateTimePickerKeysTest, AltDownOpensTheCalendarAndArrowsBrowseIt) {
  auto* picker = FocusedPicker("dd/mm/yyyy", wwDTEdtDate, At(2024, 3, 15));
  TestKit::PressKey(VK_DOWN, {ssAlt});
  ASSERT_TRUE(picker->GetCalendarVisible());
  TestKit::PressKey(VK_RIGHT);
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 16)) << "the key went on to the calendar";
  TestKit::PressKey(VK_DOWN);
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 23));
  TestKit::PressKey(VK_RETURN);
  EXPECT_FALSE(picker->GetCalendarVisible());
  EXPECT_EQ(picker->Text(), "23/03/2024");
  TestKit::PressKey(VK_DOWN, {ssAlt});
  ASSERT_TRUE(picker->GetCalendarVisible());
  // Left browses to the 22nd before Esc. The 23rd expected below is the value when the calendar
  // was opened this second time, not the 15th the picker held at focus entry.
  TestKit::PressKey(VK_LEFT);
  TestKit::PressKey(VK_ESCAPE);
  EXPECT_FALSE(picker->GetCalendarVisible());
  EXPECT_EQ(picker->DateTime(), At(2024, 3, 23)) << "Esc closes the calendar and brings back its start";
  EXPECT_EQ(picker->Text(), "23/03/2024");
}

}  // namespace
