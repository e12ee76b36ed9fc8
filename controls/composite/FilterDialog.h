// The multi-field search component: its settings and events, the criteria it keeps between runs (as
// plain value lists in the component), the descriptions of the fields it offers (from the dataset's
// fields or from the tables its SQL names), and the run that shows the search form and applies what
// the user chose: a WHERE clause written into the query's SQL (`FilterSqlWhere.cpp`), or a local
// filter. The search form is reached through TwwFilterFormSession, which the form's own file fills;
// the local filter through the virtual ApplyLocalFilter (`FilterLocalApply.cpp`).
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/foundation/LibraryComponents.h"
#include "platform/components/Collection.h"
#include "platform/components/Events.h"
#include "platform/components/Sets.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSetTypes.h"
#include "platform/runtime/DateUtils.h"

class TDataSet;
class TDataSource;
class TQuery;
class TStrings;
class TStringList;
class TwwFilterDialog;
class TwwFilterDlg;
class TwwDummyForm;
class TwwTable;

KOVAR_ENUM_TYPE(TwwFilterDialogOption, fdCaseSensitive, fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary,
                fdShowFieldOrder, fdShowValueRangeTab, fdShowNonMatching, fdHidePartialAnywhere,
                fdDisableDateTimePicker)
using TwwFilterDialogOptions = TSet<TwwFilterDialogOption>;
KOVAR_ENUM_TYPE(TwwFilterDialogSort, fdSortByFieldNo, fdSortByFieldName)
KOVAR_ENUM_TYPE(TwwFilterMatchType, fdMatchStart, fdMatchAny, fdMatchExact, fdMatchEnd, fdMatchRange, fdMatchNone)
// The default match type a form starts with: fdMatchStart to fdMatchExact.
using TwwDefaultMatchType = TwwFilterMatchType;
KOVAR_ENUM_TYPE(TwwFilterMethodAll, fdByFilter, fdByQueryModify, fdByQueryParams)
// Published: fdByFilter or fdByQueryModify; fdByQueryParams only lists a query's parameters.
using TwwFilterMethod = TwwFilterMethodAll;
KOVAR_ENUM_TYPE(TwwDefaultFilterBy, fdSmartFilter, fdFilterByRange, fdFilterByValue)
KOVAR_ENUM_TYPE(TwwFilterOptimization, fdNone, fdUseAllIndexes, fdUseActiveIndex)
KOVAR_ENUM_TYPE(TwwQueryFormatDateMode, qfdMonthDayYear, qfdDayMonthYear, qfdYearMonthDay)
KOVAR_ENUM_TYPE(TwwFilterFieldsFetchType, fmUseTTable, fmUseSQL, fmUseTFields)
KOVAR_ENUM_TYPE(TwwDatasetFilterType, fdUseOnFilter, fdUseFilterProp, fdUseBothFilterTypes)
KOVAR_ENUM_TYPE(TwwOnFilterPropertyOption, fdClearWhenNoCriteria, fdClearWhenCloseDataSet)
using TwwOnFilterPropertyOptions = TSet<TwwOnFilterPropertyOption>;

// The messages of the search component, word for word.
namespace FilterDialogTexts {
inline constexpr const char* DataSetNotActive =
    "Dataset must be active to perform local filtering (FilterMethod=fdByFilter).";
inline constexpr const char* SameAndOr = "And and Or Operators have the same value.";
inline constexpr const char* InvalidFilterMethod =
    "Invalid FilterMethod for Dataset. \rOnly fdByFilter is supported for this type of Dataset";
inline constexpr const char* OperatorsNotUnique = "Operators do not have a unique value.";
inline constexpr const char* NoSearchForm = "No search form is registered for TwwFilterDialog.";
String FieldNotFound(const String& Name);
String InvalidValue(const String& Name, const String& Value);
String UnableToExecuteSQL(const std::vector<String>& Lines);
String FieldNameNotFound(const String& Name);
String UnableToExecuteFilter(const std::vector<String>& Lines);
}  // namespace FilterDialogTexts

