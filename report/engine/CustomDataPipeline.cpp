// Fields, master field links and the merge join that positions a detail on its master.
#include "report/engine/CustomDataPipeline.h"

#include <algorithm>

#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/engine/Field.h"
#include "report/engine/LinkRangeIndex.h"
#include "report/engine/MasterFieldLink.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ReportUtils.h"

TppCustomDataPipeline::TppCustomDataPipeline(TComponent* AOwner) : TppDataPipeline(AOwner) {
  SetOrderedChildren(true);
}

TppCustomDataPipeline::~TppCustomDataPipeline() {
  // Destruction is announced before any link goes, so MarkFieldsStale and CreateFields, which test
  // for it, do nothing meanwhile.
  Destroying();
  while (!links_.empty()) {
    TppMasterFieldLink* link = links_.back();
    delete link;  // leaves the list through RemoveChild
    // A link still at the back after its delete is popped here, so each pass shortens the list and
    // the loop ends.
    if (!links_.empty() && links_.back() == link) links_.pop_back();
  }
}

// ---- the tree ---------------------------------------------------------------------------

void TppCustomDataPipeline::AdoptOwner(TppRelative* aChild) {
  TComponent* target = GetChildOwner() ? GetChildOwner() : Owner();
  if (aChild->Owner() != target) aChild->ChangeOwner(target);
}

// Links go to links_ and every other child to the inherited list, so field counts and indexes
// leave the links out. As in InsertChild and RemoveChild, a change of links_ is followed by
// ResetLinks, and DataChanged runs for either kind. A null child is ignored.
void TppCustomDataPipeline::AddChild(TppRelative* aChild) {
  if (!aChild) return;
  AdoptOwner(aChild);
  if (auto* link = dynamic_cast<TppMasterFieldLink*>(aChild)) {
    links_.push_back(link);
    ResetLinks();
  } else {
    inherited::AddChild(aChild);
  }
  DataChanged();
}

void TppCustomDataPipeline::InsertChild(int index, TppRelative* aChild) {
  if (!aChild) return;
  AdoptOwner(aChild);
  if (auto* link = dynamic_cast<TppMasterFieldLink*>(aChild)) {
    // An index outside the list is pulled to its nearest end: with two links, 9 becomes 2 and
    // appends, and -1 becomes 0.
    index = std::clamp(index, 0, GetLinkCount());
    links_.insert(links_.begin() + index, link);
    ResetLinks();
  } else {
    inherited::InsertChild(index, aChild);
  }
  DataChanged();
}

// Returns the position the child had in its own list, links_ or the inherited children, and -1 for
// a link that is not in links_.
int TppCustomDataPipeline::RemoveChild(TppRelative* aChild) {
  // Cleared before the field leaves, so currentField_ does not outlive its place among the
  // children.
  if (aChild == currentField_) currentField_ = nullptr;
  int index = -1;
  if (auto* link = dynamic_cast<TppMasterFieldLink*>(aChild)) {
    auto found = std::find(links_.begin(), links_.end(), link);
    if (found != links_.end()) {
      index = static_cast<int>(found - links_.begin());
      links_.erase(found);
      ResetLinks();
    }
  } else {
    index = inherited::RemoveChild(aChild);
  }
  DataChanged();
  return index;
}

void TppCustomDataPipeline::GetSubChildren(const TGetChildProc& Proc, TComponent* Root) {
  (void)Root;
  // Walks a copy, so a Proc that adds or removes links does not invalidate the iteration.
  const std::vector<TppMasterFieldLink*> links = links_;
  for (TppMasterFieldLink* link : links) Proc(link);
}

void TppCustomDataPipeline::Loaded() {
  inherited::Loaded();
  // Fields read from the stream stay, even when they could be built from the data.
  if (autoCreateFields_ && GetChildCount() > 0) fieldsStale_ = false;
}

void TppCustomDataPipeline::PropertyChanged() {
  inherited::PropertyChanged();
  if (TObject* designer = DesignerLink())
    if (auto* refresh = dynamic_cast<TppCommunicator*>(designer)) refresh->PropertyChanged();
}

