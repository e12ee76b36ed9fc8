// The descriptions of the class library's lists, string lists, fonts, pictures, graphics,
// bitmaps and forms, and their registration at start-up.
#include "report/script/ClassLibraryRtti.h"

#include <array>
#include <atomic>
#include <initializer_list>

#include "platform/components/ClassRegistry.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Form.h"
#include "platform/gui/Graphic.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Picture.h"
#include "platform/runtime/Lists.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EnumRegistry.h"

namespace {

// One flag for the whole process, atomic so that a host thread may switch it while a script runs
// on another. It starts false, so loading and saving work until SetBlocked(true). It is read at
// the start of a load or save call; changing it does not interrupt a transfer that has already
// begun.
std::atomic<bool> fileAccessBlocked{false};

// Compares without letter case, as Spelled does, so GetParams and CallMethod accept the same
// spellings that GetPropRec accepts.
bool IsOneOf(const String& name, std::initializer_list<const char*> names) {
  for (const char* candidate : names)
    if (SameText(name, candidate)) return true;
  return false;
}

// The listed spelling of a name compared without letter case.
const char* Spelled(const String& name, std::initializer_list<const char*> names) {
  // The pointer handed back is the string literal itself, not the list that held it, so it stays
  // valid after the temporary list is gone. Null means no match, which lets the GetPropRec chains
  // test and name the result in one condition.
  for (const char* candidate : names)
    if (SameText(name, candidate)) return candidate;
  return nullptr;
}

// A parameter counts as present when the list exists, has a record at that index and the record's
// Value is set. The order of the tests matters: each one guards the dereference in the next.
bool HasParam(const TraParamList* params, int index) {
  return params && params->ParamRec(index) && params->ParamRec(index)->Value;
}

// A missing parameter comes back as the type's empty value: 0, a null pointer or an empty string.
// Methods that must tell "missing" from "zero" ask HasParam first, as the indexed writes do.
// Nothing here checks T against the described type, so T has to match what GetParams lists at that
// index, for example Integer for daInteger.
template <class T>
T Param(const TraParamList* params, int index) {
  T value{};
  if (HasParam(params, index)) params->ReadParamValue(index, &value);
  return value;
}

// Stores a call's result in its parameter slot, which comes after the arguments: 0 for First, 1
// for IndexOf, 2 for AddObject. False means there was no slot to write to. The value is worked out
// before this function is entered, so with Add the item is already in the list even when the
// result cannot be delivered.
template <class T>
bool Result(TraParamList* params, int index, const T& value) {
  if (!HasParam(params, index)) return false;
  params->WriteParamValue(index, &value);
  return true;
}

// Booleans travel as one byte.
bool BoolResult(TraParamList* params, int index, bool value) { return Result<Byte>(params, index, value ? 1 : 0); }

// These two convert between a C++ bool and the one-byte form behind an untyped property pointer.
// ReadBool stores exactly 0 or 1, while WrittenBool takes a non-zero byte as true. The caller's
// storage need be no larger than one byte, so nothing wider may be written here.
void ReadBool(void* value, bool state) { *static_cast<Byte*>(value) = state ? 1 : 0; }
bool WrittenBool(const void* value) { return *static_cast<const Byte*>(value) != 0; }

// A class's GetPropList calls the inherited one first and then adds its own names here; a name
// that is already listed is not added twice. A null list is ignored.
void AddNames(TraPropList* list, std::initializer_list<const char*> names) {
  if (!list) return;
  for (const char* name : names)
    if (list->IndexOf(name) < 0) list->AddProp(name);
}

// A parameter list built from (name, type, class) entries.
struct ParamSpec {
  // The defaults let an entry be written as {name, type}, which leaves it without a class and not
  // const. Only object parameters name a class, and in this code only FileNameParam sets IsConst.
  const char* Name;
  TraDataType DataType;
  TClass ClassType = nullptr;
  bool IsConst = false;
};

// The order of the entries becomes the parameter index, and CallMethod reads arguments and writes
// results by that index. Inserting or moving an entry in a GetParams method therefore means
// changing the numbers in the matching CallMethod branch as well.
std::unique_ptr<TraParamList> ParamsOf(std::initializer_list<ParamSpec> specs) {
  auto params = std::make_unique<TraParamList>();
  for (const ParamSpec& spec : specs) params->AddParam(spec.Name, spec.DataType, spec.ClassType, String(), spec.IsConst, false);
  return params;
}

// Described with the root class TObject, so the description itself does not narrow what kind of
// object may be passed. Where a string list is needed, TraTStringsRTTI::GetParams describes the
// parameter with TStrings instead.
ParamSpec ObjectParam(const char* name) { return {name, daClass, TObject::StaticClass()}; }
ParamSpec IntegerParam(const char* name) { return {name, daInteger}; }
ParamSpec StringParam(const char* name) { return {name, daString}; }
ParamSpec FileNameParam() { return {"Filename", daString, nullptr, true}; }

}  // namespace

