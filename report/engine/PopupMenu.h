// The right-click menus of report components and bands in the designer. Each component or
// band adds its own items by group and name, so the items stand ordered by group number,
// then by name, whatever order they come in; items named after a Boolean published property
// of the component the menu is prepared for become check items that toggle the property.
#pragma once

#include "platform/gui/Menus.h"
#include "platform/runtime/StringList.h"

class TppPopupMenu : public TPopupMenu {
  KOVAR_CLASS(TppPopupMenu, TPopupMenu)
  using OwnerType = TComponent;

  explicit TppPopupMenu(TComponent* AOwner);
  ~TppPopupMenu() override;

  // A new item named aName at its place by group and name; Tag is the message number and the
  // caption aCaption when given (or when there is no message), else the message's text.
  // Null, and no change, when the menu already holds a component of that name.
  // Each item keeps a sorted key (the group as eight columns, then the name); a freed item leaves
  // its key.
  TMenuItem* AddItem(Integer aGroup, const String& aName, Integer aMessageId, const String& aCaption = String());
  // The menu's component of that name; null when there is none.
  TMenuItem* ItemByName(const String& aName) const;

  Integer LanguageIndex() const { return languageIndex_; }
  void SetLanguageIndex(Integer value) { languageIndex_ = value; }
  // The component (or band) the menu was last prepared for; forgotten when it is freed.
  TComponent* Component() const { return component_; }

  // Remembers the component; each top-level item named after one of its Boolean published
  // properties shows the property's value as its check and inverts it when clicked.
  void BindBooleanItems(TComponent* aComponent);

 protected:
  // The component the menu was bound to is dropped on its removal notice.
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void BooleanItemClick(TObject* Sender);
  void SetComponent(TComponent* aComponent);

  // "%8d" of the group followed by the name, sorted, each with its item.
  TStringList keys_;
  Integer languageIndex_ = 0;
  TComponent* component_ = nullptr;
};

// The menu of a band; it has nothing of its own.
class TppBandPopupMenu : public TppPopupMenu {
  KOVAR_CLASS(TppBandPopupMenu, TppPopupMenu)
  using OwnerType = TComponent;

  explicit TppBandPopupMenu(TComponent* AOwner) : TppPopupMenu(AOwner) {}
};
