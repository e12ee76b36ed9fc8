// Reading components: value decoding with offsets in every error, property dispatch,
// creation by class name, fix-ups, Loaded, and undoing a failed read.
#include "platform/components/Reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <memory>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Collection.h"
#include "platform/components/Component.h"
#include "platform/components/WideText.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace {

// Also the step SkipBytes uses, so skipping a value of many megabytes never grows the buffer past
// two chunks.
constexpr std::size_t kChunk = 64 * 1024;
// Deeper nesting than any real form has means a corrupt stream; refuse before the stack does.
constexpr int kMaxDepth = 200;

// The table is indexed by the type byte, so its order must match TValueType from vaNull (0, "end
// of list") up to kLastValueType. A value type added there needs its entry here as well.
const char* ValueName(TValueType v) {
  static const char* const names[] = {
      "end of list", "list", "8-bit integer", "16-bit integer", "32-bit integer", "extended float",
      "string", "identifier", "False", "True", "binary data", "set", "long string", "nil",
      "collection", "single float", "currency", "date", "wide string", "64-bit integer",
      "UTF-8 string", "double float"};
  // NextValue refuses larger bytes before they get here; the check keeps a direct call from
  // reading past the table.
  return v <= kLastValueType ? names[v] : "unknown value";
}

bool IsIntegerValue(TValueType v) { return v == vaInt8 || v == vaInt16 || v == vaInt32 || v == vaInt64; }

// The readers alive on this thread: a component freed during a read leaves their lists.
thread_local std::vector<TReader*> activeReaders;

// The lists of components that readers on this thread are telling they are loaded, innermost
// last: a Loaded may read another stream, and may free components still to be told.
thread_local std::vector<std::vector<TComponent*>*> pendingLoadedLists;

// Registers a list for as long as the scope lives. The destructor pops it on an exception too, and
// copying is forbidden because a copy would pop a second entry.
struct PendingLoadedScope {
  explicit PendingLoadedScope(std::vector<TComponent*>& list) { pendingLoadedLists.push_back(&list); }
  ~PendingLoadedScope() { pendingLoadedLists.pop_back(); }
  PendingLoadedScope(const PendingLoadedScope&) = delete;
  PendingLoadedScope& operator=(const PendingLoadedScope&) = delete;
};

}  // namespace

// Entries are set to null rather than erased: EndLoading is walking these lists by index, and
// removing one would shift the rest and make it miss a component.
void detail::ForgetLoadingComponent(TComponent* Component) {
  for (std::vector<TComponent*>* list : pendingLoadedLists) std::replace(list->begin(), list->end(), Component, static_cast<TComponent*>(nullptr));
  for (TReader* reader : activeReaders) reader->Forget(Component);
}

void TReader::Forget(TComponent* Component) {
  // Everything the reader holds is in the set from its creation on: the common case, a
  // component of no read, costs one look-up.
  if (!loadedSet_.erase(Component)) return;
  std::erase(loaded_, Component);
  std::erase(created_, Component);
  // Instance is the component that was being read when the reference was met, not the object
  // holding the property. Matching on it also drops fix-ups whose Target is a sub-object of the
  // freed component.
  std::erase_if(fixups_, [Component](const detail::TPropFixup& f) { return f.Instance == Component; });
}

// Counts the nesting of ReadProperty, SkipValue, SkipComponent and ReadComponent together. With a
// limit of 200, the 201st level raises EReadError.
struct TReader::DepthGuard {
  explicit DepthGuard(TReader& r) : reader(r) {
    if (++reader.depth_ > kMaxDepth) {
      // A constructor that throws gets no destructor call, so the count is taken back here before
      // the error.
      --reader.depth_;
      reader.ReadError("Nesting too deep");
    }
  }
  ~DepthGuard() { --reader.depth_; }
  TReader& reader;
};

// bufStart_ is the stream offset of the first byte in buffer_, so the offset of the next unread
// byte is bufStart_ + bufPos_. The reader joins activeReaders so that ForgetLoadingComponent can
// reach it.
TReader::TReader(TStream& Stream) : stream_(Stream), bufStart_(Stream.Position()) { activeReaders.push_back(this); }

// Ensure reads ahead of what was asked for, so the stream usually stands past the last byte used.
// Moving it back lets the next user of the stream go on right after the data this reader consumed.
TReader::~TReader() {
  std::erase(activeReaders, this);
  try {
    stream_.SetPosition(Position());
  } catch (...) {
    // Nothing to report from a destructor; the stream stays where the buffer left it.
  }
}

// --- Bytes ---------------------------------------------------------------------------------

void TReader::ReadError(const String& What) const {
  throw EReadError(What + " at offset " + IntToStr(Position()));
}

// Makes count bytes available from bufPos_ on, or raises. For example, with 65536 bytes buffered,
// bufPos_ 65530 and count 10, the 6 unread bytes move to the front, bufStart_ grows by 65530 and
// up to 65536 more bytes are read behind them. Pointers into buffer_ do not survive the call.
void TReader::Ensure(std::size_t count) {
  if (bufPos_ + count <= buffer_.size()) return;
  // Keep the unread tail, then fill up from the stream.
  buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(bufPos_));
  bufStart_ += static_cast<Int64>(bufPos_);
  bufPos_ = 0;
  const std::size_t want = std::max(count, kChunk);
  const std::size_t have = buffer_.size();
  buffer_.resize(have + want);
  std::size_t got = 0;
  while (got < want) {
    const Integer n = stream_.Read(buffer_.data() + have + got, static_cast<Integer>(want - got));
    // A short read is no error by itself: the loop asks again until the stream gives nothing.
    // Reaching the end matters only if the buffer then holds fewer than count bytes.
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  // Cuts off the part that was not filled, since buffer_.size() is taken everywhere as the end of
  // the valid bytes.
  buffer_.resize(have + got);
  if (buffer_.size() < count)
    ReadError("Unexpected end of stream: " + IntToStr(static_cast<Integer>(count)) + " bytes expected, " +
              IntToStr(static_cast<Integer>(buffer_.size())) + " left,");
}