void TraScriptFileAccess::SetBlocked(bool blocked) { fileAccessBlocked = blocked; }
bool TraScriptFileAccess::Blocked() { return fileAccessBlocked; }

// ---- TList -----------------------------------------------------------------------------

namespace {
// First and Last belong here although they take no argument: their result is itself an entry in
// the parameter list. Clear has neither argument nor result, so GetPropRec describes it separately
// as a method without parameters.
constexpr std::initializer_list<const char*> kListMethodsWithParams = {"Add",   "Delete", "Exchange", "First", "IndexOf",
                                                                       "Insert", "Last",  "Move",     "Remove"};
}

void TraTListRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"Count", "Items", "Add", "Clear", "Delete", "Exchange", "IndexOf", "Insert", "Move", "Remove"});
}

TClass TraTListRTTI::RefClass() const { return TList::StaticClass(); }

bool TraTListRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // An empty name stands for the default indexed property, as in list[2]. The record keeps the
  // empty name, while GetParams and CallMethod treat it just like Items. The three methods have to
  // agree on this, or a script could look the member up but not call it.
  if (name.empty() || SameText(name, "Items")) FunctionToRec(name.empty() ? String() : String("Items"), rec);
  else if (SameText(name, "Count")) PropToRec("Count", daInteger, true, rec);
  else if (SameText(name, "Clear")) MethodToRec("Clear", false, rec);
  else if (const char* method = Spelled(name, kListMethodsWithParams)) MethodToRec(method, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

// For a method with a result, the result is the last entry. A name that returns a list here needs
// a branch in CallMethod that uses the same positions.
std::unique_ptr<TraParamList> TraTListRTTI::GetParams(const String& name) const {
  if (name.empty() || SameText(name, "Items")) return ParamsOf({IntegerParam("Index"), ObjectParam("Result")});
  if (IsOneOf(name, {"Add", "IndexOf", "Remove"})) return ParamsOf({ObjectParam("Item"), IntegerParam("Result")});
  if (SameText(name, "Delete")) return ParamsOf({IntegerParam("Index")});
  if (SameText(name, "Exchange")) return ParamsOf({IntegerParam("Index1"), IntegerParam("Index2")});
  if (IsOneOf(name, {"First", "Last"})) return ParamsOf({ObjectParam("Result")});
  if (SameText(name, "Insert")) return ParamsOf({IntegerParam("Index"), ObjectParam("Item")});
  if (SameText(name, "Move")) return ParamsOf({IntegerParam("CurIndex"), IntegerParam("NewIndex")});
  return inherited::GetParams(name);
}

// The get flag matters only to the indexed members: it tells reading list[2] from assigning to it.
// Both use the same parameters, with the index at 0 and the item at 1, and the flag decides
// whether slot 1 is filled or read. An object that is not a TList goes to the inherited
// description.
bool TraTListRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* list = dynamic_cast<TList*>(object);
  if (!list) return inherited::CallMethod(object, name, params, get);
  // TList holds untyped pointers, and this cast takes them to be TObject pointers without a check.
  // That holds for items put in through this class, since Add, Insert and Put pass a TObject*.
  // Other code that fills a list for scripts must also convert to TObject* before storing, because
  // a pointer to another base of the same object may have a different address.
  const auto asObject = [](void* item) { return static_cast<TObject*>(item); };
  if (name.empty() || SameText(name, "Items")) {
    const Integer index = Param<Integer>(params, 0);
    if (get) return Result(params, 1, asObject(list->Get(index)));
    // Without this test a write that carries no value would read as null and overwrite the item.
    // Returning false leaves the list as it was.
    if (!HasParam(params, 1)) return false;
    list->Put(index, Param<TObject*>(params, 1));
    return true;
  }
  if (SameText(name, "Add")) return Result<Integer>(params, 1, list->Add(Param<TObject*>(params, 0)));
  if (SameText(name, "IndexOf")) return Result<Integer>(params, 1, list->IndexOf(Param<TObject*>(params, 0)));
  if (SameText(name, "Remove")) return Result<Integer>(params, 1, list->Remove(Param<TObject*>(params, 0)));
  if (SameText(name, "First")) return Result(params, 0, asObject(list->First()));
  if (SameText(name, "Last")) return Result(params, 0, asObject(list->Last()));
  // From here on the methods have no result to deliver, so reaching the end of the chain reports
  // success. Branches with a result return above through Result, which can report failure.
  if (SameText(name, "Clear")) list->Clear();
  else if (SameText(name, "Delete")) list->Delete(Param<Integer>(params, 0));
  else if (SameText(name, "Exchange")) list->Exchange(Param<Integer>(params, 0), Param<Integer>(params, 1));
  else if (SameText(name, "Insert")) list->Insert(Param<Integer>(params, 0), Param<TObject*>(params, 1));
  else if (SameText(name, "Move")) list->Move(Param<Integer>(params, 0), Param<Integer>(params, 1));
  else return inherited::CallMethod(object, name, params, get);
  return true;
}

