// The autosearch dialog as a user meets it: the form registered for the abstract dialog, a
// panel per criterion stacked or on tabs, the form fitted to its panels, values typed and
// checked with red messages, OK storing all of them only when every panel accepts, Cancel
// storing nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/PageControl.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/Shapes.h"
#include "platform/gui/TestKit.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/Report.h"
#include "report/engine/tests/ChildPipelinesView.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/preview/AutoSearchForm.h"
#include "report/preview/AutoSearchNotebook.h"
#include "report/preview/AutoSearchPanels.h"

namespace {

class AutoSearchDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    EnsureGuiApplication();
    ppRegisterAutoSearchDialog();
  }
  void TearDown() override {
    dialog.reset();
    TestKit::ProcessMessages();
  }

  TppAutoSearchField* Field(const String& alias, TppSearchOperatorType op, TppDataType type,
                            const String& expression = String(), bool mandatory = false, TdaDataView* view = nullptr) {
    auto* field = new TppAutoSearchField(&form);
    field->SetFieldName(UpperCase(alias));
    field->SetFieldAlias(alias);
    field->SetSearchOperator(op);
    field->SetDataType(type);
    field->SetSearchExpression(expression);
    field->SetMandatory(mandatory);
    field->SetDataView(view);
    fields.push_back(field);
    return field;
  }

  TChildPipelinesView* View(const String& description) {
    auto* view = new TChildPipelinesView(&form);
    auto* pipeline = new TppRowsPipeline(&form);
    pipeline->SetUserName(description);
    pipeline->SetDataView(view);
    return view;
  }

  // The dialog the report would create: the class registered for the abstract one.
  TppAutoSearchDialog* Open() {
    dialog.reset(ppCreateReplaceableForm(TppCustomAutoSearchDialog::StaticClass(), nullptr));
    auto* made = dynamic_cast<TppAutoSearchDialog*>(dialog.get());
    if (!made) return nullptr;
    made->SetAutoSearchFields(fields);
    made->Init();
    return made;
  }

  TppAutoSearchPanel* PanelOf(TppAutoSearchDialog* d, TppAutoSearchField* f) const {
    return d->Notebook()->PanelOf(f);
  }
  template <class T>
  T* PanelOf(TppAutoSearchDialog* d, TppAutoSearchField* f) const {
    return dynamic_cast<T*>(PanelOf(d, f));
  }

  // Shows the dialog modally; the user's part runs while it is up.
  TModalResult RunModal(TppAutoSearchDialog* d, const std::function<void()>& user) {
    int shown = 0;
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Subject != d) return;
      ++shown;
      user();
    });
    const TModalResult result = d->ShowModal();
    EXPECT_EQ(shown, 1) << "the dialog did not appear";
    return result;
  }

  static void TypeInto(TEdit* edit, const String& text) {
    TestKit::Focus(edit);
    edit->SelectAll();
    if (text.empty()) TestKit::PressKey(VK_DELETE);
    else TestKit::TypeText(text);
  }

  static bool ShowsError(TppAutoSearchPanel* panel, const String& message) {
    return panel->ErrorLabel->Visible() && panel->ErrorLabel->Caption() == message &&
           panel->ErrorLabel->Font()->Color() == clRed && panel->ErrorMarker->Visible();
  }

  TComponent form{nullptr};
  std::vector<TppAutoSearchField*> fields;
  std::unique_ptr<TppForm> dialog;
};

