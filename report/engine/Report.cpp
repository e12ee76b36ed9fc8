/*
 * Drives a main report: a page request from the publisher starts or continues the engine, and the
 * finished page goes back to the publisher through SendPage. Printing first settles the autosearch
 * values, then passes the caching choice on, and the engine calls back into the cache manager to
 * save and restore its state between pages. The parameter list and the autosearch fields are kept
 * outside the base class's children, so the child methods sort them out before passing anything
 * on. The GeneratingPage flag ties the parts together: while it is set, a reset keeps the outline
 * and the caching setting cannot change. The rest moves a layout between reports, reads old stream
 * properties and registers the classes for streaming.
 */
#include "report/engine/Report.h"

#include <algorithm>
#include <memory>

#include "report/engine/ComponentRegistry.h"
#include "report/engine/Parameters.h"

#include "platform/components/ClassRegistry.h"
#include "platform/components/Reader.h"
#include "platform/components/TypInfo.h"
#include "platform/gui/Application.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "report/engine/AutoSearchDialog.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Cache.h"
#include "report/engine/ChildReport.h"
#include "report/engine/ComponentRegistry.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Group.h"
#include "report/engine/Engine.h"
#include "report/engine/Outline.h"
#include "report/engine/Parameters.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Forms.h"
#include "report/foundation/OutlineSettings.h"
#include "report/foundation/Page.h"
#include "report/foundation/Publisher.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScriptParams.h"

TppReport::TppReport(TComponent* aOwner)
    : TppBandedReport(aOwner), outlineSettings_(std::make_unique<TppOutlineReportSettings>(this)) {
  // The manager is owned by the report as a component, so the destructor does not delete it.
  cacheManager_ = new TppCacheManager(this);
  // The callbacks look up cacheManager_ when they run, so a replaced manager is used without
  // wiring them again, and a freed one is skipped.
  Engine()->OnResetCache = [this] { if (cacheManager_) cacheManager_->Reset(); };
  // Restoring for page 5 loads the state saved under 4, the one page 5 continues from; saving uses
  // the page number unchanged.
  Engine()->OnRestorePageState = [this](Integer pageNo) { if (cacheManager_) cacheManager_->RestoreState(pageNo - 1); };
  Engine()->OnSavePageState = [this](Integer pageNo) { if (cacheManager_) cacheManager_->SaveState(pageNo); };
  Engine()->OnLastCachedPage = [this] { return cacheManager_ ? cacheManager_->LastSavedPage() : 0; };
}

// Both kinds of object belong to the report's owner, not to the report, so component ownership
// would not free them with it.
TppReport::~TppReport() {
  FreeAutoSearchFields();
  FreeParameters();
}

// A manager or outline freed elsewhere must not leave a dangling pointer: the callbacks test for
// null, and GetOutline makes a new outline.
void TppReport::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == cacheManager_) cacheManager_ = nullptr;
  if (Operation == opRemove && AComponent == outline_) outline_ = nullptr;
}

void TppReport::ReplaceCacheManager(TppCacheManager* aManager) {
  // Without this test, passing the current manager would delete the one still in use.
  if (aManager == cacheManager_) return;
  TppCacheManager* old = cacheManager_;
  // The new manager is in place before the old one is deleted, so the removal notice for the old
  // one does not match the field and cannot clear it.
  cacheManager_ = aManager;
  delete old;
}

void TppReport::SetCachePages(bool value) {
  if (GeneratingPage() || cachePages_ == value) return;
  cachePages_ = value;
  SetModified(true);
  Reset();
}

TppParameterList* TppReport::GetParameters() {
  if (parameters_) return parameters_;
  // The unique pointer keeps hold of the list until it has its name and parent, so an exception on
  // the way frees it.
  std::unique_ptr<TppParameterList> list(new TppParameterList(Owner()));
  String name;
  GetUniqueName(list.get(), name);
  list->SetName(name);
  list->SetParent(this);
  return parameters_ = list.release();
}

void TppReport::SetParameters(TppParameterList* aList) { GetParameters()->Assign(aList); }

void TppReport::FreeParameters() {
  TppParameterList* list = parameters_;
  // The field is cleared before the delete, so nothing called while the list is being destroyed
  // can reach it through the report. With no list, the delete does nothing.
  parameters_ = nullptr;
  delete list;
}

