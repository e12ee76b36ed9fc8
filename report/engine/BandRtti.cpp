/*
 * Lets report scripts describe, read, write and call members of bands and groups by name. A
 * description class names the report class it covers through RefClass; GetPropRec gives a name's
 * type and access, and GetPropValue, SetPropValue and CallMethod act on a live object. A name is
 * tried against a description's own tables and branches first and then handed to inherited, so it
 * climbs from the derived band to its bases. Values travel through untyped pointers, so the type
 * given in the record and the cast in the getter or setter must agree. The name tables are
 * constant and shared by these methods, and the descriptions take part in lookups through
 * RegisterBandDescriptions and leave through its counterpart.
 */
#include "report/engine/BandRtti.h"

#include "platform/runtime/Strings.h"
#include "report/engine/BandClasses.h"
#include "report/engine/Component.h"
#include "report/engine/CustomReport.h"
#include "report/engine/DataPipeline.h"
#include "report/engine/DetailBandEngine.h"
#include "report/engine/Group.h"
#include "report/engine/ScriptValues.h"
#include "report/engine/Stretchable.h"
#include "report/engine/Text.h"
#include "report/foundation/EventIds.h"
#include "report/foundation/Units.h"

namespace {

// One scalar property as scripts see it. A row only describes the name: the value still comes from
// a branch in the matching GetPropValue, so a new row needs a branch there too.
struct BandScriptName {
  // The spelling put in the property record, whatever letter case the script used.
  const char* Name;
  // Fixes what the value pointer must point to: String for daString, Integer for daInteger, Single
  // for daSingle, and the script boolean form for daBoolean.
  TraDataType DataType;
  // Copied into the record for bands and groups. The band setter also consults it to refuse a
  // write, while the group setter relies on the order of its branches.
  bool ReadOnly;
};

// Described but not listed; "no effect" names take a write and change nothing.
const BandScriptName kBandNames[] = {
    {"Caption", daString, false},       {"CaptionIndex", daInteger, true},  {"DrawPage", daBoolean, true},
    {"Height", daSingle, false},        {"Index", daInteger, true},         {"LastBand", daBoolean, true},
    {"mmBottomOffset", daInteger, false}, {"mmHeight", daInteger, false},   {"mmPrintPosition", daInteger, false},
    {"mmTop", daInteger, false},        {"mmWidth", daInteger, false},      {"ObjectCount", daInteger, true},
    {"Rank", daString, true},           {"Save", daBoolean, false},         {"SaveCount", daInteger, true},
    {"spHeight", daInteger, false},     {"spTop", daInteger, false},        {"spWidth", daInteger, false},
    {"VariableCount", daInteger, true}, {"Visible", daBoolean, false},
};

// Units stands here although kBandNames lacks it, because it is described as an enum by a branch
// of its own. spHeight is absent on purpose of behaviour: its write reaches SetSpHeight, unlike
// spTop and spWidth.
const char* const kBandNoEffectWrites[] = {"mmBottomOffset", "mmHeight", "mmPrintPosition", "mmTop",
                                           "mmWidth",        "spTop",    "spWidth",         "Units"};

// Pairs an event's script name with the id stored in its record. Events are only described here;
// the value getters and setters have no branch for them.
struct BandEvent {
  const char* Name;
  Integer Id;
};

// These four are described with a third EventToRec argument of false, and GetParams has no
// parameter list for them at this level.
const BandEvent kBandEvents[] = {{"AfterPrint", ppEvent::BandAfterPrint},
                                 {"BeforePrint", ppEvent::BandBeforePrint},
                                 {"AfterGenerate", ppEvent::BandAfterGenerate},
                                 {"BeforeGenerate", ppEvent::BandBeforeGenerate}};

// Scalar layout state, read-only throughout. GetPropValue picks the written type by asking whether
// DataType is daBoolean and treats anything else as Integer, so a row of another type would be
// written through the wrong cast.
const BandScriptName kLayoutNames[] = {
    {"AllObjectsPrinted", daBoolean, true},  {"Generating", daBoolean, true},
    {"GenerationComplete", daBoolean, true}, {"OutOfSpace", daBoolean, true},
    {"OverFlow", daBoolean, true},           {"PartialGeneration", daBoolean, true},
    {"PrintingSection", daBoolean, true},    {"PrintPositionBreak", daBoolean, true},
    {"Count", daInteger, true},              {"CurrentPosition", daInteger, true},
    {"CumulativeCurrentPosition", daInteger, true}, {"PageBottom", daInteger, true},
    {"PartialAdjustment", daInteger, true},  {"SpaceUsed", daInteger, true},
    {"StartingPosition", daInteger, true},
};

// Thresholds appear twice: the mm forms are read-only integers, while NewColumnThreshold and
// NewPageThreshold are Singles that scripts may set. GroupNo and Index are two names for the same
// number.
const BandScriptName kGroupNames[] = {
    {"Breaking", daBoolean, true},         {"BreakName", daString, false},
    {"BreakNo", daInteger, true},          {"BreakValue", daString, true},
    {"CurrentValue", daString, true},      {"Description", daString, true},
    {"FirstColumn", daInteger, true},      {"FirstPage", daBoolean, true},
    {"FirstPageNo", daInteger, true},      {"GroupNo", daInteger, true},
    {"Index", daInteger, true},            {"HeaderForOrphanedFooter", daBoolean, false},
    {"KeepTogether", daBoolean, false},    {"NewColumn", daBoolean, false},
    {"NewPage", daBoolean, false},         {"ReprintOnSubsequentColumn", daBoolean, false},
    {"ReprintOnSubsequentPage", daBoolean, false}, {"ResetPageNo", daBoolean, false},
    {"KeptTogether", daBoolean, true},     {"LastPageNo", daInteger, true},
    {"mmNewColumnThreshold", daInteger, true}, {"mmNewPageThreshold", daInteger, true},
    {"NewColumnThreshold", daSingle, false}, {"NewPageThreshold", daSingle, false},
    {"PageNo", daInteger, true},           {"PageCount", daInteger, true},
    {"Position", daInteger, true},         {"PriorValue", daString, true},
};

// OnGetBreakValue is the one that carries a parameter, so GetPropRec flags it by its id and
// GetParams builds its list. Another event with parameters would need both places changed.
const BandEvent kGroupEvents[] = {{"AfterGroupBreak", ppEvent::GroupAfterBreak},
                                  {"BeforeGroupBreak", ppEvent::GroupBeforeBreak},
                                  {"BeforeHeader", ppEvent::GroupBeforeHeader},
                                  {"BeforeFooter", ppEvent::GroupBeforeFooter},
                                  {"OnGetBreakValue", ppEvent::GroupGetBreakValue}};

// Searches either kind of table, since it needs only a Name field; N is deduced from the array, so
// no length can get out of step. The result points into a constant table and stays valid for the
// whole run. A script asking for "caption" gets the row spelled "Caption", because SameText
// ignores case.
template <class Entry, std::size_t N>
const Entry* FindBandScriptEntry(const Entry (&entries)[N], const String& name) {
  // The first match wins, so names within one table must differ by more than letter case.
  for (const Entry& entry : entries)
    if (SameText(name, entry.Name)) return &entry;
  // Null tells the caller to try its next branch or pass the name to inherited; it is not an
  // error.
  return nullptr;
}

// Asked before the other branches of the band setter, so a name in this list never reaches a real
// setter there.
bool IsNoEffectWrite(const String& name) {
  for (const char* noEffect : kBandNoEffectWrites)
    if (SameText(name, noEffect)) return true;
  return false;
}

// These names are indexed functions rather than plain properties. GetPropRec, GetParams and
// CallMethod share this test, so a new child list must be added here and given a branch in the
// first and the last of them.
bool IsBandChildList(const String& name) {
  return SameText(name, "Objects") || SameText(name, "Variables") || SameText(name, "Saves");
}

// The layout state scripts read: a detail band's lives in its band engine, none before a run.
TppBandLayout* ScriptLayoutOf(TppCustomBand* band) {
  // The result may be null for a detail band, and callers must check it. GetPropValue then answers
  // false, 0 or no object instead of failing.
  if (auto* detail = dynamic_cast<TppDetailBand*>(band)) return detail->BandEngine();
  // Any other band is its own layout, so the pointer is simply converted to the layout base.
  return band;
}

// The component generation resumes at, only while the main report generates.
TppComponent* CurrentObjectOf(TppCustomBand* band) {
  // A detail band is turned away here even when it has a band engine, so its CurrentObject is none
  // although its other layout values come from that engine.
  if (dynamic_cast<TppDetailBand*>(band) || !band->IsMainReportGenerating()) return nullptr;
  // Two positions are needed: which layout list is being worked through, and which component
  // within it.
  const Integer list = band->ObjectListIndex();
  // With 2 lists, positions 0 and 1 are accepted, while -1 and 2 give none. The check must precede
  // LayoutList, which is called with this position.
  if (list < 0 || list >= band->LayoutListCount()) return nullptr;
  const auto& components = band->LayoutList(list);
  const Integer index = band->ObjectIndex();
  // The size is cast to the signed Integer so that both sides of the comparison have the same
  // signedness. An empty list has no acceptable index and gives none.
  if (index < 0 || index >= static_cast<Integer>(components.size())) return nullptr;
  return components[static_cast<std::size_t>(index)];
}

}  // namespace