// One criterion: a value (exact, at the beginning, anywhere) or a range on one field.
struct TwwFieldInfo {
  String FieldName;
  String DisplayLabel;
  TwwFilterMatchType MatchType = fdMatchStart;
  String FilterValue;
  String MinValue;
  String MaxValue;
  bool CaseSensitive = false;
  bool NonMatching = false;
};

// One field the search offers: the name shown and used as key, and how SQL names it.
struct TwwDBFieldInfo {
  String FieldName;
  String SQLFieldName;
  // The alias or table that qualifies the name in SQL; empty for none.
  String TableName;
  TFieldType DataType = ftUnknown;
  String DisplayLabel;
  Integer Size = 0;
};

// The words that join alternatives in a value and the word that stands for an empty field.
class TwwFieldOperators : public TPersistent {
  KOVAR_CLASS(TwwFieldOperators, TPersistent)
 public:
  TwwFieldOperators() = default;
  const String& OrChar() const { return orChar_; }
  void SetOrChar(const String& value) { SetOperator(orChar_, value); }
  const String& AndChar() const { return andChar_; }
  void SetAndChar(const String& value) { SetOperator(andChar_, value); }
  const String& NullChar() const { return nullChar_; }
  void SetNullChar(const String& value) { SetOperator(nullChar_, value); }
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwFieldOperators>& p);

 private:
  // Stores the value trimmed and warns (keeping it) when two operators are then equal.
  void SetOperator(String& Operator, const String& Value);
  String orChar_ = "or";
  String andChar_ = "and";
  String nullChar_ = "null";
};

// How a local filter uses the dataset's Filter text.
class TwwFilterPropertyOptions : public TPersistent {
  KOVAR_CLASS(TwwFilterPropertyOptions, TPersistent)
 public:
  TwwFilterPropertyOptions() = default;
  TwwDatasetFilterType DatasetFilterType = fdUseOnFilter;
  bool UseLikeOperator = false;
  String LikeWildcardChar = "%";
  bool LikeSupportsUpperKeyword = false;
  bool UseBracketsAroundFields = true;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwFilterPropertyOptions>& p);
};

// A table the SQL reads, given by hand instead of being read from the FROM clause.
class TwwSQLTablesCollectionItem : public TCollectionItem {
  KOVAR_CLASS(TwwSQLTablesCollectionItem, TCollectionItem)
 public:
  explicit TwwSQLTablesCollectionItem(TCollection* Collection) : TCollectionItem(Collection) {}
  String TableName;
  String TableAliasName;
  // "0 - alias", else the table name, else "<Unassigned>".
  String DisplayName() const override;
  void Assign(TPersistent* Source) override;
  static void Publish(TPublisher<TwwSQLTablesCollectionItem>& p);
};

class TwwSQLTablesCollection : public TOwnedCollection {
  KOVAR_CLASS(TwwSQLTablesCollection, TOwnedCollection)
 public:
  explicit TwwSQLTablesCollection(TwwFilterDialog* Dialog);
  TwwSQLTablesCollectionItem* Items(int Index) const { return ItemAs<TwwSQLTablesCollectionItem>(Index); }
};

// Tells the dialog when its dataset opens or closes.
class TwwFilterDataLink : public TDataLink {
  KOVAR_CLASS(TwwFilterDataLink, TDataLink)
 public:
  explicit TwwFilterDataLink(TwwFilterDialog* Dialog) : dialog_(Dialog) {}

 protected:
  void ActiveChanged() override;

 private:
  TwwFilterDialog* dialog_;
};

