// One navigator button: its state by style, what a click does, the dialog it opens, its glyph
// and hint, and the repeat while a moving button is held.
#include <exception>

#include "controls/composite/DBNavigator.h"
#include "controls/foundation/Intl.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Form.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Timer.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/Format.h"

namespace {

// The text is returned by reference into the shared hint set of GlobalIntl, so a caller that wants
// to keep or change it has to copy it first, as DefaultHint does.
const String& NavDefaultHintText(TwwNavButtonStyle Style) {
  const TwwDBNavigatorIntlHints& h = *GlobalIntl->Navigator()->Hints();
  switch (Style) {
    case nbsFirst: return h.FirstHint;
    case nbsPrior: return h.PriorHint;
    case nbsNext: return h.NextHint;
    case nbsLast: return h.LastHint;
    case nbsInsert: return h.InsertHint;
    case nbsDelete: return h.DeleteHint;
    case nbsEdit: return h.EditHint;
    case nbsPost: return h.PostHint;
    case nbsCancel: return h.CancelHint;
    case nbsRefresh: return h.RefreshHint;
    case nbsPriorPage: return h.PriorPageHint;
    case nbsNextPage: return h.NextPageHint;
    case nbsSaveBookmark: return h.SaveBookmarkHint;
    case nbsRestoreBookmark: return h.RestoreBookmarkHint;
    case nbsFilterDialog: return h.FilterDialogHint;
    case nbsRecordViewDialog: return h.RecordViewDialogHint;
    case nbsLocateDialog: return h.LocateDialogHint;
    case nbsSearchDialog: return h.SearchDialogHint;
    case nbsCustom: break;
  }
  // Static, so that the reference handed out for nbsCustom stays valid after the return.
  static const String none;
  return none;
}

}  // namespace

// The distance is shown without its sign, because the direction already lies in the button's
// style: a MoveBy of -25 and one of 25 both put 25 into the text.
String FormatNavPageHint(const String& Hint, Integer MoveBy) {
  try {
    return Format(Hint, MoveBy < 0 ? -MoveBy : MoveBy);
  } catch (const std::exception&) {
    // A text that Format rejects is shown as it stands, so a faulty hint cannot stop a style
    // change or a button from being added.
    return Hint;
  }
}

TwwNavButton::TwwNavButton(TComponent* AOwner) : TwwSpeedButton(AOwner) { SetBounds(0, 0, 25, 25); }

// Only the free notification is withdrawn here. The dialog itself is left to its owner, which for
// those made by GetDialog is the dataset or the navigator.
TwwNavButton::~TwwNavButton() {
  StopRepeat();
  if (dialog_) dialog_->RemoveFreeNotification(this);
}

void TwwNavButton::Publish(TPublisher<TwwNavButton>& p) {
  using T = TwwNavButton;
  p.Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex).Default(-1);
  p.Property("Dialog", &T::Dialog, &T::SetDialog);
  // The index is worked out from the button's place among the navigator's controls, so there is no
  // separate value to store.
  p.Property("Index", &T::Index, &T::SetIndex).Stored(false);
  p.Property("LineBreak", &T::LineBreak, &T::SetLineBreak).Default(false);
  p.Property("Style", &T::Style, &T::SetStyle).Default(nbsFirst);
  p.Property("OnAfterCreateDialog", &T::OnAfterCreateDialog);
  p.Property("OnRowChanged", &T::OnRowChanged);
  p.Property("OnUpdateState", &T::OnUpdateState);
}

TwwDBNavigator* TwwNavButton::Navigator() const { return dynamic_cast<TwwDBNavigator*>(Parent()); }

// Buttons made by the manager carry buttons_, the others find it through their parent. With
// neither, the message is shown and Abort leaves the method, so a caller does not have to test for
// null. The navigator's destructor sets buttons_ back to null.
TwwNavButtons* TwwNavButton::Buttons() const {
  if (buttons_) return buttons_;
  if (TwwDBNavigator* navigator = Navigator()) return navigator->Buttons();
  Application->ShowException(EInvalidOperation(NavigatorTexts::NoParent));
  Abort();
}

// A null parent is let through, as that is how a button is taken off. A wrong parent is refused
// before the inherited call, so the button keeps the parent it had.
void TwwNavButton::SetParent(TWinControl* AParent) {
  if (AParent && !dynamic_cast<TwwDBNavigator*>(AParent)) {
    MessageDlg(NavigatorTexts::BadParent, mtError, TMsgDlgButtons{mbOK});
    Abort();
  }
  TwwSpeedButton::SetParent(AParent);
}

