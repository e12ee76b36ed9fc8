// The nodes a compiled script is made of. TraCommunicator links nodes both ways so that a node
// hears when another changes or goes (operation 0 destroyed, 3 renamed, 6 source changed,
// 7 value changed). TraRelative owns its ordinary children and files other children by their
// ChildType; freeing a parent frees its children, last to first. TraCompilable knows its
// terminator tokens and its program; TraStatement runs and owns its result value.
#pragma once

#include <memory>
#include <vector>

#include "platform/components/TypInfo.h"
#include "platform/runtime/LinkSet.h"
#include "report/script/TokenKinds.h"

class TraCommunicator;
class TraProgram;
class TraStatement;
class TraThrowAwayBin;
class TraToken;
class TraValue;

// Notification operations.
constexpr Byte raopRemove = 0;        // the source is being destroyed
constexpr Byte raopRename = 3;        // an event handler followed its component's new name
constexpr Byte raopSourceChange = 6;  // a program's source text changed
constexpr Byte raopValueChange = 7;   // a value changed

// Roles under which a parent files a child.
constexpr Integer raOrdinaryChild = 0;
constexpr Integer raResultValueChild = 10;
constexpr Integer raSyntaxErrorChild = 16;

using TraNotifyEvent = TMethodRef<void(TObject* Sender, TraCommunicator* aSource, Byte aOperation)>;

class TraCommunicator : public TPersistent {
  KOVAR_CLASS(TraCommunicator, TPersistent)

  TraCommunicator() = default;
  // Tells every linked object that this one goes (operation 0).
  ~TraCommunicator() override;

  // Links both ways; linking twice keeps one link on each side.
  void AddNotify(TraCommunicator* aObject);
  void RemoveNotify(TraCommunicator* aObject);
  // Notify(self, operation) on every linked object, the last link first.
  void SendNotify(Byte aOperation) {
    if (notifies_) SendNotifyToLinked(aOperation);
  }
  // OnNotify first; operation 0 then drops the link to the source.
  virtual void Notify(TraCommunicator* aSource, Byte aOperation);

  int NotifyCount() const { return notifies_ ? notifies_->Count() : 0; }
  TraCommunicator* GetNotify(int index) const { return notifies_->At(index); }
  bool IsLinked(const TraCommunicator* aObject) const;
  // The list exists only while it has entries.
  bool HasNotifyList() const { return notifies_ != nullptr; }

  TraNotifyEvent OnNotify;

 private:
  void SendNotifyToLinked(Byte aOperation);
  void Link(TraCommunicator* aObject);
  void Unlink(TraCommunicator* aObject);

  std::unique_ptr<TLinkSet<TraCommunicator>> notifies_;
};

class TraRelative : public TraCommunicator {
  KOVAR_CLASS(TraRelative, TraCommunicator)

  TraRelative() = default;
  // Leaves the parent, then frees the ordinary children from the last to the first.
  ~TraRelative() override;

  static void Publish(TPublisher<TraRelative>& p);

  TraRelative* Parent() const { return parent_; }
  // Leaves the old parent and is filed by the new one under its ChildType.
  virtual void SetParent(TraRelative* aParent);
  Integer ChildType() const { return childType_; }
  // The role an object of the class starts with.
  virtual Integer InitialChildType() const { return raOrdinaryChild; }
  // Streams write the role when it is not 0, and also when 0 is not the class's own, so that
  // what is read back has the role it was written with.
  bool IsChildTypeStored() const { return childType_ != raOrdinaryChild || InitialChildType() != raOrdinaryChild; }
  // Leaves the parent and joins it again, so that it files the child under the new role.
  void SetChildType(Integer aChildType);

  // The ordinary children, which the relative owns. Classes that keep children of other
  // roles in fields override AddChild and RemoveChild.
  virtual int ChildCount() const { return static_cast<int>(children_.size()); }
  virtual TraRelative* GetChild(int index) const { return children_.at(static_cast<std::size_t>(index)); }
  virtual void AddChild(TraRelative* aChild);
  virtual void InsertChild(int index, TraRelative* aChild);
  virtual int IndexOfChild(const TraRelative* aChild) const;
  // The former index, -1 when the object was no child.
  virtual int RemoveChild(TraRelative* aChild);