// One showing of the search form, as the component's run sees it. The session is made with the
// form: the form has copied the dialog's criteria, built its field descriptions
// (TwwFilterDialog::BuildFieldInfo), taken the dialog's Caption as its title and filled its list.
class TwwFilterFormSession {
 public:
  virtual ~TwwFilterFormSession() = default;
  // The form, for the events that receive it; null when the form is of another class.
  virtual TwwFilterDlg* Form() = 0;
  // Shows the form modally; true when it closed with OK.
  virtual bool ShowModal() = 0;
  // Whether the user changed the criteria while the form showed.
  virtual bool CriteriaChanged() const = 0;
  // The criteria as the form holds them after it closed.
  virtual const std::vector<TwwFieldInfo>& Criteria() const = 0;
};
using TwwFilterFormFactory = std::function<std::unique_ptr<TwwFilterFormSession>(TwwFilterDialog& Dialog)>;
// The maker of search forms every dialog uses; the form's file sets it, a test may set its own.
// So the component, its rewrite and its tests need no window: the form
// (`controls/composite/FilterSearchForm.h`) is built in code rather than from a stored layout, and
// `InitializeCompositeLibrary` installs its maker unless one is set already.
void SetFilterFormFactory(TwwFilterFormFactory Factory);
const TwwFilterFormFactory& FilterFormFactory();

// Sets the maker of search forms for the life of the scope and restores the previous one after.
class TwwFilterFormFactoryScope {
 public:
  explicit TwwFilterFormFactoryScope(TwwFilterFormFactory Factory) : saved_(FilterFormFactory()) {
    SetFilterFormFactory(std::move(Factory));
  }
  ~TwwFilterFormFactoryScope() { SetFilterFormFactory(std::move(saved_)); }
  TwwFilterFormFactoryScope(const TwwFilterFormFactoryScope&) = delete;
  TwwFilterFormFactoryScope& operator=(const TwwFilterFormFactoryScope&) = delete;

 private:
  TwwFilterFormFactory saved_;
};

using TwwOnInitFilterDlgEvent = TMethodRef<void(TwwFilterDlg* Dialog)>;
using TwwOnExecuteSQLEvent = TMethodRef<void(TwwFilterDlg* Dialog, TQuery* Query)>;
using TwwOnEncodeValueEvent = TMethodRef<void(TFieldType AFieldType, const String& AFieldName, String& AUserValue)>;
using TwwOnEncodeDateTimeEvent = TMethodRef<void(TDateTime ADateTime, TFieldType AFieldType,
                                                 const String& AFieldName, String& FormattedDateStr)>;
using TwwOnSelectFilterField =
    TMethodRef<void(TObject* Sender, const String& FieldName, String& PictureMask, TStrings* ComboList)>;
using TwwOnInitTempDataSetEvent = TMethodRef<void(TObject* Sender, TDataSet* OrigDataSet, TDataSet* TempDataSet)>;
using TwwOnAcceptFilterRecord =
    TMethodRef<void(TObject* Sender, TDataSet* DataSet, bool& Accept, bool& DefaultFiltering)>;

// A table a query reads, with the alias its fields are qualified by.
struct TwwSQLTableRef {
  String TableName;
  String AliasName;
  bool operator==(const TwwSQLTableRef&) const = default;
};
// The tables of the first FROM clause of the SQL lines: a quoted name (its alias the next token)
// or an unquoted one (its own alias), separated by commas, across lines.
std::vector<TwwSQLTableRef> TablesOfFromClause(const std::vector<String>& Lines);
// A field's Origin "TABLE.FIELD" (parts may be quoted) as the table before the last part and
// the last part; a plain name is the field alone.
void ParseFieldOrigin(const String& Origin, String& TableName, String& FieldName);

class TwwFilterDialog : public TwwCustomDialog {
  KOVAR_CLASS(TwwFilterDialog, TwwCustomDialog)
 public:
  explicit TwwFilterDialog(TComponent* AOwner = nullptr);
  ~TwwFilterDialog() override;

