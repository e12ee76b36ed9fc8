// Small component classes with one published property of every kind, shared by the tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/components/ClassRegistry.h"
#include "platform/components/Collection.h"
#include "platform/components/Component.h"
#include "platform/components/ComponentStreams.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"

namespace fixtures {

KOVAR_ENUM_TYPE(TTestAlign, alNone, alTop, alBottom, alClient)
KOVAR_ENUM_TYPE(TTestFontStyle, fsBold, fsItalic, fsUnderline, fsStrikeOut)
using TTestFontStyles = TSet<TTestFontStyle>;

// Colours: integers that are written as identifiers where a name exists.
inline bool ColorToIdent(Int64 value, String& ident) {
  // On a match the identifier is filled in and true returned. For another value the identifier is
  // left untouched and false tells the caller that no name exists.
  if (value == 0) { ident = "clBlack"; return true; }
  if (value == 0xFFFFFF) { ident = "clWhite"; return true; }
  return false;
}
// The inverse of ColorToIdent, ignoring case. Both functions must list the same names and values,
// or a colour written as an identifier would not read back as the same number.
inline bool IdentToColor(const String& ident, Int64& value) {
  if (SameText(ident, "clBlack")) { value = 0; return true; }
  if (SameText(ident, "clWhite")) { value = 0xFFFFFF; return true; }
  return false;
}
inline const TTypeInfo* TypeInfoColor() {
  // A function-local static is built once, on first use, and lives to the end of the program, so
  // the returned address stays valid.
  static const TTypeInfo info = MakeIntegerType("TColor", IdentToColor, ColorToIdent);
  return &info;
}

// Counts live instances so tests can prove a failed read leaves nothing behind.
inline int& LiveCount() {
  // A static inside an inline function is one object for the whole program, so test files that
  // include this header share a single count.
  static int count = 0;
  return count;
}

class TTestFont : public TPersistent {
  KOVAR_CLASS(TTestFont, TPersistent)
  String FName;
  Integer FSize = 10;
  TTestFontStyles FStyle;
  Integer FColor = 0;
  void Assign(TPersistent* Source) override {
    // The cast gives null for a null source or one of another class. Both then go to the inherited
    // Assign.
    if (auto* f = dynamic_cast<TTestFont*>(Source)) {
      FName = f->FName; FSize = f->FSize; FStyle = f->FStyle; FColor = f->FColor;
      return;
    }
    inherited::Assign(Source);
  }
  static void Publish(TPublisher<TTestFont>& p) {
    p.Property("Name", &TTestFont::FName);
    // The default must equal the field's initial value. A property at its default is not written,
    // so after reading it has whatever the constructor set, here 10.
    p.Property("Size", &TTestFont::FSize).Default(10);
    p.Property("Style", &TTestFont::FStyle).Default({});
    p.Property("Color", &TTestFont::FColor).Default(0).Type(TypeInfoColor());
  }
};

class TTestItem : public TCollectionItem {
  KOVAR_CLASS(TTestItem, TCollectionItem)
  using TCollectionItem::TCollectionItem;
  String FCaption;
  Integer FWidth = 64;
  void Assign(TPersistent* Source) override {
    // Copies both published fields. A new field must be added here too, or copying a collection
    // would lose it.
    if (auto* i = dynamic_cast<TTestItem*>(Source)) { FCaption = i->FCaption; FWidth = i->FWidth; return; }
    inherited::Assign(Source);
  }
  static void Publish(TPublisher<TTestItem>& p) {
    p.Property("Caption", &TTestItem::FCaption);
    p.Property("Width", &TTestItem::FWidth).Default(64);
  }
};

// Owns its font, items and lines through unique pointers, while link, parent and children are
// plain pointers to components owned elsewhere. Parent and owner are separate relations: the owner
// frees a component, the parent decides where it is listed in a stream.
class TTestComponent : public TComponent {
  KOVAR_CLASS(TTestComponent, TComponent)
  explicit TTestComponent(TComponent* AOwner)
      : TComponent(AOwner), FFont(std::make_unique<TTestFont>()),
        FItems(std::make_unique<TOwnedCollection>(this, TTestItem::StaticClass())),
        FLines(std::make_unique<TStringList>()) {
    ++LiveCount();
  }
  ~TTestComponent() override {
    --LiveCount();
    // Takes this component out of its parent's list, which would otherwise keep a dangling
    // pointer.
    SetParentComponent(nullptr);
    // Children may outlive their parent, since another component can own them. Without this their
    // own destructors would later erase themselves from a list that no longer exists.
    for (TTestComponent* child : children_) child->parent_ = nullptr;
    // The name is still readable because the base class part is destroyed after this body.
    if (log_) log_->push_back(Name());
  }