void TwwNavButton::SetName(const String& NewName) {
  TwwSpeedButton::SetName(NewName);
  OnNameChanged.CallIfAssigned(this);
}

// --- index, line break, style, dialog ---------------------------------------------------------

Integer TwwNavButton::Index() const {
  // Hidden buttons count as well, since the search runs over the navigator's controls. Without a
  // navigator this ends in the exception, so callers test Navigator() first.
  if (TwwDBNavigator* navigator = Navigator())
    for (Integer i = 0; i < navigator->ControlCount(); ++i)
      if (navigator->Controls(i) == this) return i;
  throw EInvalidOperation(NavigatorTexts::NotInButtons);
}

void TwwNavButton::SetIndex(Integer Value) {
  TwwDBNavigator* navigator = Navigator();
  // The navigator test has to come first, because Index() throws for a button that stands on no
  // navigator.
  if (!navigator || navigator->IsLoading() || Value == Index()) return;
  navigator->SetChildOrder(this, Value);
  Buttons()->Refresh();
}

void TwwNavButton::SetLineBreak(bool Value) {
  lineBreak_ = Value;
  // While loading only the flag is kept. The Navigator() test keeps Buttons() from showing its
  // error for a button without a parent.
  if (!IsLoading() && Navigator()) Buttons()->Refresh();
}

void TwwNavButton::SetStyle(TwwNavButtonStyle Value) {
  style_ = Value;
  // -1 means that no picture of the user's own is set, so the glyph follows the new style; a
  // picture chosen from the image list stays.
  if (ImageIndex() == -1) SetDefaultGlyph();
  SetHint(DefaultHint());
  UpdateState(3);
}

void TwwNavButton::SetDialog(TwwCustomDialog* Value) {
  // Without this return, setting the same dialog again could delete the one being assigned, when
  // this button owns it.
  if (dialog_ == Value) return;
  if (dialog_) {
    dialog_->RemoveFreeNotification(this);
    // Only a dialog owned by this button is deleted; one that belongs to the dataset, the
    // navigator or a form lives on.
    if (dialog_->Owner() == this) delete dialog_;
  }
  dialog_ = Value;
  if (Value) {
    Value->FreeNotification(this);
    const String name = Value->ClassName();
    // The class name of the dialog decides the style: a TwwLocateDialog put on a filter button
    // turns it into nbsLocateDialog. The name must match exactly, so a dialog of a derived class
    // leaves the style alone.
    for (int s = nbsFilterDialog; s <= nbsSearchDialog; ++s) {
      const auto style = static_cast<TwwNavButtonStyle>(s);
      if (name == "Tww" + NavButtonStyleName(style) && style != style_) SetStyle(style);
    }
  }
  UpdateState(3);
}

void TwwNavButton::Notification(TComponent* AComponent, TOperation Operation) {
  TwwSpeedButton::Notification(AComponent, Operation);
  // Forgetting a freed dialog keeps the destructor and SetDialog from touching it, and lets
  // GetDialog look for or make another at the next click.
  if (Operation == opRemove && AComponent == dialog_) dialog_ = nullptr;
}

