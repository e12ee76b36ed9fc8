// The query model: filing and streaming its children, copying, references to the session, the
// dictionary and the master query, the dialect rules asked of the session, and the criteria.
#include "report/dataaccess/SQL.h"

#include <algorithm>
#include <cassert>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Filer.h"
#include "platform/components/Reader.h"
#include "platform/gui/GuiTypeInfo.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/dataaccess/DataDictionary.h"
#include "report/dataaccess/MagicSQL.h"
#include "report/dataaccess/Dialect.h"
#include "report/dataaccess/MetaData.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A select item's alias when the meta data gives no limit for a table.
constexpr Integer kUnknownMaxFieldAliasLength = 25;

bool IsOneOf(TdaCriteriaOperatorType op, std::initializer_list<TdaCriteriaOperatorType> ops) {
  return std::find(ops.begin(), ops.end(), op) != ops.end();
}

}  // namespace

// Hears that a referenced object goes and tells the query.
class TdaSQL::TReferenceLink : public TppCommunicator {
 public:
  // The link has no owner of its own: the query holds it through a unique pointer, so the link
  // goes with the query.
  explicit TReferenceLink(TdaSQL* aSQL) : TppCommunicator(nullptr), sql_(aSQL) {}
  // The base class hears the news first, then a removal is passed on to the query. Other
  // operations of a referenced object are not forwarded.
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override {
    TppCommunicator::Notify(aCommunicator, aOperation);
    if (aOperation == ppopRemove) sql_->ReferenceRemoved(aCommunicator);
  }

 private:
  // A plain pointer back to the query that holds this link; the link does not free it.
  TdaSQL* sql_;
};

// Session, dictionary and master each get a listener of their own, so MoveReference can drop one
// registration without touching the other two. The link broker is made without a query and told of
// this one in the body.
TdaSQL::TdaSQL(TComponent* AOwner)
    : TppRelative(AOwner),
      sqlText_(std::make_unique<TStringList>()),
      sessionLink_(std::make_unique<TReferenceLink>(this)),
      dictionaryLink_(std::make_unique<TReferenceLink>(this)),
      masterLink_(std::make_unique<TReferenceLink>(this)),
      linkBroker_(std::make_unique<TdaLinkBroker>(nullptr)) {
  linkBroker_->SetSQL(this);
}

// The order matters. Destroying() comes first, so InternalState is true and the steps after it
// neither mark the query modified nor call OnModified. The children are freed here, while this
// class's lists and its RemoveChild still exist; left to the base destructor, they would leave
// through the base class's version. Clearing the three references last takes the listeners off
// objects that may outlive the query.
TdaSQL::~TdaSQL() {
  Destroying();
  delete magicSQL_;
  magicSQL_ = nullptr;
  ClearAll();
  SetSession(nullptr);
  SetDataDictionary(nullptr);
  SetMasterSQL(nullptr);
}

void TdaSQL::Publish(TPublisher<TdaSQL>& p) {
  p.Property("ChildType", &TppRelative::ChildType, &TppRelative::SetChildType).Default(0);
  p.Property("CollationType", &TdaSQL::collationType_, &TdaSQL::SetCollationType).Default(ctANSI);
  p.Property("DatabaseName", &TdaSQL::databaseName_, &TdaSQL::SetDatabaseName);
  p.Property("DatabaseType", &TdaSQL::databaseType_, &TdaSQL::SetDatabaseType).Default(dtOther);
  p.Property("DataPipelineName", &TdaSQL::dataPipelineName_, &TdaSQL::SetDataPipelineName);
  p.Property("Distinct", &TdaSQL::distinct_, &TdaSQL::SetDistinct).Default(false);
  p.Property("EditSQLAsText", &TdaSQL::editSQLAsText_, &TdaSQL::SetEditSQLAsText).Default(false);
  p.Property("IsCaseSensitive", &TdaSQL::isCaseSensitive_, &TdaSQL::SetIsCaseSensitive).Default(false);
  p.Property("GroupByFieldsSynced", &TdaSQL::groupByFieldsSynced_, &TdaSQL::SetGroupByFieldsSynced)
      .Default(false);
  p.Property("LinkColor", &TdaSQL::linkColor_, &TdaSQL::SetLinkColor).Type(TypeInfoColor());
  // Storing the query asks the getter, which works the limit out from the selected tables if
  // nobody has asked before.
  p.Property("MaxSQLFieldAliasLength", [](TdaSQL& s) { return s.GetMaxSQLFieldAliasLength(); },
             &TdaSQL::SetMaxSQLFieldAliasLength);
  p.Property("SkipWhenNoRecords", &TdaSQL::skipWhenNoRecords_, &TdaSQL::SetSkipWhenNoRecords).Default(true);
  p.Property("SQLText", [](TdaSQL& s) { return static_cast<TStrings*>(s.SQLText()); }, &TdaSQL::SetSQLText);
  p.Property("SQLType", &TdaSQL::sqlType_, &TdaSQL::SetSQLType).Default(sqBDELocal);
}

void TdaSQL::DefineProperties(TFiler* Filer) {
  inherited::DefineProperties(Filer);
  // Older versions stored a description; it is read and dropped.
  Filer->DefineProperty("Description", [](TReader& reader) { reader.ReadString(); }, nullptr, false);
}

// ---- state ------------------------------------------------------------------------------------

bool TdaSQL::InternalState() const {
  // Copying, streaming and freeing run the same setters as an edit does. This test lets
  // SetModified tell them apart.
  const auto state = ComponentState();
  return assigning_ || state.Contains(csReading) || state.Contains(csWriting) || state.Contains(csLoading) ||
         state.Contains(csDestroying);
}

// The single place that announces an edit. When it returns early, the stale mark on the text stays
// as it was too, so code that must mark the text stale in those states sets it itself, as ClearAll
// and InvalidateAll do.
void TdaSQL::SetModified() {
  if (InternalState()) return;
  modified_ = true;
  sqlTextStale_ = true;
  if (OnModified) OnModified(this);
}

// Drops what was derived from the model without calling it an edit: modified_ stays as it is and
// OnModified is not called.
void TdaSQL::InvalidateAll() {
  sqlTextStale_ = true;
  InvalidateLists(true, true);
}

// Reading a layout is no edit, so the query starts unmodified. Its lists and its text were put
// together from half-read children, if at all, and are made anew when next needed.
void TdaSQL::Loaded() {
  inherited::Loaded();
  modified_ = false;
  InvalidateAll();
}

void TdaSQL::SetCollationType(TppCollationType value) {
  collationType_ = value;
  SetModified();
}

void TdaSQL::SetDatabaseName(const String& value) {
  databaseName_ = value;
  // Done even while the query is being read or copied, when SetModified below does nothing: what
  // the lists offer depends on the database.
  InvalidateLists(true, true);
  SetModified();
}

void TdaSQL::SetDatabaseType(TppDatabaseType value) {
  databaseType_ = value;
  SetModified();
}

void TdaSQL::SetDataPipelineName(const String& value) {
  dataPipelineName_ = value;
  SetModified();
}

void TdaSQL::SetSkipWhenNoRecords(bool value) {
  skipWhenNoRecords_ = value;
  SetModified();  // the detail's pipeline takes it at its next rebuild
}

void TdaSQL::SetDistinct(bool value) {
  distinct_ = value;
  SetModified();
}

void TdaSQL::SetIsCaseSensitive(bool value) {
  isCaseSensitive_ = value;
  SetModified();
}

