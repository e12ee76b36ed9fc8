// A table of a query: its names and aliases.
#include "report/dataaccess/Table.h"

#include "platform/components/ClassRegistry.h"
#include "report/foundation/ReportUtils.h"

TdaTable::TdaTable(TComponent* AOwner) : TdaChild(AOwner) { SetChildType(daTableChildType); }

void TdaTable::Publish(TPublisher<TdaTable>& p) {
  p.Property("Alias", &TdaTable::alias_);
  p.Property("JoinTable", &TdaTable::joinTable_);
  p.Property("JoinType", &TdaTable::joinType_).Default(dajtInner);
  p.Property("OwnerName", &TdaTable::ownerName_);
  p.Property("SQLAlias", &TdaTable::sqlAlias_);
  p.Property("TableAlias", &TdaTable::tableAlias_);
  p.Property("TableName", &TdaTable::tableName_);
}

void TdaTable::Assign(TPersistent* Source) {
  auto* source = dynamic_cast<TdaTable*>(Source);
  if (!source) {
    inherited::Assign(Source);
    return;
  }
  alias_ = source->alias_;
  joinTable_ = source->joinTable_;
  joinType_ = source->joinType_;
  ownerName_ = source->ownerName_;
  sqlAlias_ = source->sqlAlias_;
  tableAlias_ = source->tableAlias_;
  tableName_ = source->tableName_;
}

void TdaTable::Loaded() {
  inherited::Loaded();
  if (alias_.empty()) alias_ = tableAlias_;
}

void TdaTable::SetTableName(const String& aTableName) {
  String name;
  String other;
  bool isExtension = false;
  ppStripOffTableName(aTableName, name, other, isExtension);
  if (isExtension) {
    ownerName_.clear();
    tableName_ = name + "." + other;
  } else {
    ownerName_ = other;
    tableName_ = name;
  }
}

String TdaTable::FullName() const { return ownerName_.empty() ? tableName_ : ownerName_ + "." + tableName_; }
