// A report's autosearch criteria: created, found, described, streamed with the report, and
// asked for before printing through the registered dialog; the values reach the handler that
// sets a real query's parameters, and the printed rows are those the same SQL returns.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/tests/AnsweredAutoSearchDialog.h"
#include "report/engine/tests/JournalShapedReport.h"
#include "report/engine/tests/PageDump.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Forms.h"
#include "report/foundation/ScriptParams.h"

namespace autosearchtest {

using namespace journal;

// Records events sent by the report.
class TEventRecorder : public TppCommunicator {
  KOVAR_CLASS(TEventRecorder, TppCommunicator)
  explicit TEventRecorder(TComponent* AOwner = nullptr) : TppCommunicator(AOwner) {
    // The recorder names the event it wants here; a test then attaches it to the report with
    // AddEventNotify.
    EventNotifies().Include(ppEvent::ReportAutoSearchFieldCreate);
  }
  // Parameter 0 is expected to be the created field. Without parameters the entry is still
  // recorded, with a null object.
  void EventNotify(TObject*, Integer aEventID, TraParamList* aParams) override {
    TObject* field = nullptr;
    if (aParams) aParams->ReadParamValue(0, &field);
    Created.push_back({aEventID, field});
  }
  std::vector<std::pair<Integer, TObject*>> Created;
};

// A TNotifyEvent needs an object and a method, so this type lets a test plug in a lambda. Calls
// counts even when Apply is empty.
struct ValuesHandler : TObject {
  std::function<void()> Apply;
  int Calls = 0;
  void Handle(TObject*) {
    ++Calls;
    if (Apply) Apply();
  }
};

constexpr int kRows = 120;
// BETWEEN includes both limits. ORDER BY LINE fixes the row order, so printed and queried codes
// can be compared element by element.
const char* const kSql =
    "SELECT * FROM GLCOST WHERE DEBIT_CREDIT = :SIDE AND AMOUNT BETWEEN :LOW AND :HIGH ORDER BY LINE";

class ReportAutoSearch : public JournalShapedFixture {
 protected:
  void SetUp() override {
    // The base fixture comes first, because Build and the publisher of the report depend on what
    // it sets up.
    JournalShapedFixture::SetUp();
    Build(kRows);
    // From here on a request for the custom dialog yields the answering one. The registration
    // outlives the fixture object, so TearDown has to take it back.
    RegisterReplaceableForm(TppCustomAutoSearchDialog::StaticClass(), TAnsweredAutoSearchDialog::StaticClass());
    device = ppNewPageDumpDevice(&devices, report->Publisher());
    device->Clear();
  }
  void TearDown() override {
    UnregisterReplaceableForm(TppCustomAutoSearchDialog::StaticClass());
    JournalShapedFixture::TearDown();
  }

  // The GL codes printed, in order.
  std::vector<std::string> PrintedCodes() const {
    std::vector<std::string> codes;
    for (const std::string& page : device->Pages) {
      // The device also keeps pages that are not final or were only calculated. Counting them
      // would list rows that were never printed, or list them twice.
      if (page.find(" final=1 calc=0\n") == std::string::npos) continue;
      // A code is a text starting with GL and a digit, which leaves out captions that merely begin
      // with GL. In text="GL007" the digit is looked up 8 characters from the match; the code
      // starts at 6 and runs to the closing quote, giving GL007.
      for (const std::string& line : ppSplitDumpLines(page))
        if (const std::size_t at = line.find("text=\"GL");
            at != std::string::npos && std::isdigit(static_cast<unsigned char>(line[at + 8])))
          codes.push_back(line.substr(at + 6, line.find('"', at + 6) - at - 6));
    }
    return codes;
  }

  // What the SQL returns for the values, read through the database layer.
  std::vector<std::string> SqlCodes(const String& side, double low, double high) {
    // A separate query with its own name does the check, so the one feeding the report keeps its
    // state and parameters.
    auto check = Query(kSql, "AdsQueryCheck");
    check->ParamByName("SIDE")->SetAsString(side);
    check->ParamByName("LOW")->SetAsFloat(low);
    check->ParamByName("HIGH")->SetAsFloat(high);
    check->Open();
    std::vector<std::string> codes;
    for (check->First(); !check->Eof(); check->Next()) codes.push_back(check->FieldByName("GLCODE")->AsString());
    check->Close();
    return codes;
  }