void TdaSQL::SetGroupByFieldsSynced(bool value) {
  groupByFieldsSynced_ = value;
  SetModified();
}

void TdaSQL::SetSQLType(TppSQLType value) {
  sqlType_ = value;
  SetModified();
}

// Switching the flag on keeps the text and frees the fields, tables, criteria and links behind it.
// Switching it off clears the flag and nothing else: no model is rebuilt from the text. While the
// query is being read the flag is merely stored, or ClearAll would free children that have just
// been read.
void TdaSQL::SetEditSQLAsText(bool value) {
  editSQLAsText_ = value;
  if (!value || IsStreamingState()) return;
  // The text becomes the query: the visual model behind it is dropped.
  TStringList lines;
  // ClearAll empties sqlText_ as well, so the lines are kept in a local list and put back after
  // it.
  lines.Assign(sqlText_.get());
  ClearAll();
  sqlText_->Assign(&lines);
  SetModified();
}

// Giving the query a text turns it into a text query. The lines are copied before anything is
// cleared, so a caller may pass the query's own list; null stands for an empty text.
void TdaSQL::SetSQLText(TStrings* aLines) {
  TStringList lines;
  if (aLines) lines.Assign(aLines);
  sqlText_->Assign(&lines);
  // A query being read takes the lines and no more: a stored visual query carries its text too,
  // and must keep its model and its flag.
  if (IsStreamingState()) return;
  editSQLAsText_ = true;
  ClearAll();
  sqlText_->Assign(&lines);
  BuildFieldsFromSQLText();
  SetModified();
  // Must follow SetModified, which has just marked the text stale. Here the text is the query
  // itself, so there is nothing to generate it from.
  sqlTextStale_ = false;
}

bool TdaSQL::IsStreamingState() const {
  const auto state = ComponentState();
  return state.Contains(csReading) || state.Contains(csLoading);
}

// Works the limit out once and keeps it; 0 means not known yet. With no table selected it answers
// 0 and keeps nothing, so the first call after a table is added still does the work. The largest
// limit among the tables wins: 10 and 30 give 30.
Integer TdaSQL::GetMaxSQLFieldAliasLength() {
  if (maxSQLFieldAliasLength_ != 0 || selectedTables_.empty()) return maxSQLFieldAliasLength_;
  Integer longest = 0;
  for (int i = 0; i < SelectedTableCount(); ++i) {
    Integer length = kUnknownMaxFieldAliasLength;
    if (session_)
      length = daGetMetaDataManager().GetMaxFieldAliasLength(session_, dataDictionary_, databaseName_,
                                                              SelectedTables(i)->FullName());
    // Meta data that answers 0 or less has no limit to give, so the table counts with 25. Tables
    // answering 10 and 0 thus give 25.
    if (length <= 0) length = kUnknownMaxFieldAliasLength;
    longest = std::max(longest, length);
  }
  maxSQLFieldAliasLength_ = longest;
  return maxSQLFieldAliasLength_;
}

// ---- references -------------------------------------------------------------------------------

void TdaSQL::MoveReference(TReferenceLink& aLink, TppCommunicator* aOld, TppCommunicator* aNew) {
  // The same object keeps the registration it has; adding it again or dropping it would upset the
  // removal notice the query relies on.
  if (aOld == aNew) return;
  if (aOld) aLink.RemoveNotify(aOld);
  if (aNew) aLink.AddNotify(aNew);
}

// Setting the session it already has still drops the lists and marks the query modified; just the
// registration is left alone. The dataset class follows the session and is null without one.
void TdaSQL::SetSession(TdaSession* aSession) {
  MoveReference(*sessionLink_, session_, aSession);
  session_ = aSession;
  dataSetClass_ = session_ ? session_->GetDataSetClass() : nullptr;
  InvalidateLists(true, true);
  SetModified();
}

void TdaSQL::SetDataDictionary(TppDataDictionary* aDataDictionary) {
  MoveReference(*dictionaryLink_, dataDictionary_, aDataDictionary);
  dataDictionary_ = aDataDictionary;
  InvalidateLists(true, true);
  SetModified();
}

void TdaSQL::SetMasterSQL(TdaSQL* aMasterSQL) {
  // Unlike the session and the dictionary, an unchanged master is no change at all: no lists are
  // dropped and no edit is reported.
  if (aMasterSQL == masterSQL_) return;
  // This catches the query itself. A ring through other queries is not looked for here; AddLink
  // and JoinByDictionary of the query view test HasMaster before they link.
  if (aMasterSQL == this) throw EDataError("TdaSQL.SetMasterSQL: a query cannot be its own master.");
  MoveReference(*masterLink_, masterSQL_, aMasterSQL);
  masterSQL_ = aMasterSQL;
  InvalidateLists(false);
  SetModified();
}

// A removal may reach the query directly or through one of its reference links. Both ways end in
// ReferenceRemoved, where a second notice finds the pointer already null and does nothing.
void TdaSQL::Notify(TppCommunicator* aCommunicator, Byte aOperation) {
  inherited::Notify(aCommunicator, aOperation);
  if (aOperation == ppopRemove) ReferenceRemoved(aCommunicator);
}

// Forgets a referenced object that is going, so no pointer to it is left behind. The checks are
// separate, not a chain. This is no edit, so modified_ is not set, and a lost master leaves the
// links in their list.
void TdaSQL::ReferenceRemoved(TppCommunicator* aCommunicator) {
  // Without this test a null argument would equal a reference that is not set and drop the lists
  // for nothing.
  if (!aCommunicator) return;
  if (aCommunicator == dataDictionary_) {
    dataDictionary_ = nullptr;
    InvalidateLists(true, true);
  }
  if (aCommunicator == session_) {
    session_ = nullptr;
    dataSetClass_ = nullptr;
    InvalidateLists(true, true);
  }
  if (aCommunicator == masterSQL_) masterSQL_ = nullptr;
}

// ---- filing -----------------------------------------------------------------------------------

// The base class looks in the owner's names; a query owned by a data view (or a rewriting owned
// by its query) would then give two of its own children one name.
void TdaSQL::GetUniqueName(TComponent* aChild, String& aName) {
  if (!aChild) return;
  // A name counts as taken when another component of this query has it. The child's own present
  // name does not, so naming a child again may give it the same name.
  aName = ppUniqueComponentNameSkipping(this, ppGetDefaultNameBase(aChild), aChild, [this, aChild](const String& name) {
    TComponent* found = FindComponent(name);
    return found && found != aChild;
  });
}

std::vector<TppRelative*>* TdaSQL::CollectionOf(TppRelative* aChild) {
  return const_cast<std::vector<TppRelative*>*>(static_cast<const TdaSQL*>(this)->CollectionOf(aChild));
}

const std::vector<TppRelative*>* TdaSQL::CollectionOf(const TppRelative* aChild) const {
  if (!aChild) return nullptr;
  // Type number and class must agree. A child whose number says select field but which is no field
  // gets no list here, and the callers hand it to the base class. A calculation is a field too, so
  // it can stand in the select, group or order list if its child type says so.
  const bool isField = dynamic_cast<const TdaField*>(aChild) != nullptr;
  switch (aChild->ChildType()) {
    case daSelectFieldChildType: return isField ? &selectFields_ : nullptr;
    case daGroupByChildType: return isField ? &groupByFields_ : nullptr;
    case daOrderByChildType: return isField ? &orderByFields_ : nullptr;
    case daTableChildType: return dynamic_cast<const TdaTable*>(aChild) ? &selectedTables_ : nullptr;
    case daCriteriaChildType: return dynamic_cast<const TdaCriteria*>(aChild) ? &criteria_ : nullptr;
    case daCalculationChildType: return dynamic_cast<const TdaCalculation*>(aChild) ? &calculations_ : nullptr;
    case daLinkChildType: return dynamic_cast<const TdaSQLLink*>(aChild) ? &links_ : nullptr;
    default: return nullptr;
  }
}

