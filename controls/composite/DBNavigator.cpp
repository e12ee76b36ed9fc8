/*
 * Hosts a row or column of buttons that move through and edit the dataset behind a data source.
 * The data link turns data events into calls on the navigator, which hands them to the button
 * manager as UpdateState with a cause number, and each button then settles its own Enabled.
 * Changes of layout, sizing style or order end in the manager's Refresh, which is held back
 * between BeginUpdate and EndUpdate. Bookmarks are kept here, one per dataset, and are forgotten
 * when the dataset closes or is freed. A navigator without buttons fills itself with the default
 * set at its first paint.
 */
#include "controls/composite/DBNavigator.h"

#include <algorithm>

#include "controls/foundation/DataSetProps.h"
#include "platform/components/ClassRegistry.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/AccelCaption.h"
#include "platform/gui/ImgList.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

// --- styles ------------------------------------------------------------------------------------

String NavButtonStyleName(TwwNavButtonStyle Style) {
  // The order must follow the enumeration, as the style is the index. The names also form dialog
  // class names ("Tww" plus "FilterDialog") and default button names, so changing one breaks the
  // lookup in GetDialog and SetDialog.
  static const char* const names[] = {"First",        "Prior",           "Next",         "Last",
                                      "Insert",       "Delete",          "Edit",         "Post",
                                      "Cancel",       "Refresh",         "PriorPage",    "NextPage",
                                      "SaveBookmark", "RestoreBookmark", "FilterDialog", "RecordViewDialog",
                                      "LocateDialog", "SearchDialog",    "Custom"};
  return names[static_cast<int>(Style)];
}

const std::vector<TwwNavButtonStyle>& DefaultNavButtonOrder() {
  // This is the order on screen, which differs from the enumeration: the page buttons stand next
  // to the single steps.
  static const std::vector<TwwNavButtonStyle> order{
      nbsFirst,  nbsPriorPage, nbsPrior,  nbsNext,   nbsNextPage,    nbsLast,        nbsInsert,
      nbsDelete, nbsEdit,      nbsPost,   nbsCancel, nbsRefresh,     nbsSaveBookmark, nbsRestoreBookmark};
  return order;
}

// This test and the next two compare positions in the enumeration, so a new style must be placed
// with their ranges in mind.
bool IsNavigationStyle(TwwNavButtonStyle Style) { return Style <= nbsRestoreBookmark; }
bool IsDialogStyle(TwwNavButtonStyle Style) { return Style >= nbsFilterDialog && Style <= nbsSearchDialog; }
bool IsRepeatingStyle(TwwNavButtonStyle Style) {
  return Style <= nbsLast || Style == nbsPriorPage || Style == nbsNextPage;
}

void RegisterNavigatorClasses() {
  RegisterNavigatorGlyphPictures();
  RegisterClass(TwwNavButton::StaticClass());
}

// --- small parts -------------------------------------------------------------------------------

void TwwNavRepeatInterval::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TwwNavRepeatInterval*>(Source)) {
    InitialDelay = other->InitialDelay;
    Interval = other->Interval;
    return;
  }
  // The inherited Assign deals with a source of another class.
  TPersistent::Assign(Source);
}

void TwwNavRepeatInterval::Publish(TPublisher<TwwNavRepeatInterval>& p) {
  p.Property("InitialDelay", &TwwNavRepeatInterval::InitialDelay).Default(500);
  p.Property("Interval", &TwwNavRepeatInterval::Interval).Default(100);
}

TwwNavBookmark::~TwwNavBookmark() {
  // A null DataSet marks a dataset that is being freed; the navigator's Notification clears it so
  // that nothing is called on it here.
  if (DataSet) DataSet->FreeBookmark(Bookmark);
}

void TwwNavDataLink::ActiveChanged() { navigator_->ActiveChanged(); }
void TwwNavDataLink::DataSetChanged() { navigator_->DataChanged(); }
void TwwNavDataLink::EditingChanged() { navigator_->EditingChanged(); }

// --- the navigator -----------------------------------------------------------------------------