  // Published settings.
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TwwFilterDialogOptions Options() const { return options_; }
  void SetOptions(TwwFilterDialogOptions value) { options_ = value; }
  TwwFilterDialogSort SortBy() const { return sortBy_; }
  void SetSortBy(TwwFilterDialogSort value) { sortBy_ = value; }
  const String& Caption() const { return caption_; }
  void SetCaption(const String& value) { caption_ = value; }
  TwwFilterMethod FilterMethod() const { return filterMethod_; }
  // A dataset without the SQL property takes fdByFilter only (other values warn).
  void SetFilterMethod(TwwFilterMethod value);
  TwwDefaultMatchType DefaultMatchType() const { return defaultMatchType_; }
  void SetDefaultMatchType(TwwDefaultMatchType value) { defaultMatchType_ = value; }
  TwwDefaultFilterBy DefaultFilterBy() const { return defaultFilterBy_; }
  void SetDefaultFilterBy(TwwDefaultFilterBy value) { defaultFilterBy_ = value; }
  const String& DefaultField() const { return defaultField_; }
  void SetDefaultField(const String& value) { defaultField_ = value; }
  TwwFilterFieldsFetchType FieldsFetchMethod() const { return fieldsFetchMethod_; }
  void SetFieldsFetchMethod(TwwFilterFieldsFetchType value) { fieldsFetchMethod_ = value; }
  TwwFieldOperators* FieldOperators() const { return fieldOperators_.get(); }
  void SetFieldOperators(TwwFieldOperators* value) { fieldOperators_->Assign(value); }
  TwwFilterPropertyOptions* FilterPropertyOptions() const { return filterPropertyOptions_.get(); }
  void SetFilterPropertyOptions(TwwFilterPropertyOptions* value) { filterPropertyOptions_->Assign(value); }
  TwwOnFilterPropertyOptions OnFilterPropertyOptions() const { return onFilterPropertyOptions_; }
  void SetOnFilterPropertyOptions(TwwOnFilterPropertyOptions value) { onFilterPropertyOptions_ = value; }
  // Lines "FIELD" or "FIELD;label": only these fields are offered, under the label.
  TStrings* SelectedFields() const;
  void SetSelectedFields(TStrings* value);
  TwwFilterOptimization FilterOptimization() const { return filterOptimization_; }
  void SetFilterOptimization(TwwFilterOptimization value) { filterOptimization_ = value; }
  WideChar UpperRangePadChar() const { return upperRangePadChar_; }
  void SetUpperRangePadChar(WideChar value) { upperRangePadChar_ = value; }
  Integer DlgHeight() const { return dlgHeight_; }
  // Heights of 267 or less are refused: the form's controls need that much.
  void SetDlgHeight(Integer value);
  TwwQueryFormatDateMode QueryFormatDateMode() const { return queryFormatDateMode_; }
  void SetQueryFormatDateMode(TwwQueryFormatDateMode value) { queryFormatDateMode_ = value; }
  TwwSQLTablesCollection* SQLTables() const { return sqlTables_.get(); }
  void SetSQLTables(TwwSQLTablesCollection* value);
  const String& SQLUpperString() const { return sqlUpperString_; }
  void SetSQLUpperString(const String& value) { sqlUpperString_ = value; }
  const String& SQLPropertyName() const { return sqlPropertyName_; }
  void SetSQLPropertyName(const String& value) { sqlPropertyName_ = value; }

  TwwOnInitFilterDlgEvent OnInitDialog;
  TwwOnExecuteSQLEvent OnExecuteSQL;
  TwwOnEncodeValueEvent OnEncodeValue;
  TwwOnEncodeDateTimeEvent OnEncodeDateTime;
  TwwOnSelectFilterField OnSelectField;
  TwwOnInitTempDataSetEvent OnInitTempDataSet;
  TwwOnAcceptFilterRecord OnAcceptFilterRecord;

