// The report's data module and the data view base over a real report, real dataset pipelines
// on the framework's in-memory dataset and real streams: defaults, activation, the module's
// queries, autosearch, loading and conversion fix-ups, the hand-over of a child report's
// module, and a view saved and restored through its template.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/data/DataClasses.h"
#include "platform/data/DataSource.h"
#include "platform/data/tests/MemDataSet.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "platform/runtime/Streams.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataSettings.h"
#include "report/dataaccess/DataView.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/dataaccess/tests/AnotherReport.h"
#include "report/engine/BandClasses.h"
#include "report/engine/ChildReport.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Report.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/SubReport.h"
#include "report/foundation/EventIds.h"

namespace {

// A view of a made-up session: its one pipeline reads an in-memory table of two rows. The
// switches stand for what a query view answers.
class TdaTestDataView : public TdaCustomDataView {
  KOVAR_CLASS(TdaTestDataView, TdaCustomDataView)
  using OwnerType = TComponent;

  explicit TdaTestDataView(TComponent* AOwner) : TdaCustomDataView(AOwner) {
    FillNumberedRows(data, "People", 2);
    source.SetDataSet(&data);
    SetDefaultUserName();
  }
  ~TdaTestDataView() override { SetMainPipeline(nullptr); }

  static void Publish(TPublisher<TdaTestDataView>& p) {
    p.Property("MainPipeline", &TdaTestDataView::MainPipeline, &TdaTestDataView::SetMainPipeline);
  }

  TppDataPipeline* MainPipeline() const { return mainPipeline_; }
  void SetMainPipeline(TppDataPipeline* value) {
    if (mainPipeline_) mainPipeline_->RemoveFreeNotification(this);
    mainPipeline_ = value;
    if (mainPipeline_) mainPipeline_->FreeNotification(this);
  }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == mainPipeline_) mainPipeline_ = nullptr;
  }

  bool IsLinkable() const override { return linkable; }
  bool CanBeMaster() const override { return canBeMaster; }
  bool HasMaster(TdaDataView* aDataView) const override {
    for (TdaDataView* m = MasterDataView(); m; m = m->MasterDataView())
      if (m == aDataView) return true;
    return false;
  }
  bool HasAutoSearchFields() const override { return autoSearch; }

  void AddPeoplePipeline() { CreateDataPipelines(); }

  bool linkable = true;
  bool canBeMaster = true;
  bool autoSearch = false;
  int created = 0;
  int connected = 0;
  int initialised = 0;
  TMemDataSet data;
  TDataSource source{nullptr};

 protected:
  void CreateDataPipelines() override {
    ++created;
    auto* pipeline = new TppDBPipeline(this);
    pipeline->SetUserName("People");
    pipeline->SetCloseDataSource(true);  // so that closing the pipeline shows on the data
    AddDataPipeline(pipeline);
  }
  void ConnectDataPipelines() override {
    ++connected;
    for (int i = 0; i < GetDataPipelineCount(); ++i)
      if (auto* pipeline = dynamic_cast<TppDBPipeline*>(GetDataPipeline(i))) pipeline->SetDataSource(&source);
  }
  void InitDataPipeline(TppDataPipeline* aPipeline) override {
    ++initialised;
    (void)aPipeline;
  }

 private:
  TppDataPipeline* mainPipeline_ = nullptr;
};

// A stand-in for the end-user designer component, found on a form by its class name.
class TppDesigner : public TComponent {
  KOVAR_CLASS(TppDesigner, TComponent)
  using OwnerType = TComponent;
  explicit TppDesigner(TComponent* AOwner) : TComponent(AOwner), settings_(std::make_unique<TppDataSettings>(nullptr)) {}
  static void Publish(TPublisher<TppDesigner>& p) {
    p.Property("DataSettings", &TppDesigner::DataSettings, &TppDesigner::SetDataSettings);
  }
  TppDataSettings* DataSettings() const { return settings_.get(); }
  void SetDataSettings(TppDataSettings* value) { settings_->Assign(value); }

 private:
  std::unique_ptr<TppDataSettings> settings_;
};