// Returns true even for the list the report already has, so that the callers do not hand it to the
// base class as an ordinary child.
bool TppReport::TakeParameterList(TppRelative* aChild) {
  auto* list = dynamic_cast<TppParameterList*>(aChild);
  if (!list) return false;
  if (list != parameters_) {
    FreeParameters();
    parameters_ = list;
  }
  return true;
}

bool TppReport::TakeAutoSearchField(TppRelative* aChild) {
  auto* field = dynamic_cast<TppAutoSearchField*>(aChild);
  if (!field) return false;
  // A field already listed is not added twice, but still counts as taken.
  if (std::find(autoSearchFields_.begin(), autoSearchFields_.end(), field) == autoSearchFields_.end()) {
    autoSearchFields_.push_back(field);
    // Registering for notices lets Notify drop the field when it is freed elsewhere.
    AddNotify(field);
    Reset();
  }
  return true;
}

void TppReport::AddChild(TppRelative* aChild) {
  if (!TakeParameterList(aChild) && !TakeAutoSearchField(aChild)) inherited::AddChild(aChild);
}

// The index applies only to ordinary children: a parameter list has a single place and a new
// autosearch field goes to the end.
void TppReport::InsertChild(int index, TppRelative* aChild) {
  if (!TakeParameterList(aChild) && !TakeAutoSearchField(aChild)) inherited::InsertChild(index, aChild);
}

// Fields and ordinary children are numbered separately, so 0 can mean the parameter list, the
// first field or the first ordinary child. An index is meaningful only together with the kind of
// child.
int TppReport::IndexOfChild(TppRelative* aChild) const {
  if (aChild && aChild == parameters_) return 0;
  if (auto it = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aChild); it != autoSearchFields_.end())
    return static_cast<int>(it - autoSearchFields_.begin());
  return inherited::IndexOfChild(aChild);
}

// Unlists the child without freeing it and returns the index it had in its own list. A report
// being destroyed skips the reset.
int TppReport::RemoveChild(TppRelative* aChild) {
  if (auto it = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aChild); it != autoSearchFields_.end()) {
    const int index = static_cast<int>(it - autoSearchFields_.begin());
    autoSearchFields_.erase(it);
    RemoveNotify(aChild);
    if (!IsDestroying()) Reset();
    return index;
  }
  if (!aChild || aChild != parameters_) return inherited::RemoveChild(aChild);
  parameters_ = nullptr;
  return 0;
}

void TppReport::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation != ppopRemove) return;
  // A field that RemoveChild has already taken out is not found here, so the two paths do not
  // erase it twice.
  if (auto it = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aCommunicator);
      it != autoSearchFields_.end()) {
    autoSearchFields_.erase(it);
    if (!IsDestroying()) Reset();
  }
}

void TppReport::GetChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetChildren(Proc, Root);
  if (parameters_) Proc(parameters_);
  // A data view's field is made anew from the view's criterion when the view loads.
  for (TppAutoSearchField* field : autoSearchFields_)
    if (!field->DataView()) Proc(field);
}

// ---- autosearch ----

TppAutoSearchField* TppReport::GetAutoSearchField(Integer index) const {
  // An index out of range, negative ones included, gives nullptr, which AssignAutoSearchField
  // relies on.
  return index >= 0 && index < GetAutoSearchFieldCount() ? autoSearchFields_[static_cast<std::size_t>(index)]
                                                          : nullptr;
}

TppAutoSearchField* TppReport::AutoSearchCriteriaByName(const String& aPipelineName, const String& aFieldName) const {
  for (TppAutoSearchField* field : autoSearchFields_)
    if (AnsiSameText(field->DataPipelineName(), aPipelineName) && AnsiSameText(field->FieldName(), aFieldName))
      return field;
  return nullptr;
}

TppAutoSearchField* TppReport::NewAutoSearchField(const String& aFieldName, bool aMandatory,
                                                  const String& aExpression, TppSearchOperatorType aOperator) {
  std::unique_ptr<TppAutoSearchField> field(new TppAutoSearchField(Owner()));
  String name;
  GetUniqueName(field.get(), name);
  field->SetName(name);
  field->SetFieldName(aFieldName);
  field->SetSearchOperator(aOperator);
  field->SetSearchExpression(aExpression);
  field->SetMandatory(aMandatory);
  // The parent is set last, when the field already has its name and search values; the report then
  // lists it and will free it, so the pointer can be released.
  field->SetParent(this);
  return field.release();
}

TppAutoSearchField* TppReport::CreateAutoSearchCriteria(const String& aPipelineName, const String& aFieldName,
                                                        bool aMandatory, const String& aExpression,
                                                        TppSearchOperatorType aOperator) {
  TppAutoSearchField* field = NewAutoSearchField(aFieldName, aMandatory, aExpression, aOperator);
  // The pipeline name is set before the event goes out, so subscribers see the finished criterion.
  field->SetDataPipelineName(aPipelineName);
  TraParamList params;
  params.AddParam("aAutoSearchField", daClass, TppAutoSearchField::StaticClass(), String(), false, false);
  // The parameter is given the address of a pointer, so the field is first stored in a variable of
  // the plain TObject pointer type.
  TObject* sent = field;
  params.SetParamValue(0, &sent);
  SendEventNotify(this, ppEvent::ReportAutoSearchFieldCreate, &params);
  return field;
}

TppAutoSearchField* TppReport::CreateAutoSearchField(const String& aTableName, const String& aFieldName,
                                                     bool aMandatory, const String& aExpression,
                                                     TppSearchOperatorType aOperator, TppDataType aDataType,
                                                     const String& aFieldAlias) {
  TppAutoSearchField* field = NewAutoSearchField(aFieldName, aMandatory, aExpression, aOperator);
  field->SetTableName(aTableName);
  field->SetFieldAlias(aFieldAlias);
  field->SetDataType(aDataType);
  return field;
}

std::unique_ptr<TPersistent> TppReport::CopyAutoSearchField(Integer aIndex) const {
  // The copy has no owner or parent, so no report lists it and it lives only as long as the
  // returned pointer.
  auto copy = std::make_unique<TppAutoSearchField>(nullptr);
  TppAutoSearchField* field = GetAutoSearchField(aIndex);
  copy->Assign(field);
  copy->AssignValues(field);
  return copy;
}

void TppReport::AddAutoSearchField(TPersistent* aCopy) {
  auto* copy = dynamic_cast<TppAutoSearchField*>(aCopy);
  if (!copy) return;
  CreateAutoSearchField(copy->TableName(), copy->FieldName(), copy->Mandatory(), copy->SearchExpression(),
                        copy->SearchOperator(), copy->DataType(), copy->FieldAlias());
  // The new field was appended, so its index is the count less one: with two fields before, it is
  // 3 - 1 = 2. This second step copies over what the creation arguments do not carry.
  AssignAutoSearchField(GetAutoSearchFieldCount() - 1, copy);
}

void TppReport::AssignAutoSearchField(Integer aIndex, TPersistent* aCopy) {
  auto* copy = dynamic_cast<TppAutoSearchField*>(aCopy);
  TppAutoSearchField* field = GetAutoSearchField(aIndex);
  if (!copy || !field) return;
  field->Assign(copy);
  field->AssignValues(copy);
}

String TppReport::GetAutoSearchDescription() {
  String text;
  for (TppAutoSearchField* field : autoSearchFields_) {
    // A field counts as first while the text is still empty, so if the first description is empty
    // the second is marked first as well. "A" and "B" give "A B".
    field->SetIsFirstCriterion(text.empty());
    const String description = field->GetDescription();
    text += text.empty() ? description : " " + description;
  }
  return text;
}

void TppReport::GetAutoSearchDescriptionLines(TStrings* aLines) {
  aLines->Clear();
  for (TppAutoSearchField* field : autoSearchFields_) {
    // Set from the lines added so far, not from the position in the list: with values "", "x" and
    // "y" the flags are true, true and false, and two lines result.
    field->SetIsFirstCriterion(aLines->Count() == 0);
    if (!field->SearchExpression().empty()) aLines->Add(field->GetDescription());
  }
}

// The loop ends only because destroying a field makes RemoveChild or Notify erase it from the
// vector. A change that stops either from unlisting it would make this loop delete the same field
// again.
void TppReport::FreeAutoSearchFields() {
  while (!autoSearchFields_.empty()) delete autoSearchFields_.back();
}

void TppReport::ChangeOwner(TComponent* aNewOwner) {
  // The old owner is noted before the base class changes it; a parameter list that belongs to some
  // other component stays there.
  TComponent* oldOwner = Owner();
  if (aNewOwner == oldOwner) return;
  inherited::ChangeOwner(aNewOwner);
  if (parameters_ && parameters_->Owner() == oldOwner) parameters_->ChangeOwner(aNewOwner);
}

void TppReport::SetOutlineSettings(TppOutlineReportSettings* value) { outlineSettings_->Assign(value); }

TList* TppReport::GetOutlineChildren() {
  // One list is reused for each call: the result is valid until the next call, and the caller must
  // not free it.
  if (!outlineChildren_) outlineChildren_ = std::make_unique<TList>();
  outlineChildren_->Clear();
  TppCustomReport::GetOutlineChildren(outlineChildren_.get());
  return outlineChildren_.get();
}

TppOutlineSettings* TppReport::GetOutlineSettings() { return outlineSettings_.get(); }

TClass TppReport::GetNodeCreatorClass() { return TppOutlineReportNodeCreator::StaticClass(); }

TppOutline* TppReport::GetOutline() {
  if (outline_) return outline_;
  auto* outline = new TppOutline(this);
  // Stored before Initialize, so code that asks for the outline while it is being built gets this
  // one and does not start a second. The node callback is attached first for the same reason:
  // nodes made during Initialize reach it.
  outline_ = outline;
  outline->SetReport(this);
  outline->OnNodeCreate = TppOutlineNodeCreateCallback(this, &TppReport::DoOnOutlineNodeCreate);
  outline->Initialize();
  return outline;
}

void TppReport::BuildPageOutline() {
  if (outlineSettings_->Enabled()) GetOutline()->AddOutlineDrawCommand();
}

void TppReport::DoOnOutlineNodeCreate(TObject* Sender, TObject* aNode, bool& aAccept) {
  TraParamList params;
  params.AddParam("Node", daClass, TppOutlineNode::StaticClass(), String(), false, false);
  params.AddParam("Accept", daBoolean, nullptr, String(), false, true);
  TObject* node = aNode;
  params.SetParamValue(0, &node);
  params.SetParamValue(1, &aAccept);
  SendEventNotify(this, ppEvent::ReportOutlineNodeCreate, &params);
  // The assigned handler runs after the event's subscribers and gets aAccept by reference, so it
  // has the last word on the node.
  OnOutlineNodeCreate.CallIfAssigned(Sender, aNode, aAccept);
}

void TppReport::Reset() {
  inherited::Reset();
  // The page in work still needs the outline, so it stays during generation. Otherwise it is
  // dropped and GetOutline makes another when asked.
  if (GeneratingPage() || !outline_) return;
  TppOutline* outline = outline_;
  outline_ = nullptr;
  delete outline;
}

void TppReport::OutlineSettingsChanged() {
  SetModified(true);
  Reset();
}

void TppReport::GetDescription(String& aText) {
  aText = ppLoadStr(374) + ": " + (DataPipeline() ? DataPipeline()->UserName() : String("No Data Pipeline Assigned"));
}

String TppReport::GetStatus() { return Publisher() ? Publisher()->GetStatus() : String(); }

void TppReport::SetStatus(const String& aStatus) {
  if (Publisher()) Publisher()->SetStatus(aStatus);
}

void TppReport::SendPage() {
  // The engine's own page object is passed on; without a publisher the page goes nowhere.
  if (Publisher()) Publisher()->ReceivePage(Engine()->Page());
}

void TppReport::PageRequested(TObject* Sender, TppPageRequest* aRequest) {
  inherited::PageRequested(Sender, aRequest);
  // A new run builds its outline afresh.
  if (!(Engine()->State() & ppEngineState::Prepared)) GetOutline()->Initialize();
  // From here until the flag is cleared, a Reset called from an event handler leaves the outline
  // alone and SetCachePages is ignored. Both ways out of the try block must clear it.
  SetGeneratingPage(true);
  TppPage* page = Engine()->Page();
  // Pages made for another printer, paper or orientation can neither be served again nor
  // continued: the cached pages go and the run starts afresh.
  if (!page->PrinterSetup()->SamePaper(PrinterSetup())) {
    if (Publisher()) Publisher()->ClearCache();
    Engine()->Reset();
  }
  // Done only after the comparison above; set earlier, the page would already match the report and
  // a change of paper would go unnoticed.
  page->SetPrinterSetup(PrinterSetup());
  page->SetReport(this);
  try {
    Engine()->GeneratePages(aRequest);
  } catch (...) {
    // The next request starts a fresh run.
    SetGeneratingPage(false);
    // Generating() reads the engine's flag, not the report's, so it has to be cleared too or the
    // report would still seem busy after the failure.
    Engine()->SetGenerating(false);
    Engine()->Reset();
    throw;
  }
  SetGeneratingPage(false);
  if (Engine()->Cancelled()) Engine()->Reset();
  // A run that finished without a single page is cancelled and cleared when ndBlankPage is set.
  // This comes after the flag is cleared, so that Reset also frees the outline.
  if (Engine()->DonePrinting() && Engine()->AbsolutePageCount() == 0 && NoDataBehaviors().Contains(ndBlankPage)) {
    Cancel();
    Reset();
  }
  GenerationEnded();
}

bool TppReport::Generating() const { return Engine() && Engine()->Generating(); }

bool TppReport::PrepareAutoSearch() {
  // Tells DisplayAutoSearchDialog to leave OnGetAutoSearchValues to this method, so that a print
  // fires it once and not twice.
  showingFromPrint_ = true;
  const bool answer = ShowAutoSearchDialog() ? DisplayAutoSearchDialog() : true;
  // An engine that is already prepared keeps its pages, so the values are not asked for again.
  // After OK in the dialog the engine has been reset, and the event fires here.
  if (answer && !Engine()->Prepared() && GetAutoSearchFieldCount() > 0) DoOnGetAutoSearchValues();
  showingFromPrint_ = false;
  return answer;
}

bool TppReport::DisplayAutoSearchDialog() {
  DoBeforeAutoSearchDialogCreate();
  // Tested after the event, so a handler can still switch the dialog off; true means carry on with
  // the values as they are.
  if (!ShowAutoSearchDialog()) return true;
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomAutoSearchDialog::StaticClass(), Application.Get()));
  if (!form) return true;  // no dialog registered: the values stay as they are
  form->SetReport(this);
  form->SetLanguageIndex(static_cast<Integer>(Language()));
  DoAfterAutoSearchDialogCreate();
  auto* dialog = dynamic_cast<IppAutoSearchDialog*>(form.get());
  // The check follows both creation events, so they fire even for a report without fields. A form
  // that does not implement the dialog interface is never shown, and printing goes on.
  if (autoSearchFields_.empty() || !dialog) return true;
  dialog->SetAutoSearchFields(autoSearchFields_);
  dialog->SetOnDialogClose([this] { DoOnAutoSearchDialogClose(); });
  dialog->Init();
  if (form->ShowModal() != mrOk) return false;
  // Pages and engine state made with the old values are dropped before the event hands over the
  // new ones. A cancelled dialog returns earlier and leaves them as they were.
  Reset();
  Engine()->Reset();
  if (!showingFromPrint_) DoOnGetAutoSearchValues();
  return true;
}

void TppReport::Print() {
  if (PrepareAutoSearch()) inherited::Print();
}

void TppReport::PrintToDevices() {
  // The designer is told 1 at the start and 0 at the end; the catch block repeats the 0 so that a
  // failed print does not leave it in the printing state.
  SendDesignerMessage(ppDesignerMsg::Printing, 1);
  try {
    // The caching choice goes to the publisher only for a new run; pages of a prepared engine keep
    // the setting they were made under.
    if (!Engine()->Prepared() && !Engine()->Cancelled() && Publisher()) Publisher()->SetCachePages(cachePages_);
    inherited::PrintToDevices();
  } catch (...) {
    SendDesignerMessage(ppDesignerMsg::Printing, 0);
    throw;
  }
  SendDesignerMessage(ppDesignerMsg::Printing, 0);
}

void TppReport::Cancel() {
  inherited::Cancel();
  Engine()->Cancel();
}

void TppReport::SetLanguage(TppLanguageType aLanguage) {
  const TppLanguageType old = Language();
  inherited::SetLanguage(aLanguage);
  // Compared after the base class has run, so only a language that really changed counts. During
  // loading the call is left to Loaded, which makes it once the whole layout has been read.
  if (!IsReadingOrLoading() && Language() != old) LanguageChanged();
}

void TppReport::DiscardPagesFrom(Integer aPageNo) {
  // The saved states and the page count are cut at the same page so that they agree. Discarding
  // from page 4 keeps the state under 3, which page 4 is restored from.
  if (cacheManager_) cacheManager_->DiscardFrom(aPageNo);
  Engine()->ResetPageCount(aPageNo);
}

void TppReport::ConvertFromVersion(Integer aVersionNo) {
  inherited::ConvertFromVersion(aVersionNo);
  // Layouts below 1270 take both steps, those from 1270 to 6099 only the second, newer ones
  // neither. The orientation was read by DefineProperties and is portrait if the layout had none.
  if (aVersionNo < 1270) PrinterSetup()->SetOrientation(legacyOrientation_);
  if (aVersionNo < 6100) outlineSettings_->SetEnabled(false);
}

void TppReport::Transfer(TppRelative* aSource) {
  inherited::Transfer(aSource);
  auto* source = dynamic_cast<TppReport*>(aSource);
  // Transferring from itself must stop here, or the report would delete the very fields it is
  // meant to keep.
  if (!source || source == this) return;
  // The saved states describe the components of the old layout and cannot be restored into the new
  // one.
  if (cacheManager_) cacheManager_->Reset();
  cachePages_ = source->cachePages_;
  SetShowAutoSearchDialog(source->ShowAutoSearchDialog());
  legacyDataSourceName_ = source->legacyDataSourceName_;
  outlineSettings_->Assign(source->outlineSettings_.get());
  TemplateHook = source->TemplateHook;
  // A data view's fields are the view's own, made for this report from its criteria: they stay.
  std::vector<TppAutoSearchField*> replaced;
  for (TppAutoSearchField* field : autoSearchFields_)
    if (!field->DataView()) replaced.push_back(field);
  // Deleting a field erases it from autoSearchFields_, which would invalidate a loop over that
  // vector; hence the separate list.
  for (TppAutoSearchField* field : replaced) delete field;
  // Loops over a copy, because giving a field its new parent takes it out of the source's list.
  for (TppAutoSearchField* field : std::vector<TppAutoSearchField*>(source->autoSearchFields_)) {
    field->SetParent(this);
    if (field->Owner() != Owner() && !field->DataView()) field->ChangeOwner(Owner());
  }
  if (TppParameterList* list = source->parameters_) {
    // Becoming a child of this report also frees the list it had. If the source has none, this
    // block leaves the report's own in place.
    list->SetParent(this);
    if (list->Owner() != Owner()) list->ChangeOwner(Owner());
  }
}

void TppReport::SubReportTemplateLoaded(TppCustomReport* aChildReport) { TemplateHook.CallIfAssigned(aChildReport); }

void TppReport::Loaded() {
  inherited::Loaded();
  LanguageChanged();
}

void TppReport::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // With no write procedure and no data to write, these names are accepted from old streams but do
  // not go into new ones.
  auto readOnly = [Filer](const char* name, TReaderProc proc) { Filer->DefineProperty(name, proc, nullptr, false); };
  // An ignored value must still be read with the matching call, or the reader would take it for
  // the next property's name.
  readOnly("AllowPrintCancel", [](TReader& reader) { reader.ReadBoolean(); });
  readOnly("DataSource", [this](TReader& reader) { legacyDataSourceName_ = reader.ReadIdent(); });
  readOnly("OnPrintingComplete", [this](TReader& reader) { legacyPrintCompleteHandler_ = reader.ReadIdent(); });
  readOnly("Orientation", [this](TReader& reader) {
    // Any identifier other than poLandscape counts as portrait.
    legacyOrientation_ = reader.ReadIdent() == "poLandscape" ? poLandscape : poPortrait;
  });
  readOnly("NoDataPages", [this](TReader& reader) { SetPageLimit(reader.ReadInteger()); });
  readOnly("PreviewPages", [](TReader& reader) { reader.ReadInteger(); });
  readOnly("RowSpacing", [this](TReader& reader) { legacyRowSpacing_ = reader.ReadFloat(); });
  readOnly("SuppressFormFeed", [](TReader& reader) { reader.ReadBoolean(); });
  readOnly("Viewer", [](TReader& reader) { reader.ReadIdent(); });
  readOnly("OnAutoSearchDialogCreate", [this](TReader& reader) {
    const String name = reader.ReadIdent();
    TMethod method;
    // The old event name feeds BeforeAutoSearchDialogCreate. The handler is looked up on the
    // reader's owner first, then through OnFindMethod; if neither knows the name, the event stays
    // unassigned.
    if (TComponent* root = reader.Owner()) method = MethodByName(root, name);
    if (!method.Assigned() && reader.OnFindMethod) reader.OnFindMethod(reader, name, method);
    BeforeAutoSearchDialogCreate = TNotifyEvent::FromMethod(method);
  });
}

// ---- events ----

void TppReport::DoBeforeAutoSearchDialogCreate() {
  // Here and in the three methods below the assigned handler runs before the event's subscribers,
  // the reverse of the order for outline nodes.
  BeforeAutoSearchDialogCreate.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::ReportBeforeAutoSearchDialogCreate, nullptr);
}

void TppReport::DoAfterAutoSearchDialogCreate() {
  AfterAutoSearchDialogCreate.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::ReportAfterAutoSearchDialogCreate, nullptr);
}

void TppReport::DoOnAutoSearchDialogClose() {
  OnAutoSearchDialogClose.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::ReportAutoSearchDialogClose, nullptr);
}

void TppReport::DoOnGetAutoSearchValues() {
  OnGetAutoSearchValues.CallIfAssigned(this);
  SendEventNotify(this, ppEvent::ReportGetAutoSearchValues, nullptr);
}

void TppReport::Publish(TPublisher<TppReport>& p) {
  p.Property("AfterAutoSearchDialogCreate", &TppReport::AfterAutoSearchDialogCreate);
  p.Property("BeforeAutoSearchDialogCreate", &TppReport::BeforeAutoSearchDialogCreate);
  // The default must match the field's initial value, since a property equal to its default is
  // left out of the stream.
  p.Property("CachePages", &TppReport::CachePages, &TppReport::SetCachePages).Default(false);
  p.Property("OnAutoSearchDialogClose", &TppReport::OnAutoSearchDialogClose);
  p.Property("OnGetAutoSearchValues", &TppReport::OnGetAutoSearchValues);
  p.Property("OnOutlineNodeCreate", &TppReport::OnOutlineNodeCreate);
  p.Property("OutlineSettings", &TppReport::OutlineSettings, &TppReport::SetOutlineSettings);
  p.Property("ParametersEditor", &TppReport::ParametersEditor, &TppReport::SetParametersEditor).Stored(false);
  TppProducer::PublishOutputSettings(p);
}

void RegisterReportClasses() {
  RegisterBandClasses();
  RegisterClasses({TppReport::StaticClass(), TppChildReport::StaticClass()});
  RegisterClassesOf<TppAutoSearchField, TppAutoSearchGroup, TppAutoSearchGroups>();
  RegisterStandardReportComponents();
  RegisterParameterClasses();
  // Finds the main report from whatever component it is given: a report directly, a band or
  // printable component through the report it sits in. One without a report falls through and is
  // returned itself, so the caller gets back a component even when there is no main report.
  TppDataPipelineList::MainReportResolver() = [](TComponent* component) -> TComponent* {
    if (auto* report = dynamic_cast<TppCustomReport*>(component)) return report->GetMainReport();
    if (auto* band = dynamic_cast<TppBand*>(component); band && band->Report())
      return band->Report()->GetMainReport();
    if (auto* printable = dynamic_cast<TppComponent*>(component); printable && printable->GetReport())
      return printable->GetReport()->GetMainReport();
    return component;
  };
}
