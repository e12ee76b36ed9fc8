// Writing components: what is written, in which order, and each value's encoding.
#include "platform/components/Writer.h"

#include <cstring>
#include <memory>
#include <unordered_set>

#include "platform/components/Collection.h"
#include "platform/components/Component.h"
#include "platform/components/WideText.h"
#include "platform/runtime/Strings.h"

namespace {

// Checked after each append, so the buffer can grow past this size by the length of one Write.
constexpr std::size_t kFlushAt = 64 * 1024;

// Prefers the name stored in the method and otherwise looks the code address up in the class of
// its object. An empty result means unassigned or without a name to write, so callers that must
// tell these apart test Assigned themselves.
String MethodNameOf(const TMethod& method) {
  if (!method.Assigned()) return String();
  if (!method.Name.empty()) return method.Name;
  return method.Data ? PublishedMethodName(method.Data->ClassType(), method.Code) : String();
}

// A fresh instance of an inline component's class built from its own stored layout, to
// compare the instance with; null when the class cannot be built that way.
std::unique_ptr<TComponent> NewInlineAncestor(TComponent* Instance) {
  if (!dynamic_cast<IInlineComponent*>(Instance) || !Instance->ClassType()->CanCreate()) return nullptr;
  std::unique_ptr<TComponent> fresh(static_cast<TComponent*>(Instance->ClassType()->NewInstance(nullptr)));
  auto* init = dynamic_cast<IInlineComponent*>(fresh.get());
  if (!init) return nullptr;
  init->InitInline();
  return fresh;
}

}  // namespace

// Starting from the stream's own position keeps Position() in stream coordinates even when the
// stream already holds data.
TWriter::TWriter(TStream& Stream) : stream_(Stream), streamPos_(Stream.Position()) {}

TWriter::~TWriter() {
  try {
    FlushBuffer();
  } catch (...) {
    // A destructor cannot report; callers that care flush first.
  }
}

void TWriter::FlushBuffer() {
  if (buffer_.empty()) return;
  stream_.WriteBuffer(buffer_.data(), static_cast<Integer>(buffer_.size()));
  // Advanced only once the write has succeeded. The buffer is emptied by the same amount, so
  // Position() is the same before and after a flush.
  streamPos_ += static_cast<Int64>(buffer_.size());
  buffer_.clear();
}

void TWriter::Write(const void* Buffer, Integer Count) {
  const Byte* p = static_cast<const Byte*>(Buffer);
  buffer_.insert(buffer_.end(), p, p + Count);
  if (buffer_.size() >= kFlushAt) FlushBuffer();
}

void TWriter::WriteValue(TValueType Value) {
  const Byte b = Value;
  Write(&b, 1);
}

void TWriter::WriteStr(const String& Value) {
  // The length is a single byte, so longer text is cut to 255 bytes.
  const std::size_t n = std::min<std::size_t>(Value.size(), 255);
  const Byte len = static_cast<Byte>(n);
  Write(&len, 1);
  Write(Value.data(), static_cast<Integer>(n));
}

void TWriter::WriteInteger(Int64 Value) {
  // The narrowest range that holds the value wins: 100 takes a tag and one byte, 200 no longer
  // fits in -128..127 and takes a tag and two bytes.
  if (Value >= -128 && Value <= 127) {
    WriteValue(vaInt8);
    const std::int8_t v = static_cast<std::int8_t>(Value);
    Write(&v, 1);
  } else if (Value >= -32768 && Value <= 32767) {
    WriteValue(vaInt16);
    const std::int16_t v = static_cast<std::int16_t>(Value);
    Write(&v, 2);
  } else if (Value >= INT32_MIN && Value <= INT32_MAX) {
    WriteValue(vaInt32);
    const std::int32_t v = static_cast<std::int32_t>(Value);
    Write(&v, 4);
  } else {
    WriteValue(vaInt64);
    Write(&Value, 8);
  }
}

void TWriter::WriteString(const String& Value) {
  // 255 is the most a one-byte length can express; from 256 bytes on, the long form with a
  // four-byte length is used and nothing is cut.
  if (Value.size() <= 255) {
    WriteValue(vaString);
    WriteStr(Value);
  } else {
    WriteValue(vaLString);
    const Integer n = static_cast<Integer>(Value.size());
    Write(&n, 4);
    Write(Value.data(), n);
  }
}