  // The virtual operations, in the order descendants know them.
  bool Execute() override;
  TDataSet* GetPrimaryDataSet() override;
  virtual String GetSQLPropertyName();
  virtual void DoInitDialog(TwwFilterDlg* Form);
  // The dataset opened (Active) or closed: closing clears the criteria, unless the component
  // itself closed it or fdClearWhenCloseDataSet is off.
  virtual void DataSetActiveChanged(bool Active);
  virtual void DoSelectField(const String& FieldName, String& PictureMask, TStrings* ComboList);
  virtual void DoInitTempDataSet(TDataSet* OrigDataSet, TDataSet* TempDataSet);
  virtual void DoAcceptFilterRecord(TDataSet* DataSet, bool& Accept, bool& DefaultFiltering);
  // Fields offered for a query's SQL are read from each table its FROM clause names through a
  // temporary dataset (a read-only table, or a new instance of the query's own class given "Select
  // * from" the table) by field definitions only, so no rows are fetched. A field's `Origin`
  // (`platform/data/Fields.h`) is only told; the search reads it to name a column by its table.
  virtual void BuildFieldInfoFromSQL();
  virtual void BuildFieldInfoFromFields();
  // Writes the condition Lines into the dataset's SQL property (see InsertSQLWhereLines).
  virtual void InsertSQLWhere(const std::vector<String>& Lines);
  // The field descriptions for the method in force (run when the form is made).
  virtual void BuildFieldInfo();

  // The criteria, kept between runs; the form starts from them.
  std::vector<TwwFieldInfo>& Criteria() { return criteria_; }
  const std::vector<TwwFieldInfo>& Criteria() const { return criteria_; }
  void ClearCriteria() { criteria_.clear(); }
  const std::vector<TwwDBFieldInfo>& FieldInfos() const { return fieldInfos_; }
  // The description whose FieldName is Name ignoring case; null when none.
  const TwwDBFieldInfo* FindFieldInfo(const String& Name) const;
  // Text padded with UpperRangePadChar to Size characters (nothing with the character 0).
  String PadRangeValue(Integer Size, const String& Text) const;
  // SQLUpperString, or "Upper".
  String GetSQLUpperFunction() const;
  // The or-word or the and-word that joins the items of Value; empty for a single item.
  String DetectValueOperator(const String& Value) const;
  // The SQL texts of a typed date, time or date-time, in QueryFormatDateMode's order, after
  // OnEncodeDateTime; empty stays empty. A text that is no date raises EConvertError.
  String EncodeSQLDate(const String& Text, TFieldType FieldType = ftDate, const String& FieldName = {});
  String EncodeSQLTime(const String& Text, TFieldType FieldType = ftTime, const String& FieldName = {});
  String EncodeSQLDateTime(const String& Text, TFieldType FieldType = ftDateTime, const String& FieldName = {});
  // A date, time or date-time field's value, encoded by the one of the three its type names.
  String EncodeSQLDateOrTime(const String& Text, TFieldType FieldType, const String& FieldName);
  // The SQL text as it was before the first rewrite; empty until then.
  TStrings* OriginalSQL() const;
  // The condition lines of the criteria for BuildSQLWhere. False, with the warning's text in
  // Failure, for a criterion on a field no description has or a value of the wrong kind.
  bool BuildSQLWhereLines(std::vector<String>& Lines, String& Failure);
  // Rewrites the query's WHERE clause from the criteria and opens it. A criterion that cannot
  // be written warns, puts the SQL back as it was and opens the query again: false. An open
  // that fails shows the SQL and raises.
  // Restores the SQL saved before its first run, writes every value as a literal (texts in single
  // quotes with apostrophes doubled; numbers, dates and times only once they convert), and puts an
  // existing WHERE condition in parentheses before ANDing its own, so an OR in it keeps its
  // meaning.
  bool BuildSQLWhere();

  // The Filter text lines of the criteria (each line goes out preceded by one blank). False,
  // with the warning's text in Failure, for a criterion on a field the dataset lacks or a
  // value of the wrong kind. String values are cut to their field's size, in the criteria too.
  // A Filter text states only what it can: a criterion it cannot say (anywhere without LIKE, memos,
  // lookup and calculated fields) writes no line and no connector, and the record filter (with
  // `fdUseBothFilterTypes`) still tests it.
  bool BuildFilterTextLines(std::vector<String>& Lines, String& Failure);
  // Gives the closed dataset the Filter text and opens it again; a text the dataset refuses
  // is removed again with a warning: false.
  bool BuildFilterText();
  // Removes the record-filter handler: the dataset's OnFilter, else its OnFilterRecord.
  void ClearFilterEvents();
  // Narrows the table by an index range from the first criterion an index serves
  // (FilterOptimization), after removing the range of an earlier run.
  // Only through an index that ignores case when the criterion does, so the range never drops rows
  // the record filter would accept.
  void ApplyTableRanges(TwwTable* Table);
  bool RangeApplied() const { return rangeApplied_; }
  // The record filter the dataset is given.
  // A hidden form the dialog owns (`controls/composite/FilterRecordHost.h`), installed as the
  // dataset's published OnFilter in the form that event's type takes (the library's datasets type
  // it by their own class), else as OnFilterRecord; the dialog takes it off the dataset when it
  // goes or changes its data source.
  TwwDummyForm* FilterHost() const { return filterHost_; }

