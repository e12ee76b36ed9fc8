/*
 * Keeps one table that describes the crosstab's report events: the name, the id and the ordered
 * parameters of each. Lookups by name or by id scan that table and hand out pointers into it. From
 * an entry found this way, a parameter list can be built either as a bare signature or with the
 * values of one call bound to it, so both forms take their names, types and order from the same
 * place.
 */
#include "report/crosstab/CrossTabEvents.h"

#include <cassert>

#include "platform/runtime/Strings.h"
#include "report/crosstab/Dimension.h"
#include "report/engine/DataPipeline.h"
#include "report/foundation/EventIds.h"

namespace {

// The table stores the addresses of these functions, so a parameter's class is asked for only when
// a parameter list is built, not when the table is.
TClass DimensionClass() { return TppDimension::StaticClass(); }
TClass ElementClass() { return TppElement::StaticClass(); }
TClass PipelineClass() { return TppDataPipeline::StaticClass(); }

std::vector<TppCrossTabEvent> MakeEvents() {
  const TppCrossTabEventParam dimension{"aDimension", daClass, &DimensionClass, false, false};
  const TppCrossTabEventParam element{"aElement", daClass, &ElementClass, false, false};
  const TppCrossTabEventParam column{"aColumn", daInteger, nullptr, false, false};
  const TppCrossTabEventParam row{"aRow", daInteger, nullptr, false, false};
  const TppCrossTabEventParam text{"aText", daString, nullptr, false, true};
  // Shared by the three events that turn a value into text; OnGetTotalCaptionText has no format or
  // value to pass and lists its four parameters itself.
  const std::vector<TppCrossTabEventParam> textEvent{
      element, column, row, {"aDisplayFormat", daString, nullptr, true, false}, {"aValue", daVariant, nullptr, false, false},
      text};
  return {
      {"OnCalcDimensionValue", ppEvent::CrossTabCalcDimensionValue, {dimension, {"aValue", daVariant, nullptr, false, true}}},
      {"OnFormatCell", ppEvent::CrossTabFormatCell, {element, column, row}},
      {"OnGetCaptionText", ppEvent::CrossTabGetCaptionText, textEvent},
      {"OnGetDimensionName", ppEvent::CrossTabGetDimensionName, {dimension, {"aName", daString, nullptr, false, true}}},
      {"OnGetDimensionCaption", ppEvent::CrossTabGetDimensionCaption,
       {dimension, {"aCaption", daString, nullptr, false, true}}},
      {"OnGetDimensionValue", ppEvent::CrossTabGetDimensionValue,
       {dimension, {"aValue", daVariant, nullptr, false, true}, {"aSkip", daBoolean, nullptr, false, true}}},
      {"OnGetTotalCaptionText", ppEvent::CrossTabGetTotalCaptionText, {element, column, row, text}},
      {"OnGetTotalValueText", ppEvent::CrossTabGetTotalValueText, textEvent},
      {"OnGetValueText", ppEvent::CrossTabGetValueText, textEvent},
      {"OnTraverseRecord", ppEvent::CrossTabTraverseRecord,
       {{"aDataPipeline", daClass, &PipelineClass, false, false}, {"aSkipRecord", daBoolean, nullptr, false, true}}},
      {"BeforeCalc", ppEvent::CrossTabBeforeCalc, {}},
      {"AfterCalc", ppEvent::CrossTabAfterCalc, {}},
  };
}

}  // namespace

// Built on the first call and never changed afterwards, so the entry pointers the lookups return
// stay valid until the program's statics are destroyed.
const std::vector<TppCrossTabEvent>& ppCrossTabEvents() {
  static const std::vector<TppCrossTabEvent> events = MakeEvents();
  return events;
}

// The name matches whatever its case; an unknown name gives null, which callers must check for.
const TppCrossTabEvent* ppFindCrossTabEvent(const String& aName) {
  for (const TppCrossTabEvent& event : ppCrossTabEvents())
    if (SameText(aName, event.Name)) return &event;
  return nullptr;
}

const TppCrossTabEvent* ppFindCrossTabEvent(Integer aId) {
  for (const TppCrossTabEvent& event : ppCrossTabEvents())
    if (event.Id == aId) return &event;
  return nullptr;
}

std::unique_ptr<TraParamList> ppCrossTabEventParams(const TppCrossTabEvent& aEvent) {
  auto params = std::make_unique<TraParamList>();
  for (const TppCrossTabEventParam& param : aEvent.Params)
    params->AddParam(param.Name, param.DataType, param.ParamClass ? param.ParamClass() : nullptr, String(),
                     param.IsConst, param.IsVar);
  return params;
}

// Values go in by position, one pointer per parameter in table order: OnGetValueText takes six,
// for element, column, row, display format, value and text. Nothing here checks a pointer against
// its parameter's type, so the caller must keep to that order.
void ppBindCrossTabEventParams(const TppCrossTabEvent& aEvent, TraParamList& aParams,
                               std::initializer_list<void*> aValues) {
  assert(aValues.size() == aEvent.Params.size());
  for (const TppCrossTabEventParam& param : aEvent.Params)
    aParams.AddParam(param.Name, param.DataType, param.ParamClass ? param.ParamClass() : nullptr, String(),
                     param.IsConst, param.IsVar);
  // Counting starts at 0, so the list must arrive empty for the values to meet the parameters just
  // added.
  int index = 0;
  for (void* value : aValues) aParams.SetParamValue(index++, value);
}