class TDesignSurface : public IDesignerHook {
 public:
  void Modified() override { ++modified; }
  int modified = 0;
};

struct Registrations {
  Registrations() {
    RegisterDataClasses();
    RegisterPipelineClasses();
    RegisterReportClasses();
    for (TClass cls : {TdaTestDataView::StaticClass(), TppDesigner::StaticClass()})
      if (!GetClass(cls->ClassName())) RegisterClass(cls);
  }
};

class DataModuleTest : public ::testing::Test {
 protected:
  DataModuleTest() {
    static const Registrations registrations;
    EnsureGuiApplication();
    form->SetName("Form1");
    report = new TppReport(form.get());
    report->SetName("ppReport1");
  }

  TdaTestDataView* NewView(TdaDataModule* aModule, const String& aName) {
    auto* view = new TdaTestDataView(form.get());
    view->SetName(aName);
    view->SetParent(aModule);
    return view;
  }
  TdaDataModule* NewModule() {
    return static_cast<TdaDataModule*>(TppReportModule::CreateForReport(TdaDataModule::StaticClass(), report));
  }

  std::unique_ptr<TForm> form = std::make_unique<TForm>(nullptr);
  TppReport* report = nullptr;
};

TEST_F(DataModuleTest, ANewViewHasTheWorkspaceDefaultsAndOffersNothingOfItsOwn) {
  TdaTestDataView view(nullptr);
  EXPECT_EQ(view.NameColumnWidth(), 105);
  EXPECT_EQ(view.SizeColumnWidth(), 35);
  EXPECT_EQ(view.TypeColumnWidth(), 52);
  EXPECT_EQ(view.Top(), 0);
  EXPECT_EQ(view.Width(), 0);
  EXPECT_EQ(view.UserName(), "Query_TdaTestDataView");
  EXPECT_EQ(view.GetClassDescription(), "TdaTestDataView");
  EXPECT_EQ(view.GetLinkedCaption(), "TdaTestDataView");
  EXPECT_EQ(view.ClassGlyphName(), "DANODATAVIEW");
  EXPECT_FALSE(view.ClassIsAvailable());
  EXPECT_EQ(view.GetPreviewFormClass(), nullptr);
  view.Preview();  // nothing registered: nothing shown
  EXPECT_EQ(view.GetDataPipeline(0), nullptr);

  TdaDataModule module(nullptr);
  EXPECT_EQ(module.Template()->FileExtension(), "dtm");
  EXPECT_EQ(module.Template()->FileFilter(), "Report Data file (*.dtm)|*.dtm");
}

TEST_F(DataModuleTest, ActivatingCreatesThePipelinesOnceAndOpensThemAndTheReportsPrintActivates) {
  TdaDataModule* module = NewModule();
  TdaTestDataView* view = NewView(module, "View1");
  view->SetReport(report);
  // The report took the view's first pipeline once it had one: none yet.
  EXPECT_EQ(report->DataPipeline(), nullptr);

  report->SendEventNotify(report, ppEvent::ProducerBeforePrint, nullptr);
  EXPECT_TRUE(view->Active());
  EXPECT_EQ(view->created, 1);
  EXPECT_EQ(view->initialised, 1);
  ASSERT_EQ(view->DataPipelineCount(), 1);
  TppDataPipeline* pipeline = view->GetDataPipeline(0);
  EXPECT_EQ(pipeline->Owner(), view);
  EXPECT_TRUE(pipeline->GetActive());

  view->SetActive(false);
  EXPECT_FALSE(pipeline->GetActive());
  view->SetActive(true);
  EXPECT_EQ(view->created, 1);  // pipelines exist: only connected again
  EXPECT_EQ(view->connected, 2);
  EXPECT_TRUE(pipeline->GetActive());

  // Another report's event is not the view's.
  auto* other = new TppReport(form.get());
  view->SetActive(false);
  other->AddEventNotify(view);
  other->SendEventNotify(other, ppEvent::ProducerBeforePrint, nullptr);
  EXPECT_FALSE(view->Active());
}

