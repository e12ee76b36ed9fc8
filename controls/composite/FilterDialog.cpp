// The search component itself: settings, the link to its dataset, and the run that shows the
// form and applies the criteria. The SQL rewrite is in FilterSqlWhere.cpp, the field
// descriptions in FilterFieldDescriptions.cpp.
#include "controls/composite/FilterDialog.h"
#include "controls/composite/FilterRecordHost.h"

#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/SelectedLines.h"
#include "controls/foundation/TextHelpers.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/dbtables/BDEDataSet.h"
#include "platform/dbtables/Query.h"
#include "platform/dbtables/Table.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/StringList.h"

namespace {

// The static is built on first call, so a factory can be registered during static initialisation
// in any order. Until then it is empty, which Execute tests before calling it.
TwwFilterFormFactory& FormFactorySlot() {
  static TwwFilterFormFactory factory;
  return factory;
}

void WarnFilterDialog(const String& Text) { MessageDlg(Text, mtWarning, TMsgDlgButtons{mbOK}); }

// The screen cursor for the life of the scope; the one before comes back on every exit.
class FilterCursorScope {
 public:
  // Scopes can nest: the one in ApplyCriteria saves the hourglass already set by Execute and puts
  // that back, and the outer scope then restores the user's cursor.
  explicit FilterCursorScope(TCursor Cursor) : saved_(Screen->Cursor()) { Screen->SetCursor(Cursor); }
  ~FilterCursorScope() { Screen->SetCursor(saved_); }
  FilterCursorScope(const FilterCursorScope&) = delete;
  FilterCursorScope& operator=(const FilterCursorScope&) = delete;

 private:
  TCursor saved_;
};

}  // namespace

// The new factory replaces the earlier one. Passing an empty one leaves the dialog without a form,
// and Execute then throws.
void SetFilterFormFactory(TwwFilterFormFactory Factory) { FormFactorySlot() = std::move(Factory); }
const TwwFilterFormFactory& FilterFormFactory() { return FormFactorySlot(); }

String FilterDialogTexts::FieldNotFound(const String& Name) {
  return "TwwFilterDialog: Field not found (" + Name + ")";
}

String FilterDialogTexts::InvalidValue(const String& Name, const String& Value) {
  return "TwwFilterDialog: Invalid value for field " + Name + " (" + Value + ")";
}

String FilterDialogTexts::FieldNameNotFound(const String& Name) {
  return "Field Name not found in referenced tables. \r" + Name;
}

String FilterDialogTexts::UnableToExecuteFilter(const std::vector<String>& Lines) {
  String text = "Unable to Execute Filter:\r";
  // Each line is closed by a carriage return, the last one too: the lines a and b give the
  // heading, then "a\rb\r".
  for (const String& line : Lines) text += line + "\r";
  return text;
}

String FilterDialogTexts::UnableToExecuteSQL(const std::vector<String>& Lines) {
  String text = "Unable to Execute SQL:\r";
  for (const String& line : Lines) text += line + "\r";
  return text;
}

// ---- TwwFieldOperators ------------------------------------------------------------------------

void TwwFieldOperators::SetOperator(String& Operator, const String& Value) {
  String trimmed = Value;
  TrimWhiteSpace(trimmed);
  // Setting the value already held ends here, without repeating a warning about a clash that was
  // there before.
  if (trimmed == Operator) return;
  Operator = trimmed;
  // The new text is already stored, so a clash is reported but not refused. This lets two
  // operators be swapped one at a time. Case is ignored: "or" clashes with "OR".
  if (EqualIgnoreCase(orChar_, andChar_) || EqualIgnoreCase(orChar_, nullChar_) ||
      EqualIgnoreCase(andChar_, nullChar_))
    WarnFilterDialog(FilterDialogTexts::OperatorsNotUnique);
}

void TwwFieldOperators::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TwwFieldOperators*>(Source);
  if (!source) return TPersistent::Assign(Source);
  // The fields are copied directly and not through SetOperator, so a half-copied set cannot raise
  // the warning about equal operators.
  orChar_ = source->orChar_;
  andChar_ = source->andChar_;
  nullChar_ = source->nullChar_;
}