// Searches the lists by address and does not ask for the child's type or class. That still finds a
// child whose ChildType changed after it was filed, or whose destructor is already running. When
// the child is in none of them the index is -1 and the result null.
std::vector<TppRelative*>* TdaSQL::FindCollection(TppRelative* aChild, int& aIndex) {
  for (auto* list : {&selectFields_, &groupByFields_, &orderByFields_, &selectedTables_, &criteria_,
                     &calculations_, &links_}) {
    auto found = std::find(list->begin(), list->end(), aChild);
    if (found != list->end()) {
      aIndex = static_cast<int>(found - list->begin());
      return list;
    }
  }
  aIndex = -1;
  return nullptr;
}

// The child type picks the list, so it must be set before the child is added. A child without a
// list here goes to the base class.
void TdaSQL::AddChild(TppRelative* aChild) {
  std::vector<TppRelative*>* list = CollectionOf(aChild);
  if (!list) {
    inherited::AddChild(aChild);
    return;
  }
  list->push_back(aChild);
  InvalidateLists(list == &selectedTables_);
  SetModified();
}

void TdaSQL::InsertChild(int index, TppRelative* aChild) {
  std::vector<TppRelative*>* list = CollectionOf(aChild);
  if (!list) {
    inherited::InsertChild(index, aChild);
    return;
  }
  // An index outside the list goes to the nearest end: in a list of three, 9 becomes 3 and
  // appends, -2 becomes 0.
  index = std::clamp(index, 0, static_cast<int>(list->size()));
  list->insert(list->begin() + index, aChild);
  InvalidateLists(list == &selectedTables_);
  SetModified();
}

// The index counts within the child's own list, so a table and a criterion can both have index 0.
int TdaSQL::IndexOfChild(TppRelative* aChild) const {
  int index = -1;
  if (const_cast<TdaSQL*>(this)->FindCollection(aChild, index)) return index;
  return inherited::IndexOfChild(aChild);
}

int TdaSQL::RemoveChild(TppRelative* aChild) {
  int index = -1;
  std::vector<TppRelative*>* list = FindCollection(aChild, index);
  if (!list) return inherited::RemoveChild(aChild);
  list->erase(list->begin() + index);
  InvalidateLists(list == &selectedTables_);
  // ClearAll and FreeTables free whole lists and do the marking themselves. Going on from here
  // would delete the fields of each table in the middle of that.
  if (clearing_) return index;
  // A table that goes takes with it whatever reads it.
  auto* table = dynamic_cast<TdaTable*>(aChild);
  // Freeing a table deletes the fields, calculations and criteria that read it. A table merely
  // taken out of the list, without being freed, leaves them in place.
  if (table && list == &selectedTables_ && table->ComponentState().Contains(csDestroying)) RemoveTableItems(table);
  SetModified();
  // A query without tables does not count as modified. This must come after SetModified, which has
  // just set the flag and called OnModified.
  if (selectedTables_.empty()) modified_ = false;
  return index;
}

void TdaSQL::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  for (auto* list : {&calculations_, &criteria_, &selectFields_, &groupByFields_, &orderByFields_,
                     &selectedTables_, &links_}) {
    // Works on a copy of the list, so a callback that adds or takes out children does not disturb
    // the loop.
    const std::vector<TppRelative*> items = *list;
    for (TppRelative* item : items) Proc(item);
  }
}

// Moves a child within its list. Criteria levels are not recomputed here, so a caller moving a
// criterion runs UpdateCriteriaLevels afterwards, as InsertCriteria does.
void TdaSQL::MoveChild(TppRelative* aChild, int aFromIndex, int aToIndex) {
  std::vector<TppRelative*>* list = CollectionOf(aChild);
  if (!list) return;
  const int count = static_cast<int>(list->size());
  // The caller's index is a hint. If it does not point at the child, the real place is looked up,
  // and a child that is not in the list stays unmoved.
  if (aFromIndex < 0 || aFromIndex >= count || (*list)[static_cast<std::size_t>(aFromIndex)] != aChild) {
    int index = -1;
    if (FindCollection(aChild, index) != list) return;
    aFromIndex = index;
  }
  // The target is the place in the finished list, because the child is taken out before it is put
  // back. In A, B, C, moving A from 0 to 2 gives B, C, A.
  aToIndex = std::clamp(aToIndex, 0, count - 1);
  list->erase(list->begin() + aFromIndex);
  list->insert(list->begin() + aToIndex, aChild);
  SetModified();
}

void TdaSQL::FreeAll(std::vector<TppRelative*>& aList) {
  while (!aList.empty()) {
    TppRelative* child = aList.back();
    delete child;  // leaves the list through RemoveChild
    // A child that did not take itself out is dropped here; otherwise the loop would delete the
    // same pointer again.
    if (!aList.empty() && aList.back() == child) aList.pop_back();
  }
}

// Empties the query but keeps its settings and references. Whatever reads a table is freed before
// the tables, which go last. With clearing_ set, the children leave without reporting edits, so a
// caller that means this as an edit calls SetModified itself.
void TdaSQL::ClearAll() {
  clearing_ = true;
  sqlText_->Clear();
  FreeAll(links_);
  FreeAll(criteria_);
  FreeAll(orderByFields_);
  FreeAll(groupByFields_);
  FreeAll(calculations_);
  FreeAll(selectFields_);
  FreeAll(selectedTables_);
  groupByFieldsSynced_ = false;
  InvalidateLists(true, true);
  // The fields and tables offered for choosing describe the old model and are emptied at once, not
  // just marked for rebuilding.
  availableFieldList_.clear();
  availableFields_.clear();
  allTables_.clear();
  detailLinkKeys_.clear();
  clearing_ = false;
  sqlTextStale_ = true;
}

// Frees the tables and leaves the fields and criteria that read them. With clearing_ set,
// RemoveChild returns before RemoveTableItems, unlike when a single table is deleted. No edit is
// reported.
void TdaSQL::FreeTables() {
  clearing_ = true;
  FreeAll(selectedTables_);
  clearing_ = false;
  InvalidateAll();
}

void TdaSQL::FreeSelectFields() {
  FreeAll(selectFields_);
  // Needed after the loop: with no table selected, RemoveChild puts modified_ back to false for
  // each field that goes.
  SetModified();
}

void TdaSQL::FreeGroupByFields() {
  FreeAll(groupByFields_);
  // The flag is cleared directly, since its setter would report one more edit.
  groupByFieldsSynced_ = false;
  SetModified();
}

void TdaSQL::FreeOrderByFields() {
  FreeAll(orderByFields_);
  SetModified();
}

void TdaSQL::FreeCalculations() {
  FreeAll(calculations_);
  SetModified();
}

void TdaSQL::FreeCriteria() {
  FreeAll(criteria_);
  SetModified();
}

void TdaSQL::FreeLinks() {
  // The colours are cleared while the links still exist, because the broker is handed each link.
  // During a copy this is left out.
  if (!assigning_) ClearLinkColors();
  FreeAll(links_);
  InvalidateLists(false);
  SetModified();
}

