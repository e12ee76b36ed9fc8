// The menus' work beyond their header: items painted by their owner-draw handlers through Qt
// menu styles on our canvas, the menu bar's style that keeps its drop-downs for reuse, and menus
// tracked for an owner window, which report by sent messages to the hidden window of the popup
// list what happens in them.
#include "platform/gui/Menus.h"

#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtGui/QIcon>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QProxyStyle>
#include <QtWidgets/QStyleOptionMenuItem>
#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "platform/gui/Application.h"
#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Screen.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/TrackingInput.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/runtime/Format.h"
#include "platform/runtime/Strings.h"

String StripHotkey(const String& Text) {
  String result;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Text[i] == '&') {
      if (i + 1 < Text.size() && Text[i + 1] == '&') result += '&';
      ++i;
      if (i < Text.size() && Text[i] != '&') result += Text[i];
      continue;
    }
    result += Text[i];
  }
  return result;
}

char GetHotkey(const String& Text) {
  for (size_t i = 0; i + 1 < Text.size(); ++i) {
    if (Text[i] != '&') continue;
    if (Text[i + 1] == '&') {
      ++i;
      continue;
    }
    return AnsiUpperCase(String(1, Text[i + 1]))[0];
  }
  return 0;
}

// --- TMenuItem -----------------------------------------------------------------------------

namespace {

// Every item by its sub-item handle, and the command ids in use, so that ids stay unique
// when the counter wraps.
std::unordered_map<HMENU, TMenuItem*>& ItemsByHandle() {
  static std::unordered_map<HMENU, TMenuItem*> items;
  return items;
}
std::unordered_set<Word>& CommandsInUse() {
  static std::unordered_set<Word> commands;
  return commands;
}

Word NewCommand() {
  static Word next = 0;
  do {
    ++next;
  } while (next == 0 || CommandsInUse().contains(next));
  CommandsInUse().insert(next);
  return next;
}

HMENU NewMenuHandle() {
  static std::uintptr_t next = 0x20000000;
  next += 4;
  return reinterpret_cast<HMENU>(next);
}

TMenuItem* ItemOfHandle(HMENU handle) {
  const auto it = ItemsByHandle().find(handle);
  return it == ItemsByHandle().end() ? nullptr : it->second;
}

}  // namespace

TMenuItem::TMenuItem(TComponent* AOwner)
    : TComponent(AOwner), command_(NewCommand()), handle_(NewMenuHandle()) {
  ItemsByHandle()[handle_] = this;
}

TMenuItem::~TMenuItem() {
  Destroying();
  ItemsByHandle().erase(handle_);
  CommandsInUse().erase(command_);
  while (!items_.empty()) {
    TMenuItem* child = items_.back();
    items_.pop_back();
    child->parent_ = nullptr;
    delete child;
  }
  if (parent_) parent_->Remove(this);
}

void TMenuItem::Publish(TPublisher<TMenuItem>& p) {
  p.Property("Caption", &TMenuItem::Caption, &TMenuItem::SetCaption);
  p.Property("Checked", &TMenuItem::Checked, &TMenuItem::SetChecked).Default(false);
  p.Property("Enabled", &TMenuItem::Enabled, &TMenuItem::SetEnabled).Default(true);
  p.Property("Visible", &TMenuItem::Visible, &TMenuItem::SetVisible).Default(true);
  p.Property("Default", &TMenuItem::Default, &TMenuItem::SetDefault).Default(false);
  p.Property("ShortCut", &TMenuItem::ShortCut, &TMenuItem::SetShortCut).Default(0);
  p.Property("Hint", &TMenuItem::Hint, &TMenuItem::SetHint);
  p.Property("GroupIndex", &TMenuItem::GroupIndex, &TMenuItem::SetGroupIndex).Default(0);
  p.Property("RadioItem", &TMenuItem::RadioItem, &TMenuItem::SetRadioItem).Default(false);
  p.Property("Break", &TMenuItem::Break, &TMenuItem::SetBreak).Default(mbNone);
  p.Property("ImageIndex", &TMenuItem::ImageIndex, &TMenuItem::SetImageIndex).Default(-1);
  p.Property("HelpContext", &TMenuItem::HelpContext, &TMenuItem::SetHelpContext).Default(0);
  p.Property("OnClick", &TMenuItem::OnClick);
  p.Property("OnDrawItem", &TMenuItem::OnDrawItem);
  p.Property("OnMeasureItem", &TMenuItem::OnMeasureItem);
  p.Property("OnAdvancedDrawItem", &TMenuItem::OnAdvancedDrawItem);
}

// Setters that tell the menu when the value changed; Rebuild when the item's place or
// presence on a menu may change.
#define KOVAR_MENU_SETTER(Setter, Type, field, rebuild)                                    \
  void TMenuItem::Setter(Type value) {                                                     \
    if (field == value) return;                                                            \
    field = value;                                                                         \
    MenuChanged(rebuild);                                                                  \
  }
KOVAR_MENU_SETTER(SetCaption, const String&, caption_, true)
KOVAR_MENU_SETTER(SetEnabled, bool, enabled_, false)
KOVAR_MENU_SETTER(SetVisible, bool, visible_, true)
KOVAR_MENU_SETTER(SetDefault, bool, default_, false)
KOVAR_MENU_SETTER(SetShortCut, TShortCut, shortCut_, false)
KOVAR_MENU_SETTER(SetGroupIndex, Byte, groupIndex_, true)
KOVAR_MENU_SETTER(SetRadioItem, bool, radioItem_, false)
KOVAR_MENU_SETTER(SetBreak, TMenuBreak, break_, true)
KOVAR_MENU_SETTER(SetImageIndex, Integer, imageIndex_, false)
KOVAR_MENU_SETTER(SetOwnerDraw, bool, ownerDraw_, true)
#undef KOVAR_MENU_SETTER

