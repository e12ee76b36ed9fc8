/*
 * Keeps a list of strings, a chosen index and a text in step with a QComboBox that exists only
 * while the control has a window. The strings in items_ are the master copy: their callbacks
 * adjust itemIndex_ and pass changes to the widget, and Reload fills a new widget from them. User
 * actions come back through the signals connected in CreateWidget, which update index and text and
 * then call Change; setters and CB_ messages do not call it. The flag syncing_ marks updates made
 * here, so that handlers do not take them for new input.
 */
#include "platform/gui/ComboBox.h"

#include <QtGui/QPainter>
#include <QtWidgets/QAbstractItemView>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QStyleOptionComboBox>
#include <QtWidgets/QStylePainter>

#include "platform/gui/FontMapping.h"
#include "platform/gui/ItemMessages.h"
#include "platform/gui/TextCodec.h"
#include "platform/gui/WidgetBridge.h"
#include "platform/gui/WidgetSignals.h"
#include "platform/runtime/Strings.h"

namespace {
// The drop-down list tells the combo box when it opens and closes; an owner-drawn combo box
// draws the chosen item in its edit area.
class ComboWidget : public detail::TBridgedWidget<QComboBox> {
 public:
  using TBridgedWidget::TBridgedWidget;
  std::function<void(bool)> OnPopup;
  // Called once the list has closed and a chosen item has become the current one: Qt takes
  // the choice only after it hides the list, so the call waits for the next turn of the loop.
  std::function<void()> OnClosedUp;
  std::function<void(QPainter*, const QRect&, bool focused)> PaintEditArea;
  void showPopup() override {
    // Called before the list appears, so a handler can still change the items it will show.
    if (OnPopup) OnPopup(true);
    QComboBox::showPopup();
  }
  void hidePopup() override {
    // Read before the hide, which makes the view invisible; a hide request with no list showing
    // then causes no close-up call.
    const bool wasShown = view()->isVisible();
    QComboBox::hidePopup();
    if (OnPopup) OnPopup(false);
    // OnClosedUp is tested when the queued call runs, as DestroyWnd may have cleared it by then;
    // Qt drops the call if the widget itself is gone.
    if (wasShown)
      QMetaObject::invokeMethod(this, [this] { if (OnClosedUp) OnClosedUp(); }, Qt::QueuedConnection);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    if (!PaintEditArea) {
      QComboBox::paintEvent(event);
      return;
    }
    QStylePainter p(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // Text and icon are blanked so that the style cannot draw them beneath what PaintEditArea
    // draws.
    option.currentText.clear();
    option.currentIcon = QIcon();
    p.drawComplexControl(QStyle::CC_ComboBox, option);
    PaintEditArea(&p, style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this),
                  hasFocus());
  }
};
}  // namespace

TCustomComboBox::TCustomComboBox(TComponent* AOwner)
    : TWinControl(AOwner),
      items_(std::make_unique<detail::TItemStrings>()),
      drawing_(std::make_unique<detail::TOwnerDrawPainter>()) {
  SetBounds(0, 0, 145, 21);
  SetTabStop(true);
  SetColor(clWindow);
  items_->OnInserted = [this](int index, const String& s) {
    // The selection follows its item: with item 2 chosen, an insert at 1 makes it 3. With nothing
    // chosen the index is -1, below any position, and stays.
    if (itemIndex_ >= index) ++itemIndex_;
    if (combo_) {
      syncing_ = true;
      combo_->insertItem(index, detail::Cp1252ToQString(s));
      syncing_ = false;
    }
  };
  items_->OnDeleted = [this](int index) {
    // Deleting the chosen item leaves nothing chosen; deleting an earlier one moves the index
    // down, say from 2 to 1.
    if (itemIndex_ == index) itemIndex_ = -1;
    else if (itemIndex_ > index) --itemIndex_;
    if (combo_) {
      syncing_ = true;
      combo_->removeItem(index);
      syncing_ = false;
    }
  };
  items_->OnPut = [this](int index, const String& s) {
    if (combo_) combo_->setItemText(index, detail::Cp1252ToQString(s));
  };
  items_->OnReset = [this] {
    // An index past the end of the new contents is dropped before Reload hands it to the widget.
    if (itemIndex_ >= items_->Count()) itemIndex_ = -1;
    Reload();
  };
}

TCustomComboBox::~TCustomComboBox() {
  // The window goes here, not in the base destructor: after this body items_ and drawing_ are
  // destroyed and virtual calls no longer reach this class's DestroyWnd.
  Destroying();
  DestroyHandle();
}

