// What a producer offers so that a background job carries what the user set at run time to
// the fresh instance the worker prints: its layout and its autosearch values. The foundation
// does not know the report classes, so a report implements these.
#pragma once

#include <memory>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Streams.h"

// The object behind a producer's "Template" property: the layout to and from a stream.
class IppLayoutStreaming {
 public:
  virtual ~IppLayoutStreaming() = default;
  virtual void SaveLayoutToStream(TStream& aStream) = 0;
  virtual void LoadLayoutFromStream(TStream& aStream) = 0;
};

// A report's autosearch fields. A copy is a free-standing object of the report's own field
// class, owned by the caller, carrying the field's settings, search expression and
// show-all-values.
class IppAutoSearchFields {
 public:
  virtual ~IppAutoSearchFields() = default;
  virtual Integer AutoSearchFieldCount() const = 0;
  virtual std::unique_ptr<TPersistent> CopyAutoSearchField(Integer aIndex) const = 0;
  // A new field made from a copy.
  virtual void AddAutoSearchField(TPersistent* aCopy) = 0;
  // The field at aIndex takes the copy's settings and values.
  virtual void AssignAutoSearchField(Integer aIndex, TPersistent* aCopy) = 0;
};
