// A real table folder for the search component's tests: EMP (ID, NAME of 10 characters, DEPT,
// AMOUNT) and DEPT (DEPT, NAME), a library query over them, a dialog bound to it, and a stand-in
// search form that hands back the criteria a test gives it. Every message box is recorded.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/composite/FilterDialog.h"
#include "controls/foundation/FilterDataSets.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/dbtables/tests/TableFixture.h"
#include "platform/gui/Application.h"
#include "platform/runtime/StringList.h"

using FilterTexts = std::vector<String>;
using FilterRowIds = std::vector<int>;

// The form as the search component sees it: shows nothing, answers as told.
class StandInFilterForm : public TwwFilterFormSession {
 public:
  StandInFilterForm(TwwFilterDialog& Dialog, std::vector<TwwFieldInfo> Criteria, bool Ok, bool Changed)
      : criteria_(std::move(Criteria)), ok_(Ok), changed_(Changed) {
    Dialog.BuildFieldInfo();
  }
  TwwFilterDlg* Form() override { return nullptr; }
  bool ShowModal() override { return ok_; }
  bool CriteriaChanged() const override { return changed_; }
  const std::vector<TwwFieldInfo>& Criteria() const override { return criteria_; }

 private:
  std::vector<TwwFieldInfo> criteria_;
  bool ok_;
  bool changed_;
};

// A criterion as the form would hand it back.
inline TwwFieldInfo ValueCriterion(const String& Field, const String& Value, TwwFilterMatchType Match,
                                   bool CaseSensitive = false, bool NonMatching = false) {
  TwwFieldInfo info;
  info.FieldName = Field;
  info.DisplayLabel = Field;
  info.MatchType = Match;
  info.FilterValue = Value;
  info.CaseSensitive = CaseSensitive;
  info.NonMatching = NonMatching;
  return info;
}
inline TwwFieldInfo RangeCriterion(const String& Field, const String& Min, const String& Max) {
  TwwFieldInfo info = ValueCriterion(Field, {}, fdMatchRange);
  info.MinValue = Min;
  info.MaxValue = Max;
  return info;
}

class FilterDialogFixture : public TableFixture {
 protected:
  void SetUp() override {
    TableFixture::SetUp();
    RegisterFilterDialogClasses();
    TableDefinition emp;
    emp.AddField("ID", ADS_INTEGER).AddField("NAME", ADS_STRING, 10).AddField("DEPT", ADS_STRING, 4).AddField(
        "AMOUNT", ADS_INTEGER);
    Create("EMP", emp);
    struct Row {
      int id;
      const char* name;
      const char* dept;
      int amount;
    };
    const Row rows[] = {{1, "SMITH", "D1", 10}, {2, "Smythe", "D2", 20}, {3, "O'NEIL", "D1", 30},
                        {4, "MARTIN", "D2", 40}, {5, "", "D3", 50},      {6, "MZ", "D1", 60},
                        {7, "NASH", "D3", 70}};
    ADSHANDLE raw = RawOpen("EMP");
    for (const Row& row : rows) {
      ASSERT_EQ(AdsAppendRecord(raw), AE_SUCCESS);
      Raw(raw, "ID", detail::Le32(row.id));
      if (*row.name) Text(raw, "NAME", row.name);
      Text(raw, "DEPT", row.dept);
      Raw(raw, "AMOUNT", detail::Le32(row.amount));
      ASSERT_EQ(AdsWriteRecord(raw), AE_SUCCESS);
    }
    AdsCloseTable(raw);
    TableDefinition dept;
    dept.AddField("DEPT", ADS_STRING, 4).AddField("NAME", ADS_STRING, 20).AddField("FLOOR", ADS_INTEGER);
    Create("DEPT", dept);

    formFactory_ = std::make_unique<TwwFilterFormFactoryScope>([this](TwwFilterDialog& dialog) {
      ++formsShown;
      return std::make_unique<StandInFilterForm>(dialog, formCriteria, formOk, formChanged);
    });
  }
  void TearDown() override {
    dialog.reset();
    source.reset();
    query.reset();
    formFactory_.reset();
    TableFixture::TearDown();
  }

  // A query over the folder with these lines, opened, and a dialog bound to it.
  void Bind(const FilterTexts& sql, TwwFilterMethod method = fdByQueryModify,
            const std::function<void(TwwQuery&)>& beforeOpen = nullptr) {
    query = std::make_unique<TwwQuery>();
    query->SetName("Query1");
    query->SetDatabaseName(folder);
    TStringList text;
    for (const String& line : sql) text.Add(line);
    query->SetSQL(&text);
    if (beforeOpen) beforeOpen(*query);
    query->Open();
    source = std::make_unique<TDataSource>();
    source->SetDataSet(query.get());
    dialog = std::make_unique<TwwFilterDialog>();
    dialog->SetDataSource(source.get());
    dialog->SetFilterMethod(method);
  }
  // Runs the dialog with the form answering OK with these criteria.
  bool Search(std::vector<TwwFieldInfo> criteria) {
    formCriteria = std::move(criteria);
    return dialog->Execute();
  }
  FilterTexts SqlLines() const {
    FilterTexts lines;
    for (int i = 0; i < query->SQL()->Count(); ++i) lines.push_back(query->SQL()->Strings(i));
    return lines;
  }
  FilterRowIds RowIds() const {
    FilterRowIds ids;
    for (query->First(); !query->Eof(); query->Next()) ids.push_back(query->FieldByName("ID")->AsInteger());
    return ids;
  }

  std::unique_ptr<TwwQuery> query;
  std::unique_ptr<TDataSource> source;
  std::unique_ptr<TwwFilterDialog> dialog;
  std::vector<TwwFieldInfo> formCriteria;
  bool formOk = true;
  bool formChanged = true;
  int formsShown = 0;
  FilterTexts shown;
  TModalResponderScope responder{[this](TModalRequest& request) { shown.push_back(request.Text); }};
  // The stand-in form while a test runs; the factory it found comes back after.
  std::unique_ptr<TwwFilterFormFactoryScope> formFactory_;
};
