// TQuery: an SQL text run through an engine statement on the dataset's database. Open wants a
// statement that gives rows; ExecSQL runs any other. ":name" parameters are found in the text
// and bound by position; those not given a value take the field of the same name of the master
// DataSource's dataset, and a new master record runs the query again. With RequestLive a
// single-table SELECT opens as an editable cursor; any other query is read-only.
//
// TStoredProc stands for a server's stored procedure: the engine has none, so preparing,
// opening or executing one raises. TDataSetUpdateObject is the bare component that other
// datasets' UpdateObject properties refer to.
#pragma once

#include <memory>

#include "platform/data/DataLink.h"
#include "platform/data/Params.h"
#include "platform/dbtables/BDEDataSet.h"

class TStringList;
class TStrings;
class TQuery;

// The parameters without a value of their own take the field of the same name of the master
// source's dataset, when it is active.
void TakeParamsFromMaster(TParams& params, TDataSource* source);
// Runs a detail query again for its master's current record: closes and opens dataSet when the
// source's dataset is active and not editing a key.
void ReopenForMaster(TDataSet& dataSet, TDataSource* source);

class TQueryDataLink : public TDataLink {
  KOVAR_CLASS(TQueryDataLink, TDataLink)
 public:
  explicit TQueryDataLink(TQuery* query) : query_(query) {}

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;

 private:
  TQuery* query_;
};

class TQuery : public TDBDataSet {
  KOVAR_CLASS(TQuery, TDBDataSet)
 public:
  explicit TQuery(TComponent* AOwner = nullptr);
  ~TQuery() override;

  TStrings* SQL() const;
  void SetSQL(TStrings* value);
  TParams* Params() const { return params_.get(); }
  TParam* ParamByName(const String& name) const { return params_->ParamByName(name); }
  bool RequestLive() const { return requestLive_; }
  void SetRequestLive(bool value);
  TDataSource* DataSource() const { return dataLink_->DataSource(); }
  void SetDataSource(TDataSource* value);
  TDataSource* GetDataSource() const override { return DataSource(); }
  void Notification(TComponent* AComponent, TOperation Operation) override;

  bool Prepared() const { return statement_ != 0; }
  // Makes the statement and prepares the text; the database is opened for it.
  void Prepare();
  void UnPrepare();
  void ExecSQL();
  // Rows the last ExecSQL changed, or -1 when the engine did not say.
  Integer RowsAffected() const { return rowsAffected_; }
  // Whether the text has a WHERE clause outside quoted strings.
  bool HasWhereClause() const;
  // Closes and opens again with the master's current values.
  void RefreshParams();

 protected:
  ADSHANDLE CreateHandle() override;
  void DestroyHandle() override;
  bool AcceptsRecordCallbacks() const override { return !(requestLive_ && HasWhereClause()); }

 private:
  void QueryChanged();
  void BindParams();
  // Runs the prepared statement; the cursor it made, or 0.
  ADSHANDLE Execute();
  void FreeStatement();

  std::unique_ptr<TStringList> sql_;
  std::unique_ptr<TParams> params_;
  std::unique_ptr<TQueryDataLink> dataLink_;
  ADSHANDLE statement_ = 0;
  bool requestLive_ = false;
  // The statement opened the database and holds it until it is freed.
  bool holdsDatabase_ = false;
  Integer rowsAffected_ = -1;
};

class TStoredProc : public TDBDataSet {
  KOVAR_CLASS(TStoredProc, TDBDataSet)
 public:
  explicit TStoredProc(TComponent* AOwner = nullptr);
  ~TStoredProc() override;

  const String& StoredProcName() const { return storedProcName_; }
  void SetStoredProcName(const String& value);
  TParams* Params() const { return params_.get(); }
  TParam* ParamByName(const String& name) const { return params_->ParamByName(name); }
  void Prepare();
  void ExecProc();

 protected:
  ADSHANDLE CreateHandle() override;

 private:
  [[noreturn]] void RefuseProcedure() const;
  String storedProcName_;
  std::unique_ptr<TParams> params_;
};

class TDataSetUpdateObject : public TComponent {
  KOVAR_CLASS(TDataSetUpdateObject, TComponent)
 public:
  explicit TDataSetUpdateObject(TComponent* AOwner = nullptr) : TComponent(AOwner) {}
};