  // Passed as the first argument when the dump device is created; the fixture itself never deletes
  // the device.
  TComponent devices{nullptr};
  TppPageDumpDevice* device = nullptr;
};

TEST_F(ReportAutoSearch, CriteriaAreChildrenFoundIgnoringCaseDescribedAndForgottenWhenFreed) {
  TEventRecorder recorder;
  report->AddEventNotify(&recorder);
  TppAutoSearchField* side = report->CreateAutoSearchCriteria("plGLCost", "DEBIT_CREDIT", true, "D", soEqual);
  // The last argument is the alias. The description below shows Amount for this field, but the
  // plain field name DEBIT_CREDIT for the criterion made without an alias.
  TppAutoSearchField* amount =
      report->CreateAutoSearchField("GLCOST", "AMOUNT", false, "", soBetween, dtCurrency, "Amount");
  ASSERT_EQ(recorder.Created.size(), 1u);  // only the criterion announces itself
  EXPECT_EQ(recorder.Created[0].first, ppEvent::ReportAutoSearchFieldCreate);
  EXPECT_EQ(recorder.Created[0].second, side);
  EXPECT_EQ(report->GetAutoSearchFieldCount(), 2);
  EXPECT_EQ(side->Parent(), report);
  EXPECT_EQ(amount->TableName(), "GLCOST");
  EXPECT_EQ(amount->DataType(), dtCurrency);
  EXPECT_NE(side->Name(), amount->Name());
  EXPECT_EQ(report->AutoSearchCriteriaByName("PLGLCOST", "debit_credit"), side);
  // The field exists, but it was created under GLCOST, and both names have to match.
  EXPECT_EQ(report->AutoSearchCriteriaByName("plGLCost", "AMOUNT"), nullptr);

  EXPECT_EQ(report->GetAutoSearchDescription(),
            "Show all data where the DEBIT_CREDIT is equal to D and the Amount is between ");
  TStringList lines;
  // A field that shows all its values restricts nothing, so it drops out of the description
  // together with the joining word.
  amount->SetShowAllValues(true);
  report->GetAutoSearchDescriptionLines(&lines);
  ASSERT_EQ(lines.Count(), 1);
  EXPECT_EQ(lines.Strings(0), "Show all data where the DEBIT_CREDIT is equal to D");

  delete side;
  EXPECT_EQ(report->GetAutoSearchFieldCount(), 1);
  // The remaining field moves up to index 0, so indexes must not be kept across a deletion.
  EXPECT_EQ(report->GetAutoSearchField(0), amount);
  // The recorder is a local that ends with this test, while the report lives until TearDown, so it
  // has to be detached first.
  report->RemoveEventNotify(&recorder);
}

TEST_F(ReportAutoSearch, CriteriaAreStreamedAsChildrenOfTheReportAndReadBack) {
  // The copy is looked up by this name after loading.
  report->SetName("ppReport1");
  report->CreateAutoSearchCriteria("plGLCost", "DEBIT_CREDIT", true, "D", soEqual);
  TppAutoSearchField* amount =
      report->CreateAutoSearchField("GLCOST", "AMOUNT", false, "1,2", soBetween, dtCurrency, "Amount");
  amount->SetWildCard("%");
  const String text = ComponentToText(form.get());
  EXPECT_NE(text.find(": TppAutoSearchField\r\n"), String::npos) << text;

  TJournalForm loaded;
  ComponentFromText(text, &loaded);
  auto* copy = dynamic_cast<TppReport*>(loaded.FindComponent("ppReport1"));
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(copy->GetAutoSearchFieldCount(), 2);
  EXPECT_EQ(copy->GetAutoSearchField(0)->FieldName(), "DEBIT_CREDIT");
  EXPECT_TRUE(copy->GetAutoSearchField(0)->Mandatory());
  TppAutoSearchField* back = copy->GetAutoSearchField(1);
  EXPECT_EQ(back->SearchOperator(), soBetween);
  EXPECT_EQ(back->SearchExpression(), "1,2");
  EXPECT_EQ(back->WildCard(), "%");
  EXPECT_EQ(back->FieldAlias(), "Amount");
  // The criteria write out as they were read (the data source lives outside the form).
  const String again = ComponentToText(&loaded);
  EXPECT_EQ(again.substr(again.find("object ppAutoSearchField1")), text.substr(text.find("object ppAutoSearchField1")));

  // A template load leaves the layout's criteria only: the report's own go, as its bands do,
  // and a layout without criteria leaves none.
  TMemoryStream layout;
  report->Template()->SaveToStream(layout);
  // This third criterion is added after the layout was saved and must be gone once the layout is
  // loaded into the copy.
  copy->CreateAutoSearchField("GLCOST", "GLCODE", false, "", soEqual, dtString, "Code");
  // Saving leaves the stream at its end, so it is rewound before reading.
  layout.SetPosition(0);
  copy->Template()->LoadFromStream(layout);
  std::vector<String> fields;
  for (Integer i = 0; i < copy->GetAutoSearchFieldCount(); ++i) fields.push_back(copy->GetAutoSearchField(i)->FieldName());
  EXPECT_EQ(fields, (std::vector<String>{"DEBIT_CREDIT", "AMOUNT"}));
  // Criteria read from a template belong to the form, not to the report they are listed in.
  EXPECT_EQ(copy->GetAutoSearchField(1)->Owner(), &loaded);
  // The source report is emptied, not the copy: the layout saved next holds no criteria, and
  // loading it must clear the two that the copy still has.
  report->FreeAutoSearchFields();
  TMemoryStream empty;
  report->Template()->SaveToStream(empty);
  empty.SetPosition(0);
  copy->Template()->LoadFromStream(empty);
  EXPECT_EQ(copy->GetAutoSearchFieldCount(), 0);
}

TEST_F(ReportAutoSearch, TheDialogsValuesSetTheQueryAndThePrintedRowsAreThoseOfTheSql) {
  query->SQL()->SetText(kSql);
  TppAutoSearchField* side = report->CreateAutoSearchCriteria("plGLCost", "DEBIT_CREDIT", true, "", soEqual);
  TppAutoSearchField* amount =
      report->CreateAutoSearchField("GLCOST", "AMOUNT", false, "", soBetween, dtCurrency, "Amount");
  ValuesHandler handler;
  // The query is closed before its parameters change and is not reopened here; that is left to the
  // print run. For the expression 100,500 the values at 0 and 1 are 100 and 500.
  handler.Apply = [&] {
    query->Close();
    query->ParamByName("SIDE")->SetAsString(side->GetValue().AsString());
    query->ParamByName("LOW")->SetAsFloat(amount->GetValues(0).AsDouble());
    query->ParamByName("HIGH")->SetAsFloat(amount->GetValues(1).AsDouble());
  };
  report->OnGetAutoSearchValues = TNotifyEvent(&handler, &ValuesHandler::Handle);
  report->SetShowAutoSearchDialog(true);

  int shown = 0;
  TModalResult answer = mrOk;
  String values = "D|100,500";
  // The lambda holds answer and values by reference, so changing them between runs changes the
  // next reply. The responder stays in force to the end of the test.
  TModalResponderScope responder([&](TModalRequest& r) {
    auto* dialog = dynamic_cast<TAnsweredAutoSearchDialog*>(r.Subject);
    ASSERT_NE(dialog, nullptr);
    ++shown;
    EXPECT_EQ(dialog->Report(), report);
    ASSERT_EQ(dialog->Fields, (std::vector<TppAutoSearchField*>{side, amount}));
    // This holds on every run, so each print must bring a dialog that has been initialised exactly
    // once.
    EXPECT_EQ(dialog->Inits, 1);
    if (answer == mrOk) {
      // The text before the bar goes to the first field and the rest to the second: D|100,500
      // gives D and 100,500.
      const std::size_t bar = values.find('|');
      dialog->Fields[0]->SetSearchExpression(values.substr(0, bar));
      dialog->Fields[1]->SetSearchExpression(values.substr(bar + 1));
    }
    dialog->SetModalResult(answer);
  });

  report->Print();
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(handler.Calls, 1);
  const std::vector<std::string> expected = SqlCodes("D", 100, 500);
  // An empty result or one with all rows would let the comparison pass without showing that the
  // values filter anything.
  ASSERT_FALSE(expected.empty());
  EXPECT_LT(expected.size(), static_cast<std::size_t>(kRows));
  EXPECT_EQ(PrintedCodes(), expected);

  // Other values, another run.
  device->Clear();
  // This reverses the side and moves the range, so parameters left over from the first run would
  // give different rows.
  values = "C|0,300";
  report->Print();
  EXPECT_EQ(shown, 2);
  EXPECT_EQ(PrintedCodes(), SqlCodes("C", 0, 300));

  // Cancel prints nothing and asks for no values.
  device->Clear();
  answer = mrCancel;
  report->Print();
  EXPECT_EQ(shown, 3);
  // The count stays at 2: the handler runs only after the dialog was accepted.
  EXPECT_EQ(handler.Calls, 2);
  EXPECT_TRUE(device->Pages.empty());

  // Without criteria no dialog shows.
  delete side;
  delete amount;
  // The new statement has no parameters and no filter, so all 120 rows are expected.
  // ShowAutoSearchDialog is still on; only the lack of criteria keeps the dialog away.
  query->Close();
  query->SQL()->SetText("SELECT * FROM GLCOST ORDER BY LINE");
  device->Clear();
  report->Print();
  EXPECT_EQ(shown, 3);
  EXPECT_EQ(PrintedCodes().size(), static_cast<std::size_t>(kRows));
}

}  // namespace autosearchtest
