/*
 * Keeps a data pipeline in step with the one query the view owns. An edit of the query, or an
 * event from the master view, marks the view out of sync and closes it if open; the next
 * activation, report print or ApplyDataSettings call runs SyncWithSQL, which rebuilds the
 * pipeline's fields and master links. While syncing_ is set, SQLModified ignores changes, so the
 * view's own work on the query does not count as an edit. Views form a chain in which each hears
 * its master's events and hands the master's query to its own. After loading, the master is found
 * by its stored user name and the view starts out of sync.
 */
#include "report/dataaccess/QueryDataView.h"

#include <algorithm>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/DataModule.h"
#include "report/dataaccess/MagicSQL.h"
#include "report/dataaccess/SQL.h"
#include "report/engine/AutoSearchField.h"
#include "report/engine/Band.h"
#include "report/engine/ChildReport.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DataPipelineList.h"
#include "report/engine/Field.h"
#include "report/engine/MasterFieldLink.h"
#include "report/engine/SubReport.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ScriptParams.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The report asks its views for the autosearch values they hold.
constexpr Integer kReportGetAutoSearchValues = 12;

// Sets a flag for the length of a scope, and restores it however the scope ends.
class FlagScope {
 public:
  // Restoring the saved value instead of false makes nested scopes work: an inner scope that found
  // the flag set leaves it set, and the outermost one clears it.
  explicit FlagScope(bool& aFlag) : flag_(aFlag), saved_(aFlag) { flag_ = true; }
  ~FlagScope() { flag_ = saved_; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
  bool saved_;
};

}  // namespace

TdaQueryDataView::TdaQueryDataView(TComponent* AOwner) : TdaCustomDataView(AOwner) {
  for (Integer id : {kReportGetAutoSearchValues, daBeforeGenerateSQLEvent, daAfterGenerateSQLEvent,
                     ppEvent::ReportAutoSearchFieldCreate})
    EventNotifies().Include(id);
  // Subscribes to the whole run of ids between these two, so the view events must stay numbered
  // without gaps and in this order; an id added between them is subscribed to as well.
  for (Integer id = daOutOfSyncEvent; id <= daOrderByFieldsChangedEvent; ++id) EventNotifies().Include(id);
  SetAvailableTools(AvailableTools() | daTool(daLinkTool));
  SetEnabledTools(EnabledTools() | daTool(daLinkTool));
  // The query has to exist before EnsureDataDictionary, which does nothing without one.
  TakeSQL(new TdaSQL(this));
  EnsureDataDictionary();
}

TdaQueryDataView::~TdaQueryDataView() {
  FreeAutoSearchFields();
  // Set before the master is removed, so that RemoveMaster does not mark a dying view out of sync.
  // The query goes before the session because it was given a pointer to it.
  destroying_ = true;
  if (MasterDataView()) RemoveMaster();
  ReleaseSQL();
  session_.reset();
}

void TdaQueryDataView::Publish(TPublisher<TdaQueryDataView>& p) {
  // The master is stored by user name and not as a reference; Loaded turns the name back into a
  // view through FixUpMasterDataView.
  p.Property("MasterDataViewUserName", &TdaQueryDataView::MasterDataViewUserName,
             &TdaQueryDataView::SetMasterDataViewUserName);
}

void TdaQueryDataView::AttachSession(std::unique_ptr<TdaSession> aSession) {
  session_ = std::move(aSession);
  if (session_) session_->SetRootComponent(Owner());
  // The view owns the session and the query is only handed the pointer, so a null session has to
  // be passed on as well.
  if (sql_) sql_->SetSession(session_.get());
}

bool TdaQueryDataView::ReadingOrLoading() const {
  const auto state = ComponentState();
  return state.Contains(csReading) || state.Contains(csLoading);
}

// ---- the query as a child ---------------------------------------------------------------------

void TdaQueryDataView::TakeSQL(TdaSQL* aSQL) {
  sql_ = aSQL;
  if (!sql_) return;
  // ReleaseSQL deletes the query, so the view must be its owner from here on and not whoever
  // created it.
  if (sql_->Owner() != this) sql_->ChangeOwner(this);
  sql_->AddEventNotify(this);
  sql_->OnModified = [this](TdaSQL* aChanged) { SQLModified(aChanged); };
  if (session_ && sql_->Session() != session_.get()) {
    FlagScope quiet(syncing_);
    sql_->SetSession(session_.get());
  }
}