TEST_F(DataModuleTest, TheModuleAnswersForItsViewsAndTheirPipelines) {
  TdaDataModule* module = NewModule();
  TdaTestDataView* orders = NewView(module, "Orders");
  TdaTestDataView* lines = NewView(module, "Lines");
  TdaTestDataView* notes = NewView(module, "Notes");
  TdaTestDataView* loose = NewView(module, "Loose");
  for (TdaTestDataView* view : {orders, lines, notes, loose}) view->CreateDefaults();
  orders->GetDataPipeline(0)->SetUserName("Orders");
  lines->GetDataPipeline(0)->SetUserName("Lines");
  lines->SetMasterDataView(orders);
  notes->SetMasterDataView(lines);
  notes->canBeMaster = false;
  loose->linkable = false;
  orders->SetUserName("OrderView");

  EXPECT_EQ(module->DataViewCount(), 4);
  EXPECT_EQ(TdaDataModule::FindDataModule(report), module);
  EXPECT_EQ(module->FindDataViewByUserName("OrderView"), orders);
  EXPECT_EQ(module->FindDataViewByUserName("orderview"), nullptr);
  EXPECT_FALSE(module->IsDataPipelineNameFree("Orders"));
  EXPECT_TRUE(module->IsDataPipelineNameFree("ORDERS"));
  // Another view finds a pipeline by user name ignoring case, in any view of the module.
  EXPECT_EQ(loose->FindUserName("lines"), lines->GetDataPipeline(0));

  std::vector<TdaCustomDataView*> found;
  module->GetDetailDataViews(orders, found);
  EXPECT_EQ(found, (std::vector<TdaCustomDataView*>{lines}));
  found.clear();
  module->GetLinkableDataViews(found);
  EXPECT_EQ(found, (std::vector<TdaCustomDataView*>{orders, lines, notes}));
  // For Orders: Lines and Notes hang below it, Notes cannot be a master, Loose cannot link.
  found.clear();
  module->GetMasterCandidates(found, orders);
  EXPECT_TRUE(found.empty());
  found.clear();
  module->GetMasterCandidates(found, notes);
  EXPECT_EQ(found, (std::vector<TdaCustomDataView*>{orders, lines}));

  std::vector<TppDataPipeline*> pipelines;
  module->GetDataPipelines(pipelines);
  ASSERT_EQ(pipelines.size(), 4u);
  // The report's pipeline list reaches them through the module attached to the report.
  TppDataPipelineList list(report);
  EXPECT_EQ(list.PipelineByName("Lines"), lines->GetDataPipeline(0));
  EXPECT_EQ(list.PipelineByName("Orders"), orders->GetDataPipeline(0));
}

TEST_F(DataModuleTest, AutosearchFollowsTheViewsAndAnUnnamedViewGetsAName) {
  TdaDataModule* module = NewModule();
  auto* plain = new TdaTestDataView(form.get());
  plain->SetParent(module);
  EXPECT_FALSE(plain->Name().empty());
  EXPECT_FALSE(report->ShowAutoSearchDialog());
  auto* searching = new TdaTestDataView(form.get());
  searching->autoSearch = true;
  searching->SetParent(module);
  EXPECT_TRUE(report->ShowAutoSearchDialog());
  EXPECT_NE(searching->Name(), plain->Name());
  delete searching;
  EXPECT_FALSE(report->ShowAutoSearchDialog());
}

