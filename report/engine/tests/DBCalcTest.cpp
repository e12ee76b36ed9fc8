// Database calculations over records the report's engine walks: the five kinds, resets by the
// reset group and by Clear, exact money, the page-state record, and look-ahead totals over two
// passes. Expected texts are worked out by hand from the rows.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/DateUtils.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Cache.h"
#include "report/engine/DBCalc.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/foundation/DrawCommands.h"

namespace dbcalctest {

// Rows whose columns declare their data types.
class TTypedRows : public TppRowsPipeline {
  KOVAR_CLASS(TTypedRows, TppRowsPipeline)
  using TppRowsPipeline::TppRowsPipeline;

  TppDataType GetFieldDataType(const String& name) override {
    for (std::size_t c = 0; c < Columns.size() && c < Types.size(); ++c)
      if (SameText(Columns[c], name)) return Types[c];
    return dtString;
  }
  std::vector<TppDataType> Types;
};

std::vector<std::vector<Variant>> Column(std::vector<Variant> values) { return ppKeyRows(values); }

struct DBCalcFixture : ::testing::Test {
  DBCalcFixture() {
    EnsureGuiApplication();  // a report asks for fonts
    NewReport();
  }

  // A report of its own for each run: a run's end stays with its engine.
  void NewReport() {
    report = new TppReport(&form);
    detail = new TppDetailBand(&form);
    detail->SetReport(report);
    rows = new TTypedRows(&form);
    report->SetDataPipeline(rows);
    engine = report->Engine();
    engine->SetGenerating(true);
  }

  void SetRows(TppDataType type, std::vector<Variant> values) {
    rows->SetData({"KEY"}, Column(std::move(values)));
    rows->Types = {type};
  }

  TppDBCalc* NewCalc(TppDBCalcType kind, const String& field = "KEY", TppBand* band = nullptr) {
    auto* calc = new TppDBCalc(&form);
    calc->SetBand(band ? band : detail);
    calc->SetDataPipeline(rows);
    calc->SetDataField(field);
    calc->SetDBCalcType(kind);
    return calc;
  }

  // Opens the data and walks it to its end, one traversal notice per record.
  void Start() {
    engine->OpenDataPipelines();
    // As a run starts: the first record's notice.
    engine->SetTraversalPending(true);
    engine->TraversalDone();
  }
  void Next() {
    engine->NextRecord();
    engine->TraversalDone();
  }
  void RunAll() {
    Start();
    for (int guard = 0; guard < 5000 && !engine->DataEnded(); ++guard) Next();
  }