void TReader::Read(void* Buffer, Integer Count) {
  // A zero count is normal: empty strings and empty binary values come through here, the latter
  // with a buffer pointer that may be null.
  if (Count <= 0) return;
  Ensure(static_cast<std::size_t>(Count));
  std::memcpy(Buffer, buffer_.data() + bufPos_, static_cast<std::size_t>(Count));
  bufPos_ += static_cast<std::size_t>(Count);
}

// Goes through Ensure instead of seeking, so a value cut off by the end of the stream raises an
// error here and is not silently passed over.
void TReader::SkipBytes(Int64 count) {
  while (count > 0) {
    const std::size_t step = static_cast<std::size_t>(std::min<Int64>(count, kChunk));
    Ensure(step);
    bufPos_ += step;
    count -= static_cast<Int64>(step);
  }
}

// A target inside the buffer, its end included, only moves bufPos_. Otherwise the stream is moved
// first and the buffer dropped after, so a failing seek leaves the reader's state unchanged.
void TReader::SetPosition(Int64 Value) {
  if (Value >= bufStart_ && Value <= bufStart_ + static_cast<Int64>(buffer_.size())) {
    bufPos_ = static_cast<std::size_t>(Value - bufStart_);
    return;
  }
  stream_.SetPosition(Value);
  buffer_.clear();
  bufStart_ = Value;
  bufPos_ = 0;
}

// Returns the byte without a range check, because EndOfList and ReadPrefix also look at bytes that
// need not be a value type. Code that expects a value uses NextValue.
TValueType TReader::PeekByte() {
  Ensure(1);
  return static_cast<TValueType>(buffer_[bufPos_]);
}

// Reads a four-byte count and checks it before the caller allocates for it, so a corrupt length
// raises an error instead of asking for up to 2 GB of memory.
Integer TReader::ReadLength() {
  Integer n = 0;
  Read(&n, 4);
  if (n < 0) ReadError("Invalid length " + IntToStr(n));
  // The size is asked for once, a negative streamSize_ meaning not yet known. A stream that grows
  // while it is read is still judged by this first size.
  if (streamSize_ < 0) streamSize_ = stream_.Size();
  if (n > streamSize_ - Position())
    ReadError("Unexpected end of stream: " + IntToStr(n) + " bytes of data expected,");
  return n;
}

// One length byte and then up to 255 characters, with no value type in front. Class, component and
// property names and the elements of a set are stored this way.
String TReader::ReadStr() {
  Byte len = 0;
  Read(&len, 1);
  String s(len, '\0');
  Read(s.data(), len);
  return s;
}

// --- Values --------------------------------------------------------------------------------

TValueType TReader::ReadValue() {
  Byte b = 0;
  Read(&b, 1);
  if (b > kLastValueType) {
    // Steps back so that the offset in the message is that of the bad byte itself.
    --bufPos_;
    ReadError("Invalid stream format: a value expected, found byte " + IntToStr(static_cast<Integer>(b)));
  }
  return static_cast<TValueType>(b);
}

// Looks at the type byte and leaves it unread, so a caller that refuses the type reports the
// offset where the value starts. A caller that accepts it steps over it with ++bufPos_, which is
// valid because PeekByte has already buffered that byte.
TValueType TReader::NextValue() {
  const TValueType v = PeekByte();
  if (v > kLastValueType)
    ReadError("Invalid stream format: a value expected, found byte " + IntToStr(static_cast<Integer>(v)));
  return v;
}

// The byte is consumed only when it matches; on a mismatch the position still points at it for the
// message.
void TReader::CheckValue(TValueType Value) {
  const TValueType v = NextValue();
  if (v != Value) ReadError(String("Invalid stream format: ") + ValueName(Value) + " expected, found " + ValueName(v));
  ++bufPos_;
}

// The end mark is only seen here, not taken; the loops built on this test finish with ReadListEnd.
bool TReader::EndOfList() { return PeekByte() == vaNull; }

// The narrower integers are read into signed types, so the byte 0xFF as vaInt8 gives -1 and not
// 255.
Int64 TReader::ReadInt64() {
  const TValueType v = NextValue();
  switch (v) {
    case vaInt8: { ++bufPos_; std::int8_t x; Read(&x, 1); return x; }
    case vaInt16: { ++bufPos_; std::int16_t x; Read(&x, 2); return x; }
    case vaInt32: { ++bufPos_; std::int32_t x; Read(&x, 4); return x; }
    case vaInt64: { ++bufPos_; Int64 x; Read(&x, 8); return x; }
    // ReadFloat in turn sends the integer types here. The two split the types between them, so the
    // calls cannot go round in circles.
    case vaExtended: case vaSingle: case vaDouble: case vaDate: case vaCurrency: {
      const Extended f = ReadFloat();
      // The limit lies a little below 2^63 (about 9.223e18), so the cast below cannot overflow.
      // NaN and infinities are caught first, as a cast of them has no defined result.
      if (!std::isfinite(f) || std::fabs(f) > 9.2e18L) ReadError("Integer value out of range");
      // Under the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives
      // 4.
      return static_cast<Int64>(std::nearbyintl(f));
    }
    default: ReadError(String("Invalid property value: an integer expected, found ") + ValueName(v));
  }
}

Integer TReader::ReadInteger() {
  const Int64 v = ReadInt64();
  if (v < INT32_MIN || v > INT32_MAX) ReadError("Integer value out of range");
  return static_cast<Integer>(v);
}

bool TReader::ReadBoolean() {
  const TValueType v = NextValue();
  if (v == vaTrue || v == vaFalse) {
    ++bufPos_;
    return v == vaTrue;
  }
  // Integers count as Booleans too, any value but zero being true.
  if (IsIntegerValue(v)) return ReadInt64() != 0;
  ReadError(String("Invalid property value: a Boolean expected, found ") + ValueName(v));
}