TEST_F(AutoSearchDialog, OneViewStacksThePanelsWithoutTabsAndTheFormFitsThem) {
  TppAutoSearchField* side = Field("Side", soEqual, dtString, "D", true);
  TppAutoSearchField* amount = Field("Amount", soBetween, dtCurrency, "10,20");
  TppAutoSearchField* codes = Field("Code", soInList, dtString, "A,B");
  // Mandatory, yet nothing to enter: it must not hold the dialog open.
  TppAutoSearchField* blank = Field("Note", soBlank, dtString, "x", true);
  TppAutoSearchDialog* d = Open();
  ASSERT_NE(d, nullptr);
  TppAutoSearchNotebook* notebook = d->Notebook();
  EXPECT_EQ(notebook->PageControl(), nullptr);
  ASSERT_NE(notebook->ScrollBox(), nullptr);
  EXPECT_EQ(notebook->ScrollBox()->ControlCount(), 4);

  auto* first = PanelOf<TppSimpleSearchPanel>(d, side);
  auto* range = PanelOf<TppBetweenSearchPanel>(d, amount);
  auto* list = PanelOf<TppInListSearchPanel>(d, codes);
  auto* none = PanelOf<TppSimpleSearchPanel>(d, blank);
  ASSERT_TRUE(first && range && list && none);
  EXPECT_EQ(first->FirstLabel->Caption(), "Show all data where the");
  EXPECT_TRUE(side->IsFirstCriterion());
  for (TppAutoSearchPanel* later : {static_cast<TppAutoSearchPanel*>(range), static_cast<TppAutoSearchPanel*>(list),
                                    static_cast<TppAutoSearchPanel*>(none)})
    EXPECT_EQ(later->FirstLabel->Caption(), "and the");
  EXPECT_FALSE(amount->IsFirstCriterion());
  EXPECT_EQ(first->FieldLabel->Caption(), "Side");
  EXPECT_EQ(first->FieldLabel->Font()->Color(), clBlue);
  EXPECT_EQ(first->Edit->Text(), "D");
  EXPECT_EQ(range->Edit->Text(), "10");
  EXPECT_EQ(range->SecondEdit->Text(), "20");
  EXPECT_EQ(list->OperatorLabel->Caption(), ppSearchOperatorText(soInList, dtString) + ":");
  ASSERT_EQ(list->ValueList->Items()->Count(), 2);
  EXPECT_EQ(list->ValueList->Items()->Strings(1), "B");
  // Stacked in order, each below the one before.
  EXPECT_EQ(range->Top(), first->Top() + first->Height());
  EXPECT_EQ(list->Top(), range->Top() + 73);

  // A mandatory criterion: a black marker and no show-all box; the legend below says why.
  EXPECT_FALSE(first->ShowAllCheckBox->Visible());
  EXPECT_TRUE(first->MandatoryMarker->Visible());
  EXPECT_EQ(first->MandatoryMarker->Brush()->Color(), clBlack);
  EXPECT_TRUE(range->ShowAllCheckBox->Visible());
  EXPECT_FALSE(range->MandatoryMarker->Visible());
  EXPECT_TRUE(d->lblMandatory->Visible());
  EXPECT_EQ(range->ShowAllCheckBox->Caption(), "Show all values of the Amount field.");
  EXPECT_EQ(d->Caption(), "Search");
  EXPECT_EQ(d->btnCancel->Caption(), "Cancel");

  // A blank test has nothing to enter and says so with a full stop.
  EXPECT_FALSE(none->Edit->Visible());
  EXPECT_EQ(none->OperatorLabel->Caption(), "is blank.");

  // The form: as high as the panels and the button row, at least 438 wide.
  EXPECT_EQ(notebook->RequiredHeight(), 73 + 73 + 183 + 73);
  EXPECT_EQ(d->ClientHeight(), notebook->RequiredHeight() + 42);
  EXPECT_GE(d->ClientWidth(), 438);
  EXPECT_EQ(d->ClientWidth(), std::max<Integer>(438, notebook->RequiredWidth()));

  // Init again: the same panels, the size fitted again.
  d->SetClientWidth(700);
  d->Init();
  EXPECT_EQ(notebook->ScrollBox()->ControlCount(), 4);
  EXPECT_EQ(PanelOf(d, side), first);
  EXPECT_EQ(d->ClientWidth(), std::max<Integer>(438, notebook->RequiredWidth()));

  // OK: the blank test stores an empty expression; the others what they showed. The report
  // hears of the close.
  int closed = 0;
  d->SetOnDialogClose([&] { ++closed; });
  EXPECT_EQ(RunModal(d, [&] { TestKit::Click(d->btnOK); }), mrOk);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(blank->SearchExpression(), "");
  EXPECT_EQ(amount->SearchExpression(), "10,20");
  EXPECT_EQ(codes->SearchExpression(), "A,B");
  EXPECT_EQ(side->SearchExpression(), "D");
}

