/*
 * Implements a list box whose state lives in the control: items_ holds the strings, selected_ one
 * flag per item, and itemIndex_ and topIndex_ the current and first visible rows. A QListWidget
 * mirrors that state while a window exists and is refilled by Reload whenever one is created.
 * Changes made in code go from the control to the widget under syncing_, which mutes the signal
 * handlers; the user's changes come back through those signals. Item edits, by property or LB_
 * message, pass through items_, whose callbacks keep the flags, indexes and widget in step.
 */
#include "platform/gui/ListBox.h"

#include <QtGui/QPainter>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <algorithm>

#include "platform/gui/FontMapping.h"
#include "platform/gui/ItemMessages.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WidgetSignals.h"
#include "platform/runtime/Strings.h"

TCustomListBox::TCustomListBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<detail::TItemStrings>()),
      drawing_(std::make_unique<detail::TOwnerDrawPainter>()) {
  SetBounds(0, 0, 121, 97);
  SetTabStop(true);
  SetColor(clWindow);
  // These callbacks keep selected_ exactly as long as items_, which the code indexing it by row
  // depends on. An insertion at or before the current row moves that row down: with itemIndex_ 2,
  // inserting at 1 makes it 3. An itemIndex_ of -1 stays as it is.
  items_->OnInserted = [this](int index, const String& s) {
    selected_.insert(selected_.begin() + index, false);
    if (itemIndex_ >= index) ++itemIndex_;
    if (list_) {
      // Inserting can shift the widget's current row and emit signals; unguarded, they would
      // overwrite the index just adjusted.
      syncing_ = true;
      list_->insertItem(index, detail::Cp1252ToQString(s));
      syncing_ = false;
    }
  };
  items_->OnDeleted = [this](int index) {
    selected_.erase(selected_.begin() + index);
    if (itemIndex_ == index) itemIndex_ = -1;
    else if (itemIndex_ > index) --itemIndex_;
    if (list_) {
      syncing_ = true;
      // takeItem gives up ownership of the row, so it has to be deleted here.
      delete list_->takeItem(index);
      syncing_ = false;
    }
  };
  items_->OnPut = [this](int index, const String& s) {
    if (list_) list_->item(index)->setText(detail::Cp1252ToQString(s));
  };
  items_->OnReset = [this] {
    // Resized before Reload, because PushSelection reads one flag for each row.
    selected_.assign(static_cast<size_t>(items_->Count()), false);
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    Reload();
  };
}

// The window goes while this class is still whole. Once this destructor has ended, items_ and
// drawing_, which the row painting uses, are gone, and virtual calls no longer reach the overrides
// here.
TCustomListBox::~TCustomListBox() {
  Destroying();
  DestroyHandle();
}

void TCustomListBox::Publish(TPublisher<TCustomListBox>& p) {
  p.Property("Items", &TCustomListBox::Items, &TCustomListBox::SetItems);
  p.Property("MultiSelect", &TCustomListBox::MultiSelect, &TCustomListBox::SetMultiSelect).Default(false);
  p.Property("ExtendedSelect", &TCustomListBox::ExtendedSelect, &TCustomListBox::SetExtendedSelect).Default(true);
  p.Property("Sorted", &TCustomListBox::Sorted, &TCustomListBox::SetSorted).Default(false);
  p.Property("Style", &TCustomListBox::Style, &TCustomListBox::SetStyle).Default(lbStandard);
  p.Property("ItemHeight", &TCustomListBox::ItemHeight, &TCustomListBox::SetItemHeight).Default(16);
  p.Property("IntegralHeight", &TCustomListBox::IntegralHeight, &TCustomListBox::SetIntegralHeight).Default(false);
  p.Property("BorderStyle", &TCustomListBox::BorderStyle, &TCustomListBox::SetBorderStyle).Default(bsSingle);
  p.Property("OnClick", &TCustomListBox::OnClick);
  p.Property("OnDrawItem", &TCustomListBox::OnDrawItem);
  p.Property("OnMeasureItem", &TCustomListBox::OnMeasureItem);
  PublishParentColorOff(p);
}

TStrings* TCustomListBox::Items() const { return items_.get(); }
// Fills the existing list instead of replacing it, so the callbacks set in the constructor stay
// attached.
void TCustomListBox::SetItems(TStrings* value) { items_->Assign(value); }

