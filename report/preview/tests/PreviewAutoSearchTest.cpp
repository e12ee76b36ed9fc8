// Printing to the screen with autosearch: the dialog asks for the values before the preview
// opens (typed into its panels as a user would), the preview shows the rows the SQL returns
// for them, and its autosearch button asks again and shows the rows for the new values.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ScrollBox.h"
#include "platform/gui/TestKit.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/PrintDialog.h"
#include "report/foundation/PrintFlow.h"
#include "report/preview/AutoSearchForm.h"
#include "report/preview/AutoSearchNotebook.h"
#include "report/preview/AutoSearchPanels.h"
#include "report/preview/Preview.h"
#include "report/preview/PrintPreview.h"
#include "report/preview/Viewer.h"

namespace {

// One test drives the search dialog three times: during printing, again from the preview's button
// with other values, and a last time ended with Esc. The responder plays the user, and the handler
// moves the fields' values into the query's parameters; both work on the test's local variables by
// reference. Each page shown is dumped, reduced to its codes and compared in order with what a
// second query returns for the same limits written as literals. The dialogs and the print flow
// have to be registered before printing, and the fixture withdraws them afterwards.
struct ValuesHandler : TObject {
  std::function<void()> Apply;
  int Calls = 0;
  void Handle(TObject*) {
    ++Calls;
    Apply();
  }
};

constexpr int kAutoSearchRows = 90;

class PreviewAutoSearch : public JournalShapedFixture {
 protected:
  void SetUp() override {
    JournalShapedFixture::SetUp();
    Build(kAutoSearchRows);
    // Print must return while the preview is still open, because the test goes on to click its
    // buttons.
    report->SetModalPreview(false);
  }
  void TearDown() override {
    // The form goes first and pending messages run while the print flow and dialogs are still
    // registered; the base fixture is torn down last.
    this->form.reset();
    TestKit::ProcessMessages();
    ppSetProducerPrintFlow(nullptr);
    ppUnregisterReportDialogs();
    JournalShapedFixture::TearDown();
  }

  // Takes at most one code from each dump line. In text="GL1040" the value starts 6 characters
  // after the match and the digit test looks at offset 8, just past GL, so the result is GL1040,
  // while a text such as GLCODE is skipped.
  static std::vector<std::string> Codes(const std::string& page) {
    std::vector<std::string> codes;
    for (const std::string& line : ppSplitDumpLines(page))
      if (const std::size_t at = line.find("text=\"GL");
          at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at + 8])))
        codes.push_back(line.substr(at + 6, line.find('"', at + 6) - at - 6));
    return codes;
  }

  // Rows are collected in the order the SQL gives them, so the statement needs the same ORDER BY
  // as the report's query for the comparison to hold.
  std::vector<std::string> SqlCodes(const String& sql) {
    auto check = Query(sql, "AdsQueryCheck");
    check->Open();
    std::vector<std::string> codes;
    for (check->First(); !check->Eof(); check->Next()) codes.push_back(check->FieldByName("GLCODE")->AsString());
    check->Close();
    return codes;
  }
};