char TReader::ReadChar() {
  const TValueType v = NextValue();
  // A number is cut to its low eight bits with no range check: 321 (0x141) gives 65, the character
  // 'A'.
  if (IsIntegerValue(v)) return static_cast<char>(ReadInt64());
  const String s = ReadString();
  if (s.size() != 1) ReadError("Invalid property value: a character expected");
  return s[0];
}

// The result is 8-bit text whatever the stored form. vaString and vaLString bytes are taken as
// they are, while UTF-8 and wide strings are converted. ReadWideString sends the 8-bit types back
// here, and only vaWString goes from here to it.
String TReader::ReadString() {
  const TValueType v = NextValue();
  switch (v) {
    case vaString: ++bufPos_; return ReadStr();
    case vaLString: case vaUTF8String: {
      ++bufPos_;
      const Integer n = ReadLength();
      String s(static_cast<std::size_t>(n), '\0');
      Read(s.data(), n);
      return v == vaUTF8String ? detail::WideToAnsi(detail::Utf8ToWide(s)) : s;
    }
    case vaWString: return detail::WideToAnsi(ReadWideString());
    default: ReadError(String("Invalid property value: a string expected, found ") + ValueName(v));
  }
}

WideString TReader::ReadWideString() {
  const TValueType v = NextValue();
  if (v != vaWString) {
    if (v == vaUTF8String) {
      ++bufPos_;
      const Integer n = ReadLength();
      String s(static_cast<std::size_t>(n), '\0');
      Read(s.data(), n);
      return detail::Utf8ToWide(s);
    }
    return detail::AnsiToWide(ReadString());
  }
  ++bufPos_;
  const Integer n = ReadLength();
  // For a wide string the length counts 16-bit units, so the byte count is twice as large. This
  // bound keeps that byte count within an Integer.
  if (n > (std::numeric_limits<Integer>::max)() / 2) ReadError("Invalid length " + IntToStr(n));
  // ReadLength compared the number of units with the bytes left, which is not enough here. With 10
  // units and 15 bytes left it lets the length pass, but 20 bytes are needed and this line refuses
  // it before the allocation.
  if (static_cast<Int64>(n) * 2 > streamSize_ - Position()) ReadError("Unexpected end of stream: wide string expected,");
  WideString w(static_cast<std::size_t>(n), u'\0');
  for (Integer i = 0; i < n; ++i) {
    Byte b[2];
    Read(b, 2);
    // Units are stored low byte first and put together by hand, so the result does not depend on
    // the machine's byte order: 0x41 0x04 becomes 0x0441.
    w[static_cast<std::size_t>(i)] = static_cast<char16_t>(b[0] | (b[1] << 8));
  }
  return w;
}

// False, True, nil and Null have type bytes of their own with no text behind them, so the word is
// supplied here. Callers such as ReadProperty's enumeration branch then see one kind of
// identifier.
String TReader::ReadIdent() {
  const TValueType v = NextValue();
  ++bufPos_;
  switch (v) {
    case vaIdent: return ReadStr();
    case vaFalse: return "False";
    case vaTrue: return "True";
    case vaNil: return "nil";
    case vaNull: return "Null";
    // The type byte was stepped over before the switch; going back makes the message point at it.
    default: --bufPos_; ReadError(String("Invalid property value: an identifier expected, found ") + ValueName(v));
  }
}

Extended TReader::ReadFloat() {
  const TValueType v = NextValue();
  switch (v) {
    case vaExtended: {
      ++bufPos_;
      // The stream holds ten bytes but Extended may be larger in memory. The zeroed array gives
      // the padding a defined value, and copying sizeof x bytes relies on Extended keeping its
      // 80-bit form in the first ten.
      Byte bytes[16] = {};
      Read(bytes, 10);
      Extended x;
      std::memcpy(&x, bytes, sizeof x);
      return x;
    }
    case vaSingle: { ++bufPos_; Single x; Read(&x, 4); return x; }
    case vaDouble: case vaDate: { ++bufPos_; Double x; Read(&x, 8); return x; }
    // Currency is stored as a whole number of ten-thousandths: 12345 means 1.2345.
    case vaCurrency: { ++bufPos_; Int64 x; Read(&x, 8); return static_cast<Extended>(x) / 10000; }
    case vaInt8: case vaInt16: case vaInt32: case vaInt64: return static_cast<Extended>(ReadInt64());
    default: ReadError(String("Invalid property value: a number expected, found ") + ValueName(v));
  }
}

Single TReader::ReadSingle() { return static_cast<Single>(ReadFloat()); }
Double TReader::ReadDouble() { return static_cast<Double>(ReadFloat()); }
TDateTime TReader::ReadDate() { return static_cast<TDateTime>(ReadFloat()); }

// A stored currency goes straight to its units, without passing through a float and being scaled
// twice. The other numeric types are converted from ReadFloat.
Currency TReader::ReadCurrency() {
  if (NextValue() == vaCurrency) {
    ++bufPos_;
    Int64 units;
    Read(&units, 8);
    return Currency::FromUnits(units);
  }
  return Currency(ReadFloat());
}

// Takes either the set type or its element enumeration. The stream lists element names up to an
// empty one, and each sets the bit of its ordinal: elements 0 and 2 give 1 + 4 = 5.
Int64 TReader::ReadSet(const TTypeInfo* Type) {
  const TTypeInfo* element = Type->Kind == tkSet ? Type->CompType : Type;
  CheckValue(vaSet);
  std::uint64_t bits = 0;
  for (;;) {
    const String name = ReadStr();
    if (name.empty()) break;
    const Int64 v = GetEnumValue(element, name);
    // A negative result means the name is unknown, and 64 or more would shift past the width of
    // the mask. If the error hook handles it, only that element is left out and the remaining
    // names are still read.
    if (v < 0 || v >= 64) {
      if (!Error("Invalid property element: " + name)) ReadError("Invalid property element: " + name);
      continue;
    }
    bits |= std::uint64_t{1} << v;
  }
  return static_cast<Int64>(bits);
}

