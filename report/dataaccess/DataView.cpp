#include "report/dataaccess/DataView.h"

#include <utility>
#include <vector>

#include "platform/components/Reader.h"
#include "platform/components/TypInfo.h"
#include "platform/gui/Application.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/DataViewDialogs.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReaderUtils.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/WindowUtils.h"

// ---- TdaCustomDataView ------------------------------------------------------------------------

TdaCustomDataView::TdaCustomDataView(TComponent* AOwner)
    : TdaDataView(AOwner), template_(std::make_unique<TdaDataViewTemplate>(this)) {
  EventNotifies().Include(ppEvent::ProducerBeforePrint);
  SetDefaultUserName();
}

TdaCustomDataView::~TdaCustomDataView() = default;

void TdaCustomDataView::Publish(TPublisher<TdaCustomDataView>& p) {
  p.Property("Height", &TdaCustomDataView::Height, &TdaCustomDataView::SetHeight).Default(0);
  p.Property("Left", &TdaCustomDataView::Left, &TdaCustomDataView::SetLeft).Default(0);
  p.Property("NameColumnWidth", &TdaCustomDataView::NameColumnWidth, &TdaCustomDataView::SetNameColumnWidth)
      .Default(105);
  p.Property("SizeColumnWidth", &TdaCustomDataView::SizeColumnWidth, &TdaCustomDataView::SetSizeColumnWidth)
      .Default(35);
  p.Property("SortMode", &TdaCustomDataView::SortMode, &TdaCustomDataView::SetSortMode).Default(0);
  p.Property("Top", &TdaCustomDataView::Top, &TdaCustomDataView::SetTop).Default(0);
  p.Property("TypeColumnWidth", &TdaCustomDataView::TypeColumnWidth, &TdaCustomDataView::SetTypeColumnWidth)
      .Default(52);
  p.Property("Width", &TdaCustomDataView::Width, &TdaCustomDataView::SetWidth).Default(0);
  // The module finds views by user name; a read view would otherwise come back as "Query_...".
  p.Property("UserName", [](TdaCustomDataView& v) { return v.UserName(); },
             [](TdaCustomDataView& v, const String& value) { v.SetUserName(value); });
}

void TdaCustomDataView::SetDefaultUserName() {
  StoreUserName("Query_" + ppTextToIdentifier(GetDescription()));
}

TdaDataModule* TdaCustomDataView::DataModule() const { return dynamic_cast<TdaDataModule*>(Parent()); }

TppDataPipeline* TdaCustomDataView::GetDataPipeline(int index) const {
  if (index < 0 || index >= GetChildCount()) return nullptr;
  return dynamic_cast<TppDataPipeline*>(GetChildAt(index));
}

int TdaCustomDataView::AddDataPipeline(TppDataPipeline* aPipeline) {
  AddChild(aPipeline);
  return GetChildCount() - 1;
}

void TdaCustomDataView::RemoveDataPipeline(TppDataPipeline* aPipeline) { RemoveChild(aPipeline); }

void TdaCustomDataView::AddChild(TppRelative* aChild) {
  if (auto* pipeline = dynamic_cast<TppDataPipeline*>(aChild); pipeline && pipeline->Owner() != this)
    pipeline->ChangeOwner(this);
  inherited::AddChild(aChild);
}

void TdaCustomDataView::Transfer(TppRelative* aSource) {
  auto* source = dynamic_cast<TdaCustomDataView*>(aSource);
  if (!source || source == this) {
    inherited::Transfer(aSource);
    return;
  }
  // Only the pipelines move: the view keeps its own place in its data module, so that a copy
  // taking them over never joins the module.
  FreeChildren();
  while (source->GetChildCount() > 0) {
    TppRelative* child = source->GetChildAt(0);
    child->SetParent(this);
    if (source->IndexOfChild(child) >= 0) break;  // a child that cannot change parent
    if (child->Owner() != this) child->ChangeOwner(this);
  }
}

TppCommunicator* TdaCustomDataView::FindUserName(const String& aUserName) {
  if (TdaDataModule* module = DataModule())
    for (int v = 0; v < module->DataViewCount(); ++v) {
      TdaCustomDataView* view = module->GetDataView(v);
      if (!view) continue;
      for (int i = 0; i < view->GetDataPipelineCount(); ++i)
        if (TppDataPipeline* pipeline = view->GetDataPipeline(i); pipeline && SameText(pipeline->UserName(), aUserName))
          return pipeline;
    }
  return inherited::FindUserName(aUserName);
}

