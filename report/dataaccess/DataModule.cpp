/*
 * Holds a report's data views as its children and answers questions about them and their
 * pipelines. Adding or removing a view refreshes the main report's auto search flag, except while
 * the module is being read. A module attached to a child report passes its views to the main
 * report's data module, or moves to the main report itself, after pointing the child report's
 * references at the views' pipelines. Loaded does this late for a stored module and may end by
 * deleting it. Converting an old layout leaves a naming fix-up pending, which runs from a timer or
 * earlier, before printing or saving.
 */
#include "report/dataaccess/DataModule.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/gui/Form.h"
#include "platform/gui/Timer.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/DataView.h"
#include "report/engine/Band.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/Group.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportUtils.h"

namespace {

// Points every reference of the report to a pipeline of the pipeline's user name at it.
void ReplaceReportPipeline(TppCustomReport* aReport, TppDataPipeline* aPipeline) {
  // References are matched by user name, not by pointer, so a report part bound to another
  // pipeline of the same name is moved to this one.
  const String userName = aPipeline->UserName();
  if (TppCommunicator* current = aReport->DataPipeline(); current && current != aPipeline &&
                                                          current->UserName() == userName)
    aReport->SetDataPipeline(aPipeline);
  for (int i = 0; i < aReport->BandCount(); ++i) aReport->GetBand(i)->ReplaceDataPipeline(aPipeline, userName);
  for (int i = 0; i < aReport->GetGroupCount(); ++i) aReport->GetGroup(i)->ReplaceDataPipeline(aPipeline, userName);
}

// A published object property read by name, nil when there is none.
TObject* ObjectProperty(TObject* aInstance, const String& aName) {
  const TPropInfo* prop = aInstance ? GetPropInfo(aInstance, aName) : nullptr;
  if (!prop || !prop->PropType || prop->PropType->Kind != tkClass) return nullptr;
  return GetObjectProp(aInstance, prop);
}

}  // namespace

TdaDataModule::TdaDataModule(TComponent* aOwner) : TppReportModule(aOwner) {
  Template()->SetFileExtension("dtm");
  Template()->SetFileFilter("Report Data file (*.dtm)|*.dtm");
}

TdaDataModule::~TdaDataModule() = default;

TdaDataModule* TdaDataModule::FindDataModule(TppCustomReport* aReport) {
  if (!aReport) return nullptr;
  for (TppReportModule* module : aReport->Modules())
    if (auto* dataModule = dynamic_cast<TdaDataModule*>(module)) return dataModule;
  return nullptr;
}

bool TdaDataModule::Reading() const {
  const auto state = ComponentState();
  return state.Contains(csReading) || state.Contains(csLoading);
}

// ---- the views --------------------------------------------------------------------------------

TdaCustomDataView* TdaDataModule::GetDataView(int index) const {
  // Null also stands for a child that is no data view, which is why the loops in this class test
  // each result.
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return dynamic_cast<TdaCustomDataView*>(GetChildAt(index));
}

TdaCustomDataView* TdaDataModule::FindDataViewByUserName(const String& aUserName) const {
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i); view && view->UserName() == aUserName) return view;
  return nullptr;
}

bool TdaDataModule::IsDataPipelineNameFree(const String& aUserName) const {
  std::vector<TppDataPipeline*> pipelines;
  GetDataPipelines(pipelines);
  for (TppDataPipeline* pipeline : pipelines)
    if (pipeline->UserName() == aUserName) return false;
  return true;
}

// Appends to the list without clearing it. The test of aMaster matters: a view without a master
// returns null, so a null argument would otherwise match all such views.
void TdaDataModule::GetDetailDataViews(TdaDataView* aMaster, std::vector<TdaCustomDataView*>& aList) const {
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i); view && aMaster && view->MasterDataView() == aMaster)
      aList.push_back(view);
}

void TdaDataModule::GetLinkableDataViews(std::vector<TdaCustomDataView*>& aList) const {
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i); view && view->IsLinkable()) aList.push_back(view);
}