  // Published state.
  String FCaption;
  Integer FCount = 0;
  bool FFlag = false;
  bool FVisible = true;
  TTestAlign FAlign = alNone;
  TTestFontStyles FStyles;
  Double FRatio = 0;
  Single FScale = 0;
  Extended FPrecise = 0;
  Currency FAmount;
  Double FWhen = 0;
  Int64 FBig = 0;
  WideString FWide;
  char FLetter = 'A';
  bool FHidden = false;
  String FSecret;
  TNotifyEvent FOnClick;
  Variant FValue;
  std::vector<Byte> FData;

  TTestFont* Font() const { return FFont.get(); }
  // Copies the contents into the component's own font and leaves the passed object with the
  // caller. The setters for items and lines work the same way.
  void SetFont(TTestFont* v) { FFont->Assign(v); }
  TCollection* Items() const { return FItems.get(); }
  void SetItems(TCollection* v) { FItems->Assign(v); }
  TStrings* Lines() const { return FLines.get(); }
  void SetLines(TStrings* v) { FLines->Assign(v); }
  TTestComponent* Link() const { return link_; }
  // Setting the same link again does nothing. Otherwise the notice is withdrawn from the old
  // target before the new one is asked for it, so a component hears of the freeing of its current
  // target. Null simply clears the link.
  void SetLink(TTestComponent* v) {
    if (link_ == v) return;
    if (link_) link_->RemoveFreeNotification(this);
    link_ = v;
    if (link_) link_->FreeNotification(this);
  }
  // Derived from the count, so a count of 3 gives 6. It is published without a setter.
  Integer Computed() const { return FCount * 2; }
  // The condition for storing the Secret property: setting FHidden keeps it out of the stream.
  bool SecretStored() const { return !FHidden; }

  void Notification(TComponent* AComponent, TOperation Operation) override {
    inherited::Notification(AComponent, Operation);
    // The leaving component may be a sibling or, through FreeNotification, one with another owner.
    // The link is cleared directly, as SetLink would call back into a component that is going
    // away.
    if (Operation == opRemove && AComponent == link_) link_ = nullptr;
  }

  // Children: components whose parent is this one; the root lists those without parent.
  bool HasParent() const override { return parent_ != nullptr; }
  TComponent* GetParentComponent() const override { return parent_; }
  // Keeps parent_ and the parent's children_ in step: leave the old list first, then join the end
  // of the new one. A value that is no TTestComponent, such as the form, becomes a null parent,
  // and the root then lists this component itself.
  void SetParentComponent(TComponent* Value) override {
    auto* p = dynamic_cast<TTestComponent*>(Value);
    if (parent_) std::erase(parent_->children_, this);
    parent_ = p;
    if (parent_) parent_->children_.push_back(this);
  }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    (void)Root;
    for (TTestComponent* child : children_) Proc(child);
  }
  const std::vector<TTestComponent*>& Children() const { return children_; }

  void DefineProperties(TFiler* Filer) override {
    inherited::DefineProperties(Filer);
    Filer->DefineBinaryProperty(
        "Data",
        [this](TStream& s) {
          // The vector takes the size of the stream, so reading replaces earlier data. For an
          // empty stream the read is skipped.
          FData.resize(static_cast<std::size_t>(s.Size()));
          if (!FData.empty()) s.ReadBuffer(FData.data(), static_cast<Integer>(FData.size()));
        },
        [this](TStream& s) { s.WriteBuffer(FData.data(), static_cast<Integer>(FData.size())); },
        !FData.empty());
  }

  void Loaded() override {
    inherited::Loaded();
    // Lets a test check how many times loading was reported to the component.
    ++loadedCalls;
  }
  int loadedCalls = 0;
  std::vector<String>* log_ = nullptr;