// The Default values repeat the field initialisers in the class, so change both together. Items
// comes before ItemIndex because SetItemIndex ignores an index the list does not hold yet.
void TCustomComboBox::Publish(TPublisher<TCustomComboBox>& p) {
  p.Property("Style", &TCustomComboBox::Style, &TCustomComboBox::SetStyle).Default(csDropDown);
  p.Property("Items", &TCustomComboBox::Items, &TCustomComboBox::SetItems);
  p.Property("ItemIndex", &TCustomComboBox::ItemIndex, &TCustomComboBox::SetItemIndex).Default(-1);
  p.Property("Text", &TCustomComboBox::Text, &TCustomComboBox::SetText);
  p.Property("Sorted", &TCustomComboBox::Sorted, &TCustomComboBox::SetSorted).Default(false);
  p.Property("DropDownCount", &TCustomComboBox::DropDownCount, &TCustomComboBox::SetDropDownCount).Default(8);
  p.Property("ItemHeight", &TCustomComboBox::ItemHeight, &TCustomComboBox::SetItemHeight).Default(16);
  p.Property("MaxLength", &TCustomComboBox::MaxLength, &TCustomComboBox::SetMaxLength).Default(0);
  p.Property("CharCase", &TCustomComboBox::CharCase, &TCustomComboBox::SetCharCase).Default(ecNormal);
  p.Property("OnChange", &TCustomComboBox::OnChange);
  p.Property("OnDropDown", &TCustomComboBox::OnDropDown);
  p.Property("OnCloseUp", &TCustomComboBox::OnCloseUp);
  p.Property("OnDrawItem", &TCustomComboBox::OnDrawItem);
  p.Property("OnMeasureItem", &TCustomComboBox::OnMeasureItem);
  PublishParentColorOff(p);
}

TStrings* TCustomComboBox::Items() const { return items_.get(); }
void TCustomComboBox::SetItems(TStrings* value) { items_->Assign(value); }

QWidget* TCustomComboBox::CreateWidget(const TCreateParams&, QWidget* ParentWidget) {
  auto* w = new ComboWidget(this, ParentWidget);
  combo_ = w;
  w->setEditable(Editable());
  // The widget only mirrors items_, so Qt must not add typed text to its own list.
  w->setInsertPolicy(QComboBox::NoInsert);
  w->setMaxVisibleItems(dropDownCount_);
  w->setFont(MakeQFont(*Font()));
  if (style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable) {
    w->setItemDelegate(detail::NewRowDelegate(
        w,
        [this](QPainter* p, const QRect& r, int row, bool selected, bool) {
          PaintItem(p, r, row, selected ? TOwnerDrawState{odSelected} : TOwnerDrawState{});
        },
        [this](int row) {
          // Every row has the fixed height unless the style is csOwnerDrawVariable, where
          // MeasureItem may replace it row by row.
          Integer h = itemHeight_;
          if (style_ == csOwnerDrawVariable) MeasureItem(row, h);
          return TSize{Width(), h};
        }));
  }
    w->PaintEditArea = [this](QPainter* p, const QRect& r, bool focused) {
      // The chosen item, as focused and selected while the combo box has the focus.
      TOwnerDrawState state{odComboBoxEdit};
      if (focused) state = state + TOwnerDrawState{odSelected, odFocused};
      PaintItem(p, r, itemIndex_, state);
    };
  w->OnPopup = [this](bool open) {
    // Set before DropDown, so that a handler already sees DroppedDown as true.
    droppedDown_ = open;
    if (open) DropDown();
  };
  w->OnClosedUp = [this] { CloseUp(); };
  QObject::connect(w, QOverload<int>::of(&QComboBox::activated), w, [this](int row) {
    if (syncing_) return;
    itemIndex_ = row;
    // The guard keeps CMTextChanged from looking the text up again: with items A, B, A and row 2
    // chosen, the search would settle on row 0.
    syncing_ = true;
    if (row >= 0 && row < items_->Count()) SetText(items_->Strings(row));
    syncing_ = false;
    Click();
    Change();
  });
  if (QLineEdit* edit = w->lineEdit()) {
    // Qt emits textEdited for the user's typing, not for text set by code. Typing drops the
    // selection even if the result equals an item, unlike text set by the program, which
    // CMTextChanged looks up.
    QObject::connect(edit, &QLineEdit::textEdited, w, [this](const QString& t) {
      if (syncing_) return;
      String text = detail::QStringToCp1252(t);
      if (charCase_ == ecUpperCase) text = AnsiUpperCase(text);
      else if (charCase_ == ecLowerCase) text = AnsiLowerCase(text);
      syncing_ = true;
      SetText(text);
      syncing_ = false;
      itemIndex_ = -1;
      Change();
    });
  }
  return w;
}