  // The search form while Execute shows it (null for a form of another class), else null.
  TwwFilterDlg* Form() const { return form_; }
  // The dataset's SQL through the property GetSQLPropertyName names (a string list or a text);
  // nothing without one.
  std::vector<String> ReadSQLProperty(TDataSet* DataSet);
  void AssignSQLProperty(TDataSet* DataSet, const std::vector<String>& Lines);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TwwFilterDialog>& p);

 protected:
  // The local filter for fdByFilter and for datasets without SQL: the Filter text, the table
  // ranges and the record filter, as DatasetFilterType says; false when the Filter text failed.
  virtual bool ApplyLocalFilter();
  // The component's own closes and opens of its dataset do not clear the criteria.
  void CloseDataSetItself(TDataSet* DataSet);
  // Runs Action as the component's own doing: a close it causes does not clear the criteria.
  void RunAsOwnClose(const std::function<void()>& Action);

 private:
  friend class TwwFilterDataLink;
  TDataSet* DataSet() const;
  bool HasSQLProperty(TDataSet* DataSet);
  // Replaces the criteria with the form's, naming each field from its label.
  void TakeCriteria(const std::vector<TwwFieldInfo>& FormCriteria);
  bool ApplyCriteria();
  // The field name a criterion stands for: its own, else the one its label is given in
  // SelectedFields or the descriptions.
  String CriterionFieldName(const TwwFieldInfo& Info) const;
  void AddFieldInfo(TwwDBFieldInfo Info);
  String MakeUniqueFieldInfoName(const String& Name) const;
  bool OfferedField(const String& FieldName, String& Label) const;
  void ReadTableFields(TDataSet* DataSet, const TwwSQLTableRef& Table, std::vector<String>& SeenNames);
  String EncodeDateParts(TDateTime Value) const;
  void InstallFilterHandler(TDataSet* DataSet);
  // Takes the host form's handler off the dataset, which outlives or leaves the dialog.
  void ForgetFilterHandler();
  bool SetRangeForCriterion(TwwTable* Table, const TwwFieldInfo& Info);

  std::unique_ptr<TwwFilterDataLink> dataLink_;
  std::unique_ptr<TwwFieldOperators> fieldOperators_;
  std::unique_ptr<TwwFilterPropertyOptions> filterPropertyOptions_;
  std::unique_ptr<TStringList> selectedFields_;
  std::unique_ptr<TwwSQLTablesCollection> sqlTables_;
  std::unique_ptr<TStringList> originalSQL_;
  std::vector<TwwFieldInfo> criteria_;
  std::vector<TwwDBFieldInfo> fieldInfos_;
  TwwFilterDialogOptions options_{fdShowCaseSensitive, fdShowOKCancel, fdShowViewSummary, fdShowFieldOrder,
                                  fdShowValueRangeTab};
  TwwFilterDialogSort sortBy_ = fdSortByFieldNo;
  String caption_;
  TwwFilterMethod filterMethod_ = fdByFilter;
  TwwDefaultMatchType defaultMatchType_ = fdMatchStart;
  TwwDefaultFilterBy defaultFilterBy_ = fdSmartFilter;
  String defaultField_;
  TwwFilterFieldsFetchType fieldsFetchMethod_ = fmUseTTable;
  TwwOnFilterPropertyOptions onFilterPropertyOptions_{fdClearWhenNoCriteria, fdClearWhenCloseDataSet};
  TwwFilterOptimization filterOptimization_ = fdNone;
  WideChar upperRangePadChar_ = u'z';
  Integer dlgHeight_ = 267;
  TwwQueryFormatDateMode queryFormatDateMode_ = qfdMonthDayYear;
  String sqlUpperString_;
  String sqlPropertyName_;
  TwwFilterDlg* form_ = nullptr;
  // Set while the component closes its dataset itself.
  bool closingItself_ = false;
  // Owned as a component.
  TwwDummyForm* filterHost_ = nullptr;
  bool rangeApplied_ = false;
};