// Three sources are tried in turn: the dialog already set, one of the right class and dataset
// among the owner's components, and last a new one from the registered class. Null comes back for
// other styles and at design time, and ClickAction then opens nothing.
TwwCustomDialog* TwwNavButton::GetDialog(TDataSet* DataSet) {
  if (!IsDialogStyle(style_)) return nullptr;
  if (dialog_) return dialog_;
  if (IsDesigning()) return nullptr;
  TwwDBNavigator* navigator = Navigator();
  // A filter dialog is owned by the dataset, so a second navigator on the same dataset can find it
  // in the search below. The other dialogs belong to this navigator.
  TComponent* owner = style_ == nbsFilterDialog ? static_cast<TComponent*>(DataSet) : navigator;
  const String className = "Tww" + NavButtonStyleName(style_);
  TClass registered = GetClass(className);
  auto isStyleClass = [&](const TObject* o) {
    // With a registered class its descendants match too; without one only the exact class name can
    // be compared.
    return registered ? o->InheritsFrom(registered) : o->ClassName() == className;
  };
  for (int i = 0; i < owner->ComponentCount(); ++i) {
    auto* found = dynamic_cast<TwwCustomDialog*>(owner->Components(i));
    if (found && isStyleClass(found) && found->GetPrimaryDataSet() == DataSet) {
      SetDialog(found);
      return found;
    }
  }
  TClass cls = FindClass(className);
  // The cast below is unchecked and relies on this test, since a class of any kind may be
  // registered under the name.
  if (!cls->CanCreate() || !cls->InheritsFrom(TwwCustomDialog::StaticClass()))
    throw EInvalidOperation("Class " + className + " cannot make a dialog");
  auto* dialog = static_cast<TwwCustomDialog*>(cls->Factory(owner));
  // The search dialog is tied to the dataset directly through SearchTable. The others get the
  // navigator's data source, provided they publish a DataSource property of a class type.
  if (style_ == nbsSearchDialog) {
    SetObjectProp(dialog, "SearchTable", DataSet);
  } else if (const TPropInfo* prop = GetPropInfo(dialog, "DataSource"); prop && prop->Kind() == tkClass) {
    SetObjectProp(dialog, prop, navigator->DataSource());
  }
  // Set before the event, so that a handler already finds the dialog in the button. The event
  // comes only for a dialog made here, not for one that was found.
  SetDialog(dialog);
  OnAfterCreateDialog.CallIfAssigned(dialog);
  return dialog;
}

// --- hint and glyph ---------------------------------------------------------------------------

String TwwNavButton::DefaultHint() const {
  // A hint that is already there wins over the text of the style, and an empty hint on a custom
  // button stays empty.
  String hint = Hint();
  if (hint.empty()) {
    if (style_ == nbsCustom) return hint;
    hint = NavDefaultHintText(style_);
  }
  if (style_ == nbsPriorPage || style_ == nbsNextPage) {
    const TwwDBNavigator* navigator = Navigator();
    // Without a navigator 10 is used, the published default of MoveBy.
    hint = FormatNavPageHint(hint, navigator ? navigator->MoveBy() : 10);
  }
  return hint;
}

// The null test keeps a button without any images from passing as one with shared glyphs.
bool TwwNavButton::UsesSharedGlyphs() const { return Images() != nullptr && Images() == NavigatorGlyphs(); }

// While the shared glyphs are in use, the inherited index is only a position in that list, so -1
// is reported to say that no own picture is set.
Integer TwwNavButton::ImageIndex() const { return UsesSharedGlyphs() ? -1 : TwwSpeedButton::ImageIndex(); }

// -1 brings back the glyph of the style. Any other index refers to the navigator's image list, so
// Images has to change along with it.
void TwwNavButton::SetImageIndex(Integer Value) {
  if (Value == -1) {
    SetDefaultGlyph();
    return;
  }
  TwwSpeedButton::SetImageIndex(Value);
  TwwDBNavigator* navigator = Navigator();
  SetImages(navigator ? navigator->ImageList() : nullptr);
}

void TwwNavButton::SetDefaultGlyph() {
  // While loading, the style may still change; Loaded goes through SetImageIndex again once it is
  // final.
  if (style_ == nbsCustom || IsLoading()) return;
  // Each style has two pictures side by side in the shared list: nbsEdit is 6, so its pair begins
  // at 12 and that of nbsPost at 14.
  TwwSpeedButton::SetImageIndex(2 * static_cast<Integer>(style_));
  SetNumGlyphs(2);
  SetImages(NavigatorGlyphs());
}

void TwwNavButton::Loaded() {
  TwwSpeedButton::Loaded();
  // Images could not be settled while properties were being read. Passing the index through the
  // setter again ties an own picture to the navigator's list, and gives the rest their default
  // glyph.
  SetImageIndex(TwwSpeedButton::ImageIndex() == -1 || UsesSharedGlyphs() ? -1 : TwwSpeedButton::ImageIndex());
}

void TwwNavButton::AssignDefaultName() {
  TwwDBNavigator* navigator = Navigator();
  if (!navigator || !navigator->Owner() || navigator->Name().empty() || !Name().empty()) return;
  // The navigator's name comes first, so that its SetName can rename the button along with it. An
  // insert button on "Nav" becomes "NavInsert", and if that is taken "NavInsert1", then
  // "NavInsert2".
  const String base = navigator->Name() + (style_ == nbsCustom ? String("Button") : NavButtonStyleName(style_));
  String name = base;
  for (int n = 1;; ++n) {
    try {
      SetName(name);
      return;
    } catch (const EComponentError&) {
      name = base + std::to_string(n);
    }
  }
}