void TWriter::WriteWideString(const WideString& Value) {
  WriteValue(vaWString);
  // The count is in 16-bit units, not bytes: a text of 3 units is followed by 6 bytes, low byte of
  // each unit first.
  const Integer n = static_cast<Integer>(Value.size());
  Write(&n, 4);
  for (char16_t c : Value) {
    const Byte bytes[2] = {static_cast<Byte>(c & 0xFF), static_cast<Byte>(c >> 8)};
    Write(bytes, 2);
  }
}

void TWriter::WriteUTF8String(const String& Utf8) {
  WriteValue(vaUTF8String);
  const Integer n = static_cast<Integer>(Utf8.size());
  Write(&n, 4);
  Write(Utf8.data(), n);
}

void TWriter::WriteIdent(const String& Ident) {
  // These four words have tags of their own and are written without text, whatever their case.
  // Anything else goes out as a name, limited to 255 bytes by WriteStr.
  if (SameText(Ident, "False")) WriteValue(vaFalse);
  else if (SameText(Ident, "True")) WriteValue(vaTrue);
  else if (SameText(Ident, "nil")) WriteValue(vaNil);
  else if (SameText(Ident, "Null")) WriteValue(vaNull);
  else {
    WriteValue(vaIdent);
    WriteStr(Ident);
  }
}

void TWriter::WriteFloat(Extended Value) {
  WriteValue(vaExtended);
  // The scratch array takes all of Extended's bytes, which must not exceed 16, but exactly ten go
  // to the stream, so any padding is left behind.
  Byte bytes[16] = {};
  std::memcpy(bytes, &Value, sizeof Value);
  Write(bytes, 10);
}

void TWriter::WriteSingle(Single Value) {
  WriteValue(vaSingle);
  Write(&Value, 4);
}

void TWriter::WriteDouble(Double Value) {
  WriteValue(vaDouble);
  Write(&Value, 8);
}

void TWriter::WriteCurrency(Currency Value) {
  WriteValue(vaCurrency);
  const Int64 units = Value.Units();
  Write(&units, 8);
}

void TWriter::WriteDate(TDateTime Value) {
  WriteValue(vaDate);
  Write(&Value, 8);
}

void TWriter::WriteSet(const TTypeInfo* Type, Int64 Value) {
  // Accepts either the set type or its element type. Each bit set in Value is written as the name
  // of that element: 5 gives the names of elements 0 and 2.
  const TTypeInfo* element = Type->Kind == tkSet ? Type->CompType : Type;
  WriteValue(vaSet);
  for (int i = 0; i < 64; ++i)
    if (static_cast<std::uint64_t>(Value) & (std::uint64_t{1} << i)) WriteStr(GetEnumName(element, i));
  // An empty name ends the list, so an empty set is just the tag and this terminator.
  WriteStr(String());
}

void TWriter::WriteBinary(const void* Data, Integer Count) {
  WriteValue(vaBinary);
  Write(&Count, 4);
  Write(Data, Count);
}

void TWriter::WriteVariant(const Variant& Value) {
  // The mask drops the flag bits, leaving the base type to choose by. Types not listed, such as
  // arrays of an unlisted base type or objects, raise EWriteError; WriteProperty has by then
  // already written the property's name.
  switch (Value.VarType() & varTypeMask) {
    case varEmpty: WriteValue(vaNil); return;
    case varNull: WriteValue(vaNull); return;
    case varShortInt: case varSmallint: case varInteger: case varByte: case varWord: case varLongWord:
    case varInt64:
      WriteInteger(Value.AsInt64());
      return;
    case varSingle: WriteSingle(static_cast<Single>(Value.AsDouble())); return;
    case varDouble: WriteFloat(Value.AsExtended()); return;
    case varCurrency: WriteCurrency(Value.AsCurrency()); return;
    case varDate: WriteDate(Value.AsDateTime()); return;
    case varBoolean: WriteBoolean(Value.AsBoolean()); return;
    case varOleStr: WriteWideString(Value.AsWideString()); return;
    case varString: WriteString(Value.AsString()); return;
    default: throw EWriteError("Cannot write a variant of type " + VarTypeAsText(Value.VarType()));
  }
}

