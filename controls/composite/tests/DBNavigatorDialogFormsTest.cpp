// The navigator's locate, search and filter buttons with the library's own dialogs: each click
// shows the dialog's modal form (answered here as the user would), and the user's choice moves
// or filters the navigator's table.
#include "controls/composite/tests/NavigatorTestSupport.h"

#include <functional>
#include <vector>

#include "controls/composite/FilterDialog.h"
#include "controls/composite/FilterSearchForm.h"
#include "controls/composite/LocateDialog.h"
#include "controls/composite/LookupSearchDialog.h"
#include "controls/composite/tests/DialogRunSupport.h"
#include "controls/foundation/DBGrid.h"
#include "platform/gui/Button.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Messages.h"
#include "platform/gui/ListBox.h"

namespace {

struct NavDialogCreations : TObject {
  void AfterCreate(TwwCustomDialog* Dialog) { created.push_back(Dialog); }
  std::vector<TwwCustomDialog*> created;
};

class DBNavigatorDialogForms : public NavigatorFixture {
 protected:
  // Clicks Button with User answering the form of class TShown; Shown collects the forms.
  template <class TShown>
  void ClickAnswering(TwwNavButton* Button, std::vector<TShown*>& Shown, const std::function<void(TShown*)>& User) {
    const size_t before = Shown.size();
    RunShownWithUser<TShown>([&] { Button->Click(); }, messages, Shown, User,
                             [](TShown* form) { form->SetModalResult(mrCancel); });
    ASSERT_EQ(Shown.size(), before + 1) << "the dialog's form appeared";
  }
  std::vector<String> Codes() {
    std::vector<String> codes;
    for (table->First(); !table->Eof(); table->Next()) codes.push_back(Code());
    return codes;
  }
  // The second click ran the dialog the first one made, made once and without a message box.
  void ExpectMadeOnceAndReused(TwwNavButton* Button, TwwCustomDialog* Dialog) {
    EXPECT_EQ(Button->Dialog(), Dialog);
    EXPECT_EQ(creations.created, std::vector<TwwCustomDialog*>{Dialog});
    EXPECT_EQ(messages, std::vector<String>{});
  }
  std::vector<String> messages;
  NavDialogCreations creations;
};

TEST_F(DBNavigatorDialogForms, TheLocateButtonFindsTheValueTheUserTypes) {
  nav->SetDataSource(source.get());
  TwwNavButton* locate = nav->Buttons()->Add(nbsLocateDialog);
  locate->OnAfterCreateDialog = TwwCustomDialogEvent(&creations, &NavDialogCreations::AfterCreate);
  std::vector<TwwLocateDlg*> shown;
  ClickAnswering<TwwLocateDlg>(locate, shown, [&](TwwLocateDlg* form) {
    EXPECT_EQ(form->DataSet, table.get());
    TComboBox* fields = form->FieldNameComboBox;
    fields->SetItemIndex(fields->Items()->IndexOf("NAME"));
    form->SearchValue->SetText("JON");
    form->FirstButton->Click();
  });
  auto* dialog = dynamic_cast<TwwLocateDialog*>(locate->Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Owner(), nav);
  EXPECT_EQ(dialog->DataSource(), source.get());
  EXPECT_EQ(Code(), "E03");
  // Cancelled the second time: the same dialog, its last value shown again, the record kept.
  ClickAnswering<TwwLocateDlg>(locate, shown, [&](TwwLocateDlg* form) {
    EXPECT_EQ(form->SearchValue->Text(), "JON");
    form->SearchValue->SetText("EVA");
    form->CancelButton->Click();
  });
  ExpectMadeOnceAndReused(locate, dialog);
  EXPECT_EQ(Code(), "E03");
}

TEST_F(DBNavigatorDialogForms, TheSearchButtonLeavesTheTableOnTheRowChosenInTheGrid) {
  nav->SetDataSource(source.get());
  TwwNavButton* search = nav->Buttons()->Add(nbsSearchDialog);
  search->OnAfterCreateDialog = TwwCustomDialogEvent(&creations, &NavDialogCreations::AfterCreate);
  std::vector<TwwLookupDlg*> shown;
  ClickAnswering<TwwLookupDlg>(search, shown, [&](TwwLookupDlg* form) {
    EXPECT_EQ(form->wwDBGrid1->DataSource()->DataSet(), table.get()) << "the grid runs over the navigator's table";
    TestKit::Focus(form->wwDBGrid1);
    TestKit::PressKey(VK_DOWN);
    TestKit::PressKey(VK_DOWN);
    form->OKBtn->Click();
  });
  auto* dialog = dynamic_cast<TwwSearchDialog*>(search->Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Owner(), nav);
  EXPECT_EQ(dialog->SearchTable(), table.get());
  EXPECT_EQ(Code(), "E03");
  ClickAnswering<TwwLookupDlg>(search, shown, [&](TwwLookupDlg* form) {
    EXPECT_EQ(form->wwDBGrid1->DataSource()->DataSet(), table.get());
    TestKit::Focus(form->wwDBGrid1);
    TestKit::PressKey(VK_DOWN);
    form->OKBtn->Click();
  });
  ExpectMadeOnceAndReused(search, dialog);
  EXPECT_EQ(Code(), "E04");
  // Cancelled: the table goes back to the row it was on, though the grid moved it.
  ClickAnswering<TwwLookupDlg>(search, shown, [&](TwwLookupDlg* form) {
    TestKit::Focus(form->wwDBGrid1);
    TestKit::PressKey(VK_DOWN);
    EXPECT_EQ(Code(), "E05");
    form->CancelBtn->Click();
  });
  EXPECT_EQ(Code(), "E04");
}

TEST_F(DBNavigatorDialogForms, TheFilterButtonFiltersTheTableByTheUsersCriterion) {
  nav->SetDataSource(source.get());
  TwwNavButton* filter = nav->Buttons()->Add(nbsFilterDialog);
  filter->OnAfterCreateDialog = TwwCustomDialogEvent(&creations, &NavDialogCreations::AfterCreate);
  std::vector<TwwFilterDlg*> shown;
  ClickAnswering<TwwFilterDlg>(filter, shown, [&](TwwFilterDlg* form) {
    const Integer index = form->FieldsListBox->Items()->IndexOf("DEPT");
    ASSERT_GE(index, 0);
    form->FieldsListBox->SetItemIndex(index);
    form->FieldsListBoxClick(form->FieldsListBox);
    form->ValueControl()->SetText("D1");
    form->OKButton->Click();
  });
  auto* dialog = dynamic_cast<TwwFilterDialog*>(filter->Dialog());
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->Owner(), table.get());
  EXPECT_EQ(dialog->DataSource(), source.get());
  EXPECT_EQ(Codes(), (std::vector<String>{"E01", "E03", "E05"}));
  // Cancelled the second time: the same dialog, and the filter stays as it was.
  ClickAnswering<TwwFilterDlg>(filter, shown, [&](TwwFilterDlg* form) {
    form->ValueControl()->SetText("D2");
    form->CancelButton->Click();
  });
  ExpectMadeOnceAndReused(filter, dialog);
  EXPECT_EQ(Codes(), (std::vector<String>{"E01", "E03", "E05"}));
}

}  // namespace
