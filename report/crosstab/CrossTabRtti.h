// The crosstab's description for report scripts: its twelve events with their parameters, its
// settings, the counts and entries of its definition lists, and its matrix.
#pragma once

#include "report/engine/StretchableRtti.h"
#include "report/foundation/Relative.h"

class TraTppCrossTabRTTI : public TraTppStretchableRTTI {
  KOVAR_CLASS(TraTppCrossTabRTTI, TraTppStretchableRTTI)

  TraTppCrossTabRTTI() = default;

  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// A definition element: its formatting, layout fields and names.
class TraTppElementRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppElementRTTI, TraTppRelativeRTTI)

  TraTppElementRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// A column, row or value dimension: ordering, nulls, its subtotals and the current value.
class TraTppDimensionRTTI : public TraTppElementRTTI {
  KOVAR_CLASS(TraTppDimensionRTTI, TraTppElementRTTI)

  TraTppDimensionRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// A value definition adds its caption def (which holds the calc type).
class TraTppValueDefRTTI : public TraTppDimensionRTTI {
  KOVAR_CLASS(TraTppValueDefRTTI, TraTppDimensionRTTI)

  TraTppValueDefRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// A subtotal or grand total: its two elements, its crosstab and value definition.
class TraTppTotalRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppTotalRTTI, TraTppRelativeRTTI)

  TraTppTotalRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
