// The locate dialog through the modal responder over a real table: the responder plays the
// user on the shown form (its fields, buttons and the message boxes it raises).
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/LocateDialog.h"
#include "controls/composite/tests/DialogRunSupport.h"
#include "controls/foundation/TableDataSet.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GroupBox.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/StringList.h"

namespace {

using Texts = std::vector<String>;

// Each test runs one locate dialog on a real EMP table opened on its BYNAME index. The dialog
// reaches the table through the source, so a successful search shows up as the table's current
// record, while the user's choices come back as properties of the dialog. Both outlive a run,
// which lets a test run the dialog twice and check what the second form starts with.
class LocateDialogOverATable : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    EnsureGuiApplication();
    InitializeCompositeLibrary();
    CreateEmployees();
    table = std::make_unique<TwwTable>();
    table->SetDatabaseName(folder);
    table->SetTableName("EMP");
    table->SetIndexName("BYNAME");
    table->Open();
    // The tilde stands for a blank in the list, so the tests can tell the label the user picks,
    // "Employee Name", from the field name the dialog reports, NAME.
    table->FieldByName("NAME")->SetDisplayLabel("Employee~Name");
    source = std::make_unique<TDataSource>(nullptr);
    source->SetDataSet(table.get());
    dialog = std::make_unique<TwwLocateDialog>(nullptr);
    dialog->SetDataSource(source.get());
  }
  void TearDown() override {
    // Released from the user down to what it uses: the dialog refers to the source and the source
    // to the table. The table must be gone before the base fixture tears down the tables' folder.
    dialog.reset();
    source.reset();
    table.reset();
    TestKit::ProcessMessages();
    TableFixture::TearDown();
  }
  // Runs the dialog with User acting on the shown form; message boxes are recorded.
  bool Run(const std::function<void(TwwLocateDlg*)>& User) {
    // The last argument ends a form that User left open by pressing Cancel, so such a run returns
    // false.
    return RunDialogWithUser<TwwLocateDlg>(dialog.get(), messages, shownForms, User,
                                           [](TwwLocateDlg* form) { form->CancelButton->Click(); });
  }
  static Texts ItemsOf(TComboBox* combo) {
    Texts items;
    for (Integer i = 0; i < combo->Items()->Count(); ++i) items.push_back(combo->Items()->Strings(i));
    return items;
  }
  void ChooseField(TwwLocateDlg* form, const String& label) {
    // Takes the label as the list shows it, with the blank in place of the tilde, not the field
    // name.
    form->FieldNameComboBox->SetItemIndex(form->FieldNameComboBox->Items()->IndexOf(label));
  }
  std::unique_ptr<TwwTable> table;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TwwLocateDialog> dialog;
  Texts messages;
  // Grows by one for each form shown during the test. The tests here read only how many there
  // were, not the pointers.
  std::vector<TwwLocateDlg*> shownForms;
};

