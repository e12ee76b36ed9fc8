// TppDBPipeline: the pipeline reports use, reading the dataset of a TDataSource. It maps
// dataset field types to report data types, answers field values (neutral values for names
// the dataset does not know, or while there are no records), positions on bookmarks (by
// counting the records traversed when a bookmark no longer holds), writes back for layouts
// kept in tables, and takes as details the pipelines whose datasets the dataset itself
// drives (through their published DataSource or MasterSource).
//
// `TppDBPipeline` (`report/engine/DBPipeline.h`) reads a `TDataSource`'s dataset. Its automatic
// fields are built also while the dataset is closed: a closed dataset that knows no fields reads
// its definitions and stays closed, so the designer lists the fields before anything was printed.
// Field types come from the dataset's fields or definitions and never open the data; integers come back whole (a
// large integer as a 64-bit value); a bookmark that no longer holds after the data was reopened is
// replaced by counting `TraversalCount` records from the first. A pipeline whose dataset names
// another pipeline's data source as its `DataSource` or `MasterSource` becomes that pipeline's
// detail for the skip, without links. `RegisterPipelineClasses` registers the streamable classes
// (also under the older names `TppBDEPipeline`, `TppChildBDEPipeline`) and the script descriptions
// (`report/engine/DataPipelineRtti.h`).
#pragma once

#include <functional>
#include <memory>
#include <unordered_map>

#include "platform/data/DataLink.h"
#include "platform/data/DataSource.h"
#include "report/engine/CustomDataPipeline.h"

class TDataSet;
class TField;

TppDataType ppFieldTypeToDataType(TFieldType fieldType);

// Registers the pipeline classes layouts name (fields, links, the dataset pipelines under
// their present and older names, the child data source, the report data module). Runs at
// start-up; calling again does no harm.
void RegisterPipelineClasses();

// A data link that hands its notifications to the pipeline.
class TppDBDataLink : public TDataLink {
  KOVAR_CLASS(TppDBDataLink, TDataLink)
 public:
  std::function<void()> OnActiveChanged;
  std::function<void()> OnDataChanged;
  std::function<void()> OnLayoutChanged;

 protected:
  void ActiveChanged() override {
    if (OnActiveChanged) OnActiveChanged();
  }
  void DataSetChanged() override {
    if (OnDataChanged) OnDataChanged();
  }
  void CheckBrowseMode() override {
    if (OnDataChanged) OnDataChanged();
  }
  void LayoutChanged() override {
    if (OnLayoutChanged) OnLayoutChanged();
  }
};

class TppDBPipeline : public TppCustomDataPipeline {
  KOVAR_CLASS(TppDBPipeline, TppCustomDataPipeline)

  explicit TppDBPipeline(TComponent* AOwner);
  ~TppDBPipeline() override;

  static void Publish(TPublisher<TppDBPipeline>& p);

  TDataSource* DataSource() const { return dataLink_ ? dataLink_->DataSource() : nullptr; }
  void SetDataSource(TDataSource* value);
  bool OpenDataSource() const { return openDataSource_; }
  void SetOpenDataSource(bool value) { openDataSource_ = value; }
  bool CloseDataSource() const { return closeDataSource_; }
  void SetCloseDataSource(bool value) { closeDataSource_ = value; }
  bool RefreshAfterPost() const { return refreshAfterPost_; }
  void SetRefreshAfterPost(bool value) { refreshAfterPost_ = value; }
  // The dataset of DataSource, or null.
  TDataSet* DataSet() const;
  // The data source the dataset takes its master values from (its published DataSource,
  // else MasterSource), or null.
  TDataSource* GetMasterSource() const;
  // True when the name resolves to a field of the dataset; database errors answer false.
  // Names are resolved once while the dataset stays open with the same fields.
  bool ResolveField(const String& name);
  // The field a name the dataset has no field of stands for, or null: set by an owner that
  // knows what its dataset's fields were called before (a layout may still name them so).
  using TFieldFallback = std::function<TField*(TDataSet& aDataSet, const String& aName)>;
  void SetFieldFallback(TFieldFallback aFallback);
  TField* ResolvedField() const { return resolved_; }
  bool BookmarkValid(const TppBookmark& bookmark);

  // Settings of every dataset pipeline: a hook run after each Delete and Post, and a flag
  // that makes string values come back without trailing blanks. Both off at start.
  static std::function<void(TppDBPipeline* pipeline, TDataSet* dataSet)>& AfterWriteHook();
  static bool& TrimStringValues();