void TwwFieldOperators::Publish(TPublisher<TwwFieldOperators>& p) {
  p.Property("OrChar", &TwwFieldOperators::OrChar, &TwwFieldOperators::SetOrChar);
  p.Property("AndChar", &TwwFieldOperators::AndChar, &TwwFieldOperators::SetAndChar);
  p.Property("NullChar", &TwwFieldOperators::NullChar, &TwwFieldOperators::SetNullChar);
}

// ---- TwwFilterPropertyOptions -----------------------------------------------------------------

void TwwFilterPropertyOptions::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TwwFilterPropertyOptions*>(Source);
  if (!source) return TPersistent::Assign(Source);
  DatasetFilterType = source->DatasetFilterType;
  UseLikeOperator = source->UseLikeOperator;
  LikeWildcardChar = source->LikeWildcardChar;
  LikeSupportsUpperKeyword = source->LikeSupportsUpperKeyword;
  UseBracketsAroundFields = source->UseBracketsAroundFields;
}

void TwwFilterPropertyOptions::Publish(TPublisher<TwwFilterPropertyOptions>& p) {
  p.Property("DatasetFilterType", &TwwFilterPropertyOptions::DatasetFilterType).Default(fdUseOnFilter);
  p.Property("UseLikeOperator", &TwwFilterPropertyOptions::UseLikeOperator).Default(false);
  p.Property("LikeWildcardChar", &TwwFilterPropertyOptions::LikeWildcardChar);
  p.Property("LikeSupportsUpperKeyword", &TwwFilterPropertyOptions::LikeSupportsUpperKeyword).Default(false);
  p.Property("UseBracketsAroundFields", &TwwFilterPropertyOptions::UseBracketsAroundFields).Default(true);
}

// ---- The SQL tables ---------------------------------------------------------------------------

String TwwSQLTablesCollectionItem::DisplayName() const {
  // An alias takes precedence and carries the item's index: alias "c" on the item at index 1 reads
  // "1 - c". Without an alias the bare table name is shown.
  if (!TableAliasName.empty()) return std::to_string(Index()) + " - " + TableAliasName;
  if (!TableName.empty()) return TableName;
  return "<Unassigned>";
}

void TwwSQLTablesCollectionItem::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TwwSQLTablesCollectionItem*>(Source);
  if (!source) return TCollectionItem::Assign(Source);
  TableName = source->TableName;
  TableAliasName = source->TableAliasName;
}

void TwwSQLTablesCollectionItem::Publish(TPublisher<TwwSQLTablesCollectionItem>& p) {
  p.Property("TableName", &TwwSQLTablesCollectionItem::TableName);
  p.Property("TableAliasName", &TwwSQLTablesCollectionItem::TableAliasName);
}

TwwSQLTablesCollection::TwwSQLTablesCollection(TwwFilterDialog* Dialog)
    : TOwnedCollection(Dialog, TwwSQLTablesCollectionItem::StaticClass()) {}

void TwwFilterDataLink::ActiveChanged() {
  // Opening and closing both arrive here; the dialog tells them apart by the flag passed on.
  if (dialog_) dialog_->DataSetActiveChanged(Active());
}

// ---- TwwFilterDialog --------------------------------------------------------------------------

TwwFilterDialog::TwwFilterDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner),
      dataLink_(std::make_unique<TwwFilterDataLink>(this)),
      fieldOperators_(std::make_unique<TwwFieldOperators>()),
      filterPropertyOptions_(std::make_unique<TwwFilterPropertyOptions>()),
      selectedFields_(std::make_unique<TStringList>()),
      sqlTables_(std::make_unique<TwwSQLTablesCollection>(this)),
      originalSQL_(std::make_unique<TStringList>()),
      filterHost_(new TwwDummyForm(this)) {}