// The value pointer must refer to an Integer, the type GetPropRec gives for Count. A null pointer
// or an object of another class falls through to the inherited description.
bool TraTListRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* list = dynamic_cast<TList*>(object);
  if (list && value && SameText(name, "Count")) {
    *static_cast<Integer*>(value) = list->Count();
    return true;
  }
  return inherited::GetPropValue(object, name, value);
}

// ---- TStrings --------------------------------------------------------------------------

namespace {
constexpr std::initializer_list<const char*> kStringsMethodsWithParams = {
    "Add",    "AddObject",    "AddStrings", "Append", "Delete",     "Equals", "Exchange", "IndexOf",
    "IndexOfName", "IndexOfObject", "Insert", "InsertObject", "LoadFromFile", "Move", "SaveToFile"};
// These are described as functions because reading one needs an index or a key. Unlike the methods
// above, they can also be the target of an assignment, which reaches CallMethod with get set to
// false.
constexpr std::initializer_list<const char*> kStringsIndexed = {"Strings", "Objects", "Names", "Values"};
}  // namespace

void TraTStringsRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"Count", "Objects", "Strings", "Text", "Names", "Values", "Add", "AddObject", "AddStrings",
                  "BeginUpdate", "Clear", "Delete", "EndUpdate", "Equals", "Exchange", "IndexOf", "IndexOfName",
                  "IndexOfObject", "Insert", "InsertObject", "LoadFromFile", "Move", "SaveToFile"});
}

TClass TraTStringsRTTI::RefClass() const { return TStrings::StaticClass(); }