TEST_F(LocateDialogOverATable, FirstFindsAndClosesNextAtTheLastMatchSaysSoAndStays) {
  // Starts on the first record, so the match below is reached by the search and not by where the
  // table happened to stand.
  table->First();
  const bool found = Run([&](TwwLocateDlg* form) {
    // Sorted labels, "~" shown as a blank; the form's settings are the dialog's defaults.
    EXPECT_EQ(ItemsOf(form->FieldNameComboBox), (Texts{"AMOUNT", "CODE", "DEPT", "Employee Name"}));
    EXPECT_TRUE(form->PartialMatchStartBtn->Checked());
    EXPECT_TRUE(form->NextButton->Default());
    EXPECT_EQ(form->ActiveControl(), form->SearchValue);
    EXPECT_EQ(form->CancelButton->TabOrder(), 5);
    EXPECT_EQ(form->CancelButton->Top(), form->NextButton->Top());
    // Cancel's right edge lies one pixel inside the group's: a group at 8 with a width of 200
    // would put it at 207.
    EXPECT_EQ(form->CancelButton->Left() + form->CancelButton->Width(),
              form->FieldsGroup->Left() + form->FieldsGroup->Width() - 1);
    ChooseField(form, "Employee Name");
    // Lower case on purpose: "sm" reaches SMITH only because the defaults match the start of the
    // value and ignore case.
    form->SearchValue->SetText("sm");
    form->FirstButton->Click();
  });
  EXPECT_TRUE(found);
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  EXPECT_TRUE(messages.empty());
  // The chosen label is turned back into the field's name before the dialog keeps it.
  EXPECT_EQ(dialog->SearchField(), "NAME");
  EXPECT_EQ(dialog->FieldValue, "sm");

  // SMITH is the last name starting "SM": Next finds no more and leaves the record.
  const bool again = Run([&](TwwLocateDlg* form) {
    // The new form is filled from what the first run left in the dialog component.
    EXPECT_EQ(form->SearchValue->Text(), "sm");
    EXPECT_EQ(form->FieldNameComboBox->Text(), "Employee Name");
    form->NextButton->Click();
    // No modal result means that Next left the form open; the false result below comes from the
    // Cancel that ends the run.
    EXPECT_EQ(form->ModalResult(), mrNone);
  });
  EXPECT_FALSE(again);
  EXPECT_EQ(messages, Texts{"No more matches found"});
  EXPECT_EQ(table->FieldByName("NAME")->AsString(), "SMITH");
  // One form for each run; the message box is recorded in messages and not counted here.
  EXPECT_EQ(shownForms.size(), 2u);
}

TEST_F(LocateDialogOverATable, SettingsComeBackAfterCancelAndFieldsCanKeepTheirOrder) {
  dialog->SetSortFields(fsSortByFieldNo);
  dialog->SetDefaultButton(dbFindFirst);
  table->FieldByName("DEPT")->SetVisible(false);
  dialog->SetFieldSelection(fsVisibleFields);
  const bool found = Run([&](TwwLocateDlg* form) {
    // DEPT drops out because it is hidden, and the rest follow the field order. Sorted by label,
    // AMOUNT would come first.
    EXPECT_EQ(ItemsOf(form->FieldNameComboBox), (Texts{"CODE", "Employee Name", "AMOUNT"}));
    EXPECT_TRUE(form->FirstButton->Default());
    EXPECT_FALSE(form->NextButton->Default());
    ChooseField(form, "Employee Name");
    form->SearchValue->SetText("Jo");
    form->ExactMatchBtn->SetChecked(true);
    form->CaseSensitiveCheckBox->SetState(cbGrayed);  // a grayed box counts as checked
  });
  // No button is pressed by the user here, so the run ends in Cancel, yet the checks below find
  // every setting copied back to the dialog.
  EXPECT_FALSE(found);
  EXPECT_EQ(dialog->SearchField(), "NAME");
  EXPECT_EQ(dialog->FieldValue, "Jo");
  EXPECT_EQ(dialog->MatchType(), mtExactMatch);
  EXPECT_TRUE(dialog->CaseSensitive());
}

TEST_F(LocateDialogOverATable, TheComponentStreamsItsSettingsByName) {
  dialog->SetName("Locate1");
  dialog->SetDataSource(nullptr);  // a reference to an unnamed source cannot be written
  dialog->SetMatchType(mtExactMatch);
  dialog->SetSortFields(fsSortByFieldNo);
  const String text = ComponentToText(dialog.get());
  EXPECT_NE(text.find("MatchType = mtExactMatch"), String::npos) << text;
  EXPECT_NE(text.find("SortFields = fsSortByFieldNo"), String::npos) << text;
  EXPECT_EQ(text.find("ShowMessages"), String::npos) << "the default is not written";
}

TEST_F(LocateDialogOverATable, AnInactiveDataSetIsAnError) {
  table->Close();
  // The empty user action is enough, since the error is raised before a form exists for it to act
  // on.
  EXPECT_FALSE(Run([](TwwLocateDlg*) {}));
  EXPECT_EQ(messages, Texts{"DataSource does not reference an active DataSet"});
  EXPECT_TRUE(shownForms.empty());
}

}  // namespace
