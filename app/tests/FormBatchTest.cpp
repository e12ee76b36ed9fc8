// The GL parameter form, opened by the journal dialog's "&Setup" button on the sample company:
// the company's rows in the grid, the layout row's parameter kept from edits, the row being
// edited posted on close, a refused post keeping the form open, and the form released.
#include "app/journal/FormBatch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>

#include "adsdb/AdsTable.h"
#include "app/base/DataModule1.h"
#include "app/journal/QRJNDia.h"
#include "app/tests/JournalDialogSupport.h"
#include "app/tests/SampleFolders.h"
#include "controls/foundation/DBGrid.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Buttons.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Messages.h"
#include "platform/gui/ScrollBars.h"
#include "platform/gui/TestKit.h"
#include "platform/runtime/FormatSettings.h"
#include "platform/runtime/Variant.h"

using journaltest::ShowDialog;

namespace {

class FormBatchTest : public SampleFoldersSuite {
 protected:
  // Shows GEP's dialog, clicks "&Setup" and runs `look` on the GL parameter form, which is
  // then closed. Messages shown meanwhile are kept in `messages`; `formSeen` is the form.
  void WithSetupForm(const std::string& folder, const std::function<void(TFormBatch&)>& look,
                     const std::function<void()>& afterClose = nullptr) {
    ShowDialog(folder, "GEP", nullptr, [&](TQRJNDia& d) {
      TModalResponderScope inner([&](TModalRequest& r) {
        if (r.Kind == mkMessage) messages.push_back(r.Text);
        if (r.Kind != mkForm) return;
        formSeen = dynamic_cast<TFormBatch*>(r.Subject);
        ASSERT_NE(formSeen, nullptr);
        ASSERT_EQ(formSeen, FormBatch);
        look(*formSeen);
        formSeen->SetModalResult(mrOk);
      });
      TestKit::Click(d.BitBtn4);
      ASSERT_NE(formSeen, nullptr) << "the form was not shown" << (messages.empty() ? "" : ": " + messages[0]);
      EXPECT_EQ(FormBatch, nullptr);
      TestKit::ProcessMessages();
      bool stillOwned = false;
      for (int i = 0; i < Application->ComponentCount(); ++i)
        stillOwned = stillOwned || Application->Components(i) == formSeen;
      EXPECT_FALSE(stillOwned) << "the form was not released";
      parameterWritableAfter = !d.wwTableBatch->FieldByName("PARAMETER")->ReadOnly();
      if (afterClose) afterClose();
    });
  }

  // A field (the parameter unless said) of GEP's row `key`, read through a cursor of its own.
  static String StoredParameter(const String& key, const String& field = "PARAMETER") {
    TAdsTable reader(nullptr);
    reader.SetAdsConnection(DataModule1->AdsConnection1);
    reader.SetTableName("GLPARA.ADT");
    reader.SetIndexFieldNames("CODE;KEY");
    reader.Open();
    const String value =
        reader.FindKey({Variant(String("GEP")), Variant(key)}) ? reader.FieldByName(field)->AsString() : "(none)";
    reader.Close();
    return value;
  }

  // Puts the grid's current cell on `key`'s row, in the column of `field`.
  static void GoToCell(TFormBatch& f, const String& key, const String& field) {
    TAdsTable* table = QRJNDia->wwTableBatch;
    ASSERT_TRUE(table->FindKey({Variant(String("GEP")), Variant(key)})) << key;
    TestKit::Focus(f.wwDBGrid1);
    for (Integer i = 0; i < f.wwDBGrid1->GetFieldCount(); ++i)
      if (f.wwDBGrid1->GetField(i)->FieldName() == field) f.wwDBGrid1->SetSelectedIndex(i);
    ASSERT_NE(f.wwDBGrid1->SelectedField(), nullptr) << f.wwDBGrid1->GetSelectedIndex() << " " << f.wwDBGrid1->Col();
    ASSERT_EQ(f.wwDBGrid1->SelectedField()->FieldName(), field);
  }