TEST_F(AutoSearchDialog, PanelsWiderThanAThousandPixelsScrollInAFormAThousandWide) {
  Field(String(160, 'W'), soEqual, dtString);
  Field("Small", soEqual, dtString);
  TppAutoSearchDialog* d = Open();
  ASSERT_NE(d, nullptr);
  EXPECT_GT(d->Notebook()->RequiredWidth(), 1000);
  EXPECT_EQ(d->ClientWidth(), 1000);
  RunModal(d, [&] {
    TScrollBox* box = d->Notebook()->ScrollBox();
    EXPECT_LE(box->ClientWidth(), 1000);
    EXPECT_GT(box->HorzScrollBar()->Range(), box->ClientWidth());
    TestKit::Click(d->btnCancel);
  });
  // Without a mandatory criterion the legend is hidden.
  EXPECT_FALSE(d->lblMandatory->Visible());
}

TEST_F(AutoSearchDialog, RefusedValuesShowRedMessagesKeepTheDialogOpenAndStoreNothing) {
  TppAutoSearchField* side = Field("Side", soEqual, dtString, "", true);
  TppAutoSearchField* amount = Field("Amount", soBetween, dtCurrency, "1,2");
  TppAutoSearchField* posted = Field("Posted", soEqual, dtBoolean, "no");
  TppAutoSearchField* count = Field("Count", soGreaterThan, dtInteger, "5");
  TppAutoSearchField* codes = Field("Code", soInList, dtString, "", true);
  int changes = 0;
  for (TppAutoSearchField* f : fields) f->SetOnChange([&](TppAutoSearchField*) { ++changes; });
  TppAutoSearchDialog* d = Open();
  ASSERT_NE(d, nullptr);
  auto* sidePanel = PanelOf<TppSimpleSearchPanel>(d, side);
  auto* amountPanel = PanelOf<TppBetweenSearchPanel>(d, amount);
  auto* postedPanel = PanelOf<TppSimpleSearchPanel>(d, posted);
  auto* countPanel = PanelOf<TppSimpleSearchPanel>(d, count);
  auto* codesPanel = PanelOf<TppInListSearchPanel>(d, codes);

  const TModalResult result = RunModal(d, [&] {
    // The first panel's edit has the focus when the dialog opens.
    EXPECT_EQ(TestKit::KeyTarget(), sidePanel->Edit);
    TestKit::TypeText("D");
    TypeInto(amountPanel->SecondEdit, "");  // one end of the range only
    TypeInto(postedPanel->Edit, "Yesterday");
    TypeInto(countPanel->Edit, "1,234");
    TestKit::Click(d->btnOK);
    EXPECT_EQ(d->ModalResult(), mrNone);  // still open
    EXPECT_TRUE(d->Visible());
    EXPECT_FALSE(sidePanel->ErrorLabel->Visible());
    EXPECT_TRUE(ShowsError(amountPanel, "Both values must be entered."));
    EXPECT_TRUE(ShowsError(postedPanel, "Value must be either True or False."));
    EXPECT_FALSE(countPanel->ErrorLabel->Visible());  // the thousands separator is welcome
    EXPECT_TRUE(ShowsError(codesPanel, "Search value must be entered."));
    EXPECT_EQ(codesPanel->ErrorLabel->Top(), codesPanel->ValueList->Top() + codesPanel->ValueList->Height() + 4);
    // The valid panels were not stored either: the refused OK changed nothing.
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(side->SearchExpression(), "");
    TestKit::Click(d->btnCancel);
  });
  EXPECT_EQ(result, mrCancel);
  EXPECT_EQ(changes, 0);
  EXPECT_EQ(side->SearchExpression(), "");
  EXPECT_EQ(amount->SearchExpression(), "1,2");
  EXPECT_EQ(posted->SearchExpression(), "no");
  EXPECT_EQ(count->SearchExpression(), "5");
  EXPECT_EQ(codes->SearchExpression(), "");

  // Corrected, and confirmed with Enter: every value is stored through the setters.
  const TModalResult again = RunModal(d, [&] {
    TypeInto(amountPanel->SecondEdit, "500");
    TypeInto(postedPanel->Edit, "Yes");
    for (const char* code : {"abc", "XYZ", "ABC"}) {
      TypeInto(codesPanel->Edit, code);
      TestKit::Click(codesPanel->AddButton);
    }
    TestKit::Focus(sidePanel->Edit);
    TestKit::PressKey(VK_RETURN);
  });
  EXPECT_EQ(again, mrOk);
  EXPECT_GT(changes, 0);
  EXPECT_EQ(side->SearchExpression(), "D");
  EXPECT_EQ(amount->SearchExpression(), "1,500");
  EXPECT_EQ(posted->SearchExpression(), "Yes");
  // Stored without the separator, so the comma does not split the number.
  EXPECT_EQ(count->SearchExpression(), "1234");
  EXPECT_EQ(count->GetValue().AsInteger(), 1234);
  EXPECT_EQ(codes->SearchExpression(), "abc,XYZ");  // the same code in other letters once
}

