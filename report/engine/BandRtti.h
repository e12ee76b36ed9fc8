// Script descriptions of bands and groups: a band's size, switches and children, the layout
// state of a band in generation (a detail band's from its band engine), and a group's break,
// page numbers and settings, with their events.
#pragma once

#include "report/engine/Cache.h"

class TraTppBandRTTI : public TraTppCacheableRTTI {
  KOVAR_CLASS(TraTppBandRTTI, TraTppCacheableRTTI)

  TraTppBandRTTI() = default;

  TClass RefClass() const override;
  // The component names and the band's children; the cacheable names are described only.
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppCustomBandRTTI : public TraTppBandRTTI {
  KOVAR_CLASS(TraTppCustomBandRTTI, TraTppBandRTTI)

  TraTppCustomBandRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Page and column footer bands: their print height is fixed for scripts.
class TraTppPageBandRTTI : public TraTppCustomBandRTTI {
  KOVAR_CLASS(TraTppPageBandRTTI, TraTppCustomBandRTTI)

  TraTppPageBandRTTI() = default;

  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
};

class TraTppFooterBandRTTI : public TraTppPageBandRTTI {
  KOVAR_CLASS(TraTppFooterBandRTTI, TraTppPageBandRTTI)

  TraTppFooterBandRTTI() = default;

  TClass RefClass() const override;
};

class TraTppColumnFooterBandRTTI : public TraTppCustomBandRTTI {
  KOVAR_CLASS(TraTppColumnFooterBandRTTI, TraTppCustomBandRTTI)

  TraTppColumnFooterBandRTTI() = default;

  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
};

class TraTppReportBandRTTI : public TraTppCustomBandRTTI {
  KOVAR_CLASS(TraTppReportBandRTTI, TraTppCustomBandRTTI)

  TraTppReportBandRTTI() = default;

  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// A detail band's layout state, as scripts read it, is its band engine's (none before a run).
class TraTppDetailBandRTTI : public TraTppCustomBandRTTI {
  KOVAR_CLASS(TraTppDetailBandRTTI, TraTppCustomBandRTTI)

  TraTppDetailBandRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppGroupBandRTTI : public TraTppCustomBandRTTI {
  KOVAR_CLASS(TraTppGroupBandRTTI, TraTppCustomBandRTTI)

  TraTppGroupBandRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppGroupHeaderBandRTTI : public TraTppGroupBandRTTI {
  KOVAR_CLASS(TraTppGroupHeaderBandRTTI, TraTppGroupBandRTTI)

  TraTppGroupHeaderBandRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
};

class TraTppGroupRTTI : public TraTppCacheableRTTI {
  KOVAR_CLASS(TraTppGroupRTTI, TraTppCacheableRTTI)

  TraTppGroupRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// The engine unit's start-up adds the band, band-class and group descriptions; shutdown
// removes them.
void RegisterBandDescriptions();
void UnregisterBandDescriptions();
