/*
 * Compiling builds a tree in which a class value holds its cast argument and the member after it,
 * and a property value holds the typed value its member is loaded into. At run time control goes
 * from the outside in: a class value settles its object first, then its member asks the parent for
 * that object through GetParentObject and reads or writes it through TraClassManager. Values
 * linked to a variable keep no object of their own and go to the variable on each access. Held
 * objects sit in TraHeldObject, which drops them when they are freed.
 */
#include "report/script/ObjectValues.h"

#include "platform/components/Component.h"
#include "platform/runtime/SysUtils.h"
#include "report/foundation/Communicator.h"
#include "report/script/CallValues.h"
#include "report/script/ClassManager.h"
#include "report/script/Expression.h"
#include "report/script/Program.h"
#include "report/script/ScriptMadeObjects.h"
#include "report/script/TypedValues.h"

// Hears the free of the component a held object refers to.
class TraFreeWatch : public TComponent {
  KOVAR_CLASS(TraFreeWatch, TComponent)

  explicit TraFreeWatch(TraHeldObject* aHolder) : TComponent(nullptr), holder_(aHolder) {}

  // Compares with the object held at this moment, so the removal of some other component leaves
  // the holder alone.
  void Notification(TComponent* AComponent, TOperation Operation) override {
    if (Operation == opRemove && AComponent && holder_->object_ == static_cast<TObject*>(AComponent))
      holder_->object_ = nullptr;
    inherited::Notification(AComponent, Operation);
  }

 private:
  // Not owned: the holder owns this watch through watch_, so the pointer stays valid for the life
  // of the watch.
  TraHeldObject* holder_;
};

namespace {

// The object a value stands for, without resolving names: variables are unwrapped.
TObject* ObjectOf(TraValue* aValue) {
  // One level of variable is unwrapped. A null value passes through both casts and gives null.
  if (auto* variable = dynamic_cast<TraVariableValue*>(aValue)) aValue = variable->Value();
  auto* resolver = dynamic_cast<TraObjectResolver*>(aValue);
  return resolver ? resolver->GetObject() : nullptr;
}

// Order matters: no object never fits, a simple type cast then takes any object without looking at
// the class, and only after that is a class required.
bool CastFits(TObject* aObject, TClass aClass, TraDataType aSimpleTypeCast) {
  if (!aObject) return false;
  if (aSimpleTypeCast != daUnknown) return true;
  return aClass && (aClass == TObject::StaticClass() || aObject->ClassType()->InheritsFrom(aClass));
}

// A TraPropertyValue is also a TraObjectResolver but does not count here. Callers pass evaluated
// values, where a property has already given way to its member's value.
bool IsObjectValue(TraValue* aValue) {
  return dynamic_cast<TraObjectValue*>(aValue) || dynamic_cast<TraClassValue*>(aValue);
}

}  // namespace

// The calling scope has already counted itself, so 64 nested levels pass and the 65th is refused.
// The error is added only when the program has none yet, so one deep nesting does not pile up
// errors as the levels return.
bool TraNestingScope::Refused(TraProgram* aProgram, TraToken* aToken) const {
  if (depth_ <= raMaxValueNesting) return false;
  if (!aProgram->HasSyntaxErrors()) aProgram->AddSyntaxError(aToken, TraTokenSet(), raecUnexpectedToken);
  return true;
}

// ---- TraHeldObject --------------------------------------------------------------------------

TraHeldObject::TraHeldObject() = default;
// Defined here, where TraFreeWatch is a complete type, because the unique_ptr in watch_ has to
// delete it.
TraHeldObject::~TraHeldObject() = default;

TObject* TraHeldObject::Get() const {
  // An object a script made and freed since is gone, whatever now lives at its address.
  if (serial_ && raScriptObjectSerial(object_) != serial_) return nullptr;
  return object_;
}

void TraHeldObject::Set(TObject* aObject) {
  if (watch_ && object_)
    if (auto* old = dynamic_cast<TComponent*>(object_)) watch_->RemoveFreeNotification(old);
  object_ = aObject;
  // If the object had serial 7 and its address now answers 8, Get sees the difference and returns
  // null. An object no script made has serial 0, and Get then relies on the watch alone.
  serial_ = raScriptObjectSerial(aObject);
  if (auto* component = dynamic_cast<TComponent*>(aObject)) {
    // The watch is made for the first component held and reused for later ones; values that hold
    // no component never pay for it.
    if (!watch_) watch_ = std::make_unique<TraFreeWatch>(this);
    watch_->FreeNotification(component);
  }
}