void TCustomListBox::CreateParams(TCreateParams& Params) {
  TWinControl::CreateParams(Params);
  Params.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  if (sorted_) Params.Style |= LBS_SORT;
  // ExtendedSelect counts only together with MultiSelect, here as in CreateWidget.
  if (multiSelect_) Params.Style |= extendedSelect_ ? LBS_EXTENDEDSEL : LBS_MULTIPLESEL;
  if (style_ == lbOwnerDrawFixed) Params.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == lbOwnerDrawVariable) Params.Style |= LBS_OWNERDRAWVARIABLE;
  if (!integralHeight_) Params.Style |= LBS_NOINTEGRALHEIGHT;
  // CreateWidget picks the widget's frame from this bit.
  if (borderStyle_ == bsSingle) Params.ExStyle |= WS_EX_CLIENTEDGE;
}

QWidget* TCustomListBox::CreateWidget(const TCreateParams& Params, QWidget* ParentWidget) {
  auto* w = new detail::TBridgedWidget<QListWidget>(this, ParentWidget);
  list_ = w;
  // The panel frame is two pixels wide on each side, the same figure that ClientRect and
  // ApplyIntegralHeight allow for.
  w->setFrameShape((Params.ExStyle & WS_EX_CLIENTEDGE) ? QFrame::WinPanel : QFrame::NoFrame);
  w->setFrameShadow(QFrame::Sunken);
  w->setLineWidth(2);
  // With uniform sizes Qt may measure one row and reuse the result, which would be wrong where
  // OnMeasureItem can give each row its own height.
  w->setUniformItemSizes(style_ != lbOwnerDrawVariable);
  // Scrolling by item makes the scroll bar's value a row number, so it can be exchanged directly
  // with topIndex_.
  w->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  w->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Rows are drawn by the list box: owner-drawn ones through OnDrawItem on our canvas.
  w->setItemDelegate(detail::NewRowDelegate(
      w,
      [this](QPainter* p, const QRect& r, int row, bool selected, bool focused) {
        PaintItem(p, r, row, selected, focused);
      },
      [this](int row) { return TSize{ClientWidth(), HeightOf(row)}; }));
  w->setFont(MakeQFont(*Font()));
  w->setSelectionMode(!multiSelect_ ? QAbstractItemView::SingleSelection
                      : extendedSelect_ ? QAbstractItemView::ExtendedSelection
                                        : QAbstractItemView::MultiSelection);
  QObject::connect(w, &QListWidget::currentRowChanged, w, [this](int row) {
    if (syncing_) return;
    itemIndex_ = row;
  });
  // Copies the widget's whole selection back before Click and OnChange run, so their handlers see
  // the new state. Changes made in code are muted by syncing_ and raise neither.
  QObject::connect(w, &QListWidget::itemSelectionChanged, w, [this] {
    if (syncing_) return;
    for (int i = 0; i < list_->count(); ++i) selected_[static_cast<size_t>(i)] = list_->item(i)->isSelected();
    // Read here as well, so that the index is current when Click runs, whichever of the two
    // signals arrives first.
    if (!multiSelect_) itemIndex_ = list_->currentRow();
    Click();
    OnChange.CallIfAssigned(this);
  });
  QObject::connect(w->verticalScrollBar(), &QScrollBar::valueChanged, w, [this](int v) {
    if (!syncing_) topIndex_ = v;
  });
  return w;
}

// A new widget starts empty. Refilling it from the control's own fields is what carries items and
// selection across RecreateWnd.
void TCustomListBox::CreateWindowHandleDone() {
  Reload();
  ApplyIntegralHeight();
}

void TCustomListBox::DestroyWnd() {
  // A widget freed later (inside its own event) must not call back into this control.
  if (QWidget* w = WidgetIfAllocated()) detail::DisconnectAll(w);
  TWinControl::DestroyWnd();
  // The other methods take a null list_ to mean that no widget exists, and then update only the
  // control's fields.
  list_ = nullptr;
}

// Rebuilds every row, then restores selection and scroll position. syncing_ is a plain flag, not a
// counter: PushSelection and SetTopIndex each set it back to false, so they are called after the
// guarded part and not inside it.
void TCustomListBox::Reload() {
  if (!list_) return;
  syncing_ = true;
  list_->clear();
  QStringList texts;
  texts.reserve(items_->Count());
  for (int i = 0; i < items_->Count(); ++i) texts << detail::Cp1252ToQString(items_->Strings(i));
  list_->addItems(texts);
  syncing_ = false;
  PushSelection();
  SetTopIndex(topIndex_);
}