std::vector<Byte> TReader::ReadBinary() {
  CheckValue(vaBinary);
  const Integer n = ReadLength();
  std::vector<Byte> bytes(static_cast<std::size_t>(n));
  Read(bytes.data(), n);
  return bytes;
}

Variant TReader::ReadVariant() {
  const TValueType v = NextValue();
  switch (v) {
    case vaNil: ++bufPos_; return Variant();
    // A vaNull met as a value is the Null variant, distinct from the empty variant that vaNil
    // gives. The same byte ends a list, so a loop over EndOfList stops before such a value gets
    // here.
    case vaNull: ++bufPos_; return Variant::NullValue();
    case vaInt8: case vaInt16: case vaInt32: return Variant(ReadInteger());
    case vaInt64: return Variant(ReadInt64());
    case vaExtended: case vaDouble: return Variant(static_cast<Double>(ReadFloat()));
    case vaSingle: return Variant(ReadSingle());
    case vaCurrency: return Variant(ReadCurrency());
    case vaDate: return Variant::FromDate(ReadDate());
    case vaFalse: case vaTrue: return Variant(ReadBoolean());
    case vaString: case vaLString: return Variant(ReadString());
    case vaWString: case vaUTF8String: return Variant(ReadWideString());
    default: ReadError(String("Invalid property value: a variant value expected, found ") + ValueName(v));
  }
}

void TReader::SkipProperty() {
  ReadStr();
  SkipValue();
}

// Passes over one value of any type without building it. Each case must consume exactly the bytes
// the matching Read method would; a difference of one byte would make everything after it
// unreadable. A new value type needs its case here.
void TReader::SkipValue() {
  DepthGuard guard(*this);
  switch (ReadValue()) {
    case vaNull: case vaFalse: case vaTrue: case vaNil: return;
    case vaList:
      while (!EndOfList()) SkipValue();
      ReadListEnd();
      return;
    case vaInt8: SkipBytes(1); return;
    case vaInt16: SkipBytes(2); return;
    case vaInt32: case vaSingle: SkipBytes(4); return;
    case vaInt64: case vaCurrency: case vaDate: case vaDouble: SkipBytes(8); return;
    case vaExtended: SkipBytes(10); return;
    case vaString: case vaIdent: ReadStr(); return;
    case vaLString: case vaBinary: case vaUTF8String: SkipBytes(ReadLength()); return;
    // The length counts 16-bit units, and the product is formed in 64 bits so that it cannot
    // overflow.
    case vaWString: SkipBytes(static_cast<Int64>(ReadLength()) * 2); return;
    case vaSet:
      // The empty name that ends the set is consumed by the last call.
      while (!ReadStr().empty()) {}
      return;
    case vaCollection:
      while (!EndOfList()) {
        // An item may start with an integer before its property list; ReadCollection reads and
        // drops it in the same way.
        if (IsIntegerValue(NextValue())) ReadInt64();
        ReadListBegin();
        while (!EndOfList()) SkipProperty();
        ReadListEnd();
      }
      ReadListEnd();
      return;
  }
}

// The prefix is optional. A byte whose high half is F carries flags in its low half; any other
// byte is the length of the class name and stays unread for ReadStr.
void TReader::ReadPrefix(Byte& Flags, int& ChildPos) {
  Flags = 0;
  ChildPos = 0;
  const Byte b = PeekByte();
  if ((b & 0xF0) != 0xF0) return;
  ++bufPos_;
  Flags = b & 0x0F;
  // Unknown bits are refused because they might announce data this reader does not know how to
  // pass over.
  if (Flags & ~(ffInherited | ffChildPos | ffInline)) ReadError("Invalid stream format: unknown component flags");
  // The child position follows only when its flag is set; otherwise ChildPos stays 0 and callers
  // must go by the flag, not by the number.
  if (Flags & ffChildPos) ChildPos = ReadInteger();
}

void TReader::ReadSignature() {
  char signature[4];
  Read(signature, 4);
  if (std::memcmp(signature, kFilerSignature, 4) != 0) {
    // Goes back to the start of the signature so that the message gives its offset.
    SetPosition(Position() - 4);
    ReadError("Invalid stream format: signature TPF0 expected");
  }
}

// Offers a problem to the OnError hook. True means the hook handled it and the caller goes on,
// leaving out the value or component concerned; false, also when no hook is set, makes the caller
// raise the error.
bool TReader::Error(const String& Message) {
  bool handled = false;
  if (OnError) OnError(*this, Message, handled);
  return handled;
}

// --- Properties ----------------------------------------------------------------------------

void TReader::ReadCollection(TCollection* Collection) {
  // The caller has already taken the vaCollection byte. The stored items replace the present ones,
  // and EndUpdate is called on the error path as well so that the collection is not left in its
  // updating state.
  Collection->BeginUpdate();
  try {
    Collection->Clear();
    while (!EndOfList()) {
      // The number in front of an item is read and dropped; items simply get the order in which
      // they come.
      if (IsIntegerValue(NextValue())) ReadInt64();
      TCollectionItem* item = Collection->Add();
      ReadListBegin();
      while (!EndOfList()) ReadProperty(item);
      ReadListEnd();
    }
    ReadListEnd();
  } catch (...) {
    Collection->EndUpdate();
    throw;
  }
  Collection->EndUpdate();
}

