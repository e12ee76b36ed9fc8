// Classes the foundation makes but the composite library defines: the grid's in-cell rich edit
// and its date-time picker. The foundation never links that library, so the library's start-up
// routine puts its classes here; until it has run the slots are null and the grid does without.
#pragma once

#include "platform/runtime/ObjectBase.h"

struct TCompositeClassSlots {
  TClass GridRichEdit = nullptr;
  TClass GridDateTimePicker = nullptr;
};

inline TCompositeClassSlots& CompositeClassSlots() {
  static TCompositeClassSlots slots;
  return slots;
}