// ---- bands ----

TClass TraTppBandRTTI::RefClass() const { return TppBand::StaticClass(); }

// Starts from TraTComponentRTTI directly, not from inherited, and adds five names. A name left out
// can still be used when asked for exactly: Saves is described and callable but is not added here.
void TraTppBandRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  TraTComponentRTTI::GetPropList(aClass, list);
  ppAddScriptNames(list, {"Objects", "ObjectCount", "Report", "Variables", "VariableCount"});
}

// Fills rec and answers true for a known band name. The scalar table and the events are tried
// first, then names needing a class or enum type.
bool TraTppBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The record takes its name from the table row. For the child lists a nested choice supplies the
  // fixed spelling instead; its last arm, Variables, is right only because IsBandChildList has
  // already limited the name to three possibilities.
  if (const BandScriptName* entry = FindBandScriptEntry(kBandNames, name))
    PropToRec(entry->Name, entry->DataType, entry->ReadOnly, rec);
  else if (const BandEvent* event = FindBandScriptEntry(kBandEvents, name)) EventToRec(event->Name, event->Id, false, rec);
  else if (IsBandChildList(name))
    ClassFunctionToRec(SameText(name, "Objects") ? "Objects" : SameText(name, "Saves") ? "Saves" : "Variables",
                       TppComponent::StaticClass(), rec);
  else if (SameText(name, "PrintHeight")) EnumPropToRec("PrintHeight", "TppPrintHeightType", false, rec);
  else if (SameText(name, "Units")) EnumPropToRec("Units", "TppUnitType", false, rec);
  else if (SameText(name, "Report")) ClassPropToRec("Report", TppCustomReport::StaticClass(), false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// The list must keep the index at position 0 and the result at position 1, since CallMethod reads
// and writes those positions.
std::unique_ptr<TraParamList> TraTppBandRTTI::GetParams(const String& name) const {
  if (!IsBandChildList(name)) return inherited::GetParams(name);
  return ppIndexedFunctionParams(TppComponent::StaticClass());
}

// Resolves Objects, Variables and Saves to one child by index. The get flag plays no part for
// these names and is only passed along to inherited.
bool TraTppBandRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* band = dynamic_cast<TppBand*>(object);
  if (!band || !IsBandChildList(name)) return inherited::CallMethod(object, name, params, get);
  // Without a parameter list there is neither an index to read nor a place for the result, so the
  // call fails.
  if (!params) return false;
  Integer index = 0;
  // The index starts at 0 and is then filled from the first parameter.
  params->ReadParamValue(0, &index);
  // An index outside the list answers none.
  TObject* child = nullptr;
  // Valid positions run from 0 to count - 1. With 5 objects, index 4 gives the last one, while 5
  // and -1 leave child null. The bounds are tested before GetObject is called, and in the same way
  // for the other two lists.
  if (SameText(name, "Objects") && index >= 0 && index < band->GetObjectCount()) child = band->GetObject(index);
  else if (SameText(name, "Variables") && index >= 0 && index < band->GetVariableCount()) child = band->GetVariable(index);
  else if (SameText(name, "Saves") && index >= 0 && index < band->GetSaveCount()) child = band->GetSave(index);
  // Passes the address of a TObject pointer, so child has to be declared as the base type and not
  // as a component pointer. A null child is written as well, and the call still counts as handled.
  params->WriteParamValue(1, &child);
  return true;
}