// ---- TraObjectResolver ----------------------------------------------------------------------

TraObjectResolver::~TraObjectResolver() {
  // Ends the registration made in LinkVariable, so the variable does not keep a pointer to a
  // destroyed value.
  if (variable_) RemoveNotify(variable_);
}

bool TraObjectResolver::NamesAnObject() const { return !objectName_.empty() && !SameText(objectName_, "nil"); }

void TraObjectResolver::LinkVariable(TraVariableValue* aVariable) {
  if (variable_ == aVariable) return;
  // The old registration ends before the new one starts. Linking to null keeps the last name, so
  // the value can still be resolved by that name.
  if (variable_) RemoveNotify(variable_);
  variable_ = aVariable;
  if (variable_) {
    AddNotify(variable_);
    objectName_ = variable_->VarName();
  }
}

void TraObjectResolver::Notify(TraCommunicator* aSource, Byte aOperation) {
  TraValue::Notify(aSource, aOperation);
  // The variable is going away: forgetting it here keeps the destructor from calling RemoveNotify
  // on a dead object.
  if (aOperation == raopRemove && aSource == variable_) variable_ = nullptr;
}

TObject* TraObjectResolver::GetParentObject() {
  TraRelative* parent = Parent();
  TObject* object = nullptr;
  if (auto* call = dynamic_cast<TraProgramCallValue*>(parent)) {
    // The call has to run before its result value is read, since the member is resolved on what
    // the call returned.
    call->Evaluate();  // answers nothing while it is the call being run: its result is set
    object = ObjectOf(call->ResultValue());
  } else if (auto* property = dynamic_cast<TraPropertyValue*>(parent)) {
    object = ObjectOf(property->Member());
  } else if (auto* resolver = dynamic_cast<TraObjectResolver*>(parent)) {
    object = resolver->GetObject();
  } else if (auto* expression = dynamic_cast<TraExpression*>(parent)) {
    if (auto* value = dynamic_cast<TraObjectValue*>(expression->Value1())) object = value->GetObject();
  }
  if (!object)
    if (auto* resolver = dynamic_cast<TraObjectResolver*>(parent); resolver && resolver->NamesAnObject())
      object = resolver->ResolveByName();
  return object;
}

// True means the value is of an object kind, not that there is an object: a nil reference gives
// true with aObject null, which is how nil can be assigned and compared.
bool TraObjectResolver::ValueToObject(TraValue* aValue, TObject*& aObject) {
  aObject = nullptr;
  if (auto* variable = dynamic_cast<TraVariableValue*>(aValue)) aValue = variable->Value();
  // Only values that stand for objects give one: an integer is no object reference.
  if (!IsObjectValue(aValue)) return false;
  // The static cast holds because both kinds IsObjectValue accepts derive from TraObjectResolver.
  aObject = static_cast<TraObjectResolver*>(aValue)->GetObject();
  return true;
}

bool TraObjectResolver::ValueToClass(TraValue* aValue, TClass& aClass) {
  aClass = nullptr;
  if (auto* variable = dynamic_cast<TraVariableValue*>(aValue)) aValue = variable->Value();
  auto* classValue = dynamic_cast<TraClassValue*>(aValue);
  if (!classValue) return false;
  aClass = classValue->Class();
  return true;
}

TObject* TraObjectResolver::ResolveByName() {
  // A variable whose value is this very resolver would lead back here through GetObject without
  // end, so it gives null.
  if (variable_) return variable_->Value() != this ? ObjectOf(variable_->Value()) : nullptr;
  if (!NamesAnObject()) return nullptr;
  TraProgram* program = GetProgram();
  if (!program) return nullptr;
  TraValue* found = program->FindIdentifier(objectName_);
  if (!found) return nullptr;
  TraValue* value = found;
  if (auto* variable = dynamic_cast<TraVariableValue*>(value)) value = variable->Value();
  TObject* object = value != this && IsObjectValue(value) ? ObjectOf(value) : nullptr;
  // A found value that is not a reference belongs to this method. The object is read from it
  // above, before it is deleted.
  if (!found->IsReference()) delete found;
  return object;
}