TEST_F(DataModuleTest, AChildReportsModuleMovesItsViewsToTheMainReportsModuleAndGoes) {
  auto* detail = new TppDetailBand(form.get());
  detail->SetReport(report);
  auto* subReport = new TppSubReport(form.get());
  subReport->SetBand(detail);
  subReport->CreateReport(report);
  TppChildReport* child = subReport->Report();
  ASSERT_NE(child, nullptr);

  TdaDataModule* mainModule = NewModule();
  TdaTestDataView* kept = NewView(mainModule, "Kept");
  // The child's module as a stream reads it: attached to the child report, views inside.
  auto* childModule = new TdaDataModule(form.get());
  childModule->SetName("ChildModule");
  childModule->SetComponentState(csLoading, true);
  childModule->SetReport(child);
  TdaTestDataView* moved = NewView(childModule, "Moved");
  moved->CreateDefaults();
  moved->SetWidth(200);
  moved->SetTop(-5);
  EXPECT_EQ(childModule->Report(), child);
  EXPECT_EQ(childModule->DataViewCount(), 1);
  // The child report reads through a pipeline of the same user name from elsewhere.
  TppDBPipeline stale(nullptr);
  stale.SetUserName("People");
  child->SetDataPipeline(&stale);
  report->SetModified(true);

  childModule->Loaded();
  EXPECT_EQ(form->FindComponent("ChildModule"), nullptr);
  ASSERT_EQ(mainModule->DataViewCount(), 2);
  EXPECT_EQ(mainModule->GetDataView(0), kept);
  EXPECT_EQ(mainModule->GetDataView(1), moved);
  EXPECT_EQ(moved->Width(), 0);
  EXPECT_EQ(moved->Top(), 10);
  EXPECT_EQ(child->DataPipeline(), moved->GetDataPipeline(0));
  EXPECT_FALSE(report->Modified());

  // Without a module on the main report, the child's module attaches to the main report.
  delete mainModule;
  auto* lone = new TdaDataModule(form.get());
  TdaTestDataView* view = NewView(lone, "Lone");
  lone->SetReport(child);
  EXPECT_EQ(lone->Report(), report);
  EXPECT_EQ(view->Report(), report);
  EXPECT_EQ(TdaDataModule::FindDataModule(report), lone);
}

// A layout as older designers stored it, a data module under the child report, read back
// through the component reader in both forms: the views land in the main report's module and
// the child's module is gone, with nothing freed touched on the way (the sanitizers watch).
TEST_F(DataModuleTest, AChildReportsModuleReadFromALayoutHandsItsViewsOverAndGoes) {
  auto* detail = new TppDetailBand(form.get());
  detail->SetName("Detail");
  detail->SetReport(report);
  auto* subReport = new TppSubReport(form.get());
  subReport->SetName("SubReport");
  subReport->SetBand(detail);
  subReport->CreateReport(report);
  TppChildReport* child = subReport->Report();
  child->SetName("ChildReport");
  TdaDataModule* mainModule = NewModule();
  mainModule->SetName("MainModule");
  NewView(mainModule, "Kept");
  auto* childModule = new TdaDataModule(form.get());
  childModule->SetName("ChildModule");
  childModule->SetComponentState(csLoading, true);
  childModule->SetReport(child);
  NewView(childModule, "Moved");
  childModule->SetComponentState(csLoading, false);
  ASSERT_EQ(TdaDataModule::FindDataModule(child), childModule);

  for (const TppFormatType format : {ftBinary, ftASCII}) {
    SCOPED_TRACE(static_cast<int>(format));
    report->Template()->SetFormat(format);
    TMemoryStream stream;
    report->Template()->SaveToStream(stream);
    TForm otherForm(nullptr);
    auto* read = new TppReport(&otherForm);
    stream.SetPosition(0);
    read->Template()->LoadFromStream(stream);
    TdaDataModule* readModule = TdaDataModule::FindDataModule(read);
    ASSERT_NE(readModule, nullptr);
    ASSERT_EQ(readModule->DataViewCount(), 2);
    EXPECT_EQ(readModule->GetDataView(0)->Name(), "Kept");
    EXPECT_EQ(readModule->GetDataView(1)->Name(), "Moved");
    int modules = 0;
    for (int i = 0; i < otherForm.ComponentCount(); ++i)
      if (auto* subs = dynamic_cast<TppSubReport*>(otherForm.Components(i)); subs && subs->Report()) {
        EXPECT_EQ(TdaDataModule::FindDataModule(subs->Report()), nullptr);
        ++modules;
      }
    EXPECT_EQ(modules, 1);  // the subreport was read, without a module of its own
    for (int i = 0; i < otherForm.ComponentCount(); ++i) {
      auto* module = dynamic_cast<TdaDataModule*>(otherForm.Components(i));
      EXPECT_TRUE(!module || module == readModule);
    }
  }
}

