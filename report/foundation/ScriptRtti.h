// Scripting descriptions of classes: for each scriptable class a description tells scripts,
// the code toolbox and the event channel which members exist, of which types, with which
// parameters, and reads, writes and calls them by name. Descriptions hold no state: each
// class has one shared instance, and a description "class" is a pointer to it. A registry
// maps a class to the description of its nearest described ancestor.
#pragma once

#include <memory>

#include "platform/components/Component.h"
#include "report/foundation/ScriptParams.h"

struct TraPropRec {
  String Name;
  // daClass: the property's class; a method's class-typed result; a constructor's class.
  TClass ClassType = nullptr;
  String EnumTypeName;
  TraDataType DataType = daUnknown;
  bool IsPublished = false;
  bool ReadOnly = false;
  bool IsConstructor = false;
  bool IsArray = false;
  // The communicator event id of an event; -1 for everything else.
  Integer EventID = -1;
  std::unique_ptr<TraParamList> Params;
};

class TraRTTI;
// A description class: its shared instance.
using TraRTTIClass = const TraRTTI*;

// The shared instance of a description class.
template <class T>
TraRTTIClass raRTTIClassOf() {
  static const T instance;
  return &instance;
}

class TraRTTI : public TPersistent {
  KOVAR_CLASS(TraRTTI, TPersistent)

  TraRTTI() = default;

  virtual void GetPropList(TClass aClass, TraPropList* list) const;
  virtual void GetEventList(TClass aClass, TraPropList* list) const;
  // The described class.
  virtual TClass RefClass() const { return TObject::StaticClass(); }
  // False when the name is not a member this description knows.
  virtual bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const;
  // Runs a method; get is True when the script reads a value through the call.
  virtual bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const;
  // A new parameter list for a method, function, constructor, indexed property or event.
  virtual std::unique_ptr<TraParamList> GetParams(const String& name) const;
  // Value buffers take the form ScriptParams.h gives per data type.
  virtual bool GetPropValue(TObject* object, const String& name, void* value) const;
  virtual void GetPropText(TObject* object, const String& name, String& text) const;
  virtual bool SetPropValue(TObject* object, const String& name, const void* value) const;

  // Record builders for descendants.
  static void PropToRec(const String& name, TraDataType dataType, bool readOnly, TraPropRec& rec);
  static void ClassPropToRec(const String& name, TClass aClass, bool readOnly, TraPropRec& rec);
  static void EnumPropToRec(const String& name, const String& enumTypeName, bool readOnly, TraPropRec& rec);
  void MethodToRec(const String& name, bool withParams, TraPropRec& rec) const;
  void FunctionToRec(const String& name, TraPropRec& rec) const;
  void ClassFunctionToRec(const String& name, TClass aClass, TraPropRec& rec) const;
  void EventToRec(const String& name, Integer eventId, bool withParams, TraPropRec& rec) const;

  static void RegisterRTTI(TraRTTIClass rtti);
  static void UnRegisterRTTI(TraRTTIClass rtti);

  // The description's own class (for inheritance tests between descriptions).
  TClass DescriptionClass() const { return ClassType(); }
};

// Describes TObject: ClassName, Create and Free.
class TraTObjectRTTI : public TraRTTI {
  KOVAR_CLASS(TraTObjectRTTI, TraRTTI)

  TraTObjectRTTI() = default;

  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
};

// Describes TPersistent: Assign.
class TraTPersistentRTTI : public TraTObjectRTTI {
  KOVAR_CLASS(TraTPersistentRTTI, TraTObjectRTTI)

  TraTPersistentRTTI() = default;

  TClass RefClass() const override { return TPersistent::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
};

// Describes TComponent: its constructor taking the owner, Owner and Tag.
class TraTComponentRTTI : public TraTPersistentRTTI {
  KOVAR_CLASS(TraTComponentRTTI, TraTPersistentRTTI)

  TraTComponentRTTI() = default;

  TClass RefClass() const override { return TComponent::StaticClass(); }
  void GetPropList(TClass aClass, TraPropList* list) const override;
  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override;
  std::unique_ptr<TraParamList> GetParams(const String& name) const override;
  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override;
  bool GetPropValue(TObject* object, const String& name, void* value) const override;
  // Owner is not written: a component changes owner through its owner, not through scripts.
  bool SetPropValue(TObject* object, const String& name, const void* value) const override;
};

// The process-wide map from described class names to descriptions, safe on any thread.
class TraRTTIClassRegistry {
 public:
  // Lists the description under its described class's name unless one is listed there, and
  // registers the description class by name with the class registry.
  static void RegisterRTTI(TraRTTIClass rtti);
  static void UnRegisterRTTI(TraRTTIClass rtti);
  // The registered class of that name; else the class a description listed under it
  // describes; else null.
  static TClass GetClass(const String& className);
  // The description listed under the class's own name; else the most derived description
  // of an ancestor; null when none.
  static TraRTTIClass GetRTTIClass(TClass aClass);
};