TwwFilterDialog::~TwwFilterDialog() {
  // The dataset keeps no handler of the host form, which goes with the dialog; the link goes
  // next, so that no notice of the dataset reaches a half-freed dialog.
  ForgetFilterHandler();
  dataLink_->SetDataSource(nullptr);
}

TDataSource* TwwFilterDialog::DataSource() const { return dataLink_->DataSource(); }

void TwwFilterDialog::SetDataSource(TDataSource* value) {
  // A TTable has no SQL to rewrite, so linking one forces local filtering, whatever method was set
  // before.
  if (value && dynamic_cast<TTable*>(value->DataSet())) filterMethod_ = fdByFilter;
  // This must run while the link still points to the old source, since DataSet() finds the dataset
  // through the link. Setting the same source again keeps the handler.
  if (value != dataLink_->DataSource()) ForgetFilterHandler();
  // The request for a free notice moves from the old source to the new one, so Notification can
  // drop the link when the linked source is destroyed.
  if (TDataSource* old = dataLink_->DataSource()) old->RemoveFreeNotification(this);
  dataLink_->SetDataSource(value);
  if (value) value->FreeNotification(this);
}

void TwwFilterDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  // The source is going away. Clearing the link keeps DataSet() from following a dangling pointer.
  if (Operation == opRemove && AComponent == dataLink_->DataSource()) dataLink_->SetDataSource(nullptr);
}

TDataSet* TwwFilterDialog::DataSet() const {
  // The result is null without a source and also when the source has no dataset, so callers must
  // test it.
  return dataLink_->DataSource() ? dataLink_->DataSource()->DataSet() : nullptr;
}

TDataSet* TwwFilterDialog::GetPrimaryDataSet() { return DataSet(); }

String TwwFilterDialog::GetSQLPropertyName() { return sqlPropertyName_.empty() ? String("SQL") : sqlPropertyName_; }

// The property is looked up by name at run time, so a dataset that is no TQuery still counts as
// SQL-based if it publishes the property named by GetSQLPropertyName.
bool TwwFilterDialog::HasSQLProperty(TDataSet* Data) { return Data && GetPropInfo(Data, GetSQLPropertyName()); }

void TwwFilterDialog::SetFilterMethod(TwwFilterMethod value) {
  TDataSet* data = DataSet();
  // Without a dataset there is nothing to judge the method by, so any is accepted; linking a
  // TTable later corrects it in SetDataSource.
  if (!data || dynamic_cast<TQuery*>(data) || HasSQLProperty(data)) {
    filterMethod_ = value;
    return;
  }
  // A dataset without SQL can only be filtered locally. The method falls back to that, and the
  // user is warned only if something else was asked for.
  filterMethod_ = fdByFilter;
  if (value != fdByFilter) WarnFilterDialog(FilterDialogTexts::InvalidFilterMethod);
}

TStrings* TwwFilterDialog::SelectedFields() const { return selectedFields_.get(); }
// The lines are copied into the dialog's own list, so the caller keeps ownership of the list
// passed in.
void TwwFilterDialog::SetSelectedFields(TStrings* value) { selectedFields_->Assign(value); }
void TwwFilterDialog::SetSQLTables(TwwSQLTablesCollection* value) { sqlTables_->Assign(value); }
TStrings* TwwFilterDialog::OriginalSQL() const { return originalSQL_.get(); }

void TwwFilterDialog::SetDlgHeight(Integer value) {
  // Heights up to 267 are ignored without notice and the former height stays: 200 changes nothing,
  // 300 is taken.
  if (value > 267) dlgHeight_ = value;
}

void TwwFilterDialog::DoInitDialog(TwwFilterDlg* Form) {
  if (OnInitDialog) OnInitDialog(Form);
}

void TwwFilterDialog::DoSelectField(const String& FieldName, String& PictureMask, TStrings* ComboList) {
  // With no handler attached, the mask and the list stay as the caller prepared them. The same
  // holds for the flags in DoAcceptFilterRecord.
  if (OnSelectField) OnSelectField(this, FieldName, PictureMask, ComboList);
}

