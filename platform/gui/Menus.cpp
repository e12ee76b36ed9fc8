#include "platform/gui/Menus.h"

#include <QtGui/QAction>
#include <QtWidgets/QMenu>
#include <algorithm>

#include "platform/gui/Application.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/TextCodec.h"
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

TMenuItem::TMenuItem(TComponent* AOwner) : TComponent(AOwner) {}

TMenuItem::~TMenuItem() {
  Destroying();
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
}

void TMenuItem::SetChecked(bool value) {
  checked_ = value;
  if (value && radioItem_ && parent_ && !IsLoading()) {
    for (TMenuItem* sibling : parent_->items_)
      if (sibling != this && sibling->radioItem_ && sibling->groupIndex_ == groupIndex_) sibling->checked_ = false;
  }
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
  items_.insert(items_.begin() + Index, Item);
  Item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* Item) {
  const int index = IndexOf(Item);
  if (index < 0) return;
  items_.erase(items_.begin() + index);
  Item->parent_ = nullptr;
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

void TMenuItem::MeasureItem(TCanvas* ACanvas, Integer& Width, Integer& Height) {
  if (OnMeasureItem.Assigned()) {
    OnMeasureItem(this, ACanvas, Width, Height);
    return;
  }
  Width = ACanvas->TextWidth(StripHotkey(caption_)) + 32;
  Height = IsLine() ? 8 : ACanvas->TextHeight("Wg") + 6;
}

void TMenuItem::DrawItem(TCanvas* ACanvas, TRect ARect, bool Selected) {
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, ACanvas, ARect, Selected);
    return;
  }
  ACanvas->Brush()->SetColor(Selected ? clHighlight : clMenu);
  ACanvas->FillRect(ARect);
  if (IsLine()) {
    ACanvas->Pen()->SetColor(clBtnShadow);
    ACanvas->MoveTo(ARect.Left, (ARect.Top + ARect.Bottom) / 2);
    ACanvas->LineTo(ARect.Right, (ARect.Top + ARect.Bottom) / 2);
    return;
  }
  ACanvas->Font()->SetColor(!enabled_ ? clGrayText : Selected ? clHighlightText : clMenuText);
  ACanvas->Brush()->SetStyle(bsClear);
  ACanvas->TextOut(ARect.Left + 16, ARect.Top + 3, StripHotkey(caption_));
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
  images_ = value;
  if (value) value->FreeNotification(this);
}

void TMenu::Notification(TComponent* AComponent, TOperation Operation) {
  TComponent::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == images_) images_ = nullptr;
}

void TMenu::GetChildren(const TGetChildProc& Proc, TComponent* Root) { items_->GetChildren(Proc, Root); }

TMenuItem* TMenu::FindItemByShortCut(TShortCut ShortCut) const {
  if (ShortCut == 0) return nullptr;
  std::vector<TMenuItem*> pending{items_.get()};
  while (!pending.empty()) {
    TMenuItem* item = pending.back();
    pending.pop_back();
    for (TMenuItem* child : item->items_) {
      if (!child->visible_) continue;
      if (child->shortCut_ == ShortCut && child->enabled_) return child;
      if (child->enabled_) pending.push_back(child);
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

// --- TPopupMenu ----------------------------------------------------------------------------

TPopupMenu::TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
TPopupMenu::~TPopupMenu() { Destroying(); }

void TPopupMenu::Publish(TPublisher<TPopupMenu>& p) {
  p.Property("AutoPopup", &TPopupMenu::AutoPopup, &TPopupMenu::SetAutoPopup).Default(true);
  p.Property("Alignment", &TPopupMenu::Alignment, &TPopupMenu::SetAlignment).Default(paLeft);
  p.Property("OnPopup", &TPopupMenu::OnPopup);
}

namespace {

void FillMenu(QMenu* menu, TMenuItem* item) {
  for (int i = 0; i < item->Count(); ++i) {
    TMenuItem* child = item->Items(i);
    if (!child->Visible()) continue;
    if (child->IsLine()) {
      menu->addSeparator();
      continue;
    }
    const QString text = detail::Cp1252ToQString(child->Caption());
    if (child->Count() > 0) {
      QMenu* sub = menu->addMenu(text);
      sub->setEnabled(child->Enabled());
      FillMenu(sub, child);
      continue;
    }
    QAction* action = menu->addAction(text);
    action->setEnabled(child->Enabled());
    action->setCheckable(child->Checked() || child->RadioItem());
    action->setChecked(child->Checked());
    if (child->ShortCut() != 0) action->setShortcut(QKeySequence(detail::Cp1252ToQString(ShortCutToText(child->ShortCut()))));
    if (child->Default()) {
      QFont f = action->font();
      f.setBold(true);
      action->setFont(f);
    }
    // The menu lives only while shown; CloseMenu and the popup menus going end it.
    QObject::connect(action, &QAction::triggered, menu, [child] {
      try {
        child->Click();
      } catch (...) {
        Application->HandleException(std::current_exception());
      }
    });
  }
}

}  // namespace

void TPopupMenu::Popup(Integer X, Integer Y) {
  EnsureQtApplication();
  OnPopup.CallIfAssigned(this);
  shown_ = std::make_unique<QMenu>();
  FillMenu(shown_.get(), Items());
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
