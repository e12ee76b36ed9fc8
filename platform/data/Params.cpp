/*
 * Converts parameter values between Variants, typed reads and native bytes, and rewrites SQL with
 * named parameters into SQL with question marks. The typed setters, SetData and SetBlobData end in
 * Set, which converts a value to the data type, stores it, marks it bound and passes it to
 * ShareValue. ShareValue writes the namesakes' members directly, so one call covers the list
 * without recursion. The data type steers GetDataSize, GetData and SetData alike, so their
 * switches must agree on each type's byte layout. ParseSQL fills the list in text order, and
 * AssignValues later carries values between two lists by name.
 */
#include "platform/data/Params.h"

#include <cctype>
#include <cstring>

#include "platform/data/DateTimeFields.h"
#include "platform/data/Fields.h"
#include "platform/runtime/Strings.h"

namespace {

// The mask drops flag bits, so the base kind decides. Kinds with no case here, Null and empty
// among them, give ftUnknown, on which SetValue stores the value unconverted.
TFieldType TypeOfVariant(TVarType type) {
  switch (type & varTypeMask) {
    case varSmallint: case varShortInt: case varByte: return ftSmallint;
    case varWord: return ftWord;
    case varInteger: case varLongWord: return ftInteger;
    case varInt64: return ftLargeint;
    case varSingle: case varDouble: return ftFloat;
    case varCurrency: return ftCurrency;
    case varDate: return ftDateTime;
    case varBoolean: return ftBoolean;
    case varString: case varOleStr: return ftString;
    default: return ftUnknown;
  }
}

// The cast comes first because isalnum is undefined for negative char values. Bytes from 0x80 up
// count as name characters, so a multi-byte letter does not end a name.
bool IsNameChar(char c) {
  auto u = static_cast<unsigned char>(c);
  return std::isalnum(u) || c == '_' || c == '$' || c == '#' || c == '@' || u >= 0x80;
}

}  // namespace

// ---- TParam ----

TParam::TParam(TCollection* Collection) : TCollectionItem(Collection) {}

TParam::TParam(TParams* params, TParamType paramType) : TCollectionItem(params), paramType_(paramType) {}

void TParam::Publish(TPublisher<TParam>& p) {
  p.Property("DataType", &TParam::DataType, &TParam::SetDataType).Default(ftUnknown);
  p.Property("Name", &TParam::Name, &TParam::SetName);
  p.Property("ParamType", &TParam::ParamType, &TParam::SetParamType).Default(ptUnknown);
  p.Property("Value", &TParam::Value, &TParam::SetValue).Stored(&TParam::ValueStored);
}

// A null value needs no conversion, and ftUnknown leaves the present value in its own kind.
void TParam::SetDataType(TFieldType value) {
  if (value == dataType_) return;
  dataType_ = value;
  if (IsNull() || value == ftUnknown) return;
  // The value follows the new type, or goes when it has no reading in it.
  bool bound = bound_;
  Variant kept = value_;
  try {
    Set(value, kept);
  } catch (const Exception&) {
    // Set converts before it stores, so after a failed conversion the old value is still here and
    // has to be dropped; the new data type stays.
    value_ = Null();
  }
  // Set marks the parameter bound, but a change of type gives no value, so this parameter gets its
  // earlier state back.
  bound_ = bound;
}

// The conversion goes into a local first, so an exception from it leaves type, value and binding
// as they were. Null and empty values skip conversion but still count as bound. Types without a
// case, such as ftTypedBinary, keep the Variant as given.
void TParam::Set(TFieldType dataType, const Variant& value) {
  Variant converted;
  if (value.IsNull() || value.IsEmpty()) {
    converted = value;
  } else {
    switch (dataType) {
      case ftString: case ftFixedChar: case ftWideString: case ftMemo: case ftFmtMemo:
      case ftBlob: case ftGraphic: case ftBytes: case ftVarBytes:
        converted = value.AsString(); break;
      case ftSmallint: case ftInteger: case ftWord: case ftAutoInc:
        converted = value.AsInteger(); break;
      case ftLargeint: converted = value.AsInt64(); break;
      case ftFloat: converted = value.AsDouble(); break;
      case ftCurrency: case ftBCD: converted = value.AsCurrency(); break;
      case ftDate: case ftTime: case ftDateTime: converted = Variant::FromDate(value.AsDateTime()); break;
      case ftBoolean: converted = value.AsBoolean(); break;
      default: converted = value; break;
    }
  }
  dataType_ = dataType;
  value_ = std::move(converted);
  bound_ = true;
  ShareValue();
}

