/*
 * Turns the columns of an opened query into report field descriptions, either for a named table or
 * for a free SQL statement. Both paths run through OpenQuery and DescribeFields. The table's query
 * stays in query_ until Close, while a statement's query lives only for the call.
 */
#include "report/dataaccess/EngineDataSet.h"

#include <functional>

#include "platform/data/DataSet.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Strings.h"
#include "report/engine/DBPipeline.h"
#include "report/engine/Field.h"
#include "report/foundation/ReportErrors.h"

namespace {

// aNewField is called once per column, in query order, and must return a field its caller already
// owns. A string column of size 30 gets length and display width 30; one of size 0 takes the
// source's display width for both.
void DescribeFields(TDataSet& aQuery, const std::function<TppField&()>& aNewField) {
  for (Integer i = 0; i < aQuery.FieldCount(); ++i) {
    TField* source = aQuery.Fields()->Fields(i);
    TppField& field = aNewField();
    const TppDataType dataType = ppFieldTypeToDataType(source->DataType());
    field.SetFieldName(source->FieldName());
    field.SetDataType(dataType);
    // Text keeps its declared length; other types are as long as they are shown.
    field.SetFieldLength(source->Size() > 0 && (dataType == dtString) ? source->Size() : source->DisplayWidth());
    field.SetDisplayWidth(field.FieldLength());
  }
}

}  // namespace

TdaEngineDataSet::TdaEngineDataSet(TComponent* AOwner) : TdaDataSet(AOwner) {}

TdaEngineDataSet::~TdaEngineDataSet() { Close(); }

std::unique_ptr<TDataSet> TdaEngineDataSet::OpenQuery(const String& aSQL) const {
  if (Trim(aSQL).empty()) throw EDataError("no SQL statement");
  std::unique_ptr<TDataSet> query;
  try {
    query = MakeQuery(aSQL);
    query->Open();
  } catch (const EDataError&) {
    // Rethrown as it is, so the handler below converts only other exceptions.
    throw;
  } catch (const Exception& e) {
    throw EDataError(e.Message());
  }
  return query;
}

void TdaEngineDataSet::Open() {
  if (DataName().empty()) throw EDataError(ClassName() + ": no table named");
  query_ = OpenQuery("SELECT * FROM " + daQuotedTableName(DataName()));
}

void TdaEngineDataSet::Close() { query_.reset(); }

void TdaEngineDataSet::BuildFieldList() {
  ClearFieldList();
  // The earlier state is restored at the end, so a dataset that was already open keeps its query.
  const bool wasActive = Active();
  SetActive(true);
  DescribeFields(*query_, [this]() -> TppField& {
    TppField& field = *AddField();
    field.SetTableName(DataName());
    return field;
  });
  if (!wasActive) SetActive(false);
}

void TdaEngineDataSet::GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) {
  std::unique_ptr<TDataSet> query = OpenQuery(aSQL.Text());
  // Collected apart first, so a failure while describing columns leaves aList unchanged.
  std::vector<std::unique_ptr<TppField>> fields;
  DescribeFields(*query, [&fields]() -> TppField& {
    fields.push_back(std::make_unique<TppField>(nullptr));
    return *fields.back();
  });
  for (auto& field : fields) aList.push_back(std::move(field));
}