// Called when a selected table is being freed. An item belongs to the table if its table alias in
// the SQL is the same, without regard to case; the table's name plays no part, so a table selected
// twice loses the items of one alias alone.
void TdaSQL::RemoveTableItems(const TdaTable* aTable) {
  const String alias = aTable->SQLAlias();
  auto reads = [&alias](const TdaField* field) { return field && SameText(field->TableSQLAlias(), alias); };
  for (auto* list : {&selectFields_, &groupByFields_, &orderByFields_, &calculations_}) {
    // Each delete takes the item out of the live list through RemoveChild, so the loop runs over a
    // copy.
    const std::vector<TppRelative*> items = *list;
    for (TppRelative* item : items)
      if (reads(static_cast<TdaField*>(item))) delete item;
  }
  // A criterion is judged by the field it holds. Entries without a field, such as parentheses and
  // OR, stay.
  const std::vector<TppRelative*> criteria = criteria_;
  for (TppRelative* item : criteria)
    if (reads(static_cast<TdaCriteria*>(item)->Field())) delete item;
  // Criteria may have gone from between parentheses, so the levels are counted afresh.
  UpdateCriteriaLevels();
}

// ---- copying ----------------------------------------------------------------------------------

void TdaSQL::Assign(TPersistent* Source) {
  // Replaces this query's whole content with a copy of the source's. The children become new
  // objects owned by this query, while session, dictionary and master are shared with the source.
  // OnModified is not copied.
  auto* source = dynamic_cast<TdaSQL*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  // Without this, ClearAll would empty the source before it is read.
  if (source == this) return;
  // From here SetModified does nothing, so the copy reports no edits and modified_ ends as the
  // source has it.
  assigning_ = true;
  try {
    ClearAll();
    KeepSelectedTablesAvailable = source->KeepSelectedTablesAvailable;
    databaseName_ = source->databaseName_;
    databaseType_ = source->databaseType_;
    collationType_ = source->collationType_;
    // References go through their setters, which register this query with the object; plain values
    // are written straight to their members.
    SetDataDictionary(source->dataDictionary_);
    dataPipelineName_ = source->dataPipelineName_;
    dataSetClass_ = source->dataSetClass_;
    distinct_ = source->distinct_;
    editSQLAsText_ = source->editSQLAsText_;
    FieldOrderMode = source->FieldOrderMode;
    groupByFieldsSynced_ = source->groupByFieldsSynced_;
    isCaseSensitive_ = source->isCaseSensitive_;
    WrapWidth = source->WrapWidth;
    modified_ = source->modified_;
    sqlText_->Assign(source->sqlText_.get());
    sqlType_ = source->sqlType_;
    SetSession(source->session_);
    // SetSession has just taken the class from the session. The source may hold another one, so it
    // is copied again.
    dataSetClass_ = source->dataSetClass_;
    // When the source is a detail of this very query, copying its master would make the query its
    // own master, which SetMasterSQL answers with an exception. The copy gets no master then.
    SetMasterSQL(source->masterSQL_ == this ? nullptr : source->masterSQL_);
    for (auto* list : {&source->calculations_, &source->criteria_, &source->selectFields_, &source->groupByFields_,
                       &source->orderByFields_, &source->selectedTables_, &source->links_}) {
      for (TppRelative* item : *list) {
        // The new child has the item's real class, so a calculation is copied as a calculation and
        // not as a plain field.
        auto* copy = static_cast<TppRelative*>(item->ClassType()->NewInstance(this));
        String name;
        GetUniqueName(copy, name);
        copy->SetName(name);
        // Set before the parent, because the type decides which list takes the child.
        copy->SetChildType(item->ChildType());
        copy->SetParent(this);
        copy->Assign(item);
      }
    }
  } catch (...) {
    // Left set, the flag would make the query ignore later edits. What was copied before the
    // exception stays.
    assigning_ = false;
    throw;
  }
  assigning_ = false;
  OnGetFromText = source->OnGetFromText;
  OnGetGroupByText = source->OnGetGroupByText;
  OnGetOrderByText = source->OnGetOrderByText;
  OnGetSelectText = source->OnGetSelectText;
  OnGetWhereText = source->OnGetWhereText;
}

// ---- lookups and questions --------------------------------------------------------------------

namespace {

// Searches the select fields first and the calculations after them, ignoring case. When both have
// a match the select field wins, and within a list the first one does.
template <class Key>
TdaField* FindIn(const std::vector<TppRelative*>& fields, const std::vector<TppRelative*>& calculations,
                 const String& aValue, Key key) {
  for (auto* list : {&fields, &calculations})
    for (TppRelative* item : *list)
      if (SameText(key(static_cast<TdaField*>(item)), aValue)) return static_cast<TdaField*>(item);
  return nullptr;
}

}  // namespace

TdaField* TdaSQL::FindFieldByAlias(const String& aAlias) const {
  return FindIn(selectFields_, calculations_, aAlias, [](TdaField* f) { return f->Alias(); });
}

TdaField* TdaSQL::FindFieldByName(const String& aFieldName) const {
  return FindIn(selectFields_, calculations_, aFieldName, [](TdaField* f) { return f->FieldName(); });
}

TdaField* TdaSQL::FindFieldBySQLFieldName(const String& aSQLFieldName) const {
  return FindIn(selectFields_, calculations_, aSQLFieldName, [](TdaField* f) { return f->SQLFieldName(); });
}

TdaCalculation* TdaSQL::FindCalculationBySQLFieldName(const String& aTableName, const String& aSQLFieldName) const {
  for (int i = 0; i < CalculationCount(); ++i) {
    TdaCalculation* calculation = Calculations(i);
    if (SameText(calculation->TableName(), aTableName) && SameText(calculation->SQLFieldName(), aSQLFieldName))
      return calculation;
  }
  return nullptr;
}

TdaTable* TdaSQL::FindTableBySQLAlias(const String& aSQLAlias) const {
  for (int i = 0; i < SelectedTableCount(); ++i)
    if (SameText(SelectedTables(i)->SQLAlias(), aSQLAlias)) return SelectedTables(i);
  return nullptr;
}

int TdaSQL::IndexOfSelectedTable(const String& aFullName) const {
  for (int i = 0; i < SelectedTableCount(); ++i)
    if (SameText(SelectedTables(i)->FullName(), aFullName)) return i;
  return -1;
}

bool TdaSQL::HasAggregates() const {
  for (int i = 0; i < CalculationCount(); ++i) {
    const TdaCalculation* calculation = Calculations(i);
    // The calculation types listed before dacaExpression count as aggregates by their order in the
    // enumeration, so a new type's place there decides how it is treated here.
    if (calculation->CalcType() < dacaExpression) return true;
    if (calculation->CalcType() != dacaExpression) continue;
    // A free expression is searched as text: "Sum(Qty) / 2" becomes "SUM(QTY) / 2" and counts as
    // an aggregate.
    const String upper = UpperCase(calculation->Expression());
    for (const char* function : {"SUM(", "AVG(", "MIN(", "MAX(", "COUNT("})
      if (upper.find(function) != String::npos) return true;
  }
  return false;
}

bool TdaSQL::MasterHasGroupBy() const {
  // A chain of masters never loops back: SetMasterSQL refuses the query itself, and the walk
  // stops after as many steps as there could be distinct queries.
  int steps = 0;
  // The walk starts at the master, so this query's own grouping does not count.
  for (const TdaSQL* master = masterSQL_; master && steps < 1000; master = master->masterSQL_, ++steps)
    if (master->HasGroupBy()) return true;
  return false;
}