TwwDBNavigator::TwwDBNavigator(TComponent* AOwner)
    : TwwCustomTransparentPanel(AOwner),
      buttons_(std::make_unique<TwwNavButtons>(this)),
      dataLink_(std::make_unique<TwwNavDataLink>(this)),
      repeatInterval_(std::make_unique<TwwNavRepeatInterval>()) {
  // Without csAcceptsControls the designer drops no other controls on the navigator, and without
  // csSetCaption its caption does not follow its name.
  controlStyle_.Exclude(csAcceptsControls);
  controlStyle_.Exclude(csSetCaption);
  SetBevelInner(bvNone);
  SetBevelOuter(bvNone);
  // A fresh navigator fills itself on its first paint and then takes its buttons' size.
  SetWidth(1);
}

TwwDBNavigator::~TwwDBNavigator() {
  // The buttons belong to the owner but stand on this navigator: they leave it now, so that
  // none reaches back to a navigator that is going.
  SetComponentState(csDestroying, true);
  // csDestroying is set by now, so data events and Arrange return early while the parts are taken
  // down.
  for (Integer i = ControlCount() - 1; i >= 0; --i)
    if (auto* button = dynamic_cast<TwwNavButton*>(Controls(i))) button->buttons_ = nullptr;
  dataLink_->SetDataSource(nullptr);
  bookmarks_.clear();
}

void TwwDBNavigator::Publish(TPublisher<TwwDBNavigator>& p) {
  using T = TwwDBNavigator;
  p.Property("AutosizeStyle", &T::AutosizeStyle, &T::SetAutosizeStyle).Default(asSizeNavigator);
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("Flat", &T::Flat, &T::SetFlat).Default(true);
  p.Property("ImageList", &T::ImageList, &T::SetImageList);
  p.Property("Layout", &T::Layout, &T::SetLayout).Default(nlHorizontal);
  p.Property("MoveBy", &T::MoveBy, &T::SetMoveBy).Default(10);
  p.Property("Options", &T::Options, &T::SetOptions).Default(TwwNavOptions{noConfirmDelete});
  p.Property("RepeatInterval", &T::RepeatInterval, &T::SetRepeatInterval);
  p.Property("ShowHint", &T::ShowHint, &T::SetShowHint).Default(false);
  p.Property("TransparentClearsBackground", &T::TransparentClearsBackground, &T::SetTransparentClearsBackground)
      .Default(false);
  p.Property("Transparent", &T::Transparent, &T::SetTransparent).Default(false);
}

// Clicks pass true and get an exception that tells a missing data source from a missing dataset.
// State updates pass false, as having no data is an ordinary case for them.
TDataSet* TwwDBNavigator::GetDataSet(bool RaiseIfNone) const {
  if (!dataSource_) {
    if (RaiseIfNone) throw EInvalidOperation(NavigatorTexts::NoDataSource);
    return nullptr;
  }
  TDataSet* dataSet = dataSource_->DataSet();
  if (!dataSet && RaiseIfNone) throw EInvalidOperation(NavigatorTexts::NoDataSet);
  return dataSet;
}

void TwwDBNavigator::SetDataSource(TDataSource* Value) {
  if (Value) Value->FreeNotification(this);
  // The same source may be set again, as CreateWnd does, and must then keep its notification.
  if (dataSource_ && dataSource_ != Value) dataSource_->RemoveFreeNotification(this);
  dataSource_ = Value;
  dataLink_->SetDataSource(Value);
  buttons_->UpdateState(3);
}

void TwwDBNavigator::DataChanged() {
  if (!ComponentState().Contains(csDestroying)) buttons_->UpdateState(0);
}

void TwwDBNavigator::EditingChanged() {
  if (!ComponentState().Contains(csDestroying)) buttons_->UpdateState(1);
}

void TwwDBNavigator::ActiveChanged() {
  if (ComponentState().Contains(csDestroying)) return;
  TDataSet* dataSet = GetDataSet(false);
  // Dropped before the update below, so that the restore button finds no bookmark and goes
  // disabled.
  if (dataSet && !dataSet->Active()) DropBookmarks(dataSet);
  buttons_->UpdateState(2);
}

TwwNavButtonNavStylesEx TwwDBNavigator::GetNavStyles() const {
  TwwNavButtonNavStylesEx styles;
  for (Integer i = 0; i < buttons_->Count(); ++i) {
    const TwwNavButtonStyle style = buttons_->Items(i)->Style();
    if (IsNavigationStyle(style)) styles.Include(style);
  }
  return styles;
}

