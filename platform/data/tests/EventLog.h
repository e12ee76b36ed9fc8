// Records dataset events and data-link notifications in order, for the scenario tests.
#pragma once

#include <vector>

#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"

// Collects dataset events and link notifications as strings in a single list, so a test can
// compare their order across both sources. Attach points a dataset's events at handlers that add
// their own names, while TLogLink adds its entries with a prefix through a reference to the same
// log. Take hands over what has gathered and starts afresh. The log must outlive the links and the
// attached events, since both refer back to it.
class TEventLog : public TObject {
 public:
  std::vector<String> Entries;

  // Assignment replaces handlers that were set on these events before. Entries carry no dataset
  // name, so two datasets attached to one log cannot be told apart.
  void Attach(TDataSet& ds) {
    ds.BeforeScroll = TDataSetNotifyEvent(this, &TEventLog::OnBeforeScroll);
    ds.AfterScroll = TDataSetNotifyEvent(this, &TEventLog::OnAfterScroll);
    ds.BeforeEdit = TDataSetNotifyEvent(this, &TEventLog::OnBeforeEdit);
    ds.AfterEdit = TDataSetNotifyEvent(this, &TEventLog::OnAfterEdit);
    ds.BeforeInsert = TDataSetNotifyEvent(this, &TEventLog::OnBeforeInsert);
    ds.AfterInsert = TDataSetNotifyEvent(this, &TEventLog::OnAfterInsert);
    ds.BeforePost = TDataSetNotifyEvent(this, &TEventLog::OnBeforePost);
    ds.AfterPost = TDataSetNotifyEvent(this, &TEventLog::OnAfterPost);
    ds.BeforeCancel = TDataSetNotifyEvent(this, &TEventLog::OnBeforeCancel);
    ds.AfterCancel = TDataSetNotifyEvent(this, &TEventLog::OnAfterCancel);
    ds.BeforeDelete = TDataSetNotifyEvent(this, &TEventLog::OnBeforeDelete);
    ds.AfterDelete = TDataSetNotifyEvent(this, &TEventLog::OnAfterDelete);
    ds.OnNewRecord = TDataSetNotifyEvent(this, &TEventLog::OnNewRecord);
    ds.BeforeOpen = TDataSetNotifyEvent(this, &TEventLog::OnBeforeOpen);
    ds.AfterOpen = TDataSetNotifyEvent(this, &TEventLog::OnAfterOpen);
    ds.BeforeClose = TDataSetNotifyEvent(this, &TEventLog::OnBeforeClose);
    ds.AfterClose = TDataSetNotifyEvent(this, &TEventLog::OnAfterClose);
  }
  void Add(const String& s) { Entries.push_back(s); }
  // Moves the entries out and leaves the list empty, so consecutive calls return separate
  // stretches of the history.
  std::vector<String> Take() { return std::exchange(Entries, {}); }

// Builds both the method name and the logged text from one word: BeforeScroll gives
// OnBeforeScroll, which adds "BeforeScroll".
#define KOVAR_LOG_EVENT(Name) \
  void On##Name(TDataSet*) { Add(#Name); }
  KOVAR_LOG_EVENT(BeforeScroll)
  KOVAR_LOG_EVENT(AfterScroll)
  KOVAR_LOG_EVENT(BeforeEdit)
  KOVAR_LOG_EVENT(AfterEdit)
  KOVAR_LOG_EVENT(BeforeInsert)
  KOVAR_LOG_EVENT(AfterInsert)
  KOVAR_LOG_EVENT(BeforePost)
  KOVAR_LOG_EVENT(AfterPost)
  KOVAR_LOG_EVENT(BeforeCancel)
  KOVAR_LOG_EVENT(AfterCancel)
  KOVAR_LOG_EVENT(BeforeDelete)
  KOVAR_LOG_EVENT(AfterDelete)
  KOVAR_LOG_EVENT(NewRecord)
  KOVAR_LOG_EVENT(BeforeOpen)
  KOVAR_LOG_EVENT(AfterOpen)
  KOVAR_LOG_EVENT(BeforeClose)
  KOVAR_LOG_EVENT(AfterClose)
#undef KOVAR_LOG_EVENT
};

// A data link that writes each notification into a log ("link:" prefix).
class TLogLink : public TDataLink {
 public:
  explicit TLogLink(TEventLog& log, Integer bufferCount = 1) : log_(log) { SetBufferCount(bufferCount); }

 protected:
  void ActiveChanged() override { log_.Add("link:ActiveChanged"); }
  void CheckBrowseMode() override { log_.Add("link:CheckBrowseMode"); }
  void DataSetChanged() override { log_.Add("link:DataSetChanged"); }
  // Zero is logged too, so a move inside the window stays visible.
  void DataSetScrolled(Integer distance) override { log_.Add("link:DataSetScrolled(" + std::to_string(distance) + ")"); }
  void EditingChanged() override { log_.Add("link:EditingChanged"); }
  void LayoutChanged() override { log_.Add("link:LayoutChanged"); }
  // A null field means the notification names no single field; it is logged as nil instead of
  // being dereferenced.
  void RecordChanged(TField* field) override {
    log_.Add("link:RecordChanged(" + (field ? field->FieldName() : String("nil")) + ")");
  }
  void UpdateData() override { log_.Add("link:UpdateData"); }

 private:
  TEventLog& log_;
};