TraValue* TraObjectResolver::Compare(TraValue* aValue, TraTokenType aOperator) {
  TraValue* other = aValue ? aValue->Evaluate() : nullptr;
  switch (aOperator) {
    case ttEqual:
    case ttNe: {
      TObject* mine = GetObject();
      TObject* theirs = nullptr;
      // Null tells the caller that the other side is no object value at all; nil passes with
      // theirs null, so two nil references compare as equal.
      if (!ValueToObject(other, theirs)) return nullptr;
      // One expression serves both operators. For "<>" on different objects, mine == theirs is
      // false and aOperator == ttEqual is false, so the result is true.
      return Temporary(new TraBooleanValue((mine == theirs) == (aOperator == ttEqual)));
    }
    case ttIs: {
      TClass aClass = nullptr;
      if (!ValueToClass(other, aClass) || !aClass) return nullptr;
      TObject* mine = GetObject();
      // A nil reference is of no class: "is" then answers false rather than null.
      return Temporary(new TraBooleanValue(mine && mine->ClassType()->InheritsFrom(aClass)));
    }
    default:
      return Temporary(new TraBooleanValue(false));
  }
}

// ---- TraObjectValue -------------------------------------------------------------------------

TraObjectValue::TraObjectValue(TObject* aObject) { object_.Set(aObject); }

void TraObjectValue::Publish(TPublisher<TraObjectValue>& p) {
  p.Property("ObjectName", &TraObjectValue::ObjectName, &TraObjectValue::SetObjectName);
}

TObject* TraObjectValue::GetObject() {
  if (SameText(ObjectName(), "nil")) return nullptr;
  if (!ObjectName().empty()) return ResolveByName();
  return object_.Get();
}

void TraObjectValue::SetObject(TObject* aObject) {
  if (TraVariableValue* variable = LinkedVariable()) {
    // The write lands in the value the variable holds and nothing is kept here. The test against
    // this stops a variable that holds this value from recursing.
    if (auto* target = dynamic_cast<TraObjectResolver*>(variable->Value()); target && target != this)
      target->SetObject(aObject);
    return;
  }
  object_.Set(aObject);
}

String TraObjectValue::GetDisplayText() {
  TObject* object = GetObject();
  if (!object) return String();
  // The first match wins, so a communicator shows its UserName even where it is a component too.
  if (auto* communicator = dynamic_cast<TppCommunicator*>(object)) return communicator->UserName();
  if (auto* component = dynamic_cast<TComponent*>(object)) return component->Name();
  return object->ClassName();
}

void TraObjectValue::CopyFrom(TraValue* aValue) {
  TraObjectResolver::CopyFrom(aValue);
  if (auto* other = dynamic_cast<TraObjectValue*>(aValue)) {
    // The link to a variable is not copied, but its name is, so a copy of a linked value finds its
    // object by name.
    SetObjectName(other->ObjectName());
    // Going through Set gives the copy its own serial and free watch; TraHeldObject itself cannot
    // be copied.
    object_.Set(other->object_.Get());
  }
}

void TraObjectValue::ClearValues() {
  TraObjectResolver::ClearValues();
  object_.Set(nullptr);
}

bool TraObjectValue::Assign(TraValue* aValue) {
  TObject* object = nullptr;
  const bool accepted = ValueToObject(aValue ? aValue->Evaluate() : nullptr, object);
  if (accepted) SetObject(object);
  // Sent whether or not the value was accepted; the return value alone tells the two apart.
  SendNotify(raopValueChange);
  return accepted;
}

// ---- TraClassValue --------------------------------------------------------------------------

TraClassValue::TraClassValue(TClass aClass) : class_(aClass) { SetResultValue(new TraObjectValue()); }

TraClassValue::~TraClassValue() {
  // Members are always owned, while the cast argument may be shared, so it goes through
  // DropCastArgument.
  FreeField(member_);
  DropCastArgument();
}