void TwwDBNavigator::SetNavStyles(TwwNavButtonNavStylesEx Styles) {
  // Starting from the default set gives the buttons their usual order; adding them one at a time
  // below would follow the enumeration.
  if (!IsLoading() && buttons_->Count() == 0) buttons_->AddDefaultButtons();
  // Styles in the set are shown, and added if missing. The others are only hidden, so their
  // buttons keep their settings.
  for (int s = nbsFirst; s <= nbsCustom; ++s) {
    const auto style = static_cast<TwwNavButtonStyle>(s);
    if (Styles.Contains(style)) buttons_->ShowButton(style);
    else buttons_->HideButton(style);
  }
  // Hidden buttons leave no gaps.
  buttons_->Refresh();
}

void TwwDBNavigator::SetDataSourceFrom(TComponent* Component, bool Force) {
  if (!Component) return;
  TDataSource* source = GetDataSourceProp(Component);
  // Without Force a component that has no data source leaves the present one in place; with Force
  // it clears it.
  if (source || Force) SetDataSource(source);
}

void TwwDBNavigator::SetFlat(bool Value) {
  flat_ = Value;
  for (Integer i = 0; i < buttons_->Count(); ++i) buttons_->Items(i)->SetFlat(Value);
}

void TwwDBNavigator::SetImageList(TCustomImageList* Value) {
  if (imageList_ && imageList_ != Value) imageList_->RemoveFreeNotification(this);
  imageList_ = Value;
  if (Value) Value->FreeNotification(this);
  for (Integer i = 0; i < buttons_->Count(); ++i) {
    TwwNavButton* button = buttons_->Items(i);
    // -1 stands for the shared glyphs, which must not be exchanged for the user's list.
    if (button->ImageIndex() != -1) button->SetImages(Value);
  }
}

void TwwDBNavigator::SetLayout(TwwNavLayout Value) {
  if (layout_ == Value) return;
  layout_ = Value;
  buttons_->Refresh();
}

void TwwDBNavigator::SetAutosizeStyle(TwwNavAutoSizeStyle Value) {
  if (autosizeStyle_ == Value) return;
  autosizeStyle_ = Value;
  buttons_->Refresh();
}

void TwwDBNavigator::SetMoveBy(Integer Value) {
  if (moveBy_ == Value) return;
  moveBy_ = Value;
  // Only a hint that still holds its "%d" takes the new value.
  for (Integer i = 0; i < buttons_->Count(); ++i) {
    TwwNavButton* button = buttons_->Items(i);
    if (button->Style() == nbsPriorPage || button->Style() == nbsNextPage)
      button->SetHint(FormatNavPageHint(button->Hint(), Value));
  }
}

void TwwDBNavigator::SetShowHint(bool Value) {
  TControl::SetShowHint(Value);
  for (Integer i = 0; i < buttons_->Count(); ++i) buttons_->Items(i)->SetShowHint(Value);
}

Integer TwwDBNavigator::BevelCount() const {
  return (BevelInner() != bvNone ? 1 : 0) + (BevelOuter() != bvNone ? 1 : 0);
}

// Adds up all shown buttons as if they stood in one line, whatever the line breaks;
// FillOnFirstPaint needs it for that.
Integer TwwDBNavigator::ButtonsWidth() const {
  Integer width = 0;
  for (Integer i = 0; i < buttons_->VisibleCount(); ++i) width += buttons_->VisibleItems(i)->Width();
  return width;
}

void TwwDBNavigator::AutoSizeToButtons() {
  // With no button shown, RightButton and BottomButton would be null below.
  if (autosizeStyle_ == asNone || buttons_->VisibleCount() == 0) return;
  if (autosizeStyle_ == asSizeNavigator) {
    const Integer bevel = BevelCount();
    TwwNavButton* right = buttons_->RightButton();
    TwwNavButton* bottom = buttons_->BottomButton();
    // Arrange starts at the bevel, so Left and Top already hold the near one and only the far one
    // is added: with a bevel of 1 and two buttons of 25, the second stands at 26 and the width is
    // 1 + 26 + 25 = 52.
    SetBounds(Left(), Top(), bevel + right->Left() + right->Width(), bevel + bottom->Top() + bottom->Height());
    return;
  }
  // Sizes first, because Arrange places each button by the size of those before it.
  buttons_->SizeButtonsToNavigator();
  buttons_->Arrange();
}