bool TraTStringsRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // As with lists, the empty name is the default indexed property; here it behaves as Strings, so
  // strings[0] is the first line.
  if (name.empty()) FunctionToRec(String(), rec);
  else if (const char* indexed = Spelled(name, kStringsIndexed)) FunctionToRec(indexed, rec);
  else if (SameText(name, "Count")) PropToRec("Count", daInteger, true, rec);
  else if (SameText(name, "Text")) PropToRec("Text", daString, false, rec);
  else if (const char* bare = Spelled(name, {"BeginUpdate", "Clear", "EndUpdate"})) MethodToRec(bare, false, rec);
  else if (const char* method = Spelled(name, kStringsMethodsWithParams)) MethodToRec(method, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTStringsRTTI::GetParams(const String& name) const {
  // Names TStrings rather than TObject, so the descriptions of AddStrings and Equals ask for a
  // string list. CallMethod still casts the argument it receives, since it reads it as a plain
  // TObject*.
  const ParamSpec stringsParam{"Strings", daClass, TStrings::StaticClass()};
  if (name.empty() || IsOneOf(name, {"Strings", "Names"})) return ParamsOf({IntegerParam("Index"), StringParam("Result")});
  if (SameText(name, "Objects")) return ParamsOf({IntegerParam("Index"), ObjectParam("Result")});
  // The one indexed member whose index is text: its first entry is a String, so CallMethod must
  // read parameter 0 as a String and not as an Integer.
  if (SameText(name, "Values")) return ParamsOf({StringParam("Name"), StringParam("Result")});
  if (IsOneOf(name, {"Add", "IndexOf", "IndexOfName"})) return ParamsOf({StringParam("String"), IntegerParam("Result")});
  if (SameText(name, "AddObject"))
    return ParamsOf({StringParam("String"), ObjectParam("Object"), IntegerParam("Result")});
  if (SameText(name, "AddStrings")) return ParamsOf({stringsParam});
  if (SameText(name, "Append")) return ParamsOf({StringParam("String")});
  if (SameText(name, "Delete")) return ParamsOf({IntegerParam("Index")});
  if (SameText(name, "Equals")) return ParamsOf({stringsParam, {"Result", daBoolean}});
  if (SameText(name, "Exchange")) return ParamsOf({IntegerParam("Index1"), IntegerParam("Index2")});
  if (SameText(name, "IndexOfObject")) return ParamsOf({ObjectParam("Object"), IntegerParam("Result")});
  if (SameText(name, "Insert")) return ParamsOf({IntegerParam("Index"), StringParam("S")});
  if (SameText(name, "InsertObject")) return ParamsOf({IntegerParam("Index"), StringParam("S"), ObjectParam("aObject")});
  if (IsOneOf(name, {"LoadFromFile", "SaveToFile"})) return ParamsOf({StringParam("FileName")});
  if (SameText(name, "Move")) return ParamsOf({IntegerParam("CurIndex"), IntegerParam("NewIndex")});
  return inherited::GetParams(name);
}

// Positions follow GetParams, with a result after the arguments. Indexed members come first
// because they depend on get, then methods with a result, then file access, then methods that
// return nothing. A name that matches none of them goes to the inherited description, as does an
// object that is not a TStrings.
bool TraTStringsRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* strings = dynamic_cast<TStrings*>(object);
  if (!strings) return inherited::CallMethod(object, name, params, get);
  if (name.empty() || SameText(name, "Strings")) {
    const Integer index = Param<Integer>(params, 0);
    if (get) return Result(params, 1, strings->Strings(index));
    // A write without a value is refused before the line is touched; otherwise it would be
    // replaced by an empty string.
    if (!HasParam(params, 1)) return false;
    strings->SetStrings(index, Param<String>(params, 1));
    return true;
  }
  if (SameText(name, "Objects")) {
    const Integer index = Param<Integer>(params, 0);
    if (get) return Result(params, 1, strings->Objects(index));
    if (!HasParam(params, 1)) return false;
    strings->SetObjects(index, Param<TObject*>(params, 1));
    return true;
  }
  // Names only reads: a name changes with its line, through Strings or Values.
  if (SameText(name, "Names")) return !get || Result(params, 1, strings->Names(Param<Integer>(params, 0)));
  // Works on lines of the form name=value. With the line "Color=Red", reading with the key "Color"
  // gives "Red", and writing "Blue" through the same key turns the line into "Color=Blue".
  if (SameText(name, "Values")) {
    const String key = Param<String>(params, 0);
    if (get) return Result(params, 1, strings->Values(key));
    if (!HasParam(params, 1)) return false;
    strings->SetValues(key, Param<String>(params, 1));
    return true;
  }
  if (SameText(name, "Add")) return Result<Integer>(params, 1, strings->Add(Param<String>(params, 0)));
  // Two arguments come before the result, so it goes to slot 2 and not to slot 1 as with Add.
  if (SameText(name, "AddObject"))
    return Result<Integer>(params, 2, strings->AddObject(Param<String>(params, 0), Param<TObject*>(params, 1)));
  if (SameText(name, "IndexOf")) return Result<Integer>(params, 1, strings->IndexOf(Param<String>(params, 0)));
  if (SameText(name, "IndexOfName")) return Result<Integer>(params, 1, strings->IndexOfName(Param<String>(params, 0)));
  if (SameText(name, "IndexOfObject"))
    return Result<Integer>(params, 1, strings->IndexOfObject(Param<TObject*>(params, 0)));
  if (SameText(name, "Equals"))
    return BoolResult(params, 1, strings->Equals(dynamic_cast<TStrings*>(Param<TObject*>(params, 0))));
  if (IsOneOf(name, {"LoadFromFile", "SaveToFile"})) {
    // Tested before the file name is read, so a blocked call touches neither the disk nor the
    // lines. The false is returned straight from here and the inherited description is not asked.
    if (TraScriptFileAccess::Blocked()) return false;
    const String fileName = Param<String>(params, 0);
    if (SameText(name, "LoadFromFile")) strings->LoadFromFile(fileName);
    else strings->SaveToFile(fileName);
    return true;
  }
  if (SameText(name, "AddStrings")) {
    // The cast gives null for a missing argument and for an object that is not a string list. In
    // both cases nothing is added, yet the call still counts as done and returns true.
    auto* source = dynamic_cast<TStrings*>(Param<TObject*>(params, 0));
    if (source) strings->AddStrings(source);
  } else if (SameText(name, "Append")) strings->Append(Param<String>(params, 0));
  else if (SameText(name, "BeginUpdate")) strings->BeginUpdate();
  else if (SameText(name, "EndUpdate")) strings->EndUpdate();
  else if (SameText(name, "Clear")) strings->Clear();
  else if (SameText(name, "Delete")) strings->Delete(Param<Integer>(params, 0));
  else if (SameText(name, "Exchange")) strings->Exchange(Param<Integer>(params, 0), Param<Integer>(params, 1));
  else if (SameText(name, "Insert")) strings->Insert(Param<Integer>(params, 0), Param<String>(params, 1));
  else if (SameText(name, "InsertObject"))
    strings->InsertObject(Param<Integer>(params, 0), Param<String>(params, 1), Param<TObject*>(params, 2));
  else if (SameText(name, "Move")) strings->Move(Param<Integer>(params, 0), Param<Integer>(params, 1));
  else return inherited::CallMethod(object, name, params, get);
  return true;
}

