// The search form with real keys on a virtual X display: opened by a real click, it stays up
// while its value control holds the focus; Page Down outside the field list moves the list's
// selection by its visible rows, and Enter on OK with a value the field refuses keeps it open
// with the text selected.
#include <gtest/gtest.h>

#include <memory>

#include "controls/composite/CompositeStartup.h"
#include "controls/composite/FilterDialog.h"
#include "controls/composite/FilterSearchForm.h"
#include "controls/foundation/FilterDataSets.h"
#include "platform/data/DataSource.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Button.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/realinput/RealInput.h"
#include "platform/runtime/StringList.h"

namespace {

using namespace RealInput;

// A table of more fields than the form's list shows at once: twenty strings, a date and a number.
class TManyFieldsFolder : public TableFixture {
 public:
  void TestBody() override {}
  void Make() {
    TableFixture::SetUp();
    TableDefinition wide;
    for (int i = 1; i <= 20; ++i) wide.AddField(("S" + std::to_string(100 + i).substr(1)).c_str(), ADS_STRING, 8);
    wide.AddField("HIRED", ADS_DATE);
    wide.AddField("AMOUNT", ADS_INTEGER);
    Create("WIDE", wide);
  }
  void Remove() { TableFixture::TearDown(); }
  const std::string& Folder() const { return folder; }
};

// A window whose button runs the search, as an application's would; the form opens over it,
// under the pointer that clicked.
struct TSearchHost : TObject {
  std::unique_ptr<TForm> Form{NewForm<TForm>(nullptr)};
  TButton* Button = Place<TButton>(Form.get(), TRect{20, 20, 140, 50});
  TwwFilterDialog* Dialog = nullptr;
  int Runs = 0;
  bool Result = true;

  explicit TSearchHost(TwwFilterDialog* dialog) : Dialog(dialog) {
    Form->SetBounds(420, 330, 200, 100);
    Form->SetCaption("Host");
    Button->SetCaption("Search");
    Button->OnClick = TNotifyEvent(this, &TSearchHost::Run);
  }
  void Run(TObject*) {
    Result = Dialog->Execute();
    ++Runs;
  }
};

class FilterSearchFormRealKeysTest : public RealInputTest {
 protected:
  void SetUp() override {
    RealInputTest::SetUp();
    InitializeCompositeLibrary();
    InstallFilterSearchForm();
    tables.Make();
    query.SetName("Query1");
    query.SetDatabaseName(tables.Folder());
    TStringList sql;
    sql.Add("select * from WIDE");
    query.SetSQL(&sql);
    query.Open();
    source.SetDataSet(&query);
    dialog.SetDataSource(&source);
    dialog.SetFilterMethod(fdByQueryModify);
    dialog.SetDefaultFilterBy(fdFilterByValue);
  }
  void TearDown() override {
    query.Close();
    tables.Remove();
    RealInputTest::TearDown();
  }

  // The form of the search now running, once it is modal on the screen.
  static TwwFilterDlg* OpenForm() {
    for (int i = 0; i < Screen->FormCount(); ++i)
      if (auto* form = dynamic_cast<TwwFilterDlg*>(Screen->Forms(i)))
        if (form->FormState().Contains(fsModal) && OnScreen(form)) return form;
    return nullptr;
  }
  static String Selected(TwwFilterDlg* form) {
    const Integer index = form->FieldsListBox->ItemIndex();
    return index < 0 ? String() : form->FieldsListBox->Items()->Strings(index);
  }

  TManyFieldsFolder tables;
  TwwQuery query;
  TDataSource source;
  TwwFilterDialog dialog;
};

TEST_F(FilterSearchFormRealKeysTest, PageDownMovesByTheVisibleRowsAndEnterOnABadValueKeepsTheForm) {
  TSearchHost host(&dialog);
  ASSERT_TRUE(ShowActive(host.Form.get()));
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const int runsBefore = host.Runs;
    TwwFilterDlg* form = nullptr;
    Integer rows = 0;
    TSequence steps;
    steps.Click([&] { return ScreenPointOf(host.Button); })
        .WaitFor(
            [&] {
              form = OpenForm();
              return form && form->ValueControl()->Focused();
            },
            "the search form up with its value control focused")
        .Do([&] {
          EXPECT_EQ(Selected(form), "S01");
          rows = form->FieldsListBox->ClientHeight() / form->FieldsListBox->ItemHeight();
          EXPECT_GT(rows, 1);
          EXPECT_LT(rows, form->FieldsListBox->Items()->Count());
        })
        .PressKey(VK_NEXT)
        .WaitFor([&] { return form->FieldsListBox->ItemIndex() != 0; }, "the selection moved")
        .Do([&] {
          EXPECT_EQ(form->FieldsListBox->ItemIndex(), rows);
          EXPECT_EQ(form->ShownLabel(), Selected(form));
          EXPECT_TRUE(form->ValueControl()->Focused());
        })
        .PressKey(VK_NEXT)
        .PressKey(VK_NEXT)
        .WaitFor([&] { return Selected(form) == "AMOUNT"; }, "the last field selected")
        .WaitFor([&] { return form->ValueControl()->Focused(); }, "the value control focused again")
        .TypeText("abc")
        .WaitFor([&] { return form->ValueControl()->Text() == "abc"; }, "the value typed")
        .PressKey(VK_RETURN)
        .WaitFor([&] { return form->ValueControl()->SelLength() == 3; }, "the refused value selected")
        .Do([&] {
          EXPECT_EQ(host.Runs, runsBefore) << "the form stays up";
          EXPECT_TRUE(form->FormState().Contains(fsModal));
          EXPECT_EQ(Selected(form), "AMOUNT");
        })
        .PressKey(VK_ESCAPE)
        .WaitFor([&] { return host.Runs == runsBefore + 1; }, "the search ended");
    const bool ran = steps.Run();
    if (!ran) {
      if (TwwFilterDlg* open = OpenForm()) open->SetModalResult(mrCancel);
    }
    ASSERT_TRUE(ran);
    EXPECT_FALSE(host.Result);
    EXPECT_TRUE(dialog.Criteria().empty());
  }
}

}  // namespace