void TCustomListBox::PushSelection() {
  if (!list_) return;
  syncing_ = true;
  if (multiSelect_) {
    for (int i = 0; i < list_->count(); ++i) list_->item(i)->setSelected(selected_[static_cast<size_t>(i)]);
    // NoUpdate moves the current row without disturbing the flags just applied; a plain
    // setCurrentRow could change the selection.
    if (itemIndex_ >= 0) list_->setCurrentRow(itemIndex_, QItemSelectionModel::NoUpdate);
  } else if (itemIndex_ >= 0) {
    list_->setCurrentRow(itemIndex_);
  } else {
    list_->setCurrentRow(-1);
    list_->clearSelection();
  }
  syncing_ = false;
}

// Worked out from the control's own size, so it also holds without a widget. At 121 by 97 with a
// border and no visible scroll bar it is 117 by 93; sizes too small for the border stop at 0.
TRect TCustomListBox::ClientRect() const {
  const Integer b = borderStyle_ == bsSingle ? 2 : 0;
  return Rect(0, 0, std::max<Integer>(0, Width() - 2 * b - (list_ && list_->verticalScrollBar()->isVisible()
                                                                     ? list_->verticalScrollBar()->width()
                                                                     : 0)),
              std::max<Integer>(0, Height() - 2 * b));
}

// The handler receives itemHeight_ as its starting value, so a variable-height list without
// OnMeasureItem falls back to that height.
Integer TCustomListBox::HeightOf(Integer index) {
  Integer h = itemHeight_;
  if (style_ == lbOwnerDrawVariable) MeasureItem(index, h);
  return h;
}

void TCustomListBox::MeasureItem(Integer Index, Integer& Height) { OnMeasureItem.CallIfAssigned(this, Index, Height); }

// With OnDrawItem assigned, the handler does all the drawing, background included.
void TCustomListBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  Canvas()->FillRect(Rect);
  if (Index >= 0 && Index < items_->Count()) Canvas()->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

// Called by the row delegate for each row it paints. The focus rectangle is added only to default
// drawing; an OnDrawItem handler finds odFocused in the state and decides for itself.
void TCustomListBox::PaintItem(QPainter* painter, const QRect& rect, int row, bool selected, bool focused) {
  TOwnerDrawState state;
  if (selected) state.Include(odSelected);
  if (focused) state.Include(odFocused);
  if (!Enabled()) state.Include(odDisabled);
  detail::PaintListItem(*drawing_, painter, rect, Font(), Color(), state, [&](TRect r) {
    DrawItem(row, r, state);
    if (focused && !OnDrawItem.Assigned()) Canvas()->DrawFocusRect(r);
  });
}

// --- Properties ----------------------------------------------------------------------------

Integer TCustomListBox::ItemIndex() { return itemIndex_; }

// An index out of range clears the current row instead of failing. In a single-selection list the
// flags follow the index; in a multiple-selection list only the current row moves and the flags
// stay.
void TCustomListBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= items_->Count()) value = -1;
  itemIndex_ = value;
  if (!multiSelect_) {
    std::fill(selected_.begin(), selected_.end(), false);
    if (value >= 0) selected_[static_cast<size_t>(value)] = true;
  }
  PushSelection();
}

Integer TCustomListBox::TopIndex() { return topIndex_; }

void TCustomListBox::SetTopIndex(Integer value) {
  // Without a widget this clamped value is kept until Reload applies it.
  topIndex_ = std::clamp<Integer>(value, 0, std::max<Integer>(0, items_->Count() - 1));
  if (list_) {
    syncing_ = true;
    list_->verticalScrollBar()->setValue(topIndex_);
    syncing_ = false;
    // The scroll bar may stop earlier than asked: with 10 rows, 6 of them visible, a request for 8
    // ends at 4. Reading the value back keeps topIndex_ equal to what is shown.
    topIndex_ = list_->verticalScrollBar()->value();
  }
}

bool TCustomListBox::Selected(Integer index) {
  // Has to come first, since indexing the vector does no range check of its own.
  items_->CheckIndex(index);
  return selected_[static_cast<size_t>(index)];
}

void TCustomListBox::SetSelected(Integer index, bool value) {
  items_->CheckIndex(index);
  if (!multiSelect_) {
    // Deselecting a row that is not the current one changes nothing; deselecting the current row
    // leaves none selected.
    SetItemIndex(value ? index : (itemIndex_ == index ? -1 : itemIndex_));
    return;
  }
  selected_[static_cast<size_t>(index)] = value;
  PushSelection();
}