TEST_F(AutoSearchDialog, TheListAddsAndRemovesAndTheShowAllBoxFollowsTheEditor) {
  TppAutoSearchField* codes = Field("Code", soNotInList, dtInteger, "3,1");
  TppAutoSearchField* name = Field("Name", soLike, dtString, "Sm");
  TppAutoSearchDialog* d = Open();
  ASSERT_NE(d, nullptr);
  auto* list = PanelOf<TppInListSearchPanel>(d, codes);
  auto* like = PanelOf<TppSimpleSearchPanel>(d, name);
  RunModal(d, [&] {
    TypeInto(list->Edit, "x");
    TestKit::Click(list->AddButton);
    EXPECT_TRUE(ShowsError(list, "x is not a valid number."));
    EXPECT_EQ(list->ValueList->Items()->Count(), 2);
    TypeInto(list->Edit, "2,000");
    TestKit::Click(list->AddButton);
    EXPECT_FALSE(list->ErrorLabel->Visible());
    ASSERT_EQ(list->ValueList->Items()->Count(), 3);
    EXPECT_EQ(list->ValueList->Items()->Strings(2), "2000");
    EXPECT_EQ(list->ValueList->ItemIndex(), 2);
    EXPECT_EQ(list->Edit->Text(), "");
    list->ValueList->SetItemIndex(0);
    TestKit::Click(list->RemoveButton);
    EXPECT_EQ(list->ValueList->Items()->Strings(0), "1");
    EXPECT_EQ(list->ValueList->ItemIndex(), 0);  // the next value takes the place

    // Emptying the editor ticks "show all" and greys the sentence; a click where the editor is
    // brings it back.
    TypeInto(like->Edit, "");
    EXPECT_TRUE(like->ShowAllCheckBox->Checked());
    EXPECT_FALSE(like->Edit->Enabled());
    EXPECT_FALSE(like->OperatorLabel->Enabled());
    TestKit::Click(like, like->Edit->Left() + 3, like->Edit->Top() + 3);
    EXPECT_FALSE(like->ShowAllCheckBox->Checked());
    EXPECT_TRUE(like->Edit->Enabled());
    TestKit::TypeText("Jo");
    EXPECT_FALSE(like->ShowAllCheckBox->Checked());
    TestKit::Click(d->btnOK);
  });
  EXPECT_EQ(codes->SearchExpression(), "1,2000");
  EXPECT_EQ(name->SearchExpression(), "Jo");
  EXPECT_FALSE(name->ShowAllValues());
}