TEST_F(DataModuleTest, OlderLayoutsGetTheirViewsNamedShortlyAfterConversion) {
  TDesignSurface surface;
  form->SetDesigner(&surface);
  TdaDataModule* module = NewModule();
  NewView(module, "Named");
  auto* unnamed = new TdaTestDataView(form.get());
  unnamed->SetParent(module);
  unnamed->SetName("");
  // A form component already holds the view pipeline's name.
  unnamed->CreateDefaults();
  unnamed->AddPeoplePipeline();
  TppDataPipeline* pipeline = unnamed->GetDataPipeline(0);
  pipeline->SetName("plPeople");
  auto* clash = new TppDBPipeline(form.get());
  clash->SetName("plPeople");

  module->Convert(6000);
  EXPECT_EQ(module->FixUpTimer(), nullptr);
  module->Convert(5999);
  TTimer* timer = module->FixUpTimer();
  ASSERT_NE(timer, nullptr);
  EXPECT_EQ(timer->Interval(), 50u);
  report->SetModified(false);
  timer->OnTimer()(timer);
  EXPECT_EQ(module->FixUpTimer(), nullptr);
  // The class name without its first three letters, numbered over the form.
  EXPECT_EQ(unnamed->Name(), "TestDataView1");
  EXPECT_NE(pipeline->Name(), "plPeople");
  EXPECT_EQ(pipeline->Owner(), unnamed);
  EXPECT_EQ(unnamed->GetDataPipeline(0), pipeline);  // back in its place
  EXPECT_EQ(unnamed->DataPipelineCount(), 2);
  EXPECT_TRUE(report->Modified());
  EXPECT_EQ(surface.modified, 1);
  form->SetDesigner(nullptr);
}

// No message loop runs here: the timer never ticks, and the fix-up comes with the first print or
// save instead, once.
TEST_F(DataModuleTest, WithoutAMessageLoopTheFixUpRunsBeforeTheFirstPrintOrSave) {
  for (const bool print : {true, false}) {
    SCOPED_TRACE(print ? "print" : "save");
    TdaDataModule* module = NewModule();
    auto* unnamed = new TdaTestDataView(form.get());
    unnamed->SetParent(module);
    unnamed->SetName("");
    module->Convert(5999);
    ASSERT_NE(module->FixUpTimer(), nullptr);
    EXPECT_EQ(unnamed->Name(), "");
    TMemoryStream stream;
    if (print) report->SendEventNotify(report, ppEvent::ProducerBeforePrint, nullptr);
    else module->Template()->SaveToStream(stream);
    EXPECT_EQ(module->FixUpTimer(), nullptr);
    const String name = unnamed->Name();
    EXPECT_EQ(name.substr(0, 12), "TestDataView");
    // Once only: a later print or save leaves the name alone.
    unnamed->SetName("Renamed");
    report->SendEventNotify(report, ppEvent::ProducerBeforePrint, nullptr);
    module->Template()->SaveToStream(stream);
    EXPECT_EQ(unnamed->Name(), "Renamed");
    delete module;
  }
}

TEST_F(DataModuleTest, TheDesignersDictionaryIsFoundOnlyWhenItsSettingsUseIt) {
  TdaDataModule* module = NewModule();
  EXPECT_EQ(module->GetDesignerDataDictionary(), nullptr);  // no designer on the form
  auto* designer = new TppDesigner(form.get());
  auto* dictionary = new TppDataDictionary(form.get());
  designer->DataSettings()->SetDataDictionary(dictionary);
  EXPECT_EQ(module->GetDesignerDataDictionary(), nullptr);  // not used
  designer->DataSettings()->SetUseDataDictionary(true);
  EXPECT_EQ(module->GetDesignerDataDictionary(), dictionary);
  delete dictionary;
  EXPECT_EQ(module->GetDesignerDataDictionary(), nullptr);
}

