// The journal dialog's viewer and reference forms as their layouts make them: the data-aware
// controls with the settings the forms rely on, and the posting date kept by the picker.
#include <gtest/gtest.h>

#include <memory>

#include "app/journal/FormRef.h"
#include "app/journal/FormViewer.h"
#include "controls/composite/CompositeStartup.h"
#include "controls/composite/DBComboBox.h"
#include "controls/composite/DBRichEdit.h"
#include "controls/composite/DateTimePicker.h"
#include "controls/foundation/DBEdit.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Builds the journal dialog's two forms through their factory functions and checks them without a
// database or a user. Settings are read before a form is shown; behaviour is driven afterwards by
// setting controls and calling their event handlers directly.
class JournalFormControls : public ::testing::Test {
 protected:
  // GoogleTest runs this once, before the suite's first test, so the composite controls' library
  // is initialised before either form is made.
  static void SetUpTestSuite() { InitializeCompositeLibrary(); }
  FormatSettingsScope formats;
};

TEST_F(JournalFormControls, TheViewerHoldsAFixedPitchRichEditAndAMappedSizeCombo) {
  std::unique_ptr<TFormViewer> viewer(NewFormViewer());
  TwwDBRichEdit* text = viewer->wwDBRichEdit1;
  EXPECT_EQ(text->Font()->Name(), "Courier New");
  EXPECT_EQ(text->Font()->Height(), -12);
  EXPECT_EQ(text->ScrollBars(), ssBoth);
  EXPECT_FALSE(text->WordWrap());
  EXPECT_EQ(text->PrintJobName(), "Payroll Report");
  EXPECT_EQ(text->MeasurementUnits(), muInches);
  for (Double margin : {text->PrintMargins()->Left(), text->PrintMargins()->Top(), text->PrintMargins()->Right(),
                        text->PrintMargins()->Bottom()})
    EXPECT_DOUBLE_EQ(margin, 1.0);
  EXPECT_TRUE(text->PopupOptions().Contains(rpoPopupFind));
  EXPECT_EQ(text->EditorCaption(), "Edit Rich Text");

  TwwDBComboBox* sizes = viewer->wwDBComboBox1;
  EXPECT_TRUE(sizes->MapList());
  // An ASSERT, not an EXPECT: a wrong count ends the test before the loop indexes the items.
  ASSERT_EQ(sizes->Items()->Count(), 10);
  // Each item holds two tab-separated parts, here equal: i = 0 gives "5\t5", i = 9 gives "14\t14".
  for (Integer i = 0; i < 10; ++i) EXPECT_EQ(sizes->Items()->Strings(i), IntToStr(i + 5) + "\t" + IntToStr(i + 5));
  // Read before Show, this is the text as created; 11 is set below so that a combo left at 9 would
  // fail.
  EXPECT_EQ(sizes->Text(), "9");

  // Shown, the combo tells the text's size; a list closed without a choice changes nothing.
  text->Font()->SetSize(11);
  viewer->Show();
  EXPECT_EQ(sizes->Text(), "11");
  EXPECT_TRUE(text->ReadOnly());
  // IndexOf is given the whole item, tab included. The same selection serves both calls below, so
  // only the handler's flag decides whether 11 becomes 5.
  sizes->SetItemIndex(sizes->Items()->IndexOf("5\t5"));
  sizes->OnCloseUp(sizes, false);
  EXPECT_EQ(text->Font()->Size(), 11);
  sizes->OnCloseUp(sizes, true);
  EXPECT_EQ(text->Font()->Size(), 5);
}

TEST_F(JournalFormControls, TheReferenceFormLimitsItsEditsAndKeepsThePostingDate) {
  std::unique_ptr<TFormRef> ref(NewFormRef());
  EXPECT_EQ(ref->wwDBEditRef->MaxLength(), 10);
  EXPECT_EQ(ref->wwDBEditDesc->MaxLength(), 25);
  EXPECT_EQ(ref->wwDBDateTimePicker1->Epoch(), 1950);
  ref->Show();
  ref->wwDBDateTimePicker1->SetDate(EncodeDate(2006, 8, 31));
  EXPECT_EQ(ref->wwDBDateTimePicker1->Date(), EncodeDate(2006, 8, 31));
}

}  // namespace
