/*
 * Lets scripts list, inspect, read, write and call the members of the layout template classes by
 * name. Each description answers for the names of its own class and hands other names to its base,
 * so a lookup climbs from report template to template to custom template. The list announces a
 * name, the record gives its type and whether it is read-only, and the value methods move the
 * data, so a new name has to be considered in each of them. Names match without regard to case.
 * Values travel through untyped pointers, whose target must have the type given in the record.
 */
#include "report/engine/TemplateRtti.h"

#include "platform/runtime/Strings.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/ReportTemplate.h"
#include "report/engine/Template.h"

namespace {

// Skips names already in the list, so one that a base description has added does not appear twice.
// With methods set, the names are entered as methods instead of properties.
void AddMissing(TraPropList* list, std::initializer_list<const char*> names, bool methods = false) {
  if (!list) return;
  for (const char* name : names)
    if (list->IndexOf(name) < 0) {
      if (methods) list->AddMethod(name);
      else list->AddProp(name);
    }
}

// Drives both the list and the record lookup of the template description. CallMethod has its own
// chain of names, so a new method must be added there too.
const char* const kTemplateMethods[] = {"LoadFromDatabase", "LoadFromFile", "New", "SaveToDatabase", "SaveToFile"};

}  // namespace

// ---- database settings ----------------------------------------------------------------------

TClass TraTppTemplateDBSettingsRTTI::RefClass() const { return TppTemplateDBSettings::StaticClass(); }

// This description has no value methods of its own, so reading and writing these four names is
// left to the base.
void TraTppTemplateDBSettingsRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddMissing(list, {"DataPipeline", "Name", "NameField", "TemplateField"});
}

bool TraTppTemplateDBSettingsRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The record gets the spelling written here and not the caller's, so a lookup of "datapipeline"
  // yields "DataPipeline". The Boolean argument is the read-only flag.
  if (SameText(name, "DataPipeline")) ClassPropToRec("DataPipeline", TppDataPipeline::StaticClass(), false, rec);
  else if (SameText(name, "Name")) PropToRec("Name", daString, false, rec);
  else if (SameText(name, "NameField")) PropToRec("NameField", daString, false, rec);
  else if (SameText(name, "TemplateField")) PropToRec("TemplateField", daString, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// ---- custom template ------------------------------------------------------------------------

TClass TraTppCustomTemplateRTTI::RefClass() const { return TppCustomTemplate::StaticClass(); }

void TraTppCustomTemplateRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddMissing(list, {"DatabaseSettings", "Description", "FileName", "Format", "Offset", "Owner", "SaveTo"});
}

// DatabaseSettings is read-only as an object: a script cannot put another one in its place, but
// the settings' own four properties are recorded as writable.
bool TraTppCustomTemplateRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "DatabaseSettings"))
    ClassPropToRec("DatabaseSettings", TppTemplateDBSettings::StaticClass(), true, rec);
  else if (SameText(name, "Description")) PropToRec("Description", daString, true, rec);
  else if (SameText(name, "FileName")) PropToRec("FileName", daString, false, rec);
  else if (SameText(name, "Format")) EnumPropToRec("Format", "TppFormatType", false, rec);
  else if (SameText(name, "Offset")) PropToRec("Offset", daInteger, false, rec);
  else if (SameText(name, "Owner")) ClassPropToRec("Owner", TComponent::StaticClass(), true, rec);
  else if (SameText(name, "SaveTo")) EnumPropToRec("SaveTo", "TppSaveToType", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Handles only the three names that SetPropValue refuses; FileName, Format, Offset and SaveTo are
// left to the base to read.
bool TraTppCustomTemplateRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* tpl = dynamic_cast<TppCustomTemplate*>(object);
  if (!tpl || !value) return inherited::GetPropValue(object, name, value);
  // Assigns to an existing String, so value must point at a constructed one. The result depends on
  // SaveTo: the file name for a file, otherwise the row's name.
  if (SameText(name, "Description")) *static_cast<String*>(value) = tpl->GetDescription();
  else if (SameText(name, "Owner")) *static_cast<TObject**>(value) = tpl->Owner();
  else if (SameText(name, "DatabaseSettings")) *static_cast<TObject**>(value) = tpl->DatabaseSettings();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppCustomTemplateRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  // Refused by name before the object is looked at, and without asking the base, which matches the
  // read-only flags in GetPropRec.
  for (const char* readOnly : {"DatabaseSettings", "Description", "Owner"})
    if (SameText(name, readOnly)) return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- template -------------------------------------------------------------------------------

TClass TraTppTemplateRTTI::RefClass() const { return TppTemplate::StaticClass(); }

void TraTppTemplateRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddMissing(list, {"FileExtension", "FileFilter", "Root", "ReadOnly"});
  // Passes one name at a time because AddMissing takes an initializer list and not an array; true
  // enters it as a method.
  for (const char* method : kTemplateMethods) AddMissing(list, {method}, true);
}

