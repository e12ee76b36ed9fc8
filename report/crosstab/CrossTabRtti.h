// The crosstab's description for report scripts: its twelve events with their parameters, its
// settings, the counts and entries of its definition lists, and its matrix.
#pragma once

#include "report/engine/StretchableRtti.h"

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