void TdaDataModule::GetMasterCandidates(std::vector<TdaCustomDataView*>& aList, TdaCustomDataView* aDataView) const {
  for (int i = 0; i < DataViewCount(); ++i) {
    TdaCustomDataView* view = GetDataView(i);
    if (!view || view == aDataView || !view->IsLinkable()) continue;
    // Leaving out views that already have aDataView as master prevents a circle: if B is a detail
    // of A, B is not offered as master for A.
    if (view->HasMaster(aDataView) || !view->CanBeMaster()) continue;
    aList.push_back(view);
  }
}

void TdaDataModule::GetDataPipelines(std::vector<TppDataPipeline*>& aList) const {
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i))
      for (int p = 0; p < view->GetDataPipelineCount(); ++p)
        if (TppDataPipeline* pipeline = view->GetDataPipeline(p)) aList.push_back(pipeline);
}

void TdaDataModule::AddPipelinesTo(TppDataPipelineList& list) {
  std::vector<TppDataPipeline*> pipelines;
  GetDataPipelines(pipelines);
  for (TppDataPipeline* pipeline : pipelines) list.AddPipeline(pipeline);
}

TppDataDictionary* TdaDataModule::GetDesignerDataDictionary() const {
  TComponent* form = Owner();
  if (!form) return nullptr;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    TComponent* component = form->Components(i);
    // The designer is recognised by class name and read through its published properties, so its
    // class need not be known here. The first one found decides; if its dictionary is switched
    // off, the search ends with null.
    if (component->ClassName() != "TppDesigner") continue;
    TObject* settings = ObjectProperty(component, "DataSettings");
    const TPropInfo* use = settings ? GetPropInfo(settings, "UseDataDictionary") : nullptr;
    if (!use || !use->PropType || use->PropType->Kind != tkEnumeration || GetOrdProp(settings, use) == 0)
      return nullptr;
    return dynamic_cast<TppDataDictionary*>(ObjectProperty(settings, "DataDictionary"));
  }
  return nullptr;
}

void TdaDataModule::UpdateAutoSearch() {
  if (Reading() || !Report()) return;
  bool any = false;
  for (int i = 0; i < DataViewCount() && !any; ++i)
    if (TdaCustomDataView* view = GetDataView(i)) any = view->HasAutoSearchFields();
  if (TppCustomReport* main = Report()->GetMainReport()) main->SetShowAutoSearchDialog(any);
}

// ---- children ---------------------------------------------------------------------------------

void TdaDataModule::AddChild(TppRelative* aChild) {
  inherited::AddChild(aChild);
  if (Reading()) return;
  // A child that already has a name keeps it. During reading this point is not reached, and
  // nameless views of old layouts are named by the fix-up instead.
  if (aChild && aChild->Name().empty()) {
    String name;
    GetUniqueName(aChild, name);
    aChild->SetName(name);
  }
  UpdateAutoSearch();
}

void TdaDataModule::InsertChild(int index, TppRelative* aChild) {
  inherited::InsertChild(index, aChild);
  if (!Reading()) UpdateAutoSearch();
}

int TdaDataModule::RemoveChild(TppRelative* aChild) {
  const int index = inherited::RemoveChild(aChild);
  // A module being destroyed sheds its children too, and the report's flag is not recomputed from
  // what remains.
  if (!ComponentState().Contains(csDestroying)) UpdateAutoSearch();
  return index;
}

// ---- the report -------------------------------------------------------------------------------

void TdaDataModule::SetReport(TppCustomReport* aReport) {
  // The views get the report first because HandOverToMainReport redirects pipelines just for views
  // that have one.
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i)) view->SetReport(aReport);
  // While the module is read its views may not have arrived yet: it attaches to the report it
  // was stored with and hands over once loaded.
  if (aReport && dynamic_cast<TppChildReport*>(aReport) && !Reading()) HandOverToMainReport(aReport);
  else inherited::SetReport(aReport);
}