// The alternatives of a value: the operator word (OrChar or AndChar) found from its second word
// on, ignoring case; words in double quotes count as one, and a one-character operator also
// separates words. Empty for a single item.
String DetectValueOperator(const String& Value, const String& OrChar, const String& AndChar);
// The next item of Value from Pos: its words joined by single blanks up to the word OpText
// (ignoring case); an operator word at the item's start is the item. Pos is -1 at the end.
void SplitValueItem(const String& Value, const String& OpText, Integer& Pos, String& Item);
// The condition line of a value: "(" + the conditions of its items (Condition of each trimmed,
// non-empty item, joined by " " + OpText + " ") + ")"; empty when no item gave a condition.
String JoinValueItemConditions(const String& Value, const String& OpText,
                               const std::function<String(const String& Item)>& Condition);
// Lines with Condition inserted as the WHERE clause (or ANDed to the existing one), keyword by
// keyword on each line: before the first GROUP, HAVING, UNION, PLAN, ORDER or FOR line, or after
// the existing WHERE condition, which ends at the next such keyword.
// The lines of a range condition, local or SQL alike: the lower bound's comparison, " and", the
// upper bound's, an empty bound left out with its connector; Bound writes one comparison from
// its operator (">=" or "<=") and the bound's literal.
std::vector<String> RangeConditionLines(const String& Start, const String& End,
                                        const std::function<String(const char* Op, const String& Literal)>& Bound);
// The equality of a date, time or date-time value; the time kinds' lines are indented by three
// blanks, as the dialog has always written them.
String DateValueCondition(TFieldType Type, const String& Reference, const String& QuotedValue);
std::vector<String> InsertSQLWhereLines(const std::vector<String>& Sql, const std::vector<String>& Condition);
// The typed value as a locale-free number literal; raises EConvertError naming the value when
// it is none.
String SqlNumberLiteral(TFieldType Type, const String& Text);
// How a field's type is written in a condition, in the local Filter text and in SQL alike.
bool IsConditionIntegerType(TFieldType Type);
bool IsConditionDateType(TFieldType Type);
// Texts with a size: values cut to it, a range's upper end padded to it.
bool IsConditionStringType(TFieldType Type);
// Exact values written unquoted, as numbers.
bool IsConditionNumberType(TFieldType Type);
// Text in single quotes, its apostrophes doubled, so that it cannot end the literal.
String QuotedConditionText(const String& Text);
// The literals of a range's ends, an end not given left empty: numbers (BCD too) unquoted,
// texts quoted with the upper end padded to Size, dates, times and date-times encoded and
// quoted. False for a type no range is written for. Raises EConvertError for a number that is
// none.
bool RangeEndLiterals(TwwFilterDialog& Dialog, const TwwFieldInfo& Criterion, TFieldType Type, Integer Size,
                      const String& FieldName, String& Start, String& End);
// Adds a criterion's condition lines to Lines after its connector (" and", "  not",
// "  and not"), counted by the criteria Written before it; a criterion without lines adds
// nothing, connector included.
void AppendCriterionLines(std::vector<String>& Lines, const TwwFieldInfo& Criterion,
                          const std::vector<String>& CriterionLines, int& Written);
// How SQL names a described field: qualified by its table, quoted where the names need it.
String SQLFieldReference(const TwwDBFieldInfo& Info);

// Makes the search component's classes known to the streams; safe to call again.
void RegisterFilterDialogClasses();