void TwwFilterDialog::DoInitTempDataSet(TDataSet* OrigDataSet, TDataSet* TempDataSet) {
  if (OnInitTempDataSet) OnInitTempDataSet(this, OrigDataSet, TempDataSet);
}

void TwwFilterDialog::DoAcceptFilterRecord(TDataSet* Data, bool& Accept, bool& DefaultFiltering) {
  if (OnAcceptFilterRecord) OnAcceptFilterRecord(this, Data, Accept, DefaultFiltering);
}

void TwwFilterDialog::DataSetActiveChanged(bool Active) {
  // Only a close from outside clears the criteria. Closes made through RunAsOwnClose are passed
  // over, as the dialog still needs the criteria when it reopens the data.
  if (Active || closingItself_ || !onFilterPropertyOptions_.Contains(fdClearWhenCloseDataSet)) return;
  TDataSet* data = DataSet();
  // The filter is switched off before ClearCriteria, because this test needs to see whether
  // criteria were set. A null dataset fails the cast and skips the step.
  if (filterMethod_ == fdByFilter && !criteria_.empty() && dynamic_cast<TBDEDataSet*>(data))
    SetOnFilterEnabled(data, false);
  ClearCriteria();
}

void TwwFilterDialog::RunAsOwnClose(const std::function<void()>& Action) {
  // The former value is restored, not simply false, so an action nested in another one does not
  // end the outer one's protection early. The flag is put back on an exception too.
  const bool saved = closingItself_;
  closingItself_ = true;
  try {
    Action();
  } catch (...) {
    closingItself_ = saved;
    throw;
  }
  closingItself_ = saved;
}

void TwwFilterDialog::CloseDataSetItself(TDataSet* Data) {
  // Data->Close() sets off DataSetActiveChanged through the link; the wrapper makes that notice
  // harmless to the criteria.
  RunAsOwnClose([Data] { Data->Close(); });
}

const TwwDBFieldInfo* TwwFilterDialog::FindFieldInfo(const String& Name) const {
  // Names match without regard to case and the first match wins. The pointer leads into
  // fieldInfos_, so it must not be kept across a change to that vector.
  for (const TwwDBFieldInfo& info : fieldInfos_)
    if (EqualIgnoreCase(info.FieldName, Name)) return &info;
  return nullptr;
}

String TwwFilterDialog::PadRangeValue(Integer Size, const String& Text) const {
  // Texts are 8-bit; a pad character beyond that range cannot stand in them.
  if (upperRangePadChar_ == 0 || upperRangePadChar_ > 255) return Text;
  String padded = Text;
  // Padding lifts the upper end of a range so that longer texts with the same beginning fall
  // inside it. With size 5 and the pad "z", "Sm" becomes "Smzzz", and "Smith" sorts below it. Text
  // already of that size or longer is unchanged.
  if (static_cast<Integer>(padded.size()) < Size)
    padded.append(static_cast<size_t>(Size) - padded.size(), static_cast<char>(upperRangePadChar_));
  return padded;
}

String TwwFilterDialog::GetSQLUpperFunction() const {
  return sqlUpperString_.empty() ? String("Upper") : sqlUpperString_;
}

String TwwFilterDialog::DetectValueOperator(const String& Value) const {
  // The leading :: reaches the free function; without it the name would find this member, which
  // takes one argument.
  return ::DetectValueOperator(Value, fieldOperators_->OrChar(), fieldOperators_->AndChar());
}

String TwwFilterDialog::CriterionFieldName(const TwwFieldInfo& Info) const {
  // The name is sought in a fixed order: the criterion's own name, the selected fields, the known
  // field descriptions, and at last the label itself.
  if (!Info.FieldName.empty()) return Info.FieldName;
  for (int i = 0; i < selectedFields_->Count(); ++i) {
    // A selected line holds the field name before the semicolon and the label after it:
    // "CustNo;Customer number" turns the label "Customer number" into CustNo.
    const String line = selectedFields_->Strings(i);
    if (EqualIgnoreCase(TextAfterChar(line, ';'), Info.DisplayLabel)) return TextBeforeChar(line, ';');
  }
  for (const TwwDBFieldInfo& info : fieldInfos_)
    if (EqualIgnoreCase(info.DisplayLabel, Info.DisplayLabel)) return info.FieldName;
  return Info.DisplayLabel;
}

