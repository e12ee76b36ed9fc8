// TraValue: the abstract script value, with the ten operations every typed value overrides;
// TraVariableValue: a named variable that owns its value; TraThrowAwayBin: a pool that owns
// temporaries until it is cleared; TraRunScope: while a statement runs, the temporaries its
// operators make go to the running thread's bin and are freed when the statement ends,
// whichever program owns the operands.
// IsReference marks a value owned by a tree or a variable, which whoever evaluates it must
// never free. Every value carries the kind of its class (TraValueKind), so the operators and
// conversions, which run for every step of a script, choose by a field and not by a class test.
#pragma once

#include <vector>

#include "report/script/ScriptObjects.h"

// The class a value belongs to, as far as dispatch needs it. A class without its own kind
// has the one of its nearest ancestor that sets one; Other for the rest. The typed values'
// kinds come last, from Integer on: such a value is its own evaluation.
enum class TraValueKind : Byte {
  Other,
  Variable,
  Expression,
  Integer,
  Single,
  Double,
  Extended,
  Currency,
  DateTime,
  Date,
  Time,
  String,
  Char,
  Variant,
  Enum,
  Boolean,
};

class TraValue : public TraStatement {
  KOVAR_CLASS(TraValue, TraStatement)

  TraValue() {
    if (++liveCount_ > peakLiveCount_) peakLiveCount_ = liveCount_;
  }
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
  // Value objects alive on this thread, and the most since the last ResetPeakLiveCount.
  static Int64 LiveCount() { return liveCount_; }
  static Int64 PeakLiveCount() { return peakLiveCount_; }
  static void ResetPeakLiveCount() { peakLiveCount_ = liveCount_; }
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
  TraValueKind ValueKind() const { return kind_; }

 protected:
  // Called by the constructor of each class that has a kind of its own.
  void SetValueKind(TraValueKind aKind) { kind_ = aKind; }

  // Hands a new value to the running statement's bin, or outside a run to this value's own
  // bin or its program's; frees it and raises when there is none.
  TraValue* Temporary(TraValue* aValue);

 private:
  friend class TraThrowAwayBin;
  friend class TraValuePool;

  static inline thread_local Int64 liveCount_ = 0;
  static inline thread_local Int64 peakLiveCount_ = 0;

  TraThrowAwayBin* throwAwayBin_ = nullptr;
  std::size_t binSlot_ = 0;
  bool hasPropertyValue_ = false;
  bool isPublished_ = true;
  bool isReadOnly_ = false;
  bool isReference_ = false;
  TraValueKind kind_ = TraValueKind::Other;
};

class TraVariableValue : public TraValue {
  KOVAR_CLASS(TraVariableValue, TraValue)

  static constexpr bool HasKind(TraValueKind aKind) { return aKind == TraValueKind::Variable; }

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

// The value as a T when it is one (of class T or below), else null. Classes with a kind of
// their own answer by it (a static HasKind); the others by a class test.
template <class T>
T* TraValueAs(TraValue* aValue) {
  if constexpr (requires { T::HasKind(TraValueKind::Other); }) {
    return aValue && T::HasKind(aValue->ValueKind()) ? static_cast<T*>(aValue) : nullptr;
  } else {
    return dynamic_cast<T*>(aValue);
  }
}

// Owns temporaries until Clear. A temporary freed directly leaves the bin on its own.
class TraThrowAwayBin {
 public:
  TraThrowAwayBin() = default;
  ~TraThrowAwayBin() { Clear(); }
  TraThrowAwayBin(const TraThrowAwayBin&) = delete;
  TraThrowAwayBin& operator=(const TraThrowAwayBin&) = delete;

  // Appends a value not yet held (taking it from another bin).
  void Add(TraValue* aValue);
  void Remove(TraValue* aValue);
  // Frees every value it holds, oldest first.
  void Clear();
  int Count() const { return count_; }
  // The i-th value held, oldest first.
  TraValue* Get(int index) const;
  bool Contains(const TraValue* aValue) const;

 private:
  friend class TraRunScope;

  // Frees the values in the slots from the position on.
  void ClearFrom(std::size_t position);

  // A removed value leaves a hole (trailing holes are dropped down to the floor, the start of
  // the innermost open scope), so adding and removing stay constant-time.
  std::vector<TraValue*> items_;
  int count_ = 0;
  std::size_t floor_ = 0;
};

// Opens a run on this thread: until it closes, operators put their results into the thread's
// run bin, and closing frees every temporary made since it opened. Scopes nest: a program
// runs each statement in one, a loop each statement of its body and each reading of its
// condition.
class TraRunScope {
 public:
  // Inline: a loop opens one for every statement and every reading of its condition.
  TraRunScope() {
    TraThrowAwayBin& bin = Bin();
    mark_ = bin.items_.size();
    savedFloor_ = bin.floor_;
    bin.floor_ = mark_;
    ++depth_;
  }
  ~TraRunScope() {
    TraThrowAwayBin& bin = *bin_;
    if (bin.items_.size() > mark_) bin.ClearFrom(mark_);
    bin.floor_ = savedFloor_;
    --depth_;
  }
  TraRunScope(const TraRunScope&) = delete;
  TraRunScope& operator=(const TraRunScope&) = delete;

  // The running thread's bin; null while no scope is open.
  static TraThrowAwayBin* ActiveBin() { return depth_ > 0 ? bin_ : nullptr; }

 private:
  static TraThrowAwayBin& Bin() { return bin_ ? *bin_ : MakeBin(); }
  static TraThrowAwayBin& MakeBin();
  static inline thread_local int depth_ = 0;
  // The thread's bin once made; set by the first scope, so it is set whenever depth_ > 0.
  static inline thread_local TraThrowAwayBin* bin_ = nullptr;
  std::size_t mark_;
  std::size_t savedFloor_;
};

// A cap on the statements a thread runs, for tests and fuzzing only: off (negative) unless
// set; when spent, the run raises ECodeError.
class TraRunBudget {
 public:
  static void Set(Int64 aSteps) { remaining_ = aSteps; }
  static Int64 Remaining() { return remaining_; }
  static void Step() {
    if (remaining_ >= 0) Spend();
  }

 private:
  static void Spend();
  static inline thread_local Int64 remaining_ = -1;
};
