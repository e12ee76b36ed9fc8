// TdaEngineDataSet: what the datasets of the two sessions over the engine share. A table is
// described by a query of all its columns, a statement by the columns of its query; only the
// query itself (its class and how it reaches its database) is each session's own.
#pragma once

#include <memory>

#include "report/dataaccess/Session.h"

class TDataSet;

class TdaEngineDataSet : public TdaDataSet {
  KOVAR_CLASS(TdaEngineDataSet, TdaDataSet)

  explicit TdaEngineDataSet(TComponent* AOwner);
  ~TdaEngineDataSet() override;

  void BuildFieldList() override;
  // A query returning rows only; anything else raises EDataError with the database's reason.
  void GetFieldsForSQL(std::vector<std::unique_ptr<TppField>>& aList, TStrings& aSQL) override;

 protected:
  void Open() override;
  void Close() override;

  // A query on the session's database with the statement, not yet opened; EDataError when the
  // dataset has no database.
  virtual std::unique_ptr<TDataSet> MakeQuery(const String& aSQL) const = 0;

 private:
  // MakeQuery's query, opened; any failure an EDataError.
  std::unique_ptr<TDataSet> OpenQuery(const String& aSQL) const;

  std::unique_ptr<TDataSet> query_;
};