void TMenuItem::SetChecked(bool value) {
  const bool was = checked_;
  checked_ = value;
  if (value && radioItem_ && parent_ && !IsLoading()) {
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  }
  if (was != value) MenuChanged(false);
}

void TMenuItem::MenuChanged(bool Rebuild) {
  // Up to the root item, whose menu hears of it with the item that changed.
  TMenuItem* root = this;
  while (root->parent_) root = root->parent_;
  if (root->menu_) root->menu_->MenuChanged(root == this ? nullptr : this, Rebuild);
}

TMenuItem* TMenuItem::Items(int Index) const {
  if (Index < 0 || Index >= Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  return items_[static_cast<size_t>(Index)];
}

int TMenuItem::MenuIndex() const { return parent_ ? parent_->IndexOf(const_cast<TMenuItem*>(this)) : -1; }

int TMenuItem::IndexOf(TMenuItem* Item) const {
  const auto it = std::find(items_.begin(), items_.end(), Item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* Item) { Insert(Count(), Item); }

void TMenuItem::Insert(int Index, TMenuItem* Item) {
  if (!Item) return;
  if (Item->parent_) throw EInvalidOperation("Menu inserted twice");
  if (Index < 0 || Index > Count()) throw EListError(Format("List index out of bounds (%d)", Index));
  for (const TMenuItem* up = this; up; up = up->parent_)
    if (up == Item) throw EInvalidOperation("A menu item cannot be inserted into itself");
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
  MenuChanged(true);
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  Item->parent_ = nullptr;
  MenuChanged(true);
}

void TMenuItem::Delete(int Index) {
  TMenuItem* item = Items(Index);
  Remove(item);
  delete item;
}

void TMenuItem::Clear() {
  while (!items_.empty()) Delete(Count() - 1);
}

TMenuItem* TMenuItem::Find(const String& ACaption) const {
  const String wanted = StripHotkey(ACaption);
  for (TMenuItem* item : items_)
    if (AnsiCompareText(StripHotkey(item->caption_), wanted) == 0) return item;
  return nullptr;
}

TMenu* TMenuItem::GetParentMenu() const {
  const TMenuItem* item = this;
  while (item->parent_) item = item->parent_;
  return item->menu_;
}

void TMenuItem::Click() {
  if (!enabled_) return;
  OnClick.CallIfAssigned(this);
}

bool TMenuItem::IsOwnerDrawn() const {
  if (ownerDraw_) return true;
  const TMenu* menu = GetParentMenu();
  return menu && menu->OwnerDraw();
}

TCustomImageList* TMenuItem::GetImageList() const {
  const TMenu* menu = GetParentMenu();
  return menu ? menu->Images() : nullptr;
}

namespace {
constexpr Integer kGutter = 22;  // the column of check marks and images left of captions
}  // namespace

void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
  if (IsLine()) {
    Width = 16;
    Height = 8;
  } else {
    const String shortCut = shortCut_ != 0 ? ShortCutToText(shortCut_) : String();
    Width = kGutter + ACanvas->TextWidth(StripHotkey(caption_)) + 16 +
            (shortCut.empty() ? 0 : ACanvas->TextWidth(shortCut) + 16);
    Height = ACanvas->TextHeight("Wg") + 6;
    if (TCustomImageList* images = GetImageList(); images && imageIndex_ >= 0)
      Height = std::max(Height, images->Height() + 4);
  }
  OnMeasureItem.CallIfAssigned(this, ACanvas, Width, Height);
}

void TMenuItem::AdvancedDrawItem(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State, bool) {
  if (OnAdvancedDrawItem.Assigned()) OnAdvancedDrawItem(this, ACanvas, ARect, State);
  else if (OnDrawItem.Assigned()) OnDrawItem(this, ACanvas, ARect, State.Contains(odSelected));
  else DrawDefault(ACanvas, ARect, State);
}

void TMenuItem::DrawItem(TCanvas* ACanvas, TRect ARect, bool Selected) {
  TOwnerDrawState state;
  if (Selected) state.Include(odSelected);
  if (!enabled_) state = state + TOwnerDrawState{odGrayed, odDisabled};
  if (checked_) state.Include(odChecked);
  AdvancedDrawItem(ACanvas, ARect, state, false);
}

void TMenuItem::DrawDefault(TCanvas* ACanvas, TRect ARect, TOwnerDrawState State) {
  const bool selected = State.Contains(odSelected) && !IsLine();
  ACanvas->Brush()->SetStyle(bsSolid);
  ACanvas->Brush()->SetColor(selected ? clHighlight : clMenu);
  ACanvas->FillRect(ARect);
  const Integer middle = (ARect.Top + ARect.Bottom) / 2;
  if (IsLine()) {
    ACanvas->Pen()->SetColor(clBtnShadow);
    ACanvas->MoveTo(ARect.Left, middle);
    ACanvas->LineTo(ARect.Right, middle);
    return;
  }
  TCustomImageList* images = GetImageList();
  if (images && imageIndex_ >= 0 && imageIndex_ < images->Count()) {
    images->Draw(ACanvas, ARect.Left + (kGutter - images->Width()) / 2, middle - images->Height() / 2, imageIndex_,
                 enabled_);
  } else if (checked_) {
    // A check mark of two strokes, three pixels thick.
    ACanvas->Pen()->SetColor(selected ? clHighlightText : clMenuText);
    const Integer x = ARect.Left + 6, y = middle - 1;
    for (Integer d = 0; d < 3; ++d) {
      ACanvas->MoveTo(x, y + d);
      ACanvas->LineTo(x + 3, y + 3 + d);
      ACanvas->LineTo(x + 9, y - 3 + d);
    }
  }
  ACanvas->Font()->SetColor(!enabled_ ? clGrayText : selected ? clHighlightText : clMenuText);
  if (default_) ACanvas->Font()->SetStyle(ACanvas->Font()->Style() << fsBold);
  ACanvas->Brush()->SetStyle(bsClear);
  const Integer top = middle - ACanvas->TextHeight("Wg") / 2;
  ACanvas->TextOut(ARect.Left + kGutter, top, StripHotkey(caption_));
  if (shortCut_ != 0) {
    const String text = ShortCutToText(shortCut_);
    ACanvas->TextOut(ARect.Right - 8 - ACanvas->TextWidth(text), top, text);
  }
}

TComponent* TMenuItem::GetParentComponent() const {
  if (parent_ && parent_->menu_) return parent_->menu_;
  return parent_;
}

void TMenuItem::SetParentComponent(TComponent* Value) {
  if (parent_) parent_->Remove(this);
  if (auto* item = dynamic_cast<TMenuItem*>(Value)) item->Add(this);
  else if (auto* menu = dynamic_cast<TMenu*>(Value)) menu->Items()->Add(this);
}

void TMenuItem::GetChildren(const TGetChildProc& Proc, TComponent*) {
  for (TMenuItem* item : items_) Proc(item);
}

// --- TMenu ---------------------------------------------------------------------------------

TMenu::TMenu(TComponent* AOwner) : TComponent(AOwner), items_(std::make_unique<TMenuItem>(nullptr)) {
  items_->menu_ = this;
}

TMenu::~TMenu() {
  Destroying();
  items_.reset();
}

void TMenu::Publish(TPublisher<TMenu>& p) {
  p.Property("Images", &TMenu::Images, &TMenu::SetImages);
  p.Property("OwnerDraw", &TMenu::OwnerDraw, &TMenu::SetOwnerDraw).Default(false);
}

void TMenu::SetImages(TCustomImageList* value) {
  if (images_ == value) return;
  images_ = value;
  if (value) value->FreeNotification(this);
  MenuChanged(nullptr, false);
}

void TMenu::SetOwnerDraw(bool value) {
  if (ownerDraw_ == value) return;
  ownerDraw_ = value;
  MenuChanged(nullptr, true);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) {
    images_ = nullptr;
    MenuChanged(nullptr, false);
  }
}

