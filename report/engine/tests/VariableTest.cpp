// Variables over records the report's engine walks and events their senders send: timing,
// calculation order, value conversion, the page-state record with its string, the system
// variables' page texts, and the replacement of an old layout's calcs as the load returns.
#include <gtest/gtest.h>

#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/DateUtils.h"
#include "platform/runtime/Streams.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Cache.h"
#include "report/engine/Calc.h"
#include "report/engine/Engine.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/PageDump.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/engine/tests/SmallReportLayout.h"
#include "report/foundation/DrawCommands.h"
#include "report/foundation/Page.h"
#include "report/foundation/Publisher.h"

namespace variabletest {

// Handlers that log who calculated or reset, and what.
class TVariableHandlers : public TObject {
  KOVAR_CLASS(TVariableHandlers, TObject)

  TVariableHandlers() = default;
  // Value arrives holding the variable's current value and leaves holding the new one, so from
  // zero the result equals the number of calculation events received.
  void AddOne(TObject* Sender, Variant& Value) {
    log.push_back("calc " + Name(Sender));
    Value = Variant(Value.AsInteger() + 1);
  }
  // A start value other than zero tells a reset made by this handler from a plain clearing: the
  // next AddOne gives 101, not 1.
  void StartAtHundred(TObject* Sender, Variant& Value) {
    log.push_back("reset " + Name(Sender));
    Value = Variant(100);
  }
  // Appends the key of the record under the cursor.
  void AppendKey(TObject*, Variant& Value) { Value = Variant(Value.AsString() + rows->GetFieldAsString("KEY")); }
  // Text that has no integer reading, for the path where a handler's result cannot be converted.
  void NotANumber(TObject*, Variant& Value) { Value = Variant("twelve"); }
  // The cast is unchecked, so these handlers may be attached only to senders that are
  // communicators.
  static String Name(TObject* Sender) { return static_cast<TppCommunicator*>(Sender)->UserName(); }

  std::vector<String> log;
  // Borrowed from the fixture, which sets it in its constructor; AppendKey reads through it
  // without a null check.
  TppRowsPipeline* rows = nullptr;
};

// Sets up a report with one detail band over five records, A to E, and leaves the engine to be
// driven by hand. Tests call Start and Next instead of Print, so they can look at a variable
// between two records.
struct VariableFixture : ::testing::Test {
  VariableFixture() {
    // Texts size themselves to their captions outside printing.
    EnsureGuiApplication();
    report = new TppReport(&form);
    detail = new TppDetailBand(&form);
    detail->SetReport(report);
    rows = new TppRowsPipeline(&form);
    rows->SetData({"KEY"}, ppKeyRows({"A", "B", "C", "D", "E"}));
    report->SetDataPipeline(rows);
    engine = report->Engine();
    engine->SetGenerating(true);
    report->SetPrinting(true);
    handlers.rows = rows;
  }
  // The body runs before any member is destroyed, so the report is still there to be switched off.
  ~VariableFixture() override { report->SetPrinting(false); }

  // Returns an integer counter on the detail band that is not yet initialized. Tests add OnReset,
  // the reset component or another band first and then call Init, which ties the variable to the
  // components whose events it follows.
  TppVariable* NewVariable(TppVarEventType calcType, TppVarEventType resetType) {
    auto* variable = new TppVariable(&form);
    variable->SetBand(detail);
    variable->SetCalcType(calcType);
    variable->SetResetType(resetType);
    variable->SetDataType(dtInteger);
    variable->OnCalc = TppVarCalcEvent(&handlers, &TVariableHandlers::AddOne);
    return variable;
  }

  // No NextRecord comes before the first record, so the traversal is marked as pending by hand.
  // TraversalDone then reports record A, which is why a traversal counter reads 1 after Start.
  void Start() {
    engine->OpenDataPipelines();
    engine->SetTraversalPending(true);
    engine->TraversalDone();
  }
  // Moves one record on and reports it, so a traversal counter grows by exactly one with each
  // call.
  void Next() {
    engine->NextRecord();
    engine->TraversalDone();
  }