void TWriter::WritePrefix(Byte Flags, int ChildPos) {
  if (Flags == 0) return;
  // The high four bits mark the byte as a prefix and the low ones carry the flags. A component
  // without flags has no prefix at all and starts with its class name.
  const Byte prefix = 0xF0 | Flags;
  Write(&prefix, 1);
  if (Flags & ffChildPos) WriteInteger(ChildPos);
}

void TWriter::WriteSignature() { Write(kFilerSignature, 4); }

void TWriter::WriteRootComponent(TComponent* Root) { WriteDescendent(Root, nullptr); }

// Sets up the comparison for the root only; children get their ancestors by name in
// WriteComponent. root_ changes inside inline components while lookupRoot_ stays on the outermost
// root, so written references remain relative to it. The output may still be in the buffer on
// return, until FlushBuffer or the destructor runs.
void TWriter::WriteDescendent(TComponent* Root, TComponent* Ancestor) {
  rootAncestor_ = Ancestor;
  ancestor_ = Ancestor;
  root_ = Root;
  lookupRoot_ = Root;
  WriteSignature();
  WriteComponent(Root);
}

void TWriter::WriteComponent(TComponent* Component) {
  // Without a list, ancestor_ is left as the caller set it, which is how the root keeps the one
  // from WriteDescendent. With a list, a child whose name is not found gets null and is written as
  // new.
  if (haveAncestorList_) {
    ancestor_ = nullptr;
    for (TComponent* candidate : ancestorList_)
      if (SameText(candidate->Name(), Component->Name())) {
        ancestor_ = candidate;
        break;
      }
  }
  Component->SetComponentState(csWriting, true);
  try {
    Component->WriteState(this);
  } catch (...) {
    Component->SetComponentState(csWriting, false);
    throw;
  }
  Component->SetComponentState(csWriting, false);
}