// Returns true when the views were passed to another data module, which leaves this one without a
// purpose, and false when this module stays in use under aReport or the main report.
bool TdaDataModule::HandOverToMainReport(TppCustomReport* aReport) {
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i); view && view->Report())
      for (int p = 0; p < view->GetDataPipelineCount(); ++p)
        if (TppDataPipeline* pipeline = view->GetDataPipeline(p)) ReplaceReportPipeline(view->Report(), pipeline);
  TppCustomReport* main = aReport->GetMainReport();
  // A child report not (yet) inside a main report is its own main report: nothing to hand to.
  if (!main || main == aReport) {
    inherited::SetReport(aReport);
    return false;
  }
  TdaDataModule* mainModule = FindDataModule(main);
  if (mainModule && mainModule != this) {
    // Changing the parent takes the child out of this module, so the next one to move is again at
    // index 0.
    while (DataViewCount() > 0) {
      TppRelative* child = GetChildAt(0);
      if (auto* view = dynamic_cast<TdaCustomDataView*>(child)) {
        view->SetWidth(0);
        if (!view->Report()) view->SetReport(main);
      }
      child->SetParent(mainModule);
      if (IndexOfChild(child) >= 0) break;  // a child that cannot change parent
    }
    return true;
  }
  // SetReport, not the inherited one, so that the views follow the module to the main report.
  SetReport(main);
  return false;
}

void TdaDataModule::Loaded() {
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i)) {
      view->SetReport(Report());
      if (view->Top() < 0) view->SetTop(10);
      if (view->Left() < 0) view->SetLeft(10);
    }
  inherited::Loaded();
  // Kept in a local because the hand-over may change Report(), while the main report is still
  // reached from here.
  TppCustomReport* report = Report();
  if (!report) return;
  bool movedAway = false;
  if (dynamic_cast<TppChildReport*>(report)) movedAway = HandOverToMainReport(report);
  if (TppCustomReport* main = report->GetMainReport()) main->SetModified(false);
  // Its views live in the main report's module now: an empty module of a child report is of
  // no use, and the reader is told of its going.
  if (movedAway) delete this;
}

void TdaDataModule::Convert(Integer aVersion) {
  inherited::Convert(aVersion);
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i)) view->Convert(aVersion);
  // Version 5999 still gets the fix-up and 6000 does not. A timer already present means one is
  // pending, so a repeated Convert starts no second.
  if (aVersion > 5999 || fixUpTimer_) return;
  fixUpTimer_ = std::make_unique<TTimer>(nullptr);
  fixUpTimer_->SetInterval(50);
  fixUpTimer_->SetOnTimer(TNotifyEvent(this, &TdaDataModule::FixUpTimerTick));
  fixUpTimer_->SetEnabled(true);
  // Printing may start before the 50 milliseconds are over; listening for this event lets the
  // fix-up run first.
  EventNotifies().Include(ppEvent::ProducerBeforePrint);
  if (Report()) Report()->AddEventNotify(this);
}

void TdaDataModule::RunPendingFixUp() {
  if (fixUpTimer_) FixUpTimerTick(fixUpTimer_.get());
}

void TdaDataModule::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (aEventID == ppEvent::ProducerBeforePrint && aSender && aSender == Report()) RunPendingFixUp();
}

void TdaDataModule::WriteState(TWriter* Writer) {
  // The names must be in place before the module is written, or the stored views would be nameless
  // again.
  RunPendingFixUp();
  inherited::WriteState(Writer);
}

void TdaDataModule::FixUpTimerTick(TObject* Sender) {
  (void)Sender;
  if (!fixUpTimer_) return;
  fixUpTimer_->SetEnabled(false);
  // This may be running inside the timer's own event, so the timer is parked rather than destroyed
  // under its caller. The emptied fixUpTimer_ also marks the work as done for later calls.
  spentTimer_ = std::move(fixUpTimer_);
  TComponent* form = Owner();
  for (int i = 0; i < DataViewCount(); ++i) {
    TdaCustomDataView* view = GetDataView(i);
    if (!view || !view->Name().empty()) continue;
    String name;
    // Dropping three letters turns "TdaDataView" into the base name "DataView".
    ppUniqueComponentName(form, String(view->ClassName()).substr(3), view, name);
    view->SetName(name);
  }
  // A separate pass, so that the views were given their names before their components are checked.
  for (int i = 0; i < DataViewCount(); ++i)
    if (TdaCustomDataView* view = GetDataView(i)) view->ValidateComponentNames();
  if (Report()) Report()->SetModified(true);
  if (auto* customForm = dynamic_cast<TCustomForm*>(form))
    if (IDesignerHook* designer = customForm->Designer()) designer->Modified();
}