// Reads one property name and its value. The name may be a path: for "Font.Name" the first round
// finds the sub-object behind Font and makes it the target, and the second looks up Name in that
// object's class.
void TReader::ReadProperty(TPersistent* Instance) {
  DepthGuard guard(*this);
  const String path = ReadStr();
  if (path.empty()) ReadError("Invalid stream format: a property name expected");
  TPersistent* target = Instance;
  std::size_t start = 0;
  const TPropInfo* prop = nullptr;
  for (;;) {
    const std::size_t dot = path.find('.', start);
    const String part = path.substr(start, dot == String::npos ? String::npos : dot - start);
    prop = GetPropInfo(target->ClassType(), part);
    if (dot == String::npos) {
      propName_ = part;
      break;
    }
    // The path goes on only through a published class property that currently holds a TPersistent.
    // A null object fails the cast and ends the walk like an unknown name.
    auto* sub = prop && prop->Kind() == tkClass ? dynamic_cast<TPersistent*>(std::get<TObject*>(prop->Get(target)))
                                                : nullptr;
    if (!sub) {
      // Not a published sub-object: the rest of the path may be a defined property.
      prop = nullptr;
      propName_ = path.substr(start);
      break;
    }
    target = sub;
    start = dot + 1;
  }
  if (prop) {
    try {
      ReadPropValue(target, prop);
    } catch (const EStoredValueRefused& e) {
      // ReadPropValue takes a value off the stream before it passes it to a setter. When a refusal
      // is handled, the reader therefore already stands at the next property and nothing needs
      // skipping.
      if (!Error(e.Message())) ReadError(e.Message());
    }
    return;
  }
  propHandled_ = false;
  // The target offers its defined properties by calling DefineProperty or DefineBinaryProperty on
  // this reader. Each offered name is compared with propName_, and a match runs the callback that
  // reads the value.
  CallDefineProperties(target, this);
  if (propHandled_) return;
  const String message = "Property " + path + " does not exist";
  if (!Error(message)) ReadError(message);
  // Reached only when the hook has handled the unknown property; its value must still be consumed
  // to get to the next name.
  SkipValue();
}

void TReader::ReadPropValue(TPersistent* Instance, const TPropInfo* Prop) {
  const TTypeInfo* type = Prop->PropType;
  // Class properties are let through although read-only, because a collection is filled in place
  // through the existing object and needs no setter.
  if (Prop->ReadOnly() && type->Kind != tkClass) {
    const String message = "Property " + Prop->Name + " is read-only";
    if (!Error(message)) ReadError(message);
    SkipValue();
    return;
  }
  switch (type->Kind) {
    case tkInteger: {
      if (NextValue() == vaIdent) {
        const String ident = ReadIdent();
        Int64 v = 0;
        // Not every integer type has a conversion from names, so the pointer is tested first. The
        // identifier is already consumed, and a handled failure leaves the property at its present
        // value.
        if (type->IdentToInt && type->IdentToInt(ident, v)) {
          SetOrdProp(Instance, Prop, v);
        } else if (!Error("Invalid property value: " + ident)) {
          ReadError("Invalid property value " + ident + " for " + Prop->Name);
        }
        return;
      }
      SetOrdProp(Instance, Prop, ReadInt64());
      return;
    }
    // The cast to unsigned char keeps characters above 127 positive: byte 0xE9 is passed as 233
    // and not as -23 where char is signed.
    case tkChar: SetOrdProp(Instance, Prop, static_cast<unsigned char>(ReadChar())); return;
    case tkWChar: {
      if (IsIntegerValue(NextValue())) {
        SetOrdProp(Instance, Prop, ReadInt64());
        return;
      }
      const WideString w = ReadWideString();
      if (w.size() != 1) ReadError("Invalid property value: a character expected");
      SetOrdProp(Instance, Prop, w[0]);
      return;
    }
    case tkEnumeration: {
      const TValueType v = NextValue();
      if (IsIntegerValue(v) || v == vaTrue || v == vaFalse) {
        const Int64 value = v == vaTrue ? 1 : v == vaFalse ? 0 : ReadInt64();
        // True and False were only looked at, so their byte is taken here; for a number ReadInt64
        // has already consumed the whole value.
        if (v == vaTrue || v == vaFalse) ++bufPos_;
        // A number beyond the enumeration's values would make a value the type cannot hold.
        if (value < type->MinValue || value > type->MaxValue) {
          const String message = "Invalid property value " + IntToStr(value) + " for " + Prop->Name;
          if (!Error(message)) ReadError(message);
          return;
        }
        SetOrdProp(Instance, Prop, value);
        return;
      }
      const String ident = ReadIdent();
      const Int64 value = GetEnumValue(type, ident);
      // A negative result from GetEnumValue means the name is unknown.
      if (value < 0) {
        if (!Error("Invalid property value: " + ident)) ReadError("Invalid property value " + ident + " for " + Prop->Name);
        return;
      }
      SetOrdProp(Instance, Prop, value);
      return;
    }
    case tkSet: SetOrdProp(Instance, Prop, ReadSet(type)); return;
    case tkFloat: {
      if (type->FloatType == ftCurr) SetFloatProp(Instance, Prop, ReadCurrency().ToExtended());
      else SetFloatProp(Instance, Prop, ReadFloat());
      return;
    }
    case tkString: case tkLString: SetStrProp(Instance, Prop, ReadString()); return;
    case tkWString: SetWideStrProp(Instance, Prop, ReadWideString()); return;
    case tkInt64: SetOrdProp(Instance, Prop, ReadInt64()); return;
    case tkMethod: ReadMethod(Instance, Prop); return;
    case tkVariant: SetVariantProp(Instance, Prop, ReadVariant()); return;
    case tkClass: {
      const TValueType v = NextValue();
      if (v == vaCollection) {
        ++bufPos_;
        auto* collection = dynamic_cast<TCollection*>(std::get<TObject*>(Prop->Get(Instance)));
        // The cast also gives null when the property holds no object at all, so a missing
        // collection is reported in the same way.
        if (!collection) ReadError("Invalid property value: " + Prop->Name + " is not a collection");
        ReadCollection(collection);
        return;
      }
      if (v == vaNil) {
        ++bufPos_;
        // For a read-only property a stored nil is consumed and otherwise ignored.
        if (!Prop->ReadOnly()) SetObjectProp(Instance, Prop, nullptr);
        return;
      }
      if (v == vaIdent) {
        // The referenced component may not have been read yet, so this only records a fix-up.
        ReadReference(Instance, Prop);
        return;
      }
      ReadError(String("Invalid property value for ") + Prop->Name + ": found " + ValueName(v));
    }
    default: {
      const String message = "Invalid property type: " + type->Name;
      if (!Error(message)) ReadError(message);
      SkipValue();
    }
  }
}