void TraClassValue::Publish(TPublisher<TraClassValue>& p) {
  p.Property("ObjectName", &TraClassValue::ObjectName, &TraClassValue::SetObjectName);
  p.Property("SimpleTypeCast", &TraClassValue::SimpleTypeCast, &TraClassValue::SetSimpleTypeCast);
}

TraObjectValue* TraClassValue::Result() const { return dynamic_cast<TraObjectValue*>(ResultValue()); }

void TraClassValue::DropCastArgument() {
  TraValue* argument = castArgument_;
  // The field is cleared before the argument is freed or unlinked, so a call back into RemoveChild
  // or Notify no longer finds it here.
  castArgument_ = nullptr;
  if (!argument) return;
  if (ownsCastArgument_) FreeOwned(argument);
  else RemoveNotify(argument);
  ownsCastArgument_ = false;
}

TObject* TraClassValue::GetObject() {
  // Reads what the last ComputeCast stored and does not compute the cast, so Evaluate or Assign
  // has to run first.
  if (castArgument_) return Result() ? Result()->GetObject() : nullptr;
  if (LinkedVariable()) return ResolveByName();
  if (TObject* held = held_.Get()) return held;
  if (Result())
    if (TObject* stored = Result()->GetObject()) return stored;
  if (!NamesAnObject()) return nullptr;
  TObject* named = ResolveByName();
  // Keeps the object so that later reads skip the lookup by name. Once the held object is freed,
  // held_ reads null and the name is resolved again.
  held_.Set(named);
  return named;
}

void TraClassValue::SetObject(TObject* aObject) {
  if (TraVariableValue* variable = LinkedVariable()) {
    if (auto* target = dynamic_cast<TraObjectResolver*>(variable->Value()); target && target != this)
      target->SetObject(aObject);
    return;
  }
  if (Result()) Result()->SetObject(aObject);
}

// Needs a cast argument. In "T(x)" the argument gives the object and class_ the class; in "x as T"
// the roles are swapped.
bool TraClassValue::ComputeCast() {
  if (evaluating_) return false;
  evaluating_ = true;
  TObject* object = nullptr;
  TClass aClass = class_;
  TraValue* argument = castArgument_->Evaluate();
  if (NamesAnObject() || LinkedVariable()) {
    // "x as T": this value names the object, the argument the class.
    TraValue* saved = castArgument_;
    // With the argument in place GetObject would return the result of the previous cast instead of
    // x, so it is taken out for this one call.
    castArgument_ = nullptr;
    object = GetObject();
    castArgument_ = saved;
    ValueToClass(argument, aClass);
  } else {
    ValueToObject(argument, object);
  }
  // A misfit stores null instead of leaving the old result, so a failed cast does not show the
  // object of an earlier run.
  if (Result()) Result()->SetObject(CastFits(object, aClass, simpleTypeCast_) ? object : nullptr);
  evaluating_ = false;
  return true;
}

