// The values through which a script touches objects: an object reference (TraObjectValue), a
// class name used as a class reference, a cast or an "as" target (TraClassValue), and a member
// reached with "." or "[" (TraPropertyValue). Members of real objects are read and written
// through TraClassManager. An integer is never taken for an object, and no object converts to
// a number: a script cannot forge a reference. A held object that goes away (a component
// freed by its owner, an object a script freed) reads as no object from then on.
#pragma once

#include <memory>

#include "report/script/Values.h"

class TComponent;
class TraFreeWatch;

// Expressions, members, casts and calls compiled inside one another deeper than this are
// refused (code 13): each level may hold an expression of many nodes, and the tree is compiled,
// run and freed by recursion.
constexpr int raMaxValueNesting = 64;

// Counts the nesting on this thread while a compile step runs.
class TraNestingScope {
 public:
  TraNestingScope() { ++depth_; }
  ~TraNestingScope() { --depth_; }
  TraNestingScope(const TraNestingScope&) = delete;
  TraNestingScope& operator=(const TraNestingScope&) = delete;
  // True (and a syntax error on the token) when this step is nested too deeply.
  bool Refused(TraProgram* aProgram, TraToken* aToken) const;

 private:
  static inline thread_local int depth_ = 0;
};

// Child roles of the object values.
constexpr Integer raMemberChild = 8;
constexpr Integer raCastArgumentChild = 9;

// An object reference that clears itself when the object goes: a component through its free
// notification, an object made by a script when the script frees it.
class TraHeldObject {
 public:
  TraHeldObject();
  ~TraHeldObject();
  TraHeldObject(const TraHeldObject&) = delete;
  TraHeldObject& operator=(const TraHeldObject&) = delete;

  TObject* Get() const;
  void Set(TObject* aObject);

 private:
  friend class TraFreeWatch;
  TObject* object_ = nullptr;
  // The serial under which a script made the object, 0 for any other object.
  std::uint64_t serial_ = 0;
  std::unique_ptr<TraFreeWatch> watch_;
};

class TraObjectResolver : public TraValue {
  KOVAR_CLASS(TraObjectResolver, TraValue)

  TraObjectResolver() = default;
  ~TraObjectResolver() override;

  const String& ObjectName() const { return objectName_; }
  void SetObjectName(const String& value) { objectName_ = value; }

  virtual TObject* GetObject() { return nullptr; }
  virtual void SetObject(TObject* aObject) { (void)aObject; }
  // The object on which this member is resolved: the object of the value it continues.
  TObject* GetParentObject();
  // The object a value stands for; false (and no object) for a value that stands for none,
  // an integer included.
  bool ValueToObject(TraValue* aValue, TObject*& aObject);
  static bool ValueToClass(TraValue* aValue, TClass& aClass);
  // The object the resolver's ObjectName names now, or null.
  TObject* ResolveByName();

  // Stands for a variable holding an object or a class value: reads and writes go to it.
  void LinkVariable(TraVariableValue* aVariable);
  TraVariableValue* LinkedVariable() const { return variable_; }

  bool IsSimpleValue() override { return false; }
  void Notify(TraCommunicator* aSource, Byte aOperation) override;
  // Identity with "=" and "<>", the class test with "is"; a new boolean, or null when a side
  // gives no object (or no class for "is").
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;

 protected:
  bool NamesAnObject() const;

 private:
  String objectName_;
  TraVariableValue* variable_ = nullptr;
};

class TraObjectValue : public TraObjectResolver {
  KOVAR_CLASS(TraObjectValue, TraObjectResolver)

  explicit TraObjectValue(TObject* aObject = nullptr);
  static void Publish(TPublisher<TraObjectValue>& p);

  // Null for the name "nil" in any letter case; the named object for another name; else the
  // held object.
  TObject* GetObject() override;
  void SetObject(TObject* aObject) override;

