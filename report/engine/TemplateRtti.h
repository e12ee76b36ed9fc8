// How scripts see layout templates: the database settings, the template's file, form, offset
// and target, its owner and root, and the plain load and save calls.
#pragma once

#include "report/foundation/ScriptRtti.h"

// Describes the settings that locate a layout's table row. It declares only names and types.
class TraTppTemplateDBSettingsRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTppTemplateDBSettingsRTTI, TraTPersistentRTTI)

  TraTppTemplateDBSettingsRTTI() = default;

  // Ties the description to the class whose names it handles.
  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  // True means that rec has been filled in; a name not known here gets the base's answer.
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
};

// Overrides value access because Description is computed and the owner and settings are objects
// reached through getters.
class TraTppCustomTemplateRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTppCustomTemplateRTTI, TraTPersistentRTTI)

  TraTppCustomTemplateRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  // The value points at storage of the type that GetPropRec reports for the name.
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Adds the callable methods; the report template's description inherits them through CallMethod.
class TraTppTemplateRTTI : public TraTppCustomTemplateRTTI {
  KOVAR_CLASS(TraTppTemplateRTTI, TraTppCustomTemplateRTTI)

  TraTppTemplateRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// Adds only the read-only Report; calls and writes are inherited unchanged.
class TraTppReportTemplateRTTI : public TraTppTemplateRTTI {
  KOVAR_CLASS(TraTppReportTemplateRTTI, TraTppTemplateRTTI)

  TraTppReportTemplateRTTI() = default;

  TClass RefClass() const override;
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
};

// Lists the four descriptions with the script registry; calling again does no harm.
void RegisterTemplateDescriptions();