// A small state machine: expected holds the tokens allowed next, and mandatory says whether their
// absence is an error. For "T(x).M", "(" demands a name, the name demands ")", and after that "."
// is optional and hands the rest to a TraPropertyValue.
void TraClassValue::Compile(TraProgram* aProgram, TraToken* aToken) {
  TraNestingScope nesting;
  if (nesting.Refused(aProgram, aToken)) return;
  // Only a class or type name casts with brackets; a named object or a member does not.
  const bool canCast = !NamesAnObject() && !LinkedVariable() && !dynamic_cast<TraPropertyValue*>(Parent());
  TraTokenSet expected{ttLBracket, ttPeriod, ttAs};
  if (canCast) expected.Include(ttLParen);
  bool mandatory = false;
  bool afterAs = false;
  Integer code = raecExpected;
  for (;;) {
    TraToken* token = aProgram->NextToken();
    if (!token) {
      if (mandatory) aProgram->CheckToken(token, aProgram->LastToken(), code, expected);
      return;
    }
    const TraTokenType kind = token->TokenType();
    // Where nothing more is required, a foreign token ends this value and is put back for the
    // caller to read. In the middle of a cast it is a syntax error.
    if (!expected.Contains(kind)) {
      if (mandatory) aProgram->CheckToken(token, aProgram->LastToken(), code, expected);
      else aProgram->PreviousToken();
      return;
    }
    code = raecExpected;
    switch (kind) {
      case ttLParen:
        typeCastOpen_ = true;
        // Stays set after the bracket closes: GetDataType uses it to tell "T(x)" from "x as T".
        sawCastParen_ = true;
        expected = {ttIdentifier, ttType};
        mandatory = true;
        break;
      case ttIdentifier:
      case ttType:
        // After "as" the type ends this value here. In a bracket cast mandatory stays true, so the
        // ")" must follow.
        if (!CompileCastArgument(aProgram, token, afterAs) || afterAs) return;
        expected = {ttRParen};
        break;
      case ttRParen:
        typeCastOpen_ = false;
        expected = {ttLBracket, ttPeriod};
        mandatory = false;
        break;
      case ttAs:
        afterAs = true;
        expected = {ttType};
        code = raecNotTypeIdentifier;
        mandatory = true;
        break;
      default: {  // "." or "["
        auto* property = new TraPropertyValue();
        property->Terminators() = property->Terminators() + Terminators();
        // The parent is set before Compile because the property takes the class that declares its
        // member from its parent.
        property->SetParent(this);
        property->Compile(aProgram, token);
        // A replaced property has already left the tree and the call stands in its place as the
        // member, so only the empty shell is deleted here.
        if (property->Replaced()) delete property;
        return;
      }
    }
  }
}

bool TraClassValue::CompileCastArgument(TraProgram* aProgram, TraToken* aToken, bool afterAs) {
  TraValue* found = aProgram->FindIdentifier(aToken->GetText());
  if (!found) {
    aProgram->AddSyntaxError(aToken, TraTokenSet(),
                             aToken->TokenType() == ttType ? raecNotTypeIdentifier : raecUndeclared);
    return false;
  }
  // A plain variable has no continuation, so one that holds an object is swapped for a linked
  // value that can compile what follows the name, as in "T(x.y)".
  if (TraObjectResolver* linked = raLinkedObjectValue(found)) found = linked;
  DropCastArgument();
  // A reference belongs to someone else, so it is only listened to, and Notify clears the field
  // when it goes. Any other value becomes an owned child.
  if (found->IsReference()) {
    castArgument_ = found;
    AddNotify(found);
  } else {
    // The child type comes before SetParent because AddChild sorts children by it; AddChild then
    // sets castArgument_ and ownsCastArgument_.
    found->SetChildType(raCastArgumentChild);
    found->SetParent(this);
  }
  TraTokenSet terminators = found->Terminators() + TraTokenSet{ttRParen};
  // No bracket encloses a type after "as", so what ends the whole value has to end the type as
  // well.
  if (afterAs) terminators = terminators + Terminators();
  raCompileContinuation(found, aProgram, aToken, terminators);
  return !aProgram->HasSyntaxErrors();
}

TraValue* TraClassValue::Evaluate() {
  // Reached again while its own cast is being computed, the value answers itself instead of
  // recursing.
  if (evaluating_) return this;
  if (castArgument_) {
    // A simple type cast of a plain value ("Integer(x)") gives the value itself.
    if (simpleTypeCast_ != daUnknown) {
      TraValue* argument = castArgument_->Evaluate();
      TraValue* inner = argument;
      if (auto* variable = dynamic_cast<TraVariableValue*>(inner)) inner = variable->Value();
      // A plain value is handed back unconverted. An object goes on to ComputeCast, where a simple
      // type cast accepts any class.
      if (!IsObjectValue(inner)) return argument;
    }
    // The cast result has to be stored before the member runs: the member finds its object through
    // this value's GetObject.
    if (!ComputeCast()) return this;
    if (member_) return member_->Evaluate();
    return Result();
  }
  if (member_) return member_->Evaluate();
  return this;
}