// The type written must be the one given by GetPropRec: an Integer for Count, a String for Text.
// For Text the pointer has to refer to a live String, because the assignment replaces its
// contents.
bool TraTStringsRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* strings = dynamic_cast<TStrings*>(object);
  if (strings && value) {
    if (SameText(name, "Count")) {
      *static_cast<Integer*>(value) = strings->Count();
      return true;
    }
    if (SameText(name, "Text")) {
      *static_cast<String*>(value) = strings->Text();
      return true;
    }
  }
  return inherited::GetPropValue(object, name, value);
}

bool TraTStringsRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* strings = dynamic_cast<TStrings*>(object);
  if (strings && value && SameText(name, "Text")) {
    // Replaces the whole list: the text is split into lines again, so earlier indexes may no
    // longer point to the same lines.
    strings->SetText(*static_cast<const String*>(value));
    return true;
  }
  // Count is described as read-only, so a write is refused here whatever the object is, without
  // asking the inherited description.
  if (SameText(name, "Count")) return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- TStringList -----------------------------------------------------------------------

void TraTStringListRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"Sorted", "Find", "Sort"});
}

TClass TraTStringListRTTI::RefClass() const { return TStringList::StaticClass(); }

bool TraTStringListRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // Sorted is a property that can be written, while Sort is a method without parameters that
  // orders the lines once. The two similar names take different routes: Sorted through
  // GetPropValue and SetPropValue, Sort through CallMethod.
  if (SameText(name, "Sorted")) PropToRec("Sorted", daBoolean, false, rec);
  else if (SameText(name, "Find")) MethodToRec("Find", true, rec);
  else if (SameText(name, "Sort")) MethodToRec("Sort", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTStringListRTTI::GetParams(const String& name) const {
  // Three entries: the text at 0, the index at 1 and the Boolean result at 2. CallMethod relies on
  // the result being at 2.
  if (SameText(name, "Find")) return ParamsOf({StringParam("String"), IntegerParam("Index"), {"Result", daBoolean}});
  return inherited::GetParams(name);
}

bool TraTStringListRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* list = dynamic_cast<TStringList*>(object);
  if (list && SameText(name, "Find")) {
    // The found place stays here: the caller's Index argument is passed in, not written back.
    int index = Param<Integer>(params, 1);
    return BoolResult(params, 2, list->Find(Param<String>(params, 0), index));
  }
  if (list && SameText(name, "Sort")) {
    list->Sort();
    return true;
  }
  return inherited::CallMethod(object, name, params, get);
}

bool TraTStringListRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* list = dynamic_cast<TStringList*>(object);
  if (list && value && SameText(name, "Sorted")) {
    ReadBool(value, list->Sorted());
    return true;
  }
  return inherited::GetPropValue(object, name, value);
}