void TCustomComboBox::CreateWindowHandleDone() {
  // Items, index, text and length limit may all have been set while there was no widget to take
  // them, so they are applied to the new one here.
  Reload();
  SetMaxLength(maxLength_);
}

void TCustomComboBox::DestroyWnd() {
  // A widget freed later (inside its own event) must not call back into this control.
  if (QWidget* w = WidgetIfAllocated()) detail::DisconnectAll(w);
  if (auto* w = dynamic_cast<ComboWidget*>(WidgetIfAllocated())) {
    w->PaintEditArea = nullptr;
    w->OnPopup = nullptr;
    w->OnClosedUp = nullptr;
  }
  TWinControl::DestroyWnd();
  // From here on, item changes touch items_ alone until CreateWidget sets a new widget.
  combo_ = nullptr;
}

void TCustomComboBox::Reload() {
  if (!combo_) return;
  syncing_ = true;
  combo_->clear();
  QStringList texts;
  texts.reserve(items_->Count());
  for (int i = 0; i < items_->Count(); ++i) texts << detail::Cp1252ToQString(items_->Strings(i));
  combo_->addItems(texts);
  combo_->setCurrentIndex(itemIndex_);
  // Must follow setCurrentIndex, which puts the item's text, or nothing for -1, into the edit;
  // text that matches no item would be lost.
  if (combo_->isEditable()) combo_->setEditText(detail::Cp1252ToQString(Text()));
  syncing_ = false;
}

void TCustomComboBox::PaintItem(QPainter* painter, const QRect& rect, int row, TOwnerDrawState state) {
  detail::PaintListItem(*drawing_, painter, rect, Font(), Color(), state, [&](TRect r) {
    // No item chosen: the edit area is only cleared.
    if (row < 0) Canvas()->FillRect(r);
    else DrawItem(row, r, state);
  });
}

void TCustomComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  // An assigned handler replaces the default drawing entirely, the background included.
  if (OnDrawItem.Assigned()) {
    OnDrawItem(this, Index, Rect, State);
    return;
  }
  Canvas()->FillRect(Rect);
  if (Index >= 0 && Index < items_->Count()) Canvas()->TextOut(Rect.Left + 2, Rect.Top, items_->Strings(Index));
}

void TCustomComboBox::MeasureItem(Integer Index, Integer& Height) { OnMeasureItem.CallIfAssigned(this, Index, Height); }
void TCustomComboBox::Change() { OnChange.CallIfAssigned(this); }
void TCustomComboBox::DropDown() { OnDropDown.CallIfAssigned(this); }
void TCustomComboBox::CloseUp() { OnCloseUp.CallIfAssigned(this); }

// A press (or the second press of a double click) opens the list, which takes the pointer
// itself: a capture kept here would take the click on an item, and every click after it,
// back to the combo box.
void TCustomComboBox::WMLButtonDown(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  ReleaseCaptureToList();
}

void TCustomComboBox::WMLButtonDblClk(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  ReleaseCaptureToList();
}

void TCustomComboBox::ReleaseCaptureToList() {
  // A press that leaves the list closed keeps its capture.
  if (droppedDown_ && MouseCapture()) SetMouseCapture(false);
}

void TCustomComboBox::SetItemIndex(Integer value) {
  if (value < -1 || value >= items_->Count()) return;
  itemIndex_ = value;
  // An index of -1 empties the text too. The guard makes the given index stand, whichever items
  // share its text.
  syncing_ = true;
  SetText(value >= 0 ? items_->Strings(value) : String());
  if (combo_) combo_->setCurrentIndex(value);
  syncing_ = false;
}

void TCustomComboBox::SetStyle(TComboBoxStyle value) {
  if (style_ == value) return;
  style_ = value;
  // Whether there is an edit, and which delegate draws the rows, is settled in CreateWidget, so a
  // new style needs a new widget.
  RecreateWnd();
}

void TCustomComboBox::SetSorted(bool value) {
  sorted_ = value;
  items_->SetSorted(value);
}

void TCustomComboBox::SetDropDownCount(Integer value) {
  dropDownCount_ = std::max<Integer>(value, 1);
  if (combo_) combo_->setMaxVisibleItems(dropDownCount_);
}

void TCustomComboBox::SetDroppedDown(bool value) {
  if (!combo_) HandleNeeded();
  // There may still be no widget after HandleNeeded. The comparison avoids opening an open list,
  // which would call DropDown again.
  if (!combo_ || value == droppedDown_) return;
  if (value) combo_->showPopup();
  else combo_->hidePopup();
  droppedDown_ = value;
}

void TCustomComboBox::SetItemHeight(Integer value) {
  if (value > 0) itemHeight_ = value;
}

