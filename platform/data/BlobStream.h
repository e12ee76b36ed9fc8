// The blob stream contract. A dataset answers CreateBlobStream(field, mode) with a stream over
// the field's contents in the active record: bmRead reads them, bmWrite starts empty,
// bmReadWrite starts with them. Written contents reach the record when the stream is freed,
// which then reports the field changed. TBlobFieldStream is that stream over a copy in memory,
// for datasets that keep blobs as byte strings.
#pragma once

#include <functional>

#include "platform/data/DataSetTypes.h"
#include "platform/runtime/Streams.h"

class TBlobFieldStream : public TMemoryStream {
  KOVAR_CLASS(TBlobFieldStream, TMemoryStream)
 public:
  // commit receives the final contents (or null for no value) when the stream is freed
  // after a write.
  using Commit = std::function<void(const String* contents)>;
  TBlobFieldStream(TField* field, TBlobStreamMode mode, const String* contents, Commit commit);
  ~TBlobFieldStream() override;

  Integer Write(const void* buffer, Integer count) override;
  void SetSize(Int64 newSize) override;
  // Ends the stream's writes now instead of at destruction (errors reach the caller).
  void Flush();

 private:
  TField* field_;
  TBlobStreamMode mode_;
  Commit commit_;
  bool modified_ = false;
};