// Writes the value in the form its record announces. Enums go out as a single Byte and objects as
// a TObject pointer, so the caller's storage must have that shape. A name described by GetPropRec
// but without a branch here falls to inherited.
bool TraTppBandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* band = dynamic_cast<TppBand*>(object);
  // A null object, one of another class, or a missing buffer is left to inherited, so the branches
  // below can use both pointers unchecked.
  if (!band || !value) return inherited::GetPropValue(object, name, value);
  // Keeps the cast for whole numbers in one place. Names described as daSingle, daString or an
  // enum must not go through it, because the width or type would differ. Index shows the fallback
  // for a band without a report: it reads as -1.
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  if (SameText(name, "Caption")) *static_cast<String*>(value) = band->Caption();
  else if (SameText(name, "CaptionIndex")) integer(band->CaptionIndex());
  else if (SameText(name, "DrawPage")) ppWriteScriptBoolean(value, band->DrawPage());
  else if (SameText(name, "Height")) *static_cast<Single*>(value) = band->GetHeight();
  else if (SameText(name, "Index")) integer(band->Report() ? band->Report()->IndexOfBand(band) : -1);
  else if (SameText(name, "LastBand")) ppWriteScriptBoolean(value, band->LastBand());
  else if (SameText(name, "mmBottomOffset")) integer(band->mmBottomOffset());
  else if (SameText(name, "mmHeight")) integer(band->mmHeight());
  else if (SameText(name, "mmPrintPosition")) integer(band->mmPrintPosition());
  else if (SameText(name, "mmTop")) integer(band->GetmmTop());
  else if (SameText(name, "mmWidth")) integer(band->GetmmWidth());
  else if (SameText(name, "ObjectCount")) integer(band->GetObjectCount());
  else if (SameText(name, "PrintHeight")) *static_cast<Byte*>(value) = static_cast<Byte>(band->PrintHeight());
  else if (SameText(name, "Rank")) *static_cast<String*>(value) = band->GetRank();
  else if (SameText(name, "Report")) *static_cast<TObject**>(value) = band->Report();
  else if (SameText(name, "Save")) ppWriteScriptBoolean(value, band->Save());
  else if (SameText(name, "SaveCount")) integer(band->GetSaveCount());
  else if (SameText(name, "spHeight")) integer(band->GetSpHeight());
  else if (SameText(name, "spTop")) integer(band->GetSpTop());
  else if (SameText(name, "spWidth")) integer(band->GetSpWidth());
  else if (SameText(name, "Units")) *static_cast<Byte*>(value) = static_cast<Byte>(band->Units());
  else if (SameText(name, "VariableCount")) integer(band->GetVariableCount());
  else if (SameText(name, "Visible")) ppWriteScriptBoolean(value, band->Visible());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Answers true when the name was handled, even if nothing changed, and false when the write is