  FormatSettingsScope formats;
  std::vector<String> messages;
  TFormBatch* formSeen = nullptr;
  bool parameterWritableAfter = false;
};

TEST_F(FormBatchTest, ShowsTheCompanysRowsInItsColumnsAndKeepsTheLayoutRowsParameter) {
  std::vector<String> keys, titles, labels;
  std::vector<Integer> widths;
  Integer widestKey = 0;
  Integer fixedCols = 0, baseFixedCols = 0;
  bool layoutRowEditing = true;
  String layoutAfterTyping, storedLayout;
  WithSetupForm(folders->Sample(), [&](TFormBatch& f) {
    EXPECT_EQ(f.Caption(), "GL Parameter Setup");
    TAdsTable* table = QRJNDia->wwTableBatch;
    for (table->First(); !table->Eof(); table->Next()) keys.push_back(table->FieldByName("KEY")->AsString());
    TBitmap measure(10, 10, pf32bit);
    measure.Canvas()->Font()->Assign(f.wwDBGrid1->Font());
    for (const String& key : keys) widestKey = std::max(widestKey, measure.Canvas()->TextWidth(key));
    for (Integer i = 0; i < f.wwDBGrid1->GetFieldCount(); ++i) {
      titles.push_back(f.wwDBGrid1->GetField(i)->FieldName());
      labels.push_back(f.wwDBGrid1->GetField(i)->DisplayLabel());
      widths.push_back(f.wwDBGrid1->ColWidths(i + 1));
    }
    fixedCols = f.wwDBGrid1->FixedCols();
    baseFixedCols = f.wwDBGrid1->TCustomGrid::FixedCols();
    EXPECT_TRUE(f.wwDBGrid1->TitleFont()->Style().Contains(fsBold));
    EXPECT_TRUE(f.wwDBGrid1->KeyOptions().Contains(dgEnterToTab));

    GoToCell(f, "ID", "PARAMETER");
    TestKit::PressKey(VK_F2);
    TestKit::TypeText("X");
    layoutRowEditing = table->State() == dsEdit;
    layoutAfterTyping = table->FieldByName("PARAMETER")->AsString();
  }, [&] { storedLayout = StoredParameter("ID"); });
  // GEP's seven rows of the sample, in key order; other companies' rows stay out.
  EXPECT_EQ(keys, (std::vector<String>{"COSTCTR", "CPFDIST", "CUR", "DETAIL", "EXPORT", "ID", "MEDICAL"}));
  EXPECT_EQ(titles, (std::vector<String>{"KEY", "DESC", "PARAMETER"}));
  EXPECT_EQ(labels, (std::vector<String>{"Key", "Description", "Parameter"}));
  EXPECT_EQ(fixedCols, 2);
  EXPECT_EQ(baseFixedCols, 3) << "the indicator, Key and Description stay put";
  // Widths of 10, 30 and 51 characters; the keys fit theirs with the cell's margins.
  ASSERT_EQ(widths.size(), 3u);
  EXPECT_GE(widths[0], widestKey + 4) << "COSTCTR is the widest key";
  EXPECT_LT(widths[0], widths[1]);
  EXPECT_LT(widths[1], widths[2]);
  EXPECT_FALSE(layoutRowEditing);
  EXPECT_EQ(layoutAfterTyping, "GEP");
  EXPECT_EQ(storedLayout, "GEP");
  EXPECT_TRUE(parameterWritableAfter) << "the dialog writes parameters after the form has gone";
  EXPECT_TRUE(messages.empty());
}

// GEP's seven rows all fit the grid: the thumb spans 1 .. 7 + visible rows - 1 and stands at the
// current row's place among them in key order (COSTCTR 1st, CUR 3rd, MEDICAL 7th), so it is at
// the top on the first row and at the bottom on the last; the whole file's rows count for nothing.
TEST_F(FormBatchTest, TheScrollThumbFollowsTheRowsPlaceAmongTheCompanysRows) {
  struct Thumb {
    String key;
    Integer position, top, bottom;
  };
  std::vector<Thumb> seen;
  Integer page = 0, max = 0;
  WithSetupForm(folders->Sample(), [&](TFormBatch& f) {
    TAdsTable* table = QRJNDia->wwTableBatch;
    for (const char* key : {"COSTCTR", "CUR", "MEDICAL"}) {
      ASSERT_TRUE(table->FindKey({Variant(String("GEP")), Variant(String(key))})) << key;
      TestKit::ProcessMessages();
      SCROLLINFO info;
      info.fMask = SIF_ALL;
      ASSERT_TRUE(GetScrollInfo(f.wwDBGrid1->Handle(), SB_VERT, info));
      seen.push_back({key, info.nPos, info.nMin, info.nMax - static_cast<Integer>(info.nPage) + 1});
      page = static_cast<Integer>(info.nPage);
      max = info.nMax;
    }
  });
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_GE(page, 7) << "all seven rows show";
  EXPECT_EQ(max, 7 + page - 1);
  const Integer expected[] = {1, 3, 7};
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_EQ(seen[i].position, expected[i]) << seen[i].key;
  EXPECT_EQ(seen[0].position, seen[0].top) << "the first row's thumb is at the top";
  EXPECT_EQ(seen[2].position, seen[2].bottom) << "the last row's thumb is at the bottom";
  EXPECT_TRUE(messages.empty());
}

// Key and Description are fixed: the parameter is the cell typed into, and Enter moves on to
// the next row's, which posts the row left.
TEST_F(FormBatchTest, ARowTypedIntoByKeysIsPostedWhenTheFormCloses) {
  String cellAfterEnter, storedCur, storedDetail, storedDescription;
  WithSetupForm(folders->WithTables("typed", {}), [&](TFormBatch& f) {
    GoToCell(f, "CUR", "PARAMETER");
    TestKit::PressKey(VK_F2);
    TestKit::PressKey(VK_END);
    TestKit::TypeText("D");
    TestKit::PressKey(VK_RETURN);
    cellAfterEnter = QRJNDia->wwTableBatch->FieldByName("KEY")->AsString() + " " +
                     f.wwDBGrid1->SelectedField()->FieldName();
    // Typed and left in the cell's editor: the close has to take it from there.
    TestKit::PressKey(VK_F2);
    TestKit::PressKey(VK_END);
    TestKit::TypeText("X");
    EXPECT_EQ(QRJNDia->wwTableBatch->State(), dsEdit) << "the row is still being edited as the form closes";
  }, [&] {
    storedCur = StoredParameter("CUR");
    storedDetail = StoredParameter("DETAIL");
    storedDescription = StoredParameter("CUR", "DESC");
  });
  EXPECT_EQ(cellAfterEnter, "DETAIL PARAMETER") << "Enter moves to the next column, here the next row's";
  EXPECT_EQ(storedCur, "SGDD");
  EXPECT_EQ(storedDetail, "NOX");
  EXPECT_EQ(storedDescription, "Currency");
  EXPECT_TRUE(messages.empty());
}

TEST_F(FormBatchTest, ADuplicateKeyIsShownAndTheFormStaysOpenWithTheRowInEdit) {
  bool closed = true;
  TDataSetState state = dsInactive;
  String keptKey, storedCur, storedDetail;
  WithSetupForm(folders->WithTables("duplicate", {}), [&](TFormBatch& f) {
    TAdsTable* table = QRJNDia->wwTableBatch;
    ASSERT_TRUE(table->FindKey({Variant(String("GEP")), Variant(String("CUR"))}));
    table->Edit();
    table->FieldByName("KEY")->SetAsString("DETAIL");
    closed = f.CloseQuery();
    state = table->State();
    keptKey = table->FieldByName("KEY")->AsString();
    table->Cancel();
  }, [&] {
    storedCur = StoredParameter("CUR");
    storedDetail = StoredParameter("DETAIL");
  });
  EXPECT_FALSE(closed);
  EXPECT_EQ(state, dsEdit);
  EXPECT_EQ(keptKey, "DETAIL");
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(storedCur, "SGD");
  EXPECT_EQ(storedDetail, "NO");
}

TEST_F(FormBatchTest, AShowThatRaisesStillReleasesTheForm) {
  ShowDialog(folders->Sample(), "GEP", nullptr, [&](TQRJNDia& d) {
    TModalResponderScope inner([&](TModalRequest& r) {
      if (r.Kind == mkMessage) messages.push_back(r.Text);
      if (r.Kind != mkForm) return;
      formSeen = dynamic_cast<TFormBatch*>(r.Subject);
      throw Exception("refused while shown");
    });
    TestKit::Click(d.BitBtn4);
    EXPECT_EQ(FormBatch, nullptr);
    TestKit::ProcessMessages();
    for (int i = 0; i < Application->ComponentCount(); ++i) EXPECT_NE(Application->Components(i), formSeen);
  });
  ASSERT_NE(formSeen, nullptr);
  EXPECT_EQ(messages, (std::vector<String>{"refused while shown."}));
}

}  // namespace