  static void Publish(TPublisher<TTestComponent>& p) {
    p.Property("Caption", &TTestComponent::FCaption);
    p.Property("Count", &TTestComponent::FCount).Default(0);
    p.Property("Flag", &TTestComponent::FFlag).Default(false);
    p.Property("Visible", &TTestComponent::FVisible).Default(true);
    p.Property("Align", &TTestComponent::FAlign).Default(alNone);
    p.Property("Styles", &TTestComponent::FStyles).Default({});
    p.Property("Ratio", &TTestComponent::FRatio);
    p.Property("Scale", &TTestComponent::FScale);
    p.Property("Precise", &TTestComponent::FPrecise);
    p.Property("Amount", &TTestComponent::FAmount);
    p.Property("When", &TTestComponent::FWhen).AsDate();
    p.Property("Big", &TTestComponent::FBig).Default(0);
    p.Property("Wide", &TTestComponent::FWide);
    p.Property("Letter", &TTestComponent::FLetter).Default('A');
    p.Property("Hidden", &TTestComponent::FHidden).Default(false);
    // Whether this is written is decided by SecretStored on each object, not by comparison with a
    // fixed default.
    p.Property("Secret", &TTestComponent::FSecret).Stored(&TTestComponent::SecretStored);
    p.Property("Computed", &TTestComponent::Computed);
    p.Property("Font", &TTestComponent::Font, &TTestComponent::SetFont);
    p.Property("Items", &TTestComponent::Items, &TTestComponent::SetItems);
    p.Property("Lines", &TTestComponent::Lines, &TTestComponent::SetLines);
    p.Property("Link", &TTestComponent::Link, &TTestComponent::SetLink);
    p.Property("OnClick", &TTestComponent::FOnClick);
    p.Property("Value", &TTestComponent::FValue);
  }

 private:
  std::unique_ptr<TTestFont> FFont;
  std::unique_ptr<TOwnedCollection> FItems;
  std::unique_ptr<TStringList> FLines;
  TTestComponent* link_ = nullptr;
  TTestComponent* parent_ = nullptr;
  std::vector<TTestComponent*> children_;
};

// A root (form or data module): lists its owned components that have no parent.
class TTestForm : public TComponent {
  KOVAR_CLASS(TTestForm, TComponent)
  explicit TTestForm(TComponent* AOwner) : TComponent(AOwner) { ++LiveCount(); }
  ~TTestForm() override { --LiveCount(); }
  void GetChildren(const TGetChildProc& Proc, TComponent* Root) override {
    (void)Root;
    // Goes through the owned components in insertion order. One with a parent is skipped because
    // the parent's GetChildren lists it, and it would otherwise appear twice.
    for (int i = 0; i < ComponentCount(); ++i)
      if (!Components(i)->HasParent()) Proc(Components(i));
  }
  void ButtonClick(TObject* Sender) { clicked = Sender; }
  void OtherClick(TObject* Sender) { other = Sender; }
  // Takes an int where a click handler takes the sender, so its signature does not match the
  // OnClick event although it is published under a name like the others.
  void WrongShape(int) {}
  TObject* clicked = nullptr;
  TObject* other = nullptr;
  String FTitle;
  static void Publish(TPublisher<TTestForm>& p) {
    p.Property("Title", &TTestForm::FTitle);
    p.Method("ButtonClick", &TTestForm::ButtonClick);
    p.Method("OtherClick", &TTestForm::OtherClick);
    p.Method("WrongShape", &TTestForm::WrongShape);
  }
};

// A form class built from its stored layout, as the application's forms are.
class TTestDerivedForm : public TTestForm {
  KOVAR_CLASS(TTestDerivedForm, TTestForm)
  using TTestForm::TTestForm;
};

// May be called before each test, since registering the same class again is harmless.
inline void RegisterFixtureClasses() {
  RegisterClassesOf<TTestComponent, TTestForm, TTestDerivedForm>();
}

// Keeps the low eight bits of each number, so 255 becomes the byte FF. Zero bytes are kept as
// well, because they are appended one by one.
inline String Bytes(std::initializer_list<int> bytes) {
  String s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

// Puts a length byte before the text: "abc" becomes the byte 3 and then the three letters. The
// text may have at most 255 bytes, as a longer length does not fit the byte.
inline String ShortStr(const String& s) { return String(1, static_cast<char>(s.size())) + s; }

inline String WriteToString(TComponent* root, TComponent* ancestor = nullptr) {
  TMemoryStream stream;
  WriteDescendent(stream, root, ancestor);
  // Copies by explicit length, as binary data may hold zero bytes, and does so before the stream
  // and its memory go away.
  return String(reinterpret_cast<const char*>(stream.Memory()), static_cast<std::size_t>(stream.Size()));
}

// Without a root the result is a new component that the caller must free. The setup function
// receives the reader, so a test can install hooks such as OnError.
inline TComponent* ReadFromString(const String& data, TComponent* root = nullptr,
                                  const std::function<void(TReader&)>& setup = nullptr) {
  TStringStream stream(data);
  return ReadComponent(stream, root, setup);
}

// A test whose fixture classes are registered and which must leave no fixture object alive.
class LeakCheckedTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterFixtureClasses();
    // Compares with a starting count instead of zero, so objects alive before the test do not
    // disturb it.
    before_ = LiveCount();
  }
  // Runs after the test body has returned, when its local forms and unique pointers have already
  // freed what they held.
  void TearDown() override { EXPECT_EQ(LiveCount(), before_); }
  int before_ = 0;
};

}  // namespace fixtures
