// The library's datasets over the class library's query, stored procedure and database
// datasets: each carries the per-field setting lists, the picture-mask check and the record
// filter of TwwDataSetCore. The query-by-example dataset is in QbeDataSet.h.
//
// The library's datasets (controls/foundation/FilterDataSets.h: query and stored procedure;
// QbeDataSet.h: query by example, with its answer tables in AnswerTables.h) extend the class
// library's datasets through one template layer over each base, and keep their setting lists,
// options and record-filter state in one TwwDataSetCore each, so the record callback, the setters
// and the filter's field reads are written once for every family; the dataset answers its core
// through TwwFilteredDataSet, which is how the one engine callback finds it. The filter's field
// reads size their buffer for the value read (the memo size bounds only memo text). A cancelled
// filtering run (Escape) asks for the records back while the engine is still fetching, so the
// resynchronisation waits for the fetch's end (the dataset's next change notice).
#pragma once

#include "controls/foundation/FilterDataSetCore.h"
#include "platform/components/TypInfo.h"
#include "platform/dbtables/Query.h"

// The warnings of a record filter the dataset cannot take.
namespace FilterWarnings {
inline constexpr const char* LiveQuery =
    "Local filtering is not supported on a Live-Query which contains a Where clause in the SQL string. "
    "To perform a local filter on this query, you will need to set its RequestLive property to False.";
inline constexpr const char* Qbe = "Local Filtering is not supported on this QBE.";
}  // namespace FilterWarnings

// Stores nothing itself: after the dataset stored its handler, installs or removes the
// callback and warns with Warning when the active dataset refused it.
void ApplyFilterHandler(TwwDataSetCore& core, const char* Warning);

// What every library dataset adds to its class library dataset (Base): the core, the typed
// OnFilter handler of the dataset class Self, and the overrides that run the core. Without a
// filter warning (the table dataset) a handler is installed or removed whether the dataset is
// active or not, and a refusal is not reported.
template <class Base, class Self, class FilterEvent>
class TwwFilteredBase : public Base, public TwwFilteredDataSet {
 public:
  TwwFilteredBase(TComponent* AOwner, TwwDataSetCore::TFilterKind kind, const char* filterWarning)
      : Base(AOwner), core_(*this, kind), filterWarning_(filterWarning) {
    core_.HandlerAssigned = [this] { return static_cast<bool>(onFilter_); };
    core_.RunHandler = [this](bool& accept) { onFilter_(static_cast<Self*>(this), accept); };
    core_.ValueGetter = TwwGetFieldValueFunc(this, &TwwFilteredBase::GetFilterFieldValue);
  }
  // Closed while the core still stands, so closing sees the dataset going; the lookup tables
  // go before the core does.
  ~TwwFilteredBase() override {
    this->Destroying();
    this->CloseOnDestroy();
    core_.LookupTables().Free();
  }

  TwwDataSetCore& FilterCore() override { return core_; }
  const FilterEvent& OnFilter() const { return onFilter_; }
  void SetOnFilter(FilterEvent value) {
    onFilter_ = value;
    if (filterWarning_) ApplyFilterHandler(core_, filterWarning_);
    else core_.InstallHandler();
  }
  // Record numbers do not hold under a record filter.
  bool IsSequenced() override { return core_.IsSequenced(Base::IsSequenced()); }
  void DataEvent(TDataEvent event, const void* info) override {
    Base::DataEvent(event, info);
    core_.AfterDataEvent(event);
  }
  TParam* GetFilterFieldValue(const String& FieldName) { return core_.GetFilterFieldValue(FieldName); }
  void Notification(TComponent* AComponent, TOperation Operation) override {
    Base::Notification(AComponent, Operation);
    if (Operation == opRemove) core_.LookupTables().Forget(AComponent);
  }

