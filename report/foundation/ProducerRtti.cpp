/*
 * Gives scripts access to a TppProducer's members by name: listing, describing, reading, writing
 * and calling. Two constant tables hold the property and event names, and a lookup that ignores
 * case finds the row. A value then travels through an untyped pointer, and the row's kind decides
 * the storage behind it: a Byte for booleans and enumerations, otherwise an Integer, a String or a
 * TObject*. Names not handled here go on to the inherited class. A property lives both in its
 * table row and in the branches that read and write it, so the two must be changed together.
 */
#include "report/foundation/ProducerRtti.h"

#include "platform/runtime/Strings.h"
#include "report/foundation/ReportFoundationRegistrations.h"

namespace {

enum class ProducerProp { Boolean, String, Integer, Enum, Object };

struct ProducerPropEntry {
  // GetPropValue and SetPropValue compare this spelling exactly, so a renamed row needs the same
  // change in their branches, and in ProducerObject for an object.
  const char* Name;
  ProducerProp Kind;
  const char* EnumType;  // enumerations: the type name
  // False makes GetPropRec report the property as read-only and SetPropValue refuse it.
  bool Writable;
};

// Rows are searched from the top and the first match wins, so names must differ by more than case.
constexpr ProducerPropEntry kProducerProps[] = {
    {"AllowPrintToArchive", ProducerProp::Boolean, "", true},
    {"AllowPrintToFile", ProducerProp::Boolean, "", true},
    {"ArchiveFileName", ProducerProp::String, "", true},
    {"CancelDialog", ProducerProp::Object, "", false},
    {"Converted", ProducerProp::Boolean, "", false},
    {"ConvertedFromPre40", ProducerProp::Boolean, "", false},
    {"CurrentPage", ProducerProp::Integer, "", false},
    {"DeviceType", ProducerProp::String, "", true},
    {"EnableProcessMessages", ProducerProp::Boolean, "", false},
    {"FileDevice", ProducerProp::Object, "", false},
    {"Icon", ProducerProp::Object, "", false},
    {"Language", ProducerProp::Enum, "TppLanguageType", true},
    {"LanguageIndex", ProducerProp::Integer, "", false},
    {"ModalCancelDialog", ProducerProp::Boolean, "", true},
    {"ModalPreview", ProducerProp::Boolean, "", true},
    {"PreviewForm", ProducerProp::Object, "", false},
    {"PreviewFormSettings", ProducerProp::Object, "", true},
    {"Printer", ProducerProp::Object, "", false},
    {"PrinterDevice", ProducerProp::Object, "", false},
    {"PrinterSetup", ProducerProp::Object, "", false},
    {"PrintDialog", ProducerProp::Object, "", false},
    {"Printing", ProducerProp::Boolean, "", false},
    {"Producing", ProducerProp::Boolean, "", false},
    {"Publisher", ProducerProp::Object, "", false},
    {"SavePrinterSetup", ProducerProp::Boolean, "", true},
    {"ShowAutoSearchDialog", ProducerProp::Boolean, "", true},
    {"ShowCancelDialog", ProducerProp::Boolean, "", true},
    {"ShowPrintDialog", ProducerProp::Boolean, "", true},
    {"TextFileName", ProducerProp::String, "", true},
    {"TextFileType", ProducerProp::Enum, "TppFileType", true},
    {"TextSearchSettings", ProducerProp::Object, "", true},
    {"Version", ProducerProp::String, "", false},
    {"VersionNo", ProducerProp::Integer, "", false},
};

struct ProducerEventEntry {
  const char* Name;
  Integer EventID;
};

constexpr ProducerEventEntry kProducerEvents[] = {
    {"AfterPrint", ppEvent::ProducerAfterPrint},
    {"BeforePrint", ppEvent::ProducerBeforePrint},
    {"OnCancel", ppEvent::ProducerCancel},
    {"OnCancelDialogCreate", ppEvent::ProducerCancelDialogCreate},
    {"OnCancelDialogClose", ppEvent::ProducerCancelDialogClose},
    {"OnPreviewFormCreate", ppEvent::ProducerPreviewFormCreate},
    {"OnPreviewFormClose", ppEvent::ProducerPreviewFormClose},
    {"OnPrintDialogCreate", ppEvent::ProducerPrintDialogCreate},
    {"OnPrintDialogClose", ppEvent::ProducerPrintDialogClose},
    {"OnSaveText", ppEvent::ProducerSaveText},
    {"OnAssignPreviewFormSettings", ppEvent::ProducerAssignPreviewFormSettings},
};

// Returns a pointer into the constant table, valid for the whole run, or null when no row matches.
// Asking for "currentpage" finds the row "CurrentPage", and callers go on with the row's spelling.
const ProducerPropEntry* FindProducerProp(const String& name) {
  for (const ProducerPropEntry& entry : kProducerProps)
    if (SameText(name, entry.Name)) return &entry;
  return nullptr;
}

const ProducerEventEntry* FindProducerEvent(const String& name) {
  for (const ProducerEventEntry& entry : kProducerEvents)
    if (SameText(name, entry.Name)) return &entry;
  return nullptr;
}

// Serves the rows of kind Object. Each result is converted to TObject* here, because that is the
// pointer type GetPropValue stores and SetPropValue reads back.
TObject* ProducerObject(TppProducer* producer, const String& name) {
  if (SameText(name, "CancelDialog")) return producer->CancelDialog();
  if (SameText(name, "FileDevice")) return producer->FileDevice();
  if (SameText(name, "Icon")) return producer->Icon();
  if (SameText(name, "PreviewForm")) return producer->PreviewForm();
  if (SameText(name, "PreviewFormSettings")) return producer->PreviewFormSettings();
  if (SameText(name, "Printer")) return producer->GetPrinter();
  if (SameText(name, "PrinterDevice")) return producer->PrinterDevice();
  if (SameText(name, "PrinterSetup")) return producer->PrinterSetup();
  if (SameText(name, "PrintDialog")) return producer->PrintDialog();
  if (SameText(name, "Publisher")) return producer->Publisher();
  if (SameText(name, "TextSearchSettings")) return producer->TextSearchSettings();
  return nullptr;
}

}  // namespace

void TraTppProducerRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  (void)aClass;
  if (!list) return;
  for (const ProducerPropEntry& entry : kProducerProps) list->AddProp(entry.Name);
  // Cancel has no table row: it is named here, in GetPropRec and in CallMethod, and the three must
  // stay in step.
  list->AddMethod("Cancel");
}

void TraTppProducerRTTI::GetEventList(TClass aClass, TraPropList* list) const {
  (void)aClass;
  if (!list) return;
  for (const ProducerEventEntry& entry : kProducerEvents) list->AddProp(entry.Name);
}

// Tries properties, events and Cancel in that order and fills rec from the first match; the
// inherited class is asked when none matches.
bool TraTppProducerRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const ProducerPropEntry* entry = FindProducerProp(name)) {
    const bool readOnly = !entry->Writable;
    switch (entry->Kind) {
      case ProducerProp::Boolean: PropToRec(entry->Name, daBoolean, readOnly, rec); break;
      case ProducerProp::String: PropToRec(entry->Name, daString, readOnly, rec); break;
      case ProducerProp::Integer: PropToRec(entry->Name, daInteger, readOnly, rec); break;
      case ProducerProp::Enum: EnumPropToRec(entry->Name, entry->EnumType, readOnly, rec); break;
      // Object rows are all described with TObject's class, whatever class the producer returns,
      // so the record doesn't tell which class SetPropValue will accept.
      case ProducerProp::Object: ClassPropToRec(entry->Name, TObject::StaticClass(), readOnly, rec); break;
    }
    return true;
  }
  if (const ProducerEventEntry* event = FindProducerEvent(name)) {
    // The third argument is true for OnSaveText alone, the one event GetParams builds a parameter
    // list for.
    EventToRec(event->Name, event->EventID, event->EventID == ppEvent::ProducerSaveText, rec);
    return true;
  }
  if (SameText(name, "Cancel")) {
    MethodToRec("Cancel", false, rec);
    return true;
  }
  return inherited::GetPropRec(aClass, name, rec);
}

std::unique_ptr<TraParamList> TraTppProducerRTTI::GetParams(const String& name) const {
  if (!SameText(name, "OnSaveText")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("Text", daString, nullptr, String(), false, true);
  return params;
}

// A null object, or one that isn't a TppProducer, fails the cast and is left to the inherited
// class, as is a name other than Cancel. Cancel itself uses neither params nor get.
bool TraTppProducerRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* producer = dynamic_cast<TppProducer*>(object);
  if (!producer || !SameText(name, "Cancel")) return inherited::CallMethod(object, name, params, get);
  producer->Cancel();
  return true;
}

