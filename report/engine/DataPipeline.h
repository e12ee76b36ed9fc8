// TppDataPipeline: the record cursor every report reads through. It knows nothing of where
// the records come from (descendants supply the data); it owns the traversal: a range with a
// configurable beginning, end and direction, the count of records traversed, the state flags
// that tell the engine whether the range is empty, at its start or at its end, detail
// pipelines following their master, the skipping of master records that have no details,
// and the events by which bands, groups and components follow the cursor.
//
// Reports read data only through pipelines (`report/engine/DataPipeline.h`). `TppDataPipeline` owns
// the traversal and nothing else: the range (`RangeBegin`, `RangeEnd`, `RangeEndCount`, `MoveBy`),
// the state flags the engine reads (`ppdaFirstRecord`, `ppdaLastRecord`, `ppdaNoRecords`),
// `TraversalCount` and `RecordIndex`, and the events 36-47 and 73 of
// `report/foundation/EventIds.h`. A raw move holds back its notifications until it ends, also when
// the data raises. Bookmarks are values (`TppBookmark`, the dataset's bookmark bytes), so a
// bookmark the engine keeps per page never dangles; an empty one means none.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/Alignment.h"
#include "platform/runtime/Variant.h"
#include "report/engine/Printable.h"
#include "report/foundation/Relative.h"
#include "report/foundation/ReportTypes.h"

class TStream;
class TStrings;
class TppField;
class TppMasterFieldLink;
class TppLinkRangeIndex;
class TppDataPipelineList;

// The state flags, combined in a TppDataPipelineState.
using TppDataPipelineState = Byte;
constexpr TppDataPipelineState ppdaFirstRecord = 1;
constexpr TppDataPipelineState ppdaLastRecord = 2;
constexpr TppDataPipelineState ppdaNoRecords = 4;
constexpr TppDataPipelineState ppdaAllStates = ppdaFirstRecord | ppdaLastRecord | ppdaNoRecords;

// A pipeline bookmark is a value (the dataset's bookmark bytes, or an integer a pipeline
// without real bookmarks encodes): copies stay valid whatever happens to the data, and an
// empty bookmark means none.
using TppBookmark = String;
TppBookmark ppIntegerBookmark(Int64 value);
// The integer a bookmark holds (its bytes read little-endian, at most eight); 0 when empty.
Int64 ppBookmarkToInteger(const TppBookmark& bookmark);

class TppDataPipeline : public TppRelative, public IppPipelineFields {
  KOVAR_CLASS(TppDataPipeline, TppRelative)

  explicit TppDataPipeline(TComponent* AOwner);
  ~TppDataPipeline() override;

  // ---- navigation, driven by the engine, the report, groups and scripts ----
  void Open();
  void Close();
  void First();
  void Next();
  void Prior();
  void Last();
  bool GetBOF();
  bool GetEOF();
  void DoOnTraversal();

  // ---- state ----
  TppDataPipelineState State() const { return state_; }
  void AddStateFlags(TppDataPipelineState flags) { state_ |= flags; }
  void RemoveStateFlags(TppDataPipelineState flags) { state_ &= static_cast<TppDataPipelineState>(~flags); }
  bool DataTraversed() const { return dataTraversed_; }
  Integer TraversalCount() const { return traversalCount_; }
  void SetTraversalCount(Integer value) { traversalCount_ = value; }
  Integer RecordIndex() const { return recordIndex_; }
  // A detail whose state holds LastRecord keeps the index its range end left.
  void SetRecordIndex(Integer value);
  Integer LastRecordIndex() const { return lastRecordIndex_; }
  const TppBookmark& CurrentRecordBookmark() const { return currentRecordBookmark_; }
  void SetCurrentRecordBookmark(const TppBookmark& value) { currentRecordBookmark_ = value; }
  // The details taking part in the no-records skip (empty when the skip is off).
  const std::vector<TppDataPipeline*>& DetailPipelines() const { return detailPipelines_; }
  bool NoDetailMatch() const { return noDetailMatch_; }
  bool DetailReady() const { return detailReady_; }
  TppLinkRangeIndex* LinkRangeIndex() const { return linkRangeIndex_.get(); }

