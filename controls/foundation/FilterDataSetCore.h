// What the library's datasets share, whatever class library dataset they extend: the per-field
// setting lists the controls read by name, the picture-mask check before a post, and the
// record filter (OnFilter) run on the engine cursor through a record callback, with the
// hourglass shown while it rejects records and cancellation by Escape.
//
// Each dataset holds one TwwDataSetCore and answers it through TwwFilteredDataSet, so the one
// callback finds the state of whichever dataset the engine calls it for.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/FieldValues.h"
#include "controls/foundation/LookupTables.h"
#include "platform/dbtables/BDEDataSet.h"

class TParam;
class TStringList;
class TwwDataSetCore;

// The library's datasets, as the record callback sees them.
class TwwFilteredDataSet {
 public:
  virtual TwwDataSetCore& FilterCore() = 0;

 protected:
  ~TwwFilteredDataSet() = default;
};

// The engine's record callback of every library dataset (client data: the dataset).
Integer FilterRecordCallback(std::intptr_t clientData, TRecordBuffer record);

// Whether the user pressed Escape since the loop last ran: a waiting Escape press is taken out
// (its character with it) and ofoEnabled is cleared on the dataset; every other waiting key
// stays for its window.
bool EscapePressed(TDataSet* DataSet);

// The memo bound of the filter reads (the global settings' FilterMemoSize).
Integer GetFilterMemoSize();

// Reads the blob of Field in a record buffer of DataSet into Buffer: at most the smaller of
// MaxSize and GetFilterMemoSize() - 1 bytes (none below 1), then a NUL; Buffer grows to hold
// them. The number of bytes read; a failing read raises the engine's error.
Integer ReadBlobForFilter(TBDEDataSet& DataSet, TRecordBuffer RecordBuffer, std::vector<Byte>& Buffer,
                          Integer MaxSize, TField* Field);

class TwwDataSetCore {
 public:
  // The stored-procedure dataset's filter runs whatever ofoEnabled says and never shows the
  // hourglass or looks for Escape.
  enum class TFilterKind { Standard, StoredProc };

  TwwDataSetCore(TBDEDataSet& dataSet, TFilterKind kind);
  ~TwwDataSetCore();

  TStrings* ControlType() const;
  void SetControlType(TStrings* value);
  TStrings* LookupFields() const;
  void SetLookupFields(TStrings* value);
  TStrings* LookupLinks() const;
  void SetLookupLinks(TStrings* value);
  TStrings* PictureMasks() const;
  void SetPictureMasks(TStrings* value);
  bool ValidateWithMask() const { return validateWithMask_; }
  void SetValidateWithMask(bool value) { validateWithMask_ = value; }
  TwwOnFilterOptions OnFilterOptions() const { return options_; }
  // Clearing ofoEnabled on an active dataset with a handler brings back the records the
  // filter hid; setting it again leaves the records as they are.
  void SetOnFilterOptions(TwwOnFilterOptions value);
  // The lookup tables the dataset made (components it owns).
  TwwLookupTables& LookupTables() { return lookupTables_; }

  TDataSetNotifyEvent OnFilterEscape;
  TwwInvalidValueEvent OnInvalidValue;

  // The dataset's typed OnFilter handler: whether one is assigned, and calling it.
  std::function<bool()> HandlerAssigned;
  std::function<void(bool& accept)> RunHandler;
  // The dataset's own GetFilterFieldValue, through which lookup fields resolve in the record
  // being filtered.
  TwwGetFieldValueFunc ValueGetter;

  // After the dataset stored a new handler: installs the callback on an active dataset (or
  // removes it without a handler). False when the cursor refused it.
  bool HandlerChanged();
  // Installs the callback, or removes it without a handler, active or not.
  void InstallHandler();
  // After the dataset opened: the callback goes on when a handler is assigned.
  void AfterOpen();
  bool IsSequenced(bool inherited) const { return inherited && !HandlerAssigned(); }
  // After GetNextRecords and each DataEvent: the hourglass a run showed goes, and records a
  // cancelled run hid come back.
  void RestoreFilterCursor();
  void AfterDataEvent(TDataEvent event);
  // Before the calculated fields: setting lines naming missing fields go. Done again only
  // when a line changed or the dataset closed since, with the lookup lines split afresh.
  void PruneLists();
  // The lookup fields of the current record, from the lines split when they last changed.
  void CalcLookups();
  // After the dataset closed: its fields may differ when it opens again.
  void Closed() { linesChanged_ = true; }
  // Before a post: the picture masks, when ValidateWithMask.
  void CheckPictureMasks();

  // The named field's value in the record being filtered (the current record outside a
  // filter run), in the dataset's work parameter.
  TParam* GetFilterFieldValue(const String& FieldName);

  Integer FilterRecord(TRecordBuffer record);
  TFilterHandle& FilterHandle() { return filterHandle_; }

 private:
  TBDEDataSet& dataSet_;
  TFilterKind kind_;
  std::unique_ptr<TStringList> controlType_, lookupFields_, lookupLinks_, pictureMasks_;
  bool validateWithMask_ = true;
  TwwOnFilterOptions options_{ofoEnabled, ofoShowHourGlass};
  TwwLookupTables lookupTables_;
  // The lookup lines as split after the last change of the setting lines, which clears
  // linesChanged_ (set by their OnChange), against the dataset's fields then.
  std::vector<TwwSplitLookupLine> splitLookups_;
  bool linesChanged_ = true;
  Integer prunedFieldCount_ = -1;
  TFilterHandle filterHandle_ = 0;
  std::unique_ptr<TParam> workParam_;
  std::vector<Byte> filterBuffer_;
  TRecordBuffer filterRecord_ = nullptr;
  bool inFilter_ = false;
  bool inCallback_ = false;
  bool hourGlassShown_ = false;
  // A cancelled run asked for the records back while the engine was fetching.
  bool resyncPending_ = false;
  Integer callbackCounter_ = 0;
};