// The caller must pass storage that fits the property's kind, since an untyped pointer can't be
// checked here. For text it must be a String already constructed, because it is assigned to.
bool TraTppProducerRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* producer = dynamic_cast<TppProducer*>(object);
  const ProducerPropEntry* entry = FindProducerProp(name);
  if (!producer || !value || !entry) return inherited::GetPropValue(object, name, value);
  // Writes a single byte, 0 or 1; a wider variable would keep its other bytes.
  auto boolean = [value](bool v) { *static_cast<Byte*>(value) = v ? 1 : 0; };
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  auto text = [value](const String& v) { *static_cast<String*>(value) = v; };
  // Taking the row's spelling lets the comparisons below match even when the script wrote
  // "modalpreview".
  const String n = entry->Name;
  if (n == "AllowPrintToArchive") boolean(producer->AllowPrintToArchive());
  else if (n == "AllowPrintToFile") boolean(producer->AllowPrintToFile());
  else if (n == "ArchiveFileName") text(producer->ArchiveFileName());
  else if (n == "Converted") boolean(producer->Converted());
  else if (n == "ConvertedFromPre40") boolean(producer->ConvertedFromPre40());
  else if (n == "CurrentPage") integer(producer->CurrentPage());
  else if (n == "DeviceType") text(producer->DeviceType());
  else if (n == "EnableProcessMessages") boolean(producer->EnableProcessMessages());
  else if (n == "Language") *static_cast<Byte*>(value) = static_cast<Byte>(producer->Language());
  else if (n == "LanguageIndex") integer(producer->LanguageIndex());
  else if (n == "ModalCancelDialog") boolean(producer->ModalCancelDialog());
  else if (n == "ModalPreview") boolean(producer->ModalPreview());
  else if (n == "Printing") boolean(producer->Printing());
  else if (n == "Producing") boolean(producer->Producing());
  else if (n == "SavePrinterSetup") boolean(producer->SavePrinterSetup());
  else if (n == "ShowAutoSearchDialog") boolean(producer->ShowAutoSearchDialog());
  else if (n == "ShowCancelDialog") boolean(producer->ShowCancelDialog());
  else if (n == "ShowPrintDialog") boolean(producer->ShowPrintDialog());
  else if (n == "TextFileName") text(producer->TextFileName());
  else if (n == "TextFileType") *static_cast<Byte*>(value) = static_cast<Byte>(producer->TextFileType());
  else if (n == "Version") text(producer->Version());
  else if (n == "VersionNo") integer(producer->VersionNo());
  else *static_cast<TObject**>(value) = ProducerObject(producer, n);
  // The last branch above takes what the others leave, which is the object rows. A new row of
  // another kind needs its own branch, or a null object pointer would be written into storage of a
  // different type.
  return true;
}

// Returns false when a value is refused. Every row now marked writable has a branch below; a new
// one without a branch would return true with nothing stored.
bool TraTppProducerRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* producer = dynamic_cast<TppProducer*>(object);
  const ProducerPropEntry* entry = FindProducerProp(name);
  if (!producer || !value || !entry) return inherited::SetPropValue(object, name, value);
  if (!entry->Writable) return false;
  // The kind is tested first so that the byte is read for boolean rows only; for the others value
  // may point to a String or an object pointer, and this flag goes unused.
  const bool boolean = entry->Kind == ProducerProp::Boolean && *static_cast<const Byte*>(value) != 0;
  const String n = entry->Name;
  if (n == "AllowPrintToArchive") producer->SetAllowPrintToArchive(boolean);
  else if (n == "AllowPrintToFile") producer->SetAllowPrintToFile(boolean);
  else if (n == "ArchiveFileName") producer->SetArchiveFileName(*static_cast<const String*>(value));
  else if (n == "DeviceType") producer->SetDeviceType(*static_cast<const String*>(value));
  else if (n == "Language") {
    const Byte language = *static_cast<const Byte*>(value);
    // Checked while the value is still a plain byte, before the cast to the enumeration. lgCustom
    // itself passes; anything above it is refused and the producer keeps its language.
    if (language > lgCustom) return false;
    producer->SetLanguage(static_cast<TppLanguageType>(language));
  } else if (n == "ModalCancelDialog") producer->SetModalCancelDialog(boolean);
  else if (n == "ModalPreview") producer->SetModalPreview(boolean);
  else if (n == "SavePrinterSetup") producer->SetSavePrinterSetup(boolean);
  else if (n == "ShowAutoSearchDialog") producer->SetShowAutoSearchDialog(boolean);
  else if (n == "ShowCancelDialog") producer->SetShowCancelDialog(boolean);
  else if (n == "ShowPrintDialog") producer->SetShowPrintDialog(boolean);
  else if (n == "TextFileName") producer->SetTextFileName(*static_cast<const String*>(value));
  else if (n == "TextFileType") {
    const Byte type = *static_cast<const Byte*>(value);
    if (type > ftCustom) return false;
    producer->SetTextFileType(static_cast<TppFileType>(type));
  } else if (n == "PreviewFormSettings") {
    // value addresses a TObject* variable, so the object pointer is read first and then cast. Null
    // or an object of another class fails the cast, so assigning nothing can't clear the settings.
    auto* settings = dynamic_cast<TppPreviewFormSettings*>(*static_cast<TObject* const*>(value));
    if (!settings) return false;
    producer->SetPreviewFormSettings(settings);
  } else if (n == "TextSearchSettings") {
    auto* settings = dynamic_cast<TppTextSearchSettings*>(*static_cast<TObject* const*>(value));
    if (!settings) return false;
    producer->SetTextSearchSettings(settings);
  }
  return true;
}

// Registers the class rather than an instance; RefClass ties it to TppProducer.
void RegisterProducerRtti() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppProducerRTTI>());
}