// A single-selection list answers -1, which is also the value of LB_ERR.
Integer TCustomListBox::SelCount() {
  if (!multiSelect_) return -1;
  return static_cast<Integer>(std::count(selected_.begin(), selected_.end(), true));
}

void TCustomListBox::SetMultiSelect(bool value) {
  if (multiSelect_ == value) return;
  multiSelect_ = value;
  // The selection mode is chosen in CreateWidget, so the window has to be made anew.
  RecreateWnd();
}

void TCustomListBox::SetSorted(bool value) {
  sorted_ = value;
  items_->SetSorted(value);
}

void TCustomListBox::SetStyle(TListBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  RecreateWnd();
}

void TCustomListBox::SetItemHeight(Integer value) {
  if (value <= 0) return;
  itemHeight_ = value;
  // Makes Qt lay the rows out again, asking the delegate for their new size.
  if (list_) list_->doItemsLayout();
  ApplyIntegralHeight();
}

void TCustomListBox::SetIntegralHeight(bool value) {
  integralHeight_ = value;
  ApplyIntegralHeight();
}

void TCustomListBox::SetBorderStyle(TBorderStyle value) {
  if (borderStyle_ == value) return;
  borderStyle_ = value;
  RecreateWnd();
}

void TCustomListBox::ApplyIntegralHeight() {
  // An integral-height list shows whole rows only: its height drops to a multiple of them.
  if (!integralHeight_ || style_ == lbOwnerDrawVariable || itemHeight_ <= 0) return;
  const Integer border = borderStyle_ == bsSingle ? 4 : 0;
  // At least one row is kept. For a height of 97 with a border and 16-pixel rows, (97 - 4) / 16
  // gives 5 rows and a height of 84.
  const Integer rows = std::max<Integer>(1, (Height() - border) / itemHeight_);
  const Integer h = rows * itemHeight_ + border;
  // BoundsChanged calls back into this method, and the comparison ends that loop: 84 works out to
  // 84 again.
  if (h != Height()) SetHeight(h);
}

void TCustomListBox::BoundsChanged() {
  TWinControl::BoundsChanged();
  ApplyIntegralHeight();
}

void TCustomListBox::Clear() { items_->Clear(); }

// Positions are counted from the first visible row, so rows scrolled off the top get negative
// ones. With topIndex_ 3 and 16-pixel rows, row 5 spans 32 to 48 and row 2 spans -16 to 0. Index
// is not checked here.
TRect TCustomListBox::ItemRect(Integer Index) {
  const TRect c = ClientRect();
  Integer y = 0;
  if (Index >= topIndex_) {
    for (Integer i = topIndex_; i < Index; ++i) y += HeightOf(i);
  } else {
    for (Integer i = Index; i < topIndex_; ++i) y -= HeightOf(i);
  }
  return Rect(0, y, c.Right, y + HeightOf(Index));
}

Integer TCustomListBox::ItemAtPos(TPoint Pos, bool Existing) {
  const TRect c = ClientRect();
  if (!c.Contains(Pos)) return -1;
  Integer y = 0;
  for (Integer i = topIndex_; i < items_->Count(); ++i) {
    const Integer h = HeightOf(i);
    if (Pos.Y < y + h) return i;
    y += h;
    if (y > c.Bottom) break;
  }
  // The point is inside the client area but below the last row. Existing chooses between -1 and
  // the item count, the place where a new item would go.
  return Existing ? -1 : items_->Count();
}

// --- Messages ------------------------------------------------------------------------------

void TCustomListBox::LBAddString(TMessage& Message) { detail::AddItem(*items_, Message); }

// Message handlers that edit items work on items_ and not on the widget, so the constructor's
// callbacks update flags, indexes and rows together.
void TCustomListBox::LBInsertString(TMessage& Message) { detail::InsertItem(*items_, Message); }

void TCustomListBox::LBDeleteString(TMessage& Message) { detail::DeleteItem(*items_, Message); }

void TCustomListBox::LBResetContent(TMessage&) { items_->Clear(); }

// The row comes in LParam and the new state in WParam. Row -1 applies the state to all rows at
// once. The range is tested before SetSelected so that a bad row answers LB_ERR.
void TCustomListBox::LBSetSel(TMessage& Message) {
  if (!multiSelect_) {
    Message.Result = LB_ERR;
    return;
  }
  const auto index = static_cast<Integer>(Message.LParam);
  if (index == -1) {
    std::fill(selected_.begin(), selected_.end(), Message.WParam != 0);
    PushSelection();
    return;
  }
  if (index < 0 || index >= items_->Count()) {
    Message.Result = LB_ERR;
    return;
  }
  SetSelected(index, Message.WParam != 0);
}