void TdaQueryDataView::ReleaseSQL() {
  TdaSQL* sql = sql_;
  // Cleared before the delete, so that anything the dying query still sets off in this view finds
  // no query at all. The handler and the event subscription are taken back for the same reason.
  sql_ = nullptr;
  if (!sql) return;
  sql->OnModified = nullptr;
  sql->RemoveEventNotify(this);
  delete sql;
}

void TdaQueryDataView::SQLModified(TdaSQL* aSQL) {
  if (aSQL != sql_ || syncing_ || destroying_ || ReadingOrLoading()) return;
  SetOutOfSync(true);
}

void TdaQueryDataView::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  inherited::GetSubChildren(Proc, Root);
  if (sql_) Proc(sql_);
}

void TdaQueryDataView::AddChild(TppRelative* aChild) {
  auto* sql = dynamic_cast<TdaSQL*>(aChild);
  if (!sql) {
    inherited::AddChild(aChild);
    return;
  }
  // The view holds one query, and a new one replaces the old. Without this test, adding the query
  // already held would delete it in ReleaseSQL and then take it up again.
  if (sql == sql_) return;
  ReleaseSQL();
  TakeSQL(sql);
  EnsureSQLName();
}

void TdaQueryDataView::InsertChild(int index, TppRelative* aChild) {
  if (dynamic_cast<TdaSQL*>(aChild)) AddChild(aChild);
  else inherited::InsertChild(index, aChild);
}

int TdaQueryDataView::RemoveChild(TppRelative* aChild) {
  if (aChild && aChild == sql_) {
    // Gives the query up without deleting it; that is left to the caller. The result is -1 because
    // the query is kept in sql_ and has no index among the listed children.
    sql_->OnModified = nullptr;
    sql_->RemoveEventNotify(this);
    sql_ = nullptr;
    return -1;
  }
  return inherited::RemoveChild(aChild);
}

void TdaQueryDataView::SetParent(TppRelative* aParent) {
  inherited::SetParent(aParent);
  if (aParent) EnsureSQLName();
  // Tried again here and in SetReport because the constructor may have run before a data module
  // could be reached. Once the query has a dictionary, the call does nothing.
  EnsureDataDictionary();
}

// ---- names ------------------------------------------------------------------------------------

String TdaQueryDataView::MakeSQLName() const {
  // Table aliases are kept under each query's name, so the queries of a master chain must not
  // share one. The queries of all the module's other query views are therefore collected as names
  // to avoid.
  std::vector<TComponent*> others;
  if (TdaDataModule* module = DataModule())
    for (int i = 0; i < module->DataViewCount(); ++i)
      if (auto* view = dynamic_cast<TdaQueryDataView*>(module->GetDataView(i)); view && view != this && view->SQL())
        others.push_back(view->SQL());
  String name;
  ppUniqueNameInList("daSQL", sql_, others, name);
  return name;
}

void TdaQueryDataView::EnsureSQLName() {
  // Only an empty name is filled in. While the view is being read, the stored name may still be on
  // its way.
  if (!sql_ || !sql_->Name().empty() || ReadingOrLoading()) return;
  sql_->SetName(MakeSQLName());
}

void TdaQueryDataView::GetUniqueName(TComponent* aChild, String& aName) {
  if (dynamic_cast<TdaSQL*>(aChild)) aName = MakeSQLName();
  else inherited::GetUniqueName(aChild, aName);
}

void TdaQueryDataView::SetUserName(const String& aUserName) {
  if (ReadingOrLoading()) {
    inherited::SetUserName(aUserName);
    return;
  }
  // The autosearch fields are dropped under the old user name and made again under the new one, so
  // the order of these three calls matters.
  FreeAutoSearchFields();
  inherited::SetUserName(aUserName);
  CreateAutoSearchFields();
  // When the inherited setter ends with a name other than the one asked for, the query's pipeline
  // name follows it without the six characters of "Query_": asked for Query_Orders but given
  // Query_Orders1, the query becomes Orders1.
  if (UserName() != aUserName && sql_ && UserName().size() > 6) {
    FlagScope quiet(syncing_);
    sql_->SetDataPipelineName(UserName().substr(6));
    SetReportModified();
  }
}