// Only the part before the first dot can have been renamed in this stream. If Button1 became
// Button1_1, "Button1.Label" turns into "Button1_1.Label". Keys are in upper case because names
// compare without regard to case, and the hook sees the result last.
String TReader::ReferenceName(const String& Name) const {
  const std::size_t dot = Name.find('.');
  const String first = Name.substr(0, dot);
  auto found = renamed_.find(UpperCase(first));
  String result = Name;
  if (found != renamed_.end()) result = dot == String::npos ? found->second : found->second + Name.substr(dot);
  if (OnReferenceName) OnReferenceName(const_cast<TReader&>(*this), result);
  return result;
}

void TReader::ReadReference(TPersistent* Instance, const TPropInfo* Prop) {
  const String name = ReadIdent();
  if (Prop->ReadOnly()) {
    const String message = "Property " + Prop->Name + " is read-only";
    if (!Error(message)) ReadError(message);
    // The identifier has been read already, so a handled error needs no SkipValue.
    return;
  }
  detail::TPropFixup fixup;
  // The component under way, or the root when there is none. Forget uses it to drop the fix-up,
  // while Target is the object whose property will be set, possibly a sub-object of that
  // component.
  fixup.Instance = current_ ? current_ : root_;
  fixup.Target = Instance;
  fixup.Prop = Prop;
  fixup.Root = root_;
  // Renames are applied once the whole stream is read: a reference may name a component
  // that comes later and is renamed then.
  fixup.Name = name;
  if (!fixup.Instance) ReadError("Component reference " + name + " outside a component");
  fixups_.push_back(std::move(fixup));
}

void TReader::ReadMethod(TPersistent* Instance, const TPropInfo* Prop) {
  if (NextValue() == vaNil) {
    ++bufPos_;
    SetMethodProp(Instance, Prop, TMethod());
    return;
  }
  const String name = ReadIdent();
  // Methods are looked up in the root, whichever component holds the event; the hook is asked only
  // when the root has none by that name.
  TMethod method = MethodByName(root_, name);
  if (!method.Assigned() && OnFindMethod) OnFindMethod(*this, name, method);
  if (!method.Assigned()) {
    const String message = "Method " + name + " not found";
    if (Error(message)) return;
    throw EMethodNotFound(message + " (at offset " + IntToStr(Position()) + ")");
  }
  // A method without a known signature is refused like one with the wrong signature, since calling
  // it through the event would pass arguments it does not expect.
  if (!method.Code.Signature || *method.Code.Signature != *Prop->PropType->MethodSignature) {
    const String message = "Method " + name + " does not fit the event " + Prop->Name;
    if (Error(message)) return;
    ReadError(message);
  }
  // A method supplied by the hook may lack a name; it gets the one from the stream.
  if (method.Name.empty()) method.Name = name;
  SetMethodProp(Instance, Prop, method);
}

void TReader::DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                             bool HasData) {
  (void)WriteData;
  (void)HasData;
  // Called back from ReadProperty for each property the object defines. An entry without a read
  // callback is passed over, so a property that only has a writer is reported as missing.
  if (propHandled_ || !ReadData || !SameText(Name, propName_)) return;
  propHandled_ = true;
  ReadData(*this);
}

void TReader::DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                                   bool HasData) {
  (void)WriteData;
  (void)HasData;
  if (propHandled_ || !ReadData || !SameText(Name, propName_)) return;
  propHandled_ = true;
  // The whole value is read before the callback runs on its own memory stream. A callback that
  // reads too little, or tries to read too much, therefore cannot move this reader off the next
  // property.
  const std::vector<Byte> bytes = ReadBinary();
  TMemoryStream data;
  if (!bytes.empty()) data.WriteBuffer(bytes.data(), static_cast<Integer>(bytes.size()));
  // Writing left the position at the end; the callback must start at the first byte.
  data.SetPosition(0);
  ReadData(data);
}

// --- Components ----------------------------------------------------------------------------

TClass TReader::FindComponentClass(const String& ClassName) {
  TClass cls = nullptr;
  if (OnFindComponentClass) OnFindComponentClass(*this, ClassName, cls);
  if (!cls) cls = GetClass(ClassName);
  // ReadComponent casts the new instance to TComponent without a check, so a class that is not a
  // component, or cannot be created, is treated as not found.
  if (cls && (!cls->InheritsFrom(TComponent::StaticClass()) || !cls->CanCreate())) cls = nullptr;
  if (cls) return cls;
  const String message = "Class " + ClassName + " not found";
  if (Error(message)) return nullptr;
  throw EClassNotFound(message);
}

// Compares names up the ancestor chain first, which needs no registered class. Only when none fits
// does it resolve the name to a class and test inheritance.
bool TReader::IsOfClass(TComponent* Component, const String& ClassName) {
  for (TClass c = Component->ClassType(); c; c = c->Parent)
    if (SameText(c->Name, ClassName)) return true;
  // A name the registry or the hook maps to one of its classes (a legacy alias).
  TClass cls = nullptr;
  if (OnFindComponentClass) OnFindComponentClass(*this, ClassName, cls);
  if (!cls) cls = GetClass(ClassName);
  return cls && Component->InheritsFrom(cls);
}

// Returns only when the hook has handled the mismatch; otherwise it raises. Code after a call can
// therefore rely on the error having been accepted.
bool TReader::ClassError(const String& Name, const String& ClassName, const String& Expected) {
  const String message = "Class " + ClassName + " of " + Name + " does not fit " + Expected;
  if (Error(message)) return true;
  ReadError(message);
}

