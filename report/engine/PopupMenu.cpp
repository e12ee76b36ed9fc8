/*
 * Builds a menu whose items stand in the order of a sorted key list, and lets items named after
 * Boolean published properties toggle them. AddItem places an item by its key, BindBooleanItems
 * ties items to a component and sets their checks, and a click inverts the property on the
 * component bound last. Removal notices keep the keys and that component in step with what still
 * exists.
 */
#include "report/engine/PopupMenu.h"

#include <cstdio>

#include "platform/components/TypInfo.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"

namespace {

// The padding makes text order follow number order: group 20 sorts before group 100, while
// unpadded "100" would come before "20".
String ItemKey(Integer aGroup, const String& aName) {
  char group[16];
  std::snprintf(group, sizeof group, "%8d", static_cast<int>(aGroup));
  return group + aName;
}

bool IsBooleanProperty(TComponent* aComponent, const String& aName) {
  const TPropInfo* info = GetPropInfo(aComponent, aName);
  return info && info->PropType == TPropTraits<bool>::Info();
}

}  // namespace

TppPopupMenu::TppPopupMenu(TComponent* AOwner) : TPopupMenu(AOwner) { keys_.SetSorted(true); }

TppPopupMenu::~TppPopupMenu() { SetComponent(nullptr); }

TMenuItem* TppPopupMenu::AddItem(Integer aGroup, const String& aName, Integer aMessageId, const String& aCaption) {
  if (FindComponent(aName)) return nullptr;
  auto* item = new TMenuItem(this);
  item->SetName(aName);
  item->SetTag(aMessageId);
  item->SetCaption(!aCaption.empty() || aMessageId == 0 ? aCaption : ppLoadStr(aMessageId));
  const int index = keys_.AddObject(ItemKey(aGroup, aName), item);
  // The key's index serves as the menu position, so the top-level items and keys_ have to stay
  // parallel, one key for each item.
  Items()->Insert(index, item);
  return item;
}

TMenuItem* TppPopupMenu::ItemByName(const String& aName) const {
  return dynamic_cast<TMenuItem*>(FindComponent(aName));
}

void TppPopupMenu::SetComponent(TComponent* aComponent) {
  if (component_ == aComponent) return;
  if (component_) component_->RemoveFreeNotification(this);
  component_ = aComponent;
  if (component_) component_->FreeNotification(this);
}

void TppPopupMenu::BindBooleanItems(TComponent* aComponent) {
  SetComponent(aComponent);
  if (!aComponent) return;
  for (int i = 0; i < Items()->Count(); ++i) {
    TMenuItem* item = Items()->Items(i);
    if (!IsBooleanProperty(aComponent, item->Name())) continue;
    item->SetChecked(ppGetOrdProp(aComponent, item->Name()) != 0);
    item->OnClick = TNotifyEvent(this, &TppPopupMenu::BooleanItemClick);
  }
}

void TppPopupMenu::BooleanItemClick(TObject* Sender) {
  auto* item = dynamic_cast<TMenuItem*>(Sender);
  if (!item || !component_) return;
  // The property is read afresh instead of trusting the item's check, which this code leaves alone
  // until the next BindBooleanItems.
  ppSetOrdProp(component_, item->Name(), ppGetOrdProp(component_, item->Name()) != 0 ? 0 : 1);
}

void TppPopupMenu::Notification(TComponent* AComponent, TOperation Operation) {
  inherited::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == component_) component_ = nullptr;
  // An item freed by its adder leaves the keys, so later items still find their places.
  for (int i = 0; i < keys_.Count(); ++i)
    if (keys_.Objects(i) == AComponent) {
      keys_.Delete(i);
      break;
    }
}