void TMenu::MenuChanged(TMenuItem* Source, bool Rebuild) {
  if (IsLoading() || IsDestroying()) return;
  OnChange.CallIfAssigned(this, Source, Rebuild);
}

std::vector<TMenuItem*> TMenu::ShownItems() const { return items_->items_; }

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { items_->GetChildren(Proc, Root); }

template <typename Match>
TMenuItem* TMenu::FindShown(Match&& match, bool Enabled) const {
  std::vector<std::vector<TMenuItem*>> pending{ShownItems()};
  while (!pending.empty()) {
    const std::vector<TMenuItem*> level = std::move(pending.back());
    pending.pop_back();
    for (TMenuItem* child : level) {
      if (!child->visible_ || (Enabled && !child->enabled_)) continue;
      if (match(child)) return child;
      if (!child->items_.empty()) pending.push_back(child->items_);
    }
  }
  return nullptr;
}

TMenuItem* TMenu::FindItemByShortCut(TShortCut ShortCut) const {
  if (ShortCut == 0) return nullptr;
  return FindShown([ShortCut](const TMenuItem* item) { return item->shortCut_ == ShortCut; }, true);
}

bool TMenu::IsShortCut(TMessage& Message) {
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  const TShortCut sc = ::ShortCut(static_cast<Word>(Message.WParam), shift);
  if (sc == 0) return false;
  // A disabled item too: opening its menus may enable it.
  TMenuItem* item = FindShown([sc](const TMenuItem* shown) { return shown->shortCut_ == sc; }, false);
  // The opening handlers may change, move or free items: an item is used only while it can
  // still be found from the menu, and each menu above is opened once.
  std::unordered_set<const TMenuItem*> opened;
  while (item) {
    std::vector<TMenuItem*> above;
    for (TMenuItem* up = item->parent_; up && up->parent_; up = up->parent_) above.push_back(up);
    for (auto up = above.rbegin(); up != above.rend(); ++up) {
      TMenuItem* menu = *up;
      if (opened.count(menu)) continue;
      if (FindShown([menu](const TMenuItem* shown) { return shown == menu; }, true) != menu) break;
      opened.insert(menu);
      menu->Click();
    }
    TMenuItem* now = FindItemByShortCut(sc);
    if (now == item) {
      item->Click();
      return true;
    }
    item = now;
  }
  return false;
}

TMenuItem* TMenu::FindItem(std::intptr_t Value, TFindItemKind Kind) const {
  std::vector<TMenuItem*> pending{items_.get()};
  while (!pending.empty()) {
    TMenuItem* item = pending.back();
    pending.pop_back();
    const bool found = Kind == fkCommand    ? item != items_.get() && item->Command() == Value
                       : Kind == fkHandle   ? reinterpret_cast<std::intptr_t>(item->Handle()) == Value
                                            : item->ShortCut() != 0 && item->ShortCut() == Value;
    if (found) return item;
    for (TMenuItem* child : item->items_) pending.push_back(child);
  }
  return nullptr;
}

bool TMenu::DispatchCommand(Word ACommand) {
  TMenuItem* item = FindItem(ACommand, fkCommand);
  if (!item) return false;
  item->Click();
  return true;
}

