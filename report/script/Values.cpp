/*
 * Gives script values their ownership rules: a bin frees the temporaries it holds, and a variable
 * frees the one value it holds. An operator's result goes through Temporary into the active run
 * bin, or failing that the value's own or its program's bin, and ClearFrom later hands it to
 * TraValuePool. Value and bin refer to each other through throwAwayBin_, binSlot_ and the slot
 * list, so either side can end the link. A variable forwards operators, type queries and
 * assignment to its held value.
 */
#include "report/script/Values.h"

#include "report/foundation/ReportErrors.h"
#include "report/script/ValuePool.h"

namespace {

// A new, empty value of the same class as the given one.
TraValue* NewValueLike(TraValue* aValue) {
  return static_cast<TraValue*>(aValue->ClassType()->NewInstance());
}

}  // namespace

// ---- TraValue -------------------------------------------------------------------------------

TraValue::~TraValue() {
  if (throwAwayBin_) throwAwayBin_->Remove(this);
  --liveCount_;
}

void TraValue::Publish(TPublisher<TraValue>& p) {
  p.Property("HasPropertyValue", &TraValue::HasPropertyValue, &TraValue::SetHasPropertyValue);
  p.Property("IsPublished", &TraValue::IsPublished, &TraValue::SetIsPublished).Default(true);
  p.Property("IsReadOnly", &TraValue::IsReadOnly, &TraValue::SetIsReadOnly);
  p.Property("IsReference", &TraValue::IsReference, &TraValue::SetIsReference);
}

String TraValue::GetDisplayText() { return ClassName(); }

void TraValue::CopyFrom(TraValue* aValue) {
  if (!aValue) return;
  SetChildType(aValue->ChildType());
  // The result value is cloned, not shared; when the source has none, the present one stays.
  if (TraValue* otherResult = aValue->ResultValue()) {
    TraValue* result = NewValueLike(otherResult);
    result->CopyFrom(otherResult);
    SetResultValue(result);
  }
  isPublished_ = aValue->isPublished_;
  isReadOnly_ = aValue->isReadOnly_;
  isReference_ = aValue->isReference_;
}

TraValue* TraValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  (void)aValue;
  (void)aOperator;
  return nullptr;
}

TraValue* TraValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  (void)aValue;
  (void)aOperator;
  return nullptr;
}

bool TraValue::Assign(TraValue* aValue) {
  (void)aValue;
  // A linked TraVariableValue reacts to this in Notify by assigning the sender to its own value.
  SendNotify(raopValueChange);
  return false;
}

void TraValue::SetThrowAwayBin(TraThrowAwayBin* aThrowAwayBin) {
  if (!aThrowAwayBin) throw ECodeError("TraValue.SetThrowAwayBin: aThrowAwayBin is nil");
  aThrowAwayBin->Add(this);
}

void TraValue::LeaveThrowAwayBin() {
  if (throwAwayBin_) throwAwayBin_->Remove(this);
}

TraThrowAwayBin* TraValue::GetThrowAwayBin() {
  if (throwAwayBin_) return throwAwayBin_;
  TraCompilable* program = ProgramNode();
  return program ? program->GetThrowAwayBin() : nullptr;
}

TraValue* TraValue::Temporary(TraValue* aValue) {
  TraThrowAwayBin* bin = TraRunScope::ActiveBin();
  if (!bin) bin = GetThrowAwayBin();
  if (!bin) {
    // The caller has already handed the value over, so it is freed before the raise or it would
    // leak.
    delete aValue;
    throw ECodeError("TraValue.SetThrowAwayBin: aThrowAwayBin is nil");
  }
  aValue->SetThrowAwayBin(bin);
  return aValue;
}

// ---- TraVariableValue -----------------------------------------------------------------------

TraVariableValue::TraVariableValue() {
  SetValueKind(TraValueKind::Variable);
  SetIsReference(true);
}

TraVariableValue::TraVariableValue(const String& aVarName, TraValue* aValue) : varName_(aVarName) {
  SetValueKind(TraValueKind::Variable);
  SetIsReference(true);
  SetValue(aValue);
}

TraVariableValue::~TraVariableValue() {
  TraValue* value = value_;
  value_ = nullptr;
  FreeOwned(value);
}

void TraVariableValue::Publish(TPublisher<TraVariableValue>& p) {
  p.Property("VarName", &TraVariableValue::VarName, &TraVariableValue::SetVarName);
}

void TraVariableValue::SetValue(TraValue* aValue) {
  // Setting the held value again must stop here, because the code below would free it and then use
  // it.
  if (aValue == value_) return;
  TraValue* old = value_;
  // Cleared before the free, so that a RemoveChild call for the old value finds no match.
  value_ = nullptr;
  FreeOwned(old);
  if (!aValue) return;
  aValue->SetParent(nullptr);
  aValue->SetIsReference(true);
  // AddChild passes a result-value child to the base class, so the role is changed first to make
  // the value land in value_.
  if (aValue->ChildType() == raResultValueChild) aValue->SetChildType(raOrdinaryChild);
  aValue->SetParent(this);
}