// ---- fields -----------------------------------------------------------------------------

void TppCustomDataPipeline::MarkFieldsStale() {
  // Ignored while loading, so a streamed AutoCreateFields value does not cause the streamed fields
  // to be thrown away and rebuilt.
  if (Loading() || IsDestroying()) return;
  fieldsStale_ = true;
}

void TppCustomDataPipeline::SetAutoCreateFields(bool value) {
  if (value == autoCreateFields_) return;
  autoCreateFields_ = value;
  MarkFieldsStale();
  // Turning the switch on replaces the present fields at once, or at the next field access if the
  // data yields no names yet. Turning it off keeps them, because CreateFields then returns early.
  if (value) CreateFields();
}

// Like the other field lookups, this builds stale fields first, so asking for a count can free and
// recreate the children. Field pointers taken earlier do not survive such a rebuild.
Integer TppCustomDataPipeline::GetFieldCount() {
  CreateFields();
  return GetChildCount();
}

TppField* TppCustomDataPipeline::GetField(Integer index) {
  CreateFields();
  return dynamic_cast<TppField*>(GetChildAt(index));
}

// Clears the list before filling it and skips children that are not fields. A null list gives
// false, the same answer as no fields.
bool TppCustomDataPipeline::ListFieldTexts(TStrings* list, TppFieldText text) {
  if (!list) return false;
  CreateFields();
  list->Clear();
  for (int i = 0; i < GetChildCount(); ++i)
    if (auto* field = dynamic_cast<TppField*>(GetChildAt(i))) list->Add((field->*text)());
  return list->Count() > 0;
}

bool TppCustomDataPipeline::GetFieldNames(TStrings* list) { return ListFieldTexts(list, &TppField::FieldName); }

bool TppCustomDataPipeline::GetFieldAliases(TStrings* list) { return ListFieldTexts(list, &TppField::FieldAlias); }

Integer TppCustomDataPipeline::IndexOfField(TppField* field) {
  CreateFields();
  return IndexOfChild(field);
}

// With duplicate texts the first child in order wins. While CreateFields is running, the nested
// call returns at once and the search sees only the fields made so far.
TppField* TppCustomDataPipeline::FindFieldByText(const String& wanted, TppFieldText text) {
  CreateFields();
  for (int i = 0; i < GetChildCount(); ++i) {
    auto* field = dynamic_cast<TppField*>(GetChildAt(i));
    if (field && AnsiSameText((field->*text)(), wanted)) return field;
  }
  return nullptr;
}

TppField* TppCustomDataPipeline::GetFieldForName(const String& name) { return FindFieldByText(name, &TppField::FieldName); }

TppField* TppCustomDataPipeline::GetFieldForAlias(const String& alias) {
  return FindFieldByText(alias, &TppField::FieldAlias);
}

Integer TppCustomDataPipeline::IndexOfFieldNameInFields(const String& name) {
  TppField* field = GetFieldForName(name);
  return field ? IndexOfChild(field) : -1;
}

String TppCustomDataPipeline::GetFieldAlias(const String& name) {
  // An inactive pipeline that builds its own fields answers with the name itself, which avoids
  // triggering a build. An unknown name also comes back unchanged, whereas GetFieldName gives an
  // empty string for an unknown alias.
  if (!GetActive() && autoCreateFields_) return name;
  TppField* field = GetFieldForName(name);
  return field ? field->FieldAlias() : name;
}

String TppCustomDataPipeline::GetFieldName(const String& alias) {
  TppField* field = GetFieldForAlias(alias);
  return field ? field->FieldName() : String();
}

// An unknown name clears the current field instead of keeping the last one. The four getters below
// go through here, so each of them also moves the current field.
bool TppCustomDataPipeline::SetCurrentField(const String& name) {
  currentField_ = GetFieldForName(name);
  return currentField_ != nullptr;
}