// With Save the current record is stored, in place of an earlier bookmark of the same dataset. The
// pointer returned lies inside the stored entry and holds until DropBookmarks or the freeing of
// the dataset removes it.
const TBookmark* TwwDBNavigator::FindBookmark(TDataSet* DataSet, bool Save) {
  for (auto it = bookmarks_.rbegin(); it != bookmarks_.rend(); ++it) {
    TwwNavBookmark& mark = **it;
    if (mark.DataSet != DataSet) continue;
    if (Save) {
      // The old bookmark has to be freed by the dataset that made it before its place is
      // overwritten.
      DataSet->FreeBookmark(mark.Bookmark);
      mark.Bookmark = DataSet->GetBookmark();
      buttons_->UpdateState(3);
    }
    if (DataSet->BookmarkValid(mark.Bookmark)) return &mark.Bookmark;
    return nullptr;
  }
  if (!Save) return nullptr;
  bookmarks_.push_back(std::make_unique<TwwNavBookmark>(DataSet, DataSet->GetBookmark()));
  // Tells Notification when the dataset is freed, so that the entry can go without calling it.
  DataSet->FreeNotification(this);
  const TBookmark* saved = &bookmarks_.back()->Bookmark;
  buttons_->UpdateState(3);
  return saved;
}

void TwwDBNavigator::DropBookmarks(TDataSet* DataSet) {
  // Erasing an entry frees its bookmark through the dataset, so the dataset must still exist here.
  std::erase_if(bookmarks_, [DataSet](const std::unique_ptr<TwwNavBookmark>& m) { return m->DataSet == DataSet; });
}

void TwwDBNavigator::SetName(const String& NewName) {
  const String oldName = Name();
  TwwCustomTransparentPanel::SetName(NewName);
  // Every name starts with an empty text, so without this test a first name would be put in front
  // of all button names.
  if (oldName.empty() || oldName == NewName) return;
  for (Integer i = 0; i < buttons_->Count(); ++i) {
    TwwNavButton* button = buttons_->Items(i);
    const String name = button->Name();
    // Only names built on the navigator's follow it: after a change from "Nav" to "Main",
    // "NavInsert" becomes "MainInsert".
    if (name.starts_with(oldName)) button->SetName(NewName + name.substr(oldName.size()));
  }
}

void TwwDBNavigator::Loaded() {
  TwwCustomTransparentPanel::Loaded();
  // Both setters pass their value on to the buttons there are, and buttons may have been read in
  // after the property was.
  SetFlat(flat_);
  SetImageList(imageList_);
}

void TwwDBNavigator::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomTransparentPanel::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  // Goes through the setter, so that the data link lets go of the source as well and the buttons
  // are updated.
  if (AComponent == dataSource_) SetDataSource(nullptr);
  if (AComponent == imageList_) imageList_ = nullptr;
  if (auto* dataSet = dynamic_cast<TDataSet*>(AComponent)) {
    // The dataset is going: its bookmarks cannot be freed through it any more.
    for (auto& mark : bookmarks_)
      if (mark->DataSet == dataSet) mark->DataSet = nullptr;
    // DataSet is null by now, so the destructors of the entries free nothing through the dataset
    // that is going.
    std::erase_if(bookmarks_, [](const std::unique_ptr<TwwNavBookmark>& m) { return m->DataSet == nullptr; });
  }
}

void TwwDBNavigator::CreateWnd() {
  if (IsDesigning())
    for (Integer i = 0; i < buttons_->Count(); ++i) buttons_->Items(i)->AssignDefaultName();
  SetDataSource(dataSource_);
  // Placed first, since AutoSizeToButtons may take the navigator's size from the positions of the
  // buttons.
  buttons_->Arrange();
  AutoSizeToButtons();
  TwwCustomTransparentPanel::CreateWnd();
}

void TwwDBNavigator::ButtonMoved(TwwNavButton* Button) {
  // Placing one button moves others, and each of those reports here again; the flag stops that
  // circle.
  if (placingMovedButton_ || !IsDesigning() || Button->Parent() != this) return;
  placingMovedButton_ = true;
  try {
    TRect client = ClientRect();
    AlignControls(Button, client);
  } catch (...) {
    placingMovedButton_ = false;
    throw;
  }
  placingMovedButton_ = false;
}