void TdaQueryDataView::NameFromSQL() {
  if (!sql_) return;
  // A pipeline name another view's pipeline holds takes the first free number.
  TppDataPipeline* pipeline = GetDataPipeline(0);
  String name = sql_->DataPipelineName();
  if (TdaDataModule* module = DataModule(); module && !name.empty()) {
    auto takenByOther = [&](const String& aName) {
      std::vector<TppDataPipeline*> pipelines;
      module->GetDataPipelines(pipelines);
      for (TppDataPipeline* other : pipelines)
        if (other != pipeline && other->UserName() == aName) return true;
      return false;
    };
    // The number is added to the original name, not to the last attempt: with Orders and Orders1
    // taken by other pipelines, the result is Orders2. The pipeline's own name does not count as
    // taken.
    if (takenByOther(name)) {
      Integer n = 1;
      while (takenByOther(name + IntToStr(n))) ++n;
      name += IntToStr(n);
    }
  }
  if (name != sql_->DataPipelineName()) {
    FlagScope quiet(syncing_);
    sql_->SetDataPipelineName(name);
  }
  StoreUserName("Query_" + ppTextToIdentifier(name));
  // Detail views hear this in Notify and update the master name they store, so the link can still
  // be found after saving and loading.
  SendNotify(ppopUserNameChange);
  if (pipeline) {
    pipeline->SetUserName(name);
    // The component name follows only when the user name is a valid identifier. "Order Items"
    // contains a space, so the pipeline shows that user name but keeps its former component name.
    if (pipeline->Name() != pipeline->UserName() && IsValidIdent(pipeline->UserName())) pipeline->SetName(pipeline->UserName());
  }
}

void TdaQueryDataView::ValidateComponentNames() {
  inherited::ValidateComponentNames();
  TdaDataModule* module = DataModule();
  TComponent* formOwner = module ? module->Owner() : nullptr;
  if (!formOwner || !sql_) return;
  // Through the form and back, so that the form checks the query's name as its own.
  RemoveComponent(sql_);
  formOwner->InsertComponent(sql_);
  formOwner->RemoveComponent(sql_);
  InsertComponent(sql_);
}

// ---- answers from the query -------------------------------------------------------------------

TClass TdaQueryDataView::GetDesignerClass() const { return GetClass("TdaQueryDesigner"); }

String TdaQueryDataView::GetDescription() const {
  return sql_ ? sql_->DataPipelineName() : inherited::GetDescription();
}

Integer TdaQueryDataView::GetLinkColor() const { return sql_ ? static_cast<Integer>(sql_->LinkColor()) : 0; }

void TdaQueryDataView::SetLinkColor(Integer aColor) {
  if (sql_) sql_->SetLinkColor(static_cast<TColor>(aColor));
}

bool TdaQueryDataView::HasAutoSearchFields() const { return sql_ && sql_->HasAutoSearchCriteria(); }

int TdaQueryDataView::GetMagicFieldCount() const { return sql_ ? sql_->GetMagicFieldCount() : 0; }

int TdaQueryDataView::LinkCount() const { return sql_ ? sql_->LinkCount() : 0; }

void TdaQueryDataView::GetSQLText(TStrings& aText) {
  aText.Clear();
  if (sql_) sql_->GetDataSetSQL(aText);
}

Integer TdaQueryDataView::GetFieldLinkColor(const String& aFieldName) {
  if (destroying_ || !sql_) return 0;
  TdaField* field = sql_->FindFieldBySQLFieldName(aFieldName);
  return field ? static_cast<Integer>(field->LinkColor()) : 0;
}

void TdaQueryDataView::GetLinkFieldNames(TStrings& aMasterNames, TStrings& aDetailNames) {
  aMasterNames.Clear();
  aDetailNames.Clear();
  if (!sql_) return;
  for (int i = 0; i < sql_->LinkCount(); ++i) {
    TdaSQLLink* link = sql_->Links(i);
    // A link without a field on one side adds an empty string, so that the two lists keep equal
    // length and the same index means the same link in both.
    aMasterNames.Add(link->MasterField() ? link->MasterField()->SQLFieldName() : String());
    aDetailNames.Add(link->DetailField() ? link->DetailField()->SQLFieldName() : String());
  }
}

bool TdaQueryDataView::IsLinkable() const { return destroying_ || (sql_ && !sql_->EditSQLAsText()); }

bool TdaQueryDataView::CanBeMaster() const {
  if (destroying_) return true;
  return IsLinkable() && sql_ && !sql_->HasCalculatedOrderBy();
}

bool TdaQueryDataView::HasMaster(TdaDataView* aDataView) const {
  // Starts at the master, not at the view itself, and ends at a view without a master, so the
  // chain must never be closed into a loop.
  for (TdaDataView* master = MasterDataView(); master; master = master->MasterDataView())
    if (master == aDataView) return true;
  return false;
}