 protected:
  void DoAfterOpen() override {
    Base::DoAfterOpen();
    core_.AfterOpen();
  }
  void DoBeforePost() override {
    Base::DoBeforePost();
    core_.CheckPictureMasks();
  }
  void DoOnCalcFields() override {
    core_.PruneLists();
    core_.CalcLookups();
    Base::DoOnCalcFields();
  }
  // A lookup table that failed to open is tried again after the dataset closed.
  void CloseCursor() override {
    Base::CloseCursor();
    core_.LookupTables().ForgetFailures();
    core_.Closed();
  }
  Integer GetNextRecords() override {
    const Integer count = Base::GetNextRecords();
    core_.RestoreFilterCursor();
    return count;
  }
  // The dataset's standard events and its database.
  static void PublishBasics(TPublisher<Self>& p) {
    Self::PublishStandard(p);
    p.Property("DatabaseName", &TDBDataSet::DatabaseName, &TDBDataSet::SetDatabaseName);
    p.Property("SessionName", &TDBDataSet::SessionName, &TDBDataSet::SetSessionName);
  }

  TwwDataSetCore core_;

 private:
  const char* filterWarning_;
  FilterEvent onFilter_;
};

// The published settings every library dataset shares; ValidateWithMask (always written)
// where the dataset checks masks on post.
template <class T>
void PublishFilterSettings(TPublisher<T>& p, bool withValidateWithMask) {
  p.Property(
      "ControlType", [](T& self) { return self.FilterCore().ControlType(); },
      [](T& self, TStrings* value) { self.FilterCore().SetControlType(value); });
  p.Property(
      "LookupFields", [](T& self) { return self.FilterCore().LookupFields(); },
      [](T& self, TStrings* value) { self.FilterCore().SetLookupFields(value); });
  p.Property(
      "LookupLinks", [](T& self) { return self.FilterCore().LookupLinks(); },
      [](T& self, TStrings* value) { self.FilterCore().SetLookupLinks(value); });
  p.Property(
      "PictureMasks", [](T& self) { return self.FilterCore().PictureMasks(); },
      [](T& self, TStrings* value) { self.FilterCore().SetPictureMasks(value); });
  if (withValidateWithMask)
    p.Property(
        "ValidateWithMask", [](T& self) { return self.FilterCore().ValidateWithMask(); },
        [](T& self, bool value) { self.FilterCore().SetValidateWithMask(value); });
  p.Property("OnFilter", &T::OnFilter, &T::SetOnFilter);
  p.Property(
       "OnFilterOptions", [](T& self) { return self.FilterCore().OnFilterOptions(); },
       [](T& self, TwwOnFilterOptions value) { self.FilterCore().SetOnFilterOptions(value); })
      .Default(TwwOnFilterOptions{ofoEnabled, ofoShowHourGlass});
  p.Property(
      "OnFilterEscape", [](T& self) { return self.FilterCore().OnFilterEscape; },
      [](T& self, TDataSetNotifyEvent value) { self.FilterCore().OnFilterEscape = value; });
  p.Property(
      "OnInvalidValue", [](T& self) { return self.FilterCore().OnInvalidValue; },
      [](T& self, TwwInvalidValueEvent value) { self.FilterCore().OnInvalidValue = value; });
}

class TwwQuery;
using TwwQueryFilterEvent = TMethodRef<void(TwwQuery* query, bool& Accept)>;

// A query that shows its records through the library's record filter. A live query whose
// SQL has a WHERE clause takes no record filter: assigning one warns and leaves it unfiltered.
class TwwQuery : public TwwFilteredBase<TQuery, TwwQuery, TwwQueryFilterEvent> {
  KOVAR_CLASS(TwwQuery, TQuery)
 public:
  explicit TwwQuery(TComponent* AOwner = nullptr);
  ~TwwQuery() override;
  static void Publish(TPublisher<TwwQuery>& p);
};

class TwwStoredProc;
using TwwStoredProcFilterEvent = TMethodRef<void(TwwStoredProc* StoredProc, bool& Accept)>;

// A stored procedure's dataset with the library's settings. Its record filter runs whatever
// ofoEnabled says, without hourglass or Escape.
class TwwStoredProc : public TwwFilteredBase<TStoredProc, TwwStoredProc, TwwStoredProcFilterEvent> {
  KOVAR_CLASS(TwwStoredProc, TStoredProc)
 public:
  explicit TwwStoredProc(TComponent* AOwner = nullptr);
  ~TwwStoredProc() override;
  static void Publish(TPublisher<TwwStoredProc>& p);
};