  bool FreeingChildren() const { return freeingChildren_; }
  // This object as a statement, or null: the run loops ask it for every child they run.
  virtual TraStatement* AsStatement() { return nullptr; }

 protected:
  // Frees an owned child that a field holds (result values, operands): detached first, so
  // that it does not call back into a parent that is going.
  static void FreeOwned(TraRelative* aChild);
  // Takes the part a field holds out of it and frees it.
  template <class T>
  static void FreeField(T*& aField) {
    T* part = aField;
    aField = nullptr;
    FreeOwned(part);
  }
  // The field holds the new part; the one it held before is freed.
  template <class T>
  static void ReplaceField(T*& aField, T* aPart) {
    if (aField != aPart) FreeField(aField);
    aField = aPart;
  }
  // Parents a nested object under a role: this object's AddChild files it by that role.
  void FileInRole(TraRelative* aChild, Integer aRole);

 private:
  // Whether the child is in children_.
  bool IsListed(const TraRelative* aChild) const;

  std::vector<TraRelative*> children_;
  TraRelative* parent_ = nullptr;
  // The relative whose children_ holds this one, so that filing a child needs no search.
  TraRelative* listedIn_ = nullptr;
  Integer childType_ = raOrdinaryChild;
  bool freeingChildren_ = false;
};

class TraCompilable : public TraRelative {
  KOVAR_CLASS(TraCompilable, TraRelative)

  TraCompilable() = default;

  // Reads the object's text from the program's tokens, starting at the given one.
  virtual void Compile(TraProgram* aProgram, TraToken* aToken) = 0;
  // The program the object belongs to: its parent when that is a program, else the parent's
  // program; null outside a program.
  TraProgram* GetProgram() const;
  // Non-null only for programs.
  virtual TraProgram* AsProgram() { return nullptr; }
  // Where temporaries made for this object go: a program answers its own (made on first
  // request), a value its own or its program's; null by default.
  virtual TraThrowAwayBin* GetThrowAwayBin() { return nullptr; }

  // Kinds that end this object's text; the creator fills it before compiling.
  TraTokenSet& Terminators() { return terminators_; }
  const TraTokenSet& Terminators() const { return terminators_; }
  // Kinds allowed next (call values fill it).
  TraTokenSet& ExpectedTokens() { return expected_; }
  const TraTokenSet& ExpectedTokens() const { return expected_; }

 protected:
  // The nearest compilable ancestor that is a program.
  TraCompilable* ProgramNode() const;

 private:
  TraTokenSet terminators_;
  TraTokenSet expected_;
};

class TraStatement : public TraCompilable {
  KOVAR_CLASS(TraStatement, TraCompilable)

  TraStatement() = default;
  ~TraStatement() override;

  TraStatement* AsStatement() override { return this; }
  // Runs the statement; the value it produced, or null.
  virtual TraValue* Execute() = 0;
  // Resets what a run left in the values below this statement.
  virtual void ClearValues();

  TraValue* ResultValue() const { return resultValue_; }
  // Frees the old result value; the new one (owned) becomes a child with ChildType 10,
  // marked as a reference.
  void SetResultValue(TraValue* aValue);

  // A value filed under ChildType 10 becomes the result value; anything else is ordinary.
  void AddChild(TraRelative* aChild) override;
  int RemoveChild(TraRelative* aChild) override;

 private:
  TraValue* resultValue_ = nullptr;
};

// One syntax error of a program, filed in the program's error list (ChildType 16).
class TraSyntaxError : public TraRelative {
  KOVAR_CLASS(TraSyntaxError, TraRelative)

  TraSyntaxError();

  static void Publish(TPublisher<TraSyntaxError>& p);

  // "Error: <program>, Line <no>: <message>"; the program is the parent.
  String GetDescription() const;

  Integer CharPos = 0;
  Integer ErrorCode = -1;
  Integer LineNo = 0;
  String Msg;
  // The text of the token at which the error was found.
  String TokenText;
};
