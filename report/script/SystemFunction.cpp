/*
 * Implements the routines that scripts call by name and the process-wide table that finds their
 * classes. A call site obtains a fresh routine from the registry, and Compile then turns the
 * routine's own declaration text into parameters and a result, lays a parameter list over their
 * storage and lets the base class handle the arguments. At run time Invoke moves arguments into
 * the parameters, ExecuteFunction works through the list, and var parameters travel back. The list
 * holds pointers into the parameter values, so it has to be rebuilt whenever those are replaced.
 * Registry access goes through one recursive lock.
 */
#include "report/script/SystemFunction.h"

#include <mutex>

#include "platform/runtime/StringList.h"
#include "report/foundation/ReportErrors.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/ScriptParams.h"
#include "report/script/ClassManager.h"
#include "report/script/Program.h"
#include "report/script/ScriptTexts.h"
#include "report/script/TypedValues.h"

// ---- TraSystemFunction ----------------------------------------------------------------------

TraSystemFunction::TraSystemFunction() = default;

// Defined here because the header only forward-declares TraParamList, and the unique_ptr needs the
// complete type to delete it.
TraSystemFunction::~TraSystemFunction() = default;

// Works from the program name and parameters, so a temporary instance must have run
// BuildFromDeclaration before its call text is asked for.
String TraSystemFunction::GetCallTemplate() const {
  String text = ProgramName();
  if (ParamCount() == 0) return text + ";";
  text += "(";
  for (int i = 0; i < ParamCount(); ++i) text += (i ? ", " : "") + GetParam(i)->VarName();
  return text + ");";
}

// Without a list the buffer stays untouched, so ParamAs then returns its value-initialised T.
void TraSystemFunction::ReadParam(int index, void* buffer) const {
  if (paramList_) paramList_->ReadParamValue(index, buffer);
}

// The index may be ParamCount(), which addresses the result entry; without a list the write is
// dropped.
void TraSystemFunction::WriteParam(int index, const void* buffer) {
  if (paramList_) paramList_->WriteParamValue(index, buffer);
}

// The entry is read as a 64-bit count of currency units, and FromUnits takes that count without
// scaling it again.
Currency TraSystemFunction::CurrencyParam(int index) const { return Currency::FromUnits(ParamAs<Int64>(index)); }

void TraSystemFunction::BuildFromDeclaration(TraProgram* aCaller) {
  (void)aCaller;
  // Arguments, parameters and result of an earlier build go first, so that a second call does not
  // append its parameters behind the old ones.
  ClearArguments();
  while (TraVariableValue* param = GetParam(0)) FreeOwned(param);
  SetResultValue(nullptr);
  TraProgram declaration;
  // A declaration is just a heading; the empty body makes it a complete program that the ordinary
  // compiler accepts.
  declaration.SetSource(GetDeclaration() + "\r\nbegin\r\nend;\r\n");
  declaration.CompileSource();
  if (!declaration.Compiled()) {
    // When compilation failed before a name was read, the class name identifies the routine in the
    // message.
    const String name = declaration.ProgramName().empty() ? String(ClassName()) : declaration.ProgramName();
    if (!aCaller) throw ECodeError("Could not compile program: " + name);
    // The call site's compile stops here and raises once its tree is whole again.
    aCaller->AddSyntaxError(aCaller->LastToken(), TraTokenSet(), raecUndeclared);
    aCaller->RaiseAfterCompile("Could not compile program: " + name);
    return;
  }
  SetProgramName(declaration.ProgramName());
  SetProgramType(declaration.ProgramType());
  for (int i = 0; i < declaration.GetParamCount(); ++i) {
    // The parameters are copied because the temporary program that holds the originals ends with
    // this method.
    auto* param = new TraVariableValue();
    param->CopyFrom(declaration.GetParam(i));
    AddParameter(param);
  }
  if (TraValue* result = declaration.ResultValue()) {
    // Creating the copy from the result's own class keeps its type without a switch over the data
    // types.
    auto* copy = static_cast<TraValue*>(result->ClassType()->NewInstance());
    copy->CopyFrom(result);
    SetResultValue(copy);
  }
}

// Lays one list entry over each parameter, in declaration order, and one over the result. Entries
// receive the address of the value's storage, so ExecuteFunction reads and writes the parameters
// directly.
void TraSystemFunction::BuildParamList() {
  paramList_.reset();
  // A routine with neither parameters nor result has no list at all; ReadParam and WriteParam
  // allow for that.
  if (ParamCount() == 0 && !ResultValue()) return;
  paramList_ = std::make_unique<TraParamList>();
  auto add = [this](const String& aName, TraValue* aValue, bool aVar) {
    TraValue* value = aValue;
    // A parameter is a variable around a typed value; the entry must describe and address that
    // inner value. A result that is no variable is used as it is.
    if (auto* variable = dynamic_cast<TraVariableValue*>(value)) value = variable->Value();
    TraDataType type = raDataTypeOfValue(value);
    String enumType;
    TClass aClass = nullptr;
    if (auto* e = dynamic_cast<TraEnumValue*>(value)) enumType = e->TypeName();
    if (auto* c = dynamic_cast<TraClassValue*>(value)) aClass = c->Class();
    const int index = paramList_->AddParam(aName, type, aClass, enumType, false, aVar);
    paramList_->SetParamValue(index, value ? value->GetValuePointer() : nullptr);
  };
  for (int i = 0; i < ParamCount(); ++i) add(GetParam(i)->VarName(), GetParam(i), !GetParam(i)->IsReadOnly());
  // The result has to come last, because the SetResult helpers write to index ParamCount(): with
  // three parameters these take entries 0 to 2 and the result is entry 3.
  if (ResultValue()) add("Result", ResultValue(), false);
}

