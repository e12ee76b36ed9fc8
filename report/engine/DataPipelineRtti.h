// How scripts see pipelines and their fields: the cursor's state, the fields by alias or
// name, the links, and the pipeline events with their ids; for the dataset pipeline also
// its range, data source and opening settings.
#pragma once

#include "report/foundation/Relative.h"

class TraTppDataPipelineRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppDataPipelineRTTI, TraTppRelativeRTTI)

  TraTppDataPipelineRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Every member is read-only; a field without a pipeline answers neutral values.
class TraTppFieldRTTI : public TraTppRelativeRTTI {
  KOVAR_CLASS(TraTppFieldRTTI, TraTppRelativeRTTI)

  TraTppFieldRTTI() = default;

  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppDBPipelineRTTI : public TraTppDataPipelineRTTI {
  KOVAR_CLASS(TraTppDBPipelineRTTI, TraTppDataPipelineRTTI)

  TraTppDBPipelineRTTI() = default;

  TClass RefClass() const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Lists the three descriptions with the script registry; calling again does no harm.
void RegisterPipelineDescriptions();
