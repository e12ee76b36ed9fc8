// The object world the object and call tests share: a plain class TThing, a component class
// TFixtureComp (a published property of every script type) with its subclass TFixtureSub, a
// description of TFixtureComp's own (methods, a function, the indexed default property Items,
// a read-only member, a constructing class function), and a root owning Comp and Comp2 that
// programs find by name.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Component.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/EnumRegistry.h"
#include "report/foundation/ScriptRtti.h"
#include "report/script/CallValues.h"
#include "report/script/ClassManager.h"
#include "report/script/tests/CompiledProgram.h"

KOVAR_ENUM_TYPE(TFixtureMode, fmIdle, fmBusy, fmDone)
using TFixtureModes = TSet<TFixtureMode>;

class TThing : public TObject {
  KOVAR_CLASS(TThing, TObject)
  TThing() { ++Live; }
  ~TThing() override { --Live; }
  static inline int Live = 0;
};

class TFixtureComp : public TComponent {
  KOVAR_CLASS(TFixtureComp, TComponent)
  explicit TFixtureComp(TComponent* AOwner) : TComponent(AOwner), lines_(std::make_unique<TStringList>()) {}

  String Caption;
  Integer Count = 0;
  Currency Price;
  Double Ratio = 0;
  char Initial = 'A';
  bool Active = false;
  TFixtureMode Mode = fmIdle;
  TFixtureModes Options;
  TComponent* Link = nullptr;
  TNotifyEvent OnChange;
  TObject* Items[2] = {nullptr, nullptr};
  TStrings* Lines() const { return lines_.get(); }

  static void Publish(TPublisher<TFixtureComp>& p) {
    p.Property("Caption", &TFixtureComp::Caption);
    p.Property("Count", &TFixtureComp::Count);
    p.Property("Price", &TFixtureComp::Price);
    p.Property("Ratio", &TFixtureComp::Ratio);
    p.Property("Initial", &TFixtureComp::Initial);
    p.Property("Active", &TFixtureComp::Active);
    p.Property("Mode", &TFixtureComp::Mode);
    p.Property("Options", &TFixtureComp::Options);
    p.Property("Lines", &TFixtureComp::Lines);
    p.Property("Link", &TFixtureComp::Link);
    p.Property("OnChange", &TFixtureComp::OnChange);
  }

 private:
  std::unique_ptr<TStringList> lines_;
};

class TFixtureSub : public TFixtureComp {
  KOVAR_CLASS(TFixtureSub, TFixtureComp)
  using TFixtureComp::TFixtureComp;
};

// Bump(var Value: Integer) doubles Value and adds one; Twice(N: Integer): Integer; the
// indexed default property Items[Index: Integer]: TObject; Serial, read-only, 42; Options as
// the integer of its bits; Make(Owner): a constructing class function; Probe(X; result) with
// a lower-case "result". It also names Caption, as a read-only integer, which the published
// type information must win over.
class TraTFixtureCompRTTI : public TraTComponentRTTI {
  KOVAR_CLASS(TraTFixtureCompRTTI, TraTComponentRTTI)
  TraTFixtureCompRTTI() = default;

  TClass RefClass() const override { return TFixtureComp::StaticClass(); }

  void GetPropList(TClass aClass, TraPropList* list) const override {
    inherited::GetPropList(aClass, list);
    for (const char* name : {"Bump", "Twice", "Items", "Serial", "Make", "Probe"}) list->AddMethod(name);
  }

  bool GetPropRec(TClass aClass, const String& name, TraPropRec& rec) const override {
    if (SameText(name, "Bump")) MethodToRec("Bump", true, rec);
    else if (SameText(name, "Twice") || SameText(name, "Probe")) MethodToRec(SameText(name, "Twice") ? "Twice" : "Probe", true, rec);
    else if (SameText(name, "Items") || name.empty()) FunctionToRec("Items", rec);
    else if (SameText(name, "Serial")) PropToRec("Serial", daInteger, true, rec);
    else if (SameText(name, "Options")) PropToRec("Options", daInteger, false, rec);
    else if (SameText(name, "Caption")) PropToRec("Caption", daInteger, true, rec);
    else if (SameText(name, "Make")) ClassFunctionToRec("Make", RefClass(), rec);
    else return inherited::GetPropRec(aClass, name, rec);
    return true;
  }

  std::unique_ptr<TraParamList> GetParams(const String& name) const override {
    auto params = std::make_unique<TraParamList>();
    if (SameText(name, "Bump")) {
      params->AddParam("Value", daInteger, nullptr, "", false, true);
    } else if (SameText(name, "Twice")) {
      params->AddParam("N", daInteger, nullptr, "", false, false);
      params->AddParam("Result", daInteger, nullptr, "", false, false);
    } else if (SameText(name, "Items")) {
      params->AddParam("Index", daInteger, nullptr, "", false, false);
      params->AddParam("Result", daClass, TObject::StaticClass(), "", false, false);
    } else if (SameText(name, "Make")) {
      params->AddParam("Owner", daClass, TComponent::StaticClass(), "", false, false);
    } else if (SameText(name, "Probe")) {
      params->AddParam("X", daInteger, nullptr, "", false, false);
      params->AddParam("result", daInteger, nullptr, "", false, false);
    } else {
      return inherited::GetParams(name);
    }
    return params;
  }

