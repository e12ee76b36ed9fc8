/*
 * Keeps the filter, lookup and mask state of one dataset and answers the engine's question whether
 * a record passes. The engine calls FilterRecordCallback during a fetch; FilterRecord then runs
 * the handler, which reads values of the record under test through GetFilterFieldValue. The flags
 * inFilter_ and inCallback_ mark that time: the first stops nested filtering, the second holds
 * back a resync until AfterDataEvent can do it. The field lists are pruned and split again when
 * they or the number of fields change, before lookups are calculated.
 */
#include "controls/foundation/FilterDataSetCore.h"

#include <algorithm>
#include <cstring>

#include "controls/foundation/FilterCompiler.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/LookupLines.h"
#include "controls/foundation/PictureMaskLines.h"
#include "platform/data/Bcd.h"
#include "platform/data/BlobFields.h"
#include "platform/data/DatabaseError.h"
#include "platform/data/Params.h"
#include "platform/dbtables/CursorCalls.h"
#include "platform/gui/Application.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/StringList.h"

Integer FilterRecordCallback(std::intptr_t clientData, TRecordBuffer record) {
  // The integer is a TBDEDataSet pointer, as InstallFilterCallback passed it, so it is turned back
  // into that before the dynamic cast. A dataset of another class accepts the record.
  auto* dataSet = dynamic_cast<TwwFilteredDataSet*>(reinterpret_cast<TBDEDataSet*>(clientData));
  return dataSet ? dataSet->FilterCore().FilterRecord(record) : 1;
}

bool EscapePressed(TDataSet* DataSet) {
  if (!Application->TakeKeyPress(VK_ESCAPE)) return false;
  SetOnFilterEnabled(DataSet, false);
  return true;
}

Integer GetFilterMemoSize() { return GlobalIntl->FilterMemoSize(); }

Integer ReadBlobForFilter(TBDEDataSet& DataSet, TRecordBuffer RecordBuffer, std::vector<Byte>& Buffer,
                          Integer MaxSize, TField* Field) {
  // One byte is kept for the NUL: with both sizes at 32768, at most 32767 bytes are read into a
  // buffer of at least 32768. A limit of 0 skips the read and gives an empty text.
  const Integer limit = std::max<Integer>(0, std::min(MaxSize, GetFilterMemoSize() - 1));
  if (Buffer.size() < static_cast<size_t>(limit) + 1) Buffer.resize(static_cast<size_t>(limit) + 1);
  TRecordBlob blob;
  CheckEngine(OpenRecordBlob(DataSet, RecordBuffer, static_cast<UNSIGNED16>(Field->FieldNo()), blob));
  UNSIGNED32 read = 0;
  const DBIResult result = limit > 0 ? ReadRecordBlob(blob, 0, static_cast<UNSIGNED32>(limit), Buffer.data(), read)
                                     : DBIResult(DBIResults::Success);
  // Released before the result is checked, since CheckEngine may raise and the blob would stay
  // open. Reaching the end of the blob before the limit is no error.
  FreeRecordBlob(blob);
  if (result == DBIResults::NothingRead) read = 0;
  else if (result != DBIResults::Success && result != DBIResults::EndOfBlob) CheckEngine(result);
  // The engine's character set is the program's: the text stays as read.
  Buffer[read] = 0;
  return static_cast<Integer>(read);
}

// ---- the dataset state ------------------------------------------------------------------------

TwwDataSetCore::TwwDataSetCore(TBDEDataSet& dataSet, TFilterKind kind)
    : dataSet_(dataSet),
      kind_(kind),
      controlType_(std::make_unique<TStringList>()),
      lookupFields_(std::make_unique<TStringList>()),
      lookupLinks_(std::make_unique<TStringList>()),
      pictureMasks_(std::make_unique<TStringList>()) {
  // Picture masks are left out because PruneLists does not work on them.
  for (TStringList* lines : {controlType_.get(), lookupFields_.get(), lookupLinks_.get()})
    lines->SetOnChange([this](TObject*) { linesChanged_ = true; });
}

TwwDataSetCore::~TwwDataSetCore() = default;

TStrings* TwwDataSetCore::ControlType() const { return controlType_.get(); }
// The lines are copied into the core's own list, so the caller keeps its list and pointers from
// ControlType stay valid.
void TwwDataSetCore::SetControlType(TStrings* value) { controlType_->Assign(value); }
TStrings* TwwDataSetCore::LookupFields() const { return lookupFields_.get(); }
void TwwDataSetCore::SetLookupFields(TStrings* value) { lookupFields_->Assign(value); }
TStrings* TwwDataSetCore::LookupLinks() const { return lookupLinks_.get(); }
void TwwDataSetCore::SetLookupLinks(TStrings* value) { lookupLinks_->Assign(value); }
TStrings* TwwDataSetCore::PictureMasks() const { return pictureMasks_.get(); }
void TwwDataSetCore::SetPictureMasks(TStrings* value) { pictureMasks_->Assign(value); }