  // Owner of the components the tests create, which is why none of them is deleted here. As the
  // first member it is destroyed last.
  TComponent form{nullptr};
  TppReport* report;
  TppDetailBand* detail;
  TppRowsPipeline* rows;
  TppEngine* engine;
  TVariableHandlers handlers;
};

// Traced: Start gives 1 and Next gives 2; the group break puts 100 in place of 2; two more records
// give 101 and 102.
TEST_F(VariableFixture, AfterEachGroupBreakTheValueStartsAgainFromTheOnResetValue) {
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  TppVariable* counter = NewVariable(veTraversal, veGroupEnd);
  counter->OnReset = TppVarCalcEvent(&handlers, &TVariableHandlers::StartAtHundred);
  // veGroupEnd alone does not say which group is meant; the reset component names it, and has to
  // be set before Init.
  counter->SetResetComponent(group);
  counter->Init();
  EXPECT_EQ(counter->CalcComponent(), engine);
  std::vector<Integer> values;
  Start();
  values.push_back(counter->AsInteger());
  Next();
  values.push_back(counter->AsInteger());
  // The break is sent directly, so the keys need not contain a real group change. No record moves
  // with it, and the 100 can be read before the next calculation adds to it.
  group->SendEventNotify(group, ppEvent::GroupAfterBreak, nullptr);
  values.push_back(counter->AsInteger());
  Next();
  values.push_back(counter->AsInteger());
  Next();
  values.push_back(counter->AsInteger());
  EXPECT_EQ(values, (std::vector<Integer>{1, 2, 100, 101, 102}));
  EXPECT_EQ(counter->GetText(), "102");
}

// Both timings name the same event, so only the order inside the variable decides the result.
// Reset first gives 100 and then 101; calculation first would give 1 and then end at 100.
TEST_F(VariableFixture, OnPageStartTheResetComesBeforeTheCalculation) {
  TppVariable* perPage = NewVariable(vePageStart, vePageStart);
  perPage->OnReset = TppVarCalcEvent(&handlers, &TVariableHandlers::StartAtHundred);
  perPage->Init();
  // Page starts are followed on the report, whereas traversals are followed on the engine.
  EXPECT_EQ(perPage->CalcComponent(), report);
  report->DoOnStartPage();
  EXPECT_EQ(handlers.log, (std::vector<String>{"reset Variable1", "calc Variable1"}));
  EXPECT_EQ(perPage->AsInteger(), 101);
}

TEST_F(VariableFixture, VariablesOfOneBandAreCalculatedInTheirCalculationOrder) {
  TppVariable* first = NewVariable(veTraversal, veReportEnd);
  TppVariable* second = NewVariable(veTraversal, veReportEnd);
  first->Init();
  second->Init();
  // Moving the first variable to position 1 shifts the second to 0. Creation order would log
  // Variable1 first, so the reversed log shows that the calculation order decides.
  first->SetCalcOrder(1);
  EXPECT_EQ(first->CalcOrder(), 1);
  EXPECT_EQ(second->CalcOrder(), 0);
  Start();
  EXPECT_EQ(handlers.log, (std::vector<String>{"calc Variable2", "calc Variable1"}));
}

// A header prints before the records it totals, so the total has to come from an earlier pass. The
// first pass counts each run and the second reads the stored totals back, one for each header.
TEST_F(VariableFixture, ALookAheadGroupTotalReachesTheHeaderPrintedBeforeItsRecords) {
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  auto* header = new TppGroupHeaderBand(&form);
  header->SetReport(report);
  report->SetPrinting(false);
  TppVariable* count = NewVariable(veTraversal, veGroupEnd);
  count->SetBand(header);
  count->SetResetComponent(group);
  count->SetLookAhead(true);
  EXPECT_EQ(report->PassSetting(), psTwoPass);
  report->SetPrinting(true);
  // Called by hand because nothing here runs Print; the look-ahead list must exist before the
  // first pass can store totals in it.
  count->ProductionStarted();
  ASSERT_NE(count->LookAheadList(), nullptr);
  // Runs of 2 and 3 records; each header prints before its run.
  auto pass = [&](Integer state) {
    // Both flags are removed first so that exactly one pass is set, whichever pass ran before.
    engine->RemoveStates(ppEngineState::FirstPass | ppEngineState::SecondPass);
    engine->AddStates(state);
    count->Init();
    group->InitForRun();
    std::vector<String> headers;
    auto printHeader = [&] {
      // The header's text is taken from a draw command, as a printed page would get it, and not
      // from the variable's own value.
      TppDrawVariable command(nullptr);
      count->PropertiesToDrawCommand(&command);
      headers.push_back(command.Text());
    };
    printHeader();
    // Start and one Next count A and B, the run of 2. EndRun closes it, and the three Next calls
    // after the second header count C, D and E, the run of 3.
    Start();
    Next();
    group->EndRun();
    printHeader();
    Next();
    Next();
    Next();
    // The next pass calls Start again, which opens the pipelines and has to begin at record A.
    engine->CloseDataPipelines();
    return headers;
  };
  // Nothing is known ahead in the first pass. The second header shows 0 and not 2 because the
  // group's end has already reset the count.
  EXPECT_EQ(pass(ppEngineState::FirstPass), (std::vector<String>{"0", "0"}));
  // Runs between the passes, after all records are counted. The last run gets no EndRun of its
  // own, yet its total of 3 must be known when the second pass prints that header.
  count->UpdateLookAhead();
  EXPECT_EQ(pass(ppEngineState::SecondPass), (std::vector<String>{"2", "3"}));
}

TEST_F(VariableFixture, ValuesConvertToTheSlotOfTheDataTypeAndBadOnesRaise) {
  report->SetPrinting(false);
  TppVariable* variable = NewVariable(veTraversal, veReportEnd);
  variable->SetValue(Variant("42"));
  EXPECT_EQ(variable->GetValue().VarType(), varInteger);
  EXPECT_EQ(variable->AsInteger(), 42);
  EXPECT_THROW(variable->SetValue(Variant("4.2.1")), Exception);
  // Null and unassigned values are ignored, not converted to zero, so the 42 from before the
  // failed assignment is still there.
  variable->SetValue(Null());
  variable->SetValue(Variant());
  EXPECT_EQ(variable->AsInteger(), 42);
  // dtVariant is not accepted as a variable's type: the call raises nothing and leaves the type as
  // it was.
  variable->SetDataType(dtVariant);
  EXPECT_EQ(variable->DataType(), dtInteger);
  // From a handler the error reaches whoever sent the event.
  variable->OnCalc = TppVarCalcEvent(&handlers, &TVariableHandlers::NotANumber);
  variable->Init();
  report->SetPrinting(true);
  EXPECT_THROW(Start(), Exception);
  report->SetPrinting(false);
  // The earlier 42 is gone after Init, and the failed conversion stored nothing in its place.
  EXPECT_EQ(variable->AsInteger(), 0);
  variable->SetValue(Variant("42"));
  variable->SetDataType(dtCurrency);
  variable->SetValue(Variant(1.23456));
  // Currency counts in ten-thousandths: 1.23456 is 12345.6 units, which rounds to 12346.
  EXPECT_EQ(variable->AsCurrency().Units(), 12346);
  variable->SetDataType(dtChar);
  variable->SetValue(Variant("xyz"));
  // A character variable keeps only the first character of a longer text.
  EXPECT_EQ(variable->GetValue().AsString(), "x");
  // A script writing AsDate makes a text variable a date-time one.
  variable->SetDataType(dtString);
  TraRTTIClass rtti = TraRTTIClassRegistry::GetRTTIClass(TppVariable::StaticClass());
  ASSERT_NE(rtti, nullptr);
  const Double date = EncodeDate(2006, 8, 31);
  ASSERT_TRUE(rtti->SetPropValue(variable, "AsDate", &date));
  EXPECT_EQ(variable->DataType(), dtDateTime);
  EXPECT_EQ(variable->GetValue().AsDateTime(), date);
}

TEST_F(VariableFixture, ARegeneratedPageStartsFromThePagesSavedStringToo) {
  TppVariable* keys = NewVariable(veTraversal, veReportEnd);
  keys->SetDataType(dtString);
  keys->OnCalc = TppVarCalcEvent(&handlers, &TVariableHandlers::AppendKey);
  keys->Init();
  ASSERT_EQ(keys->CacheRecordSize(), 56);
  TppCacheManager* cache = report->CacheManager();
  cache->SetCacheables({keys});
  Start();
  Next();
  // Saved after records A and B, so page 1's state holds "AB"; C and D then belong to the page
  // that is generated twice.
  keys->SaveStateToCache(1);
  Next();
  Next();
  const String firstGeneration = keys->AsString();
  ASSERT_EQ(firstGeneration, "ABCD");
  // Page 2 again, from the state page 1 ended with: the same records give the same text.
  keys->RestoreStateFromCache(1);
  EXPECT_EQ(keys->AsString(), "AB");
  // The engine already stands at D, so the page's two records are replayed by setting the value
  // directly. Without the restore the text would grow to "ABCDCD".
  for (String key : {"C", "D"}) keys->SetValue(Variant(keys->AsString() + key));
  EXPECT_EQ(keys->AsString(), firstGeneration);
  cache->Clear();
}

TEST_F(VariableFixture, TheNumericSlotsComeBackExactlyFromThePageRecord) {
  TppVariable* total = NewVariable(veTraversal, veReportEnd);
  total->Init();
  TppCacheManager* cache = report->CacheManager();
  cache->SetCacheables({total});
  total->SetAsCurrency(Currency::FromUnits(123456789));
  // A third has no exact binary form, so the equality below fails if the record keeps fewer bits
  // than the slot has.
  total->SetAsExtended(1.0L / 3);
  total->SetAsInteger(-7);
  total->SaveStateToCache(0);
  // All three slots are cleared before the restore, so what is read afterwards can only have come
  // from the record.
  total->SetAsCurrency(Currency());
  total->SetAsExtended(0);
  total->SetAsInteger(0);
  total->RestoreStateFromCache(0);
  EXPECT_EQ(total->AsCurrency().Units(), 123456789);
  EXPECT_EQ(total->AsExtended(), 1.0L / 3);
  EXPECT_EQ(total->AsInteger(), -7);
  cache->Clear();
}

TEST_F(VariableFixture, PageSetDescShowsThePagesNumbersWhilePrintingAndOneOfOneInTheDesigner) {
  auto* header = new TppHeaderBand(&form);
  header->SetReport(report);
  auto* pages = new TppSystemVariable(&form);
  pages->SetBand(header);
  pages->SetVarType(vtPageSetDesc);
  engine->Page()->SetPageNo(3);
  engine->Page()->SetPageCount(10);
  EXPECT_EQ(pages->GetText(), "Page 3 of 10");
  TppDrawVar command(nullptr);
  pages->PropertiesToDrawCommand(&command);
  EXPECT_EQ(command.VarType(), vtPageSetDesc);
  EXPECT_EQ(command.Text(), "Page 3 of 10");
  EXPECT_EQ(command.DataType(), dtString);
  // The engine's page still says 3 of 10; outside printing the designer flag makes the text ignore
  // it.
  report->SetPrinting(false);
  pages->AddFlags(ppcfInDesigner);
  EXPECT_EQ(pages->GetText(), "Page 1 of 1");
  EXPECT_EQ(pages->GetDescription(), "SystemVariable1: PageSetDesc");
}

TEST_F(VariableFixture, OnlyThePageSetKindsSwitchTheReportToTwoPasses) {
  report->SetPrinting(false);
  auto* variable = new TppSystemVariable(&form);
  variable->SetBand(detail);
  variable->SetVarType(vtPageCount);
  EXPECT_EQ(report->PassSetting(), psOnePass);
  variable->SetVarType(vtPageNoDesc);
  EXPECT_EQ(report->PassSetting(), psOnePass);
  // The kind that needs two passes comes last, so both checks before it start from an untouched
  // setting. A page-set text shows the total on every page, and the total is known only after a
  // full pass.
  variable->SetVarType(vtPageSet);
  EXPECT_EQ(report->PassSetting(), psTwoPass);
}

// An old layout's calc of the page-set kind, with a handler of the form.
const char* const kLayoutWithCalc =
    "object ppReport1: TppReport\r\n"
    "  Version = '3.5'\r\n"
    "  object ppHeaderBand1: TppHeaderBand\r\n"
    "    mmHeight = 10000\r\n"
    "    object ppLabel1: TppLabel\r\n"
    "      Caption = 'Before'\r\n"
    "    end\r\n"
    "    object ppCalc1: TppCalc\r\n"
    "      CalcType = ctPageSetDesc\r\n"
    "      Font.Name = 'Arial'\r\n"
    "      Font.Size = 9\r\n"
    "      OnPrint = Band1Print\r\n"
    "      mmHeight = 4000\r\n"
    "      mmLeft = 150000\r\n"
    "      mmTop = 2000\r\n"
    "      mmWidth = 30000\r\n"
    "    end\r\n"
    "    object ppLabel2: TppLabel\r\n"
    "      Caption = 'After'\r\n"
    "    end\r\n"
    "  end\r\n"
    "end\r\n";

TEST(LegacyCalc, AnOldLayoutsCalcIsASystemVariableAsSoonAsTheLoadReturns) {
  PrepareStreaming();
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  auto* report = new TppReport(form.get());
  report->SetName("ppReport1");
  TStringStream stream(kLayoutWithCalc);
  report->Template()->LoadFromStream(stream);
  ASSERT_EQ(report->BandCount(), 1);
  TppBand* band = report->GetBand(0);
  // Still three objects: the replacement takes the calc's own position between the two labels, so
  // the drawing order of the band is kept.
  ASSERT_EQ(band->GetObjectCount(), 3);
  auto* pages = dynamic_cast<TppSystemVariable*>(band->GetObject(1));
  ASSERT_NE(pages, nullptr);
  EXPECT_EQ(pages->Name(), "ppCalc1");
  EXPECT_EQ(pages->UserName(), "ppCalc1");
  EXPECT_EQ(pages->VarType(), vtPageSetDesc);
  EXPECT_EQ(pages->mmLeft(), 150000);
  EXPECT_EQ(pages->mmTop(), 2000);
  EXPECT_EQ(pages->mmWidth(), 30000);
  EXPECT_EQ(pages->Font()->Name(), "Arial");
  EXPECT_EQ(pages->Font()->Size(), 9);
  EXPECT_EQ(pages->OnPrint.Data(), form.get());
  EXPECT_EQ(pages->OnPrint.MethodName(), "Band1Print");
  EXPECT_EQ(report->PassSetting(), psTwoPass);
  // The old calc must be gone from the form as well as from the band, since the replacement has
  // taken over its component name.
  for (int i = 0; i < form->ComponentCount(); ++i) EXPECT_EQ(dynamic_cast<TppCalc*>(form->Components(i)), nullptr);
  // Printing, the page texts follow the engine's page.
  report->SetPrinting(true);
  report->Engine()->Page()->SetPageNo(2);
  report->Engine()->Page()->SetPageCount(4);
  EXPECT_EQ(pages->GetText(), "Page 2 of 4");
  report->SetPrinting(false);
}

TEST(LegacyCalc, ACurrentLayoutKeepsItsCalcAndACustomCalcBecomesAVariable) {
  PrepareStreaming();
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  auto* report = new TppReport(form.get());
  report->SetName("ppReport1");
  String current = kLayoutWithCalc;
  // The five characters replaced include the quotes. Only the version differs from the old layout,
  // so it alone decides whether the calc is converted.
  current.replace(current.find("'3.5'"), 5, "'7.04'");
  {
    TStringStream stream(current);
    report->Template()->LoadFromStream(stream);
    EXPECT_NE(dynamic_cast<TppCalc*>(report->GetBand(0)->GetObject(1)), nullptr);
  }
  String custom = kLayoutWithCalc;
  // The new text brings in a second property line; the line end that followed ctPageSetDesc now
  // closes CustomType.
  custom.replace(custom.find("ctPageSetDesc"), 13, "ctCustom\r\n      CustomType = dtInteger");
  TStringStream stream(custom);
  report->Template()->LoadFromStream(stream);
  auto* variable = dynamic_cast<TppVariable*>(report->GetBand(0)->GetObject(1));
  ASSERT_NE(variable, nullptr);
  EXPECT_EQ(variable->DataType(), dtInteger);
  EXPECT_EQ(variable->Name(), "ppCalc1");
}

TEST(LegacyCalc, AnOldLayoutPrintsItsPageSetTextThroughTheReplacement) {
  PrepareStreaming();
  EnsureGuiApplication();
  // Declared before the form, so the page device outlives the report and its publisher.
  TComponent devices(nullptr);
  auto form = std::make_unique<TSampleForm>(nullptr);
  form->SetName("Form1");
  auto* report = new TppReport(form.get());
  report->SetName("ppReport1");
  // The old layout with a detail band, printed over two rows.
  String layout = kLayoutWithCalc;
  // The last "end" in the text closes the report itself, so the band is inserted as the report's
  // child and not inside the header.
  layout.insert(layout.rfind("end\r\n"),
                "  object ppDetailBand1: TppDetailBand\r\n"
                "    mmHeight = 5000\r\n"
                "  end\r\n");
  TStringStream stream(layout);
  report->Template()->LoadFromStream(stream);
  EXPECT_TRUE(report->ConvertedFromPre40());
  auto* rows = new TppRowsPipeline(form.get());
  rows->SetName("plRows");
  rows->SetData({"KEY"}, {{Variant(1)}, {Variant(2)}});
  report->SetDataPipeline(rows);
  auto* device = ppNewPageDumpDevice(&devices, report->Publisher());
  // Any conversion notice is acknowledged as a user would.
  TModalResponderScope responder([](TModalRequest& r) { r.Result = mrOk; });
  report->Print();
  const std::string dump = device->FinalDump();
  EXPECT_NE(dump.find("text=\"Page 1 of 1\""), std::string::npos) << dump;
  EXPECT_EQ(dump.find("TppDrawCalc"), std::string::npos) << dump;
  // Detaches the device while the publisher still exists; the form, and the report with it, is
  // destroyed before the device.
  device->SetPublisher(nullptr);
}

}  // namespace variabletest