  TComponent form{nullptr};
  TppReport* report;
  TppDetailBand* detail;
  TTypedRows* rows;
  TppEngine* engine;
};

TEST_F(DBCalcFixture, CountsEveryRecordWithOrWithoutAField) {
  SetRows(dtString, {"a", "b", "c", "d", "e"});
  TppDBCalc* withField = NewCalc(dcCount);
  TppDBCalc* withoutField = NewCalc(dcCount, "");
  withField->Init();
  withoutField->Init();
  RunAll();
  EXPECT_EQ(withField->GetText(), "5");
  EXPECT_EQ(withoutField->GetText(), "5");
  EXPECT_EQ(withoutField->GetDescription(), "DBCalc2: Count(*)");
}

TEST_F(DBCalcFixture, TheKindsOverNumbersAndStringsThatCountAsZero) {
  struct Case {
    TppDBCalcType kind;
    std::vector<Variant> values;
    const char* format;
    const char* text;
  };
  const Case cases[] = {
      // 7 / 3 as a double, printed with 15 significant digits.
      {dcAverage, {1, 2, 4}, "", "2.33333333333333"},
      {dcAverage, {1, 2, 4}, "0.00", "2.33"},
      {dcSum, {1, Variant("x"), Variant(true), Null(), 4.5}, "", "5.5"},
      {dcMinimum, {5, 3, 8}, "", "3"},
      {dcMaximum, {5, 9, 8}, "", "9"},
      // Strings count as 0, and 0 is the smallest value.
      {dcMinimum, {5, Variant("x"), 8}, "", "0"},
  };
  for (const Case& c : cases) {
    SetRows(dtDouble, c.values);
    TppDBCalc* calc = NewCalc(c.kind);
    calc->SetDisplayFormat(c.format);
    calc->Init();
    RunAll();
    EXPECT_EQ(calc->GetText(), c.text) << static_cast<int>(c.kind) << " " << c.format;
    NewReport();
  }
}

TEST_F(DBCalcFixture, AMinimumAfterAGroupBreakStartsFromTheFirstValueOfTheNewRun) {
  SetRows(dtInteger, {5, 3, 7, 9});
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  TppDBCalc* minimum = NewCalc(dcMinimum);
  minimum->SetResetGroup(group);
  minimum->Init();
  Start();
  Next();  // 5, 3
  EXPECT_EQ(minimum->GetText(), "3");
  group->SendEventNotify(group, ppEvent::GroupAfterBreak, nullptr);
  Next();  // 7: larger than the last run's minimum, taken all the same
  EXPECT_EQ(minimum->GetText(), "7");
  Next();  // 9
  EXPECT_EQ(minimum->GetText(), "7");
}

TEST_F(DBCalcFixture, AMaximumOverDatesPrintsADateAndNothingBeforeAnyRecord) {
  SetRows(dtDate, {Variant::FromDate(EncodeDate(2006, 3, 1)), Variant::FromDate(EncodeDate(2006, 8, 31)),
                   Variant::FromDate(EncodeDate(2006, 5, 15))});
  TppDBCalc* latest = NewCalc(dcMaximum);
  latest->SetDisplayFormat("dd/mm/yyyy");
  latest->Init();
  EXPECT_EQ(latest->GetText(), "");
  RunAll();
  EXPECT_EQ(latest->GetText(), "31/08/2006");
}

TEST_F(DBCalcFixture, WithoutRecordsInItsPipelineAndTheReportsTheCalculationShowsZero) {
  SetRows(dtDouble, {});
  TppDBCalc* sum = NewCalc(dcSum);
  sum->Init();
  sum->SetValue(Variant(12.0));
  engine->OpenDataPipelines();
  ASSERT_TRUE(rows->State() & ppdaNoRecords);
  sum->Compute();
  EXPECT_EQ(sum->GetText(), "0");
  EXPECT_EQ(sum->Divisor(), 0);
}

TEST_F(DBCalcFixture, MoneySumsExactlyWhateverFormTheFieldHandsOut) {
  // 1,000 times 0.10 summed as doubles misses 100; the calculation must not.
  Double floatSum = 0;
  for (int i = 0; i < 1000; ++i) floatSum += 0.1;
  ASSERT_NE(floatSum, 100.0);
  struct Case {
    TppDataType fieldType;
    Variant value;
  };
  for (const Case& c : {Case{dtCurrency, Variant(Currency::FromUnits(1000))}, Case{dtCurrency, Variant(0.1)}}) {
    SetRows(c.fieldType, std::vector<Variant>(1000, c.value));
    TppDBCalc* sum = NewCalc(dcSum);
    sum->SetDisplayFormat("#,0.0000");
    sum->Init();
    RunAll();
    const Variant total = sum->GetValue();
    ASSERT_EQ(total.VarType(), varCurrency);
    EXPECT_EQ(total.AsCurrency().Units(), 1000000);
    EXPECT_EQ(total.AsDouble(), 100.0);
    EXPECT_EQ(sum->Divisor(), 1000);
    EXPECT_EQ(sum->GetText(), "100.0000");
    NewReport();
  }
}

TEST_F(DBCalcFixture, NullsAndTextsInAMoneyColumnLeaveTheSumExact) {
  SetRows(dtCurrency, {Null(), Variant(Currency::FromUnits(1000)), Variant("n/a"), Variant(Currency::FromUnits(2000))});
  TppDBCalc* sum = NewCalc(dcSum);
  sum->Init();
  RunAll();
  ASSERT_EQ(sum->GetValue().VarType(), varCurrency);
  EXPECT_EQ(sum->GetValue().AsCurrency().Units(), 3000);
}

TEST_F(DBCalcFixture, AnExactSumOfHalfCentsIsFormattedExactly) {
  // 2.675 has no exact double: through a double it would print 2.67.
  SetRows(dtCurrency, {Variant(Currency::FromUnits(20000)), Variant(Currency::FromUnits(6750))});
  TppDBCalc* sum = NewCalc(dcSum);
  sum->SetDisplayFormat("0.00");
  sum->Init();
  RunAll();
  EXPECT_EQ(sum->GetText(), "2.68");
}

TEST_F(DBCalcFixture, ThePageStateRecordHoldsTheExactRunningSumAndBringsItBack) {
  SetRows(dtCurrency, std::vector<Variant>(6, Variant(Currency::FromUnits(1000))));
  TppDBCalc* sum = NewCalc(dcSum);
  sum->Init();
  ASSERT_EQ(sum->CacheRecordSize(), 32);
  TppCacheManager* cache = report->CacheManager();
  cache->SetCacheables({sum});
  Start();
  Next();
  Next();  // three records: 0.3000
  sum->SaveStateToCache(1);
  // The record as written: Divisor 3.0 at 16, the sum in 1/10000 units at 24.
  Byte record[32] = {};
  TStream* stream = sum->CacheStream();
  stream->SetPosition(sum->CacheRecordOffset(1));
  ASSERT_EQ(stream->Read(record, 32), 32);
  Double divisor = 0;
  Int64 units = 0;
  std::memcpy(&divisor, record + 16, 8);
  std::memcpy(&units, record + 24, 8);
  EXPECT_EQ(divisor, 3.0);
  EXPECT_EQ(units, 3000);
  Next();
  Next();
  EXPECT_EQ(sum->GetValue().AsCurrency().Units(), 5000);
  sum->RestoreStateFromCache(1);
  EXPECT_EQ(sum->GetValue().VarType(), varCurrency);
  EXPECT_EQ(sum->GetValue().AsCurrency().Units(), 3000);
  EXPECT_EQ(sum->Divisor(), 3.0);
  cache->Clear();
}

TEST_F(DBCalcFixture, MovedIntoAGroupFooterAtDesignTimeItResetsWithThatGroup) {
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  auto* footer = new TppGroupFooterBand(&form);
  footer->SetReport(report);
  footer->SetGroup(group);
  TppDBCalc* sum = NewCalc(dcSum);
  sum->AddFlags(ppcfInDesigner);
  sum->SetBand(footer);
  EXPECT_EQ(sum->ResetGroup(), group);
  sum->SetBand(detail);
  EXPECT_EQ(sum->ResetGroup(), nullptr);
  // The designer shows what it sums.
  EXPECT_EQ(sum->GetText(), "Sum(KEY)");
}

// A group of two runs: 1 and 2 under A, 10 under B. The header's sum is printed at each run's
// start, before its records.
struct LookAheadFixture : DBCalcFixture {
  LookAheadFixture() {
    SetRows(dtInteger, {1, 2, 10});
    group = new TppGroup(&form);
    group->SetReport(report);
    header = new TppGroupHeaderBand(&form);
    header->SetReport(report);
    report->SetPassSetting(psTwoPass);
  }