void TdaCustomDataView::SetActive(bool value) {
  if (value) {
    if (GetDataPipelineCount() > 0) ConnectDataPipelines();
    else CreateDefaults();
  }
  for (int i = 0; i < GetDataPipelineCount(); ++i)
    if (TppDataPipeline* pipeline = GetDataPipeline(i)) {
      if (value) pipeline->Open();
      else pipeline->Close();
    }
  inherited::SetActive(value);
}

void TdaCustomDataView::SetReport(TppCustomReport* value) {
  inherited::SetReport(value);
  if (Report()) Report()->AddEventNotify(this);
}

void TdaCustomDataView::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  if (aEventID == ppEvent::ProducerBeforePrint && aSender && aSender == Report()) BeforeReportPrint();
}

void TdaCustomDataView::BeforeReportPrint() {
  if (!Active()) SetActive(true);
  // A print starts from a master no report has moved, wherever another report (a view's
  // preview) left it: a detail the print does not walk by its master, as a crosstab's, then
  // takes every row, and one the print walks by its master follows the master's first move.
  std::vector<TdaCustomDataView*> details;
  if (TdaDataModule* module = DataModule()) module->GetDetailDataViews(this, details);
  if (details.empty()) return;
  for (int i = 0; i < GetDataPipelineCount(); ++i)
    if (TppDataPipeline* pipeline = GetDataPipeline(i); pipeline && pipeline->GetActive()) daForgetTraversal(pipeline);
}

void daForgetTraversal(TppDataPipeline* aPipeline) {
  if (!aPipeline || aPipeline->IsDetail()) return;
  aPipeline->SetRecordIndex(-1);
  aPipeline->SetTraversalCount(0);
  aPipeline->RemoveStateFlags(ppdaAllStates);
  if (!aPipeline->GetActive()) return;
  const bool atStart = aPipeline->GetBOF(), atEnd = aPipeline->GetEOF();
  aPipeline->AddStateFlags(atStart && atEnd ? ppdaNoRecords : atStart ? ppdaFirstRecord : atEnd ? ppdaLastRecord : 0);
  aPipeline->DoOnRecordPositionChange();
}

String TdaCustomDataView::ClassDescription(TClass aClass) { return aClass ? aClass->ClassName() : String(); }

std::unique_ptr<TBitmap> TdaCustomDataView::ClassGlyph(TClass) { return ppLoadBitmap("DANODATAVIEW"); }

TClass TdaCustomDataView::GetPreviewFormClass() const {
  return GetReplaceableFormClass(TdaCustomPreviewDataDialog::StaticClass());
}

void TdaCustomDataView::Preview() {
  TClass formClass = GetPreviewFormClass();
  if (!formClass || !formClass->InheritsFrom(TdaCustomPreviewDataDialog::StaticClass())) return;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TdaCustomPreviewDataDialog::StaticClass(), Application.Get()));
  auto* dialog = dynamic_cast<TdaCustomPreviewDataDialog*>(form.get());
  if (!dialog) return;
  dialog->SetDataView(this);
  dialog->SetLanguageIndex(languageIndex_);
  dialog->ShowModal();
}

void TdaCustomDataView::ValidateComponentNames() {
  if (Name().empty()) {
    String name;
    GetUniqueName(this, name);
    SetName(name);
  }
  TdaDataModule* module = DataModule();
  TComponent* formOwner = module ? module->Owner() : nullptr;
  if (!formOwner) return;
  // Each pipeline and each of its fields passes through the form, so that the form checks its
  // name as it would for a component of its own, and ends where it was. A name the form
  // already holds is replaced first: the form would refuse it, and the component would be
  // left with no owner.
  auto passThroughForm = [this, formOwner](TComponent* aComponent, TComponent* aHome) {
    if (TComponent* clash = formOwner->FindComponent(aComponent->Name()); clash && clash != aComponent) {
      String name;
      GetUniqueName(aComponent, name);
      aComponent->SetName(name);
    }
    // Leaving an owner also takes a report object from its parent: it goes back to its place.
    auto* relative = dynamic_cast<TppRelative*>(aComponent);
    TppRelative* parent = relative ? relative->Parent() : nullptr;
    const int position = relative ? relative->GetPosition() : -1;
    aHome->RemoveComponent(aComponent);
    formOwner->InsertComponent(aComponent);
    formOwner->RemoveComponent(aComponent);
    aHome->InsertComponent(aComponent);
    if (parent && relative->Parent() != parent) {
      relative->SetParent(parent);
      relative->MoveToPosition(position);
    }
  };
  for (int i = 0; i < GetDataPipelineCount(); ++i) {
    TppDataPipeline* pipeline = GetDataPipeline(i);
    if (!pipeline || pipeline->Owner() != this) continue;
    passThroughForm(pipeline, this);
    std::vector<TComponent*> fields;
    for (int c = 0; c < pipeline->GetChildCount(); ++c)
      if (TComponent* field = pipeline->GetChildAt(c); field && field->Owner() == pipeline) fields.push_back(field);
    for (TComponent* field : fields) passThroughForm(field, pipeline);
  }
}

