// The record filter of the search component: an invisible form the dialog keeps for its life,
// whose handler the dataset calls for every record and which decides from the dialog's
// criteria whether the record is shown.
#pragma once

#include <memory>
#include <vector>

#include "controls/composite/FilterDialog.h"
#include "platform/gui/Form.h"

class TCustomRichEdit;
class TDataSet;
class TField;
class TMemoryStream;
class TParam;
class TwwQBE;
class TwwQuery;
class TwwStoredProc;
class TwwTable;

class TwwDummyForm : public TCustomForm {
  KOVAR_CLASS(TwwDummyForm, TCustomForm)
 public:
  explicit TwwDummyForm(TwwFilterDialog* Dialog);
  ~TwwDummyForm() override;

  // The record filter: the dialog's OnAcceptFilterRecord first, then every criterion in turn
  // (joined by and; NonMatching inverts a value criterion).
  void FilterRecordHandler(TDataSet* DataSet, bool& Accept);
  // The same handler in the typed forms the library's datasets publish as OnFilter.
  void TableFilter(TwwTable* Table, bool& Accept);
  void QueryFilter(TwwQuery* Query, bool& Accept);
  void StoredProcFilter(TwwStoredProc* StoredProc, bool& Accept);
  void QbeFilter(TwwQBE* Qbe, bool& Accept);

  // Whether the record being filtered meets criterion Index of the dialog.
  // Reads each value as the dataset's own filter run does (`GetFilterFieldValue` of the library's
  // datasets, else the field in the filter state), so no record is moved. Values that do not
  // convert to the field's type match nothing instead of raising for every record.
  bool RecordMatchesCriterion(int Index);
  // The named field's value in the record being filtered; "Field '%s' not found" for a name
  // the dataset lacks.
  TParam* GetFieldParam(const String& FieldName);
  // The dataset being filtered (set at each call of the handler).
  TDataSet* FilterDataSet() const { return dataSet_; }
  void SetFilterDataSet(TDataSet* DataSet) { dataSet_ = DataSet; }

 private:
  String BlobText(TField* Field, TParam* Param);
  bool RangeMatches(const TwwFieldInfo& Info, TField* Field, TParam* Param, const String& Text);

  TwwFilterDialog* dialog_;
  TDataSet* dataSet_ = nullptr;
  std::unique_ptr<TParam> workParam_;
  std::unique_ptr<TMemoryStream> richStream_;
  TCustomRichEdit* richEdit_ = nullptr;
};

// Value and Text (a record's text) as equal values of the field type: equal texts are; for
// string types nothing else; otherwise both convert (locale rules) to the same number, date
// or time. An empty item against a non-empty text (or the reverse), the null word, or a value
// that does not convert is unequal.
bool ValuesEqualByType(const String& Item, const String& Text, TFieldType FieldType, const String& NullWord);
