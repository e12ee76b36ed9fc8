// TWriter: writes components to the binary form of a component stream: published
// properties that are stored and differ from their default (or from the ancestor's value),
// defined properties, then the children the component lists through GetChildren.
#pragma once

#include <vector>

#include "platform/components/Filer.h"
#include "platform/components/TypInfo.h"

class TCollection;

class TWriter : public TFiler {
  KOVAR_CLASS(TWriter, TFiler)

  explicit TWriter(TStream& Stream);
  // Flushes what is buffered, and leaves the stream positioned after it.
  ~TWriter() override;

  // The signature, then Root as one component with its children.
  void WriteRootComponent(TComponent* Root);
  // As WriteRootComponent, writing only what differs from Ancestor (an instance of the
  // form Root was inherited from), or everything when Ancestor is null.
  void WriteDescendent(TComponent* Root, TComponent* Ancestor);
  void WriteSignature();
  void WriteComponent(TComponent* Component);
  void WriteData(TComponent* Instance);
  void WriteProperties(TPersistent* Instance);

  void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                      bool HasData) override;
  void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData, const TStreamProc& WriteData,
                            bool HasData) override;

  // Values, each with its tag; integers take their smallest form.
  void WriteValue(TValueType Value);
  void WriteListBegin() { WriteValue(vaList); }
  void WriteListEnd() { WriteValue(vaNull); }
  void WriteInteger(Int64 Value);
  void WriteBoolean(bool Value) { WriteValue(Value ? vaTrue : vaFalse); }
  void WriteChar(char Value) { WriteString(String(1, Value)); }
  void WriteString(const String& Value);
  void WriteWideString(const WideString& Value);
  void WriteUTF8String(const String& Utf8);
  void WriteIdent(const String& Ident);
  void WriteFloat(Extended Value);
  void WriteSingle(Single Value);
  void WriteDouble(Double Value);
  void WriteCurrency(Currency Value);
  void WriteDate(TDateTime Value);
  void WriteSet(const TTypeInfo* Type, Int64 Value);
  void WriteBinary(const void* Data, Integer Count);
  void WriteCollection(TCollection* Value);
  // By the variant's type: nil for Empty, Null, integers, floats, strings, Booleans.
  void WriteVariant(const Variant& Value);
  // A short string without tag (class and component names, property names).
  void WriteStr(const String& Value);
  void WritePrefix(Byte Flags, int ChildPos);

  void Write(const void* Buffer, Integer Count);
  Int64 Position() const { return streamPos_ + static_cast<Int64>(buffer_.size()); }
  void FlushBuffer();

  // The text a component reference is written as, relative to the lookup root.
  static String ComponentReference(TComponent* Component, TComponent* LookupRoot);

 private:
  void WriteProperty(TPersistent* Instance, const TPropInfo* Prop);
  void WritePropName(const String& Name);
  void WriteOrdinal(const TTypeInfo* Type, Int64 Value);
  void WriteFloatValue(const TTypeInfo* Type, const TPropValue& Value);
  bool CollectionsEqual(TCollection* A, TCollection* B);

  TStream& stream_;
  Int64 streamPos_;
  std::vector<Byte> buffer_;
  TComponent* rootAncestor_ = nullptr;
  String propPath_;
  std::vector<TComponent*> ancestorList_;
  bool haveAncestorList_ = false;
  int childPos_ = 0;
};