bool TraTppTemplateRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Methods are tried before properties, and the record gets the table's spelling of the name.
  for (const char* method : kTemplateMethods)
    if (SameText(name, method)) {
      MethodToRec(method, false, rec);
      return true;
    }
  if (SameText(name, "FileExtension")) PropToRec("FileExtension", daString, false, rec);
  else if (SameText(name, "FileFilter")) PropToRec("FileFilter", daString, false, rec);
  else if (SameText(name, "Root")) ClassPropToRec("Root", TComponent::StaticClass(), true, rec);
  else if (SameText(name, "ReadOnly")) PropToRec("ReadOnly", daBoolean, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// The five calls take nothing from params or get. True means that the name was recognised, not
// that a layout was loaded or saved, since the calls return no result; an exception from them
// passes on to the caller.
bool TraTppTemplateRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* tpl = dynamic_cast<TppTemplate*>(object);
  if (!tpl) return inherited::CallMethod(object, name, params, get);
  if (SameText(name, "LoadFromDatabase")) tpl->LoadFromDatabase();
  else if (SameText(name, "LoadFromFile")) tpl->LoadFromFile();
  else if (SameText(name, "New")) tpl->New();
  else if (SameText(name, "SaveToDatabase")) tpl->SaveToDatabase();
  else if (SameText(name, "SaveToFile")) tpl->SaveToFile();
  else return inherited::CallMethod(object, name, params, get);
  return true;
}

// Objects are written as TObject pointers and Booleans as one byte, 1 or 0. Root may come out
// null, as it does by default for a template without an owner. ReadOnly is asked of the template
// on each read and not remembered.
bool TraTppTemplateRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* tpl = dynamic_cast<TppTemplate*>(object);
  if (!tpl || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "FileExtension")) *static_cast<String*>(value) = tpl->FileExtension();
  else if (SameText(name, "FileFilter")) *static_cast<String*>(value) = tpl->FileFilter();
  else if (SameText(name, "Root")) *static_cast<TObject**>(value) = tpl->Root();
  else if (SameText(name, "ReadOnly")) *static_cast<Byte*>(value) = tpl->IsReadOnly() ? 1 : 0;
  else return inherited::GetPropValue(object, name, value);
  return true;
}

bool TraTppTemplateRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* tpl = dynamic_cast<TppTemplate*>(object);
  // A null value or an object of another class goes to the base, so the casts below are reached
  // only with a pointer to read from.
  if (!tpl || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "FileExtension")) tpl->SetFileExtension(*static_cast<const String*>(value));
  else if (SameText(name, "FileFilter")) tpl->SetFileFilter(*static_cast<const String*>(value));
  else if (SameText(name, "Root") || SameText(name, "ReadOnly")) return false;
  else return inherited::SetPropValue(object, name, value);
  return true;
}

// ---- report template ------------------------------------------------------------------------

TClass TraTppReportTemplateRTTI::RefClass() const { return TppReportTemplate::StaticClass(); }

void TraTppReportTemplateRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddMissing(list, {"Report"});
}

// Report is recorded as a plain TComponent, so the record does not tell scripts the narrower
// class.
bool TraTppReportTemplateRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "Report")) return inherited::GetPropRec(aClass, name, rec);
  ClassPropToRec("Report", TComponent::StaticClass(), true, rec);
  return true;
}

bool TraTppReportTemplateRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* tpl = dynamic_cast<TppReportTemplate*>(object);
  // All three conditions must hold before the pointer is written; otherwise the template
  // description answers, which covers its own names and those of its bases.
  if (!tpl || !value || !SameText(name, "Report")) return inherited::GetPropValue(object, name, value);
  *static_cast<TObject**>(value) = tpl->Report();
  return true;
}

// Hands over classes and not instances. A further description added to this file has to be listed
// here as well to reach the registry.
void RegisterTemplateDescriptions() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppTemplateDBSettingsRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomTemplateRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppTemplateRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppReportTemplateRTTI>());
}