// Passing -1 clears the selection and still answers LB_ERR, as in the Windows API. A row out of
// range clears it too.
void TCustomListBox::LBSetCurSel(TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  if (index < -1 || index >= items_->Count()) {
    SetItemIndex(-1);
    Message.Result = LB_ERR;
    return;
  }
  SetItemIndex(index);
  Message.Result = index == -1 ? LB_ERR : index;
}

void TCustomListBox::LBGetSel(TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  Message.Result = index < 0 || index >= items_->Count() ? LB_ERR : selected_[static_cast<size_t>(index)] ? 1 : 0;
}

// With no current row this is -1, equal to LB_ERR.
void TCustomListBox::LBGetCurSel(TMessage& Message) { Message.Result = itemIndex_; }

void TCustomListBox::LBGetText(TMessage& Message) { detail::GetItemText(*items_, Message); }

void TCustomListBox::LBGetTextLen(TMessage& Message) { detail::GetItemTextLength(*items_, Message); }

void TCustomListBox::LBGetCount(TMessage& Message) { Message.Result = items_->Count(); }

// The search starts from the row in WParam. If nothing matches, the selection stays as it was and
// the negative result goes back to the sender.
void TCustomListBox::LBSelectString(TMessage& Message) {
  const Integer found =
      detail::FindItem(*items_, static_cast<Integer>(Message.WParam), detail::MessageText(Message), false);
  if (found >= 0) SetItemIndex(found);
  Message.Result = found;
}

void TCustomListBox::LBFindString(TMessage& Message) {
  detail::FindItem(*items_, Message, false);
}

void TCustomListBox::LBFindStringExact(TMessage& Message) {
  detail::FindItem(*items_, Message, true);
}

void TCustomListBox::LBGetTopIndex(TMessage& Message) { Message.Result = TopIndex(); }

void TCustomListBox::LBSetTopIndex(TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  // The lower limit of 1 lets an empty list accept row 0.
  if (index < 0 || index >= std::max<Integer>(items_->Count(), 1)) {
    Message.Result = LB_ERR;
    return;
  }
  SetTopIndex(index);
}

void TCustomListBox::LBGetSelCount(TMessage& Message) { Message.Result = multiSelect_ ? SelCount() : LB_ERR; }

// LParam carries the address of the sender's TRect; zero is refused before it is written through.
void TCustomListBox::LBGetItemRect(TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  if (index < 0 || index >= items_->Count() || !Message.LParam) {
    Message.Result = LB_ERR;
    return;
  }
  *reinterpret_cast<TRect*>(Message.LParam) = ItemRect(index);
  Message.Result = 1;
}

void TCustomListBox::LBGetItemData(TMessage& Message) { detail::GetItemData(*items_, Message); }

void TCustomListBox::LBSetItemData(TMessage& Message) { detail::SetItemData(*items_, Message); }

void TCustomListBox::LBGetItemHeight(TMessage& Message) {
  // Compared as unsigned, so a negative row becomes a huge number and falls through to the common
  // height.
  Message.Result = style_ == lbOwnerDrawVariable && Message.WParam < static_cast<WPARAM>(items_->Count())
                       ? HeightOf(static_cast<Integer>(Message.WParam))
                       : itemHeight_;
}

void TCustomListBox::LBSetItemHeight(TMessage& Message) {
  // Only the low word counts, and heights outside 1 to 255 are refused. The height applies to the
  // whole list; the row in WParam is not read.
  const auto h = static_cast<Integer>(Message.LParam & 0xFFFF);
  if (h <= 0 || h > 255) {
    Message.Result = LB_ERR;
    return;
  }
  SetItemHeight(h);
}

void TCustomListBox::LBItemFromPoint(TMessage& Message) {
  const TPoint p = Point(Message.XPos(), Message.YPos());
  // Below the last row this gives the item count, and outside the client area -1; both are
  // reported as the last row with high word 1. With 5 items that is 0x10004, and an empty list
  // gives row 0.
  const Integer index = ItemAtPos(p, false);
  // High word 1: the point lies outside the client area.
  const bool outside = index < 0 || index >= items_->Count();
  Message.Result = MakeLParam(outside ? std::max<Integer>(items_->Count() - 1, 0) : index, outside ? 1 : 0);
}

// Claims arrow keys and characters for the list, which dialog navigation could otherwise take to
// move the focus.
void TCustomListBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }
