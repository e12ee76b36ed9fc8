// Script descriptions of reports: the run's page numbers and passes, bands and groups by
// index or kind, the column and page settings a script may change, the report events, and
// a report's parameters.
// Each description declares only the hooks its class answers, as the other descriptions'
// headers do: the lists look alike because every description answers through the same few hooks
// of the script's class descriptions, and a shared macro would hide which ones each answers.
#pragma once

#include "report/foundation/ProducerRtti.h"

class TraTppCustomReportRTTI : public TraTppProducerRTTI {
  KOVAR_CLASS(TraTppCustomReportRTTI, TraTppProducerRTTI)

  TraTppCustomReportRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppBandedReportRTTI : public TraTppCustomReportRTTI {
  KOVAR_CLASS(TraTppBandedReportRTTI, TraTppCustomReportRTTI)

  TraTppBandedReportRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
};

class TraTppReportRTTI : public TraTppBandedReportRTTI {
  KOVAR_CLASS(TraTppReportRTTI, TraTppBandedReportRTTI)

  TraTppReportRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// The engine unit's start-up and shutdown add and remove these with the band and group
// descriptions.
void RegisterReportDescriptions();
void UnregisterReportDescriptions();