void TwwDataSetCore::SetOnFilterOptions(TwwOnFilterOptions value) {
  const bool wasEnabled = options_.Contains(ofoEnabled);
  options_ = value;
  // Only switching ofoEnabled off on an open dataset with a handler goes further: the records the
  // handler had hidden must be read again.
  if (!wasEnabled || value.Contains(ofoEnabled) || !dataSet_.Active() || !HandlerAssigned()) return;
  // Inside the engine's fetch the records cannot be read again: that waits for the fetch's end.
  if (inCallback_) {
    resyncPending_ = true;
    return;
  }
  dataSet_.UpdateCursorPos();
  dataSet_.Resync(0);
}

// A closed dataset counts as success, because AfterOpen installs the callback later. On an open
// one the handle tells whether the engine took it.
bool TwwDataSetCore::HandlerChanged() {
  if (!HandlerAssigned()) {
    InstallFilterCallback(nullptr, dataSet_, filterHandle_);
    return true;
  }
  if (!dataSet_.Active()) return true;
  InstallFilterCallback(FilterRecordCallback, dataSet_, filterHandle_);
  return filterHandle_ != 0;
}

void TwwDataSetCore::InstallHandler() {
  InstallFilterCallback(HandlerAssigned() ? FilterRecordCallback : nullptr, dataSet_, filterHandle_);
}

void TwwDataSetCore::AfterOpen() {
  if (HandlerAssigned()) InstallFilterCallback(FilterRecordCallback, dataSet_, filterHandle_);
}

void TwwDataSetCore::RestoreFilterCursor() {
  if (!options_.Contains(ofoShowHourGlass) || !hourGlassShown_) return;
  // The default cursor is the arrow (and each control's own); a flag left set would keep the
  // next run from showing the hourglass, so it goes whoever reset the cursor.
  if (Screen->Cursor() != crDefault) Screen->SetCursor(crDefault);
  hourGlassShown_ = false;
}

void TwwDataSetCore::AfterDataEvent(TDataEvent event) {
  RestoreFilterCursor();
  if (!resyncPending_ || inCallback_ || (event != deDataSetChange && event != deDataSetScroll)) return;
  // Cleared before the resync, whose own data event may lead back here and would otherwise start
  // another one.
  resyncPending_ = false;
  if (!dataSet_.Active()) return;
  dataSet_.UpdateCursorPos();
  dataSet_.Resync(0);
}

void TwwDataSetCore::PruneLists() {
  // A list in the middle of an update has not said yet that it changed.
  const bool updating = controlType_->UpdateCount() > 0 || lookupFields_->UpdateCount() > 0 ||
                        lookupLinks_->UpdateCount() > 0;
  if (!linesChanged_ && !updating && dataSet_.FieldCount() == prunedFieldCount_) return;
  prunedFieldCount_ = dataSet_.FieldCount();
  PruneFieldLists(&dataSet_, lookupFields_.get(), lookupLinks_.get(), controlType_.get());
  splitLookups_ = SplitLookupLines(lookupFields_.get(), lookupLinks_.get());
  // Set last, so that changes made by the pruning itself do not count as new ones. A list still
  // being updated keeps the flag up, and the next call prunes again.
  linesChanged_ = updating;
}

void TwwDataSetCore::CalcLookups() {
  // Has to come first, since it rebuilds the split lines used below.
  PruneLists();
  CalcLookupFields(&dataSet_, splitLookups_, lookupTables_);
}

void TwwDataSetCore::CheckPictureMasks() {
  if (validateWithMask_) ValidatePictureMasks(&dataSet_, OnInvalidValue);
}