TAlignment TppCustomDataPipeline::GetFieldAlignment(const String& name) {
  return SetCurrentField(name) ? currentField_->Alignment() : taLeftJustify;
}

TppDataType TppCustomDataPipeline::GetFieldDataType(const String& name) {
  return SetCurrentField(name) ? currentField_->DataType() : dtNotKnown;
}

Integer TppCustomDataPipeline::GetFieldDisplayWidth(const String& name) {
  return SetCurrentField(name) ? currentField_->DisplayWidth() : 0;
}

Integer TppCustomDataPipeline::GetFieldSize(const String& name) {
  return SetCurrentField(name) ? currentField_->FieldLength() : 0;
}

void TppCustomDataPipeline::AddField(TppField* field) {
  if (field) field->SetParent(this);
}

void TppCustomDataPipeline::InsertField(Integer index, TppField* field) {
  if (!field) return;
  field->SetParent(this);
  field->MoveToPosition(index);
}

// Only detaches the field and does not delete it. The index is taken first because it is lost once
// the parent is gone; a field that is not a child gives -1 and stays as it is.
Integer TppCustomDataPipeline::RemoveField(TppField* field) {
  const Integer index = IndexOfChild(field);
  if (index >= 0) field->SetParent(nullptr);
  return index;
}

// Leaves the fields stale, so the next field access builds them again while AutoCreateFields is
// on.
void TppCustomDataPipeline::FreeFields() {
  currentField_ = nullptr;
  FreeChildren();
  fieldsStale_ = true;
}

void TppCustomDataPipeline::GetUniqueName(TComponent* aChild, String& aName) {
  // A pipeline that owns its fields names them within itself, without its own name in front.
  const bool ownsChildren = GetChildOwner() == this;
  TComponent* container = ownsChildren || !Owner() ? static_cast<TComponent*>(this) : Owner();
  const String base = (ownsChildren ? String() : Name()) + ppGetDefaultNameBase(aChild);
  // Tries 1, 2, 3 and so on until a name is free or already belongs to aChild. For a pipeline
  // named Orders whose owner holds OrdersppField1 and OrdersppField2, a new field becomes
  // OrdersppField3.
  for (Integer n = 1;; ++n) {
    aName = base + IntToStr(n);
    TComponent* found = container->FindComponent(aName);
    if (!found || found == aChild) return;
  }
}

TppField* TppCustomDataPipeline::NewField() { return new TppField(GetChildOwner()); }

Integer TppCustomDataPipeline::DefineField(const String& name, TppDataType dataType, Integer size) {
  // Checked before the field is made, so a refused type leaves no half-defined child behind.
  if (!IsDataTypeSupported(dataType)) throw EInvalidPropertyError("DataType not supported by " + ClassName());
  TppField* field = NewField();
  field->SetParent(this);
  String componentName;
  GetUniqueName(field, componentName);
  field->SetName(componentName);
  field->SetFieldName(name);
  field->SetDataType(dataType);
  field->SetFieldLength(size);
  field->SetDisplayWidth(size);
  field->SetAlignment(dataType == dtInteger || dataType == dtDouble || dataType == dtLongint ? taRightJustify
                                                                                            : taLeftJustify);
  return IndexOfChild(field);
}