bool TMenu::DispatchPopup(HMENU AMenuHandle) {
  TMenuItem* item = FindItem(reinterpret_cast<std::intptr_t>(AMenuHandle), fkHandle);
  if (!item) return false;
  item->Click();
  return true;
}

// --- TMainMenu -----------------------------------------------------------------------------

TMainMenu::~TMainMenu() {
  Destroying();
  // The menu this one is merged into lets go while this one's items still exist.
  if (mergedInto_) mergedInto_->Unmerge(this);
  Merge(nullptr);
}

void TMainMenu::Merge(TMainMenu* Menu) {
  if (Menu == merged_) return;
  for (const TMainMenu* up = this; up; up = up->mergedInto_)
    if (up == Menu) throw EInvalidOperation("A menu cannot be merged into itself");
  if (merged_) {
    merged_->mergedInto_ = nullptr;
    merged_->RemoveFreeNotification(this);
    RemoveFreeNotification(merged_);
  }
  merged_ = nullptr;
  if (Menu) {
    // A menu shows in one place at a time.
    if (Menu->mergedInto_) Menu->mergedInto_->Unmerge(Menu);
    merged_ = Menu;
    Menu->mergedInto_ = this;
    Menu->FreeNotification(this);
    FreeNotification(Menu);
  }
  MenuChanged(nullptr, true);
}

void TMainMenu::Unmerge(TMainMenu* Menu) {
  if (Menu && Menu == merged_) Merge(nullptr);
}

void TMainMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TMenu::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (AComponent == mergedInto_) mergedInto_ = nullptr;
  if (AComponent == merged_) {
    merged_ = nullptr;
    MenuChanged(nullptr, true);
  }
}

void TMainMenu::MenuChanged(TMenuItem* Source, bool Rebuild) {
  if (IsLoading() || IsDestroying()) return;
  TMenu::MenuChanged(Source, Rebuild);
  // The forms showing this menu, and through the menu it is merged into, theirs.
  for (int i = 0; i < Screen->FormCount(); ++i) {
    TCustomForm* form = Screen->Forms(i);
    if (form->Menu() == this) form->Perform(CM_MENUCHANGED, Rebuild ? 1 : 0, reinterpret_cast<LPARAM>(this));
  }
  if (mergedInto_) mergedInto_->MenuChanged(Source, Rebuild);
}

std::vector<TMenuItem*> TMainMenu::ShownItems() const {
  const std::vector<TMenuItem*> own = TMenu::ShownItems();
  if (!merged_) return own;
  const std::vector<TMenuItem*> other = merged_->TMenu::ShownItems();
  // Both lists go up by group index: a group the merged menu has is its alone, a group
  // only one of them has keeps its place in the order.
  std::vector<TMenuItem*> result;
  result.reserve(own.size() + other.size());
  size_t i = 0, j = 0;
  constexpr int kPast = 256;
  while (i < own.size() || j < other.size()) {
    const int mine = i < own.size() ? own[i]->GroupIndex() : kPast;
    const int theirs = j < other.size() ? other[j]->GroupIndex() : kPast;
    const int group = std::min(mine, theirs);
    if (theirs == group) {
      while (j < other.size() && other[j]->GroupIndex() <= group) result.push_back(other[j++]);
      while (i < own.size() && own[i]->GroupIndex() <= group) ++i;
    } else {
      while (i < own.size() && own[i]->GroupIndex() <= group) result.push_back(own[i++]);
    }
  }
  return result;
}

// --- TPopupMenu ----------------------------------------------------------------------------


void TPopupMenu::Publish(TPublisher<TPopupMenu>& p) {
  p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  p.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  p.Property("OnPopup", &TPopupMenu::OnPopup);
}

namespace {

// Measures and paints owner-drawn items for a Qt menu or menu bar, on our canvas.
class ItemPainter {
 public:
  QSize Measure(TMenuItem* item);
  void Paint(TMenuItem* item, const QStyleOption* option, QPainter* painter, bool topLevel);

 private:
  detail::TOwnerDrawPainter drawing_;
  TFont font_;
};

// A Qt menu of our items. Owner-drawn items keep Qt's menu behaviour (hover, keys, clicks)
// while the menu's style asks their handlers for their size and their look. An item is known
// here by its handle, not its address: handlers may free items while the menu is up.
class ItemsMenu : public QMenu {
 public:
  explicit ItemsMenu(QWidget* parent);

  // The owner-drawn item of the action Qt is measuring or painting, or null.
  TMenuItem* OwnerDrawnStyled() const;
  QSize Measure(TMenuItem* item) const { return painter_.Measure(item); }
  void PaintItem(TMenuItem* item, const QStyleOption* option, QPainter* painter);

 protected:
  // Qt styles each action right before measuring or painting it: remember which.
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    styled_ = action;
  }
  // Shows the item's state, image and boldness on its action.
  void Decorate(QAction* action, TMenuItem* item);
  void ClearItems();

 private:
  std::unordered_map<const QAction*, HMENU> ownerDrawn_;
  mutable const QAction* styled_ = nullptr;
  mutable ItemPainter painter_;
};

// The menu bar's drop-down menus, whose chosen items are clicked at once.
class QtMenu : public ItemsMenu {
 public:
  // Filled now, or (Fill false) only when it first opens.
  QtMenu(TMenuItem* source, QWidget* parent, bool fill = true);

  TMenuItem* Source() const { return source_; }
  // Shows another item's sub-items from its next opening on (a bar's menus are reused).
  void SetSource(TMenuItem* source) { source_ = source; }
  // About to open as a sub-menu: the item's OnClick may still change its sub-items.
  void Opening();
  // Rebuilds the actions from the items as they are now.
  void Fill();

 private:
  TMenuItem* source_;
  std::vector<QtMenu*> subMenus_;  // children of this menu, rebuilt with it
};

class MenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_MenuItem)
      if (auto* menu = dynamic_cast<const ItemsMenu*>(widget))
        if (TMenuItem* item = menu->OwnerDrawnStyled()) return menu->Measure(item);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuItem)
      if (auto* menu = const_cast<ItemsMenu*>(dynamic_cast<const ItemsMenu*>(widget)))
        if (TMenuItem* item = menu->OwnerDrawnStyled()) {
          menu->PaintItem(item, option, painter);
          return;
        }
    QProxyStyle::drawControl(element, option, painter, widget);
  }
};

QIcon ItemIcon(TMenuItem* item) {
  TCustomImageList* images = item->GetImageList();
  if (!images || item->ImageIndex() < 0 || item->ImageIndex() >= images->Count()) return {};
  return detail::PicturesIcon(images->ImageData(item->ImageIndex()));
}

ItemsMenu::ItemsMenu(QWidget* parent) : QMenu(parent) {
  // The style belongs to the menu: freed with it, after the menu is done with it.
  auto* style = new MenuStyle;
  style->setParent(this);
  setStyle(style);
}

TMenuItem* ItemsMenu::OwnerDrawnStyled() const {
  const auto it = ownerDrawn_.find(styled_);
  return it == ownerDrawn_.end() ? nullptr : ItemOfHandle(it->second);
}

void ItemsMenu::Decorate(QAction* action, TMenuItem* item) {
  // An owner-drawn line is drawn by its handler but, as a line, is never chosen.
  action->setEnabled(item->Enabled() && !item->IsLine());
  action->setIcon(ItemIcon(item));
  if (item->Default()) {
    QFont f = action->font();
    f.setBold(true);
    action->setFont(f);
  }
  if (item->IsOwnerDrawn()) ownerDrawn_[action] = item->Handle();
}

void ItemsMenu::ClearItems() {
  clear();
  ownerDrawn_.clear();
  styled_ = nullptr;
}

QtMenu::QtMenu(TMenuItem* source, QWidget* parent, bool fill) : ItemsMenu(parent), source_(source) {
  if (fill) Fill();
}

void QtMenu::Opening() {
  if (!source_) return;
  try {
    source_->Click();
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
  Fill();
}

QSize ItemPainter::Measure(TMenuItem* item) {
  QImage scratch(1, 1, QImage::Format_RGB32);
  TCanvas* canvas = drawing_.Canvas();
  canvas->SetDevice(&scratch);
  canvas->Font()->Assign(&font_);
  Integer width = 0, height = 0;
  try {
    item->MeasureItem(canvas, width, height);
  } catch (...) {
    Application->HandleException(std::current_exception());
  }
  canvas->SetDevice(nullptr);
  return QSize(std::max<Integer>(width, 0), std::max<Integer>(height, 0));
}

void ItemPainter::Paint(TMenuItem* item, const QStyleOption* option, QPainter* painter, bool topLevel) {
  const QRect r = option->rect;
  TOwnerDrawState state;
  const bool selected = (option->state & (QStyle::State_Selected | QStyle::State_Sunken)) != 0;
  if (selected) state.Include(odSelected);
  if (!(option->state & QStyle::State_Enabled)) state = state + TOwnerDrawState{odGrayed, odDisabled};
  if (item->Checked()) state.Include(odChecked);
  if (item->Default()) state.Include(odDefault);
  const TRect area = detail::ToRect(r);
  drawing_.Paint(painter, r, area, &font_, selected ? clHighlight : clMenu, [&] {
    drawing_.Canvas()->Font()->SetColor(selected ? clHighlightText : clMenuText);
    item->AdvancedDrawItem(drawing_.Canvas(), area, state, topLevel);
  });
}

void ItemsMenu::PaintItem(TMenuItem* item, const QStyleOption* option, QPainter* painter) {
  // The item stays while its handler draws it: a handler that frees it is a fault of its own.
  const bool hasSubItems = item->Count() > 0;
  painter_.Paint(item, option, painter, false);
  if (hasSubItems) {
    // The system draws the arrow of a sub-menu beside what the handler drew.
    const QRect r = option->rect;
    QStyleOption arrow = *option;
    arrow.rect = QRect(r.right() - 12, r.top(), 10, r.height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, this);
  }
}

void QtMenu::Fill() {
  ClearItems();
  for (QtMenu* sub : subMenus_) delete sub;
  subMenus_.clear();
  if (!source_) return;
  for (int i = 0; i < source_->Count(); ++i) {
    TMenuItem* child = source_->Items(i);
    if (!child->Visible()) continue;
    if (child->IsLine() && !child->IsOwnerDrawn()) {
      addSeparator();
      continue;
    }
    const QString text = detail::Cp1252ToQString(child->Caption());
    QAction* action;
    if (child->Count() > 0) {
      auto* sub = new QtMenu(child, this);
      subMenus_.push_back(sub);
      sub->setTitle(text);
      QObject::connect(sub, &QMenu::aboutToShow, sub, [sub] { sub->Opening(); });
      action = addMenu(sub);
    } else {
      action = addAction(text);
      action->setCheckable(child->Checked() || child->RadioItem());
      action->setChecked(child->Checked());
      if (child->ShortCut() != 0)
        action->setShortcut(QKeySequence(detail::Cp1252ToQString(ShortCutToText(child->ShortCut()))));
      // The menu lives only while shown; CloseMenu and the popup menus going end it.
      QObject::connect(action, &QAction::triggered, this, [child] {
        try {
          child->Click();
        } catch (...) {
          Application->HandleException(std::current_exception());
        }
      });
    }
    Decorate(action, child);
  }
}

// The style of a menu bar whose top items may be owner-drawn. Qt measures a bar's item by
// its option alone, so an item is known by its text there and by its place when painted.
// It also keeps the bar's drop-down menus and commands for reuse: a bar is filled again
// from within its own commands, so nothing it showed is freed before the bar is.
class MenuBarStyle : public QProxyStyle {
 public:
  std::unordered_map<const QAction*, TMenuItem*> OwnerDrawn;

  // Starts filling the bar again: everything shown before is free for reuse.
  void Restart() {
    OwnerDrawn.clear();
    commandItems_.clear();
    menusUsed_ = commandsUsed_ = 0;
  }
  QtMenu* NextMenu(QMenuBar* bar) {
    if (menusUsed_ == menus_.size()) {
      auto* menu = new QtMenu(nullptr, bar, false);
      QObject::connect(menu, &QMenu::aboutToShow, menu, [menu] { menu->Opening(); });
      menus_.push_back(menu);
    }
    return menus_[menusUsed_++];
  }
  QAction* NextCommand(TMenuItem* item) {
    if (commandsUsed_ == commands_.size()) {
      auto* action = new QAction(this);
      QObject::connect(action, &QAction::triggered, this, [this, action] { Command(action); });
      commands_.push_back(action);
    }
    QAction* action = commands_[commandsUsed_++];
    commandItems_[action] = item;
    return action;
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_MenuBarItem)
      if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option))
        for (const auto& [action, source] : OwnerDrawn)
          if (action->text() == item->text) return painter_.Measure(source);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuBarItem)
      if (const auto* bar = qobject_cast<const QMenuBar*>(widget))
        for (const auto& [action, source] : OwnerDrawn)
          if (bar->actionGeometry(const_cast<QAction*>(action)) == option->rect) {
            painter_.Paint(source, option, painter, true);
            return;
          }
    QProxyStyle::drawControl(element, option, painter, widget);
  }

 private:
  void Command(QAction* action) {
    const auto it = commandItems_.find(action);
    if (it == commandItems_.end()) return;
    try {
      it->second->Click();
    } catch (...) {
      Application->HandleException(std::current_exception());
    }
  }

  mutable ItemPainter painter_;
  std::vector<QtMenu*> menus_;     // children of the bar
  std::vector<QAction*> commands_;  // children of this style
  size_t menusUsed_ = 0, commandsUsed_ = 0;
  std::unordered_map<const QAction*, TMenuItem*> commandItems_;
};

}  // namespace

