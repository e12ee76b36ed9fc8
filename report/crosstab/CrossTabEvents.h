// The crosstab's twelve events in one table: name, communicator id and parameters (name, script
// type, class, const and var, in order). The crosstab builds the list it sends from it, and its
// script description answers the same table, so the two cannot drift apart.
#pragma once

#include <initializer_list>
#include <memory>
#include <vector>

#include "report/foundation/ScriptParams.h"

struct TppCrossTabEventParam {
  const char* Name;
  TraDataType DataType;
  TClass (*ParamClass)();  // daClass only
  bool IsConst;
  bool IsVar;
};

struct TppCrossTabEvent {
  const char* Name;
  Integer Id;
  std::vector<TppCrossTabEventParam> Params;
};

// In id order, 54 to 65.
const std::vector<TppCrossTabEvent>& ppCrossTabEvents();
// Null for a name (without case) or id of no crosstab event.
const TppCrossTabEvent* ppFindCrossTabEvent(const String& aName);
const TppCrossTabEvent* ppFindCrossTabEvent(Integer aId);
// The event's parameters as a list whose values are not set.
std::unique_ptr<TraParamList> ppCrossTabEventParams(const TppCrossTabEvent& aEvent);
// The same list pointing at the sender's variables, one per parameter in order.
void ppBindCrossTabEventParams(const TppCrossTabEvent& aEvent, TraParamList& aParams,
                               std::initializer_list<void*> aValues);