// Replaces all fields with one per name that GetFieldNames reports. Descendants override that
// method and the type, size and width getters to answer from their data; the versions here read
// the existing fields, which have just been freed.
void TppCustomDataPipeline::CreateFields() {
  if (creatingFields_ || !autoCreateFields_ || !fieldsStale_ || Loading() || IsDestroying()) return;
  // Stops recursion: the getters called below start with CreateFields themselves and must return
  // at once during the build.
  creatingFields_ = true;
  try {
    FreeFields();
    TStringList names;
    GetFieldNames(&names);
    for (int i = 0; i < names.Count(); ++i) {
      const String& name = names[i];
      TppField* field = NewField();
      field->SetParent(this);
      String componentName;
      GetUniqueName(field, componentName);
      field->SetName(componentName);
      field->SetFieldName(name);
      field->SetFieldLength(GetFieldSize(name));
      field->SetDisplayWidth(GetFieldDisplayWidth(name));
      const TppDataType dataType = GetFieldDataType(name);
      field->SetDataType(dataType);  // refuses what the pipeline does not support
      if (dataType == dtInteger || dataType == dtDouble || dataType == dtLongint) field->SetAlignment(taRightJustify);
      field->SetFieldAlias(name);
      // Memo, BLOB, graphic and unknown types are neither searchable nor sortable.
      const bool plain = dataType != dtBLOB && dataType != dtMemo && dataType != dtGraphic && dataType != dtNotKnown;
      field->SetSearchable(plain);
      field->SetSortable(plain);
    }
    // With no names the fields stay stale, so a later access tries again. An exception leaves them
    // stale too, and the next build frees the partial set.
    if (names.Count() > 0) fieldsStale_ = false;
  } catch (...) {
    creatingFields_ = false;
    throw;
  }
  creatingFields_ = false;
  if (!fieldsStale_) DataChanged();
}

// ---- links ------------------------------------------------------------------------------

TppMasterFieldLink* TppCustomDataPipeline::GetLink(Integer index) const {
  if (index < 0 || index >= GetLinkCount()) return nullptr;
  return links_[static_cast<std::size_t>(index)];
}

bool TppCustomDataPipeline::IsDetail() const { return MasterDataPipeline() && !links_.empty(); }

void TppCustomDataPipeline::FreeMasterFieldLinks() {
  if (Loading()) return;
  while (!links_.empty()) {
    TppMasterFieldLink* link = links_.back();
    delete link;
    if (!links_.empty() && links_.back() == link) links_.pop_back();
  }
  ResetLinks();
}

void TppCustomDataPipeline::ReadKeyValues(TppDataPipeline* pipeline, const std::vector<TppMasterFieldLink*>& links,
                                          bool master, std::vector<Variant>& values) {
  // The values must be readable while the state says NoRecords: empty it meanwhile.
  const TppDataPipelineState saved = pipeline->State();
  pipeline->RemoveStateFlags(ppdaAllStates);
  // Runs on the normal and the exception path, so the caller's flags come back exactly as saved.
  auto restore = [pipeline, saved] {
    pipeline->RemoveStateFlags(ppdaAllStates);
    pipeline->AddStateFlags(saved);
  };
  try {
    values.resize(links.size());
    for (std::size_t i = 0; i < links.size(); ++i)
      values[i] = pipeline->GetFieldValue(master ? links[i]->MasterFieldName() : links[i]->DetailFieldName());
  } catch (...) {
    restore();
    throw;
  }
  restore();
}

// Returns 0 both for a match and when nothing can be compared, such as without a master or with
// either side inactive. Callers that need a true match must also check the master's ppdaNoRecords
// flag.
Integer TppCustomDataPipeline::CompareToMaster() {
  TppDataPipeline* master = MasterDataPipeline();
  if (!master || !GetActive() || !master->GetActive() || !keyValuesPrepared_ || master->RecordIndex() == -1)
    return 0;
  bool read = false;
  // Each side is read again only when its record index has changed, or at index 0, which is never
  // taken from the stored values. If the detail steps from 4 to 5 under the same master record 2,
  // only the detail key is read.
  if (RecordIndex() != detailKeyReadIndex_ || RecordIndex() == 0) {
    detailKeyReadIndex_ = RecordIndex();
    ReadKeyValues(this, links_, false, detailKeyValues_);
    read = true;
  }
  if (master->RecordIndex() != masterKeyReadIndex_ || master->RecordIndex() == 0) {
    masterKeyReadIndex_ = master->RecordIndex();
    ReadKeyValues(master, links_, true, masterKeyValues_);
    read = true;
  }
  if (read) lastComparison_ = CompareKeyValues();
  return lastComparison_;
}