void TraSystemFunction::Compile(TraProgram* aProgram, TraToken* aToken) {
  BuildFromDeclaration(aProgram);
  // A declaration that failed has left no usable parameters, so neither the list nor the arguments
  // are attempted.
  if (aProgram && aProgram->HasSyntaxErrors()) return;
  BuildParamList();
  TraProgramCallValue::Compile(aProgram, aToken);
}

bool TraSystemFunction::Invoke() {
  // Limits the passing to pairs that exist on both sides; a parameter without an argument is
  // neither filled nor handed back.
  const int count = std::min(ParamCount(), ArgumentCount());
  for (int i = 0; i < count; ++i) PassArgument(i);
  ExecuteFunction();
  // Only var parameters go back, and only into a variable that may be written.
  for (int i = 0; i < count; ++i)
    if (!GetParam(i)->IsReadOnly()) ReturnArgument(i);
  return true;
}

// ---- categories -----------------------------------------------------------------------------

String TraStringFunction::GetCategory() const { return ppLoadStr(324); }
String TraConversionFunction::GetCategory() const { return ScriptTexts::kConversionCategory; }
String TraFormatFunction::GetCategory() const { return ppLoadStr(200); }
String TraDateTimeFunction::GetCategory() const { return ppLoadStr(304); }
String TraMathFunction::GetCategory() const { return ScriptTexts::kMathCategory; }
String TraUtilityFunction::GetCategory() const { return ScriptTexts::kUtilityCategory; }

// ---- the registry ---------------------------------------------------------------------------

namespace {

// Recursive: the built-ins register themselves while the first caller holds the lock.
struct RoutineRegistry {
  std::recursive_mutex lock;
  Int64 lookups = 0;
  std::unique_ptr<TStringList> names;

  // Under the lock.
  TStringList& Names() {
    // The list is assigned before the built-ins register. Their Register calls come back into
    // Names on the same thread, find the list present and do not start the registration again.
    if (!names) {
      names = std::make_unique<TStringList>();
      raRegisterBuiltInFunctions();
    }
    return *names;
  }
};

RoutineRegistry& TheRoutineRegistry() {
  static RoutineRegistry registry;
  return registry;
}

// A class reference travels in the string list's object slot. The pointer is no real TObject and
// must go back through ClassAt before it is used.
TObject* AsObject(TClass aClass) { return reinterpret_cast<TObject*>(const_cast<TClassInfo*>(aClass)); }

TClass ClassAt(const TStringList& names, int index) {
  return reinterpret_cast<TClass>(names.Objects(index));
}

// IsFunction is virtual, so an instance has to exist before the question can be asked; the
// unique_ptr frees it when a procedure is refused. The cast is unchecked, hence a registered class
// must derive from TraSystemFunction.
TraSystemFunction* NewRoutine(const String& aName, bool aFunctionsOnly) {
  const TClass aClass = TraFunctionRegistry::FindClass(aName);
  if (!aClass) return nullptr;
  std::unique_ptr<TraSystemFunction> routine(static_cast<TraSystemFunction*>(aClass->NewInstance()));
  if (aFunctionsOnly && !routine->IsFunction()) return nullptr;
  return routine.release();
}

}  // namespace

void TraFunctionRegistry::Register(const String& aName, TClass aClass) {
  RoutineRegistry& r = TheRoutineRegistry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  TStringList& names = r.Names();
  const int index = names.IndexOf(aName);
  // Replacing in place keeps the name's position in the registration order.
  if (index >= 0) names.SetObjects(index, AsObject(aClass));
  else names.AddObject(aName, AsObject(aClass));
}

void TraFunctionRegistry::Unregister(const String& aName) {
  RoutineRegistry& r = TheRoutineRegistry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  TStringList& names = r.Names();
  if (const int index = names.IndexOf(aName); index >= 0) names.Delete(index);
}

void TraFunctionRegistry::GetFunctionList(TStrings* aList) {
  RoutineRegistry& r = TheRoutineRegistry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  TStringList& names = r.Names();
  aList->Clear();
  for (int i = 0; i < names.Count(); ++i) aList->AddObject(names[i], names.Objects(i));
}

TClass TraFunctionRegistry::FindClass(const String& aName) {
  RoutineRegistry& r = TheRoutineRegistry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  TStringList& names = r.Names();
  // Counts failed lookups as well as successful ones.
  ++r.lookups;
  const int index = names.IndexOf(aName);
  return index < 0 ? nullptr : ClassAt(names, index);
}

Int64 TraFunctionRegistry::LookupCount() {
  RoutineRegistry& r = TheRoutineRegistry();
  std::lock_guard<std::recursive_mutex> guard(r.lock);
  // Reads the counter without calling Names, so asking for it does not trigger the built-in
  // registration.
  return r.lookups;
}

// On success the caller receives a new object; on failure aValue is set to null, whatever it held
// before.
bool TraFunctionRegistry::CreateFunction(const String& aName, TraValue*& aValue) {
  aValue = NewRoutine(aName, true);
  return aValue != nullptr;
}

bool TraFunctionRegistry::CreateRoutine(const String& aName, TraValue*& aValue) {
  aValue = NewRoutine(aName, false);
  return aValue != nullptr;
}