bool TdaSQL::HasAutoSearchCriteria() const {
  for (int i = 0; i < CriteriaCount(); ++i)
    if (Criteria(i)->Field() && Criteria(i)->Field()->AutoSearch()) return true;
  return false;
}

bool TdaSQL::HasCalculatedOrderBy() const {
  for (int i = 0; i < OrderByFieldCount(); ++i)
    if (dynamic_cast<TdaCalculation*>(OrderByFields(i))) return true;
  return false;
}

bool TdaSQL::AllowsManualJoins() const {
  // Joins by hand are refused in one case: a dictionary that joins by itself and does not allow
  // them. Without a dictionary they are allowed.
  return !(dataDictionary_ && dataDictionary_->AutoJoin() && !dataDictionary_->AllowManualJoins());
}

bool TdaSQL::IsDetailField(const TdaField* aField) const {
  if (!aField || selectedTables_.empty()) return true;
  // The first selected table is the yardstick: a field of another table is a detail field. A null
  // field, or a query without tables, answered true above.
  return !SameText(aField->TableSQLAlias(), SelectedTables(0)->SQLAlias());
}

namespace {

// Compares place by place, so the same fields in another order differ: A, B is not B, A.
bool ListsDiffer(const std::vector<TppRelative*>& a, const std::vector<TppRelative*>& b) {
  if (a.size() != b.size()) return true;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (!static_cast<TdaChild*>(a[i])->IsEqual(static_cast<TdaChild*>(b[i]))) return true;
  return false;
}

}  // namespace

bool TdaSQL::SelectFieldsDiffer(const TdaSQL* aOther) const {
  if (!aOther) return true;
  return ListsDiffer(selectFields_, aOther->selectFields_) || ListsDiffer(calculations_, aOther->calculations_);
}

bool TdaSQL::CriteriaDiffer(const TdaSQL* aOther) const {
  // With no other query to compare with, the answer is that they differ, even if this query has no
  // criteria.
  if (!aOther) return true;
  if (criteria_.empty() && aOther->criteria_.empty()) return false;
  return ListsDiffer(criteria_, aOther->criteria_);
}

bool TdaSQL::OrderByFieldsDiffer(const TdaSQL* aOther) const {
  if (!aOther) return true;
  return ListsDiffer(orderByFields_, aOther->orderByFields_);
}

// ---- upgrading --------------------------------------------------------------------------------

void TdaSQL::ConvertFromVersion(Integer aVersion) {
  // A chain of masters that loops back is converted once.
  if (converting_) return;
  // Set for the whole conversion, so a ring of masters that comes back here through ReAlias
  // returns at once.
  converting_ = true;
  // Clears the flag however the function is left, also by an exception; otherwise the query could
  // not be converted again.
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{converting_};
  // Kept for ReAlias, which converts the master from the same version before it touches this
  // query's aliases.
  convertingVersion_ = aVersion;
  // InterBase queries get new aliases up to a later version than the others. One stored by 5100
  // gets them here and is passed over by the test at the end of the 5200 step, so they are not
  // renewed twice.
  if (aVersion < 6000 && databaseType_ == dtInterBase && !editSQLAsText_) ReAlias();
  if (aVersion < 5560 && masterSQL_ && masterSQL_->HasCalculatedOrderBy()) {
    ppShowMessageDialog(String(),
                        "Please check the data workspace. An invalid dataview link has been removed. \r\n"
                        "A dataview which is ordered on a calculated field cannot be linked as the master to "
                        "another dataview.",
                        mtWarning, TMsgDlgButtons{mbOK});
    // The links go while the master is still set, since clearing their colours works through the
    // link broker.
    FreeLinks();
    SetMasterSQL(nullptr);
  }
  if (aVersion < 5200 && !editSQLAsText_) {
    // The setting back to 0 makes the next call work the limit out again instead of returning the
    // stored one.
    maxSQLFieldAliasLength_ = 0;
    GetMaxSQLFieldAliasLength();
    linkBroker_->ConvertLinkFieldNames(aVersion);
    for (int i = 0; i < CriteriaCount(); ++i)
      if (TdaField* field = Criteria(i)->Field())
        if (Criteria(i)->LegacyShowAllValues()) field->SetShowAllValues(true);
    if (databaseType_ != dtInterBase) ReAlias();
  }
  // Asks the session for a type just when none is known; a type stored with the query is kept.
  if (aVersion < 5000 && session_ && databaseType_ == dtOther) {
    const TppDatabaseType type = session_->GetDatabaseType(databaseName_);
    if (type != databaseType_) {
      databaseType_ = type;
      // Set directly, so the change is kept without calling OnModified, and also in the states in
      // which SetModified does nothing.
      modified_ = true;
    }
  }
  // Lets ReAlias of a detail see that this master is done and need not be converted for it again.
  converted_ = true;
}

void TdaSQL::ReAlias() {
  // The master's aliases are settled first, so links to it name its new aliases.
  if (masterSQL_ && !masterSQL_->converted_) masterSQL_->ConvertFromVersion(convertingVersion_);
  // The tables come first, as the fields are then brought into line with the new table aliases.
  RebuildTableSQLAliases();
  UpdateFieldsForNewTableAliases();
}

// ---- dialect ----------------------------------------------------------------------------------

TdaReservedWordTest TdaSQL::ReservedWordTest() const {
  // An empty function, not one that answers false, tells the helpers that there is no session to
  // ask.
  if (!session_) return nullptr;
  // Holds a pointer to this query, so the function must not be kept longer than the query lives.
  return [this](const String& aWord) { return IsReservedWord(aWord); };
}

bool TdaSQL::IsReservedWord(const String& aWord) const {
  return session_ && session_->IsReservedWord(aWord, databaseType_);
}

// Without a session nothing is ruled out: this and OrdersByDataType answer yes, while
// IsReservedWord and IsSQLExpression answer no.
bool TdaSQL::TakesJoinType(TdaJoinType aJoinType) const {
  return !session_ || session_->TakesJoinType(aJoinType, databaseType_);
}

bool TdaSQL::OrdersByDataType(TppDataType aDataType) const {
  return !session_ || session_->OrdersByDataType(aDataType, databaseType_);
}

bool TdaSQL::IsSQLExpression(const String& aText) const {
  return session_ && session_->IsExpressionValue(aText, databaseType_);
}

void TdaSQL::QuoteIdentifier(String& aText) const { daQuoteIdentifier(aText, databaseType_, ReservedWordTest()); }

// Cleans the proposed name and fits it to the limit first, then makes it differ from the other
// names. The limit goes into the second step too, since making a name unique can lengthen it.
void TdaSQL::MakeSQLFieldAlias(TdaField* aField, String& aResult) {
  const Integer maxLength = GetMaxSQLFieldAliasLength();
  aResult = daCleanSQLFieldAlias(daSQLFieldAliasBase(aField), databaseType_, maxLength);
  MakeUniqueSQLFieldAlias(aResult, aField ? aField->SQLFieldName() : String(), maxLength);
}

void TdaSQL::MakeUniqueSQLFieldAlias(String& aAlias, const String& aCurrentName, Integer aMaxLength) const {
  // Select fields and calculations share one set of column names, so both lists are gathered.
  std::vector<String> names;
  for (auto* list : {&selectFields_, &calculations_})
    for (TppRelative* item : *list) names.push_back(static_cast<TdaField*>(item)->SQLFieldName());
  daMakeUniqueSQLFieldAlias(aAlias, aCurrentName, aMaxLength, std::move(names), ReservedWordTest());
}