Integer TwwDataSetCore::FilterRecord(TRecordBuffer record) {
  // A fetch started by the handler itself ends here with every record accepted, so the handler
  // never runs inside itself.
  if (dataSet_.IsDestroying() || !HandlerAssigned() || inFilter_) return 1;
  const bool standard = kind_ == TFilterKind::Standard;
  if (standard && !options_.Contains(ofoEnabled)) return 1;
  // Resets the state also when the handler raises; otherwise inFilter_ would stay set and every
  // later record would pass.
  struct Scope {
    TwwDataSetCore& core;
    ~Scope() {
      core.inFilter_ = core.inCallback_ = false;
      core.filterRecord_ = nullptr;
    }
  };
  bool accept = true;
  {
    Scope scope{*this};
    inFilter_ = inCallback_ = true;
    filterRecord_ = record;
    RunHandler(accept);
    // The handler is done, but inCallback_ stays set: switching the filter off below then only
    // marks resyncPending_, as the engine is still fetching.
    inFilter_ = false;
    filterRecord_ = nullptr;
    if (standard) {
      // The hourglass waits for the first refused record, so a fetch whose records all pass leaves
      // the cursor alone.
      if (options_.Contains(ofoShowHourGlass) && !hourGlassShown_ && !accept) {
        if (Screen->Cursor() != crHourGlass) Screen->SetCursor(crHourGlass);
        hourGlassShown_ = true;
      }
      if (options_.Contains(ofoCancelOnEscape)) {
        // Escape is looked for at every hundredth record. The counter runs from 0 to 31999, and
        // going from 31999 back to 0 keeps the distance at 100.
        callbackCounter_ = callbackCounter_ >= 31999 ? 0 : callbackCounter_ + 1;
        if (callbackCounter_ % 100 == 0 && EscapePressed(&dataSet_)) {
          TwwOnFilterOptions options = options_;
          options.Exclude(ofoEnabled);
          SetOnFilterOptions(options);
          if (OnFilterEscape) OnFilterEscape(&dataSet_);
        }
      }
    }
  }
  return accept ? 1 : 0;
}

// The parameter returned is shared by all calls and belongs to the core: take its value before
// asking for another field, which overwrites it.
TParam* TwwDataSetCore::GetFilterFieldValue(const String& FieldName) {
  TField* field = dataSet_.FindField(FieldName);
  if (!field) DatabaseError(FormatMessage(DBMessages::FieldNotFound, {FieldName}));
  if (!workParam_) workParam_ = std::make_unique<TParam>(static_cast<TCollection*>(nullptr));
  TParam* param = workParam_.get();
  if (filterBuffer_.empty()) filterBuffer_.assign(1, 0);
  filterBuffer_[0] = 0;
  // Outside a filter run there is no record under test, and the dataset's active record is read
  // instead.
  TRecordBuffer record = filterRecord_ ? filterRecord_ : dataSet_.ActiveBuffer();
  if (!record) {
    param->Clear();
    return param;
  }
  const TFieldType type = field->DataType();
  if (field->InheritsFrom(TMemoField::StaticClass()) || type == ftMemo || type == ftBlob) {
    ReadBlobForFilter(dataSet_, record, filterBuffer_, GetFilterMemoSize(), field);
    // The text ends at the first NUL, so a binary blob is seen only up to there.
    param->SetAsString(String(reinterpret_cast<const char*>(filterBuffer_.data())));
    return param;
  }
  if (field->FieldKind() == fkCalculated || field->FieldKind() == fkLookup || field->FieldNo() <= 0) {
    // Without a field behind it, a value kept from an earlier field would be tested as this
    // one's, so the parameter is cleared.
    TField* resolved = ResolveLookupField(&dataSet_, field, ValueGetter);
    if (!resolved) {
      param->Clear();
      return param;
    }
    param->SetDataType(resolved->DataType() == ftAutoInc ? ftInteger : resolved->DataType());
    FieldValueToParam(resolved, param, filterBuffer_);
    return param;
  }
  // Field numbers start at 1 and the definitions at 0. Fields numbered 0 or less have already left
  // above.
  const TACEFieldDef& def = dataSet_.EngineFields().GetItem(field->FieldNo() - 1);
  // Room for the whole native value: a text and its NUL, or the widest fixed form.
  const size_t needed = std::max<size_t>(static_cast<size_t>(def.Length) + 1, sizeof(TBcd));
  if (filterBuffer_.size() < needed) filterBuffer_.resize(needed);
  bool blank = false;
  CheckEngine(ReadRecordField(dataSet_, static_cast<UNSIGNED16>(field->FieldNo()), record, filterBuffer_.data(), blank));
  // The type has to be set before SetData, which reads the buffer according to it.
  param->SetDataType(type == ftAutoInc ? ftInteger : type);
  if (blank) {
    param->Clear();
    return param;
  }
  if (type == ftBCD) {
    TBcd bcd;
    std::memcpy(&bcd, filterBuffer_.data(), sizeof bcd);
    Currency value;
    param->SetAsCurrency(BCDToCurr(bcd, value) ? value : Currency());
    // Setting a currency value changes the parameter's type, so ftBCD is put back afterwards.
    param->SetDataType(ftBCD);
  } else if (type == ftBytes || type == ftVarBytes) {
    param->SetBlobData(filterBuffer_.data(), static_cast<Integer>(def.Length));
  } else {
    param->SetData(filterBuffer_.data());
  }
  return param;
}