  bool CallMethod(TObject* object, const String& name, TraParamList* params, bool get) const override {
    auto* comp = dynamic_cast<TFixtureComp*>(object);
    if (SameText(name, "Make")) return inherited::CallMethod(object, "Create", params, get);
    if (!comp) return inherited::CallMethod(object, name, params, get);
    if (SameText(name, "Bump")) {
      Integer value = 0;
      params->ReadParamValue(0, &value);
      value = value * 2 + 1;
      params->WriteParamValue(0, &value);
      return true;
    }
    if (SameText(name, "Twice")) {
      Integer n = 0;
      params->ReadParamValue(0, &n);
      const Integer result = n * 2;
      params->WriteParamValue(1, &result);
      return true;
    }
    if (SameText(name, "Items")) {
      Integer index = 0;
      params->ReadParamValue(0, &index);
      if (index < 0 || index > 1) return false;
      if (get) params->WriteParamValue(1, &comp->Items[index]);
      else params->ReadParamValue(1, &comp->Items[index]);
      return true;
    }
    return inherited::CallMethod(object, name, params, get);
  }

  bool GetPropValue(TObject* object, const String& name, void* value) const override {
    auto* comp = dynamic_cast<TFixtureComp*>(object);
    if (comp && SameText(name, "Serial")) {
      *static_cast<Integer*>(value) = 42;
      return true;
    }
    if (comp && SameText(name, "Options")) {
      *static_cast<Integer*>(value) = static_cast<Integer>(GetOrdProp(comp, GetPropInfo(comp->ClassType(), "Options")));
      return true;
    }
    return inherited::GetPropValue(object, name, value);
  }

  bool SetPropValue(TObject* object, const String& name, const void* value) const override {
    auto* comp = dynamic_cast<TFixtureComp*>(object);
    if (comp && SameText(name, "Options")) {
      SetOrdProp(comp, GetPropInfo(comp->ClassType(), "Options"), *static_cast<const Integer*>(value));
      return true;
    }
    return inherited::SetPropValue(object, name, value);
  }
};

inline void RegisterObjectFixture() {
  static const bool done = [] {
    RegisterClasses({TThing::StaticClass(), TFixtureComp::StaticClass(), TFixtureSub::StaticClass()});
    TraRTTIClassRegistry::RegisterRTTI(raRTTIClassOf<TraTFixtureCompRTTI>());
    ppRegisterEnumType("TFixtureMode", TypeInfo<TFixtureMode>());
    return true;
  }();
  (void)done;
}

// What programs compiled by the tests find through their hooks: the root and its components
// by name, and the global variables and other programs the test lists.
class TFixtureHooks : public TObject {
 public:
  TComponent* Root = nullptr;
  std::vector<TraVariableValue*> Globals;
  std::vector<TraProgram*> Programs;

  bool FindObject(TraProgram*, const String& name, TObject*& object) {
    object = !Root ? nullptr : SameText(name, Root->Name()) ? Root : Root->FindComponent(name);
    return object != nullptr;
  }
  void FindVariable(const String& name, TraValue*& value) {
    for (TraVariableValue* global : Globals)
      if (SameText(global->VarName(), name)) value = global;
  }
  void FindProgram(const String& name, TraValue*& value) {
    for (TraProgram* program : Programs)
      if (SameText(program->ProgramName(), name)) value = new TraRSLProgramCallValue(program);
  }
  // Hooks a program into the same world.
  void Install(TraProgram* program) {
    program->OnFindObject = TraFindObjectEvent(this, &TFixtureHooks::FindObject);
    program->OnFindVariable = TraFindValueEvent(this, &TFixtureHooks::FindVariable);
    program->OnFindProgram = TraFindValueEvent(this, &TFixtureHooks::FindProgram);
  }
};

// A root owning Comp and Comp2; programs compiled here find them by name.
class ObjectScripts : public ::testing::Test {
 protected:
  ObjectScripts() {
    RegisterObjectFixture();
    root = std::make_unique<TComponent>(nullptr);
    root->SetName("Root");
    comp = new TFixtureComp(root.get());
    comp->SetName("Comp");
    comp2 = new TFixtureComp(root.get());
    comp2->SetName("Comp2");
    hooks.Root = root.get();
  }

  // Compiled with the object hook; the errors as text are empty when it compiled.
  std::unique_ptr<TraProgram> Compile(const String& source) {
    auto program = std::make_unique<TraProgram>();
    hooks.Install(program.get());
    program->SetSource(source);
    program->CompileSource();
    return program;
  }

  // Runs a function that compiled, and shows its result.
  String Run(const String& source) {
    auto program = Compile(source);
    const String errors = SyntaxErrorText(*program);
    if (!errors.empty()) return "errors: " + errors;
    TraValue* result = program->Execute();
    return result ? result->GetDisplayText() : String("nothing");
  }

  TFixtureHooks hooks;
  std::unique_ptr<TComponent> root;
  TFixtureComp* comp = nullptr;
  TFixtureComp* comp2 = nullptr;
};