String TdaSQL::MakeTableSQLAlias(const TdaTable* aTable) const {
  if (!aTable) return String();
  // The table's own alias is left out, or giving it an alias again would clash with itself. Tables
  // without an alias yet have nothing to clash with.
  std::vector<String> inUse;
  for (int i = 0; i < SelectedTableCount(); ++i)
    if (SelectedTables(i) != aTable && !SelectedTables(i)->SQLAlias().empty())
      inUse.push_back(SelectedTables(i)->SQLAlias());
  return daMakeTableSQLAlias(aTable->TableName(), databaseType_, ReservedWordTest(), inUse);
}

// This is the alias shown to the user, compared with the other tables' shown aliases;
// MakeTableSQLAlias makes the one written in the statement.
String TdaSQL::MakeUniqueTableAlias(const TdaTable* aTable) const {
  if (!aTable) return String();
  String alias;
  if (session_) daGetMetaDataManager().GetTableAlias(session_, dataDictionary_, databaseName_, aTable->FullName(), alias);
  // A table the meta data does not know is shown by its name.
  if (alias.empty()) alias = aTable->TableName();
  std::vector<String> inUse;
  for (int i = 0; i < SelectedTableCount(); ++i)
    if (SelectedTables(i) != aTable) inUse.push_back(SelectedTables(i)->TableAlias());
  return daMakeUniqueTableAlias(alias, inUse);
}

// Gathers what the formatting needs to know from the criterion and the session; the text itself is
// made by daFormatCriteriaValue. Without a criterion or a session the matching parts of the
// context keep their defaults.
void TdaSQL::FormatCriteriaValue(const TdaCriteria* aCriteria, const String& aValue, String& aResult) const {
  TdaCriteriaValueContext context;
  context.DatabaseType = databaseType_;
  context.SQLType = sqlType_;
  if (aCriteria) {
    if (aCriteria->Field()) context.DataType = aCriteria->Field()->DataType();
    context.CaseSensitive = aCriteria->CaseSensitive();
    context.ContainsFieldName = aCriteria->ContainsFieldName();
    context.ContainsSubSelect = aCriteria->ContainsSubSelect();
    context.LikeOperator = IsOneOf(aCriteria->Operator(), {dacoLike, dacoNotLike});
    context.BlankOperator = IsOneOf(aCriteria->Operator(), {dacoBlank, dacoNotBlank});
  }
  if (session_) {
    // For a literal value the test is not handed over, so text typed at print time is not taken
    // for an SQL expression. That is what SetLiteralValue depends on.
    if (!aCriteria || !aCriteria->LiteralValue())
      context.IsSQLExpression = [this](const String& aText) { return IsSQLExpression(aText); };
    context.SessionClassName = session_->ClassName();
    session_->GetSearchDateFormat(databaseType_, databaseName_, context.SearchDateFormat);
    session_->GetSearchTimeFormat(databaseType_, databaseName_, context.SearchTimeFormat);
  }
  aResult = daFormatCriteriaValue(aValue, context);
}

// ---- criteria ---------------------------------------------------------------------------------

bool TdaSQL::ValueContainsFieldName(const String& aText) {
  // Both sides are upper-cased and the name may stand anywhere in the text: with table alias T1
  // and field Qty, the value "t1.qty + 5" is found to contain "T1.QTY".
  const String upper = UpperCase(aText);
  auto mentions = [&upper](const TdaField* field) {
    // A field without table alias or name has no qualified name to find.
    if (!field || field->TableSQLAlias().empty() || field->FieldName().empty()) return false;
    return upper.find(UpperCase(field->TableSQLAlias() + "." + field->FieldName())) != String::npos;
  };
  // The fields already selected are tried first, as that needs no meta data.
  for (int i = 0; i < SelectFieldCount(); ++i)
    if (mentions(SelectFields(i))) return true;
  // The fields of the selected tables, whatever order the designer shows them in. A value being
  // typed is classified, never refused: a table the meta data cannot describe offers no fields.
  try {
    EnsureAvailableFields();
  } catch (const Exception&) {
    return false;
  }
  for (const auto& field : availableFields_)
    if (mentions(field.get())) return true;
  return false;
}

TdaCriteria* TdaSQL::AddCriteria(int aIndex) { return AddCriteria(AvailableCriteriaFields(aIndex)); }

// The criterion gets its own copy of the field and owns it, so later changes to the offered field
// do not reach it. It starts as "equal" with no value given here. A null field adds nothing and
// gives null, which callers test.
TdaCriteria* TdaSQL::AddCriteria(TdaField* aCriteriaField) {
  if (!aCriteriaField) return nullptr;
  auto* criteria = NewChild<TdaCriteria>(daCriteriaChildType);
  criteria->SetCriteriaType(dacrField);
  criteria->SetOperator(dacoEqual);
  TdaField* field = nullptr;
  // The copy must be of the same kind, or a calculation would lose its expression and be compared
  // as a plain column.
  if (dynamic_cast<TdaCalculation*>(aCriteriaField)) {
    field = new TdaCalculation(criteria);
    calcCriteriaAdded_ = true;
  } else {
    field = new TdaField(criteria);
  }
  field->SetChildType(aCriteriaField->ChildType());
  field->SetParent(criteria);
  field->Assign(aCriteriaField);
  UpdateCriteriaLevels();
  SetModified();
  return criteria;
}

// The new entry is made at the end of the list and then moved, so the place asked for is the one
// it has afterwards. With three entries, inserting at 1 makes it at 3 and moves it to 1.
TdaCriteria* TdaSQL::InsertCriteria(int aPosition, TdaCriteriaType aCriteriaType) {
  auto* criteria = NewChild<TdaCriteria>(daCriteriaChildType);
  criteria->SetCriteriaType(aCriteriaType);
  const int last = CriteriaCount() - 1;
  MoveChild(criteria, last, std::clamp(aPosition, 0, last));
  UpdateCriteriaLevels();
  return criteria;
}

bool TdaSQL::RemoveCriteria(int aIndex) {
  TdaCriteria* criteria = Criteria(aIndex);
  if (!criteria) return false;
  // A parenthesis goes only with its partner (UngroupCriteria).
  if (criteria->CriteriaType() == dacrBegin || criteria->CriteriaType() == dacrEnd) return false;
  // The criterion leaves its list through RemoveChild.
  delete criteria;
  UpdateCriteriaLevels();
  return true;
}

// Both halves of a pair get the same level, and what stands between them one more. For ( A ( B ) )
// the levels are 0, 1, 1, 2, 1, 0. UngroupCriteria finds a partner by this, so it must run after
// each change to the order or number of entries.
void TdaSQL::UpdateCriteriaLevels() {
  Integer depth = 0;
  for (int i = 0; i < CriteriaCount(); ++i) {
    TdaCriteria* criteria = Criteria(i);
    if (criteria->CriteriaType() == dacrBegin) {
      criteria->SetLevel(depth++);
    } else if (criteria->CriteriaType() == dacrEnd) {
      criteria->SetLevel(--depth);
    } else {
      criteria->SetLevel(depth);
    }
  }
}

int TdaSQL::CriteriaNesting() const {
  int depth = 0, deepest = 0;
  for (int i = 0; i < CriteriaCount(); ++i) {
    const TdaCriteriaType type = Criteria(i)->CriteriaType();
    if (type == dacrBegin) deepest = std::max(deepest, ++depth);
    else if (type == dacrEnd && depth > 0) --depth;
  }
  return deepest;
}

