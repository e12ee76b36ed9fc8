// Parameter lists, value buffers and the declaration texts the code toolbox shows.
#include "report/foundation/ScriptParams.h"

#include <cstring>

#include "platform/runtime/Variant.h"

namespace {

// Stores parameter descriptions as named list entries and moves their values by data type.
// AddParam puts a record in an entry object, and the index-based methods reach it through one
// bounds-checked lookup. The record holds only the address of the value, so SetParamValue must run
// before WriteParamValue or ReadParamValue can copy anything. The text methods build declarations
// from the same records and treat a last entry named Result as the return type.
constexpr std::size_t kMaxNameLength = 255;

// A parameter record held as a list entry's object.
class TraParamEntry : public TObject {
 public:
  TraParamRec Rec;
};

}  // namespace

String raDataTypeToString(TraDataType dataType) {
  // A name of two letters or fewer gives an empty string, and the check keeps substr from starting
  // past the end.
  const String name = GetEnumName(TypeInfo<TraDataType>(), dataType);
  return name.size() > 2 ? name.substr(2) : String();
}

std::size_t raValueSize(TraDataType dataType) {
  switch (dataType) {
    case daInteger: return sizeof(Integer);
    case daSingle: return sizeof(Single);
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime: return sizeof(Double);
    case daExtended: return sizeof(Extended);
    case daCurrency: return sizeof(Int64);
    case daChar:
    case daBoolean:
    case daEnum: return 1;
    case daClass: return sizeof(TObject*);
    // Zero also covers strings and variants, which raCopyValue must handle before it asks for a
    // size.
    default: return 0;
  }
}

void raCopyValue(TraDataType dataType, const void* source, void* dest) {
  if (!source || !dest) return;
  switch (dataType) {
    // Strings and variants manage their own storage, so they are assigned; a byte copy would leave
    // two objects sharing it. Both pointers must address live objects of that type.
    case daString: *static_cast<String*>(dest) = *static_cast<const String*>(source); return;
    case daVariant: *static_cast<Variant*>(dest) = *static_cast<const Variant*>(source); return;
    default:
      if (const std::size_t size = raValueSize(dataType)) std::memcpy(dest, source, size);
  }
}

// The pointer leads into this struct and is valid only as long as it lives. Types of the same form
// share a field, so storing a daBoolean overwrites an earlier daChar.
void* TraValueBuffer::For(TraDataType dataType) {
  switch (dataType) {
    case daInteger: return &Int;
    case daChar:
    case daBoolean:
    case daEnum: return &Ordinal;
    case daSingle: return &Sgl;
    case daDouble:
    case daDateTime:
    case daDate:
    case daTime: return &Dbl;
    case daExtended: return &Ext;
    case daCurrency: return &Curr;
    case daString: return &Str;
    case daVariant: return &Var;
    case daClass: return &Obj;
    default: return nullptr;
  }
}

void TraPropList::RemoveProp(const String& name) {
  const int index = IndexOf(name);
  if (index >= 0) Delete(index);
}

// The list owns the entry objects, so deleting a parameter also ends the life of its record.
TraParamList::TraParamList() { SetOwnsObjects(true); }

int TraParamList::AddParam(const String& name, TraDataType dataType, TClass classType, const String& typeName,
                           bool isConst, bool isVar) {
  auto entry = std::make_unique<TraParamEntry>();
  TraParamRec& rec = entry->Rec;
  rec.Name = name.substr(0, kMaxNameLength);
  rec.DataType = dataType;
  rec.ClassType = classType;
  rec.TypeName = typeName.substr(0, kMaxNameLength);
  rec.IsConst = isConst;
  rec.IsVar = isVar;
  // The unique_ptr keeps ownership until the list has taken the entry, so an exception here leaks
  // nothing.
  const int index = AddObject(rec.Name, entry.get());
  entry.release();
  return index;
}

TraParamRec* TraParamList::Rec(int index) const {
  if (index < 0 || index >= Count()) return nullptr;
  // The cast relies on entries being added through AddParam, which attaches a TraParamEntry to
  // each.
  return &static_cast<TraParamEntry*>(Objects(index))->Rec;
}

const TraParamRec* TraParamList::ParamRec(int index) const { return Rec(index); }

bool TraParamList::GetParamRec(int index, TraParamRec& rec) const {
  const TraParamRec* found = Rec(index);
  if (!found) return false;
  // The copy still carries the same Value address, so it shares the parameter's storage.
  rec = *found;
  return true;
}

void TraParamList::SetParamValue(int index, void* address) {
  if (TraParamRec* rec = Rec(index)) rec->Value = address;
}

void TraParamList::SetParamClass(int index, TClass classType) {
  if (TraParamRec* rec = Rec(index)) rec->ClassType = classType;
}

void TraParamList::WriteParamValue(int index, const void* value) {
  if (const TraParamRec* rec = Rec(index)) raCopyValue(rec->DataType, value, rec->Value);
}

void TraParamList::ReadParamValue(int index, void* value) const {
  if (const TraParamRec* rec = Rec(index)) raCopyValue(rec->DataType, rec->Value, value);
}

void TraParamList::RemoveParam(const String& name) {
  const int index = IndexOf(name);
  if (index >= 0) Delete(index);
}

String TraParamList::GetParamTypeName(int index) const {
  const TraParamRec* rec = Rec(index);
  if (!rec) return String();
  // Without a class set, these types fall through to the generic name, such as "Class".
  if ((rec->DataType == daClass || rec->DataType == daMethod) && rec->ClassType) return rec->ClassType->ClassName();
  if (rec->DataType == daEnum) return rec->TypeName;
  return raDataTypeToString(rec->DataType);
}

bool TraParamList::HasResult() const { return Count() > 0 && Rec(Count() - 1)->Name == "Result"; }

String TraParamList::GetParamNamesText() const {
  const int listed = HasResult() ? Count() - 1 : Count();
  if (listed <= 0) return String();
  String text = "(";
  for (int i = 0; i < listed; ++i) {
    if (i > 0) text += ", ";
    text += Rec(i)->Name;
  }
  return text + ")";
}

// Neighbours that match in type and modifiers can share one declaration; both indexes must be
// valid.
bool TraParamList::SameGroup(int a, int b) const {
  const TraParamRec& x = *Rec(a);
  const TraParamRec& y = *Rec(b);
  return x.DataType == y.DataType && x.ClassType == y.ClassType && x.TypeName == y.TypeName &&
         x.IsConst == y.IsConst && x.IsVar == y.IsVar;
}

String TraParamList::GetSignatureText() const {
  const bool hasResult = HasResult();
  const int listed = hasResult ? Count() - 1 : Count();
  String text;
  for (int i = 0; i < listed; ++i) {
    if (i == 0) {
      text += "(";
    } else if (SameGroup(i, i - 1)) {
      text += ", " + Rec(i)->Name;
      continue;
    } else {
      // The type is written only when a group ends. For const A, B:String and C:TEnum, the text
      // grows from "(const A" to "(const A, B", then "(const A, B:String; C".
      text += ":" + GetParamTypeName(i - 1) + "; ";
    }
    const TraParamRec& rec = *Rec(i);
    if (rec.IsConst) text += "const ";
    else if (rec.IsVar) text += "var ";
    text += rec.Name;
  }
  // Closes the last group, which the loop leaves without its type. With no parameters and no
  // result, only ";" remains.
  if (listed > 0) text += ":" + GetParamTypeName(listed - 1) + ")";
  if (hasResult) text += ":" + GetParamTypeName(Count() - 1);
  return text + ";";
}