namespace {

// A pair of different string types fails this test and is compared as plain variants, without the
// link's case and collation settings.
bool ppBothStrings(const Variant& a, const Variant& b) {
  return (a.VarType() == varString && b.VarType() == varString) ||
         (a.VarType() == varOleStr && b.VarType() == varOleStr);
}

int ppLinkSign(int value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

int ppCompareLinkStrings(const TppMasterFieldLink& link, const String& d, const String& m) {
  if (link.IsCaseSensitive()) return ppLinkSign(link.CollationType() == ctANSI ? AnsiCompareStr(d, m) : CompareStr(d, m));
  return ppLinkSign(link.CollationType() == ctANSI ? AnsiCompareText(d, m) : CompareText(d, m));
}

}  // namespace

// The first link whose values differ decides, and null sorts before any value. Detail 7 against
// master 10 gives -1, so the detail must move forward; with a descending link the sign flips to 1,
// because 7 then lies after 10.
Integer TppCustomDataPipeline::CompareKeyValues() {
  TppDataPipeline* master = MasterDataPipeline();
  if (!master || !GetActive() || !master->GetActive()) return 0;
  const std::size_t count = std::min({links_.size(), detailKeyValues_.size(), masterKeyValues_.size()});
  for (std::size_t i = 0; i < count; ++i) {
    const Variant& d = detailKeyValues_[i];
    const Variant& m = masterKeyValues_[i];
    int result;
    if (d.IsNull() && m.IsNull()) result = 0;
    else if (d.IsNull()) result = -1;
    else if (m.IsNull()) result = 1;
    else if (ppBothStrings(d, m)) result = ppCompareLinkStrings(*links_[i], d.AsString(), m.AsString());
    else result = d == m ? 0 : (d > m ? 1 : -1);
    if (result != 0) return links_[i]->DetailSortOrder() == soDescending ? -result : result;
  }
  return 0;
}

void TppCustomDataPipeline::JumpTo(Integer recordIndex, bool forward) {
  const Integer distance = recordIndex - RecordIndex();
  if (distance != 0) {
    MoveCursor(distance);
    return;
  }
  // Already there, but a move that ran off the far end of the data may have left that end's
  // flag set: the range would then look over before its first record is read. Step off and
  // back, which clears the flag.
  const Integer before = RecordIndex();
  if (forward && CursorEOF()) {
    MoveCursor(-1);
    // If the step off did not change the index, there is no other record to return from and the
    // second move is left out.
    if (RecordIndex() != before) MoveCursor(1);
  } else if (!forward && CursorBOF()) {
    MoveCursor(1);
    if (RecordIndex() != before) MoveCursor(-1);
  }
}

// Puts the cursor on the first record with the master's key, from the cached range or by walking
// from where it stands. Needs a master and records ordered on the link fields. Detail keys 1, 1,
// 2, 2, 3 with the cursor on index 3 and master key 2: it walks back to index 1, steps forward to
// 2 and stores 2 as the first index.
void TppCustomDataPipeline::GotoFirstDetail() {
  if (!detailReady_) return;
  // Off during the search, so a nested call returns at once; on again before the position event
  // fires.
  detailReady_ = false;
  TppDataPipeline* master = MasterDataPipeline();
  const Integer masterIndex = master->RecordIndex();
  if (!(master->State() & ppdaNoRecords)) {
    Integer first = -1;
    if (linkRangeIndex_ && linkRangeIndex_->FirstIndex(masterIndex, first) && first >= 0) {
      JumpTo(first, true);
    } else if (!(linkRangeIndex_ && linkRangeIndex_->HasNoDetails(masterIndex))) {
      if (CompareToMaster() < 0) {
        while (!CursorEOF() && CompareToMaster() < 0) MoveCursor(1);
      } else {
        while (!CursorBOF() && CompareToMaster() >= 0) MoveCursor(-1);
        if (CompareToMaster() < 0) MoveCursor(1);
        // Without a match the cursor rests before the gap: for keys 1 and 3 and master 2 it ends
        // on 1, ready to walk forward for a later key.
        if (CompareToMaster() > 0) MoveCursor(-1);
      }
      if (linkRangeIndex_) {
        if (CompareToMaster() == 0) linkRangeIndex_->SetFirst(masterIndex, RecordIndex());
        else linkRangeIndex_->MarkNoDetails(masterIndex);
      }
    }
  }
  // The master's flag is tested as well, because CompareToMaster may answer 0 without a real
  // match.
  noDetailMatch_ = CompareToMaster() != 0 || (master->State() & ppdaNoRecords);
  if (noDetailMatch_) UpdateState();
  detailReady_ = true;
  DoOnRecordPositionChange();
}

// Mirror of GotoFirstDetail: walks past the range and steps back onto its last record. With keys
// 1, 1, 2, 2, 3 and master key 2, it overshoots to index 4 and returns to 3. A miss is not
// recorded in the range index, and the position event fires only on a match.
void TppCustomDataPipeline::GotoLastDetail() {
  detailReady_ = false;
  TppDataPipeline* master = MasterDataPipeline();
  const Integer masterIndex = master->RecordIndex();
  if (!(master->State() & ppdaNoRecords)) {
    Integer last = -1;
    if (linkRangeIndex_ && linkRangeIndex_->LastIndex(masterIndex, last) && last >= 0) {
      JumpTo(last, false);
    } else if (!(linkRangeIndex_ && linkRangeIndex_->HasNoDetails(masterIndex))) {
      if (CompareToMaster() > 0) {
        while (!CursorBOF() && CompareToMaster() > 0) MoveCursor(-1);
      } else {
        while (!CursorEOF() && CompareToMaster() <= 0) MoveCursor(1);
        if (CompareToMaster() > 0) MoveCursor(-1);
        if (CompareToMaster() < 0) MoveCursor(1);
      }
      if (linkRangeIndex_ && CompareToMaster() == 0) linkRangeIndex_->SetLast(masterIndex, RecordIndex());
    }
  }
  const bool matched = CompareToMaster() == 0 && !(master->State() & ppdaNoRecords);
  noDetailMatch_ = !matched;
  if (noDetailMatch_) UpdateState();
  detailReady_ = true;
  if (matched) DoOnRecordPositionChange();
}

// Moves record by record, since each step may leave the range, and stops early at either end. Zero
// does nothing.
void TppCustomDataPipeline::MoveDetailBy(Integer n) {
  TppDataPipeline* master = MasterDataPipeline();
  const Integer masterIndex = master ? master->RecordIndex() : -1;
  const Integer steps = n < 0 ? -n : n;
  for (Integer step = 0; step < steps; ++step) {
    if (n > 0) {
      if (GetEOF()) break;
      MoveCursor(1);
      // The range end itself, not a count that ran out, marks where the range stops.
      Integer known = -1;
      if (linkRangeIndex_ && DetailAtRangeEnd() && !linkRangeIndex_->LastIndex(masterIndex, known))
        linkRangeIndex_->SetLast(masterIndex, CursorEOF() ? RecordIndex() : RecordIndex() - 1);
    } else {
      if (GetBOF()) break;
      MoveCursor(-1);
      Integer known = -1;
      if (linkRangeIndex_ && DetailAtRangeStart() && !linkRangeIndex_->FirstIndex(masterIndex, known))
        linkRangeIndex_->SetFirst(masterIndex, CursorBOF() ? RecordIndex() : RecordIndex() + 1);
    }
  }
}

void TppCustomDataPipeline::DoOnMasterRecordPositionChange() {
  inherited::DoOnMasterRecordPositionChange();
  if (!GetActive()) return;
  if (IsDetail()) {
    // The previous master record's flags and missing match are cleared before First looks for the
    // new range. A pipeline with a master but no links keeps its cursor and only updates its
    // state.
    RemoveStateFlags(ppdaAllStates);
    noDetailMatch_ = false;
    First();
  } else if (MasterDataPipeline()) {
    UpdateState();
  }
}