// refused. Names unknown here get their answer from inherited.
bool TraTppBandRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* band = dynamic_cast<TppBand*>(object);
  if (!band || !value) return inherited::SetPropValue(object, name, value);
  // Positions and sizes in mm/1000 follow from the band's height and place: a write is taken
  // and changes nothing.
  if (IsNoEffectWrite(name)) return true;
  if (SameText(name, "Caption")) band->SetCaption(*static_cast<const String*>(value));
  else if (SameText(name, "Height")) band->SetHeight(*static_cast<const Single*>(value));
  else if (SameText(name, "PrintHeight"))
    band->SetPrintHeight(static_cast<TppPrintHeightType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "Save")) band->SetSave(ppReadScriptBoolean(value));
  else if (SameText(name, "spHeight")) band->SetSpHeight(*static_cast<const Integer*>(value));
  else if (SameText(name, "Visible")) band->SetVisible(ppReadScriptBoolean(value));
  else if (SameText(name, "Report")) {
    // The pointer is read back as TObject, the same type the getter stores, and only then cast
    // down. Reading it as a report pointer straight from the buffer would skip the conversion
    // between base and derived.
    TObject* given = *static_cast<TObject* const*>(value);
    auto* report = dynamic_cast<TppCustomReport*>(given);
    // Tells a null from an object of the wrong class, as both leave report null. Null is accepted
    // and passed to SetReport; a wrong object is refused with the band left as it was.
    if (given && !report) return false;
    band->SetReport(report);
  } else if (const BandScriptName* entry = FindBandScriptEntry(kBandNames, name); entry && entry->ReadOnly) {
    // Names such as Index or ObjectCount end here. Writable rows have been taken by earlier
    // branches or by the no-effect list, so a new writable row without a branch would go on to
    // inherited.
    return false;
  } else {
    // Names outside the band's own set get their answer from the base description.
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// ---- bands with a layout ----

TClass TraTppCustomBandRTTI::RefClass() const { return TppCustomBand::StaticClass(); }

// Only these two layout names are added; the rest of kLayoutNames can be described and read but is
// not listed here.
void TraTppCustomBandRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"Count", "OverFlow"});
}

// Passes true for read-only instead of the row's own flag, so setting ReadOnly to false in the
// table would not open a layout value to scripts.
bool TraTppCustomBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const BandScriptName* entry = FindBandScriptEntry(kLayoutNames, name))
    PropToRec(entry->Name, entry->DataType, true, rec);
  else if (SameText(name, "CurrentObject")) ClassPropToRec("CurrentObject", TppComponent::StaticClass(), true, rec);
  else if (SameText(name, "MaxStretchable")) ClassPropToRec("MaxStretchable", TppStretchable::StaticClass(), true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Reads the layout state, taking it from the band itself or, for a detail band, from its engine.
bool TraTppCustomBandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* band = dynamic_cast<TppCustomBand*>(object);
  const BandScriptName* entry = FindBandScriptEntry(kLayoutNames, name);
  // These two return objects, so they have no row in the scalar table and need a test of their
  // own.
  const bool objectName = SameText(name, "CurrentObject") || SameText(name, "MaxStretchable");
  // Past this point either entry is set or the name is one of the two objects. Both are dealt with
  // before entry is dereferenced, and that order must be kept.
  if (!band || !value || (!entry && !objectName)) return inherited::GetPropValue(object, name, value);
  TppBandLayout* layout = ScriptLayoutOf(band);
  if (SameText(name, "CurrentObject")) {
    *static_cast<TObject**>(value) = CurrentObjectOf(band);
    // Answered from the band rather than from the layout found above, with null written when no
    // object applies.
    return true;
  }
  if (SameText(name, "MaxStretchable")) {
    *static_cast<TObject**>(value) = layout ? layout->MaxStretchable() : nullptr;
    // Without a layout the property reads as no object, and the read still succeeds.
    return true;
  }
  // The table's type selects the branch, so one lookup serves for both the description and the
  // form of the value.
  if (entry->DataType == daBoolean) {
    // False is what a detail band without an engine reports for the boolean names, including
    // Generating and GenerationComplete.
    bool flag = false;
    if (layout) {
      // The closing else stands for PrintPositionBreak, the one boolean row not tested by name. A
      // boolean row added to kLayoutNames without a test here would silently return that value.
      if (SameText(name, "AllObjectsPrinted")) flag = layout->AllObjectsPrinted();
      else if (SameText(name, "Generating")) flag = layout->Generating();
      else if (SameText(name, "GenerationComplete")) flag = layout->GenerationComplete();
      else if (SameText(name, "OutOfSpace")) flag = layout->OutOfSpace();
      else if (SameText(name, "OverFlow")) flag = layout->OverFlow();
      else if (SameText(name, "PartialGeneration")) flag = layout->PartialGeneration();
      else if (SameText(name, "PrintingSection")) flag = layout->PrintingSection();
      else flag = layout->PrintPositionBreak();
    }
    // The local bool goes through the shared helper, like the other booleans in these getters, so
    // the buffer is not written as a plain C++ bool here.
    ppWriteScriptBoolean(value, flag);
    return true;
  }
  // Zero is the answer for the numeric names while there is no layout, so a script cannot tell it
  // from a real count or position of 0.
  Integer number = 0;
  if (layout) {
    // StartingPosition is the untested last case, so a new integer row needs its own test ahead of
    // the closing else.
    if (SameText(name, "Count")) number = layout->Count();
    else if (SameText(name, "CurrentPosition")) number = layout->CurrentPosition();
    else if (SameText(name, "CumulativeCurrentPosition")) number = layout->CumulativeCurrentPosition();
    else if (SameText(name, "PageBottom")) number = layout->PageBottom();
    else if (SameText(name, "PartialAdjustment")) number = layout->PartialAdjustment();
    else if (SameText(name, "SpaceUsed")) number = layout->SpaceUsed();
    else number = layout->StartingPosition();
  }
  *static_cast<Integer*>(value) = number;
  return true;
}

