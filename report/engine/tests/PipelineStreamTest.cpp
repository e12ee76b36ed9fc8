// Pipelines in component streams: fields and master field links out and back, the master
// found again by its stored name (also in another module), and older class names.
#include <gtest/gtest.h>

#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/components/tests/StreamRoot.h"
#include "platform/data/DataClasses.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Field.h"
#include "report/engine/MasterFieldLink.h"

namespace {

// A module that streams the components it owns, as a data module does.
class TppStreamTestModule : public TStreamRoot {
  KOVAR_CLASS(TppStreamTestModule, TStreamRoot)
  explicit TppStreamTestModule(TComponent* AOwner = nullptr) : TStreamRoot(AOwner) {}
};

// A data module as the pipeline list sees it: the pipelines its views hold as children.
class TViewModule : public TComponent, public IppPipelineSource {
  KOVAR_CLASS(TViewModule, TComponent)
  explicit TViewModule(TComponent* AOwner) : TComponent(AOwner) {}
  void AddPipelinesTo(TppDataPipelineList& list) override {
    // The module's components are offered in their own order, whatever their class; the cast gives
    // null for one that is not a pipeline.
    for (int i = 0; i < ComponentCount(); ++i) list.AddPipeline(dynamic_cast<TppDataPipeline*>(Components(i)));
  }
};

// Registration sits in a constructor so that a test can run it through a static local, once,
// before its first stream is read; objects are created from the text by class name.
struct StreamClasses {
  StreamClasses() {
    RegisterDataClasses();
    RegisterPipelineClasses();
    RegisterClass(TppStreamTestModule::StaticClass());
  }
};

TppDBPipeline* NewStreamPipeline(TComponent* module, const String& name, TDataSource* source) {
  auto* pipeline = new TppDBPipeline(module);
  pipeline->SetName(name);
  pipeline->SetDataSource(source);
  return pipeline;
}

// Lines with two persistent fields and one link to ORDERNO of the master.
TppDBPipeline* NewLinesPipeline(TComponent* module, TppDataPipeline* master) {
  auto* lines = NewStreamPipeline(module, "plLines", nullptr);
  // Fields are defined by hand below, so building them from the data is switched off first.
  lines->SetAutoCreateFields(false);
  lines->DefineField("ORDERNO", dtString, 6);
  lines->DefineField("LINENO", dtInteger, 4);
  lines->SetMasterDataPipeline(master);
  auto* link = new TppMasterFieldLink(nullptr);
  // The link is made without an owner; setting the parent is what attaches it to the pipeline.
  link->SetParent(lines);
  link->SetName("plLinesLink1");
  link->SetMasterFieldName("ORDERNO");
  link->SetDetailFieldName("ORDERNO");
  link->SetDetailSortOrder(soDescending);
  return lines;
}

// Null means either that the name is missing or that the component has another class.
template <class T>
T* FindStreamed(TComponent* module, const String& name) {
  return dynamic_cast<T*>(module->FindComponent(name));
}

}  // namespace