  // ---- properties ----
  TppDataPipeline* MasterDataPipeline() const { return master_; }
  // Refuses (silently) the pipeline itself and any pipeline whose chain of masters holds
  // this one, so no cycle can form.
  void SetMasterDataPipeline(TppDataPipeline* value);
  bool IsInMasterChain(const TppDataPipeline* pipeline) const;
  Integer MoveBy() const { return moveBy_; }
  void SetMoveBy(Integer value);
  TppRangeBeginType RangeBegin() const { return rangeBegin_; }
  void SetRangeBegin(TppRangeBeginType value);
  TppRangeEndType RangeEnd() const { return rangeEnd_; }
  void SetRangeEnd(TppRangeEndType value);
  Integer RangeEndCount() const { return rangeEndCount_; }
  void SetRangeEndCount(Integer value);
  bool SkipWhenNoRecords() const { return skipWhenNoRecords_; }
  void SetSkipWhenNoRecords(bool value);
  bool Visible() const { return visible_; }
  void SetVisible(bool value) { visible_ = value; }
  const String& PendingMasterName() const { return pendingMasterName_; }
  const String& StreamedUserName() const { return streamedUserName_; }
  void SetUserName(const String& aUserName) override;

  // Takes the master named by the stream from the list; a name not in the list is left
  // pending, so links to a master in a module not yet open are kept.
  void ResolveMasterByName(TppDataPipelineList* list);
  TComponent* GetDataView() const;
  void SetDataView(TComponent* value);
  // Called by the report before each run with every pipeline it uses.
  virtual void PrepareTraversal(TppDataPipelineList* list);

  // ---- field tests shared by every pipeline ----
  // Position of the name among GetFieldNames (ignoring case), -1 when absent.
  Integer IndexOfFieldName(const String& name);
  // The value of the field whose alias this is, with the type's neutral value for a null.
  Variant GetFieldValueByAlias(const String& alias);

  // ---- what descendants supply ----
  virtual void BuildDetailList(TppDataPipelineList* list);
  virtual bool CursorBOF() = 0;
  virtual bool CursorEOF() = 0;
  virtual void CloseData() = 0;
  virtual bool GetActive() = 0;
  virtual void CursorFirst();
  virtual void CursorLast();
  virtual void OpenData() = 0;
  // Moves the data n records; answers how many it moved.
  virtual Integer CursorMoveBy(Integer n) = 0;
  virtual bool GetAutoCreateFields() const = 0;
  virtual void SetAutoCreateFields(bool value) = 0;
  virtual TppField* GetCurrentField() const = 0;
  virtual bool GetCreatingFields() const = 0;
  virtual Integer GetFieldCount() = 0;
  virtual TppField* GetField(Integer index) = 0;
  virtual Integer GetLinkCount() const = 0;
  virtual TppMasterFieldLink* GetLink(Integer index) const = 0;
  virtual bool GetFieldIsNull(const String& name) = 0;
  virtual void DoOnRecordPositionChange();
  virtual void DoOnMasterRecordPositionChange();
  virtual void FreeBookmark(TppBookmark& bookmark) = 0;
  virtual TppBookmark GetBookmark() = 0;
  virtual String GetDataSetName() = 0;
  // Clears the list and fills it; true when it is not empty.
  virtual bool GetFieldNames(TStrings* list) = 0;
  virtual TAlignment GetFieldAlignment(const String& name) = 0;
  virtual Double GetFieldAsDouble(const String& name) = 0;
  // The blob field holding a picture, or null.
  virtual TObject* GetFieldAsPicture(const String& name) = 0;
  virtual String GetFieldAsString(const String& name) = 0;
  TppDataType GetFieldDataType(const String& name) override = 0;
  virtual Integer GetFieldDisplayWidth(const String& name) = 0;
  virtual bool GetFieldIsCalculated(const String& name) = 0;
  virtual Integer GetFieldSize(const String& name) = 0;
  virtual Variant GetFieldValue(const String& name) = 0;
  virtual void GotoBookmark(const TppBookmark& bookmark);
  // -1, 0 or 1; the base compares the bookmarks as integers.
  virtual Integer CompareBookmarks(const TppBookmark& a, const TppBookmark& b);
  // Write-back, for layouts kept in a table; the base does nothing.
  virtual void Edit() {}
  virtual void CopyFieldToStream(const String& name, TStream& stream) { (void)name; (void)stream; }
  virtual void Insert() {}
  virtual void Delete() {}
  virtual bool Locate(const String& name, const Variant& value, unsigned options) {
    (void)name; (void)value; (void)options;
    return false;
  }
  virtual void Post() {}
  virtual void CopyStreamToField(const String& name, TStream& stream) { (void)name; (void)stream; }
  virtual void SetFieldValue(const String& name, const Variant& value) { (void)name; (void)value; }
  // Field management.
  virtual void AddField(TppField* field) = 0;
  virtual void CreateFields() = 0;
  virtual Integer DefineField(const String& name, TppDataType dataType, Integer size) = 0;
  virtual void FreeFields() = 0;
  virtual Integer RemoveField(TppField* field) = 0;
  virtual String GetFieldAlias(const String& name) = 0;
  virtual String GetFieldName(const String& alias) = 0;
  virtual bool GetFieldAliases(TStrings* list) = 0;
  virtual TppField* GetFieldForAlias(const String& alias) = 0;
  virtual TppField* GetFieldForName(const String& name) = 0;
  virtual Integer IndexOfFieldNameInFields(const String& name) = 0;
  virtual Integer IndexOfField(TppField* field) = 0;
  virtual bool IsDataTypeSupported(TppDataType dataType) = 0;
  virtual void InsertField(Integer index, TppField* field) = 0;
  // Master/detail.
  // True only with a master and at least one master field link.
  virtual bool IsDetail() const = 0;
  virtual void FreeMasterFieldLinks() = 0;
  virtual Integer CompareToMaster() = 0;
  virtual void GotoFirstDetail() = 0;
  virtual void GotoLastDetail() = 0;
  virtual void MoveDetailBy(Integer n) = 0;