  TppDBCalc* NewHeaderSum(bool lookAhead) {
    TppDBCalc* sum = NewCalc(dcSum, "KEY", header);
    sum->SetResetGroup(group);
    sum->SetLookAhead(lookAhead);
    return sum;
  }

  // One pass: the header prints, then the run's records; the break resets the sums.
  std::vector<String> Pass(TppDBCalc* sum, Integer passState, std::vector<std::unique_ptr<TppDrawVariable>>& printed) {
    engine->RemoveStates(ppEngineState::FirstPass | ppEngineState::SecondPass);
    engine->AddStates(passState);
    sum->Init();
    group->InitForRun();
    std::vector<String> texts;
    auto printHeader = [&] {
      printed.push_back(std::make_unique<TppDrawVariable>(nullptr));
      sum->PropertiesToDrawCommand(printed.back().get());
      texts.push_back(printed.back()->Text());
    };
    printHeader();
    Start();
    Next();
    group->EndRun();
    printHeader();
    Next();
    engine->CloseDataPipelines();
    return texts;
  }

  TppGroup* group;
  TppGroupHeaderBand* header;
};

TEST_F(LookAheadFixture, AGroupHeaderShowsItsRunsFinalSumOnTheSecondPass) {
  TppDBCalc* sum = NewHeaderSum(true);
  ASSERT_TRUE(sum->LookAheadActive());
  sum->ProductionStarted();
  std::vector<std::unique_ptr<TppDrawVariable>> firstPass, secondPass;
  EXPECT_EQ(Pass(sum, ppEngineState::FirstPass, firstPass), (std::vector<String>{"0", "0"}));
  // A first-pass printing hears the later texts of its own run: run A's second record
  // updates it, while run B's only record just opens B's entry.
  EXPECT_EQ(firstPass[0]->Text(), "3");
  EXPECT_EQ(firstPass[1]->Text(), "0");
  sum->UpdateLookAhead();
  EXPECT_EQ(Pass(sum, ppEngineState::SecondPass, secondPass), (std::vector<String>{"3", "10"}));
  EXPECT_FALSE(secondPass[0]->LookAhead());
  ASSERT_NE(sum->LookAheadList(), nullptr);
  EXPECT_EQ(sum->LookAheadList()->Count(), 2);
}

TEST_F(LookAheadFixture, WithoutLookAheadTheHeaderShowsTheSumSoFar) {
  TppDBCalc* sum = NewHeaderSum(false);
  sum->ProductionStarted();
  EXPECT_EQ(sum->LookAheadList(), nullptr);
  std::vector<std::unique_ptr<TppDrawVariable>> printed;
  EXPECT_EQ(Pass(sum, ppEngineState::FirstPass, printed), (std::vector<String>{"0", "0"}));
}

TEST_F(LookAheadFixture, ScriptsReadTheKeyAndTheValuesOfTheList) {
  TppDBCalc* sum = NewHeaderSum(true);
  sum->ProductionStarted();
  std::vector<std::unique_ptr<TppDrawVariable>> printed;
  Pass(sum, ppEngineState::FirstPass, printed);
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppDBCalc::StaticClass());
  ASSERT_NE(rtti, nullptr);
  auto call = [&](const String& key) {
    std::unique_ptr<TraParamList> params = rtti->GetParams("GetLookAheadValue");
    String keyValue = key;
    String result;
    params->SetParamValue(0, &keyValue);
    params->SetParamValue(1, &result);
    EXPECT_TRUE(rtti->CallMethod(sum, "GetLookAheadValue", params.get(), true));
    return result;
  };
  // Runs are numbered from 0; the second run's key is the last one built.
  EXPECT_EQ(sum->LookAheadKey(), "       1|       0");
  EXPECT_EQ(call("       0|       0"), "3");
  EXPECT_EQ(call("       1|       0"), "10");
  EXPECT_EQ(call("never seen"), "0");
}

}  // namespace dbcalctest
