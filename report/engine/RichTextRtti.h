// Script descriptions of the rich-text components: the fragment's range, the RTF and its
// stream, the editor's paragraph and selection, the plain text, OnGetRichText (event 53), the
// editor's text search and loading and saving; a data rich text adds AutoDisplay.
// Each description declares only the hooks its class answers, as the other descriptions'
// headers do: the lists look alike because every description answers through the same few hooks
// of the script's class descriptions, and a shared macro would hide which ones each answers.
#pragma once

#include "report/engine/StretchableRtti.h"

class TraTppCustomRichTextRTTI : public TraTppStretchableRTTI {
  KOVAR_CLASS(TraTppCustomRichTextRTTI, TraTppStretchableRTTI)

  TraTppCustomRichTextRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  void GetEventList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

class TraTppDBRichTextRTTI : public TraTppCustomRichTextRTTI {
  KOVAR_CLASS(TraTppDBRichTextRTTI, TraTppCustomRichTextRTTI)

  TraTppDBRichTextRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};