bool TwwNavButton::FitsInNavigator() const {
  const TwwDBNavigator* navigator = Navigator();
  // An edge that just touches still fits: a button at Left 75 that is 25 wide fits a navigator 100
  // wide.
  return navigator && Left() >= 0 && Top() >= 0 && Left() + Width() <= navigator->Width() &&
         Top() + Height() <= navigator->Height();
}

void TwwNavButton::RepaintBackground() {
  TwwDBNavigator* navigator = Navigator();
  // Only a transparent navigator needs this, since an opaque one paints its own ground behind the
  // buttons.
  if (!navigator || !navigator->IsTransparent() || !navigator->HandleAllocated()) return;
  TWinControl* host = navigator->Parent();
  // The button's position is relative to the navigator, so the navigator's own position is added
  // to get the area in the coordinates of the host.
  const TRect area{navigator->Left() + Left(), navigator->Top() + Top(), navigator->Left() + Left() + Width(),
                   navigator->Top() + Top() + Height()};
  // A graphic control of the parent shows through the navigator: the button's old picture is
  // not painted over where one lies under a corner.
  const auto graphicUnder = [host](TPoint At) {
    for (int i = 0; host && i < host->ControlCount(); ++i) {
      TControl* control = host->Controls(i);
      if (!dynamic_cast<TWinControl*>(control) && control->Visible() && control->BoundsRect().Contains(At))
        return true;
    }
    return false;
  };
  // Right and Bottom lie just outside the area, so the last pixel that belongs to the button is
  // one less each way.
  if (!graphicUnder(area.TopLeft()) && !graphicUnder(TPoint{area.Right - 1, area.Bottom - 1})) {
    Canvas()->Brush()->SetColor(navigator->Color());
    Canvas()->Brush()->SetStyle(bsSolid);
    Canvas()->FillRect(ClientRect());
  }
  Invalidate();
  if (host && host->HandleAllocated())
    InvalidateRect(host->Handle(), &area, navigator->TransparentClearsBackground());
}

// --- state -------------------------------------------------------------------------------------

void TwwNavButton::UpdateState(TwwUpdateCause Cause) {
  // Cause tells where the call comes from: 0 is the navigator's DataChanged, 1 its EditingChanged,
  // 2 its ActiveChanged, and 3 the direct calls after a change of style, dialog, bookmark or data
  // source.
  TwwDBNavigator* navigator = Navigator();
  if (!navigator) return;
  // A handler that sets Enabled decides, also when it sets the value the button already has
  // (else a button a handler keeps disabled would be enabled again at the next change).
  enabledSetByHandler_ = false;
  inStateHandlers_ = true;
  try {
    OnUpdateState.CallIfAssigned(navigator, this, Cause);
    if (Cause == 0) OnRowChanged.CallIfAssigned(this);
  } catch (...) {
    // If the flag stayed set, later calls of SetEnabled from outside would pass for a handler's
    // decision.
    inStateHandlers_ = false;
    throw;
  }
  inStateHandlers_ = false;
  if (enabledSetByHandler_ || style_ == nbsCustom) return;
  TDataSet* dataSet = navigator->GetDataSet(false);
  if (!dataSet) {
    SetEnabled(false);
    return;
  }
  // A disabled navigator makes this false, and with it every case below.
  const bool active = navigator->DataLinkActive() && navigator->Enabled();
  const bool editing = dataSet->State() == dsEdit || dataSet->State() == dsInsert;
  bool enabled = false;
  switch (style_) {
    case nbsFirst:
    case nbsPrior:
    case nbsPriorPage: enabled = active && !dataSet->Bof(); break;
    case nbsNext:
    case nbsLast:
    case nbsNextPage: enabled = active && !dataSet->Eof(); break;
    case nbsInsert:
    case nbsRefresh: enabled = active && dataSet->CanModify(); break;
    // Bof and Eof together mean an empty dataset, where there is nothing to delete.
    case nbsDelete: enabled = active && dataSet->CanModify() && !(dataSet->Bof() && dataSet->Eof()); break;
    case nbsEdit: enabled = active && dataSet->CanModify() && !editing; break;
    case nbsPost:
    case nbsCancel: enabled = active && dataSet->CanModify() && editing; break;
    case nbsSaveBookmark: enabled = active; break;
    case nbsRestoreBookmark:
      // A change of the editing state does not touch bookmarks, so the button keeps the state it
      // has and the lookup is spared.
      if (Cause == 1) return;
      enabled = active && navigator->FindBookmark(dataSet, false) != nullptr;
      break;
    case nbsFilterDialog:
    case nbsRecordViewDialog:
    case nbsLocateDialog:
    // Without a dialog the button stays usable, because GetDialog supplies one at the click. A
    // dialog already set must be tied to a dataset.
    case nbsSearchDialog: enabled = active && (!dialog_ || dialog_->GetPrimaryDataSet()); break;
    case nbsCustom: return;
  }
  SetEnabled(enabled);
}

