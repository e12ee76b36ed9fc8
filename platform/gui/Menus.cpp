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

TMenuItem* TMenu::FindItemByShortCut(TShortCut ShortCut) const {
  if (ShortCut == 0) return nullptr;
  // Each level's items before their sub-items, as the menu shows them.
  std::vector<std::vector<TMenuItem*>> pending{ShownItems()};
  while (!pending.empty()) {
    const std::vector<TMenuItem*> level = std::move(pending.back());
    pending.pop_back();
    for (TMenuItem* child : level) {
      if (!child->visible_) continue;
      if (child->shortCut_ == ShortCut && child->enabled_) return child;
      if (child->enabled_ && !child->items_.empty()) pending.push_back(child->items_);
    }
  }
  return nullptr;
}

bool TMenu::IsShortCut(TMessage& Message) {
  TShiftState shift = KeyDataToShiftState(Message.KeyData());
  const TShortCut sc = ::ShortCut(static_cast<Word>(Message.WParam), shift);
  TMenuItem* item = FindItemByShortCut(sc);
  if (!item) return false;
  item->Click();
  return true;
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

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() { Destroying(); }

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
// while the menu's style asks their handlers for their size and their look.
class QtMenu : public QMenu {
 public:
  // Filled now, or (Fill false) only when it first opens.
  QtMenu(TMenuItem* source, QWidget* parent, bool fill = true);

  TMenuItem* Source() const { return source_; }
  // Shows another item's sub-items from its next opening on (a bar's menus are reused).
  void SetSource(TMenuItem* source) { source_ = source; }
  // About to open as a sub-menu: the item's OnClick may still change its sub-items.
  void Opening();

  // The owner-drawn item of the action Qt is measuring or painting, or null.
  TMenuItem* OwnerDrawnStyled() const;
  QSize Measure(TMenuItem* item) const;
  void PaintItem(TMenuItem* item, const QStyleOption* option, QPainter* painter);
  // Rebuilds the actions from the items as they are now.
  void Fill();

 protected:
  // Qt styles each action right before measuring or painting it: remember which.
  void initStyleOption(QStyleOptionMenuItem* option, const QAction* action) const override {
    QMenu::initStyleOption(option, action);
    styled_ = action;
  }

 private:
  TMenuItem* source_;
  std::unordered_map<const QAction*, TMenuItem*> ownerDrawn_;
  mutable const QAction* styled_ = nullptr;
  std::vector<QtMenu*> subMenus_;  // children of this menu, rebuilt with it
  mutable ItemPainter painter_;
};

class MenuStyle : public QProxyStyle {
 public:
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    if (type == CT_MenuItem)
      if (auto* menu = dynamic_cast<const QtMenu*>(widget))
        if (TMenuItem* item = menu->OwnerDrawnStyled()) return menu->Measure(item);
    return QProxyStyle::sizeFromContents(type, option, size, widget);
  }
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    if (element == CE_MenuItem)
      if (auto* menu = const_cast<QtMenu*>(dynamic_cast<const QtMenu*>(widget)))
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

QtMenu::QtMenu(TMenuItem* source, QWidget* parent, bool fill) : QMenu(parent), source_(source) {
  // The style belongs to the menu: freed with it, after the menu is done with it.
  auto* style = new MenuStyle;
  style->setParent(this);
  setStyle(style);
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

TMenuItem* QtMenu::OwnerDrawnStyled() const {
  const auto it = ownerDrawn_.find(styled_);
  return it == ownerDrawn_.end() ? nullptr : it->second;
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

QSize QtMenu::Measure(TMenuItem* item) const { return painter_.Measure(item); }

void QtMenu::PaintItem(TMenuItem* item, const QStyleOption* option, QPainter* painter) {
  painter_.Paint(item, option, painter, false);
  if (item->Count() > 0) {
    // The system draws the arrow of a sub-menu beside what the handler drew.
    const QRect r = option->rect;
    QStyleOption arrow = *option;
    arrow.rect = QRect(r.right() - 12, r.top(), 10, r.height());
    style()->drawPrimitive(QStyle::PE_IndicatorArrowRight, &arrow, painter, this);
  }
}

void QtMenu::Fill() {
  clear();
  ownerDrawn_.clear();
  styled_ = nullptr;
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
    // An owner-drawn line is drawn by its handler but, as a line, is never chosen.
    action->setEnabled(child->Enabled() && !child->IsLine());
    action->setIcon(ItemIcon(child));
    if (child->Default()) {
      QFont f = action->font();
      f.setBold(true);
      action->setFont(f);
    }
    if (child->IsOwnerDrawn()) ownerDrawn_[action] = child;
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

void TPopupMenu::Popup(Integer X, Integer Y) {
  EnsureQtApplication();
  OnPopup.CallIfAssigned(this);
  shown_ = std::make_unique<QtMenu>(Items(), nullptr);
  QPoint at(X, Y);
  const QSize size = shown_->sizeHint();
  if (alignment_ == paRight) at.rx() -= size.width();
  else if (alignment_ == paCenter) at.rx() -= size.width() / 2;
  shown_->popup(at);
}

void TPopupMenu::CloseMenu() {
  if (shown_) shown_->close();
  shown_.reset();
}

bool TPopupMenu::IsShowing() const { return shown_ && shown_->isVisible(); }

// --- Menus tracked for an owner window --------------------------------------------------------

namespace {

// What a shown action stands for: ids and handles only, since the owner's handlers may
// change or free the items while the menu is up.
struct TrackedEntry {
  Word Command = 0;
  int Index = 0;
  bool Popup = false;
};

// A menu tracked for an owner window, built from an item's sub-items as they are when it
// opens, telling the owner by sent messages what happens in it.
class TrackedMenu : public QMenu {
 public:
  TrackedMenu(TMenuItem* source, HWND owner, QWidget* parent) : QMenu(parent), handle_(source->Handle()), owner_(owner) {
    for (int i = 0; i < source->Count(); ++i) {
      TMenuItem* child = source->Items(i);
      if (!child->Visible()) continue;
      if (child->IsLine()) {
        addSeparator();
        continue;
      }
      const QString text = detail::Cp1252ToQString(child->Caption());
      QAction* action;
      if (child->Count() > 0) {
        auto* sub = new TrackedMenu(child, owner, this);
        sub->setTitle(text);
        const HMENU subHandle = child->Handle();
        QObject::connect(sub, &QMenu::aboutToShow, sub,
                         [owner, subHandle, i] { SendMessage(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(subHandle), MakeLParam(i, 0)); });
        action = addMenu(sub);
      } else {
        action = addAction(text);
        action->setCheckable(child->Checked() || child->RadioItem());
        action->setChecked(child->Checked());
      }
      action->setEnabled(child->Enabled());
      entries_[action] = TrackedEntry{child->Command(), i, child->Count() > 0};
    }
    QObject::connect(this, &QMenu::hovered, this, [this](QAction* action) {
      if (entries_.contains(action)) Highlight(action);
    });
  }

  // The command id of a chosen action of this menu or its submenus, or 0.
  Word CommandOf(const QAction* action) const {
    if (const auto it = entries_.find(action); it != entries_.end() && !it->second.Popup) return it->second.Command;
    for (const TrackedMenu* sub : findChildren<TrackedMenu*>(QString(), Qt::FindDirectChildrenOnly))
      if (const Word command = sub->CommandOf(action)) return command;
    return 0;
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
  void Highlight(QAction* action) {
    // Qt tells of the same highlight again as the pointer moves over it.
    if (action == highlighted_) return;
    highlighted_ = action;
    const auto it = entries_.find(action);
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

}  // namespace

bool TrackPopupMenu(HMENU Menu, Cardinal Flags, Integer X, Integer Y, Integer, HWND Owner, const TRect*) {
  TMenuItem* source = ItemOfHandle(Menu);
  if (!source) return false;
  EnsureQtApplication();
  // Every modal loop starts so: nothing keeps the mouse while the menu tracks.
  CancelMouseCapture();
  SendMessage(Owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(Menu), 0);
  // The owner's handler may have freed the item.
  source = ItemOfHandle(Menu);
  if (!source) return false;
  TrackedMenu menu(source, Owner, nullptr);
  QPoint at(X, Y);
  const int width = menu.sizeHint().width();
  if (Flags & TPM_RIGHTALIGN) at.rx() -= width;
  else if (Flags & TPM_CENTERALIGN) at.rx() -= width / 2;
  const QAction* chosen = menu.exec(at);
  const Word command = chosen ? menu.CommandOf(chosen) : 0;
  SendMessage(Owner, WM_MENUSELECT, MakeWParam(0, 0xFFFF), 0);
  if (command != 0) SendMessage(Owner, WM_COMMAND, MakeWParam(command, 0), 0);
  return true;
}

HMENU GetSubMenu(HMENU Menu, Integer Pos) {
  TMenuItem* item = ItemOfHandle(Menu);
  if (!item || Pos < 0 || Pos >= item->Count()) return nullptr;
  TMenuItem* sub = item->Items(Pos);
  return sub->Count() > 0 ? sub->Handle() : nullptr;
}