TEST(PipelineStream, FieldsAndLinksStreamOutAndBackWithTheMasterResolvedAfterLoading) {
  static const StreamClasses classes;
  TppStreamTestModule module;
  module.SetName("ReportModule");
  auto* source = new TDataSource(&module);
  source->SetName("dsOrders");
  TppDBPipeline* orders = NewStreamPipeline(&module, "plOrders", source);
  TppDBPipeline* lines = NewLinesPipeline(&module, orders);
  ASSERT_EQ(lines->GetFieldCount(), 2);
  // The name is built from the pipeline's name, "ppField" and the position counted from 1, so
  // index 1 gives plLinesppField2.
  EXPECT_EQ(lines->GetField(1)->Name(), "plLinesppField2");
  // The alignment was not set by the test; it follows from the integer type.
  EXPECT_EQ(lines->GetField(1)->Alignment(), taRightJustify);

  const String text = ComponentToText(&module);
  // The master is written as a plain name and not as a component reference, so the text can be
  // read where the master is not present.
  EXPECT_NE(text.find("MasterDataPipelineName = 'plOrders'"), String::npos) << text;
  EXPECT_EQ(text.find("MasterDataPipeline ="), String::npos) << text;
  // Fields come before links in the text.
  EXPECT_LT(text.find("object plLinesppField2: TppField"), text.find("object plLinesLink1: TppMasterFieldLink"));
  EXPECT_NE(text.find("DetailSortOrder = soDescending"), String::npos);

  std::unique_ptr<TComponent> loaded(ComponentFromText(text));
  auto* loadedOrders = FindStreamed<TppDBPipeline>(loaded.get(), "plOrders");
  auto* loadedLines = FindStreamed<TppDBPipeline>(loaded.get(), "plLines");
  ASSERT_NE(loadedLines, nullptr);
  // The data source is an ordinary reference and is connected during loading, unlike the master
  // below.
  EXPECT_EQ(loadedOrders->DataSource(), FindStreamed<TDataSource>(loaded.get(), "dsOrders"));
  EXPECT_FALSE(loadedLines->GetAutoCreateFields());
  ASSERT_EQ(loadedLines->GetFieldCount(), 2);
  EXPECT_EQ(loadedLines->GetField(0)->FieldName(), "ORDERNO");
  EXPECT_EQ(loadedLines->GetField(1)->DataType(), dtInteger);
  ASSERT_EQ(loadedLines->GetLinkCount(), 1);
  EXPECT_EQ(loadedLines->GetLink(0)->DetailSortOrder(), soDescending);
  // Loading alone does not connect the master. Its name waits until a pipeline list is given, even
  // though plOrders was loaded from the same text.
  EXPECT_EQ(loadedLines->MasterDataPipeline(), nullptr);
  EXPECT_EQ(loadedLines->PendingMasterName(), "plOrders");

  TppDataPipelineList list;
  list.AddPipeline(loadedOrders);
  list.AddPipeline(loadedLines);
  // The list must hold the master before this call, since it is looked up there by the pending
  // name.
  loadedLines->ResolveMasterByName(&list);
  EXPECT_EQ(loadedLines->MasterDataPipeline(), loadedOrders);
  EXPECT_TRUE(loadedLines->IsDetail());
}

TEST(PipelineStream, AMasterInAnotherModuleIsFoundByItsName) {
  static const StreamClasses classes;
  TppStreamTestModule data;
  data.SetName("DataModule");
  TppDBPipeline* orders = NewStreamPipeline(&data, "plOrders", nullptr);
  TppStreamTestModule report;
  report.SetName("ReportForm");
  NewLinesPipeline(&report, orders);
  // Only the report module is written, so the text holds the master's name but not the master.
  const String text = ComponentToText(&report);

  std::unique_ptr<TComponent> loaded(ComponentFromText(text));
  auto* lines = FindStreamed<TppDBPipeline>(loaded.get(), "plLines");
  ASSERT_NE(lines, nullptr);
  TppDataPipelineList list;
  // A master not yet listed stays pending, and the links are kept.
  lines->ResolveMasterByName(&list);
  EXPECT_EQ(lines->MasterDataPipeline(), nullptr);
  EXPECT_EQ(lines->GetLinkCount(), 1);
  list.AddPipeline(lines);
  list.AddPipeline(orders);
  // The second attempt works because the name was still pending after the first, and it finds the
  // very object in the other module.
  lines->ResolveMasterByName(&list);
  EXPECT_EQ(lines->MasterDataPipeline(), orders);

  // Older layouts name the master as a reference: its name is kept from the stream too.
  std::unique_ptr<TComponent> older(ComponentFromText(
      "object ReportForm: TppStreamTestModule\n"
      "  object plLines: TppDBPipeline\n"
      "    MasterDataPipeline = DataModule.plOrders\n"
      "  end\n"
      "end\n"));
  auto* olderLines = FindStreamed<TppDBPipeline>(older.get(), "plLines");
  ASSERT_NE(olderLines, nullptr);
  // Only the part after the module's name is kept from "DataModule.plOrders".
  EXPECT_EQ(olderLines->PendingMasterName(), "plOrders");
}