TEST_F(PreviewAutoSearch, TheDialogsValuesChooseTheRowsShownAndTheButtonAsksAgain) {
  query->SQL()->SetText("SELECT * FROM GLCOST WHERE DEBIT_CREDIT = :SIDE AND AMOUNT BETWEEN :LOW AND :HIGH ORDER BY LINE");
  TppAutoSearchField* side = report->CreateAutoSearchCriteria("plGLCost", "DEBIT_CREDIT", true, "", soEqual);
  TppAutoSearchField* amount =
      report->CreateAutoSearchField("GLCOST", "AMOUNT", false, "", soBetween, dtCurrency, "Amount");
  ValuesHandler handler;
  handler.Apply = [&] {
    // Closed before the parameters change, so that the next opening runs the SQL with the new
    // values.
    query->Close();
    query->ParamByName("SIDE")->SetAsString(side->GetValue().AsString());
    query->ParamByName("LOW")->SetAsFloat(amount->GetValues(0).AsDouble());
    query->ParamByName("HIGH")->SetAsFloat(amount->GetValues(1).AsDouble());
  };
  report->OnGetAutoSearchValues = TNotifyEvent(&handler, &ValuesHandler::Handle);
  report->SetShowAutoSearchDialog(true);

  ppRegisterReportDialogs();
  ppRegisterAutoSearchDialog();
  ppInstallPrintFlow();
  report->SetDeviceType("Screen");

  // The user's part: the side typed where the dialog put the focus, Tab to the range's low
  // end, Tab to its high end, Enter.
  int shown = 0;
  // The responder reads these when a dialog appears, so assigning them before a click decides what
  // is typed next.
  String sideValue = "D", low = "0", high = "40";
  bool cancel = false;
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* dialog = dynamic_cast<TppAutoSearchDialog*>(r.Subject);
    // Other modal requests are left alone and not counted. A failed ASSERT further down leaves
    // only this lambda, not the test.
    if (!dialog) return;
    ++shown;
    if (cancel) {
      // The X would turn up in the field's search expression if Esc stored what was typed.
      TestKit::TypeText("X");
      TestKit::PressKey(VK_ESCAPE);
      return;
    }
    ASSERT_EQ(dialog->Notebook()->ScrollBox()->ControlCount(), 2);  // a panel per criterion
    auto* sidePanel = dynamic_cast<TppSimpleSearchPanel*>(dialog->Notebook()->PanelOf(side));
    auto* rangePanel = dynamic_cast<TppBetweenSearchPanel*>(dialog->Notebook()->PanelOf(amount));
    ASSERT_TRUE(sidePanel && rangePanel);
    for (auto [edit, text] : {std::pair{sidePanel->Edit, sideValue}, std::pair{rangePanel->Edit, low},
                              std::pair{rangePanel->SecondEdit, high}}) {
      // The first edit must already have the focus, so Tab is pressed only before the other two;
      // the check after it proves the tab order.
      if (edit != sidePanel->Edit) TestKit::PressKey(VK_TAB);
      ASSERT_EQ(TestKit::KeyTarget(), edit);
      // Typing then replaces the old text: on the second showing D becomes C, not DC.
      edit->SelectAll();
      TestKit::TypeText(text);
    }
    TestKit::PressKey(VK_RETURN);
  });
  report->Print();
  TestKit::ProcessMessages();
  EXPECT_EQ(shown, 1);
  auto* form = dynamic_cast<TppPrintPreview*>(report->PreviewForm());
  ASSERT_NE(form, nullptr);
  const std::vector<std::string> first =
      SqlCodes("SELECT * FROM GLCOST WHERE DEBIT_CREDIT = 'D' AND AMOUNT BETWEEN 0 AND 40 ORDER BY LINE");
  ASSERT_FALSE(first.empty());
  // Only the current page is dumped, so the expected rows must fit on one.
  ASSERT_LT(first.size(), static_cast<std::size_t>(journal::kRowsPerPage));  // one page
  EXPECT_EQ(Codes(ppDumpPage(form->Viewer()->GetCurrentPage())), first);

  auto* preview = dynamic_cast<TppPreview*>(form->Preview());
  ASSERT_NE(preview, nullptr);
  ASSERT_TRUE(preview->AutoSearchButton()->Visible());
  sideValue = "C";
  low = "100";
  high = "200";
  TestKit::Click(preview->AutoSearchButton());
  TestKit::ProcessMessages();
  EXPECT_EQ(shown, 2);
  const std::vector<std::string> second =
      SqlCodes("SELECT * FROM GLCOST WHERE DEBIT_CREDIT = 'C' AND AMOUNT BETWEEN 100 AND 200 ORDER BY LINE");
  ASSERT_FALSE(second.empty());
  EXPECT_EQ(Codes(ppDumpPage(form->Viewer()->GetCurrentPage())), second);

  // Esc in the dialog: nothing stored, no values asked for, the page stays.
  const int calls = handler.Calls;
  cancel = true;
  TestKit::Click(preview->AutoSearchButton());
  TestKit::ProcessMessages();
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(handler.Calls, calls);
  EXPECT_EQ(side->SearchExpression(), "C");
  EXPECT_EQ(Codes(ppDumpPage(form->Viewer()->GetCurrentPage())), second);
}

}  // namespace