void TdaCustomDataView::CreateDefaults() {
  if (GetDataPipelineCount() > 0) return;
  CreateDataPipelines();
  ConnectDataPipelines();
  for (int i = 0; i < GetDataPipelineCount(); ++i)
    if (TppDataPipeline* pipeline = GetDataPipeline(i)) InitDataPipeline(pipeline);
}

void TdaCustomDataView::Loaded() {
  inherited::Loaded();
  if (GetDataPipelineCount() > 0) ConnectDataPipelines();
}

void TdaCustomDataView::ReadState(TReader* Reader) {
  // Pipelines the view owns are not among the form's components, so the reader's own
  // references would not find them: the names stored for pipeline properties are looked up
  // ahead and resolved among the view's components once it is read.
  std::vector<std::pair<const TPropInfo*, String>> pending;
  for (const TPropInfo* prop : GetPropList(ClassType())) {
    if (!prop->Set || !prop->PropType || prop->PropType->Kind != tkClass || !prop->PropType->ClassType) continue;
    if (!prop->PropType->ClassType->InheritsFrom(TppDataPipeline::StaticClass())) continue;
    String name;
    TppHReaderUtils::GetIdentPropValue(*Reader, prop->Name, name);
    if (!name.empty()) pending.emplace_back(prop, name);
  }
  inherited::ReadState(Reader);
  for (const auto& [prop, name] : pending)
    if (TComponent* found = FindComponent(name); found && found->Owner() == this)
      SetObjectProp(this, prop, found);
}

// ---- TdaDataViewTemplate ----------------------------------------------------------------------

TdaDataViewTemplate::TdaDataViewTemplate(TdaCustomDataView* aDataView) : TppTemplate(aDataView), dataView_(aDataView) {}

TdaDataViewTemplate::~TdaDataViewTemplate() {
  delete savedDataView_;
  savedDataView_ = nullptr;
}

void TdaDataViewTemplate::ComponentRead(TComponent* aComponent) {
  if (auto* view = dynamic_cast<TdaCustomDataView*>(aComponent); view && !loadedDataView_) loadedDataView_ = view;
}

void TdaDataViewTemplate::SetCurrentComponent(TReader& aReader, TComponent* aComponent, String& aName) {
  inherited::SetCurrentComponent(aReader, aComponent, aName);
  if (!dataView_ || !aComponent) return;
  TComponent* owner = dataView_->Owner();
  if (!owner || aReader.Owner() != owner) return;
  if (TComponent* existing = owner->FindComponent(aName); existing && existing != aComponent)
    dataView_->GetUniqueName(aComponent, aName);
}

bool TdaDataViewTemplate::SaveState() {
  if (!inherited::SaveState() || !dataView_) return false;
  savedDataView_ = static_cast<TdaCustomDataView*>(dataView_->ClassType()->NewInstance(nullptr));
  savedDataView_->Transfer(dataView_);
  return true;
}

void TdaDataViewTemplate::RestoreState(bool aSuccess) {
  // On failure the reader has freed what it created, the loaded view among them.
  if (!aSuccess) loadedDataView_ = nullptr;
  if (loadedDataView_) dataView_->Transfer(loadedDataView_);
  else if (savedDataView_) dataView_->Transfer(savedDataView_);
  delete savedDataView_;
  savedDataView_ = nullptr;
  delete loadedDataView_;
  loadedDataView_ = nullptr;
  inherited::RestoreState(aSuccess);
}

void TdaDataViewTemplate::New() {
  if (dataView_) {
    std::unique_ptr<TdaCustomDataView> empty(
        static_cast<TdaCustomDataView*>(dataView_->ClassType()->NewInstance(nullptr)));
    dataView_->Transfer(empty.get());
  }
  inherited::New();
}