bool TraTStringListRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* list = dynamic_cast<TStringList*>(object);
  if (list && value && SameText(name, "Sorted")) {
    // Goes through the setter instead of sorting here, so the list itself decides what a change of
    // state does to its lines.
    list->SetSorted(WrittenBool(value));
    return true;
  }
  return inherited::SetPropValue(object, name, value);
}

// ---- TFont -----------------------------------------------------------------------------

namespace {

struct FontStyleName {
  const char* Name;
  TFontStyle Style;
};
// This table drives describing, reading and writing of the style properties. A new row is enough
// for those three, but GetPropList has its own list of names and needs the new one too. The Name
// column is the spelling placed in the property record.
constexpr FontStyleName kFontStyles[] = {
    {"Bold", fsBold}, {"Italic", fsItalic}, {"Underline", fsUnderline}, {"Strikeout", fsStrikeOut}};

// The pointer refers to the constant table, so it stays valid and must not be freed. Null means
// the name is not a style; that includes Normal, which the callers handle themselves.
const FontStyleName* FontStyleNamed(const String& name) {
  for (const FontStyleName& style : kFontStyles)
    if (SameText(name, style.Name)) return &style;
  return nullptr;
}

}  // namespace

void TraTFontRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"Bold", "Italic", "Normal", "Underline", "Strikeout"});
}

TClass TraTFontRTTI::RefClass() const { return TFont::StaticClass(); }

bool TraTFontRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const FontStyleName* style = FontStyleNamed(name)) PropToRec(style->Name, daBoolean, false, rec);
  else if (SameText(name, "Normal")) PropToRec("Normal", daBoolean, false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTFontRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* font = dynamic_cast<TFont*>(object);
  if (font && value) {
    if (const FontStyleName* style = FontStyleNamed(name)) {
      ReadBool(value, font->Style().Contains(style->Style));
      return true;
    }
    if (SameText(name, "Normal")) {
      // Normal is derived from the style set and not stored: it is true when the set is empty. A
      // font with just Underline set therefore reads as not normal, even though Bold and Italic
      // are both false.
      ReadBool(value, font->Style().Empty());
      return true;
    }
  }
  return inherited::GetPropValue(object, name, value);
}

bool TraTFontRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* font = dynamic_cast<TFont*>(object);
  if (font && value) {
    if (const FontStyleName* style = FontStyleNamed(name)) {
      // The set is copied, changed by one style and handed back whole, so the other styles
      // survive. With Bold and Italic set, writing false to Bold leaves Italic; writing true to
      // Underline then gives Italic and Underline. Adding a style that is present, or removing one
      // that is absent, gives the same set again.
      const TFontStyles current = font->Style();
      font->SetStyle(WrittenBool(value) ? current << style->Style : current >> style->Style);
      return true;
    }
    // Normal cannot be "not normal" without saying which style: false leaves the font as it is.
    if (SameText(name, "Normal")) {
      // Writing true clears the four styles at once. Writing false still returns true, so the
      // caller sees a completed write and the inherited description is not asked.
      if (WrittenBool(value)) font->SetStyle(TFontStyles());
      return true;
    }
  }
  return inherited::SetPropValue(object, name, value);
}

// ---- TPicture and TGraphic -------------------------------------------------------------

namespace {

// Runs the load or save of a picture or graphic; false for another name or while file access is
// blocked.
template <class T>
bool LoadOrSave(T* target, const String& name, const TraParamList* params, bool& handled) {
  // Set before the other tests, so that a caller can tell a refused load or save from a name that
  // does not belong here; both return false. It is also true when target is null, which is why the
  // callers test their object as well.
  handled = IsOneOf(name, {"LoadFromFile", "SaveToFile"});
  if (!handled || !target) return false;
  if (TraScriptFileAccess::Blocked()) return false;
  const String fileName = Param<String>(params, 0);
  if (SameText(name, "LoadFromFile")) target->LoadFromFile(fileName);
  else target->SaveToFile(fileName);
  return true;
}

}  // namespace

void TraTPictureRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"LoadFromFile", "SaveToFile"});
}

TClass TraTPictureRTTI::RefClass() const { return TPicture::StaticClass(); }

