// The script description of outline tree nodes: counts, level, children by index, the parent,
// the walks over the tree, Add, Assign and CloneNode.
#pragma once

#include "report/foundation/Relative.h"

class TraTppTreeNodeRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppTreeNodeRTTI, TraTppRelativeRTTI)

  TraTppTreeNodeRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