String TdaQueryDataView::GetLinkedCaption() const {
  if (!MasterDataView()) return GetDescription();
  return GetDescription() + " " + ppLoadStr(847) + " " + MasterDataView()->GetDescription();
}

// ---- the life of the pipeline ----------------------------------------------------------------

void TdaQueryDataView::SetOutOfSync(bool value) {
  // An open pipeline would go on showing the old query's rows. Within SetActive the close is
  // skipped, as it would call back into the method that is running.
  if (value && Active() && !inSetActive_) SetActive(false);
  outOfSync_ = value;
  // Detail views react by marking themselves out of sync too, which sends the same event to their
  // own details, so one change runs down the whole chain.
  if (value) SendEventNotify(this, daOutOfSyncEvent, nullptr);
  SetReportModified();
}

void TdaQueryDataView::AssignSQL(TdaSQL* aSQL) {
  if (!aSQL || !sql_ || aSQL == sql_) return;
  if (ReadingOrLoading()) {
    {
      FlagScope quiet(syncing_);
      sql_->Assign(aSQL);
    }
    outOfSync_ = true;
    return;
  }
  TppDataPipeline* pipeline = GetDataPipeline(0);
  const String currentName = pipeline ? pipeline->UserName() : sql_->DataPipelineName();
  const bool nameChanged = aSQL->DataPipelineName() != currentName;
  TdaDataModule* module = DataModule();
  // Three of the four combinations come here: built to built, text to text and text to built. Only
  // a built query replaced by a text one takes the other branch, because it loses its links.
  if (sql_->EditSQLAsText() || !aSQL->EditSQLAsText()) {
    // The differences have to be taken before Assign; afterwards both queries are alike and no
    // event would be sent.
    const bool selectDiffer = sql_->SelectFieldsDiffer(aSQL);
    const bool criteriaDiffer = sql_->CriteriaDiffer(aSQL);
    const bool orderDiffer = sql_->OrderByFieldsDiffer(aSQL);
    {
      FlagScope quiet(syncing_);
      sql_->Assign(aSQL);
      if (session_) sql_->SetSession(session_.get());
    }
    if (module) module->UpdateAutoSearch();
    FreeAutoSearchFields();
    CreateAutoSearchFields();
    if (selectDiffer) SendEventNotify(this, daSelectFieldsChangedEvent, nullptr);
    if (criteriaDiffer) SendEventNotify(this, daCriteriaChangedEvent, nullptr);
    if (orderDiffer) SendEventNotify(this, daOrderByFieldsChangedEvent, nullptr);
    SetOutOfSync(true);
    if (selectDiffer) {
      // Links are checked first because SyncWithSQL builds the pipeline's links from those of the
      // query. Without a changed select list the rebuild waits until the view is next used.
      CheckLinks();
      SyncWithSQL();
    }
  } else {
    // The view leaves its own master here, and the event below makes its detail views leave it in
    // turn.
    UnlinkMaster();
    SetEnabledTools(daTextSQLTools);
    {
      FlagScope quiet(syncing_);
      sql_->Assign(aSQL);
      if (session_) sql_->SetSession(session_.get());
    }
    if (module) module->UpdateAutoSearch();
    SendEventNotify(this, daSQLTextEditedEvent, nullptr);
    SetOutOfSync(true);
    SyncWithSQL();
  }
  if (nameChanged) {
    NameFromSQL();
    SendEventNotify(this, daPipelineNameChangedEvent, nullptr);
  }
}

void TdaQueryDataView::SyncWithSQL() {
  // When SetActive is already running, as on opening an out of sync view, it must not be entered
  // again from here.
  if (!inSetActive_ && Active()) SetActive(false);
  {
    FlagScope quiet(syncing_);
    if (GetDataPipelineCount() == 0) CreateDefaults();
    UpdateDataSetSQL();
    SQLToDataView();
  }
  NotifyChange();
  // Cleared at the very end: if generating the text or filling the pipeline raises, the view stays
  // out of sync and the next use tries again.
  outOfSync_ = false;
}

