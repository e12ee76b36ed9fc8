// Classes the foundation makes but the composite library defines: the grid's in-cell rich edit
// and its date-time picker. The foundation never links that library, so the library's start-up
// routine puts its classes here; until it has run the slots are null and the grid does without.
#pragma once

#include "platform/runtime/ObjectBase.h"

class TField;

struct TCompositeClassSlots {
  TClass GridRichEdit = nullptr;
  TClass GridDateTimePicker = nullptr;
};

// The grid's rich edit may read a rich-text cell's blob itself (a short preview is enough for a
// cell); a rich edit without this has the whole blob loaded into its lines.
class IwwGridRichTextReader {
 public:
  virtual void ReadGridRichText(TField* Field) = 0;

 protected:
  ~IwwGridRichTextReader() = default;
};

inline TCompositeClassSlots& CompositeClassSlots() {
  static TCompositeClassSlots slots;
  return slots;
}