void FillMenuBar(TMainMenu* Menu, QMenuBar* Bar) {
  EnsureQtApplication();
  // Taken off the bar, not freed: one of them may be running its command now.
  for (QAction* action : Bar->actions()) Bar->removeAction(action);
  auto* style = Bar->findChild<MenuBarStyle*>(QString(), Qt::FindDirectChildrenOnly);
  if (!style) {
    // The style belongs to the bar: freed with it.
    style = new MenuBarStyle;
    style->setParent(Bar);
    Bar->setStyle(style);
  }
  style->Restart();
  if (!Menu) return;
  for (TMenuItem* top : Menu->MergedItems()) {
    if (!top->Visible()) continue;
    const QString text = detail::Cp1252ToQString(top->Caption());
    QAction* action;
    if (top->Count() > 0) {
      QtMenu* menu = style->NextMenu(Bar);
      menu->SetSource(top);
      menu->setTitle(text);
      action = menu->menuAction();
    } else {
      action = style->NextCommand(top);
      action->setText(text);
    }
    Bar->addAction(action);
    action->setEnabled(top->Enabled());
    if (top->IsOwnerDrawn()) style->OwnerDrawn[action] = top;
  }
}

Integer MenuBarHeight() {
  static Integer height = 0;
  if (height == 0) {
    EnsureQtApplication();
    QMenuBar bar;
    bar.setNativeMenuBar(false);
    bar.addAction(QStringLiteral("Wg"));
    height = bar.sizeHint().height();
  }
  return height;
}

// --- Menus tracked for an owner window --------------------------------------------------------

namespace {

// What a shown action stands for: ids and handles only, since the owner's handlers may
// change or free the items while the menu is up.
struct TrackedEntry {
  Word Command = 0;
  HMENU Item = nullptr;  // the item's own handle, to tell whether it still exists
  int Index = 0;
  bool Popup = false;
};

// A menu tracked for an owner window, built from an item's sub-items as they are when it
// opens (after the owner heard WM_INITMENUPOPUP), telling the owner by sent messages what
// happens in it.
class TrackedMenu : public ItemsMenu {
 public:
  TrackedMenu(HMENU handle, HWND owner, QWidget* parent) : ItemsMenu(parent), handle_(handle), owner_(owner) {
    QObject::connect(this, &QMenu::hovered, this, [this](QAction* action) {
      if (entries_.contains(action)) Highlight(action);
    });
  }

