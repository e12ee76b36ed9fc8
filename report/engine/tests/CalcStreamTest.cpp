// Calculations and variables through a layout saved as text and loaded into a fresh report:
// their settings, their timing objects (a group by reference, a pipeline by name) and what the
// text holds for each.
#include <gtest/gtest.h>

#include "platform/runtime/Streams.h"
#include "report/engine/BandClasses.h"
#include "report/engine/DBCalc.h"
#include "report/engine/Group.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SystemVariable.h"
#include "report/engine/Variable.h"
#include "report/engine/tests/RowsPipeline.h"
#include "report/engine/tests/SmallReportLayout.h"

namespace calcstreamtest {

// Gives the first object on the band, in band order, that is a T or derives from it, and null when
// there is none. Callers assert on the result before using it.
template <class T>
T* FindIn(TppBand* band) {
  for (int i = 0; i < band->GetObjectCount(); ++i)
    if (auto* found = dynamic_cast<T*>(band->GetObject(i))) return found;
  return nullptr;
}

// Keeps band order and holds plain pointers, so the vector is valid only while the band's objects
// live.
template <class T>
std::vector<T*> AllIn(TppBand* band) {
  std::vector<T*> found;
  for (int i = 0; i < band->GetObjectCount(); ++i)
    if (auto* item = dynamic_cast<T*>(band->GetObject(i))) found.push_back(item);
  return found;
}

// A form with a report and a named pipeline on it. Both layouts use the same report and pipeline
// names under different forms, so a name read from the text has to be resolved within the layout
// being loaded.
struct Layout {
  explicit Layout(const char* formName) {
    form->SetName(formName);
    report = new TppReport(form.get());
    report->SetName("ppReport1");
    rows = new TppRowsPipeline(form.get());
    rows->SetName("plRows");
    report->SetDataPipeline(rows);
  }
  // Default member initializers run before the constructor body, so the form already exists when
  // it is passed as owner of the report and the pipeline.
  std::unique_ptr<TComponent> form = std::make_unique<TSampleForm>(nullptr);
  TppReport* report;
  TppRowsPipeline* rows;
};

TEST(CalcStream, SettingsAndTimingObjectsComeBackFromTheTextForm) {
  PrepareStreaming();
  Layout source("Form1");
  auto* group = new TppGroup(source.form.get());
  group->SetName("ppGroup1");
  group->SetReport(source.report);
  auto* detail = static_cast<TppDetailBand*>(source.report->CreateBand(ppBandKindNo::Detail));
  auto* average = new TppDBCalc(source.form.get());
  average->SetName("ppDBCalc1");
  average->SetBand(detail);
  average->SetDataField("KEY");
  average->SetDBCalcType(dcAverage);
  average->SetResetGroup(group);
  average->SetLookAhead(true);
  auto* perGroup = new TppVariable(source.form.get());
  perGroup->SetName("ppVariable1");
  perGroup->SetBand(detail);
  perGroup->SetDataType(dtCurrency);
  perGroup->SetCalcType(veGroupBeforeFooter);
  perGroup->SetCalcComponent(group);
  perGroup->SetResetType(veGroupEnd);
  perGroup->SetResetComponent(group);
  auto* perRecord = new TppVariable(source.form.get());
  perRecord->SetName("ppVariable2");
  perRecord->SetBand(detail);
  perRecord->SetCalcType(veDataPipelineTraversal);
  perRecord->SetCalcComponent(source.rows);
  // This variable was created second; order 0 moves it ahead of ppVariable1, which ends up at 1.
  // Both positions are checked after loading.
  perRecord->SetCalcOrder(0);
  auto* printed = new TppSystemVariable(source.form.get());
  printed->SetName("ppSystemVariable1");
  printed->SetBand(detail);
  printed->SetVarType(vtPrintDateTime);
  printed->SetDisplayFormat("dd/mm/yyyy hh:nn");

  TMemoryStream stream;
  source.report->Template()->SetFormat(ftASCII);
  source.report->Template()->SaveToStream(stream);
  // The stream's memory has no terminating zero, so the length is passed explicitly.
  const String text(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
  EXPECT_NE(text.find("CalcDataPipelineName = 'plRows'"), String::npos) << text;
  EXPECT_NE(text.find("CalcComponent = ppGroup1"), String::npos) << text;
  // A pipeline is stored by name only, and the engine-timed reset not at all.
  EXPECT_EQ(text.find("CalcComponent = plRows"), String::npos) << text;
  EXPECT_EQ(text.find("ResetDataPipelineName"), String::npos) << text;

  Layout copy("Form2");
  // Saving leaves the position at the end of the stream; without the rewind the load would find
  // nothing to read.
  stream.SetPosition(0);
  copy.report->Template()->LoadFromStream(stream);
  ASSERT_EQ(copy.report->GetGroupCount(), 1);
  // The source layout is still alive, so comparing pointers with this group shows that references
  // were bound to the copy's own objects and not to the source's.
  TppGroup* copyGroup = copy.report->GetGroup(0);
  TppBand* copyDetail = copy.report->FindBand(ppBandKindNo::Detail);
  ASSERT_NE(copyDetail, nullptr);
  auto* copyAverage = FindIn<TppDBCalc>(copyDetail);
  ASSERT_NE(copyAverage, nullptr);
  EXPECT_EQ(copyAverage->DBCalcType(), dcAverage);
  EXPECT_TRUE(copyAverage->LookAhead());
  EXPECT_EQ(copyAverage->ResetGroup(), copyGroup);
  // The test sets no pass setting itself. Two passes go with the look-ahead calculation that was
  // loaded.
  EXPECT_EQ(copy.report->PassSetting(), psTwoPass);
  const std::vector<TppVariable*> variables = AllIn<TppVariable>(copyDetail);
  ASSERT_EQ(variables.size(), 2u);
  // The variables are told apart by name, so the checks do not depend on the order in which the
  // band holds them after loading.
  TppVariable* copyPerGroup = variables[0]->Name() == "ppVariable1" ? variables[0] : variables[1];
  TppVariable* copyPerRecord = variables[0] == copyPerGroup ? variables[1] : variables[0];
  EXPECT_EQ(copyPerGroup->DataType(), dtCurrency);
  EXPECT_EQ(copyPerGroup->CalcType(), veGroupBeforeFooter);
  EXPECT_EQ(copyPerGroup->CalcComponent(), copyGroup);
  EXPECT_EQ(copyPerGroup->ResetComponent(), copyGroup);
  // The event id was never set by the test; it follows from the calculation type that was loaded.
  EXPECT_EQ(copyPerGroup->CalcEventId(), ppEvent::GroupBeforeFooter);
  EXPECT_EQ(copyPerRecord->CalcType(), veDataPipelineTraversal);
  // Both layouts have a pipeline named plRows, and the stored name must lead to the one beside the
  // loaded report.
  EXPECT_EQ(copyPerRecord->CalcComponent(), copy.rows);
  EXPECT_EQ(copyPerRecord->CalcOrder(), 0);
  EXPECT_EQ(copyPerGroup->CalcOrder(), 1);
  auto* copyPrinted = FindIn<TppSystemVariable>(copyDetail);
  ASSERT_NE(copyPrinted, nullptr);
  EXPECT_EQ(copyPrinted->VarType(), vtPrintDateTime);
  EXPECT_EQ(copyPrinted->GetDisplayFormat(), "dd/mm/yyyy hh:nn");
}

TEST(CalcStream, AFreedTimingObjectIsForgotten) {
  EnsureGuiApplication();  // a report asks for fonts
  TComponent form(nullptr);
  auto* report = new TppReport(&form);
  auto* detail = new TppDetailBand(&form);
  detail->SetReport(report);
  auto* group = new TppGroup(&form);
  group->SetReport(report);
  auto* variable = new TppVariable(&form);
  variable->SetBand(detail);
  variable->SetResetType(veGroupEnd);
  variable->SetResetComponent(group);
  variable->Init();
  // No calculation component was set, so after Init the variable is timed by the report's engine.
  EXPECT_EQ(variable->CalcComponent(), report->Engine());
  // The variable still refers to the group here. Deleting an owned component also takes it off its
  // owner's list, so the form does not free it a second time.
  delete group;
  // The reference becomes null instead of dangling, while the calculation timing, which did not
  // depend on the group, stays with the engine.
  EXPECT_EQ(variable->ResetComponent(), nullptr);
  EXPECT_EQ(variable->CalcComponent(), report->Engine());
}

}  // namespace calcstreamtest
