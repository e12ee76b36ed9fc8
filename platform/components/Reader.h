// TReader: reads the binary form of a component stream into components: creates them by
// registered class name, stores each in its owner's published field of its name, sets their
// properties while they are in the reading state, binds event handlers to the root's
// published methods by name, resolves references by name once the whole stream is read,
// then calls Loaded on each. A stream that fails to read
// leaves nothing behind that the read created.
#pragma once

#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/components/Filer.h"
#include "platform/components/Fixups.h"
#include "platform/components/TypInfo.h"
#include "platform/runtime/Exceptions.h"

class TCollection;

namespace detail {
// A component freed while a reader holds it (a stored object that replaces its sibling frees
// the one before; a report taking its layout from its template frees the bands it was read
// with) leaves every list of the readers on this thread: it is neither told it is loaded nor
// freed again when a read is undone. Called by the component's destructor.
void ForgetLoadingComponent(TComponent* Component);
}  // namespace detail

// Raised by a property setter for a stored value its object cannot take. While a stream is read
// it is a reading error like an unknown property: the OnError handler may ignore it, and the
// property keeps its value; anywhere else it is an EInvalidOperation.
KOVAR_DECLARE_EXCEPTION(EStoredValueRefused, EInvalidOperation);

class TReader : public TFiler {
  KOVAR_CLASS(TReader, TFiler)

  explicit TReader(TStream& Stream);
  // Leaves the stream positioned after what was read.
  ~TReader() override;

  // Reads the signature and one root component with its children. Root null: the root is
  // created from its class name and returned (the caller owns it). Holds the global name
  // space for writing while it reads.
  TComponent* ReadRootComponent(TComponent* Root);
  // Reads (signature, component) pairs owned by aOwner until the end-of-list marker, calls
  // Proc with each top-level component, then resolves the references (relative to Root(),
  // see SetRoot) and calls Loaded. Holds the global name space for writing while it reads;
  // on failure nothing the read created is left.
  void ReadComponents(TComponent* aOwner, TComponent* aParent, const std::function<void(TComponent*)>& Proc);
  // Reads one component (and its children); null creates it with Owner() as owner.
  TComponent* ReadComponent(TComponent* Component);
  // Properties and children of an instance (TComponent::ReadState calls it).
  void ReadData(TComponent* Instance);
  void ReadSignature();
  void ReadPrefix(Byte& Flags, int& ChildPos);
  void ReadProperty(TPersistent* Instance);

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  // Values. Each raises EReadError, naming the offset, when the next value is of another kind.
  TValueType ReadValue();
  TValueType NextValue();
  void CheckValue(TValueType Value);
  bool EndOfList();
  void ReadListBegin() { CheckValue(vaList); }
  void ReadListEnd() { CheckValue(vaNull); }
  // Any integer; a float is rounded (stored layouts may hold integers as floats).
  Int64 ReadInt64();
  Integer ReadInteger();
  bool ReadBoolean();
  char ReadChar();
  String ReadString();
  WideString ReadWideString();
  // An identifier; also False, True, nil and Null written as their own tags.
  String ReadIdent();
  Extended ReadFloat();
  Single ReadSingle();
  Double ReadDouble();
  Currency ReadCurrency();
  TDateTime ReadDate();
  Int64 ReadSet(const TTypeInfo* Type);
  // The bytes of a binary value.
  std::vector<Byte> ReadBinary();
  void ReadCollection(TCollection* Collection);
  // Any scalar value as a variant (nil: Empty, Null: Null).
  Variant ReadVariant();
  // Passes over one value of any kind.
  void SkipValue();
  // A short string without tag.
  String ReadStr();
  void Read(void* Buffer, Integer Count);

  Int64 Position() const { return bufStart_ + static_cast<Int64>(bufPos_); }
  // For look-ahead: remember Position(), read on, then come back.
  void SetPosition(Int64 Value);

  TComponent* Owner() const { return owner_; }
  void SetOwner(TComponent* Value) { owner_ = Value; }
  TComponent* Parent() const { return parent_; }
  void SetParent(TComponent* Value) { parent_ = Value; }

  // Reports a problem (unknown property, class or method); true when a hook handled it,
  // in which case the reader passes over what it could not use.
  bool Error(const String& Message);

  std::function<void(TReader& Reader, const String& Message, bool& Handled)> OnError;
  std::function<void(TReader& Reader, const String& MethodName, TMethod& Method)> OnFindMethod;
  std::function<void(TReader& Reader, TComponent* Component, String& Name)> OnSetName;
  std::function<void(TReader& Reader, const String& ClassName, TClass& ComponentClass)> OnFindComponentClass;
  // Called with each component reference's name (after the reader's own renaming) before
  // it is looked up; may change it.
  std::function<void(TReader& Reader, String& Name)> OnReferenceName;

  [[noreturn]] void ReadError(const String& What) const;

 private:
  void Ensure(std::size_t count);
  TValueType PeekByte();
  void SkipBytes(Int64 count);
  Integer ReadLength();
  void ReadPropValue(TPersistent* Instance, const TPropInfo* Prop);
  void ReadReference(TPersistent* Instance, const TPropInfo* Prop);
  void ReadMethod(TPersistent* Instance, const TPropInfo* Prop);
  TClass FindComponentClass(const String& ClassName);
  // Whether the component is of the class named or descends from it.
  bool IsOfClass(TComponent* Component, const String& ClassName);
  // "Class %s of %s does not fit %s": true when the error hook handled it, otherwise raises.
  bool ClassError(const String& Name, const String& ClassName, const String& Expected);
  // Stores the component in its owner's published field of its name, if there is one.
  void BindPublishedField(TComponent* Component);
  void SkipComponent(bool SkipHeader);
  void SkipProperty();
  void AssignName(TComponent* Component, const String& Name);
  void FixupReferences();
  void Cleanup();
  void EndLoading();
  String ReferenceName(const String& Name) const;

  struct DepthGuard;
  friend void detail::ForgetLoadingComponent(TComponent* Component);
  // Drops the component from what this reader would still touch.
  void Forget(TComponent* Component);

  TStream& stream_;
  std::vector<Byte> buffer_;
  Int64 bufStart_ = 0;
  std::size_t bufPos_ = 0;
  Int64 streamSize_ = -1;
  int depth_ = 0;

  TComponent* owner_ = nullptr;
  TComponent* parent_ = nullptr;
  String propName_;
  bool propHandled_ = false;
  TComponent* current_ = nullptr;  // the component whose properties are being read
  std::vector<TComponent*> loaded_;  // in reading order, for Loaded
  std::unordered_set<TComponent*> loadedSet_;
  std::vector<TComponent*> created_;
  std::vector<detail::TPropFixup> fixups_;
  std::unordered_map<String, String> renamed_;  // upper-case stream name -> name given
};