bool TraTPictureRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  if (const char* method = Spelled(name, {"LoadFromFile", "SaveToFile"})) MethodToRec(method, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTPictureRTTI::GetParams(const String& name) const {
  if (IsOneOf(name, {"LoadFromFile", "SaveToFile"})) return ParamsOf({FileNameParam()});
  return inherited::GetParams(name);
}

bool TraTPictureRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* picture = dynamic_cast<TPicture*>(object);
  bool handled = false;
  const bool done = LoadOrSave(picture, name, params, handled);
  // A refused load or save ends here with false, so the inherited description gets no chance to
  // run it while file access is blocked. Other names, and objects that are not pictures, go on to
  // the inherited description.
  if (handled && picture) return done;
  return inherited::CallMethod(object, name, params, get);
}

void TraTGraphicRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"Empty", "Transparent", "LoadFromFile", "SaveToFile"});
}

TClass TraTGraphicRTTI::RefClass() const { return TGraphic::StaticClass(); }

bool TraTGraphicRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The third argument marks a property as read-only: Empty reports a state of the graphic and
  // cannot be assigned, while Transparent can. SetPropValue keeps to the same split.
  if (SameText(name, "Empty")) PropToRec("Empty", daBoolean, true, rec);
  else if (SameText(name, "Transparent")) PropToRec("Transparent", daBoolean, false, rec);
  else if (const char* method = Spelled(name, {"LoadFromFile", "SaveToFile"})) MethodToRec(method, true, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

std::unique_ptr<TraParamList> TraTGraphicRTTI::GetParams(const String& name) const {
  if (IsOneOf(name, {"LoadFromFile", "SaveToFile"})) return ParamsOf({FileNameParam()});
  return inherited::GetParams(name);
}

bool TraTGraphicRTTI::CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const {
  auto* graphic = dynamic_cast<TGraphic*>(object);
  bool handled = false;
  const bool done = LoadOrSave(graphic, name, params, handled);
  // Same rule as for pictures: once the name is a load or save and the object is a graphic, the
  // outcome is final, including a refusal.
  if (handled && graphic) return done;
  return inherited::CallMethod(object, name, params, get);
}

bool TraTGraphicRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* graphic = dynamic_cast<TGraphic*>(object);
  if (graphic && value) {
    if (SameText(name, "Empty")) {
      ReadBool(value, graphic->Empty());
      return true;
    }
    if (SameText(name, "Transparent")) {
      ReadBool(value, graphic->Transparent());
      return true;
    }
  }
  return inherited::GetPropValue(object, name, value);
}

bool TraTGraphicRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* graphic = dynamic_cast<TGraphic*>(object);
  if (graphic && value && SameText(name, "Transparent")) {
    graphic->SetTransparent(WrittenBool(value));
    return true;
  }
  // Refuses a write to Empty for whatever object is passed, in line with its read-only
  // description, instead of leaving the answer to the inherited description.
  if (SameText(name, "Empty")) return false;
  return inherited::SetPropValue(object, name, value);
}

// ---- TBitmap ---------------------------------------------------------------------------

void TraTBitmapRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"TransparentColor", "TransparentMode"});
}

TClass TraTBitmapRTTI::RefClass() const { return TBitmap::StaticClass(); }

bool TraTBitmapRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The colour is described as a plain Integer and the mode as an enumeration, found by its type
  // name. That name must match the one raRegisterClassLibraryRTTI registers, or the description
  // refers to a type the registry does not know under it.
  if (SameText(name, "TransparentColor")) PropToRec("TransparentColor", daInteger, false, rec);
  else if (SameText(name, "TransparentMode")) EnumPropToRec("TransparentMode", "TTransparentMode", false, rec);
  else return inherited::GetPropRec(aClass, name, rec);
  return true;
}

bool TraTBitmapRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* bitmap = dynamic_cast<TBitmap*>(object);
  if (bitmap && value) {
    if (SameText(name, "TransparentColor")) {
      *static_cast<Integer*>(value) = static_cast<Integer>(bitmap->TransparentColor());
      return true;
    }
    if (SameText(name, "TransparentMode")) {
      *static_cast<Byte*>(value) = static_cast<Byte>(bitmap->TransparentMode());
      return true;
    }
  }
  return inherited::GetPropValue(object, name, value);
}