// A value that names an object is the left side of "x as T" and takes the class from the other
// side; otherwise this value is the class and the other side the object.
TraValue* TraClassValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  TraValue* other = aValue ? aValue->Evaluate() : nullptr;
  TObject* object = nullptr;
  TClass aClass = nullptr;
  if (NamesAnObject()) {
    object = GetObject();
    ValueToClass(other, aClass);
  } else {
    ValueToObject(other, object);
    aClass = class_;
  }
  if (!object || (simpleTypeCast_ == daUnknown && !aClass)) return nullptr;
  auto* result = static_cast<TraObjectValue*>(Temporary(new TraObjectValue()));
  // A cast that does not fit gives a new object value holding nothing, whereas the null above
  // means that an object or a class was missing.
  if (aOperator == ttAs && CastFits(object, aClass, simpleTypeCast_)) result->SetObject(object);
  return result;
}

bool TraClassValue::Assign(TraValue* aValue) {
  // A cast as the target ("TComponent(x).Tag := 3") writes to the cast object.
  if (castArgument_) ComputeCast();
  // With a member, the assignment is to the member and the object reference stays as it is.
  if (member_) return member_->Assign(aValue);
  TObject* object = nullptr;
  bool accepted = ValueToObject(aValue ? aValue->Evaluate() : nullptr, object);
  // An object of another class is refused: the variable's members are described for its class.
  TClass target = class_;
  // The variable's own class value is asked at run time and outranks class_.
  if (TraVariableValue* variable = LinkedVariable())
    if (auto* value = dynamic_cast<TraClassValue*>(variable->Value())) target = value->Class();
  // Nil passes, since there is no object to test, and so does any object when no target class is
  // known.
  if (accepted && object && target && !object->ClassType()->InheritsFrom(target)) accepted = false;
  if (accepted) SetObject(object);
  SendNotify(raopValueChange);
  return accepted;
}

String TraClassValue::GetDisplayText() { return class_ ? class_->ClassName() : String(); }

void TraClassValue::CopyFrom(TraValue* aValue) {
  TraObjectResolver::CopyFrom(aValue);
  if (auto* other = dynamic_cast<TraClassValue*>(aValue)) {
    class_ = other->class_;
    simpleTypeCast_ = other->simpleTypeCast_;
    SetObjectName(other->ObjectName());
  }
  // Without a result value SetObject would drop the object and a cast would have nowhere to store
  // its outcome.
  if (!Result()) SetResultValue(new TraObjectValue());
}

TraDataType TraClassValue::GetDataType() {
  // "Integer(x)" reports the type of x. In "x as T" the argument is the class, so it is left out
  // and the answer is daClass; a member decides the type in either form.
  if (castArgument_ && sawCastParen_ && !member_) return castArgument_->GetDataType();
  if (member_) return member_->GetDataType();
  return daClass;
}

void* TraClassValue::GetValuePointer() { return Result() ? Result()->GetValuePointer() : nullptr; }

void TraClassValue::ClearValues() {
  TraObjectResolver::ClearValues();
  // An argument that is only referenced is left untouched, since clearing it would change a value
  // this cast does not own.
  if (castArgument_ && ownsCastArgument_) castArgument_->ClearValues();
  if (member_) member_->ClearValues();
}

void TraClassValue::AddChild(TraRelative* aChild) {
  auto* value = dynamic_cast<TraValue*>(aChild);
  if (value && aChild->ChildType() == raMemberChild) {
    // Replacing a member frees the old one; adding the same one again must not, or the field would
    // point to freed memory.
    if (member_ != value) FreeField(member_);
    member_ = value;
    // This flag makes an enclosing TraPropertyValue pass assignments on to this value's member
    // instead of setting its own property.
    SetHasPropertyValue(true);
    return;
  }
  if (value && aChild->ChildType() == raCastArgumentChild) {
    if (castArgument_ != value) DropCastArgument();
    castArgument_ = value;
    ownsCastArgument_ = true;
    return;
  }
  TraObjectResolver::AddChild(aChild);
}

// Only forgets the child without freeing it, so whoever detaches it takes over the ownership.
int TraClassValue::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == member_) {
    member_ = nullptr;
    SetHasPropertyValue(false);
    return 0;
  }
  if (aChild && aChild == castArgument_ && ownsCastArgument_) {
    castArgument_ = nullptr;
    ownsCastArgument_ = false;
    return 0;
  }
  return TraObjectResolver::RemoveChild(aChild);
}