// Connects a component to the published field of the same name in its owner's class. It relies on
// owner and name being final, which is why ReadComponent calls it after AssignName.
void TReader::BindPublishedField(TComponent* Component) {
  TComponent* owner = Component->Owner();
  if (!owner || Component->Name().empty()) return;
  const TPublishedField* field = FindPublishedField(owner->ClassType(), Component->Name());
  if (!field) return;
  // A handled mismatch leaves the field as it was: a field never holds another class.
  if (!field->Accepts(Component)) {
    ClassError(Component->Name(), Component->ClassName(), field->FieldClass->Name);
    return;
  }
  field->Set(owner, Component);
}

// Consumes a component in the layout ReadData reads: properties up to an end mark, then child
// components up to another. SkipHeader is false when the caller has already read the prefix, class
// name and name.
void TReader::SkipComponent(bool SkipHeader) {
  DepthGuard guard(*this);
  if (SkipHeader) {
    Byte flags;
    int pos;
    ReadPrefix(flags, pos);
    ReadStr();
    ReadStr();
  }
  while (!EndOfList()) SkipProperty();
  ReadListEnd();
  while (!EndOfList()) SkipComponent(true);
  ReadListEnd();
}

void TReader::AssignName(TComponent* Component, const String& Name) {
  String name = Name;
  if (OnSetName) OnSetName(*this, Component, name);
  // An empty name is allowed; such a component has no published field and cannot be the target of
  // a reference by name.
  if (!name.empty() && !IsValidIdent(name)) ReadError("'" + name + "' is not a valid component name");
  // References in the stream follow a name the hook changed.
  if (!Name.empty() && name != Name) renamed_[UpperCase(Name)] = name;
  if (TComponent* owner = Component->Owner(); owner && !name.empty()) {
    TComponent* existing = owner->FindComponent(name);
    if (existing && existing != Component) {
      const String base = name;
      int n = 1;
      // Tries suffixes until one is free: if Button1 is taken the name becomes Button1_1, and if
      // that is taken too, Button1_2.
      do name = base + "_" + IntToStr(n++);
      while (owner->FindComponent(name));
      // References to the stored name must now lead to the component just read, not to the one
      // that already had the name.
      renamed_[UpperCase(Name)] = name;
    }
  }
  Component->SetName(name);
}

// Reads one component with its header. A given Component is filled as it is; otherwise an
// inherited one is looked up and any other is created. Null means that a problem was handled and
// the whole component, children included, was passed over.
TComponent* TReader::ReadComponent(TComponent* Component) {
  DepthGuard guard(*this);
  Byte flags;
  int position;
  ReadPrefix(flags, position);
  const String className = ReadStr();
  const String name = ReadStr();
  if (className.empty()) ReadError("Invalid stream format: a class name expected");
  TComponent* result = Component;
  if (!result) {
    if (flags & ffInherited) {
      // Inside an inline component its own components are found through it.
      TComponent* lookup = lookupRoot_ && lookupRoot_ != root_ ? lookupRoot_ : owner_;
      result = lookup ? lookup->FindComponent(name) : nullptr;
      if (!result) {
        const String message = "Ancestor for '" + name + "' not found";
        if (!Error(message)) ReadError(message);
        // The header is already consumed, so only the properties and children remain to be passed
        // over.
        SkipComponent(false);
        return nullptr;
      }
      // The stream describes the component as its class or an ancestor's; any other class's
      // properties would be read into the wrong object.
      if (!IsOfClass(result, className)) {
        ClassError(name, className, result->ClassName());
        SkipComponent(false);
        return nullptr;
      }
    } else {
      TClass cls = FindComponentClass(className);
      if (!cls) {
        SkipComponent(false);
        return nullptr;
      }
      result = static_cast<TComponent*>(cls->NewInstance(owner_));
      // Recorded before naming, parenting or reading can fail, so that Cleanup finds the new
      // component and frees it.
      created_.push_back(result);
      // The set keeps each component in loaded_ once, so a component met twice gets a single
      // Loaded call.
      if (loadedSet_.insert(result).second) loaded_.push_back(result);
      result->SetComponentState(csLoading, true);
      if (flags & ffInline) result->SetInline(true);
      AssignName(result, name);
      if (parent_ && parent_ != result) result->SetParentComponent(parent_);
      // An inline component starts as its own stored layout builds it; what this stream
      // holds for it is what differs.
      if (flags & ffInline)
        if (auto* inlineComponent = dynamic_cast<IInlineComponent*>(result)) inlineComponent->InitInline();
    }
  }
  result->SetComponentState(csLoading, true);
  result->SetComponentState(csReading, true);
  // For a component created above this changes nothing; it adds those that existed before, found
  // as inherited or passed in.
  if (loadedSet_.insert(result).second) loaded_.push_back(result);
  BindPublishedField(result);
  TComponent* savedCurrent = current_;
  TComponent* savedLookupRoot = lookupRoot_;
  current_ = result;
  // Inherited components nested in an inline one are looked up through it; the previous lookup
  // root comes back once this component is done.
  if (result->ComponentState().Contains(csInline)) lookupRoot_ = result;
  result->ReadState(this);
  current_ = savedCurrent;
  lookupRoot_ = savedLookupRoot;
  result->SetComponentState(csReading, false);
  // The position is applied after the component has been read, and only if the prefix carried one,
  // because 0 is a valid position too.
  if ((flags & ffChildPos) && parent_) parent_->SetChildOrder(result, position);
  return result;
}

// Reads the body of a component: all its properties, then its children, each of which comes back
// through ReadComponent.
void TReader::ReadData(TComponent* Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  TComponent* savedOwner = owner_;
  TComponent* savedParent = parent_;
  parent_ = Instance->GetChildParent();
  // Children belong to the owner the component names for them, or else to the root. The previous
  // owner and parent are restored on both ways out, because siblings read next depend on them.
  if (TComponent* childOwner = Instance->GetChildOwner()) owner_ = childOwner;
  else if (root_) owner_ = root_;
  try {
    while (!EndOfList()) ReadComponent(nullptr);
    ReadListEnd();
  } catch (...) {
    owner_ = savedOwner;
    parent_ = savedParent;
    throw;
  }
  owner_ = savedOwner;
  parent_ = savedParent;
}