// Refuses layout names before looking at the object or the value, so the answer is false whatever
// object is passed. The names must be caught here, or the write would travel on to inherited.
bool TraTppCustomBandRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  if (FindBandScriptEntry(kLayoutNames, name) || SameText(name, "CurrentObject") || SameText(name, "MaxStretchable"))
    return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- band classes ----

namespace {

// Describes PrintHeight as read-only for the band classes that use it, where the general band
// record leaves it writable. For any other name it returns false and leaves rec untouched, so the
// caller can go on to inherited.
bool FixedPrintHeightRec(const String& name, TraPropRec& rec) {
  if (!SameText(name, "PrintHeight")) return false;
  TraRTTI::EnumPropToRec("PrintHeight", "TppPrintHeightType", true, rec);
  return true;
}

}  // namespace

TClass TraTppPageBandRTTI::RefClass() const { return TppPageBand::StaticClass(); }

// The fixed record has to be tried first: inherited also knows PrintHeight and would describe it
// as writable. Only the description differs here; reading the value is left to the band
// description.
bool TraTppPageBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  return FixedPrintHeightRec(name, rec) || inherited::GetPropRec(aClass, name, rec);
}

// Adds no names of its own. The separate description ties the footer class to the names it
// inherits, including a writable PrintHeight.
TClass TraTppFooterBandRTTI::RefClass() const { return TppFooterBand::StaticClass(); }

TClass TraTppColumnFooterBandRTTI::RefClass() const { return TppColumnFooterBand::StaticClass(); }

// Applies the same narrowing of PrintHeight as for page bands.
bool TraTppColumnFooterBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  return FixedPrintHeightRec(name, rec) || inherited::GetPropRec(aClass, name, rec);
}

TClass TraTppReportBandRTTI::RefClass() const { return TppReportBand::StaticClass(); }

// NewPage is the single name added for report bands. No GetPropList override accompanies it, so it
// is described on request but not added to the list here.
bool TraTppReportBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "NewPage")) return inherited::GetPropRec(aClass, name, rec);
  PropToRec("NewPage", daBoolean, false, rec);
  return true;
}

bool TraTppReportBandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* band = dynamic_cast<TppReportBand*>(object);
  // Three reasons to step aside share one test: the object is not a report band, there is no
  // buffer, or the name belongs to a base description.
  if (!band || !value || !SameText(name, "NewPage")) return inherited::GetPropValue(object, name, value);
  ppWriteScriptBoolean(value, band->NewPage());
  return true;
}

bool TraTppReportBandRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* band = dynamic_cast<TppReportBand*>(object);
  if (!band || !value || !SameText(name, "NewPage")) return inherited::SetPropValue(object, name, value);
  // The buffer holds the script form of a boolean, so it is converted by the helper that pairs
  // with the one used for reading.
  band->SetNewPage(ppReadScriptBoolean(value));
  return true;
}

TClass TraTppDetailBandRTTI::RefClass() const { return TppDetailBand::StaticClass(); }

// Adds only the run-time counter; BandsPerRecord, PrintCount and DataPipeline are described but
// not added here.
void TraTppDetailBandRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"BandsPerRecordCount"});
}

