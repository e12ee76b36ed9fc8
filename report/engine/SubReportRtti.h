// The script description of subreports: the child report, the drill-down state and keys, the
// print behaviour and its switches, and the methods CreateReport and Expansions.
#pragma once

#include "report/engine/StretchableRtti.h"

class TraTppSubReportRTTI : public TraTppStretchableRTTI {
  KOVAR_CLASS(TraTppSubReportRTTI, TraTppStretchableRTTI)

  TraTppSubReportRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
