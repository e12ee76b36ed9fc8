// The library's picker over a data grid's date cell with real keys on a virtual X display: the
// keys typed on the cell reach the picker through the grid, and the date they make is written
// to the field when the row is posted.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/Messages.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"

namespace {

using namespace RealInput;

// Types a date into a grid cell through the X server and follows it from the picker to the
// dataset's field. SetUp fills a two-row memory dataset, links it through the data source to the
// grid, and selects the date column once the grid has focus. The test then waits for the grid to
// show its picker, types, presses Enter and posts if the row is still being edited.
class DateTimePickerGridRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    FormatSettings().ShortDateFormat = "dd/mm/yyyy";
    FormatSettings().DateSeparator = '/';
    data.FieldDefs()->Add("NAME", ftString, 10);
    data.FieldDefs()->Add("WHEN", ftDate, 0);
    data.Open();
    // Gives R1 the date 11/03/2024 and R2 12/03/2024, both different from the date typed later.
    for (int i = 1; i <= 2; ++i) {
      data.Append();
      data.FieldByName("NAME")->SetAsString(i == 1 ? "R1" : "R2");
      data.FieldByName("WHEN")->SetAsDateTime(EncodeDate(2024, 3, static_cast<Word>(10 + i)));
      data.Post();
    }
    // Appending left the dataset on R2; the test edits R1.
    data.First();
    source.SetDataSet(&data);
    form.reset(NewForm<TForm>(nullptr));
    form->SetBounds(60, 60, 420, 240);
    form->SetCaption("Picker in a grid");
    grid = Place<TwwDBGrid>(form.get(), TRect{10, 10, 400, 200});
    grid->SetDataSource(&source);
    form->SetActiveControl(grid);
    ASSERT_TRUE(ShowActive(form.get()));
    ASSERT_TRUE(WaitUntil([&] { return grid->Focused(); }));
    // Columns count from zero, so 1 is WHEN.
    grid->SetSelectedIndex(1);
  }
  // The form goes first, while the source its grid uses is still linked to the dataset.
  void TearDown() override {
    form.reset();
    source.SetDataSet(nullptr);
    RealInputTest::TearDown();
  }

  FormatSettingsScope settingsScope;
  TMemDataSet data;
  TDataSource source{nullptr};
  std::unique_ptr<TForm> form;
  TwwDBGrid* grid = nullptr;
};

TEST_F(DateTimePickerGridRealKeysTest, ADateTypedOnTheCellIsWrittenToTheFieldOnPosting) {
  ASSERT_TRUE(WaitUntil([&] { return grid->DateTimePicker() && grid->DateTimePicker()->Visible(); }))
      << "the grid places the library's picker over the date cell";
  auto* picker = dynamic_cast<TwwDBDateTimePicker*>(grid->DateTimePicker());
  ASSERT_NE(picker, nullptr);
  // Eight digits without separators: 20, 07 and 1999 fill day, month and year in turn.
  ASSERT_TRUE(TypeText("20071999"));
  ASSERT_TRUE(WaitUntil([&] { return picker->Text() == "20/07/1999"; })) << picker->Text();
  ASSERT_TRUE(PressKey(VK_RETURN));
  ASSERT_TRUE(WaitUntil([&] { return grid->Focused(); }));
  // Posts only when Enter has not already brought the dataset back to browsing.
  if (data.State() != dsBrowse) data.Post();
  EXPECT_EQ(data.FieldByName("WHEN")->AsDateTime(), EncodeDate(1999, 7, 20));
  // Shows that the current row is still R1, so the date was read from the row that was edited.
  EXPECT_EQ(data.FieldByName("NAME")->AsString(), "R1");
}

}  // namespace