// BandsPerRecord is a setting scripts may change, whereas BandsPerRecordCount is read from the
// band engine and is therefore read-only.
bool TraTppDetailBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "BandsPerRecord")) PropToRec("BandsPerRecord", daInteger, false, rec);
  else if (SameText(name, "BandsPerRecordCount")) PropToRec("BandsPerRecordCount", daInteger, true, rec);
  else if (SameText(name, "PrintCount")) PropToRec("PrintCount", daInteger, false, rec);
  else if (SameText(name, "DataPipeline")) ClassPropToRec("DataPipeline", TppDataPipeline::StaticClass(), false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// BandsPerRecordCount reads as 0 while the band has no engine. The layout values of the same band
// are found through inherited, which looks up that engine again.
bool TraTppDetailBandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* band = dynamic_cast<TppDetailBand*>(object);
  if (!band || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "BandsPerRecord")) *static_cast<Integer*>(value) = band->BandsPerRecord();
  else if (SameText(name, "BandsPerRecordCount"))
    *static_cast<Integer*>(value) = band->BandEngine() ? band->BandEngine()->BandsPerRecordCount() : 0;
  else if (SameText(name, "PrintCount")) *static_cast<Integer*>(value) = band->PrintCount();
  else if (SameText(name, "DataPipeline")) *static_cast<TObject**>(value) = band->GetDataPipeline();
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Setting DataPipeline on the band changes the report's pipeline, so the effect reaches beyond
// this one band.
bool TraTppDetailBandRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* band = dynamic_cast<TppDetailBand*>(object);
  if (!band || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "BandsPerRecord")) band->SetBandsPerRecord(*static_cast<const Integer*>(value));
  else if (SameText(name, "PrintCount")) band->SetPrintCount(*static_cast<const Integer*>(value));
  else if (SameText(name, "BandsPerRecordCount")) return false;
  else if (SameText(name, "DataPipeline")) {
    // The detail band prints the records of its report's pipeline.
    TObject* given = *static_cast<TObject* const*>(value);
    // A null pointer gives a null pipeline and is allowed; only an object of another class is
    // rejected by the test that follows.
    auto* pipeline = dynamic_cast<TppDataPipeline*>(given);
    // A band without a report has nowhere to store the pipeline, so the write is refused, even
    // when the given pipeline is null.
    if ((given && !pipeline) || !band->Report()) return false;
    band->Report()->SetDataPipeline(pipeline);
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

TClass TraTppGroupBandRTTI::RefClass() const { return TppGroupBand::StaticClass(); }

void TraTppGroupBandRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"Group"});
}

// Group is the only writable name here. The other three report state held by the band.
bool TraTppGroupBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (SameText(name, "Group")) ClassPropToRec("Group", TppGroup::StaticClass(), false, rec);
  else if (SameText(name, "Description")) PropToRec("Description", daString, true, rec);
  else if (SameText(name, "Generation")) PropToRec("Generation", daBoolean, true, rec);
  else if (SameText(name, "SaveGeneration")) PropToRec("SaveGeneration", daBoolean, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTppGroupBandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* band = dynamic_cast<TppGroupBand*>(object);
  if (!band || !value) return inherited::GetPropValue(object, name, value);
  if (SameText(name, "Group")) *static_cast<TObject**>(value) = band->Group();
  else if (SameText(name, "Description")) *static_cast<String*>(value) = band->GetDescription();
  else if (SameText(name, "Generation")) ppWriteScriptBoolean(value, band->Generation());
  else if (SameText(name, "SaveGeneration")) ppWriteScriptBoolean(value, band->SaveGeneration());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Handles Group, refuses the names that are read-only at this level, and leaves general band
// settings such as Caption to inherited.
bool TraTppGroupBandRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* band = dynamic_cast<TppGroupBand*>(object);
  if (!band || !value) return inherited::SetPropValue(object, name, value);
  if (SameText(name, "Group")) {
    TObject* given = *static_cast<TObject* const*>(value);
    auto* group = dynamic_cast<TppGroup*>(given);
    // Null passes and reaches SetGroup, while an object that is not a group is refused before the
    // band is touched.
    if (given && !group) return false;
    band->SetGroup(group);
    return true;
  }
  // These have to be stopped here, since inherited is not told that this level describes them as
  // read-only.
  if (SameText(name, "Description") || SameText(name, "Generation") || SameText(name, "SaveGeneration")) return false;
  return inherited::SetPropValue(object, name, value);
}

TClass TraTppGroupHeaderBandRTTI::RefClass() const { return TppGroupHeaderBand::StaticClass(); }

void TraTppGroupHeaderBandRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  ppAddScriptNames(list, {"AlreadyPageBreak"});
}

// Describes AlreadyPageBreak as read-only. It has no branch in a setter here, so a write to it is
// answered by the inherited description.
bool TraTppGroupHeaderBandRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (!SameText(name, "AlreadyPageBreak")) return inherited::GetPropRec(aClass, name, rec);
  PropToRec("AlreadyPageBreak", daBoolean, true, rec);
  return true;
}

bool TraTppGroupHeaderBandRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* band = dynamic_cast<TppGroupHeaderBand*>(object);
  if (!band || !value || !SameText(name, "AlreadyPageBreak")) return inherited::GetPropValue(object, name, value);
  ppWriteScriptBoolean(value, band->AlreadyPageBreak());
  return true;
}

// ---- groups ----

TClass TraTppGroupRTTI::RefClass() const { return TppGroup::StaticClass(); }