TEST_F(DataModuleTest, AViewIsSavedAndRestoredAloneThroughItsTemplate) {
  TdaDataModule* module = NewModule();
  TdaTestDataView* view = NewView(module, "View1");
  view->CreateDefaults();
  TppDataPipeline* first = view->GetDataPipeline(0);
  first->SetName("plPeople");
  view->SetMainPipeline(first);
  view->SetTop(-5);
  TMemoryStream stream;
  view->Template()->SaveToStream(stream);
  const int formComponents = form->ComponentCount();

  // Changed after saving: a second pipeline. Loading gives back the saved one alone.
  view->AddPeoplePipeline();
  ASSERT_EQ(view->DataPipelineCount(), 2);
  stream.SetPosition(0);
  view->Template()->LoadFromStream(stream);
  ASSERT_EQ(view->DataPipelineCount(), 1);
  TppDataPipeline* loaded = view->GetDataPipeline(0);
  EXPECT_EQ(loaded->UserName(), "People");
  EXPECT_EQ(loaded->Owner(), view);
  EXPECT_EQ(form->ComponentCount(), formComponents);  // the copy read beside the view is gone
  EXPECT_EQ(module->DataViewCount(), 1);
  EXPECT_EQ(view->Parent(), module);

  // A layout that cannot be read leaves the view with what it had.
  TMemoryStream garbage;
  garbage.WriteBuffer("not a layout", 12);
  garbage.SetPosition(0);
  EXPECT_ANY_THROW(view->Template()->LoadFromStream(garbage));
  ASSERT_EQ(view->DataPipelineCount(), 1);
  EXPECT_EQ(view->GetDataPipeline(0), loaded);
  EXPECT_EQ(module->DataViewCount(), 1);

  view->Template()->New();
  EXPECT_EQ(view->DataPipelineCount(), 0);
  EXPECT_EQ(view->Parent(), module);
}

TEST_F(DataModuleTest, AReadViewComesBackOnTheWorkspaceWithItsOwnPipelineReferences) {
  TdaDataModule* module = NewModule();
  TdaTestDataView* view = NewView(module, "View1");
  view->CreateDefaults();
  view->GetDataPipeline(0)->SetName("plPeople");
  view->SetMainPipeline(view->GetDataPipeline(0));
  view->SetTop(-5);
  view->SetLeft(-1);
  view->SetHeight(120);
  view->SetUserName("PeopleView");
  // The pipeline reference rewritten relative to the view, as older layouts store it, which the
  // form alone cannot resolve: the identifier's length byte and text are replaced.
  TMemoryStream saved;
  module->Template()->SaveToStream(saved);
  String bytes(reinterpret_cast<const char*>(saved.Memory()), static_cast<std::size_t>(saved.Size()));
  const String qualified = String(1, '\x0e') + "View1.plPeople";
  const std::size_t reference = bytes.find(qualified);
  ASSERT_NE(reference, String::npos);
  bytes.replace(reference, qualified.size(), String(1, '\x08') + "plPeople");
  TMemoryStream stream;
  stream.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));

  AnotherReport another;
  another.Load(stream);
  TdaDataModule* other = another.module;
  ASSERT_EQ(other->DataViewCount(), 1);
  auto* read = dynamic_cast<TdaTestDataView*>(other->GetDataView(0));
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->Top(), 10);
  EXPECT_EQ(read->Left(), 10);
  EXPECT_EQ(read->Height(), 120);
  EXPECT_EQ(other->FindDataViewByUserName("PeopleView"), read);
  ASSERT_EQ(read->DataPipelineCount(), 1);
  EXPECT_EQ(read->MainPipeline(), read->GetDataPipeline(0));
  EXPECT_EQ(read->Report(), another.report);
}

TEST_F(DataModuleTest, APreviewFormIsTheOneRegisteredAndForgetsAFreedView) {
  EXPECT_EQ(TdaTestDataView(nullptr).GetPreviewFormClass(), nullptr);
  RegisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass(), TdaCustomPreviewDataDialog::StaticClass());
  auto* view = new TdaTestDataView(form.get());
  EXPECT_EQ(view->GetPreviewFormClass(), TdaCustomPreviewDataDialog::StaticClass());
  UnregisterReplaceableForm(TdaCustomPreviewDataDialog::StaticClass());

  auto dialog = std::make_unique<TdaCustomPreviewDataDialog>(nullptr);
  dialog->SetDataView(view);
  EXPECT_EQ(dialog->DataView(), view);
  delete view;
  EXPECT_EQ(dialog->DataView(), nullptr);
}

}  // namespace