void TdaQueryDataView::SQLToDataView() {
  TppDataPipeline* pipeline = GetDataPipeline(0);
  if (!pipeline) throw EDataError("TdaQueryDataView.SQLToDataView: No data pipeline to assign query to.");
  // Fields and links are thrown away and made anew, not matched with the old ones, so pointers to
  // the pipeline's former fields must not be kept across a sync.
  pipeline->FreeFields();
  pipeline->FreeMasterFieldLinks();
  auto addField = [pipeline](TdaField* aSource) {
    auto* field = new TppField(pipeline->GetChildOwner());
    String name;
    pipeline->GetUniqueName(field, name);
    field->SetName(name);
    field->SetDataType(aSource->DataType());
    field->SetDisplayFormat(aSource->DisplayFormat());
    field->SetDisplayWidth(aSource->DisplayWidth());
    field->SetFieldAlias(aSource->Alias());
    field->SetFieldLength(aSource->FieldLength());
    // The pipeline's field name is the column name the query gives the field, and the readable
    // name goes into the alias. Master links use these column names too.
    field->SetFieldName(aSource->SQLFieldName());
    field->SetIsDetail(aSource->IsDetail());
    field->SetLinkable(aSource->Linkable());
    field->SetTableName(aSource->TableSQLAlias());
    field->SetSearchable(aSource->Searchable());
    field->SetSelectable(aSource->Selectable());
    field->SetSortable(aSource->Sortable());
    pipeline->AddField(field);
  };
  for (int i = 0; i < sql_->SelectFieldCount(); ++i) addField(sql_->SelectFields(i));
  // Calculations are taken from the rewritten query, which is made on the first GetDataSetSQL, so
  // the text must have been generated before they can reach the pipeline. The smaller of the two
  // counts bounds the loop.
  if (sql_->CalculationCount() > 0)
    if (TdaMagicSQL* magic = sql_->GetMagicSQL())
      for (int i = 0; i < sql_->CalculationCount() && i < magic->CalculationCount(); ++i) addField(magic->Calculations(i));
  if (auto* master = dynamic_cast<TdaCustomDataView*>(MasterDataView())) {
    pipeline->SetMasterDataPipeline(master->GetDataPipeline(0));
    pipeline->SetSkipWhenNoRecords(sql_->SkipWhenNoRecords());
    if (!sql_->EditSQLAsText()) CreatePipelineLinks(pipeline);
  } else {
    // Needed when a master was removed: the pipeline is reused between syncs and would otherwise
    // keep following the former master.
    pipeline->SetMasterDataPipeline(nullptr);
  }
}

void TdaQueryDataView::CreatePipelineLinks(TppDataPipeline* aPipeline) {
  if (!aPipeline)
    throw EDataError("TdaQueryDataView.CreatePipelineLinks: Could not create links, no data pipeline found.");
  if (!sql_->GetMagicSQL() && sql_->LinkCount() > 0) {
    TStringList scratch;  // the links come out of a build of the rewritten text
    sql_->GetDataSetSQL(scratch);
  }
  // Runs over the links recorded while the text was rewritten, not over the query's own links,
  // because those carry the column names of the two datasets. A link whose names cannot be read is
  // left out.
  for (int i = 0; i < sql_->MagicLinkCount(); ++i) {
    String masterName, detailName;
    bool ascending = true;
    if (!sql_->GetLinkFieldNames(i, masterName, detailName, ascending)) continue;
    auto* link = new TppMasterFieldLink(nullptr);  // the pipeline owns its links
    String name;
    aPipeline->GetUniqueName(link, name);
    link->SetName(name);
    link->SetMasterFieldName(masterName);
    link->SetDetailFieldName(detailName);
    // Master and detail rows are walked in step, so the pipeline has to compare by the same case
    // rule, collation and direction as the query's order. A difference here would make the walk
    // miss matching detail rows.
    link->SetIsCaseSensitive(sql_->IsCaseSensitive());
    link->SetCollationType(sql_->CollationType());
    link->SetDetailSortOrder(ascending ? soAscending : soDescending);
    link->SetParent(aPipeline);
  }
}

void TdaQueryDataView::SetActive(bool value) {
  // Stays set for the whole call, so SyncWithSQL and SetOutOfSync do not close the view while it
  // is being opened.
  FlagScope inSetActive(inSetActive_);
  if (value && GetDataPipelineCount() == 0) CreateDefaults();
  if (value && outOfSync_) SyncWithSQL();
  inherited::SetActive(value);
  // Comes after the inherited call, because PrepareTraversals does nothing for a pipeline that is
  // not open.
  if (value) PrepareTraversals();
}

void TdaQueryDataView::PrepareTraversals() {
  // The view opens its pipeline before the engine does, so the engine does not prepare it: a
  // detail finds its master's ranges, and the master learns which details may skip its rows.
  TppDataPipeline* pipeline = GetDataPipeline(0);
  if (!pipeline || !pipeline->GetActive()) return;
  TppDataPipelineList list;
  if (TdaDataModule* module = DataModule()) module->AddPipelinesTo(list);
  else list.AddPipeline(pipeline);
  pipeline->PrepareTraversal(&list);
  if (TppDataPipeline* master = pipeline->MasterDataPipeline(); master && master->GetActive())
    master->PrepareTraversal(&list);
}

