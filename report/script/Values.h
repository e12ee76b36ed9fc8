// TraValue: the abstract script value, with the ten operations every typed value overrides;
// TraVariableValue: a named variable that owns its value; TraThrowAwayBin: the pool that owns
// the temporaries made while a statement runs until the program clears it.
// IsReference marks a value owned by a tree or a variable, which whoever evaluates it must
// never free.
#pragma once

#include <unordered_map>
#include <vector>

#include "report/script/ScriptObjects.h"

class TraValue : public TraStatement {
  KOVAR_CLASS(TraValue, TraStatement)

  TraValue() = default;
  // Leaves its throw-away bin first.
  ~TraValue() override;

  static void Publish(TPublisher<TraValue>& p);

  // The value's text (the class name here).
  virtual String GetDisplayText();
  // Copies the definition: role, result value, flags.
  virtual void CopyFrom(TraValue* aValue);
  // A new temporary holding the result, or null when the operation does not apply.
  virtual TraValue* Operate(TraValue* aValue, TraTokenType aOperator);
  // A new temporary boolean, or null when the operands cannot be compared.
  virtual TraValue* Compare(TraValue* aValue, TraTokenType aOperator);
  virtual TraDataType GetDataType() { return daUnknown; }
  // Where the native value lives, for reading and writing it through a buffer.
  virtual void* GetValuePointer() { return nullptr; }
  // The value object that holds the current value.
  virtual TraValue* Evaluate() { return this; }
  virtual bool IsSimpleValue() { return true; }
  // A computed value cannot receive a value back from a var parameter.
  virtual bool IsComputed() { return false; }
  // Converts and stores the source; false when the source is not accepted (the value stays).
  // Tells linked objects of the change (operation 7) either way.
  virtual bool Assign(TraValue* aValue);
  using TraStatement::Assign;  // the persistent copy stays reachable

  TraValue* Execute() override { return Evaluate(); }
  void Compile(TraProgram* aProgram, TraToken* aToken) override {
    (void)aProgram;
    (void)aToken;
  }

  // ECodeError for a null bin. The bin owns the value from now on.
  void SetThrowAwayBin(TraThrowAwayBin* aThrowAwayBin);
  // Its own bin, else its program's; null when neither.
  TraThrowAwayBin* GetThrowAwayBin() override;
  TraThrowAwayBin* OwnThrowAwayBin() const { return throwAwayBin_; }
  // Takes the value out of its bin: its owner is now whoever keeps it.
  void LeaveThrowAwayBin();

  bool HasPropertyValue() const { return hasPropertyValue_; }
  void SetHasPropertyValue(bool value) { hasPropertyValue_ = value; }
  bool IsPublished() const { return isPublished_; }
  void SetIsPublished(bool value) { isPublished_ = value; }
  bool IsReadOnly() const { return isReadOnly_; }
  void SetIsReadOnly(bool value) { isReadOnly_ = value; }
  bool IsReference() const { return isReference_; }
  void SetIsReference(bool value) { isReference_ = value; }

 protected:
  // Hands a new value to this value's bin; frees it and raises when there is none.
  TraValue* Temporary(TraValue* aValue);

 private:
  friend class TraThrowAwayBin;

  TraThrowAwayBin* throwAwayBin_ = nullptr;
  bool hasPropertyValue_ = false;
  bool isPublished_ = true;
  bool isReadOnly_ = false;
  bool isReference_ = false;
};

class TraVariableValue : public TraValue {
  KOVAR_CLASS(TraVariableValue, TraValue)

  TraVariableValue();
  // Takes ownership of the value.
  TraVariableValue(const String& aVarName, TraValue* aValue);
  ~TraVariableValue() override;

  static void Publish(TPublisher<TraVariableValue>& p);

  const String& VarName() const { return varName_; }
  void SetVarName(const String& value) { varName_ = value; }
  TraValue* Value() const { return value_; }
  // Frees the old value; the new one (owned) is marked as a reference.
  void SetValue(TraValue* aValue);

  // A linked value that reports a change (operation 7) is copied into Value.
  void Notify(TraCommunicator* aSource, Byte aOperation) override;
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;
  void ClearValues() override;

  String GetDisplayText() override;
  void CopyFrom(TraValue* aValue) override;
  TraValue* Operate(TraValue* aValue, TraTokenType aOperator) override;
  TraValue* Compare(TraValue* aValue, TraTokenType aOperator) override;
  TraDataType GetDataType() override;
  void* GetValuePointer() override;
  TraValue* Evaluate() override { return value_; }
  bool IsSimpleValue() override { return false; }
  bool IsComputed() override;
  // Refused while read-only (value and const parameters).
  bool Assign(TraValue* aValue) override;

 private:
  String varName_;
  TraValue* value_ = nullptr;
};

// Owns temporaries until Clear. A temporary freed directly leaves the bin on its own.
class TraThrowAwayBin {
 public:
  TraThrowAwayBin() = default;
  ~TraThrowAwayBin() { Clear(); }
  TraThrowAwayBin(const TraThrowAwayBin&) = delete;
  TraThrowAwayBin& operator=(const TraThrowAwayBin&) = delete;

  // Appends a value not yet held.
  void Add(TraValue* aValue);
  void Remove(TraValue* aValue);
  // Frees every value it holds, oldest first.
  void Clear();
  int Count() const { return static_cast<int>(positions_.size()); }
  // The i-th value held, oldest first.
  TraValue* Get(int index) const;
  bool Contains(const TraValue* aValue) const { return positions_.count(aValue) != 0; }

 private:
  // Removed values leave a hole until Clear, so adding and removing stay constant-time.
  std::vector<TraValue*> items_;
  std::unordered_map<const TraValue*, std::size_t> positions_;
};