// Writes an optional prefix, the class name, the component name, the properties and the children,
// both lists closed by an end mark. Children come back here through WriteComponent, so the fields
// describing the current ancestor, root and child position are saved before the children and
// restored after them, also on an exception.
void TWriter::WriteData(TComponent* Instance) {
  Byte flags = 0;
  int position = 0;
  auto* ancestor = dynamic_cast<TComponent*>(ancestor_);
  const bool isInline = Instance->ComponentState().Contains(csInline);
  // An inline component that no ancestor form holds is written as "inline" with what
  // differs from a fresh one built from its own layout; one an ancestor form holds is
  // inherited like any other component.
  std::unique_ptr<TComponent> freshAncestor;
  if (isInline && !ancestor) {
    freshAncestor = NewInlineAncestor(Instance);
    // May be null when no fresh instance could be built. The component is still flagged inline,
    // and its properties are then compared with their defaults.
    ancestor = freshAncestor.get();
    flags |= ffInline;
  } else if (ancestor) {
    flags |= ffInherited;
  }
  // The position is stored only where it differs from the ancestor's order. With ancestor children
  // A, B and the order B, A here, B has index 1 at position 0 and A index 0 at position 1, so both
  // carry one. A fresh inline ancestor is not in the list and is skipped.
  if (haveAncestorList_ && ancestor && !freshAncestor) {
    int ancestorIndex = -1;
    for (std::size_t i = 0; i < ancestorList_.size(); ++i)
      if (ancestorList_[i] == ancestor) ancestorIndex = static_cast<int>(i);
    if (ancestorIndex != childPos_) {
      flags |= ffChildPos;
      position = childPos_;
    }
  }
  // New children count too: one inserted before A moves A to position 1, and A is then written
  // with its position.
  if (haveAncestorList_) ++childPos_;

  // Without a prefix the class name's length byte comes first, and a length of 0xF0 or more would
  // look like a prefix. The check runs before any byte of this component is written.
  if (Instance->ClassName().size() > kLongestClassName)
    throw EWriteError("Class name too long for the binary form: " + Instance->ClassName().substr(0, 32) + "...");
  const Int64 start = Position();
  WritePrefix(flags, position);
  WriteStr(Instance->ClassName());
  WriteStr(Instance->Name());
  const Int64 propertiesStart = Position();
  propPath_.clear();
  TPersistent* savedAncestor = ancestor_;
  ancestor_ = ancestor;
  WriteProperties(Instance);
  WriteListEnd();

  // Children: each compared with the ancestor's child of the same name. An inline
  // component's own components are listed through it, and compared within it.
  const auto savedList = std::move(ancestorList_);
  const bool savedHave = haveAncestorList_;
  const int savedPos = childPos_;
  TComponent* savedRoot = root_;
  TComponent* savedRootAncestor = rootAncestor_;
  // A moved-from vector has no guaranteed content, so it is cleared before the ancestor's children
  // are collected.
  ancestorList_.clear();
  haveAncestorList_ = ancestor != nullptr;
  childPos_ = 0;
  // Within an inline component, children are listed and references compared relative to that
  // component. lookupRoot_ is deliberately not touched, as references are still written from the
  // outermost root.
  if (isInline) {
    root_ = Instance;
    if (ancestor) rootAncestor_ = ancestor;
  }
  auto restore = [&] {
    ancestorList_ = savedList;
    haveAncestorList_ = savedHave;
    childPos_ = savedPos;
    ancestor_ = savedAncestor;
    root_ = savedRoot;
    rootAncestor_ = savedRootAncestor;
  };
  try {
    // Fills the list that WriteComponent searches by name for each child written below.
    if (ancestor) ancestor->GetChildren([this](TComponent* c) { ancestorList_.push_back(c); }, rootAncestor_);
    if (!ignoreChildren_) {
      std::unordered_set<TComponent*> written;
      Instance->GetChildren(
          [this, &written](TComponent* c) {
            written.insert(c);
            WriteComponent(c);
          },
          root_);
      // Components the outer root placed inside the inline one are new there.
      if (isInline && savedRoot && savedRoot != Instance) {
        // Both must be reset: with the list off, WriteComponent uses ancestor_ as it stands, and a
        // leftover value would mark these components as inherited.
        haveAncestorList_ = false;
        ancestor_ = nullptr;
        Instance->GetChildren(
            [this, &written](TComponent* c) {
              if (!written.count(c)) WriteComponent(c);
            },
            savedRoot);
      }
    }
  } catch (...) {
    restore();
    throw;
  }
  restore();
  WriteListEnd();
  // An inherited component that differs in nothing from its ancestor is left out, as if
  // it had not been visited; the reader finds it as its ancestor left it.
  const bool unchanged = flags == ffInherited && Position() == propertiesStart + 2;
  // Two bytes after propertiesStart are just the two end marks, so no property and no child was
  // written. A changed position sets ffChildPos and so keeps the component. The root always stays,
  // and so does a component whose start has already been flushed, because only buffered bytes can
  // be taken back.
  if (unchanged && Instance != root_ && start >= streamPos_) buffer_.resize(static_cast<std::size_t>(start - streamPos_));
}

// Relies on the caller having set ancestor_ and propPath_ for Instance. Published properties come
// first; CallDefineProperties then lets the object add its own through DefineProperty and
// DefineBinaryProperty.
void TWriter::WriteProperties(TPersistent* Instance) {
  for (const TPropInfo* prop : GetPropList(Instance->ClassType()))
    if (prop->IsStored(Instance)) WriteProperty(Instance, prop);
  CallDefineProperties(Instance, this);
}

void TWriter::WritePropName(const String& Name) { WriteStr(propPath_ + Name); }

String TWriter::ComponentReference(TComponent* Component, TComponent* LookupRoot) {
  if (!Component) return String();
  // Testing the owner first keeps a component without an owner from matching a null LookupRoot.
  if (Component->Owner() && Component->Owner() == LookupRoot) return Component->Name();
  if (Component == LookupRoot) return "Owner";
  // Owned by a component the lookup root owns, at any depth (a frame's control seen from
  // the form): the names along the way, which the reader follows back.
  if (!Component->Name().empty()) {
    String path = Component->Name();
    // For Edit1 in Inner, in Outer, in the root, the path grows from "Edit1" to "Inner.Edit1", and
    // Outer, owned by the root, completes it as "Outer.Inner.Edit1". An unnamed owner ends the
    // walk.
    for (TComponent* owner = Component->Owner(); owner && !owner->Name().empty(); owner = owner->Owner()) {
      if (owner->Owner() && owner->Owner() == LookupRoot) return owner->Name() + "." + path;
      path = owner->Name() + "." + path;
    }
  }
  // Reached for components outside the lookup root, which are named through their direct owner. A
  // named one without a named owner becomes its name followed by ".Owner".
  if (Component->Owner() && !Component->Owner()->Name().empty() && !Component->Name().empty())
    return Component->Owner()->Name() + "." + Component->Name();
  if (!Component->Name().empty()) return Component->Name() + ".Owner";
  return String();
}