void TdaQueryDataView::BeforeReportPrint() {
  if (outOfSync_) SyncWithSQL();
  inherited::BeforeReportPrint();
}

void TdaQueryDataView::DataSettingsChanged() {
  if (Active()) SetActive(false);
  // Sets the flag directly instead of calling SetOutOfSync: no event goes to the detail views and
  // the report is not marked as modified.
  outOfSync_ = true;
}

void TdaQueryDataView::ApplyDataSettings() {
  if (outOfSync_) SyncWithSQL();
}

void TdaQueryDataView::CreateDefaults() {
  // The query can be missing after RemoveChild gave it up; a new empty one then takes its place.
  if (!sql_) TakeSQL(new TdaSQL(this));
  EnsureSQLName();
}

void TdaQueryDataView::NotifyChange() {
  if (!destroying_ && OnChange) OnChange(this);
}

void TdaQueryDataView::DoOnLinkChange() {
  if (OnLinkChange) OnLinkChange(this);
}

void TdaQueryDataView::SetReport(TppCustomReport* value) {
  EnsureDataDictionary();
  if (ReadingOrLoading()) {
    inherited::SetReport(value);
    return;
  }
  // Freed while the old report is still set and created once the new one is, so the fields do not
  // stay behind in the report the view leaves.
  FreeAutoSearchFields();
  inherited::SetReport(value);
  CreateAutoSearchFields();
}

void TdaQueryDataView::SetAutoSearchTabOrder(Integer value) {
  inherited::SetAutoSearchTabOrder(value);
  if (!ReadingOrLoading() && Report())
    if (TppCustomReport* main = Report()->GetMainReport()) main->SetModified(true);
}

void TdaQueryDataView::EnsureDataDictionary() {
  if (!sql_ || sql_->DataDictionary()) return;
  if (TdaDataModule* module = DataModule())
    if (TppDataDictionary* dictionary = module->GetDesignerDataDictionary()) {
      FlagScope quiet(syncing_);
      sql_->SetDataDictionary(dictionary);
    }
}

void TdaQueryDataView::SetMasterDataView(TdaDataView* value) {
  TdaDataView* old = MasterDataView();
  if (old == value) return;
  // The view listens to one master at a time; a subscription left on the old one would outlive the
  // link.
  if (old) old->RemoveEventNotify(this);
  inherited::SetMasterDataView(value);
  if (value) value->AddEventNotify(this);
  auto* master = dynamic_cast<TdaQueryDataView*>(value);
  if (sql_) {
    FlagScope quiet(syncing_);
    // A master that is not a query view has no query to offer, so the query's master becomes null
    // although the view itself has one.
    sql_->SetMasterSQL(master ? master->SQL() : nullptr);
  }
  masterDataViewUserName_ = value ? value->UserName() : String();
  // Skipped while loading, since Loaded marks the view out of sync itself at the end.
  if (!destroying_ && !ReadingOrLoading()) SetOutOfSync(true);
}

void TdaQueryDataView::CheckLinks() {
  if (!sql_ || !sql_->MasterSQL()) return;
  {
    FlagScope quiet(syncing_);
    // True means the links still hold and nothing has to be done. The rest runs only when
    // validation found something to change.
    if (sql_->ValidateLinks()) return;
  }
  // Validation may have left the query without a master. The view then drops its own, so that the
  // two never disagree about being linked.
  if (!sql_->MasterSQL()) SetMasterDataView(nullptr);
  DoOnLinkChange();
  NotifyChange();
  SetOutOfSync(true);
}

void TdaQueryDataView::RemoveMaster() {
  // The query is asked as well as the view, because either may still hold part of a link, for
  // instance when the view's master is gone but its links are not.
  const bool hadMaster = MasterDataView() || (sql_ && (sql_->MasterSQL() || sql_->LinkCount() > 0));
  if (!hadMaster) return;
  if (sql_) {
    FlagScope quiet(syncing_);
    sql_->FreeLinks();
    sql_->SetMasterSQL(nullptr);
  }
  if (MasterDataView()) MasterDataView()->RemoveEventNotify(this);
  // Calls the base class version by name: this class's own override would detach the query and
  // mark the view out of sync a second time.
  TdaCustomDataView::SetMasterDataView(nullptr);
  masterDataViewUserName_.clear();
  NotifyChange();
  if (!destroying_) SetOutOfSync(true);
}

void TdaQueryDataView::FixUpMasterDataView() {
  if (masterDataViewUserName_.empty()) return;
  TdaDataModule* module = DataModule();
  TdaCustomDataView* master = module ? module->FindDataViewByUserName(masterDataViewUserName_) : nullptr;
  // A view may have received a number when its name was already taken. If "Query_Orders" is not
  // found, "Query_Orders1" to "Query_Orders8" are tried in turn, and SetMasterDataView then stores
  // the name that was found.
  for (Integer n = 1; !master && module && n <= 8; ++n)
    master = module->FindDataViewByUserName(masterDataViewUserName_ + IntToStr(n));
  if (!master)
    throw EDataError("TdaQueryDataView.FixUpMasterDataView: Could not find master dataview: " + masterDataViewUserName_);
  SetMasterDataView(master);
}

void TdaQueryDataView::Convert(Integer aVersion) {
  inherited::Convert(aVersion);
  if (!sql_) return;
  FlagScope quiet(syncing_);
  sql_->ConvertFromVersion(aVersion);
  if (aVersion < 5600) EnsureSQLName();
  // The steps add up by version: 5500 passes through all of them, 6010 gets just this correction
  // of the order fields, and 6030 needs neither this nor the renaming below.
  if (aVersion < 6030 && GetDataPipelineCount() > 0 && !sql_->EditSQLAsText())
    for (int i = 0; i < sql_->OrderByFieldCount(); ++i) {
      TdaField* field = sql_->OrderByFields(i);
      field->SetSQLFieldName(field->FieldName());
      const String table = field->TableName();
      // Takes off the first and last character, so "Orders" in quotes, eight characters long,
      // becomes the six between them. The length test keeps a lone quote from giving a negative
      // count.
      if (table.size() >= 2 && table.front() == '"') field->SetTableName(table.substr(1, table.size() - 2));
    }
  if (aVersion >= 6000 || GetDataPipelineCount() == 0 || sql_->EditSQLAsText()) return;
  // Older layouts named the columns by another rule: made anew, and the report's data fields
  // follow the new names.
  TppDataPipeline* pipeline = GetDataPipeline(0);
  auto remake = [this, pipeline](TdaField* aField) {
    // The old name is kept because the report's data fields still refer to it and are looked up by
    // it once the new one is made.
    const String old = aField->SQLFieldName();
    String made;
    sql_->MakeSQLFieldAlias(aField, made);
    aField->SetSQLFieldName(made);
    if (!aField->TableName().empty() && aField->TableName().front() == '"')
      aField->SetTableName(ppRemoveDoubleQuotes(aField->TableName()));
    if (Report() && made != old) ReplaceReportDataField(pipeline, old, made);
  };
  for (int i = 0; i < sql_->SelectFieldCount(); ++i) remake(sql_->SelectFields(i));
  for (int i = 0; i < sql_->CalculationCount(); ++i) remake(sql_->Calculations(i));
  sql_->CheckSQL();
  outOfSync_ = true;
  UpdateDataSetSQL();
  // The pipeline is refilled at once so that it has the new column names, yet outOfSync_ stays set
  // and the next use syncs again.
  SQLToDataView();
}

void TdaQueryDataView::ReplaceReportDataField(TppDataPipeline* aPipeline, const String& aOldName,
                                              const String& aNewName) {
  // Needs a report, which the caller tests for. Data fields bound to this pipeline may stand in
  // any band of the main report or of a subreport, so all of them are visited.
  TppCustomReport* main = Report()->GetMainReport();
  std::vector<TppCustomReport*> reports{main};
  std::vector<TppSubReport*> subReports;
  main->GetAllSubReports(subReports);
  for (TppSubReport* subReport : subReports)
    if (subReport->Report()) reports.push_back(subReport->Report());
  for (TppCustomReport* report : reports)
    for (int b = 0; b < report->GetBandCount(); ++b) report->GetBand(b)->ReplaceDataField(aPipeline, aOldName, aNewName);
}