void TraVariableValue::AddChild(TraRelative* aChild) {
  auto* value = dynamic_cast<TraValue*>(aChild);
  if (!value || aChild->ChildType() == raResultValueChild) {
    TraValue::AddChild(aChild);
    return;
  }
  // A variable has room for one value, so a different newcomer frees the old one; adding the same
  // value again frees nothing.
  if (value_ && value_ != value) {
    TraValue* old = value_;
    value_ = nullptr;
    FreeOwned(old);
  }
  value_ = value;
  value->SetIsReference(true);
}

int TraVariableValue::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == ResultValue()) return TraValue::RemoveChild(aChild);
  // Only forgets the value without freeing it; 0 stands for the single place, -1 for a child not
  // held.
  if (aChild && aChild == value_) {
    value_ = nullptr;
    return 0;
  }
  return -1;
}

void TraVariableValue::Notify(TraCommunicator* aSource, Byte aOperation) {
  TraValue::Notify(aSource, aOperation);
  if (aOperation != raopValueChange || !value_) return;
  // Goes straight to the held value, so the variable's own read-only flag does not block a linked
  // change.
  if (auto* source = dynamic_cast<TraValue*>(aSource)) value_->Assign(source);
}

void TraVariableValue::ClearValues() {
  TraValue::ClearValues();
  if (value_) value_->ClearValues();
}

String TraVariableValue::GetDisplayText() {
  return varName_ + ": " + (value_ ? value_->GetDisplayText() : String());
}

void TraVariableValue::CopyFrom(TraValue* aValue) {
  TraValue::CopyFrom(aValue);
  auto* other = dynamic_cast<TraVariableValue*>(aValue);
  if (!other) return;
  varName_ = other->varName_;
  // Copying an empty variable empties this one too.
  if (!other->value_) {
    SetValue(nullptr);
    return;
  }
  TraValue* value = NewValueLike(other->value_);
  value->CopyFrom(other->value_);
  SetValue(value);
}

TraValue* TraVariableValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  return value_ ? value_->Operate(aValue, aOperator) : nullptr;
}

TraValue* TraVariableValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  return value_ ? value_->Compare(aValue, aOperator) : nullptr;
}

TraDataType TraVariableValue::GetDataType() { return value_ ? value_->GetDataType() : daUnknown; }

void* TraVariableValue::GetValuePointer() { return value_ ? value_->GetValuePointer() : nullptr; }

bool TraVariableValue::IsComputed() { return value_ ? value_->IsComputed() : false; }

bool TraVariableValue::Assign(TraValue* aValue) {
  if (IsReadOnly() || !value_) return false;
  return value_->Assign(aValue);
}

// ---- TraThrowAwayBin ------------------------------------------------------------------------

bool TraThrowAwayBin::Contains(const TraValue* aValue) const { return aValue && aValue->throwAwayBin_ == this; }

void TraThrowAwayBin::Add(TraValue* aValue) {
  if (!aValue || Contains(aValue)) return;
  // A value has one binSlot_, so it can be in only one bin at a time.
  if (aValue->throwAwayBin_) aValue->throwAwayBin_->Remove(aValue);
  aValue->throwAwayBin_ = this;
  aValue->binSlot_ = items_.size();
  items_.push_back(aValue);
  ++count_;
}

void TraThrowAwayBin::Remove(TraValue* aValue) {
  if (!Contains(aValue)) return;
  // Erasing the slot would shift later values away from their binSlot_. With floor 2 and slots 0
  // to 4 filled, removing slot 3 leaves a hole; removing slot 4 then drops both, leaving size 3.
  // Dropping below the floor would let a new value take a slot that the open scope does not free.
  items_[aValue->binSlot_] = nullptr;
  aValue->throwAwayBin_ = nullptr;
  --count_;
  while (items_.size() > floor_ && !items_.back()) items_.pop_back();
}

void TraThrowAwayBin::ClearFrom(std::size_t position) {
  // Freeing one value may free others held here (they leave their slots empty).
  for (std::size_t i = position; i < items_.size(); ++i) {
    TraValue* value = items_[i];
    if (!value) continue;
    // Slot and back pointer are cleared before the discard, so the value is in no bin and its
    // destructor cannot lower count_ a second time.
    items_[i] = nullptr;
    value->throwAwayBin_ = nullptr;
    --count_;
    TraValuePool::Discard(value);
  }
  if (items_.size() > position) items_.resize(position);
}

void TraThrowAwayBin::Clear() { ClearFrom(0); }

TraValue* TraThrowAwayBin::Get(int index) const {
  for (TraValue* value : items_) {
    if (!value) continue;
    // Holes do not use up the index: with A, a hole and B, index 1 gives B. A negative or too
    // large index gives null.
    if (index-- == 0) return value;
  }
  return nullptr;
}

// ---- TraRunScope and TraRunBudget -----------------------------------------------------------

TraThrowAwayBin& TraRunScope::MakeBin() {
  // One bin per thread, living until the thread ends; bin_ keeps its address so later scopes skip
  // this call.
  static thread_local TraThrowAwayBin bin;
  bin_ = &bin;
  return bin;
}

void TraRunBudget::Spend() {
  // With a budget of 2, two steps pass and the third raises; the count stays at 0, so further
  // steps raise until Set is called.
  if (remaining_ == 0) throw ECodeError("The run budget of statements is spent.");
  --remaining_;
}