  // ---- notifications ----
  void DataChanged();
  void DataSourceChanged();
  void Notify(TppCommunicator* aCommunicator, Byte aOperation) override;
  void EventNotify(TObject* aSender, Integer aEventID, TraParamList* aParams) override;

  // ---- streaming ----
  bool IsTopLevelObject() const override { return true; }
  // What data-aware printables ask: data while the pipeline is active; a field name the
  // pipeline's field list does not hold is refused at design time; fields shown by alias.
  bool CanSupplyData() override { return GetActive(); }
  bool RejectsFieldName(const String& name) override { return GetFieldCount() > 0 && !GetFieldForName(name); }
  String GetFieldDisplayName(const String& name) override { return GetFieldAlias(name); }
  bool HasParent() const override;
  TComponent* GetParentComponent() const override;
  void SetParentComponent(TComponent* Value) override;
  void ReadState(TReader* Reader) override;
  void DefineProperties(TFiler* Filer) override;

  TNotifyEvent OnClose, OnDataChange, OnFirst, OnGotoBookmark, OnLast, OnMasterRecordPositionChange, OnNext,
      OnOpen, OnPrior, OnRecordPositionChange, OnTraversal;

 protected:
  // Raw move of n records: RecordIndex grows in the direction of traversal; notifications
  // wait until the move ends, also when it raises.
  void MoveCursor(Integer n);
  void UpdateState();
  void UpdateMoveBy();
  void DoOnGotoBookmark();
  bool AnyDetailHasRecords();
  void SkipForward();
  void SkipBackward();
  void StepForward();
  void StepBackward();
  bool DetailAtRangeStart();
  bool DetailAtRangeEnd();
  void PrepareLinks();
  // After any change of the link set: a detail seeks nothing until PrepareTraversal.
  void ResetLinks();
  bool Moving() const { return moving_; }
  // Collects a detail for the no-records skip and links both ways.
  void AddDetailPipeline(TppDataPipeline* detail);
  bool HasDetailPipeline(const TppDataPipeline* detail) const;
  bool BothRangeEndsCurrent() const { return rangeBegin_ == rbCurrentRecord && rangeEnd_ == reCurrentRecord; }
  bool Loading() const;
  // Guards of DataChanged and DataSourceChanged.
  bool NotifyingSuppressed() const;
  void FireEvent(const TNotifyEvent& handler, Integer eventId);

  // Master/detail link state, kept here and worked by the field-aware descendant.
  bool noDetailMatch_ = false;
  bool detailReady_ = false;
  bool keyValuesPrepared_ = false;
  std::vector<Variant> detailKeyValues_;
  std::vector<Variant> masterKeyValues_;
  Integer detailKeyReadIndex_ = -1;
  Integer masterKeyReadIndex_ = -1;
  Integer lastComparison_ = 0;
  std::unique_ptr<TppLinkRangeIndex> linkRangeIndex_;

 private:
  TppDataPipeline* master_ = nullptr;
  Integer moveBy_ = 1;
  TppRangeBeginType rangeBegin_ = rbFirstRecord;
  TppRangeEndType rangeEnd_ = reLastRecord;
  Integer rangeEndCount_ = 0;
  bool skipWhenNoRecords_ = true;
  bool visible_ = true;

  TppDataPipelineState state_ = 0;
  bool dataTraversed_ = false;
  Integer traversalCount_ = 0;
  Integer recordIndex_ = 0;
  Integer lastRecordIndex_ = -1;
  TppBookmark currentRecordBookmark_;
  std::vector<TppDataPipeline*> detailPipelines_;
  bool skipCheck_ = false;
  bool moving_ = false;
  bool closing_ = false;
  bool acceptingDataView_ = false;
  String pendingMasterName_;
  String streamedUserName_;
};