TEST_F(AutoSearchDialog, TwoViewsGiveTwoTabsAndARefusedPanelMarksItsTabInTheDesignState) {
  TChildPipelinesView* ledger = View("Ledger");
  TChildPipelinesView* staff = View("Staff");
  staff->SetAutoSearchTabOrder(0);
  ledger->SetAutoSearchTabOrder(1);
  TppAutoSearchField* code = Field("Code", soEqual, dtString, "GL1", false, ledger);
  TppAutoSearchField* amount = Field("Amount", soBetween, dtCurrency, "", false, ledger);
  TppAutoSearchField* staffNo = Field("Staff number", soEqual, dtInteger, "7", true, staff);
  auto* report = new TppReport(&form);
  report->AddFlags(1);  // in the designer
  dialog.reset(ppCreateReplaceableForm(TppCustomAutoSearchDialog::StaticClass(), nullptr));
  auto* d = dynamic_cast<TppAutoSearchDialog*>(dialog.get());
  ASSERT_NE(d, nullptr);
  d->SetReport(report);
  d->SetAutoSearchFields(fields);
  d->Init();
  TPageControl* pages = d->Notebook()->PageControl();
  ASSERT_NE(pages, nullptr);
  ASSERT_EQ(pages->PageCount(), 2);
  // Ordered by the views' tab order.
  EXPECT_EQ(pages->Pages(0)->Caption(), "Staff");
  EXPECT_EQ(pages->Pages(1)->Caption(), "Ledger");
  EXPECT_EQ(d->Notebook()->ContainerOf(code), d->Notebook()->ContainerOf(amount));
  EXPECT_EQ(d->Notebook()->ContainerOf(staffNo)->Parent(), pages->Pages(0));
  ASSERT_NE(pages->Images(), nullptr);
  // Each tab a panel high or two, plus the tabs and the margins.
  EXPECT_EQ(d->Notebook()->RequiredHeight(), 73 + 73 + 28 + 20);

  RunModal(d, [&] {
    EXPECT_EQ(pages->ActivePage(), pages->Pages(0));
    auto clickTab = [&](Integer index) {
      const TRect tab = pages->TabRect(index);
      TestKit::Click(pages, tab.Left + 3, tab.Top + 3);
      ASSERT_EQ(pages->ActivePageIndex(), index);
    };
    clickTab(1);
    TypeInto(PanelOf<TppBetweenSearchPanel>(d, amount)->Edit, "100");
    clickTab(0);
    TypeInto(PanelOf<TppSimpleSearchPanel>(d, staffNo)->Edit, "");
    TestKit::Click(d->btnOK);
    EXPECT_TRUE(d->Visible());
    EXPECT_EQ(pages->Pages(0)->ImageIndex(), TppAutoSearchNotebook::kErrorImage);
    EXPECT_EQ(pages->Pages(1)->ImageIndex(), TppAutoSearchNotebook::kErrorImage);
    TypeInto(PanelOf<TppSimpleSearchPanel>(d, staffNo)->Edit, "8");
    TestKit::Click(d->btnOK);
    // The first tab is clear now; the one still refused is shown.
    EXPECT_EQ(pages->Pages(0)->ImageIndex(), -1);
    EXPECT_EQ(pages->ActivePage(), pages->Pages(1));

    // Screenshots are for people: written only into the folder this variable names.
    if (const char* folder = std::getenv("KOVAR_PREVIEW_SCREENSHOTS"); folder && *folder) {
      std::filesystem::create_directories(folder);
      TestKit::SaveScreenshot(d, (std::filesystem::path(folder) / "autosearch-dialog.png").string());
    }
    TestKit::Click(d->btnCancel);
  });
  EXPECT_EQ(staffNo->SearchExpression(), "7");
  EXPECT_EQ(amount->SearchExpression(), "");

  // The tabs moved in the designer reach the views when the dialog goes.
  pages->SetActivePage(pages->Pages(1));
  d->Notebook()->MoveTabLeft();
  EXPECT_EQ(pages->Pages(0)->Caption(), "Ledger");
  dialog.reset();
  EXPECT_EQ(ledger->AutoSearchTabOrder(), 0);
  EXPECT_EQ(staff->AutoSearchTabOrder(), 1);
}

}  // namespace