// Returns the message to show, or an empty string if there is no objection. An empty or
// out-of-range selection gives an empty string too, so that is no leave to group: GroupCriteria
// tests the range itself.
String TdaSQL::GroupingProblem(const std::vector<int>& aIndexes) const {
  if (aIndexes.empty()) return String();
  const auto [first, last] = std::minmax_element(aIndexes.begin(), aIndexes.end());
  if (*first < 0 || *last >= CriteriaCount()) return String();
  // The new pair adds one level to every group open over the selection or inside it.
  int depth = 0, deepest = 0;
  for (int i = 0; i < CriteriaCount(); ++i) {
    const TdaCriteriaType type = Criteria(i)->CriteriaType();
    // Entries in the selection count one level deeper, as if the new pair stood there. For ( A )
    // B, grouping the first three entries gives 2, grouping B alone gives 1.
    const int inside = i >= *first && i <= *last ? 1 : 0;
    if (type == dacrBegin) deepest = std::max(deepest, ++depth + inside);
    else if (type == dacrEnd && depth > 0) --depth;
    else deepest = std::max(deepest, depth + inside);
  }
  if (deepest <= daMaxCriteriaNesting) return String();
  return "Search conditions can be grouped at most " + IntToStr(daMaxCriteriaNesting) +
         " levels deep; this group would make " + IntToStr(deepest) + ".";
}

bool TdaSQL::GroupCriteria(const std::vector<int>& aIndexes) {
  if (aIndexes.empty() || !GroupingProblem(aIndexes).empty()) return false;
  // The pair runs from the lowest to the highest index, so selecting 1 and 3 encloses 2 as well.
  const auto [first, last] = std::minmax_element(aIndexes.begin(), aIndexes.end());
  if (*first < 0 || *last >= CriteriaCount()) return false;
  const int from = *first;
  const int to = *last;
  InsertCriteria(from, dacrBegin);
  // The opening parenthesis has pushed the selection on by one. For entries 1 to 3 it stands at 1,
  // the last entry is now at 4, and the closing one belongs at 5.
  InsertCriteria(to + 2, dacrEnd);
  // The pair encloses the selection: "(" before its first entry, ")" after its last.
  assert(Criteria(from)->CriteriaType() == dacrBegin && Criteria(to + 2)->CriteriaType() == dacrEnd);
  return true;
}

// Removes one pair and leaves what it enclosed. With several entries selected, the first
// parenthesis among them, in the order given, decides which pair goes.
bool TdaSQL::UngroupCriteria(const std::vector<int>& aIndexes) {
  if (aIndexes.empty()) return false;
  auto isParenthesis = [](const TdaCriteria* c) {
    return c && (c->CriteriaType() == dacrBegin || c->CriteriaType() == dacrEnd);
  };
  TdaCriteria* taken = nullptr;
  if (aIndexes.size() == 1) {
    // With one entry selected, the entry just before it will do as well, so choosing the first
    // condition in a group undoes that group.
    if (isParenthesis(Criteria(aIndexes[0]))) taken = Criteria(aIndexes[0]);
    else if (isParenthesis(Criteria(aIndexes[0] - 1))) taken = Criteria(aIndexes[0] - 1);
  }
  if (!taken)
    for (int index : aIndexes)
      if (isParenthesis(Criteria(index))) {
        taken = Criteria(index);
        break;
      }
  if (!taken) return false;
  const int at = IndexOfChild(taken);
  const bool forwards = taken->CriteriaType() == dacrBegin;
  TdaCriteria* partner = nullptr;
  // Searches forwards from "(" and backwards from ")". Pairs nested in between have higher levels
  // and are passed over.
  for (int i = forwards ? at + 1 : at - 1; i >= 0 && i < CriteriaCount(); i += forwards ? 1 : -1)
    if (isParenthesis(Criteria(i)) && Criteria(i)->Level() == taken->Level()) {
      partner = Criteria(i);
      break;
    }
  // Leaves before anything is deleted, so one half does not go without the other.
  if (!partner) return false;
  // Levels are kept current: the parenthesis met at the same level is the other half of the pair.
  assert(partner->CriteriaType() != taken->CriteriaType());
  delete taken;
  delete partner;
  UpdateCriteriaLevels();
  return true;
}

// Writes one entry of the WHERE text. False means the entry adds nothing and aText is left alone,
// so aLastType should be the type of the last entry that was written.
bool TdaSQL::BuildCriteriaText(TdaCriteria* aCriteria, TdaCriteriaType aLastType, String& aText) const {
  if (!aCriteria) return false;
  TdaField* field = aCriteria->Field();
  const TdaCriteriaOperatorType op = aCriteria->Operator();
  const bool blankOperator = op == dacoBlank || op == dacoNotBlank;
  // An autosearch criterion the user left empty asks for nothing.
  if (field && field->AutoSearch() && aCriteria->GetValue().empty() && !blankOperator) return false;
  // AND is put in just where two conditions meet. The entries A, (, B, OR, C, ) read: A AND (B OR
  // C), since nothing is added after "(" or OR.
  const bool afterCondition = aLastType == dacrField || aLastType == dacrEnd;
  switch (aCriteria->CriteriaType()) {
    case dacrOR:
      aText = " OR ";
      return true;
    case dacrNOT:
      aText = afterCondition ? " AND NOT " : " NOT ";
      return true;
    case dacrBegin:
      aText = afterCondition ? " AND (" : "(";
      return true;
    case dacrEnd:
      aText = ")";
      return true;
    case dacrField:
      break;
  }
  // With neither a field nor an expression there is no left side to compare.
  if (!field && aCriteria->Expression().empty()) return false;
  // The criterion's own expression goes before its field; a calculation gives its SQL and a plain
  // field its name.
  String left = aCriteria->Expression();
  if (left.empty()) {
    if (auto* calculation = dynamic_cast<TdaCalculation*>(field)) left = calculation->GetCalcSQL();
    else field->GetSQLName(left);
  }
  // Both sides are upper-cased, or a value in capitals never meets a column in mixed case.
  if (!aCriteria->CaseSensitive()) {
    const String upper = daUpperCaseFunction(databaseType_, sqlType_);
    if (!upper.empty()) left = upper + "(" + left + ")";
  }

  // A value the operator cannot take is written as it is; ValidateCriteria refuses it before
  // the statement runs, so a criterion still being typed never stops the text being read. A
  // value that makes no literal ("ten" or "1e999" for a number) shows as typed, in quotes.
  const String value = aCriteria->GetValue();
  auto format = [&](const String& part) {
    String literal;
    FormatCriteriaValue(aCriteria, part, literal);
    if (!literal.empty() || Trim(part).empty()) return literal;
    String quoted = Trim(part);
    // A quote inside the text is doubled: O'Neil becomes 'O''Neil'. The step of 2 passes over both
    // quotes; a smaller one would find the second and go on doubling it.
    for (std::size_t at = 0; (at = quoted.find('\'', at)) != String::npos; at += 2) quoted.insert(at, 1, '\'');
    return "'" + quoted + "'";
  };
  String valueText;
  if (IsOneOf(op, {dacoBetween, dacoNotBetween})) {
    TStringList parts;
    ppParseCommaList(value, parts);
    // Each bound is formatted by itself: "1,5" gives two literals joined by AND. With another
    // number of parts the value stays empty.
    if (parts.Count() == 2) valueText = format(parts[0]) + " AND " + format(parts[1]);
  } else if (IsOneOf(op, {dacoInList, dacoNotInList})) {
    TStringList parts;
    ppParseCommaList(value, parts);
    // Each part is made a literal of its own, so the commas between them are not quoted along with
    // the values.
    for (int i = 0; i < parts.Count(); ++i) valueText += (i > 0 ? "," : "") + format(parts[i]);
    valueText = "(" + valueText + ")";
  } else if (!blankOperator) {
    valueText = format(value);
  }
  // For the blank operators valueText is still empty, so nothing but the operator follows the left
  // side.
  aText = "( " + left + " " + daCriteriaOperatorSQL(op) + " " + valueText + " )";
  if (afterCondition) aText = " AND " + aText;
  return true;
}