void TwwDBNavigator::AlignControls(TControl* AControl, TRect& Rect) {
  if (buttons_->Updating()) return;
  auto* moved = dynamic_cast<TwwNavButton*>(AControl);
  if (IsDesigning() && moved && moved->Parent() == this) {
    // At design time the buttons share one thickness, so the others take over the height of the
    // one resized, or its width in a vertical layout.
    for (Integer i = 0; i < buttons_->Count(); ++i) {
      TwwNavButton* button = buttons_->Items(i);
      if (button == moved) continue;
      if (layout_ == nlHorizontal) button->SetHeight(moved->Height());
      else button->SetWidth(moved->Width());
    }
    TwwNavButton* under = buttons_->ButtonAtPos(moved, moved->Left(), moved->Top());
    // The top left corner of the moved button picks its new place: that of the button under it, or
    // the last one when it was dropped past the end.
    const Integer index = under ? under->Index() : buttons_->Count() - 1;
    if (index != moved->Index()) {
      buttons_->BeginUpdate();
      SetChildOrder(moved, index);
      buttons_->EndUpdate();
    }
    // Also needed when the order stays the same, as it puts the dragged button back into line.
    buttons_->Refresh();
    return;
  }
  TwwCustomTransparentPanel::AlignControls(AControl, Rect);
}

void TwwDBNavigator::FillOnFirstPaint() {
  // Adding buttons and resizing may bring on another paint, which must not start filling again.
  paintGuard_ = true;
  try {
    // Width 1 is what the constructor sets, so nobody has sized the navigator yet. It is read
    // before the buttons are added, since Add may make the navigator grow.
    const bool fresh = Width() == 1;
    buttons_->BeginUpdate();
    try {
      buttons_->AddDefaultButtons();
    } catch (...) {
      buttons_->EndUpdate();
      throw;
    }
    buttons_->EndUpdate();
    if (fresh && buttons_->VisibleCount() > 0) {
      // Made wide enough for one line: 14 default buttons of 25 without a bevel give 350 by 25.
      SetBounds(Left(), Top(), ButtonsWidth() + 2 * BevelCount(), buttons_->Items(0)->Height() + 2 * BevelCount());
      if (Parent()) Parent()->Realign();
    }
    buttons_->Refresh();
  } catch (...) {
    paintGuard_ = false;
    throw;
  }
  paintGuard_ = false;
}

void TwwDBNavigator::WMPaint(TMessage& Message) {
  // Filled before the message is handled, so that this paint already has the buttons.
  if (!paintGuard_ && buttons_->Count() == 0) FillOnFirstPaint();
  if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message);
}

void TwwDBNavigator::CMEnabledChanged(TMessage& Message) {
  if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message);
  for (Integer i = 0; i < buttons_->Count(); ++i) buttons_->Items(i)->SetEnabled(Enabled());
  // The loop has just enabled all buttons alike; this lets each one work out its own state again.
  // A disabled navigator keeps them all off.
  if (Enabled()) buttons_->UpdateState(3);
}

void TwwDBNavigator::CMDialogChar(TMessage& Message) {
  for (Integer i = 0; i < buttons_->Count(); ++i) {
    TwwNavButton* button = buttons_->Items(i);
    if (IsAccel(static_cast<Word>(Message.WParam), button->Caption())) {
      // A disabled button still uses up the key, so it does not go on to another control with the
      // same accelerator.
      if (button->Enabled()) button->Click();
      Message.Result = 1;
      return;
    }
  }
}

void TwwDBNavigator::CMControlListChange(TMessage& Message) {
  auto* control = reinterpret_cast<TControl*>(Message.WParam);
  // LParam is nonzero when a control is being put in; removal is always let through.
  // TwwNavButtons::Items relies on this for its cast.
  if (Message.LParam != 0 && !dynamic_cast<TwwNavButton*>(control))
    throw EInvalidOperation(NavigatorTexts::OnlyNavButtons);
}

void TwwDBNavigator::CMControlChange(TMessage& Message) {
  if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message);
  // An editor is told about added and removed buttons only after the inherited handling, and only
  // if there is one.
  if (IwwNavButtonsEditor* editor = buttons_->Editor()) editor->ButtonsChanged();
}