void TWriter::WriteOrdinal(const TTypeInfo* Type, Int64 Value) {
  switch (Type->Kind) {
    case tkEnumeration:
      if (Type->Name == "Boolean") WriteBoolean(Value != 0);
      else WriteIdent(GetEnumName(Type, Value));
      return;
    case tkSet: WriteSet(Type, Value); return;
    case tkChar: WriteChar(static_cast<char>(Value)); return;
    case tkWChar: WriteWideString(WideString(1, static_cast<char16_t>(Value))); return;
    default: {
      String ident;
      // Types with a name table write the symbolic name when the value has one, and the plain
      // number otherwise.
      if (Type->IntToIdent && Type->IntToIdent(Value, ident)) WriteIdent(ident);
      else WriteInteger(Value);
    }
  }
}

void TWriter::WriteFloatValue(const TTypeInfo* Type, const TPropValue& Value) {
  Extended v = 0;
  // The property value may hold either a float or an integer; both are widened to Extended before
  // the stored form is chosen.
  if (auto* f = std::get_if<Extended>(&Value)) v = *f;
  else if (auto* i = std::get_if<Int64>(&Value)) v = static_cast<Extended>(*i);
  switch (Type->FloatType) {
    case ftSingle: WriteSingle(static_cast<Single>(v)); return;
    case ftCurr: WriteCurrency(Currency(v)); return;
    case ftDouble:
      // Date values share the Double float type and are told apart by the identity of their type
      // info. Other doubles are written in the extended form.
      if (Type == TypeInfoDateTime()) WriteDate(static_cast<TDateTime>(v));
      else WriteFloat(v);
      return;
    default: WriteFloat(v); return;
  }
}

// Compares two collections by writing both to memory and comparing the bytes. Each writer gets the
// root of its own side, so references to different objects with the same name in their forms come
// out equal.
bool TWriter::CollectionsEqual(TCollection* A, TCollection* B) {
  if (!A || !B) return A == B;
  if (A->Count() != B->Count() || A->ClassType() != B->ClassType()) return false;
  TMemoryStream sa, sb;
  {
    // The inner scope matters: the writer's destructor flushes its buffer, and the stream sizes
    // below are right only after that.
    TWriter wa(sa);
    wa.root_ = root_;
    wa.lookupRoot_ = root_;
    wa.WriteCollection(A);
  }
  {
    TWriter wb(sb);
    wb.root_ = rootAncestor_;
    wb.lookupRoot_ = rootAncestor_;
    wb.WriteCollection(B);
  }
  return sa.Size() == sb.Size() && std::memcmp(sa.Memory(), sb.Memory(), static_cast<std::size_t>(sa.Size())) == 0;
}

void TWriter::WriteCollection(TCollection* Value) {
  WriteValue(vaCollection);
  if (Value) {
    const String savedPath = propPath_;
    TPersistent* savedAncestor = ancestor_;
    // Items are written in full, without an ancestor, and with an empty path, since their property
    // names are relative to the item. A null collection is written like an empty one.
    ancestor_ = nullptr;
    for (int i = 0; i < Value->Count(); ++i) {
      WriteListBegin();
      propPath_.clear();
      WriteProperties(Value->Items(i));
      WriteListEnd();
    }
    propPath_ = savedPath;
    ancestor_ = savedAncestor;
  }
  WriteListEnd();
}

