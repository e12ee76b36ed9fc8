// Describes producers to scripts: their output settings and state, the objects of a print
// job, the print events with their event ids, and Cancel.
#pragma once

#include "report/foundation/Producer.h"

class TraTppProducerRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppProducerRTTI, TraTppRelativeRTTI)

  TraTppProducerRTTI() = default;

  TClass RefClass() const override { return TppProducer::StaticClass(); }
  // Only the producer's own names.
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