// The first typed value fixes the type: after an Integer 5 on an untyped parameter the type is
// ftInteger, and a later text "12" is stored as the number 12. A Null on an untyped parameter
// leaves it untyped but bound.
void TParam::SetValue(const Variant& value) {
  TFieldType type = dataType_ == ftUnknown ? TypeOfVariant(value.VarType()) : dataType_;
  if (type == ftUnknown) {
    value_ = value;
    bound_ = true;
    ShareValue();
    return;
  }
  Set(type, value);
}

// Data type and binding stay, so a parameter that was bound is afterwards bound to Null.
void TParam::Clear() {
  value_ = Null();
  ShareValue();
}

// Must run after the members are set, since it copies their present state. Unnamed parameters are
// left out, or they would all count as namesakes of each other. The direction is not shared.
void TParam::ShareValue() {
  TCollection* list = Collection();
  if (!list || name_.empty()) return;
  for (int i = 0; i < list->Count(); ++i) {
    auto* other = static_cast<TParam*>(list->Items(i));
    if (other == this || !SameText(other->name_, name_)) continue;
    other->value_ = value_;
    other->dataType_ = dataType_;
    other->bound_ = bound_;
  }
}

String TParam::AsString() const { return IsNull() ? String() : value_.AsString(); }
Integer TParam::AsInteger() const { return IsNull() ? 0 : value_.AsInteger(); }
Double TParam::AsFloat() const { return IsNull() ? 0 : value_.AsDouble(); }
Currency TParam::AsCurrency() const { return IsNull() ? Currency() : value_.AsCurrency(); }
TDateTime TParam::AsDateTime() const { return IsNull() ? 0 : value_.AsDateTime(); }
bool TParam::AsBoolean() const { return IsNull() ? false : value_.AsBoolean(); }

// A fixed-length type survives a text assignment; any other type, ftMemo included, becomes
// ftString.
void TParam::SetAsString(const String& value) { Set(dataType_ == ftFixedChar ? ftFixedChar : ftString, value); }
void TParam::SetAsInteger(Integer value) { Set(ftInteger, value); }
void TParam::SetAsSmallInt(Integer value) { Set(ftSmallint, value); }
void TParam::SetAsWord(Integer value) { Set(ftWord, value); }
void TParam::SetAsFloat(Double value) { Set(ftFloat, value); }
void TParam::SetAsCurrency(Currency value) { Set(ftCurrency, value); }
void TParam::SetAsDate(TDateTime value) { Set(ftDate, Variant::FromDate(value)); }
void TParam::SetAsTime(TDateTime value) { Set(ftTime, Variant::FromDate(value)); }
void TParam::SetAsDateTime(TDateTime value) { Set(ftDateTime, Variant::FromDate(value)); }
void TParam::SetAsBoolean(bool value) { Set(ftBoolean, value); }
void TParam::SetAsMemo(const String& value) { Set(ftMemo, value); }
void TParam::SetAsBlob(const String& value) { Set(ftBlob, value); }

// The name is set first because ShareValue, reached through AssignFieldValue, looks for namesakes
// under it.
void TParam::AssignField(TField* field) {
  name_ = field->FieldName();
  AssignFieldValue(field, field->Value());
}

void TParam::AssignFieldValue(TField* field, const Variant& value) {
  // An auto-increment field gives its parameter a plain integer type; both have the same 4-byte
  // native form.
  TFieldType type = field->DataType() == ftAutoInc ? ftInteger : field->DataType();
  if (value.IsNull() || value.IsEmpty()) {
    dataType_ = type;
    value_ = Null();
    bound_ = true;
    ShareValue();
    return;
  }
  Set(type, value);
}

// Text counts its terminating zero: "abc" takes 4 bytes, as wide text (3 + 1) * 2 = 8, and a null
// text still takes 1. Binary values have no terminator, so an empty one takes 0. Types without a
// native form give 0, and GetData writes nothing for them.
Integer TParam::GetDataSize() const {
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftMemo: case ftFmtMemo:
      return static_cast<Integer>(AsString().size()) + 1;
    case ftWideString: return (static_cast<Integer>(value_.IsNull() ? 0 : value_.AsWideString().size()) + 1) * 2;
    case ftBoolean: case ftSmallint: case ftWord: return 2;
    case ftInteger: case ftAutoInc: case ftDate: case ftTime: return 4;
    case ftLargeint: case ftFloat: case ftCurrency: case ftBCD: case ftDateTime: return 8;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary:
      return static_cast<Integer>(AsString().size());
    default: return 0;
  }
}