// Decides whether a property is written at all, then how. Component references, collections and
// nested objects have their own branches; everything else is compared with the ancestor, or with
// the default when there is none.
void TWriter::WriteProperty(TPersistent* Instance, const TPropInfo* Prop) {
  const TTypeInfo* type = Prop->PropType;
  auto* ancestor = ancestor_;
  // The ancestor must be of the same class to be compared property by property.
  if (ancestor && !ancestor->InheritsFrom(Prop->Owner)) ancestor = nullptr;

  if (type->Kind == tkClass) {
    TObject* value = std::get<TObject*>(Prop->Get(Instance));
    TObject* ancestorValue = ancestor ? std::get<TObject*>(Prop->Get(ancestor)) : nullptr;
    const bool isReference = type->ClassType && type->ClassType->InheritsFrom(TComponent::StaticClass());
    if (isReference) {
      // Applies to references here and to plain values further down, but not to collections and
      // nested objects, which are written even when their property is read-only.
      if (Prop->ReadOnly()) return;
      const String name = ComponentReference(static_cast<TComponent*>(value), lookupRoot_);
      if (ancestor) {
        // Compared within the root being written (an inline component's, inside one).
        const String ancestorName = ComponentReference(static_cast<TComponent*>(ancestorValue), rootAncestor_);
        // The comparison uses root_, the output lookupRoot_. Inside Frame1 a reference to its
        // Edit1 compares as "Edit1" on both sides, though it would be written as "Frame1.Edit1".
        if (SameText(ComponentReference(static_cast<TComponent*>(value), root_), ancestorName)) return;
      } else if (!value) {
        return;
      }
      WritePropName(Prop->Name);
      if (value) WriteIdent(name);
      else WriteValue(vaNil);
      return;
    }
    if (auto* collection = dynamic_cast<TCollection*>(value)) {
      auto* ancestorCollection = dynamic_cast<TCollection*>(ancestorValue);
      if (ancestor ? CollectionsEqual(collection, ancestorCollection) : collection->Count() == 0) return;
      WritePropName(Prop->Name);
      WriteCollection(collection);
      return;
    }
    if (auto* persistent = dynamic_cast<TPersistent*>(value)) {
      const String savedPath = propPath_;
      TPersistent* savedAncestor = ancestor_;
      // A nested object has no entry of its own; its properties are written with a dotted path,
      // such as "Font.Size". If the ancestor has no such object, ancestor_ becomes null and they
      // are compared with their defaults.
      propPath_ += Prop->Name + ".";
      ancestor_ = dynamic_cast<TPersistent*>(ancestorValue);
      try {
        WriteProperties(persistent);
      } catch (...) {
        propPath_ = savedPath;
        ancestor_ = savedAncestor;
        throw;
      }
      propPath_ = savedPath;
      ancestor_ = savedAncestor;
    }
    return;
  }

  if (Prop->ReadOnly()) return;
  const TPropValue value = Prop->Get(Instance);
  if (ancestor && type->Kind == tkMethod) {
    // Handlers of the form and of its ancestor belong to different objects: compare names.
    if (MethodNameOf(std::get<TMethod>(Prop->Get(ancestor))) == MethodNameOf(std::get<TMethod>(value))) return;
  } else if (ancestor) {
    if (SamePropValue(Prop->Get(ancestor), value)) return;
  } else if (IsDefaultPropValue(Instance, Prop)) {
    return;
  }

  if (type->Kind == tkMethod) {
    const TMethod& method = std::get<TMethod>(value);
    WritePropName(Prop->Name);
    // An explicit nil records that a handler the ancestor has was removed here.
    if (!method.Assigned()) {
      WriteValue(vaNil);
      return;
    }
    const String name = MethodNameOf(method);
    if (name.empty()) throw EWriteError("Property " + Prop->Name + ": the handler is not a published method");
    WriteIdent(name);
    return;
  }

  WritePropName(Prop->Name);
  switch (type->Kind) {
    case tkFloat: WriteFloatValue(type, value); break;
    case tkString:
    case tkLString:
      WriteString(std::get<String>(value));
      break;
    case tkWString:
      WriteWideString(std::get<WideString>(value));
      break;
    case tkInt64:
      WriteInteger(std::get<Int64>(value));
      break;
    case tkVariant:
      WriteVariant(std::get<Variant>(value));
      break;
    default:
      WriteOrdinal(type, std::get<Int64>(value));
      break;
  }
}

void TWriter::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
  (void)ReadData;
  // HasData alone decides here; no comparison with the ancestor is made, so the object calling
  // this has to make it.
  if (!HasData || !WriteData) return;
  WritePropName(Name);
  WriteData(*this);
}

void TWriter::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData) {
  (void)ReadData;
  if (!HasData || !WriteData) return;
  // The data is collected in memory first because WriteBinary puts the length before the bytes.
  TMemoryStream data;
  WriteData(data);
  WritePropName(Name);
  WriteBinary(data.Memory(), static_cast<Integer>(data.Size()));
}