void TwwFilterDialog::TakeCriteria(const std::vector<TwwFieldInfo>& FormCriteria) {
  // The new list is built apart and moved in at the end, so an exception during a lookup leaves
  // the old criteria whole.
  std::vector<TwwFieldInfo> taken;
  for (const TwwFieldInfo& source : FormCriteria) {
    TwwFieldInfo copy = source;
    String name;
    FieldNameFromDisplayLabel(DataSet(), copy.DisplayLabel, name);
    // A label the dataset does not know gives an empty name; the criterion then keeps the name it
    // brought from the form.
    if (!name.empty()) copy.FieldName = name;
    taken.push_back(std::move(copy));
  }
  criteria_ = std::move(taken);
}

bool TwwFilterDialog::Execute() {
  TDataSet* data = DataSet();
  if (!data) return false;
  // Local filtering works on the rows of an open dataset, so a closed one is refused. The query
  // methods may start from a closed one.
  if (!data->Active() && filterMethod_ == fdByFilter) {
    MessageDlg(FilterDialogTexts::DataSetNotActive, mtError, TMsgDlgButtons{mbOK});
    return false;
  }
  if (fieldOperators_->OrChar() == fieldOperators_->AndChar()) WarnFilterDialog(FilterDialogTexts::SameAndOr);

  FilterCursorScope cursor(crHourGlass);
  if (!FilterFormFactory()) throw EInvalidOperation(FilterDialogTexts::NoSearchForm);
  std::unique_ptr<TwwFilterFormSession> form = FilterFormFactory()(*this);
  // This guard clears form_ on every way out, exceptions included. It is declared after the
  // session and so destroyed before it, which means form_ never points to a freed form.
  struct FormReference {
    TwwFilterDlg*& slot;
    ~FormReference() { slot = nullptr; }
  } reference{form_};
  form_ = form->Form();
  const bool ok = form->ShowModal();
  const bool filterOn = GetOnFilterOptionsProp(data).Contains(ofoEnabled);
  // A cancel returns false. OK with unchanged criteria returns true without applying them again,
  // unless the filter is off: then the same criteria are applied afresh.
  if (!ok || !(form->CriteriaChanged() || !filterOn)) return ok;
  TakeCriteria(form->Criteria());
  return ApplyCriteria();
}

bool TwwFilterDialog::ApplyCriteria() {
  TDataSet* data = DataSet();
  if (auto* ownerForm = dynamic_cast<TCustomForm*>(Owner())) ownerForm->Repaint();
  // The enabled mark is what Execute reads as filterOn, so it is set before any of the ways of
  // applying is chosen.
  SetOnFilterEnabled(data, true);
  // A dataset without SQL is filtered locally whatever filterMethod_ says; the switch below is
  // reached only by datasets whose SQL can be used.
  if (!dynamic_cast<TQuery*>(data) && !HasSQLProperty(data)) return ApplyLocalFilter();
  switch (filterMethod_) {
    case fdByFilter:
      if (TCustomForm* ownerForm = GetOwnerForm(this)) ownerForm->Repaint();
      return ApplyLocalFilter();
    case fdByQueryModify: {
      FilterCursorScope cursor(crHourGlass);
      return BuildSQLWhere();
    }
    case fdByQueryParams:
      break;
  }
  return true;
}

