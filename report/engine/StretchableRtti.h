// Script descriptions of the stretchable components: placement state and switches of every
// stretchable, the text settings of memos, a data memo's OnGetMemo (event 86), and a region's
// brush, pen and children.
// Each description declares only the hooks its class answers, as the other descriptions'
// headers do: the lists look alike because every description answers through the same few hooks
// of the script's class descriptions, and a shared macro would hide which ones each answers.
#pragma once

#include "report/engine/Component.h"

class TraTppStretchableRTTI : public TraTppComponentRTTI {
  KOVAR_CLASS(TraTppStretchableRTTI, TraTppComponentRTTI)

  TraTppStretchableRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppCustomMemoRTTI : public TraTppStretchableRTTI {
  KOVAR_CLASS(TraTppCustomMemoRTTI, TraTppStretchableRTTI)

  TraTppCustomMemoRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppDBMemoRTTI : public TraTppCustomMemoRTTI {
  KOVAR_CLASS(TraTppDBMemoRTTI, TraTppCustomMemoRTTI)

  TraTppDBMemoRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppCustomRegionRTTI : public TraTppStretchableRTTI {
  KOVAR_CLASS(TraTppCustomRegionRTTI, TraTppStretchableRTTI)

  TraTppCustomRegionRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