TEST(PipelineStream, OlderClassNamesLoadAsTheDatasetPipeline) {
  static const StreamClasses classes;
  std::unique_ptr<TComponent> loaded(ComponentFromText(
      "object ReportForm: TppStreamTestModule\n"
      "  object plOld: TppBDEPipeline\n"
      "    UserName = 'Old'\n"
      "    RangeEnd = reCount\n"
      "    RangeEndCount = 5\n"
      "    MasterFieldLinks = 'ORDERNO=ORDERNO'\n"
      "    object plOldppField1: TppField\n"
      "      FieldName = 'X'\n"
      "      Visible = False\n"
      "    end\n"
      "  end\n"
      "end\n"));
  auto* pipeline = FindStreamed<TppDBPipeline>(loaded.get(), "plOld");
  ASSERT_NE(pipeline, nullptr);
  // The object is a TppDBPipeline but still reports the class name it was loaded under.
  EXPECT_EQ(pipeline->ClassName(), "TppBDEPipeline");
  EXPECT_EQ(pipeline->UserName(), "Old");
  EXPECT_EQ(pipeline->RangeEnd(), reCount);
  EXPECT_EQ(pipeline->RangeEndCount(), 5);
  // MoveBy is absent from the text and keeps its default of 1.
  EXPECT_EQ(pipeline->MoveBy(), 1);
  // The streamed field stays although fields would be built from the data.
  ASSERT_EQ(pipeline->GetFieldCount(), 1);
  EXPECT_EQ(pipeline->GetField(0)->FieldName(), "X");
  // The text gives no alias, so the field name serves as one.
  EXPECT_EQ(pipeline->GetField(0)->FieldAlias(), "X");
}

TEST(PipelineStream, AUserNameTakenWhileLoadingIsKeptAsTheStreamedName) {
  static const StreamClasses classes;
  std::unique_ptr<TComponent> loaded(ComponentFromText(
      "object ReportForm: TppStreamTestModule\n"
      "  object plFirst: TppDBPipeline\n"
      "    UserName = 'Orders'\n"
      "  end\n"
      "  object plSecond: TppDBPipeline\n"
      "    UserName = 'Orders'\n"
      "  end\n"
      "end\n"));
  auto* first = FindStreamed<TppDBPipeline>(loaded.get(), "plFirst");
  auto* second = FindStreamed<TppDBPipeline>(loaded.get(), "plSecond");
  ASSERT_NE(second, nullptr);
  // The first pipeline in the text gets the name. The second must take another, but
  // StreamedUserName remembers what the text asked for; for the first it stays empty, as nothing
  // was lost.
  EXPECT_EQ(first->UserName(), "Orders");
  EXPECT_EQ(first->StreamedUserName(), "");
  EXPECT_NE(second->UserName(), "Orders");
  EXPECT_EQ(second->StreamedUserName(), "Orders");
}

TEST(PipelineStream, TheReportDataModuleListsItsViewsPipelines) {
  static const StreamClasses classes;
  TppStreamTestModule form;
  auto* report = new TppStreamTestModule(&form);
  report->SetName("Report");
  // The view module belongs to the report, while the two pipelines below belong to the form around
  // it.
  auto* module = new TViewModule(report);
  auto* viewPipeline = new TppChildDBPipeline(module);
  viewPipeline->SetName("plView");
  TppDBPipeline* own = NewStreamPipeline(&form, "plForm", nullptr);
  TppDBPipeline* hidden = NewStreamPipeline(&form, "plHidden", nullptr);
  hidden->SetVisible(false);

  // Building the list from the report collects the pipelines by itself. The views' pipeline comes
  // first, then the form's visible one, and the hidden one is left out.
  TppDataPipelineList list(report);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.GetPipeline(0), viewPipeline);
  EXPECT_EQ(list.GetPipeline(1), own);
  // Both lookups ignore letter case.
  EXPECT_EQ(list.PipelineByName("PLFORM"), own);
  EXPECT_EQ(list.FindByComponentName("PLVIEW"), viewPipeline);
  // A pipeline that is not listed cannot be found by name either.
  EXPECT_EQ(list.PipelineByName("plHidden"), nullptr);
}