void TwwNavButton::SetEnabled(bool Value) {
  if (inStateHandlers_) enabledSetByHandler_ = true;
  TwwSpeedButton::SetEnabled(Value);
}

void TwwNavButton::CMEnabledChanged(TMessage& Message) {
  if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message);
  RepaintBackground();
}

// --- click -------------------------------------------------------------------------------------

void TwwNavButton::Click() {
  try {
    TwwSpeedButton::Click();
    if (style_ == nbsCustom) return;
    // Looked up after the inherited click, as a handler that ran there may have taken the button
    // off its navigator.
    TwwDBNavigator* navigator = Navigator();
    if (!navigator) return;
    ClickAction(navigator->GetDataSet(true));
  } catch (...) {
    // An error ends the repeat, or a button held down would raise it again at each tick. During a
    // tick this merely disables the timer.
    StopRepeat();
    throw;
  }
}

void TwwNavButton::ClickAction(TDataSet* DataSet) {
  TwwDBNavigator* navigator = Navigator();
  // The style gives the direction, so a MoveBy of -10 still moves back 10 on nbsPriorPage and
  // forward 10 on nbsNextPage.
  const Integer pageMove = navigator->MoveBy() < 0 ? -navigator->MoveBy() : navigator->MoveBy();
  switch (style_) {
    case nbsFirst: DataSet->First(); break;
    case nbsPrior: DataSet->Prior(); break;
    case nbsNext: DataSet->Next(); break;
    case nbsLast: DataSet->Last(); break;
    case nbsInsert: DataSet->Insert(); break;
    case nbsDelete:
      // The question is asked when noConfirmDelete is in Options, as it is by default; taking it
      // out deletes at once.
      if (navigator->Options().Contains(noConfirmDelete) &&
          MessageDlg(GlobalIntl->Navigator()->ConfirmDeleteMessage, mtConfirmation, mbOKCancel) != mrOk)
        return;
      DataSet->Delete();
      break;
    case nbsEdit: DataSet->Edit(); break;
    case nbsPost: DataSet->Post(); break;
    case nbsCancel: DataSet->Cancel(); break;
    case nbsRefresh: DataSet->Refresh(); break;
    case nbsPriorPage: DataSet->MoveBy(-pageMove); break;
    case nbsNextPage: DataSet->MoveBy(pageMove); break;
    case nbsSaveBookmark: navigator->FindBookmark(DataSet, true); break;
    case nbsRestoreBookmark:
      // Null means that nothing is saved for this dataset or that the bookmark is no longer valid,
      // and the click then does nothing.
      if (const TBookmark* mark = navigator->FindBookmark(DataSet, false)) {
        try {
          DataSet->GotoBookmark(*mark);
        } catch (const std::exception&) {
          // The saved record cannot be reached any more: forget it without a word.
          navigator->DropBookmarks(DataSet);
          // With the bookmark gone, this lets the restore button go disabled.
          navigator->Buttons()->UpdateState(3);
        }
      }
      break;
    case nbsFilterDialog:
    case nbsRecordViewDialog:
    case nbsLocateDialog:
    case nbsSearchDialog:
      if (TwwCustomDialog* dialog = GetDialog(DataSet)) dialog->Execute();
      break;
    case nbsCustom: break;
  }
}

// --- mouse and repeat --------------------------------------------------------------------------

void TwwNavButton::SetBounds(Integer ALeft, Integer ATop, Integer AWidth, Integer AHeight) {
  // Compared before the inherited call overwrites the old bounds. Only a real change is reported,
  // so a layout that leaves a button where it is does not set off another.
  const bool changed = ALeft != Left() || ATop != Top() || AWidth != Width() || AHeight != Height();
  TwwSpeedButton::SetBounds(ALeft, ATop, AWidth, AHeight);
  if (TwwDBNavigator* navigator = Navigator(); changed && navigator) navigator->ButtonMoved(this);
}