void TraClassValue::Notify(TraCommunicator* aSource, Byte aOperation) {
  TraObjectResolver::Notify(aSource, aOperation);
  // Covers the referenced argument only; an owned one leaves through RemoveChild.
  if (aOperation == raopRemove && aSource == castArgument_ && !ownsCastArgument_) castArgument_ = nullptr;
}

// ---- TraPropertyValue -----------------------------------------------------------------------

TraPropertyValue::TraPropertyValue(const String& aName) : propertyName_(aName) {
  // Lets a TraClassValue parent store this value as its member when SetParent is called.
  SetChildType(raMemberChild);
  ExpectedTokens() = {ttIdentifier, ttNumber, ttString, ttType, ttLParen, ttLBracket};
  Terminators() = {ttSemiColon, ttPeriod};
}

TraPropertyValue::~TraPropertyValue() { FreeField(member_); }

void TraPropertyValue::Publish(TPublisher<TraPropertyValue>& p) {
  p.Property("PropertyName", &TraPropertyValue::PropertyName, &TraPropertyValue::SetPropertyName);
}

// Gives the object from the last load and does not load the property itself.
TObject* TraPropertyValue::GetObject() { return ObjectOf(member_); }

void TraPropertyValue::Compile(TraProgram* aProgram, TraToken* aToken) {
  TraNestingScope nesting;
  if (nesting.Refused(aProgram, aToken)) return;
  TraToken* nameToken = aToken;
  if (aToken && aToken->TokenType() == ttLBracket) {
    // "x[...]": the class's default indexed property sees the bracket.
    aProgram->PreviousToken();
    propertyName_.clear();
  } else {
    nameToken = aProgram->NextToken();
    if (aProgram->CheckToken(nameToken, aProgram->LastToken(), raecExpected, {ttIdentifier, ttType}) || !nameToken)
      return;
    propertyName_ = nameToken->GetText();
  }
  TraValue* member = nullptr;
  // The member is looked up in the class known at compile time, not in the object that will be
  // there at run time. With no known class, every name is reported as undeclared.
  const TClass aClass = raMemberClassOf(dynamic_cast<TraValue*>(Parent()));
  if (!aClass || !TraClassManager::CreateMemberValue(aClass, propertyName_, member)) {
    aProgram->AddSyntaxError(nameToken, TraTokenSet(), raecUndeclared);
    return;
  }
  member->Terminators() = member->Terminators() + Terminators();
  if (dynamic_cast<TraProgramCallValue*>(member)) {
    // A method or indexed property takes this value's place under the parent.
    TraRelative* parent = Parent();
    // Leaving the parent comes first: a class value frees the member it still holds when another
    // is added, and that would be this object in the middle of its own Compile. The parent is read
    // beforehand because it is gone afterwards.
    SetParent(nullptr);
    // Tells the caller that this value no longer belongs to the tree and is the caller's to
    // delete.
    replaced_ = true;
    member->SetChildType(raMemberChild);
    member->SetParent(parent);
    member->Compile(aProgram, nameToken);
    return;
  }
  member->SetChildType(raMemberChild);
  member->SetParent(this);
  member->Compile(aProgram, nameToken);
}

bool TraPropertyValue::Load(TObject*& aObject) {
  aObject = GetParentObject();
  // Copies the property's current value from the object into member_, which serves as the buffer
  // for reading.
  return aObject && member_ && TraClassManager::GetPropValue(aObject, propertyName_, member_);
}

TraValue* TraPropertyValue::Evaluate() {
  TObject* object = nullptr;
  // In "a.B.C", B is loaded into its member value first; evaluating that value then runs C, which
  // finds B's object through its parent. Null means there was no object or the read failed.
  return Load(object) ? member_->Evaluate() : nullptr;
}

bool TraPropertyValue::Assign(TraValue* aValue) {
  bool accepted = false;
  TObject* object = GetParentObject();
  if (object && member_) {
    // For "a.B.C := 3" B is only read, and the assignment goes on into the object it gave. For
    // "a.B := 3" there is nothing further, so the property is written on a's object, unless this
    // value or its member is read-only.
    if (member_->HasPropertyValue())
      accepted = TraClassManager::GetPropValue(object, propertyName_, member_) && member_->Assign(aValue);
    else if (!IsReadOnly() && !member_->IsReadOnly())
      accepted = TraClassManager::SetPropValue(object, propertyName_, aValue);
  }
  SendNotify(raopValueChange);
  return accepted;
}

