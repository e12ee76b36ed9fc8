// TAdsQuery: an SQL text run through an engine statement. A statement that returns rows is the
// dataset's cursor (Open); others run through ExecSQL. ":name" parameters are bound by their
// position in Params, optionally taken from a master DataSource's fields of the same name.
#pragma once

#include <memory>
#include <vector>

#include "adsdb/AdsDataSet.h"
#include "platform/data/Params.h"

class TStringList;
class TStrings;
class TAdsQuery;

// Follows the master DataSource: a new master record runs the query again.
class TAdsQueryDataLink : public TDataLink {
  KOVAR_CLASS(TAdsQueryDataLink, TDataLink)
 public:
  explicit TAdsQueryDataLink(TAdsQuery* query) : query_(query) {}

 protected:
  void ActiveChanged() override;
  void RecordChanged(TField* field) override;
  void CheckBrowseMode() override;

 private:
  TAdsQuery* query_;
};

class TAdsQuery : public TAdsExtendedDataSet {
  KOVAR_CLASS(TAdsQuery, TAdsExtendedDataSet)
 public:
  explicit TAdsQuery(TComponent* AOwner = nullptr);
  ~TAdsQuery() override;

  static void Publish(TPublisher<TAdsQuery>& p);

  TStrings* SQL() const;
  void SetSQL(TStrings* value);
  TParams* Params() const { return params_.get(); }
  void SetParams(TParams* value);
  TParam* ParamByName(const String& name) const { return params_->ParamByName(name); }
  bool Prepared() const { return prepared_; }
  void Prepare();
  void UnPrepare();
  void ExecSQL();
  // Rows the last statement changed, or -1 when the engine cannot say.
  Integer RowsAffected() const { return rowsAffected_; }

  bool RequestLive() const { return requestLive_; }
  void SetRequestLive(bool value) { requestLive_ = value; }
  bool ParamCheck() const { return paramCheck_; }
  void SetParamCheck(bool value) { paramCheck_ = value; }
  // While set, Open gives the query's columns, typed as a run would type them, and no rows: the
  // statement is prepared and described, never run.
  bool DescribeOnly() const { return describeOnly_; }
  void SetDescribeOnly(bool value) { describeOnly_ = value; }
  bool ReadAllColumns() const { return readAllColumns_; }
  void SetReadAllColumns(bool value) { readAllColumns_ = value; }
  bool Constrained() const { return constrained_; }
  void SetConstrained(bool value) { constrained_ = value; }
  Integer WaitCursor() const { return waitCursor_; }
  void SetWaitCursor(Integer value) { waitCursor_ = value; }
  TDataSource* DataSource() const;
  void SetDataSource(TDataSource* value);
  TDataSource* GetDataSource() const override { return DataSource(); }
  TAdsTableTypes SourceTableType() const { return TableType(); }
  void SetSourceTableType(TAdsTableTypes value);

  // Passwords for encrypted tables the statement reads; they last as long as the statement.
  void EnableEncryption(const String& password);
  void SetTablePassword(const String& tableName, const String& password);

  void SetDatabaseName(const String& value) override;
  void ReleaseConnectionHandles() override;
  Integer GetLastAutoInc() override;
  Integer GetCursorRecNo() override;
  // Closes and runs the statement again with the master's current values.
  void RefreshParams();
  void SetParamsFromDataSource();
  ADSHANDLE StatementHandle() const { return statement_; }
  void FreeStatement();

  // Provider support.
  void PSExecute() override { ExecSQL(); }
  TParams* PSGetParams() override { return params_.get(); }
  void PSSetParams(TParams* params) override;
  String PSGetTableName() override;
  void PSSetCommandText(const String& text) override;
  std::unique_ptr<TIndexDef> PSGetDefaultOrder() override;
  void GetProviderAttributes(std::vector<TField*>& masterFields, std::vector<TField*>& detailFields) override;

  // The opaque bytes kept for the component stream as "Data" (cleared when the SQL changes).
  const std::vector<Byte>& Data() const { return data_; }
  void SetData(std::vector<Byte> value) { data_ = std::move(value); }

 protected:
  ADSHANDLE CreateHandle() override;
  void InternalClose() override;
  void DefineProperties(TFiler* Filer) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void QueryChanged();
  void CreateStatement();
  // The cursor the statement made, or AdsNoHandle for a statement without rows.
  ADSHANDLE ExecuteStatement();
  void Check(UNSIGNED32 result) const;

  std::unique_ptr<TStringList> sql_;
  bool prepared_ = false;
  bool readAllColumns_ = false;
  bool describeOnly_ = false;
  std::unique_ptr<TParams> params_;
  bool requestLive_ = false;
  bool constrained_ = false;
  bool paramCheck_ = true;
  std::unique_ptr<TAdsQueryDataLink> dataLink_;
  ADSHANDLE statement_ = AdsNoHandle;
  ADSHANDLE onTheFlyConnection_ = AdsNoHandle;
  Integer rowsAffected_ = -1;
  Integer waitCursor_ = 0;
  std::vector<Byte> data_;
};
