// The built-in routines scripts call (Copy, IntToStr, EncodeDate, ...) and the registry that maps
// their names to classes. A routine is a call value that learns its parameters by compiling its
// own declaration text once per call site, and does its work on a parameter list whose entries
// point at its parameter variables, so a run passes values without lookups or allocation. Other
// parts of the system register routines of their own by name and declaration.
#pragma once

#include <memory>

#include "report/script/CallValues.h"

class TStrings;
class TraParamList;

class TraSystemFunction : public TraProgramCallValue {
  KOVAR_CLASS(TraSystemFunction, TraProgramCallValue)

  TraSystemFunction();
  ~TraSystemFunction() override;

  // What the class is: its toolbox category, its declaration text ("function Copy(...)"),
  // whether it may stand in an expression and whether it is called with parentheses.
  virtual String GetCategory() const { return "Unknown"; }
  virtual String GetDeclaration() const { return String(); }
  virtual bool IsFunction() const { return true; }
  virtual bool HasParams() const { return true; }
  // Does the work on the parameter list: reads the arguments, writes the result after the
  // last parameter (a procedure writes its var parameters).
  virtual void ExecuteFunction() {}

  // The call text for the code toolbox: "Copy(S, Index, Count);", "CurrentDate;".
  String GetCallTemplate() const;
  TraParamList* ParamList() const { return paramList_.get(); }
  // Entry i's value, in the buffer form of its data type.
  void ReadParam(int index, void* buffer) const;
  void WriteParam(int index, const void* buffer);

  // Compiles the declaration (ECodeError "Could not compile program: <name>" when it does not),
  // points the parameter list at the parameters, then reads the arguments.
  void Compile(TraProgram* aProgram, TraToken* aToken) override;
  // Takes name, kind, parameters and result from the declaration text alone (the code toolbox
  // asks a temporary instance for its call template so).
  void BuildFromDeclaration(TraProgram* aCaller);

 protected:
  // Passes the arguments in, runs, and hands var parameters back to writable variables.
  bool Invoke() override;

  // Entry i read into a buffer of the entry's form.
  template <class T>
  T ParamAs(int index) const {
    T value{};
    ReadParam(index, &value);
    return value;
  }
  String StringParam(int index) const { return ParamAs<String>(index); }
  Integer IntegerParam(int index) const { return ParamAs<Integer>(index); }
  Extended ExtendedParam(int index) const { return ParamAs<Extended>(index); }
  // Dates, times and date-times.
  Double DateParam(int index) const { return ParamAs<Double>(index); }
  Currency CurrencyParam(int index) const;
  // The entry after the last parameter.
  void SetResult(const String& value) { WriteParam(ParamCount(), &value); }
  void SetIntegerResult(Integer value) { WriteParam(ParamCount(), &value); }
  void SetExtendedResult(Extended value) { WriteParam(ParamCount(), &value); }
  void SetDateResult(Double value) { WriteParam(ParamCount(), &value); }
  void SetCurrencyResult(Currency value) { WriteParam(ParamCount(), &value); }

 private:
  void BuildParamList();

  std::unique_ptr<TraParamList> paramList_;
};

// The categories of the built-in routines.
class TraStringFunction : public TraSystemFunction {
  KOVAR_CLASS(TraStringFunction, TraSystemFunction)
  TraStringFunction() = default;
  String GetCategory() const override;
};
class TraConversionFunction : public TraSystemFunction {
  KOVAR_CLASS(TraConversionFunction, TraSystemFunction)
  TraConversionFunction() = default;
  String GetCategory() const override;
};
class TraFormatFunction : public TraSystemFunction {
  KOVAR_CLASS(TraFormatFunction, TraSystemFunction)
  TraFormatFunction() = default;
  String GetCategory() const override;
};
class TraDateTimeFunction : public TraSystemFunction {
  KOVAR_CLASS(TraDateTimeFunction, TraSystemFunction)
  TraDateTimeFunction() = default;
  String GetCategory() const override;
};
class TraMathFunction : public TraSystemFunction {
  KOVAR_CLASS(TraMathFunction, TraSystemFunction)
  TraMathFunction() = default;
  String GetCategory() const override;
};
class TraUtilityFunction : public TraSystemFunction {
  KOVAR_CLASS(TraUtilityFunction, TraSystemFunction)
  TraUtilityFunction() = default;
  String GetCategory() const override;
};

// The process-wide list of routine names with their classes, in registration order, filled
// with the built-in routines on first use; every access is serialised. Names ignore case.
class TraFunctionRegistry {
 public:
  // Replaces the class of a name present, else appends the name.
  static void Register(const String& aName, TClass aClass);
  // Takes a name out; nothing when absent.
  static void Unregister(const String& aName);
  // The names with their classes as objects.
  static void GetFunctionList(TStrings* aList);
  static TClass FindClass(const String& aName);
  // A new routine for a name in an expression: only routines that are functions.
  static bool CreateFunction(const String& aName, TraValue*& aValue);
  // A new routine for a name standing as a statement: any routine.
  static bool CreateRoutine(const String& aName, TraValue*& aValue);
  // How many name lookups the registry has answered: a running call site asks none.
  static Int64 LookupCount();
};

// The built-in routines' registration (done by the registry on first use).
void raRegisterBuiltInFunctions();