TraValue* TraPropertyValue::Operate(TraValue* aValue, TraTokenType aOperator) {
  if (member_ && member_->HasPropertyValue()) return member_->Operate(aValue, aOperator);
  TObject* object = nullptr;
  return Load(object) ? member_->Evaluate()->Operate(aValue, aOperator) : nullptr;
}

TraValue* TraPropertyValue::Compare(TraValue* aValue, TraTokenType aOperator) {
  if (member_ && member_->HasPropertyValue()) return member_->Compare(aValue, aOperator);
  TObject* object = nullptr;
  return Load(object) ? member_->Evaluate()->Compare(aValue, aOperator) : nullptr;
}

void TraPropertyValue::ClearValues() {
  TraObjectResolver::ClearValues();
  if (member_) member_->ClearValues();
}

void TraPropertyValue::AddChild(TraRelative* aChild) {
  auto* value = dynamic_cast<TraValue*>(aChild);
  if (!value) {
    TraObjectResolver::AddChild(aChild);
    return;
  }
  // Any value added becomes the member, whatever its child type, and the one before it is freed.
  if (member_ != value) FreeField(member_);
  member_ = value;
}

int TraPropertyValue::RemoveChild(TraRelative* aChild) {
  if (aChild && aChild == member_) {
    member_ = nullptr;
    return 0;
  }
  return TraObjectResolver::RemoveChild(aChild);
}

// ---- helpers --------------------------------------------------------------------------------

TClass raMemberClassOf(TraValue* aValue) {
  // Wrappers are peeled off until a class value is reached: a variable gives its value, a call its
  // result, a property its member. A plain TraObjectValue carries no class and gives null, so no
  // members can be compiled on it.
  if (auto* variable = dynamic_cast<TraVariableValue*>(aValue)) aValue = variable->Value();
  if (auto* classValue = dynamic_cast<TraClassValue*>(aValue)) return classValue->Class();
  if (auto* call = dynamic_cast<TraProgramCallValue*>(aValue)) return raMemberClassOf(call->ResultValue());
  if (auto* property = dynamic_cast<TraPropertyValue*>(aValue)) return raMemberClassOf(property->Member());
  return nullptr;
}

TraObjectResolver* raLinkedObjectValue(TraValue* aValue) {
  auto* variable = TraValueAs<TraVariableValue>(aValue);
  // A typed value is no object: most variables answer here without a class test.
  if (!variable || !variable->Value() || variable->Value()->ValueKind() >= TraValueKind::Integer) return nullptr;
  TraObjectResolver* linked = nullptr;
  if (auto* classValue = dynamic_cast<TraClassValue*>(variable->Value())) {
    // Only the class and the cast type are taken over, not the object; that is read from the
    // variable each time. The caller owns the new value.
    auto* value = new TraClassValue(classValue->Class());
    value->SetSimpleTypeCast(classValue->SimpleTypeCast());
    linked = value;
  } else if (dynamic_cast<TraObjectValue*>(variable->Value())) {
    linked = new TraObjectValue();
  } else {
    return nullptr;
  }
  // Linking also sets the object name, so Compile treats the new value as a named object and does
  // not accept a cast bracket after it.
  linked->LinkVariable(variable);
  return linked;
}

void raCompileContinuation(TraValue* aValue, TraProgram* aProgram, TraToken* aToken, const TraTokenSet& aTerminators) {
  // Variables and typed values have no continuation: no class test for them.
  if (aValue->ValueKind() == TraValueKind::Variable || aValue->ValueKind() >= TraValueKind::Integer) return;
  // Of the object values only class values and calls read on; a plain TraObjectValue ends at its
  // name.
  if (!dynamic_cast<TraClassValue*>(aValue) && !dynamic_cast<TraProgramCallValue*>(aValue)) return;
  const TraTokenSet saved = aValue->Terminators();
  aValue->Terminators() = saved + aTerminators;
  aValue->Compile(aProgram, aToken);
  // The terminators are put back because the extra ones belong to this place in the source, and
  // the value may be a shared reference that is compiled again elsewhere.
  aValue->Terminators() = saved;
}