void TwwFilterDialog::Publish(TPublisher<TwwFilterDialog>& p) {
  p.Property("DataSource", &TwwFilterDialog::DataSource, &TwwFilterDialog::SetDataSource);
  p.Property("Options", &TwwFilterDialog::Options, &TwwFilterDialog::SetOptions)
      .Default(TwwFilterDialogOptions{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary, fdShowFieldOrder,
                                      fdShowValueRangeTab});
  p.Property("SortBy", &TwwFilterDialog::SortBy, &TwwFilterDialog::SetSortBy).Default(fdSortByFieldNo);
  p.Property("Caption", &TwwFilterDialog::Caption, &TwwFilterDialog::SetCaption);
  p.Property("FilterMethod", &TwwFilterDialog::FilterMethod, &TwwFilterDialog::SetFilterMethod).Default(fdByFilter);
  p.Property("DefaultMatchType", &TwwFilterDialog::DefaultMatchType, &TwwFilterDialog::SetDefaultMatchType)
      .Default(fdMatchStart);
  p.Property("DefaultFilterBy", &TwwFilterDialog::DefaultFilterBy, &TwwFilterDialog::SetDefaultFilterBy)
      .Default(fdSmartFilter);
  p.Property("DefaultField", &TwwFilterDialog::DefaultField, &TwwFilterDialog::SetDefaultField);
  p.Property("FieldsFetchMethod", &TwwFilterDialog::FieldsFetchMethod, &TwwFilterDialog::SetFieldsFetchMethod)
      .Default(fmUseTTable);
  p.Property("FieldOperators", &TwwFilterDialog::FieldOperators, &TwwFilterDialog::SetFieldOperators);
  p.Property("FilterPropertyOptions", &TwwFilterDialog::FilterPropertyOptions,
             &TwwFilterDialog::SetFilterPropertyOptions);
  p.Property("OnFilterPropertyOptions", &TwwFilterDialog::OnFilterPropertyOptions,
             &TwwFilterDialog::SetOnFilterPropertyOptions)
      .Default(TwwOnFilterPropertyOptions{fdClearWhenNoCriteria, fdClearWhenCloseDataSet});
  p.Property("SelectedFields", &TwwFilterDialog::SelectedFields, &TwwFilterDialog::SetSelectedFields);
  p.Property("FilterOptimization", &TwwFilterDialog::FilterOptimization, &TwwFilterDialog::SetFilterOptimization)
      .Default(fdNone);
  // The property is a wide character, but PadRangeValue pads only with codes 1 to 255; others
  // leave the text unpadded.
  p.Property("UpperRangePadChar", &TwwFilterDialog::UpperRangePadChar, &TwwFilterDialog::SetUpperRangePadChar)
      .Default(u'z');
  p.Property("DlgHeight", &TwwFilterDialog::DlgHeight, &TwwFilterDialog::SetDlgHeight).Default(267);
  p.Property("QueryFormatDateMode", &TwwFilterDialog::QueryFormatDateMode, &TwwFilterDialog::SetQueryFormatDateMode)
      .Default(qfdMonthDayYear);
  p.Property("SQLTables", &TwwFilterDialog::SQLTables, &TwwFilterDialog::SetSQLTables);
  p.Property("SQLUpperString", &TwwFilterDialog::SQLUpperString, &TwwFilterDialog::SetSQLUpperString);
  p.Property("SQLPropertyName", &TwwFilterDialog::SQLPropertyName, &TwwFilterDialog::SetSQLPropertyName);
  p.Property("OnInitDialog", &TwwFilterDialog::OnInitDialog);
  p.Property("OnExecuteSQL", &TwwFilterDialog::OnExecuteSQL);
  p.Property("OnEncodeValue", &TwwFilterDialog::OnEncodeValue);
  p.Property("OnEncodeDateTime", &TwwFilterDialog::OnEncodeDateTime);
  p.Property("OnSelectField", &TwwFilterDialog::OnSelectField);
  p.Property("OnInitTempDataSet", &TwwFilterDialog::OnInitTempDataSet);
  p.Property("OnAcceptFilterRecord", &TwwFilterDialog::OnAcceptFilterRecord);
}

void RegisterFilterDialogClasses() {
  // The helper classes are registered along with the component, so that a streamed form can find
  // the operators, options and table items by class name as well.
  RegisterClassesOf<TwwFilterDialog, TwwFieldOperators, TwwFilterPropertyOptions, TwwSQLTablesCollection,
                    TwwSQLTablesCollectionItem>();
}
