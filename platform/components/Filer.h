// TFiler: what the component stream reader and writer share: the tagged value kinds of
// the binary form, the root and ancestor being streamed, and DefineProperties, through
// which an object streams data that is not a published property.
#pragma once

#include <functional>

#include "platform/runtime/ObjectBase.h"
#include "platform/runtime/Streams.h"

class TComponent;
class TReader;
class TWriter;

// The tag byte in front of every value of the binary form.
enum TValueType : Byte {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
  vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
  vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
  vaUTF8String = 20, vaDouble = 21
};
constexpr Byte kLastValueType = vaDouble;

// The prefix byte 0xF0 | flags in front of a component.
enum TFilerFlag : Byte { ffInherited = 1, ffChildPos = 2, ffInline = 4 };
// A component's record starts with its class name's length byte, or with a flags byte whose high
// four bits are all set: a class name of 240 characters or more cannot be told from flags.
constexpr std::size_t kLongestClassName = 0xEF;

// The binary form's signature.
constexpr char kFilerSignature[4] = {'T', 'P', 'F', '0'};

using TReaderProc = std::function<void(TReader& Reader)>;
using TWriterProc = std::function<void(TWriter& Writer)>;
using TStreamProc = std::function<void(TStream& Stream)>;

class TFiler : public TObject {
  KOVAR_CLASS(TFiler, TObject)

  TComponent* Root() const { return root_; }
  TComponent* LookupRoot() const { return lookupRoot_; }
  // For writing or reading components that are not the root itself (a layout held by a
  // form): references are taken relative to Root.
  void SetRoot(TComponent* value) { root_ = lookupRoot_ = value; }
  // The object being compared against while writing (an inherited form's ancestor), or null.
  TPersistent* Ancestor() const { return ancestor_; }
  void SetAncestor(TPersistent* value) { ancestor_ = value; }
  bool IgnoreChildren() const { return ignoreChildren_; }
  void SetIgnoreChildren(bool value) { ignoreChildren_ = value; }

  // Streams extra data under Name: the writer calls WriteData when HasData; the reader
  // calls ReadData when it meets the name.
  virtual void DefineProperty(const String& Name, const TReaderProc& ReadData, const TWriterProc& WriteData,
                              bool HasData) = 0;
  // The same for a block of bytes (a binary value).
  virtual void DefineBinaryProperty(const String& Name, const TStreamProc& ReadData,
                                    const TStreamProc& WriteData, bool HasData) = 0;

 protected:
  TComponent* root_ = nullptr;
  TComponent* lookupRoot_ = nullptr;
  TPersistent* ancestor_ = nullptr;
  bool ignoreChildren_ = false;
};

// A component that a stream may hold inline (a frame placed on a form). The reader builds
// it from its own stored layout before applying what the stream holds for it; the writer
// compares it with one freshly built that way, so that only the differences are written.
class IInlineComponent {
 public:
  // Reads the component's own stored layout (and its ancestors') into it.
  virtual void InitInline() = 0;

 protected:
  ~IInlineComponent() = default;
};

// DefineProperties for classes that live below the object model and cannot know the
// filer (TStrings streams as "Strings"); called for every instance of the class or a
// descendant, before the instance's own DefineProperties.
using TDefinePropertiesHandler = void (*)(TPersistent* Instance, TFiler* Filer);
void RegisterDefinePropertiesHandler(TClass cls, TDefinePropertiesHandler handler);
void UnregisterDefinePropertiesHandler(TClass cls, TDefinePropertiesHandler handler);
void CallDefineProperties(TPersistent* Instance, TFiler* Filer);
