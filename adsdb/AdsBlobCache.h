// Memo, binary, image and varchar contents are not in the record image (only an empty marker);
// TAdsBlobCache holds one field's contents of one record buffer, read on demand and kept until
// the record is posted. TAdsBlobStream is the blob stream the fields read and write through.
#pragma once

#include "platform/data/DataSetTypes.h"
#include "platform/engine/Ace.h"
#include "platform/runtime/Streams.h"

class TAdsDataSet;

class TAdsBlobCache : public TMemoryStream {
  KOVAR_CLASS(TAdsBlobCache, TMemoryStream)
 public:
  TAdsBlobCache() = default;

  // Reads the field of the record from the cursor, unless (without force) the cache holds
  // that very field already. Record number 0 (a new record) gives empty contents.
  void Load(const TAdsDataSet* dataSet, ADSHANDLE cursor, UNSIGNED16 fieldNumber, bool force, UNSIGNED32 recordNumber);
  // Writes modified contents back to the cursor's current record.
  void Flush(const TAdsDataSet* dataSet);
  void Reset();
  void Truncate();
  bool IsModified() const { return modified_; }
  Integer Write(const void* buffer, Integer count) override;

  ADSHANDLE Cursor() const { return cursor_; }
  UNSIGNED32 RecordNumber() const { return recordNumber_; }
  UNSIGNED16 FieldNumber() const { return fieldNumber_; }

 private:
  void ReadContents(const TAdsDataSet* dataSet);
  ADSHANDLE cursor_ = static_cast<ADSHANDLE>(-1);
  UNSIGNED32 recordNumber_ = 0;
  bool modified_ = false;
  UNSIGNED16 fieldNumber_ = 0;
};

class TAdsBlobStream : public TStream {
  KOVAR_CLASS(TAdsBlobStream, TStream)
 public:
  TAdsBlobStream(TField* field, TBlobStreamMode mode);
  // A stream that wrote sends a field-change event for its field.
  ~TAdsBlobStream() override;

  Integer Read(void* buffer, Integer count) override;
  Integer Write(const void* buffer, Integer count) override;
  Int64 Seek(Int64 offset, TSeekOrigin origin) override;
  Int64 Size() override;
  void SetSize(Int64 newSize) override;

 private:
  TField* field_;
  TAdsDataSet* dataSet_;
  TBlobStreamMode mode_;
  TAdsBlobCache* cache_ = nullptr;
  bool modified_ = false;
};