void TwwNavButton::WndProc(TMessage& Message) {
  TwwDBNavigator* navigator = Navigator();
  const bool leftClick = Message.Msg == WM_LBUTTONDOWN || Message.Msg == WM_LBUTTONDBLCLK;
  const bool rightClick = Message.Msg == WM_RBUTTONDOWN || Message.Msg == WM_RBUTTONUP;
  // At design time clicks select and arrange, so they go to the navigator. Holding the space bar
  // (a negative key state) lets a left click through to work the button as at run time.
  if (!navigator || !navigator->IsDesigning() || !(rightClick || (leftClick && GetKeyState(VK_SPACE) >= 0))) {
    TwwSpeedButton::WndProc(Message);
    return;
  }
  // Straight to the navigator's handlers: its window procedure would hand a click over a
  // button back to the button.
  TMessage passed = Message;
  // The message carries the position within the button, the navigator expects its own: a click at
  // 3, 4 on a button at 50, 0 becomes 53, 4.
  passed.LParam = MakeLParam(Message.XPos() + Left(), Message.YPos() + Top());
  navigator->Dispatch(passed);
  Message.Result = passed.Result;
  // Capture kept by the navigator would draw the following mouse messages away from the button.
  if (leftClick && GetCaptureControl() == navigator) SetCaptureControl(nullptr);
}

void TwwNavButton::MouseDown(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  TwwSpeedButton::MouseDown(Button, Shift, X, Y);
  // No move is made here: the timer's first tick comes only after the initial delay, so a short
  // click moves once, on release.
  if (Button == mbLeft && Enabled() && IsRepeatingStyle(style_)) StartRepeat();
  RepaintBackground();
}

void TwwNavButton::MouseUp(TMouseButton Button, TShiftState Shift, Integer X, Integer Y) {
  // Stopped before the inherited handling, which makes the click, so that no tick can add a
  // further move.
  StopRepeat();
  TwwSpeedButton::MouseUp(Button, Shift, X, Y);
  RepaintBackground();
}

void TwwNavButton::CMMouseEnter(TMessage& Message) {
  if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message);
  // Coming back with the mouse button still held takes up the repeat that CMMouseLeave stopped. A
  // timer may exist but be disabled, so its Enabled is tested too.
  if (IsRepeatingStyle(style_) && Enabled() && GetKeyState(VK_LBUTTON) < 0 &&
      !(repeatTimer_ && repeatTimer_->Enabled()))
    StartRepeat();
}

void TwwNavButton::CMMouseLeave(TMessage& Message) {
  if (!inherited::DispatchMessageMap(Message)) DefaultHandler(Message);
  StopRepeat();
  if (Enabled()) RepaintBackground();
}

void TwwNavButton::StartRepeat() {
  StopRepeat();
  TwwDBNavigator* navigator = Navigator();
  repeatTimer_ = new TTimer(this);
  // The first wait is the long one and each tick then sets the short one: with the published
  // defaults the first repeat comes after 500 ms and the next ones every 100 ms.
  repeatTimer_->SetInterval(static_cast<Cardinal>(navigator ? navigator->RepeatInterval()->InitialDelay : 500));
  repeatTimer_->SetOnTimer(TNotifyEvent(this, &TwwNavButton::RepeatTimerFired));
  repeatTimer_->SetEnabled(true);
}

void TwwNavButton::StopRepeat() {
  if (!repeatTimer_) return;
  repeatTimer_->SetEnabled(false);
  // A timer stopped from inside its own tick goes once the tick has returned.
  if (inRepeatTick_) return;
  // A timer that was only disabled during its tick stays in repeatTimer_ and is deleted here by
  // the next call, at the latest from the destructor.
  delete repeatTimer_;
  repeatTimer_ = nullptr;
}

void TwwNavButton::RepeatTimerFired(TObject* Sender) {
  (void)Sender;
  if (!repeatTimer_) return;
  inRepeatTick_ = true;
  try {
    // The release may have gone to another window, so the key state is asked as well and MouseUp
    // alone is not relied on.
    if (GetKeyState(VK_LBUTTON) >= 0) {
      repeatTimer_->SetEnabled(false);
    } else {
      TwwDBNavigator* navigator = Navigator();
      repeatTimer_->SetInterval(static_cast<Cardinal>(navigator ? navigator->RepeatInterval()->Interval : 100));
      Click();
    }
  } catch (...) {
    inRepeatTick_ = false;
    StopRepeat();
    throw;
  }
  inRepeatTick_ = false;
}
