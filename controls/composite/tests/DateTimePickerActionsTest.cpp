// The standard edit actions on a focused date-time picker go through the picker's own cut and
// paste (a cut empties the value, a paste is read as a date); an action for a data source reaches
// the picker's.
#include <gtest/gtest.h>

#include "controls/composite/tests/DateTimePickerTestSupport.h"
#include "platform/data/DataSource.h"
#include "platform/data/DateTimeFields.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/EditActions.h"
#include "platform/gui/tests/TargetAction.h"

namespace {

// Acts on a data source, as a dataset action would.
using TSourceAction = TTargetAction<TDataSource>;

class DateTimePickerActionsTest : public DateTimePickerFixture {};

TEST_F(DateTimePickerActionsTest, CutAndPasteActionsGoThroughThePickersOwnClipboardHandling) {
  auto* p = NewPicker(wwDTEdtDate);
  p->SetDateTime(EncodeDate(2024, 3, 15));
  ShowFormWithOtherEdit();
  TestKit::Focus(p);
  auto* cut = new TEditCut(form.get());
  auto* paste = new TEditPaste(form.get());
  auto* copy = new TEditCopy(form.get());
  auto* list = new TActionList(form.get());
  for (TContainedAction* a : std::initializer_list<TContainedAction*>{cut, paste, copy}) a->SetActionList(list);

  p->SelectAll();
  list->UpdateActions();
  EXPECT_TRUE(copy->Enabled());
  EXPECT_TRUE(cut->Enabled());
  ASSERT_TRUE(cut->Execute());
  EXPECT_EQ(Clipboard()->AsText(), "15/03/2024");
  EXPECT_EQ(p->DateTime(), 0) << "the picker's cut empties the value";
  EXPECT_TRUE(p->Text().empty());
  EXPECT_TRUE(p->Modified());

  Clipboard()->SetAsText("20/04/2024");
  list->UpdateActions();
  EXPECT_TRUE(paste->Enabled());
  ASSERT_TRUE(paste->Execute());
  EXPECT_EQ(p->DateTime(), EncodeDate(2024, 4, 20)) << "the paste is read as a date";
  EXPECT_EQ(p->Text(), "20/04/2024");

  Clipboard()->SetAsText("no date");
  ASSERT_TRUE(paste->Execute());
  EXPECT_EQ(p->DateTime(), EncodeDate(2024, 4, 20)) << "a refused paste changes nothing";
  EXPECT_EQ(p->Text(), "20/04/2024");
}

TEST_F(DateTimePickerActionsTest, AnActionForADataSourceReachesThePickersSource) {
  TMemDataSet data;
  auto* when = new TDateField(&data);
  when->SetFieldName("WHEN");
  when->SetDataSet(&data);
  data.Open();
  TDataSource source{nullptr};
  source.SetDataSet(&data);
  auto* p = NewPicker();
  p->SetDataSource(&source);
  p->SetDataField("WHEN");
  auto* other = ShowFormWithOtherEdit();
  auto* action = new TSourceAction(form.get());

  TestKit::Focus(p);
  ASSERT_TRUE(action->Update());
  EXPECT_EQ(action->UpdatedOn, &source);
  ASSERT_TRUE(action->Execute());
  EXPECT_EQ(action->ExecutedOn, &source);

  // Focused elsewhere, nothing offers the source.
  TestKit::Focus(other);
  action->ExecutedOn = nullptr;
  EXPECT_FALSE(action->Execute());
  EXPECT_EQ(action->ExecutedOn, nullptr);
  form.reset();
  source.SetDataSet(nullptr);
}

}  // namespace