  // Rebuilds the actions from the sub-items as they are now; none once the item is gone.
  void Fill() {
    ClearItems();
    entries_.clear();
    highlighted_ = nullptr;
    for (TrackedMenu* sub : findChildren<TrackedMenu*>(QString(), Qt::FindDirectChildrenOnly)) delete sub;
    TMenuItem* source = ItemOfHandle(handle_);
    if (!source) return;
    for (int i = 0; i < source->Count(); ++i) {
      TMenuItem* child = source->Items(i);
      if (!child->Visible()) continue;
      if (child->IsLine() && !child->IsOwnerDrawn()) {
        addSeparator();
        continue;
      }
      QString text = detail::Cp1252ToQString(child->Caption());
      QAction* action;
      if (child->Count() > 0) {
        auto* sub = new TrackedMenu(child->Handle(), owner_, this);
        sub->setTitle(text);
        QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, i] { sub->Opening(i); });
        action = addMenu(sub);
      } else {
        // The shortcut is shown, not taken: only the owner acts on what the menu chose.
        if (child->ShortCut() != 0)
          text += QLatin1Char('\t') + detail::Cp1252ToQString(ShortCutToText(child->ShortCut()));
        action = addAction(text);
        action->setCheckable(child->Checked() || child->RadioItem());
        action->setChecked(child->Checked());
      }
      Decorate(action, child);
      entries_[action] = TrackedEntry{child->Command(), child->Handle(), i, child->Count() > 0};
    }
  }

  // The command of a chosen action of this menu or its submenus whose item still exists, or 0.
  Word CommandOf(const QAction* action) const {
    if (const auto it = entries_.find(action); it != entries_.end())
      return !it->second.Popup && ItemOfHandle(it->second.Item) ? it->second.Command : 0;
    for (const TrackedMenu* sub : findChildren<TrackedMenu*>(QString(), Qt::FindDirectChildrenOnly))
      if (const Word command = sub->CommandOf(action)) return command;
    return 0;
  }
  // The action of an enabled command of this menu or its submenus, or null.
  QAction* ActionOf(Word command) const {
    for (const auto& [action, entry] : entries_)
      if (!entry.Popup && entry.Command == command && action->isEnabled()) return const_cast<QAction*>(action);
    for (const TrackedMenu* sub : findChildren<TrackedMenu*>(QString(), Qt::FindDirectChildrenOnly))
      if (QAction* action = sub->ActionOf(command)) return action;
    return nullptr;
  }

 protected:
  // The pointer leaving the items; not the menu closing under it, nor the pointer going on
  // into the submenu of the lit item.
  void leaveEvent(QEvent* event) override {
    QMenu::leaveEvent(event);
    const auto lit = entries_.find(highlighted_);
    if (lit != entries_.end() && lit->second.Popup) return;
    if (!activeAction() && !rect().contains(mapFromGlobal(QCursor::pos()))) Highlight(nullptr);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_F1) {
      const auto it = entries_.find(activeAction());
      if (it != entries_.end()) {
        HELPINFO info;
        info.iContextType = HELPINFO_MENUITEM;
        info.iCtrlId = it->second.Popup ? 0 : it->second.Command;
        info.hItemHandle = handle_;
        if (const TMenuItem* item = ItemOfHandle(it->second.Item)) info.dwContextId = item->HelpContext();
        const QPoint pointer = QCursor::pos();
        info.MousePos = TPoint{pointer.x(), pointer.y()};
        SendMessage(owner_, WM_HELP, 0, reinterpret_cast<LPARAM>(&info));
      }
      return;
    }
    QMenu::keyPressEvent(event);
  }
  void mousePressEvent(QMouseEvent* event) override {
    const QPoint global = event->globalPosition().toPoint();
    if (!dynamic_cast<TrackedMenu*>(QApplication::widgetAt(global))) {
      // The press closes the menu and then waits in the queue for the window under the pointer,
      // where the owner may look at it, take it or leave it; Qt must not deliver it as well.
      setAttribute(Qt::WA_NoMouseReplay);
      QueuePressOutside(event, global);
    }
    QMenu::mousePressEvent(event);
  }

 private:
  void Opening(int index) {
    SendMessage(owner_, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(handle_), MakeLParam(index, 0));
    Fill();
  }

  void Highlight(QAction* action) {
    // Qt tells of the same highlight again as the pointer moves over it.
    if (action == highlighted_) return;
    highlighted_ = action;
    // No action (the pointer left the menu) selects nothing.
    const auto it = action ? entries_.find(action) : entries_.end();
    if (it == entries_.end()) {
      SendMessage(owner_, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
      return;
    }
    Word flags = MF_HILITE;
    if (it->second.Popup) flags |= MF_POPUP;
    if (!action->isEnabled()) flags |= MF_DISABLED;
    const Integer id = it->second.Popup ? it->second.Index : it->second.Command;
    SendMessage(owner_, WM_MENUSELECT, MakeWParam(id, flags), reinterpret_cast<LPARAM>(handle_));
  }

  static void QueuePressOutside(const QMouseEvent* event, QPoint global) {
    Cardinal msg;
    switch (event->button()) {
      case Qt::LeftButton:
        msg = WM_LBUTTONDOWN;
        break;
      case Qt::RightButton:
        msg = WM_RBUTTONDOWN;
        break;
      case Qt::MiddleButton:
        msg = WM_MBUTTONDOWN;
        break;
      default:
        return;
    }
    TWinControl* target = nullptr;
    for (QWidget* w = QApplication::widgetAt(global); w && !target; w = w->parentWidget())
      if (detail::TWidgetBridge* bridge = detail::BridgeOf(w)) target = bridge->Control();
    if (!target) return;
    const Integer keys = detail::MouseKeysOf(event);
    const TPoint client = target->ScreenToClient(TPoint{global.x(), global.y()});
    PostMessage(target->Handle(), msg, keys, MakeLParam(client.X, client.Y));
  }

  HMENU handle_;
  HWND owner_;
  std::unordered_map<const QAction*, TrackedEntry> entries_;
  const QAction* highlighted_ = nullptr;
};