void TCustomComboBox::SetMaxLength(Integer value) {
  maxLength_ = std::max<Integer>(value, 0);
  // Zero means no limit, given to Qt as 32767, the default of QLineEdit. Without an edit the value
  // is only kept, and CreateWindowHandleDone applies it later.
  if (combo_ && combo_->lineEdit()) combo_->lineEdit()->setMaxLength(maxLength_ > 0 ? maxLength_ : 32767);
}

void TCustomComboBox::Clear() {
  items_->Clear();
  SetText("");
}

void TCustomComboBox::CMTextChanged(TMessage& Message) {
  // Skipped under syncing_, where the code that sets the text also settles the index.
  if (!syncing_) {
    // Text set by the program selects the item it names, if any.
    itemIndex_ = -1;
    // The first equal item wins; with no match the index stays -1 and the text is kept.
    for (int i = 0; i < items_->Count(); ++i)
      if (items_->Strings(i) == Text()) {
        itemIndex_ = i;
        break;
      }
    if (combo_) {
      syncing_ = true;
      combo_->setCurrentIndex(itemIndex_);
      if (combo_->isEditable()) combo_->setEditText(detail::Cp1252ToQString(Text()));
      syncing_ = false;
    }
  }
  KOVAR_INHERITED_MESSAGE(Message);
}

// The arrows step through the items and typed keys search them (or go to the edit), so
// neither may move the focus or reach the form's accelerators.
void TCustomComboBox::WMGetDlgCode(TMessage& Message) { Message.Result = DLGC_WANTARROWS | DLGC_WANTCHARS; }

// This and the next two messages change only items_; its callbacks then bring itemIndex_ and the
// widget into line.
void TCustomComboBox::CBAddString(TMessage& Message) { detail::AddItem(*items_, Message); }

void TCustomComboBox::CBInsertString(TMessage& Message) { detail::InsertItem(*items_, Message); }

void TCustomComboBox::CBDeleteString(TMessage& Message) { detail::DeleteItem(*items_, Message); }

void TCustomComboBox::CBResetContent(TMessage&) { Clear(); }
void TCustomComboBox::CBGetCount(TMessage& Message) { Message.Result = items_->Count(); }
void TCustomComboBox::CBGetCurSel(TMessage& Message) { Message.Result = itemIndex_; }

void TCustomComboBox::CBSetCurSel(TMessage& Message) {
  const auto index = static_cast<Integer>(Message.WParam);
  // SetItemIndex would ignore a bad index, but the message clears the selection and reports
  // CB_ERR. An index of -1 is valid and clears too, though its result, -1, equals CB_ERR.
  if (index < -1 || index >= items_->Count()) {
    SetItemIndex(-1);
    Message.Result = CB_ERR;
    return;
  }
  SetItemIndex(index);
  Message.Result = index;
}

void TCustomComboBox::CBGetLBText(TMessage& Message) { detail::GetItemText(*items_, Message); }

void TCustomComboBox::CBGetLBTextLen(TMessage& Message) { detail::GetItemTextLength(*items_, Message); }

void TCustomComboBox::CBFindString(TMessage& Message) { detail::FindItem(*items_, Message, false); }
void TCustomComboBox::CBFindStringExact(TMessage& Message) { detail::FindItem(*items_, Message, true); }

void TCustomComboBox::CBSelectString(TMessage& Message) {
  const Integer found =
      detail::FindItem(*items_, static_cast<Integer>(Message.WParam), detail::MessageText(Message), false);
  // When nothing is found the selection stays as it was and the negative result goes back to the
  // sender.
  if (found >= 0) SetItemIndex(found);
  Message.Result = found;
}

void TCustomComboBox::CBShowDropDown(TMessage& Message) {
  SetDroppedDown(Message.WParam != 0);
  Message.Result = 1;
}

void TCustomComboBox::CBGetDroppedState(TMessage& Message) { Message.Result = droppedDown_ ? 1 : 0; }

void TCustomComboBox::CBGetItemData(TMessage& Message) { detail::GetItemData(*items_, Message); }

void TCustomComboBox::CBSetItemData(TMessage& Message) { detail::SetItemData(*items_, Message); }

void TCustomComboBox::CBGetItemHeight(TMessage& Message) { Message.Result = itemHeight_; }

void TCustomComboBox::CBSetItemHeight(TMessage& Message) {
  const auto h = static_cast<Integer>(Message.LParam);
  // Heights from 1 to 255 are accepted; 256 answers CB_ERR and keeps the old height.
  if (h <= 0 || h > 255) {
    Message.Result = CB_ERR;
    return;
  }
  itemHeight_ = h;
}

void TCustomComboBox::CBLimitText(TMessage& Message) {
  // A WParam of 0 lifts the limit.
  SetMaxLength(static_cast<Integer>(Message.WParam));
  Message.Result = 1;
}