void TdaQueryDataView::Loaded() {
  inherited::Loaded();
  // Comes first so that the master is in place before the link colors are set and the autosearch
  // fields are made.
  FixUpMasterDataView();
  if (sql_) {
    FlagScope quiet(syncing_);
    sql_->SetLinkColors();
    if (sql_->EditSQLAsText()) SetEnabledTools(daTextSQLTools);
    sql_->AddEventNotify(this);
    sql_->OnModified = [this](TdaSQL* aChanged) { SQLModified(aChanged); };
    sql_->SetSession(session_.get());
    if (session_) session_->SetRootComponent(Owner());
    // The steps above may have touched the query and the report, so both are set back to
    // unmodified; opening a layout is not an edit.
    sql_->ClearModified();
  }
  FreeAutoSearchFields();
  CreateAutoSearchFields();
  if (TdaDataModule* module = DataModule()) module->UpdateAutoSearch();
  if (Report()) Report()->SetModified(false);
  // No dataset text was generated while loading, so the first activation or print has to build it.
  outOfSync_ = true;

  TppDataPipeline* pipeline = GetDataPipelineCount() == 1 ? GetDataPipeline(0) : nullptr;
  if (!pipeline || !sql_) return;
  const String name = sql_->DataPipelineName();
  if (name == pipeline->UserName() && name == pipeline->Name()) return;
  if (Report()) Report()->FixUpDataPipelines();
  pipeline->SetUserName(name);
  if (pipeline->Name() != pipeline->UserName() && IsValidIdent(pipeline->UserName())) pipeline->SetName(pipeline->UserName());
  // The pipeline may not accept the name as given. If Orders comes back as Orders1, the query
  // takes Orders1 and NameFromSQL brings the view's user name in line.
  if (pipeline->UserName() != name) {
    {
      FlagScope quiet(syncing_);
      sql_->SetDataPipelineName(pipeline->UserName());
    }
    NameFromSQL();
  }
}

void TdaQueryDataView::EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) {
  inherited::EventNotify(aSender, aEventID, aParams);
  // Events are told apart by sender first: the view's own query, its report, then its master. Each
  // group returns, so an id is never read in the meaning it has for another sender.
  if (aSender && aSender == sql_) {
    if (aEventID == daBeforeGenerateSQLEvent) DoBeforeGenerateSQL(sql_);
    else if (aEventID == daAfterGenerateSQLEvent) DoAfterGenerateSQL(sql_);
    return;
  }
  if (aSender && Report() && aSender == Report()) {
    if (aEventID == kReportGetAutoSearchValues) {
      ApplyAutoSearchValues();
    } else if (aEventID == ppEvent::ReportAutoSearchFieldCreate && aParams && aParams->Count() > 0) {
      TObject* sent = nullptr;
      aParams->ReadParamValue(0, &sent);
      AttachAutoSearchField(dynamic_cast<TppAutoSearchField*>(sent));
    }
    return;
  }
  if (!aSender || aSender != MasterDataView()) return;
  switch (aEventID) {
    case daSelectFieldsChangedEvent:
      // Checking the links is enough here, because AssignSQL follows this event with
      // daOutOfSyncEvent, which marks this view.
      CheckLinks();
      break;
    case daSQLTextEditedEvent:
      UnlinkMaster();
      break;
    case daPipelineNameChangedEvent:
      if (OnMasterRenamed) OnMasterRenamed(this);
      break;
    case daOutOfSyncEvent:
    case daCriteriaChangedEvent:
    case daOrderByFieldsChangedEvent:
      CheckLinks();
      SetOutOfSync(true);
      break;
    default:
      break;
  }
}

void TdaQueryDataView::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  // Read before the inherited call, which may already clear the master when it is the one being
  // removed; the comparison below would then miss it.
  TdaDataView* master = MasterDataView();
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove && aCommunicator) {
    auto listed = std::find(autoSearchFields_.begin(), autoSearchFields_.end(), aCommunicator);
    if (listed != autoSearchFields_.end()) AutoSearchFieldRemoved(*listed);
  }
  if (!aCommunicator || aCommunicator != master) return;
  if (aOperation == ppopRemove) {
    if (sql_) {
      FlagScope quiet(syncing_);
      // The query holds its own pointer to the master's query, which must not outlast the master
      // view.
      sql_->SetMasterSQL(nullptr);
    }
    if (!destroying_) SetOutOfSync(true);
  } else if (aOperation == ppopUserNameChange) {
    // Keeps the stored name current, since it is what gets saved and what the master is found by
    // on loading.
    masterDataViewUserName_ = master->UserName();
  }
}

void TdaQueryDataView::DoBeforeGenerateSQL(TdaSQL* aSQL) {
  if (OnBeforeGenerateSQL) OnBeforeGenerateSQL(this, aSQL);
}

void TdaQueryDataView::DoAfterGenerateSQL(TdaSQL* aSQL) {
  if (OnAfterGenerateSQL) OnAfterGenerateSQL(this, aSQL);
}
