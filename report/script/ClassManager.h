// TraClassManager: the one door through which compiled scripts reach the members of real
// objects. It asks the scripting descriptions what a member is, makes the value that stands
// for it, reads and writes members into typed script values, calls methods with the call's
// arguments, and renders member declarations for the code toolbox. It has no state.
#pragma once

#include "report/foundation/ScriptRtti.h"
#include "report/script/Values.h"

class TraProgramCallValue;
class TraVariableValue;

class TraClassManager {
 public:
  static void GetPropList(TClass aClass, TraPropList* aList);
  static void GetEventList(TClass aClass, TraPropList* aList);
  // Ignores letter case.
  static bool HasEvent(TClass aClass, const String& aName);
  // The published type information first; the registered description when that knows no
  // such member or only as daUnknown. False for a null class or an unknown name.
  static bool GetPropRec(TClass aClass, const String& aName, TraPropRec& aRec);
  // A new value for the member (a call value for methods and indexed properties), owned by
  // the caller; false when the member is unknown or has no value type.
  static bool CreateMemberValue(TClass aClass, const String& aName, TraValue*& aValue);
  static TraValue* CreateTypedValue(const TraPropRec& aRec);
  // A variable named after the parameter; writable only for a var parameter.
  static TraVariableValue* CreateParamVariable(const TraParamRec& aParam);
  static TraValue* CreateMethodCall(const TraPropRec& aRec);
  // Reads the member of the object into the value (calls it when it is a method). False
  // without an object or description, for an unknown member and for a value of a type the
  // exchange does not know.
  static bool GetPropValue(TObject* aObject, const String& aName, TraValue* aValue);
  // Writes the value into the member, converting it as an assignment to a variable of the
  // member's type would; false, with nothing written, when the member refuses the value.
  static bool SetPropValue(TObject* aObject, const String& aName, TraValue* aValue);
  // Runs a method with the call's arguments; var parameters and the result are written back
  // into the call's variables, which tell their linked variables.
  static bool CallMethod(const TraPropRec& aRec, TObject* aObject, bool aRead, TraProgramCallValue* aCall);
  static String GetPropDeclaration(TClass aClass, const String& aName);
  static String GetMethodDeclaration(TClass aClass, const String& aName);
};

// The exchange type of a typed script value; daUnknown for any other value.
TraDataType raDataTypeOfValue(TraValue* aValue);

// An event parameter's storage read into a script value, and a script value written into the
// storage. The storage is always read and written by the entry's own type (a header declaring
// another type converts as an assignment would, never reinterprets the sender's variable);
// false, with nothing changed, without storage or when the types do not convert.
bool raLoadParamEntry(const TraParamRec& aEntry, TraValue* aTarget);
bool raStoreParamEntry(TraValue* aSource, const TraParamRec& aEntry);