bool TraTBitmapRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* bitmap = dynamic_cast<TBitmap*>(object);
  if (bitmap && value) {
    if (SameText(name, "TransparentColor")) {
      // Colours travel as an Integer in both directions, so this cast has to stay the reverse of
      // the one in GetPropValue; a colour that is read and written back must come out unchanged.
      bitmap->SetTransparentColor(static_cast<TColor>(*static_cast<const Integer*>(value)));
      return true;
    }
    if (SameText(name, "TransparentMode")) {
      const Byte mode = *static_cast<const Byte*>(value);
      // The byte is checked before the cast, so a number beyond the last mode does not become an
      // enumeration value without a name. A Byte cannot be negative, so the upper bound is enough.
      // On refusal the bitmap keeps its mode.
      if (mode > tmFixed) return false;
      bitmap->SetTransparentMode(static_cast<TTransparentMode>(mode));
      return true;
    }
  }
  return inherited::SetPropValue(object, name, value);
}

// ---- TCustomForm -----------------------------------------------------------------------

void TraTCustomFormRTTI::GetPropList(TClass aClass, TraPropList* list) const {
  inherited::GetPropList(aClass, list);
  AddNames(list, {"ModalResult"});
}

TClass TraTCustomFormRTTI::RefClass() const { return TCustomForm::StaticClass(); }

bool TraTCustomFormRTTI::GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const {
  // The inverted test sends other names to the inherited description at once. The true passed
  // below marks the property as read-only for scripts, although SetPropValue in this class accepts
  // a write.
  if (!SameText(name, "ModalResult")) return inherited::GetPropRec(aClass, name, rec);
  PropToRec("ModalResult", daInteger, true, rec);
  return true;
}

bool TraTCustomFormRTTI::GetPropValue(TObject* object, const String& name, void* value) const {
  auto* form = dynamic_cast<TCustomForm*>(object);
  if (form && value && SameText(name, "ModalResult")) {
    *static_cast<Integer*>(value) = form->ModalResult();
    return true;
  }
  return inherited::GetPropValue(object, name, value);
}

// Scripts never get here for ModalResult (the member is read-only to them); code that writes
// through the description directly sets the form's modal result.
bool TraTCustomFormRTTI::SetPropValue(TObject* object, const String& name, const void* value) const {
  auto* form = dynamic_cast<TCustomForm*>(object);
  if (form && value && SameText(name, "ModalResult")) {
    // Expects an Integer behind the pointer, the same type GetPropValue delivers, so a value read
    // from one form can be written to another as it is.
    form->SetModalResult(*static_cast<const Integer*>(value));
    return true;
  }
  return inherited::SetPropValue(object, name, value);
}

// ---- registration ----------------------------------------------------------------------

namespace {

// Registering and unregistering share this one list, so a description added here is also taken out
// again. The array is built on the first call and not during static initialisation. The size is
// part of the type: when adding a description, raise 8 in all three places, and do not leave it
// larger than the list, since the spare entry would be registered too.
const std::array<TraRTTIClass, 8>& RegistrationOrder() {
  static const std::array<TraRTTIClass, 8> order = {
      raRTTIClassOf<TraTBitmapRTTI>(),  raRTTIClassOf<TraTFontRTTI>(),    raRTTIClassOf<TraTGraphicRTTI>(),
      raRTTIClassOf<TraTListRTTI>(),    raRTTIClassOf<TraTPictureRTTI>(), raRTTIClassOf<TraTStringsRTTI>(),
      raRTTIClassOf<TraTStringListRTTI>(), raRTTIClassOf<TraTCustomFormRTTI>()};
  return order;
}

}  // namespace

// Makes the TList class known by name, then registers the enumeration types, then the
// descriptions, so the type that the bitmap description refers to by name is in place before that
// description is.
void raRegisterClassLibraryRTTI() {
  RegisterClasses({TList::StaticClass()});
  // The report writer's own types come first in the registry, whoever registers first.
  ppRegisterStandardEnumTypes();
  ppRegisterEnumType("TTransparentMode", TypeInfo<TTransparentMode>());
  for (TraRTTIClass rtti : RegistrationOrder()) TraRTTI::RegisterRTTI(rtti);
}

// Takes out the descriptions but leaves the TList class and the enumeration types registered.
void raUnregisterClassLibraryRTTI() {
  for (TraRTTIClass rtti : RegistrationOrder()) TraRTTI::UnRegisterRTTI(rtti);
}