// Tracks the menu; Shown, when given, points at the menu while it is up. Under a modal
// responder the request (mkMenu, the item whose sub-items show) answers the command to choose,
// 0 for none; without one, where no window can be shown, the menu closes unchosen.
bool Track(HMENU Menu, Cardinal Flags, Integer X, Integer Y, HWND Owner, QMenu** Shown) {
  TMenuItem* source = ItemOfHandle(Menu);
  if (!source) return false;
  EnsureQtApplication();
  // Every modal loop starts so: nothing keeps the mouse while the menu tracks.
  CancelMouseCapture();
  SendMessage(Owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Menu), 0);
  // The owner's handler may have freed the item.
  source = ItemOfHandle(Menu);
  if (!source) return false;
  TrackedMenu menu(Menu, Owner, nullptr);
  menu.Fill();
  QPoint at(X, Y);
  const int width = menu.sizeHint().width();
  if (Flags & TPM_RIGHTALIGN) at.rx() -= width;
  else if (Flags & TPM_CENTERALIGN) at.rx() -= width / 2;
  if (Shown) *Shown = &menu;
  const QAction* chosen = nullptr;
  if (Application->ModalResponder() || !detail::CanShowDialogs()) {
    menu.popup(at);
    TModalRequest request;
    request.Kind = mkMenu;
    request.Subject = source;
    if (Application->Respond(request) && request.Result > 0 && request.Result <= 0xFFFF)
      chosen = menu.ActionOf(static_cast<Word>(request.Result));
    menu.close();
  } else {
    chosen = menu.exec(at);
  }
  if (Shown) *Shown = nullptr;
  const Word command = chosen ? menu.CommandOf(chosen) : 0;
  SendMessage(Owner, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
  if (command != 0) SendMessage(Owner, WM_COMMAND, MakeWParam(command, 0), 0);
  return true;
}

// The popup menus of the program and the hidden window their tracked menus report to, which
// turns what it hears into the items' clicks, the application's hint and help.
class PopupList {
 public:
  static PopupList& Get() {
    static PopupList list;
    return list;
  }
  void Add(TPopupMenu* menu) { menus_.push_back(menu); }
  void Remove(TPopupMenu* menu) {
    std::erase(menus_, menu);
    if (menus_.empty() && window_) {
      DeallocateHWnd(window_);
      window_ = nullptr;
    }
  }
  HWND Window() {
    if (!window_) window_ = AllocateHWnd([this](TMessage& m) { WndProc(m); });
    return window_;
  }

 private:
  void WndProc(TMessage& m) {
    try {
      switch (m.Msg) {
        case WM_COMMAND:
          ForFirst([&](TPopupMenu* menu) { return menu->DispatchCommand(static_cast<Word>(m.WParam & 0xFFFF)); });
          break;
        case WM_INITMENUPOPUP:
          ForFirst([&](TPopupMenu* menu) { return menu->DispatchPopup(reinterpret_cast<HMENU>(m.WParam)); });
          break;
        case WM_MENUSELECT: {
          const Word flags = static_cast<Word>((m.WParam >> 16) & 0xFFFF);
          std::intptr_t value = static_cast<Word>(m.WParam & 0xFFFF);
          TFindItemKind kind = fkCommand;
          if (flags != 0xFFFF && (flags & MF_POPUP)) {
            value = reinterpret_cast<std::intptr_t>(GetSubMenu(reinterpret_cast<HMENU>(m.LParam), value));
            kind = fkHandle;
          }
          String hint;
          ForFirst([&](TPopupMenu* menu) {
            const TMenuItem* item = flags == 0xFFFF ? nullptr : menu->FindItem(value, kind);
            if (item) hint = GetLongHint(item->Hint());
            return item != nullptr;
          });
          Application->SetHint(hint);
          break;
        }
        case WM_HELP: {
          const auto* info = reinterpret_cast<const HELPINFO*>(m.LParam);
          if (info->iContextType == HELPINFO_MENUITEM && info->dwContextId != 0)
            Application->HelpContext(static_cast<Integer>(info->dwContextId));
          break;
        }
        default:
          break;
      }
    } catch (...) {
      Application->HandleException(std::current_exception());
    }
  }
  // Offers the menus in turn until one takes it; a handler may free menus meanwhile.
  template <typename Take>
  void ForFirst(Take take) {
    const std::vector<TPopupMenu*> menus = menus_;
    for (TPopupMenu* menu : menus)
      if (std::find(menus_.begin(), menus_.end(), menu) != menus_.end() && take(menu)) return;
  }

  std::vector<TPopupMenu*> menus_;
  HWND window_ = nullptr;
};

}  // namespace

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner), shown_(std::make_shared<QMenu*>(nullptr)) {
  PopupList::Get().Add(this);
}

TPopupMenu::~TPopupMenu() {
  Destroying();
  // A menu freed while it tracks closes; the tracking finds its items gone.
  if (*shown_) (*shown_)->close();
  PopupList::Get().Remove(this);
}

void TPopupMenu::Popup(Integer X, Integer Y) {
  OnPopup.CallIfAssigned(this);
  const Cardinal flags = alignment_ == paRight ? TPM_RIGHTALIGN : alignment_ == paCenter ? TPM_CENTERALIGN : TPM_LEFTALIGN;
  // Kept here: the menu may be freed while it tracks.
  const std::shared_ptr<QMenu*> shown = shown_;
  Track(Items()->Handle(), flags, X, Y, PopupList::Get().Window(), shown.get());
}

void TPopupMenu::CloseMenu() {
  if (*shown_) (*shown_)->close();
}

bool TPopupMenu::IsShowing() const { return *shown_ && (*shown_)->isVisible(); }

bool TrackPopupMenu(HMENU Menu, Cardinal Flags, Integer X, Integer Y, Integer, HWND Owner, const TRect*) {
  return Track(Menu, Flags, X, Y, Owner, nullptr);
}

HMENU GetSubMenu(HMENU Menu, Integer Pos) {
  TMenuItem* item = ItemOfHandle(Menu);
  if (!item || Pos < 0 || Pos >= item->Count()) return nullptr;
  TMenuItem* sub = item->Items(Pos);
  return sub->Count() > 0 ? sub->Handle() : nullptr;
}