void TReader::FixupReferences() {
  for (detail::TPropFixup& f : fixups_) {
    // By now every component has its final name, so references to components that came later in
    // the stream are renamed correctly too.
    f.Name = ReferenceName(f.Name);
    // A name not found under the root is handed to the global fix-ups, which GlobalFixupReferences
    // goes through after this method.
    if (TComponent* target = detail::FindNestedComponent(f.Root, f.Name)) SetObjectProp(f.Target, f.Prop, target);
    else detail::AddGlobalFixup(std::move(f));
  }
  fixups_.clear();
}

// Undoes a failed read: components that existed before only lose their reading and loading states,
// without a Loaded call, and those created by the read are deleted.
void TReader::Cleanup() {
  fixups_.clear();
  // States first: components found in a created one (an inline frame's own) go with it.
  const std::unordered_set<TComponent*> created(created_.begin(), created_.end());
  for (TComponent* c : loaded_) {
    if (created.count(c)) continue;
    c->SetComponentState(csReading, false);
    c->SetComponentState(csLoading, false);
  }
  loaded_.clear();
  // Free what this read created, newest first; each leaves its owner as it goes, and one that
  // frees others this read created takes them off the list (Forget).
  while (!created_.empty()) {
    TComponent* c = created_.back();
    // Taken off the list and the set before the delete, so that a Forget for this component during
    // its own destruction returns at the first look-up.
    created_.pop_back();
    loadedSet_.erase(c);
    delete c;
  }
  loadedSet_.clear();
}

// What was read is kept: every component read is told it is loaded, in reading order, also
// when an earlier one's Loaded raised (the first error goes on afterwards), so none is left
// loading. One freed by another's Loaded is not told.
void TReader::EndLoading() {
  // From here on the read counts as done and nothing it created will be freed by this reader.
  created_.clear();
  // Working on a local list lets a Loaded use this reader again. With loadedSet_ empty Forget does
  // nothing, so a component freed meanwhile is nulled through the pending list instead.
  std::vector<TComponent*> loaded = std::move(loaded_);
  loaded_.clear();
  loadedSet_.clear();
  std::exception_ptr firstError;
  {
    PendingLoadedScope pending(loaded);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
      if (!loaded[i]) continue;
      try {
        loaded[i]->Loaded();
      } catch (...) {
        if (!firstError) firstError = std::current_exception();
      }
    }
  }
  // Clears the state for those whose Loaded raised as well; entries nulled above belong to freed
  // components.
  for (TComponent* c : loaded)
    if (c) c->SetComponentState(csLoading, false);
  if (firstError) std::rethrow_exception(firstError);
}

// Reads components, each with its own signature, until the end mark. Proc gets a component before
// its references are set and before Loaded. If a later one fails, all that this call created is
// deleted, including components Proc has already seen.
void TReader::ReadComponents(TComponent* aOwner, TComponent* aParent, const std::function<void(TComponent*)>& Proc) {
  TNameSpaceWriteGuard nameSpace;
  // A root set by an earlier read is kept; otherwise the owner serves as root for methods and
  // references.
  if (!root_) root_ = lookupRoot_ = aOwner;
  try {
    owner_ = aOwner;
    parent_ = aParent;
    while (!EndOfList()) {
      ReadSignature();
      TComponent* component = ReadComponent(nullptr);
      if (component && Proc) Proc(component);
    }
    ReadListEnd();
    // References are resolved before EndLoading, so a Loaded can already use the components its
    // own properties point to.
    FixupReferences();
    detail::GlobalFixupReferences();
  } catch (...) {
    Cleanup();
    throw;
  }
  EndLoading();
}

TComponent* TReader::ReadRootComponent(TComponent* Root) {
  TNameSpaceWriteGuard nameSpace;
  // Holds a root created here until the read has succeeded, so an error, even one raised by a
  // Loaded, deletes it. It is not in created_, and Cleanup therefore frees the components below it
  // first. A root passed in stays with the caller.
  std::unique_ptr<TComponent> createdRoot;
  try {
    ReadSignature();
    Byte flags;
    int position;
    ReadPrefix(flags, position);
    const String className = ReadStr();
    const String name = ReadStr();
    if (!Root) {
      TClass cls = FindComponentClass(className);
      // Null means that the hook accepted the missing class, but a root cannot be passed over like
      // a child, so the error is raised all the same.
      if (!cls) throw EClassNotFound("Class " + className + " not found");
      createdRoot.reset(static_cast<TComponent*>(cls->NewInstance(nullptr)));
      Root = createdRoot.get();
      Root->SetComponentState(csLoading, true);
      if (!name.empty() && !IsValidIdent(name)) ReadError("'" + name + "' is not a valid component name");
      Root->SetName(name);
    } else if (Root->Name().empty() && !name.empty() && IsValidIdent(name)) {
      // A root passed in keeps a name it already has; the stored name is used only if it is empty,
      // and an invalid stored name is ignored here.
      Root->SetName(name);
    }
    root_ = Root;
    lookupRoot_ = Root;
    owner_ = Root;
    parent_ = nullptr;
    Root->SetComponentState(csLoading, true);
    Root->SetComponentState(csReading, true);
    // The root goes to the front of the list, so its Loaded runs before those of its children.
    if (loadedSet_.insert(Root).second) loaded_.insert(loaded_.begin(), Root);
    current_ = Root;
    Root->ReadState(this);
    current_ = nullptr;
    Root->SetComponentState(csReading, false);
    FixupReferences();
    detail::GlobalFixupReferences();
  } catch (...) {
    Cleanup();
    throw;
  }
  EndLoading();
  // Ownership of a created root passes to the caller only here, after every Loaded has returned
  // without an error.
  return createdRoot ? createdRoot.release() : Root;
}