  // ---- the data operations ----
  bool CursorBOF() override;
  bool CursorEOF() override;
  bool GetActive() override;
  void OpenData() override;
  void CloseData() override;
  void CursorFirst() override;
  void CursorLast() override;
  Integer CursorMoveBy(Integer n) override;
  TppBookmark GetBookmark() override;
  void FreeBookmark(TppBookmark& bookmark) override { bookmark.clear(); }
  Integer CompareBookmarks(const TppBookmark& a, const TppBookmark& b) override;
  void GotoBookmark(const TppBookmark& bookmark) override;
  String GetDataSetName() override;
  bool GetFieldNames(TStrings* list) override;
  TAlignment GetFieldAlignment(const String& name) override;
  // From the dataset's fields or field definitions, never by opening the data.
  TppDataType GetFieldDataType(const String& name) override;
  Integer GetFieldDisplayWidth(const String& name) override;
  Integer GetFieldSize(const String& name) override;
  bool GetFieldIsCalculated(const String& name) override;
  bool GetFieldIsNull(const String& name) override;
  Double GetFieldAsDouble(const String& name) override;
  String GetFieldAsString(const String& name) override;
  TObject* GetFieldAsPicture(const String& name) override;
  Variant GetFieldValue(const String& name) override;
  void Edit() override;
  void Insert() override;
  void Delete() override;
  void Post() override;
  void CopyFieldToStream(const String& name, TStream& stream) override;
  void CopyStreamToField(const String& name, TStream& stream) override;
  void SetFieldValue(const String& name, const Variant& value) override;
  bool Locate(const String& name, const Variant& value, unsigned options) override;
  void BuildDetailList(TppDataPipelineList* list) override;

  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void Notification(TComponent* AComponent, TOperation Operation) override;

 protected:
  void LinkActiveChanged();
  void LinkDataChanged() { DataChanged(); }

 private:
  // The dataset's field of that name, else the fallback's; null when neither has one.
  TField* FindDataSetField(TDataSet* aDataSet, const String& name) const;
  // The dataset's own type of a field, without opening anything.
  bool DataSetFieldType(const String& name, TFieldType& type);
  // The type of a field already resolved under that name.
  TppDataType ResolvedFieldDataType(const String& name, TField* field);
  void ForgetFields();

  std::unique_ptr<TppDBDataLink> dataLink_;
  // Fields by the names asked for (null for a name the dataset lacks). Emptied whenever the
  // link goes active or inactive or the layout changes: fields come and go, or are renamed,
  // only while the dataset is closed.
  std::unordered_map<String, TField*> fieldsByName_;
  TDataSet* fieldsOf_ = nullptr;
  TField* resolved_ = nullptr;
  TFieldFallback fieldFallback_;
  TDataSource* dataSource_ = nullptr;
  TDataSet* dataSetSeen_ = nullptr;
  bool openDataSource_ = true;
  bool closeDataSource_ = false;
  bool refreshAfterPost_ = false;
};

// The variant a data view owns as a streamed child: it owns its fields itself and its data
// view sets its data source.
class TppChildDBPipeline : public TppDBPipeline {
  KOVAR_CLASS(TppChildDBPipeline, TppDBPipeline)

  explicit TppChildDBPipeline(TComponent* AOwner) : TppDBPipeline(AOwner) {}
  static void Publish(TPublisher<TppChildDBPipeline>& p);

  TComponent* GetChildOwner() override { return this; }
  bool HasParent() const override { return true; }
};

// The data source a data view owns as a streamed child.
class TppChildDataSource : public TDataSource {
  KOVAR_CLASS(TppChildDataSource, TDataSource)

  explicit TppChildDataSource(TComponent* AOwner = nullptr) : TDataSource(AOwner) {}
  bool HasParent() const override { return true; }
  TComponent* GetParentComponent() const override { return parent_; }
  void SetParentComponent(TComponent* Value) override { parent_ = Value; }
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  TComponent* parent_ = nullptr;
};

// The names older layouts use for the same two pipelines.
class TppBDEPipeline : public TppDBPipeline {
  KOVAR_CLASS(TppBDEPipeline, TppDBPipeline)
  explicit TppBDEPipeline(TComponent* AOwner) : TppDBPipeline(AOwner) {}
};

class TppChildBDEPipeline : public TppBDEPipeline {
  KOVAR_CLASS(TppChildBDEPipeline, TppBDEPipeline)

  explicit TppChildBDEPipeline(TComponent* AOwner) : TppBDEPipeline(AOwner) {}
  static void Publish(TPublisher<TppChildBDEPipeline>& p);

  TComponent* GetChildOwner() override { return this; }
  bool HasParent() const override { return true; }
};
