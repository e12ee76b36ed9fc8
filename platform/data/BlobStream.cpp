/*
 * Keeps a blob's contents in memory and hands them to the dataset through the commit callback.
 * Opening for writing demands a dataset in a write state and a field that is not read-only.
 * Changes only mark the stream modified; Flush, called directly or by the destructor, commits them
 * and announces the field change.
 */
#include "platform/data/BlobStream.h"

#include "platform/data/DataSet.h"
#include "platform/data/DatabaseError.h"

TBlobFieldStream::TBlobFieldStream(TField* field, TBlobStreamMode mode, const String* contents, Commit commit)
    : field_(field), mode_(mode), commit_(std::move(commit)) {
  if (mode != bmRead) {
    TDataSet* dataSet = field->DataSet();
    if (!dataSet || !IsWriteMode(dataSet->State()))
      DatabaseError(DBMessages::NotEditing, dataSet ? dataSet->Name() : String());
    if (field->ReadOnly()) DatabaseError(FormatMessage(DBMessages::FieldReadOnly, {field->DisplayName()}));
  }
  if (mode == bmWrite) {
    // Opening for write already counts as a change, so a stream released without a single Write
    // commits null and empties the field.
    modified_ = true;
  } else if (contents && !contents->empty()) {
    // The base Write is called by name because the override would refuse in bmRead mode and would
    // mark a bmReadWrite stream modified before its user changed it.
    TMemoryStream::Write(contents->data(), static_cast<Integer>(contents->size()));
    SetPosition(0);
  }
}

TBlobFieldStream::~TBlobFieldStream() {
  try {
    Flush();
  } catch (...) {
    // A destructor must not throw; the application hears of the failure.
    HandleApplicationException();
  }
}

void TBlobFieldStream::Flush() {
  if (!modified_) return;
  // Cleared before the commit, so that if the commit throws, the destructor does not try the same
  // contents again.
  modified_ = false;
  if (Size() == 0) {
    commit_(nullptr);
  } else {
    String contents(reinterpret_cast<const char*>(Memory()), static_cast<size_t>(Size()));
    commit_(&contents);
  }
  TDataSet* dataSet = field_->DataSet();
  if (dataSet && dataSet->State() != dsCalcFields && dataSet->State() != dsFilter &&
      dataSet->State() != dsNewValue)
    dataSet->DataEvent(deFieldChange, field_);
}

Integer TBlobFieldStream::Write(const void* buffer, Integer count) {
  if (mode_ == bmRead) throw EStreamError("Cannot write to a read-only blob stream");
  modified_ = true;
  return TMemoryStream::Write(buffer, count);
}

void TBlobFieldStream::SetSize(Int64 newSize) {
  if (mode_ == bmRead) throw EStreamError("Cannot write to a read-only blob stream");
  modified_ = true;
  TMemoryStream::SetSize(newSize);
}