// Like the band list, this starts from TraTComponentRTTI by name. Objects such as HeaderBand are
// added here, while most rows of kGroupNames are only described.
void TraTppGroupRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  TraTComponentRTTI::GetPropList(aClass, list);
  ppAddScriptNames(list, {"BreakNo", "FirstPage", "FooterBand", "HeaderBand", "Report"});
}

// Tries the scalar table, then the events, then names with an object or enum type. HeaderBand and
// FooterBand share a branch, and the inner choice restores the exact spelling of the one asked
// for.
bool TraTppGroupRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const BandScriptName* entry = FindBandScriptEntry(kGroupNames, name))
    PropToRec(entry->Name, entry->DataType, entry->ReadOnly, rec);
  else if (const BandEvent* event = FindBandScriptEntry(kGroupEvents, name))
    EventToRec(event->Name, event->Id, event->Id == ppEvent::GroupGetBreakValue, rec);
  else if (SameText(name, "BreakComponent")) ClassPropToRec("BreakComponent", TppComponent::StaticClass(), false, rec);
  else if (SameText(name, "BreakType")) EnumPropToRec("BreakType", "TppBreakType", false, rec);
  else if (SameText(name, "DataPipeline")) ClassPropToRec("DataPipeline", TppDataPipeline::StaticClass(), false, rec);
  else if (SameText(name, "FooterBand") || SameText(name, "HeaderBand"))
    ClassPropToRec(SameText(name, "HeaderBand") ? "HeaderBand" : "FooterBand", TppBand::StaticClass(), true, rec);
  else if (SameText(name, "Report")) ClassPropToRec("Report", TppCustomReport::StaticClass(), false, rec);
  else if (SameText(name, "Units")) EnumPropToRec("Units", "TppUnitType", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// Builds the list for the one group event with a parameter: a string called BreakValue. Names
// without parameters here are left to inherited, and ownership of the new list passes to the
// caller.
std::unique_ptr<TraParamList> TraTppGroupRTTI::GetParams(const String& name) const {
  if (!SameText(name, "OnGetBreakValue")) return inherited::GetParams(name);
  auto params = std::make_unique<TraParamList>();
  params->AddParam("BreakValue", daString, nullptr, String(), false, true);
  return params;
}

// Reads group settings and run-time state. Reading CurrentValue calls GetBreakValue, while
// BreakValue and PriorValue return what the group holds, so the three may differ on the same
// record. Position has no source in the group and reads as 0.
bool TraTppGroupRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* group = dynamic_cast<TppGroup*>(object);
  if (!group || !value) return inherited::GetPropValue(object, name, value);
  // The four helpers each fix one storage type, so a branch must choose the one that matches the
  // record. Single and enum values are written directly, as they need a cast of another width.
  auto integer = [value](Integer v) { *static_cast<Integer*>(value) = v; };
  auto flag = [value](bool v) { ppWriteScriptBoolean(value, v); };
  auto text = [value](const String& v) { *static_cast<String*>(value) = v; };
  // Taking a TObject pointer makes the compiler convert a band, report or pipeline to its base
  // before it is stored, which is the form the setters read back.
  auto object_ = [value](TObject* v) { *static_cast<TObject**>(value) = v; };
  if (SameText(name, "Breaking")) flag(group->Breaking());
  else if (SameText(name, "BreakName")) text(group->BreakName());
  else if (SameText(name, "BreakNo")) integer(group->BreakNo());
  else if (SameText(name, "BreakValue")) text(group->BreakValue());
  // Computed for the current record now; the stored break value stays.
  else if (SameText(name, "CurrentValue")) text(group->GetBreakValue());
  else if (SameText(name, "Description")) text(group->GetDescription());
  else if (SameText(name, "FirstColumn")) integer(group->FirstColumn());
  else if (SameText(name, "FirstPage")) flag(group->IsFirstPage());
  else if (SameText(name, "FirstPageNo")) integer(group->FirstPageNo());
  else if (SameText(name, "GroupNo") || SameText(name, "Index")) integer(group->GroupNo());
  else if (SameText(name, "HeaderForOrphanedFooter")) flag(group->HeaderForOrphanedFooter());
  else if (SameText(name, "KeepTogether")) flag(group->KeepTogether());
  else if (SameText(name, "NewColumn")) flag(group->NewColumn());
  else if (SameText(name, "NewPage")) flag(group->NewPage());
  else if (SameText(name, "ReprintOnSubsequentColumn")) flag(group->ReprintOnSubsequentColumn());
  else if (SameText(name, "ReprintOnSubsequentPage")) flag(group->ReprintOnSubsequentPage());
  else if (SameText(name, "ResetPageNo")) flag(group->ResetPageNo());
  else if (SameText(name, "KeptTogether")) flag(group->KeptTogether());
  else if (SameText(name, "LastPageNo")) integer(group->LastPageNo());
  else if (SameText(name, "mmNewColumnThreshold")) integer(group->mmNewColumnThreshold());
  else if (SameText(name, "mmNewPageThreshold")) integer(group->mmNewPageThreshold());
  else if (SameText(name, "NewColumnThreshold")) *static_cast<Single*>(value) = group->NewColumnThreshold();
  else if (SameText(name, "NewPageThreshold")) *static_cast<Single*>(value) = group->NewPageThreshold();
  else if (SameText(name, "PageNo")) integer(group->GetPageNo());
  else if (SameText(name, "PageCount")) integer(group->GetPageCount());
  else if (SameText(name, "Position")) integer(0);
  else if (SameText(name, "PriorValue")) text(group->PriorValue());
  else if (SameText(name, "BreakComponent")) object_(group->GetBreakComponent());
  else if (SameText(name, "BreakType")) *static_cast<Byte*>(value) = static_cast<Byte>(group->BreakType());
  else if (SameText(name, "DataPipeline")) object_(group->DataPipeline());
  else if (SameText(name, "HeaderBand")) object_(group->HeaderBand());
  else if (SameText(name, "FooterBand")) object_(group->FooterBand());
  else if (SameText(name, "Report")) object_(group->Report());
  else if (SameText(name, "Units")) *static_cast<Byte*>(value) = static_cast<Byte>(group->Units());
  else return inherited::GetPropValue(object, name, value);
  return true;
}