  String GetDisplayText() override;
  void CopyFrom(TraValue* aValue) override;
  TraDataType GetDataType() override { return daObject; }
  void ClearValues() override;
  bool Assign(TraValue* aValue) override;

 private:
  TraHeldObject object_;
};

class TraPropertyValue;

class TraClassValue : public TraObjectResolver {
  KOVAR_CLASS(TraClassValue, TraObjectResolver)

  explicit TraClassValue(TClass aClass = nullptr);
  ~TraClassValue() override;
  static void Publish(TPublisher<TraClassValue>& p);

  TClass Class() const { return class_; }
  void SetClass(TClass aClass) { class_ = aClass; }
  TraDataType SimpleTypeCast() const { return simpleTypeCast_; }
  void SetSimpleTypeCast(TraDataType value) { simpleTypeCast_ = value; }
  TraValue* Member() const { return member_; }
  TraValue* CastArgument() const { return castArgument_; }
  // Holds a named object (a report object found by name).
  void HoldObject(TObject* aObject) { held_.Set(aObject); }

  // The cast result while there is a cast; the linked variable's object; the named object;
  // else the object stored in the result value.
  TObject* GetObject() override;
  // Into the linked variable, else into the result value.
  void SetObject(TObject* aObject) override;

  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  TraValue* Evaluate() override;
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  bool Assign(TraValue* aValue) override;
  String GetDisplayText() override;
  void CopyFrom(TraValue* aValue) override;
  TraDataType GetDataType() override;
  void* GetValuePointer() override;
  void ClearValues() override;

  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;
  void Notify(TraCommunicator* aSource, Byte aOperation) override;

 private:
  // Computes the cast into the result value; false while it is already being computed.
  bool ComputeCast();
  bool CompileCastArgument(TraProgram* aProgram, TraToken* aToken, bool afterAs);
  TraObjectValue* Result() const;
  void DropCastArgument();

  TClass class_ = nullptr;
  bool typeCastOpen_ = false;
  bool sawCastParen_ = false;
  TraValue* member_ = nullptr;
  TraDataType simpleTypeCast_ = daUnknown;
  TraValue* castArgument_ = nullptr;
  bool ownsCastArgument_ = false;
  bool evaluating_ = false;
  TraHeldObject held_;
};

class TraPropertyValue : public TraObjectResolver {
  KOVAR_CLASS(TraPropertyValue, TraObjectResolver)

  explicit TraPropertyValue(const String& aName = String());
  ~TraPropertyValue() override;
  static void Publish(TPublisher<TraPropertyValue>& p);

  // Empty for the class's default indexed property.
  const String& PropertyName() const { return propertyName_; }
  void SetPropertyName(const String& value) { propertyName_ = value; }
  TraValue* Member() const { return member_; }

  // The member's object (a class-typed member).
  TObject* GetObject() override;
  // From the "." or "[" that introduced the member. A member that is a call takes this
  // value's place in the tree; the property value is then freed by whoever compiled it
  // (Replaced answers it).
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  bool Replaced() const { return replaced_; }
  TraValue* Evaluate() override;
  bool Assign(TraValue* aValue) override;
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
  String GetDisplayText() override { return propertyName_; }
  TraDataType GetDataType() override { return member_ ? member_->GetDataType() : daUnknown; }
  void ClearValues() override;

  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

 private:
  // Loads the member from the parent object; false without one.
  bool Load(TObject*& aObject);

  String propertyName_;
  TraValue* member_ = nullptr;
  bool replaced_ = false;
};

// The class a value's members are asked of: a class value's class, a call's result class.
TClass raMemberClassOf(TraValue* aValue);
// A value that stands for an object variable is replaced by a class or object value linked to
// it; null for any other value.
TraObjectResolver* raLinkedObjectValue(TraValue* aValue);
// Compiles the continuation of a value found for a name (members, casts, call arguments);
// nothing for plain values. The terminators given are added for the compile only.
void raCompileContinuation(TraValue* aValue, TraProgram* aProgram, TraToken* aToken, const TraTokenSet& aTerminators);
