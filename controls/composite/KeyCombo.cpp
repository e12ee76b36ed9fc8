/*
 * Fills a combo box with the orders a linked dataset can be sorted in, and turns a picked entry
 * back into an index or field setting on that dataset. Notices from the key link lead to
 * RefreshIndexList, which hands over to the field list or the index list; a user's pick travels
 * the other way, through Change. An index is found again by comparing texts, so both directions
 * build them with KeyComboLabel. Flags keep the directions apart, so that a refresh is not taken
 * for a pick, nor a pick for an outside change.
 */
#include "controls/composite/KeyCombo.h"

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBGridCore.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/KeySearch.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/TableDataSet.h"
#include "controls/foundation/TextHelpers.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/data/IndexDefs.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Screen.h"

namespace {

void KeyComboWarn(const char* Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

String KeyComboStringProp(TDataSet* DataSet, const char* Name) {
  return IsPublishedProp(DataSet, Name) ? GetStrProp(DataSet, Name) : String();
}

void KeyComboSetStringProp(TDataSet* DataSet, const char* Name, const String& Value) {
  if (IsPublishedProp(DataSet, Name)) SetStrProp(DataSet, Name, Value);
}

TIndexDefs* KeyComboIndexDefs(TDataSet* DataSet) {
  if (auto* table = dynamic_cast<TTable*>(DataSet)) return table->IndexDefs();
  return dynamic_cast<TIndexDefs*>(GetObjectPropByName(DataSet, "IndexDefs"));
}

// A detail table keeps its order from its master; the class's own link counts where the
// property is not published.
TDataSource* KeyComboMasterSource(TDataSet* DataSet) {
  if (auto* table = dynamic_cast<TTable*>(DataSet)) return table->MasterSource();
  return GetMasterSourceProp(DataSet);
}

// Index fields are joined with semicolons: "City;Name" gives "City". Without a semicolon find
// returns npos and the whole text comes back, so an empty list gives an empty name.
String FirstIndexField(const String& Fields) { return Fields.substr(0, Fields.find(';')); }

String KeyComboLabel(TField* Field) { return ReplaceChar(Field->DisplayLabel(), '~', ' '); }

// Whether a field may be offered: in the grid's Selected lines, or without a grid visible.
bool KeyComboOffers(TField* Field, TStrings* GridSelected) {
  Integer at = 0;
  return GridSelected ? FindFieldInSelected(GridSelected, Field->FieldName(), at) : Field->Visible();
}

// Raises a flag for one block and lowers it on every way out, early returns included. The
// destructor writes false and not the earlier value, so two scopes on the same flag must not be
// nested.
struct KeyComboFlagScope {
  explicit KeyComboFlagScope(bool& Flag) : flag(Flag) { flag = true; }
  ~KeyComboFlagScope() { flag = false; }
  KeyComboFlagScope(const KeyComboFlagScope&) = delete;
  KeyComboFlagScope& operator=(const KeyComboFlagScope&) = delete;
  bool& flag;
};

}  // namespace

void TwwKeyDataLink::ActiveChanged() { combo_->DataLinkActiveChanged(Active()); }
void TwwKeyDataLink::DataSetChanged() { combo_->DataSetChanged(); }

TwwKeyCombo::TwwKeyCombo(TComponent* AOwner)
    : TwwDBCustomComboBox(AOwner), keyLink_(std::make_unique<TwwKeyDataLink>(this)) {
  SetStyle(csDropDownList);
}

TwwKeyCombo::~TwwKeyCombo() {
  keyLink_->SetDataSource(nullptr);
  keyLink_.reset();
}

TDataSource* TwwKeyCombo::DataSource() const { return keyLink_->DataSource(); }

TDataSet* TwwKeyCombo::LinkedDataSet() const {
  TDataSource* source = keyLink_ ? keyLink_->DataSource() : nullptr;
  return source ? source->DataSet() : nullptr;
}

bool TwwKeyCombo::UsesFieldList(TDataSet* DataSet) {
  return InheritsFromClassName(DataSet, "TClientDataSet") ||
         (GetCursorLocationProp(DataSet) == 1 && InheritsFromClassName(DataSet, "TADOTable"));
}

// A null source, or one that has no dataset yet, passes unchecked. If a dataset without index
// definitions turns up behind it later, RefreshIndexList finds none and leaves the list alone.
void TwwKeyCombo::SetDataSource(TDataSource* Value) {
  if (Value && Value->DataSet()) {
    TDataSet* dataSet = Value->DataSet();
    if (!InheritsFromClassName(dataSet, "TTable") && !UsesFieldList(dataSet) && !IsPublishedProp(dataSet, "IndexDefs")) {
      KeyComboWarn(KeyComboWarnings::NoIndexInformation);
      return;
    }
  }
  {
    // Linking activates the link; the list is filled once, below, not also on that notice.
    KeyComboFlagScope linking(linking_);
    keyLink_->SetDataSource(Value);
  }
  if (Value) Value->FreeNotification(this);
  if (keyLink_->Active()) RefreshIndexList(nullptr);
}

void TwwKeyCombo::SetShowAllIndexes(bool Value) {
  showAllIndexes_ = Value;
  if (DataSource()) RefreshIndexList(nullptr);
}

String TwwKeyCombo::GetPrimaryKeyDisplayName() const { return primaryKeyName_.empty() ? "PrimaryKey" : primaryKeyName_; }

void TwwKeyCombo::SelectItem(Integer Index) {
  KeyComboFlagScope selecting(selecting_);
  SetItemIndex(Index);
}

// The field-list test comes before the master test, so a dataset that sorts in memory is listed
// even when it has a master, while an indexed detail dataset leaves the list as it stands.
void TwwKeyCombo::RefreshIndexList(TwwCustomDBGrid* Grid) {
  TDataSet* dataSet = LinkedDataSet();
  if (!dataSet) return;
  TStrings* gridSelected = Grid ? Grid->Selected() : nullptr;
  TIndexDefs* defs = nullptr;
  if (auto* table = dynamic_cast<TTable*>(dataSet)) {
    if (TwwTableUsesQuery(dataSet)) {
      KeyComboWarn(KeyComboWarnings::TableUsingQuery);
      return;
    }
    defs = table->IndexDefs();
  } else if (UsesFieldList(dataSet)) {
    FillFieldList(dataSet, gridSelected);
    return;
  } else {
    defs = KeyComboIndexDefs(dataSet);
    if (!defs) return;
  }
  if (KeyComboMasterSource(dataSet)) return;
  FillIndexList(dataSet, defs, gridSelected);
}

// During a quiet refresh the entries stay and only the selection is worked out again.
// ShowAllIndexes brings in fields that the grid or Visible would leave out, but binary, calculated
// and lookup fields stay out either way.
void TwwKeyCombo::FillFieldList(TDataSet* DataSet, TStrings* GridSelected) {
  if (!refreshing_) {
    Items()->Clear();
    for (Integer i = 0; i < DataSet->FieldCount(); ++i) {
      TField* field = DataSet->Fields()->Fields(i);
      if (!IsNonBinaryFieldType(field->DataType()) || IsCalcOrLookupField(field)) continue;
      if (KeyComboOffers(field, GridSelected) || showAllIndexes_) Items()->Add(KeyComboLabel(field));
    }
  }
  // Only the leading field can be shown: with IndexFieldNames at "City;Name" the entry for City is
  // selected. If nothing matches, IndexOf gives -1 and the selection is cleared.
  String current = FirstIndexField(KeyComboStringProp(DataSet, "IndexFieldNames"));
  // The entries read "~" as a blank, so the current field's label must too to be found.
  if (TField* field = DataSet->FindField(current)) current = KeyComboLabel(field);
  SelectItem(Items()->IndexOf(current));
}

bool TwwKeyCombo::HasStaleItems(TDataSet* DataSet) {
  for (Integer i = 0; i < Items()->Count(); ++i) {
    String name;
    FieldNameFromDisplayLabel(DataSet, Items()->Strings(i), name);
    if (name.empty()) return true;
  }
  return false;
}

void TwwKeyCombo::FillIndexList(TDataSet* DataSet, TIndexDefs* Defs, TStrings* GridSelected) {
  // A stale entry turns the quiet refresh into a full one. The flag has to drop here, because the
  // loop below adds entries only while it is false; left set, the cleared list would stay empty.
  if (!refreshing_ || HasStaleItems(DataSet)) {
    refreshing_ = false;
    Items()->Clear();
    currentText_.clear();
    Defs->Update();
    if (showAllIndexes_)
      for (int i = 0; i < Defs->Count(); ++i)
        Items()->Add(Defs->Items(i)->Name().empty() ? GetPrimaryKeyDisplayName() : Defs->Items(i)->Name());
  }
  if (showAllIndexes_) {
    String name = KeyComboStringProp(DataSet, "IndexName");
    if (name.empty()) name = GetPrimaryKeyDisplayName();
    SelectItem(Items()->IndexOf(name));
    return;
  }
  const String fieldNames = KeyComboStringProp(DataSet, "IndexFieldNames");
  const String indexName = KeyComboStringProp(DataSet, "IndexName");
  bool currentDescending = false;
  for (int i = 0; i < Defs->Count(); ++i) {
    TIndexDef* def = Defs->Items(i);
    TField* field = DataSet->FindField(FirstIndexField(def->Fields()));
    if (!field || !KeyComboOffers(field, GridSelected)) continue;
    const String text = KeyComboLabel(field);
    if (text.empty()) continue;
    const bool descending = def->Options().Contains(ixDescending);
    // A non-empty IndexFieldNames decides alone and must match the index's whole field list.
    // Otherwise names are compared, so an empty IndexName marks the unnamed primary index as
    // current.
    const bool current = !fieldNames.empty() ? SameText(fieldNames, def->Fields()) : SameText(def->Name(), indexName);
    if (current) {
      currentText_ = text;
      currentDescending = descending;
    }
    // Ascending indexes on "City" and "City;Name" share the single entry City, while a descending
    // one on City adds "City - Desc".
    const String entry = descending ? text + " - Desc" : text;
    if (Items()->IndexOf(entry) < 0 && !refreshing_) Items()->Add(entry);
  }
  const String wanted = currentDescending ? currentText_ + " - Desc" : currentText_;
  Integer position = -1;
  for (Integer i = 0; i < Items()->Count(); ++i)
    if (SameText(Items()->Strings(i), wanted)) position = i;
  if (position != ItemIndex()) SelectItem(position);
}

void TwwKeyCombo::RefreshListQuiet() {
  KeyComboFlagScope refreshing(refreshing_);
  RefreshIndexList(nullptr);
}

void TwwKeyCombo::DataLinkActiveChanged(bool Active) {
  if (Active && !linking_) RefreshIndexList(nullptr);
}

// Skipped while a field order chosen here is being written, since that write can raise this same
// notice, and outside browse state, so edits and inserts do not cause a refresh.
void TwwKeyCombo::DataSetChanged() {
  if (!indexChanging_ && HandleAllocated() && DataSource() && DataSource()->State() == dsBrowse) RefreshListQuiet();
}

// Selections made by code, or with no open dataset, go straight to the base class. Otherwise the
// dataset is switched first, so whatever the inherited call triggers sees the new order; the
// warning paths return without that call.
void TwwKeyCombo::Change() {
  TDataSet* dataSet = LinkedDataSet();
  if (selecting_ || !dataSet || !dataSet->Active()) {
    inherited::Change();
    return;
  }
  auto* table = dynamic_cast<TTable*>(dataSet);
  if (table && TwwTableUsesQuery(dataSet)) {
    KeyComboWarn(KeyComboWarnings::TableUsingQuery);
    return;
  }
  if (UsesFieldList(dataSet)) {
    if (!Text().empty()) {
      KeyComboFlagScope changing(indexChanging_);
      String name;
      FieldNameFromDisplayLabel(dataSet, Text(), name);
      KeyComboSetStringProp(dataSet, "IndexFieldNames", name);
    }
    inherited::Change();
    return;
  }
  TIndexDefs* defs = KeyComboIndexDefs(dataSet);
  if (!table && (!defs || !IsPublishedProp(dataSet, "IndexDefs"))) {
    KeyComboWarn(KeyComboWarnings::VirtualDataSet);
    return;
  }
  ApplyIndexChoice(dataSet, defs);
  inherited::Change();
}

// Works back from the chosen text to an index. In name mode the primary key's display name becomes
// an empty IndexName, which is how the unnamed index is addressed.
void TwwKeyCombo::ApplyIndexChoice(TDataSet* DataSet, TIndexDefs* Defs) {
  const String text = Text();
  if (showAllIndexes_) {
    KeyComboSetStringProp(DataSet, "IndexName", text == GetPrimaryKeyDisplayName() ? String() : text);
    return;
  }
  Defs->Update();
  auto matches = [&](TIndexDef* def) {
    TField* field = DataSet->FindField(FirstIndexField(def->Fields()));
    if (!field) return false;
    const String label = KeyComboLabel(field);
    return text == (def->Options().Contains(ixDescending) ? label + " - Desc" : label);
  };
  TIndexDef* chosen = nullptr;
  // Among indexes that begin with the same field, a case-insensitive one wins.
  for (int i = 0; i < Defs->Count() && !chosen; ++i)
    if (Defs->Items(i)->Options().Contains(ixCaseInsensitive) && matches(Defs->Items(i))) chosen = Defs->Items(i);
  // Takes the first match of any kind, and is skipped once the pass above has found one. The text
  // "City" with a plain index listed ahead of a case-insensitive one therefore still ends on the
  // latter.
  for (int i = 0; i < Defs->Count() && !chosen; ++i)
    if (matches(Defs->Items(i))) chosen = Defs->Items(i);
  if (chosen) {
    if (auto* table = dynamic_cast<TTable*>(DataSet)) SwitchTableIndex(table, chosen);
    else KeyComboSetStringProp(DataSet, "IndexName", chosen->Name());
  }
  // Selects by the text saved at the start, since switching the index may bring a refresh that
  // moves the selection.
  SelectItem(Items()->IndexOf(text));
}

void TwwKeyCombo::DropDown() {
  SetShowMatchText(true);
  inherited::DropDown();
}

void TwwKeyCombo::CloseUp(bool Accept) {
  inherited::CloseUp(Accept);
  SetShowMatchText(false);
  // A drop-down list has no text to edit, so its caret is hidden once the match text is switched
  // off.
  if (Style() == csDropDownList && HandleAllocated()) HideCaret(Handle());
}

void TwwKeyCombo::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation == opRemove && keyLink_ && AComponent == static_cast<TComponent*>(keyLink_->DataSource()))
    SetDataSource(nullptr);
}

void TwwKeyCombo::Publish(TPublisher<TwwKeyCombo>& p) {
  using T = TwwKeyCombo;
  PublishComboButtonProperties(p, cbsDownArrow);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("DropDownCount", &T::DropDownCount, &T::SetDropDownCount);
  p.Property("Frame", &T::Frame, &T::SetFrame);
  p.Property("ItemHeight", &T::ItemHeight, &T::SetItemHeight);
  p.Property("PrimaryKeyName", &T::PrimaryKeyName, &T::SetPrimaryKeyName);
  // The declared default has to agree with the member's initial value, because a property equal to
  // its default is left out when a form is stored.
  p.Property("ShowAllIndexes", &T::ShowAllIndexes, &T::SetShowAllIndexes).Default(false);
  p.Property("Sorted", &T::Sorted, &T::SetSorted);
  p.Property("Style", &T::Style, &T::SetStyle);
  p.Property("OnDrawItem", &T::OnDrawItem);
  p.Property("OnDropDown", &T::OnDropDown);
  p.Property("OnMeasureItem", &T::OnMeasureItem);
}