String TdaSQL::OperatorDisplayText(const TdaCriteria* aCriteria) const {
  return aCriteria ? daCriteriaOperatorDisplayText(aCriteria->Operator()) : String();
}

String TdaSQL::CriteriaDisplayText(const TdaCriteria* aCriteria) const {
  if (!aCriteria) return String();
  switch (aCriteria->CriteriaType()) {
    case dacrOR: return ppLoadStr(803);
    case dacrNOT: return ppLoadStr(794);
    case dacrBegin: return ppLoadStr(731);
    case dacrEnd: return ppLoadStr(758);
    case dacrField: break;
  }
  const String field = aCriteria->Field() ? aCriteria->Field()->GetDisplayText() : aCriteria->Expression();
  // Shows the value as typed, not the literal written into the statement.
  return field + " " + OperatorDisplayText(aCriteria) + " " + const_cast<TdaCriteria*>(aCriteria)->GetValue();
}

// ---- master/detail links ----------------------------------------------------------------------

TdaSQLLink* TdaSQL::Links(int index) const {
  auto* link = static_cast<TdaSQLLink*>(At(links_, index));
  // The names are handed over on each access, so a link follows a query that was renamed. Without
  // a master the query's own name stands in for it.
  if (link) link->SetNames(Name(), masterSQL_ ? masterSQL_->Name() : Name());
  return link;
}

TdaSQLLink* TdaSQL::CreateLink(TdaField* aMasterField, TdaField* aDetailField) {
  linkBroker_->DetailSQL();
  TdaSQL* master = linkBroker_->MasterSQL();
  // Both fields are looked up before anything is created, so a field that cannot be linked raises
  // its exception with the model unchanged.
  const int masterIndex = master->IndexOfAvailableMasterLinkField(aMasterField);
  if (masterIndex < 0) throw EDataError("TdaSQL.CreateLink: unable to find available master link field");
  const int detailIndex = IndexOfAvailableDetailLinkField(aDetailField);
  if (detailIndex < 0) throw EDataError("TdaSQL.CreateLink: unable to find available detail link field");
  TdaField* masterCopy = master->CreateMasterLinkField(masterIndex);
  masterCopy->SetSQLFieldName(master->AvailableMasterLinkFields(masterIndex)->SQLFieldName());
  TdaField* detailEntry = AvailableDetailLinkFields(detailIndex);
  // Taken down before CreateDetailLinkField, which may change the list that the entry comes from.
  const String detailSQLFieldName = detailEntry->SQLFieldName();
  TdaField* detailCopy = CreateDetailLinkField(detailIndex);
  // From here the link, not the list of fields taken, keeps the detail field out of the list.
  RestoreAvailableDetailLinkField(detailCopy);
  detailCopy->SetSQLFieldName(detailSQLFieldName);
  auto* link = NewChild<TdaSQLLink>(daLinkChildType);
  for (TdaField* copy : {masterCopy, detailCopy}) {
    // The link becomes the owner of both copies, so they are freed with it. The owner changes
    // before the name is chosen, because the name must be unique within the link.
    copy->ChangeOwner(link);
    String name;
    link->GetUniqueName(copy, name);
    copy->SetName(name);
    copy->SetParent(link);
  }
  linkBroker_->SetLinkColor(link);
  InvalidateLists(false);
  return link;
}

void TdaSQL::RemoveLink(TdaSQLLink* aLink) {
  // The pointer is looked for in the list before it is used, so a link of another query is
  // ignored.
  if (!aLink || std::find(links_.begin(), links_.end(), aLink) == links_.end()) return;
  InvalidateLists(false);
  // Must come before the delete, as the broker works on the link.
  linkBroker_->ClearLinkColor(aLink);
  delete aLink;
}

// Drops the links that no longer fit and returns false if it dropped one. A query left without
// links lets go of its master, even when it had none to begin with and the result is true.
bool TdaSQL::ValidateLinks() {
  linkBroker_->DetailSQL();
  TdaSQL* master = linkBroker_->MasterSQL();
  bool valid = true;
  // The rewriting cannot order by a calculation of the master.
  if (master->HasCalculatedOrderBy()) {
    FreeLinks();
    valid = false;
  }
  auto hasField = [](TdaSQL* aSQL, const TdaField* aField) {
    // A link's fields are copies, so they are checked by field name against what each query now
    // selects or calculates.
    return aField && aSQL->FindFieldByName(aField->FieldName()) != nullptr;
  };
  // Runs backwards, since RemoveLink shortens the list behind the index.
  for (int i = LinkCount() - 1; i >= 0; --i) {
    TdaSQLLink* link = Links(i);
    if (hasField(master, link->MasterField()) && hasField(this, link->DetailField())) continue;
    RemoveLink(link);
    valid = false;
  }
  if (links_.empty()) SetMasterSQL(nullptr);
  return valid;
}

void TdaSQL::ClearLinkColors() {
  for (int i = 0; i < LinkCount(); ++i) linkBroker_->ClearLinkColor(Links(i));
}

void TdaSQL::SetLinkColors() {
  for (int i = 0; i < LinkCount(); ++i) linkBroker_->SetLinkColor(Links(i));
}

// ---- the dataset's text -----------------------------------------------------------------------

void TdaSQL::GetDataSetSQL(TStrings& aLines) {
  // A text query runs as it was typed; no rewriting is made for it and neither event is sent.
  if (editSQLAsText_) {
    aLines.Assign(SQLText());
    return;
  }
  // Made at the first request and kept until the query is freed, because the questions about its
  // fields and links below are answered from the last build.
  if (!magicSQL_) magicSQL_ = new TdaMagicSQL(this);
  // Sent before the build, so that listeners are told while the statement has yet to be made; its
  // partner follows once the text is ready.
  SendEventNotify(this, daBeforeGenerateSQLEvent, nullptr);
  magicSQL_->Build();
  SendEventNotify(this, daAfterGenerateSQLEvent, nullptr);
  aLines.Assign(magicSQL_->MagicText());
}

// Is 0 until GetDataSetSQL has first made the rewriting, so ask after it.
int TdaSQL::GetMagicFieldCount() const { return magicSQL_ ? magicSQL_->FieldCount() : 0; }

int TdaSQL::MagicLinkCount() const { return magicSQL_ ? magicSQL_->MagicLinkCount() : 0; }

bool TdaSQL::GetLinkFieldNames(int aIndex, String& aMasterFieldName, String& aDetailFieldName,
                               bool& aAscending) const {
  // Without a rewriting the three results are left as the caller set them.
  if (!magicSQL_) return false;
  return magicSQL_->GetLinkFieldNames(aIndex, aMasterFieldName, aDetailFieldName, aAscending);
}