// The caller must provide at least GetDataSize bytes; nothing here checks the buffer. A null
// number is written as 0, so the bytes alone do not tell null from zero and IsNull must be asked
// separately.
void TParam::GetData(void* buffer) const {
  auto* out = static_cast<Byte*>(buffer);
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftMemo: case ftFmtMemo: {
      String text = AsString();
      std::memcpy(out, text.c_str(), text.size() + 1);
      break;
    }
    case ftWideString: {
      WideString text = IsNull() ? WideString() : value_.AsWideString();
      std::memcpy(out, text.c_str(), (text.size() + 1) * sizeof(text[0]));
      break;
    }
    case ftBoolean: {
      // True is written as -1, all 16 bits set; SetData accepts any nonzero value as True.
      SmallInt v = AsBoolean() ? -1 : 0;
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftSmallint: {
      auto v = static_cast<SmallInt>(AsInteger());
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftWord: {
      auto v = static_cast<Word>(AsInteger());
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftInteger: case ftAutoInc: {
      Integer v = AsInteger();
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftLargeint: {
      Int64 v = IsNull() ? 0 : value_.AsInt64();
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftFloat: case ftCurrency: {
      Double v = AsFloat();
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftBCD: {
      // Written as a count of 1/10000, unlike ftCurrency above, which goes out as a double: 12.5
      // becomes the integer 125000 here and the double 12.5 there.
      Int64 v = AsCurrency().Units();
      std::memcpy(out, &v, sizeof v);
      break;
    }
    case ftDate: case ftTime: case ftDateTime:
      TDateTimeField::DateTimeToNative(dataType_, AsDateTime(), out);
      break;
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: {
      String bytes = AsString();
      std::memcpy(out, bytes.data(), bytes.size());
      break;
    }
    default:
      break;
  }
}

namespace {

// Copies bytes instead of casting the pointer, since a value inside a record buffer need not be
// aligned for T.
template <class T>
T ReadNative(const void* buffer) {
  T value;
  std::memcpy(&value, buffer, sizeof value);
  return value;
}

bool IsBinaryType(TFieldType type) {
  switch (type) {
    case ftBytes: case ftVarBytes: case ftBlob: case ftGraphic: case ftTypedBinary: return true;
    default: return false;
  }
}

}  // namespace

// A null buffer is handled before the type is looked at, so it works for binary and untyped
// parameters too, and leaves the parameter bound to Null.
void TParam::SetData(const void* buffer) {
  if (!buffer) {
    Set(dataType_, Null());
    return;
  }
  switch (dataType_) {
    case ftString: case ftFixedChar: case ftMemo: case ftFmtMemo:
      Set(dataType_, String(static_cast<const char*>(buffer)));
      return;
    case ftWideString:
      Set(dataType_, Variant(WideString(static_cast<const WideString::value_type*>(buffer))));
      return;
    case ftBoolean: Set(dataType_, ReadNative<SmallInt>(buffer) != 0); return;
    case ftSmallint: Set(dataType_, static_cast<Integer>(ReadNative<SmallInt>(buffer))); return;
    // Read as unsigned before widening: the bytes FF FF give 65535 here, but -1 for ftSmallint
    // above.
    case ftWord: Set(dataType_, static_cast<Integer>(ReadNative<Word>(buffer))); return;
    case ftInteger: case ftAutoInc: Set(dataType_, ReadNative<Integer>(buffer)); return;
    case ftLargeint: Set(dataType_, ReadNative<Int64>(buffer)); return;
    case ftFloat: case ftCurrency: Set(dataType_, ReadNative<Double>(buffer)); return;
    case ftBCD: Set(dataType_, Currency::FromUnits(ReadNative<Int64>(buffer))); return;
    case ftDate: case ftTime: case ftDateTime:
      Set(dataType_, Variant::FromDate(TDateTimeField::NativeToDateTime(dataType_, buffer)));
      return;
    default:
      break;
  }
  // Both remaining cases are errors; the test only chooses the message, pointing binary types to
  // the call that takes a size.
  if (IsBinaryType(dataType_))
    DatabaseError(FormatMessage(DBMessages::ParamBinaryNeedsSize, {DisplayName()}));
  DatabaseError(FormatMessage(DBMessages::UnknownParamType, {DisplayName()}));
}

// A binary type already set is kept, any other becomes ftBlob. Size 0 gives an empty value, not
// Null, and the buffer may then be null.
void TParam::SetBlobData(const void* buffer, Integer size) {
  TFieldType type = IsBinaryType(dataType_) ? dataType_ : ftBlob;
  if (size < 0 || (size > 0 && !buffer))
    DatabaseError(FormatMessage(DBMessages::ParamBinaryNeedsSize, {DisplayName()}));
  Set(type, size == 0 ? String() : String(static_cast<const char*>(buffer), static_cast<size_t>(size)));
}

// Copies the members, name and direction included, without ShareValue, so namesakes of the target
// keep their values. A field source goes through AssignField and does share.
void TParam::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TParam*>(Source)) {
    name_ = other->name_;
    dataType_ = other->dataType_;
    paramType_ = other->paramType_;
    value_ = other->value_;
    bound_ = other->bound_;
    return;
  }
  if (auto* field = dynamic_cast<TField*>(Source)) {
    AssignField(field);
    return;
  }
  inherited::Assign(Source);
}

// ---- TParams ----

TParams::TParams(TPersistent* owner) : TOwnedCollection(owner, TParam::StaticClass()) {}

// The new parameter holds no value yet, so setting its data type converts nothing and leaves
// existing namesakes alone.
TParam* TParams::CreateParam(TFieldType dataType, const String& name, TParamType paramType) {
  auto* param = static_cast<TParam*>(Add());
  param->SetName(name);
  param->SetDataType(dataType);
  param->SetParamType(paramType);
  return param;
}

TParam* TParams::FindParam(const String& name) const {
  const int index = IndexOfName<TParam>(name);
  return index < 0 ? nullptr : Items(index);
}

TParam* TParams::ParamByName(const String& name) const {
  TParam* param = FindParam(name);
  if (!param) {
    // The owner's name goes into the error only when the owner is a component; otherwise it stays
    // empty.
    auto* owner = dynamic_cast<TComponent*>(GetOwner());
    DatabaseError(FormatMessage(DBMessages::ParameterNotFound, {name}), owner ? owner->Name() : String());
  }
  return param;
}

// The inner loop does not stop at the first match, because Assign does not share the value and
// each namesake must be set here. If source repeats a name, its last occurrence wins. Assign also
// brings the direction along.
void TParams::AssignValues(const TParams& source) {
  for (int i = 0; i < source.Count(); ++i) {
    const TParam* from = source.Items(i);
    for (int j = 0; j < Count(); ++j) {
      TParam* to = Items(j);
      if (!SameText(to->Name(), from->Name())) continue;
      // Through Assign, so the target keeps its own spelling of the name.
      String name = to->Name();
      to->Assign(const_cast<TParam*>(from));
      to->SetName(name);
    }
  }
}

// For "A = :x or B = :x" the answer is "A = ? or B = ?", and with doCreate two parameters named x
// are appended. Parameters already in the list are not removed, so a caller that parses anew must
// clear it first.
String TParams::ParseSQL(const String& sql, bool doCreate) {
  String result;
  result.reserve(sql.size());
  char quote = 0;
  size_t i = 0;
  while (i < sql.size()) {
    char c = sql[i];
    if (quote) {
      result += c;
      // A doubled quote inside a string closes it and reopens it at the next character, so the
      // text between is still skipped correctly.
      if (c == quote) quote = 0;
      ++i;
      continue;
    }
    if (c == '\'' || c == '"') {
      quote = c;
      result += c;
      ++i;
      continue;
    }
    if (c != ':') {
      result += c;
      ++i;
      continue;
    }
    if (i + 1 < sql.size() && sql[i + 1] == ':') {
      result += ':';
      i += 2;
      continue;
    }
    String name;
    size_t end = i + 1;
    if (end < sql.size() && (sql[end] == '"' || sql[end] == '\'')) {
      // A quoted name may hold blanks; an unclosed quote is not a parameter.
      char q = sql[end];
      size_t close = sql.find(q, end + 1);
      if (close == String::npos) {
        result += c;
        ++i;
        continue;
      }
      name = sql.substr(end + 1, close - end - 1);
      end = close + 1;
    } else {
      while (end < sql.size() && IsNameChar(sql[end])) ++end;
      name = sql.substr(i + 1, end - i - 1);
    }
    // A colon without a name after it, as in ":=", is ordinary text; only the colon is consumed
    // and scanning goes on behind it.
    if (name.empty()) {
      result += c;
      ++i;
      continue;
    }
    if (doCreate) CreateParam(ftUnknown, name, ptInput);
    result += '?';
    i = end;
  }
  return result;
}
