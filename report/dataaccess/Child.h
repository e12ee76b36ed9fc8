// TdaChild: the base of the small streamed objects a query model is made of (tables, fields,
// calculations, criteria, joins, links). Each sits under its parent by its ChildType and finds
// the query it belongs to through GetSQL.
//
// The data-access designer's query model lives in report/dataaccess/. Its objects are report-writer
// tree nodes under a common base, TdaChild, which publishes only ChildType (the kind by which the
// query files a child) and owns what a stream reads for it. TdaField and TdaCalculation
// (report/dataaccess/Field.h) carry a column's published description and stream in both forms
// through the component streams; values equal to their defaults are left out, so a calculation
// stored without CalcType reads as a sum. They write their own SQL (quoted qualified name, select
// item with the dialect's alias word) and list texts.
#pragma once

#include "platform/runtime/Types.h"
#include "report/dataaccess/DataAccessTypes.h"
#include "report/foundation/Relative.h"

class TdaCalculation;
class TdaField;

// What the objects of a query model ask of the query that holds them: the dialect of its SQL
// text and column aliases that are unique within it. The query model (`TdaSQL`) implements it
// with its own members of these names, so a child never needs the query's class.
class IdaSQLOwner {
 public:
  virtual ~IdaSQLOwner() = default;
  virtual TppDatabaseType DatabaseType() const = 0;
  // Quotes one identifier when the dialect or a reserved word requires it.
  virtual void QuoteIdentifier(String& aText) const = 0;
  // The column alias of a select item, unique among the query's select fields and calculations.
  virtual void MakeSQLFieldAlias(TdaField* aField, String& aResult) = 0;
  // Told after a calculation's function, alias or column alias changed; aOldSQLFieldName is the
  // column alias it had before, by which the items copied from it (sort items) find it.
  virtual void CalculationChanged(TdaCalculation* aCalculation, const String& aOldSQLFieldName) {
    (void)aCalculation;
    (void)aOldSQLFieldName;
  }
};

class TdaChild : public TppRelative {
  KOVAR_CLASS(TdaChild, TppRelative)

  explicit TdaChild(TComponent* AOwner);

  static void Publish(TPublisher<TdaChild>& p);

  // A model object holds no state of its own to copy; descendants copy theirs.
  void Assign(TPersistent* Source) override;
  bool HasParent() const override { return true; }
  // The children a stream reads for a model object belong to it.
  TComponent* GetChildOwner() override { return this; }

  virtual bool IsEqual(TdaChild* aChild) const;

  // The query this object belongs to: its parent or owner when that is a query, else what its
  // parent model object belongs to; null when there is none.
  IdaSQLOwner* GetSQL() const;

 protected:
  bool IsStreaming() const;
};