// Accepts settings, swallows two names and refuses run-time state. The order of branches carries
// the access rule, because the table's ReadOnly flag is not consulted here.
bool TraTppGroupRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* group = dynamic_cast<TppGroup*>(object);
  if (!group || !value) return inherited::SetPropValue(object, name, value);
  // Evaluated only when a branch calls it, which matters because value may hold a string, a Single
  // or a pointer instead of a boolean.
  auto flag = [value] { return ppReadScriptBoolean(value); };
  // Likewise called only for the names that carry objects; for another name the buffer must not be
  // read as a pointer.
  auto given = [value] { return *static_cast<TObject* const*>(value); };
  if (SameText(name, "BreakComponent") || SameText(name, "Units")) return true;  // taken, no effect
  if (SameText(name, "BreakName")) group->SetBreakName(*static_cast<const String*>(value));
  else if (SameText(name, "BreakType")) group->SetBreakType(static_cast<TppBreakType>(*static_cast<const Byte*>(value)));
  else if (SameText(name, "HeaderForOrphanedFooter")) group->SetHeaderForOrphanedFooter(flag());
  else if (SameText(name, "KeepTogether")) group->SetKeepTogether(flag());
  else if (SameText(name, "NewColumn")) group->SetNewColumn(flag());
  else if (SameText(name, "NewPage")) group->SetNewPage(flag());
  else if (SameText(name, "ReprintOnSubsequentColumn")) group->SetReprintOnSubsequentColumn(flag());
  else if (SameText(name, "ReprintOnSubsequentPage")) group->SetReprintOnSubsequentPage(flag());
  else if (SameText(name, "ResetPageNo")) group->SetResetPageNo(flag());
  else if (SameText(name, "NewColumnThreshold")) group->SetNewColumnThreshold(*static_cast<const Single*>(value));
  else if (SameText(name, "NewPageThreshold")) group->SetNewPageThreshold(*static_cast<const Single*>(value));
  else if (SameText(name, "DataPipeline")) {
    auto* pipeline = dynamic_cast<TppDataPipeline*>(given());
    // The same rule as for bands: null goes through to the setter, and an object of another class
    // leaves the group unchanged.
    if (given() && !pipeline) return false;
    group->SetDataPipeline(pipeline);
  } else if (SameText(name, "Report")) {
    auto* report = dynamic_cast<TppCustomReport*>(given());
    if (given() && !report) return false;
    group->SetReport(report);
  } else if (FindBandScriptEntry(kGroupNames, name) || SameText(name, "HeaderBand") || SameText(name, "FooterBand")) {
    // The table search catches what the branches above left over, such as PageNo or
    // mmNewPageThreshold. A writable row added to kGroupNames therefore needs its branch higher
    // up, or its writes are refused despite the record.
    return false;  // read-only
  } else {
    return inherited::SetPropValue(object, name, value);
  }
  return true;
}

// Registers the ten descriptions defined here, from the general band down to the group header
// band, with the group last. A new description class needs a line here and one in
// UnregisterBandDescriptions.
void RegisterBandDescriptions() {
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppCustomBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppPageBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppFooterBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppColumnFooterBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppReportBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppDetailBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppGroupBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppGroupHeaderBandRTTI>());
  TraRTTI::RegisterRTTI(raRTTIClassOf<TraTppGroupRTTI>());
}

// Takes the descriptions out in exactly the reverse order, so the general band description that
// the others build on goes last. Keep the two lists mirrored when adding a class.
void UnregisterBandDescriptions() {
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppGroupRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppGroupHeaderBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppGroupBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppDetailBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppReportBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppColumnFooterBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppFooterBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppPageBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppCustomBandRTTI>());
  TraRTTI::UnRegisterRTTI(raRTTIClassOf<TraTppBandRTTI>());
}
