/*
 * Shows a record of a data set on a form built at run time. Execute checks the data set, creates
 * the panels, has BuildHorizontal or BuildVertical place the field controls and shows the form,
 * modal or not. closeKind_ records how it is being closed: 0 for OK, 1 for cancel, 2 for any other
 * way. FormCloseQuery turns that into a modal result, and FormClose posts or cancels the record by
 * it. Borrowed controls and a borrowed navigator must go back while form_ is still set and before
 * the form is freed, since a form takes its child controls with it.
 */
#include "controls/composite/RecordViewDialog.h"

#include <algorithm>

#include "controls/foundation/ClassNames.h"
#include "controls/foundation/DBImage.h"
#include "controls/foundation/DataSetProps.h"
#include "controls/foundation/EditFrame.h"
#include "controls/foundation/Intl.h"
#include "controls/foundation/WindowQueries.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/TypInfo.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Graphics.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/gui/ScrollBox.h"
#include "platform/runtime/StringList.h"

// --- spacing objects ---------------------------------------------------------------------------

void TwwMargin::Assign(TPersistent* Source) {
  if (auto* other = dynamic_cast<TwwMargin*>(Source)) {
    BottomOffset = other->BottomOffset;
    TopOffset = other->TopOffset;
    LeftOffset = other->LeftOffset;
    RightOffset = other->RightOffset;
    return;
  }
  // A source of another class goes to the base, which raises an error unless that source knows how
  // to copy itself here.
  TPersistent::Assign(Source);
}

void TwwMargin::Publish(TPublisher<TwwMargin>& p) {
  // A value equal to the declared default is left out when a form is stored, so each default has
  // to match what a new object starts with.
  p.Property("BottomOffset", &TwwMargin::BottomOffset).Default(5);
  p.Property("TopOffset", &TwwMargin::TopOffset).Default(5);
  p.Property("LeftOffset", &TwwMargin::LeftOffset).Default(5);
  p.Property("RightOffset", &TwwMargin::RightOffset).Default(5);
}

void TwwVertEditSpacing::Publish(TPublisher<TwwVertEditSpacing>& p) {
  p.Property("BetweenLabelEdit", &TwwVertEditSpacing::BetweenLabelEdit).Default(5);
  p.Property("BetweenRow", &TwwVertEditSpacing::BetweenRow).Default(2);
}

void TwwHorzEditSpacing::Publish(TPublisher<TwwHorzEditSpacing>& p) {
  p.Property("BetweenLabelEdit", &TwwHorzEditSpacing::BetweenLabelEdit).Default(1);
  p.Property("BetweenEditsInRow", &TwwHorzEditSpacing::BetweenEditsInRow).Default(5);
  p.Property("BetweenRow", &TwwHorzEditSpacing::BetweenRow).Default(2);
  p.Property("LabelIndent", &TwwHorzEditSpacing::LabelIndent).Default(1);
}

TwwEditSpacing::TwwEditSpacing()
    : horizontal_(std::make_unique<TwwHorzEditSpacing>()), vertical_(std::make_unique<TwwVertEditSpacing>()) {}
TwwEditSpacing::~TwwEditSpacing() = default;

void TwwEditSpacing::Publish(TPublisher<TwwEditSpacing>& p) {
  // Neither view has a setter: the owned object is changed in place and never replaced.
  p.Property("HorizontalView", &TwwEditSpacing::HorizontalView);
  p.Property("VerticalView", &TwwEditSpacing::VerticalView);
}

// --- form ------------------------------------------------------------------------------------

TwwRecordViewForm::TwwRecordViewForm(TComponent* AOwner) : TForm(AOwner) {
  // Sets up the form without looking for a stored form resource.
  CreateNew();
  SetBounds(Left(), Top(), 342, 362);
  OnActivate = TNotifyEvent(this, &TwwRecordViewForm::FormActivate);
  OnDeactivate = TNotifyEvent(this, &TwwRecordViewForm::FormDeactivate);
}

// With rvoStayOnTopForm the form becomes topmost when it loses activation, so it floats over the
// window the user went to. SWP_NOACTIVATE keeps it from taking the focus back. StayOnTopPending
// tells FormActivate that there is something to undo.
void TwwRecordViewForm::FormDeactivate(TObject*) {
  if (!Dialog || !Dialog->Options.Contains(rvoStayOnTopForm)) return;
  SetWindowPos(Handle(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  if (ActiveControl()) ActiveControl()->Invalidate();
  StayOnTopPending = true;
}

// Topmost is needed only while another window is active, so it is taken off once on return. Other
// activations do nothing.
void TwwRecordViewForm::FormActivate(TObject*) {
  if (!StayOnTopPending) return;
  StayOnTopPending = false;
  SetWindowPos(Handle(), HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

namespace {

// A published WantReturns, else a memo's or a multi-line library edit's own setting.
bool RecordViewWantsReturns(TWinControl* Control) {
  const TPropInfo* prop = GetPropInfo(Control, "WantReturns");
  // Boolean properties have the kind tkEnumeration. A published value settles the matter even when
  // it is false; the casts below serve controls that publish none.
  if (prop && prop->Kind() == tkEnumeration) return GetWantReturnsProp(Control);
  if (auto* memo = dynamic_cast<TCustomMemo*>(Control)) return memo->WantReturns();
  if (auto* edit = dynamic_cast<TwwDBEditMemo*>(Control)) return edit->WantReturns();
  return false;
}

// Only a published WantTabs counts; a control without one lets Tab move on.
bool RecordViewWantsTabs(TWinControl* Control) {
  const TPropInfo* prop = GetPropInfo(Control, "WantTabs");
  return prop && prop->Kind() == tkEnumeration && GetOrdProp(Control, prop) != 0;
}

}  // namespace

// Execute turns KeyPreview on, so keys arrive here before the active control gets them. Setting
// Key to 0 keeps a key from going further.
void TwwRecordViewForm::KeyDown(Word& Key, TShiftState Shift) {
  TForm::KeyDown(Key, Shift);
  if (!Dialog || Key == 0 || Shift.Contains(ssAlt)) return;
  TwwRecordViewDialog* dialog = Dialog;
  TWinControl* active = ActiveControl();
  if (Key == VK_RETURN && Shift.Contains(ssCtrl)) {
    if (dialog->Options.Contains(rvoModalForm) && !dialog->Options.Contains(rvoEnterToTab)) {
      // An OK by key: left as "closed otherwise" it would turn into a cancel below.
      dialog->closeKind_ = 0;
      SetModalResult(mrOk);
      Key = 0;
    }
    // Any other Ctrl+Enter is left to the control and never moves the focus.
    return;
  }
  if (Key == VK_ESCAPE) {
    // The control sees Escape first: an edit with a change undoes it.
    if (active) {
      auto* edit = dynamic_cast<TCustomEdit*>(active);
      // Read before the handler runs, because the handler may itself change Modified.
      const bool modified = edit && edit->Modified();
      Word own = Key;
      active->OnKeyDown.CallIfAssigned(active, own, Shift);
      // A handler that changed the key has dealt with Escape: the form stays open and the changed
      // key goes on.
      if (own != VK_ESCAPE) {
        Key = own;
        return;
      }
      // The first Escape undoes the edit. Reset also clears the memo's Modified, so a second
      // Escape gets past this point and closes the form.
      if (modified) {
        if (auto* libraryEdit = dynamic_cast<TwwDBCustomEdit*>(edit)) libraryEdit->Reset();
        else if (auto* memo = dynamic_cast<TwwDBMemo*>(edit)) memo->Reset();
        Key = 0;
        return;
      }
    }
    Key = 0;
    // Set before closing starts, so that FormCloseQuery takes this for a cancel and not for a
    // close by other means.
    dialog->closeKind_ = 1;
    // A modal result ends ShowModal; a form shown without it has to be closed directly.
    if (dialog->Options.Contains(rvoModalForm)) SetModalResult(mrCancel);
    else Close();
    return;
  }
  const bool enterMoves = Key == VK_RETURN && dialog->Options.Contains(rvoEnterToTab) &&
                          !(active && RecordViewWantsReturns(active));
  const bool tabMoves = Key == VK_TAB && !(active && RecordViewWantsTabs(active));
  if (enterMoves || tabMoves) {
    // Posted, not sent, so the focus moves after this key has been handled. A first parameter of 1
    // means the previous control and 0 the next: Shift+Tab posts 1.
    PostMessage(Handle(), WM_NEXTDLGCTL, Shift.Contains(ssShift) ? 1 : 0, 0);
    Key = 0;
  }
}

// --- dialog ----------------------------------------------------------------------------------

TwwRecordViewDialog::TwwRecordViewDialog(TComponent* AOwner)
    : TwwCustomDialog(AOwner),
      dataLink_(std::make_unique<TDataLink>()),
      selected_(std::make_unique<TStringList>()),
      editSpacing_(std::make_unique<TwwEditSpacing>()),
      margin_(std::make_unique<TwwMargin>()),
      formPosition_(std::make_unique<TwwFormPosition>()),
      font_(std::make_unique<TFont>()),
      labelFont_(std::make_unique<TFont>()),
      controlType_(std::make_unique<TStringList>()),
      pictureMasks_(std::make_unique<TStringList>()),
      editFrame_(std::make_unique<TwwEditFrame>(nullptr)) {
  // A new dialog offers the whole range of buttons. The cast is needed because the enumeration has
  // no increment of its own.
  for (TwwNavButtonStyle style = nbsFirst; style <= nbsRestoreBookmark; style = TwwNavButtonStyle(style + 1))
    NavigatorButtons.Include(style);
}

// A form still open is deleted without being closed. Its link back and its events are cut first,
// so that its destruction cannot call into a dialog that is itself going away. RestoreBorrowed and
// ReturnNavigator both read form_ and so come before it is cleared.
TwwRecordViewDialog::~TwwRecordViewDialog() {
  if (form_) {
    TwwRecordViewForm* form = form_;
    RestoreBorrowed();
    ReturnNavigator();
    form_ = nullptr;
    form->Dialog = nullptr;
    form->OnClose = {};
    form->OnCloseQuery = {};
    form->OnShow = {};
    form->OnResize = {};
    delete form;
  }
  dataLink_->SetDataSource(nullptr);
}

TDataSource* TwwRecordViewDialog::DataSource() const { return dataLink_->DataSource(); }

void TwwRecordViewDialog::SetDataSource(TDataSource* Value) {
  dataLink_->SetDataSource(Value);
  if (Value) Value->FreeNotification(this);
}

TDataSet* TwwRecordViewDialog::GetPrimaryDataSet() { return DataSource() ? DataSource()->DataSet() : nullptr; }

// This setter and those below copy into the dialog's own object; the caller keeps the one passed
// in.
void TwwRecordViewDialog::SetSelected(TStrings* Value) { selected_->Assign(Value); }
void TwwRecordViewDialog::SetFont(TFont* Value) { font_->Assign(Value); }
void TwwRecordViewDialog::SetLabelFont(TFont* Value) { labelFont_->Assign(Value); }
void TwwRecordViewDialog::SetControlType(TStrings* Value) { controlType_->Assign(Value); }
void TwwRecordViewDialog::SetPictureMasks(TStrings* Value) { pictureMasks_->Assign(Value); }
void TwwRecordViewDialog::SetEditFrame(TwwEditFrame* Value) { editFrame_->Assign(Value); }

void TwwRecordViewDialog::SetMenu(TMainMenu* Value) {
  // The menu is only referred to, not owned, so its destruction must be reported to Notification.
  menu_ = Value;
  if (Value) Value->FreeNotification(this);
}

void TwwRecordViewDialog::SetNavigator(TwwDBNavigator* Value) {
  navigator_ = Value;
  if (!Value) return;
  Value->FreeNotification(this);
  // At run time the navigator stays hidden until Execute moves it onto the form; ReturnNavigator
  // hides it again.
  if (!IsDesigning()) Value->SetVisible(false);
}

void TwwRecordViewDialog::Notification(TComponent* AComponent, TOperation Operation) {
  TwwCustomDialog::Notification(AComponent, Operation);
  if (Operation != opRemove) return;
  if (dataLink_ && AComponent == DataSource()) SetDataSource(nullptr);
  if (AComponent == menu_) {
    menu_ = nullptr;
    NotifyDesignerModified(this);
  }
  if (AComponent == navigator_) navigator_ = nullptr;
  if (AComponent == navigatorParent_) navigatorParent_ = nullptr;
  // The form belongs to Application and may be freed from outside. Execute relies on this null to
  // avoid deleting it twice.
  if (AComponent == form_) form_ = nullptr;
  // A borrowed control that goes is forgotten; one whose home goes returns to the owner.
  borrowed_.erase(std::remove_if(borrowed_.begin(), borrowed_.end(),
                                 [&](const TwwCustomControlItem& item) { return item.Control == AComponent; }),
                  borrowed_.end());
  // If the owner is not a window control, the new home is null.
  for (TwwCustomControlItem& item : borrowed_)
    if (item.Parent == AComponent) item.Parent = dynamic_cast<TWinControl*>(Owner());
  // FormResize and AnyPlacedEditModified walk this list and must not meet a freed control.
  controls_.erase(std::remove(controls_.begin(), controls_.end(), AComponent), controls_.end());
}

// Only edits are asked. A TwwDBCheckBox writes to its field as it is toggled, so its change shows
// in the state of the data set instead.
bool TwwRecordViewDialog::AnyPlacedEditModified() const {
  for (TControl* control : controls_)
    if (auto* edit = dynamic_cast<TCustomEdit*>(control); edit && edit->Modified()) return true;
  return false;
}

void TwwRecordViewDialog::DoInitDialog(TwwRecordViewForm* Form) { OnInitDialog.CallIfAssigned(Form); }
void TwwRecordViewDialog::DoCloseDialog(TwwRecordViewForm* Form) { OnCloseDialog.CallIfAssigned(Form); }
void TwwRecordViewDialog::DoCancelWarning(TForm* Form, bool& CanClose) { OnCancelWarning.CallIfAssigned(Form, CanClose); }

void TwwRecordViewDialog::OKClick(TObject*) {
  if (!form_) return;
  // Close runs FormCloseQuery, which reads closeKind_, so both it and the result are set first.
  closeKind_ = 0;
  form_->SetModalResult(mrOk);
  form_->Close();
}

void TwwRecordViewDialog::CancelClick(TObject*) {
  if (!form_) return;
  closeKind_ = 1;
  form_->SetModalResult(mrCancel);
  form_->Close();
}

// For a modal form, true means it was closed with OK. Otherwise true means only that the form was
// shown, since the call returns while it is still open. False also comes back when there is no
// active data set or the form is already up.
bool TwwRecordViewDialog::Execute() {
  TDataSet* dataSet = GetPrimaryDataSet();
  if (!dataSet) {
    MessageDlg(RecordViewMessages::NoDataSource, mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  if (!dataSet->Active()) {
    MessageDlg(RecordViewMessages::InactiveDataSet, mtWarning, TMsgDlgButtons{mbOK});
    return false;
  }
  // Stands until OK, Cancel or a key says otherwise, so closing by the title bar counts as 2.
  closeKind_ = 2;
  // There is one form for each dialog: a second call brings the open one forward.
  if (form_) {
    form_->Show();
    form_->BringToFront();
    return false;
  }
  auto* form = new TwwRecordViewForm(Application);
  form_ = form;
  // Has the form's destruction reported, so that Notification can clear form_.
  form->FreeNotification(this);
  form->Dialog = this;
  form->SetBorderStyle(BorderStyle);
  controls_.clear();
  labels_.clear();
  form->SetCaption(Caption);
  form->Font()->Assign(font_.get());
  form->SetKeyPreview(true);
  form->OnShow = TNotifyEvent(this, &TwwRecordViewDialog::FormShow);
  form->OnClose = TCloseEvent(this, &TwwRecordViewDialog::FormClose);
  form->OnCloseQuery = TCloseQueryEvent(this, &TwwRecordViewDialog::FormCloseQuery);
  try {
    if (!Options.Contains(rvoHideNavigator)) {
      form->NavigatorPanel = new TPanel(form);
      form->NavigatorPanel->SetParent(form);
      form->NavigatorPanel->SetCaption("");
      form->NavigatorPanel->SetAlign(alTop);
      form->NavigatorPanel->SetTabOrder(0);
      TwwDBNavigator* nav = navigator_;
      if (nav) {
        // Remembered for ReturnNavigator. Notification clears it if that parent is freed in the
        // meantime.
        navigatorParent_ = nav->Parent();
        if (navigatorParent_) navigatorParent_->FreeNotification(this);
        nav->SetVisible(true);
      } else {
        // Owned by the panel, so it is freed with the form and never handed back.
        nav = new TwwDBNavigator(form->NavigatorPanel);
        nav->SetAutosizeStyle(asNone);
        nav->SetShowHint(true);
        nav->SetFlat(NavigatorFlat);
        nav->SetNavStyles(NavigatorButtons);
      }
      form->Navigator = nav;
      nav->SetParent(form->NavigatorPanel);
      nav->SetBounds(8, 8, nav->Width(), 25);
      nav->SetTabOrder(0);
      nav->SetDataSource(DataSource());
      // A flat navigator gets a tight panel: 25 high gives a panel of 27, with one pixel above and
      // one below.
      if (nav->Flat()) {
        nav->SetTop(1);
        form->NavigatorPanel->SetHeight(nav->Height() + 2);
      }
    }
    form->RecordPanel = new TPanel(form);
    form->RecordPanel->SetName("RecordPanel");
    form->RecordPanel->SetParent(form);
    form->RecordPanel->SetTop(41);
    form->RecordPanel->SetAlign(alClient);
    form->RecordPanel->SetBevelInner(bvLowered);
    form->RecordPanel->SetBorderWidth(4);
    form->RecordPanel->SetCaption("");
    form->RecordPanel->SetTabOrder(1);
    // Buttons of an earlier form went with it; FormResize must not find the old pointers.
    okButton_ = cancelButton_ = nullptr;
    if (OKCancelOptions.Contains(rvokShowOKCancel)) {
      form->UserPanel = new TPanel(form);
      form->UserPanel->SetName("UserPanel");
      form->UserPanel->SetParent(form);
      form->UserPanel->SetAlign(alBottom);
      form->UserPanel->SetCaption("");
      form->UserPanel->SetTabOrder(0);
      okButton_ = GlobalIntl->CreateDialogButton(form, bkOK);
      cancelButton_ = GlobalIntl->CreateDialogButton(form, bkCancel);
      for (TButton* button : {okButton_, cancelButton_}) {
        button->SetParent(form->UserPanel);
        button->SetTabStop(false);
        // The buttons carry no result of their own, because OKClick and CancelClick have to set
        // closeKind_ along with it.
        button->SetModalResult(mrNone);
        button->SetVisible(true);
        button->SetTop(GetSystemMetrics(SM_CYDLGFRAME) + 5);
      }
      // With rvoEnterToTab, Enter moves between the controls, so OK must not answer to it.
      okButton_->SetDefault(!Options.Contains(rvoEnterToTab));
      // Escape is handled in the form's KeyDown, where it may undo an edit instead of closing.
      cancelButton_->SetCancel(false);
      okButton_->OnClick = TNotifyEvent(this, &TwwRecordViewDialog::OKClick);
      cancelButton_->OnClick = TNotifyEvent(this, &TwwRecordViewDialog::CancelClick);
      // With a frame height of 3 and a button of 25 the panel is 6 + 25 + 10 = 41 high. The button
      // starts at 3 + 5 = 8, which leaves 8 below it as well.
      form->UserPanel->SetHeight(2 * GetSystemMetrics(SM_CYDLGFRAME) + okButton_->Height() + 10);
    }
    form->ScrollBox = new TScrollBox(form->RecordPanel);
    form->ScrollBox->SetParent(form->RecordPanel);
    form->ScrollBox->SetBounds(6, 6, form->ScrollBox->Width(), form->ScrollBox->Height());
    form->ScrollBox->SetAlign(alClient);
    form->ScrollBox->SetAutoScroll(false);
    form->ScrollBox->SetBorderStyle(bsNone);
    form->ScrollBox->SetTabOrder(0);
    if (Style == rvsHorizontal) BuildHorizontal();
    else BuildVertical();
    // Filling the edits may mark them as changed; from here on Modified stands for what the user
    // does.
    for (TControl* control : controls_)
      if (auto* edit = dynamic_cast<TCustomEdit*>(control)) edit->SetModified(false);

    TRect work;
    GetWorkArea(work);
    // A position below 1 means centred in the work area: for an area from 0 to 1920 and a form 342
    // wide, left is 1578 / 2 = 789.
    const Integer left = formPosition_->Left() >= 1 ? formPosition_->Left()
                                                     : work.Left + (work.Right - work.Left - form->Width()) / 2;
    const Integer top = formPosition_->Top() >= 1 ? formPosition_->Top()
                                                   : work.Top + (work.Bottom - work.Top - form->Height()) / 2;
    form->SetBounds(left, top, form->Width(), form->Height());
    if (form->Navigator) form->Navigator->SetWidth(form->NavigatorPanel->Width() - 10);
    // Connected last, so that sizing during the build does not run FormResize on a form that is
    // only half there.
    form->OnResize = TNotifyEvent(this, &TwwRecordViewDialog::FormResize);
  } catch (...) {
    // What was borrowed goes back first; deleting the form would destroy it.
    RestoreBorrowed();
    ReturnNavigator();
    form_ = nullptr;
    delete form;
    throw;
  }

  if (Options.Contains(rvoModalForm)) {
    TModalResult result = mrCancel;
    try {
      result = form->ShowModal();
    } catch (...) {
      // Null here means that the form has already been freed.
      if (form_) {
        RestoreBorrowed();
        ReturnNavigator();
        form_ = nullptr;
        delete form;
      }
      throw;
    }
    // FormClose has returned the borrowed controls by now but leaves a modal form's navigator to
    // this call, which needs form_ still set.
    ReturnNavigator();
    if (form_) {
      form_ = nullptr;
      delete form;
    }
    return result == mrOk;
  }
  form->Show();
  // The result a modeless form starts with; FormCloseQuery replaces it with mrOk when the close
  // counts as OK.
  form->SetModalResult(mrCancel);
  return true;
}

void TwwRecordViewDialog::ReturnNavigator() {
  // Only a navigator that was borrowed goes back, not one made by Execute. Clearing the form's
  // pointer below makes a second call do nothing.
  if (!navigator_ || !form_ || form_->Navigator != navigator_) return;
  navigator_->SetVisible(false);
  navigator_->SetParent(navigatorParent_);
  form_->Navigator = nullptr;
}

void TwwRecordViewDialog::RestoreBorrowed() {
  for (const TwwCustomControlItem& item : borrowed_) {
    TWinControl* control = item.Control;
    // A control that has since been moved off the scroll box is left where it is.
    if (!form_ || control->Parent() != form_->ScrollBox) continue;
    // Hidden while it moves, so it does not flash in the wrong place. The parent is set before the
    // bounds because those are relative to it, and the old visibility comes back after both.
    control->SetVisible(false);
    control->SetParent(item.Parent);
    control->SetBounds(item.Left, item.Top, item.Width, item.Height);
    control->SetVisible(item.Visible);
    // A control that goes back to a grid gets a flat look without a border, to sit in the grid's
    // cells.
    if (!IsDesigning() && item.Parent && InheritsFromClassName(item.Parent, "TwwDBGrid")) {
      SetOrdPropByName(control, "Ctl3D", 0);
      SetBorderStyleProp(control, false);
    }
    if (TwwButtonEffects* effects = GetButtonEffectsProp(control)) {
      effects->SetFlat(item.Flat);
      effects->SetTransparent(item.Transparent);
    }
  }
  // An empty list makes a repeated call harmless, such as one from an error path after FormClose.
  borrowed_.clear();
}

void TwwRecordViewDialog::FormShow(TObject*) {
  if (Style == rvsHorizontal && Options.Contains(rvoLabelsBeneathControl)) {
    // labels_ runs parallel to controls_, with null for a control that has no label. A control at
    // top 10 and 21 high, with a spacing of 1, puts its label at 10 + 21 + 1 - 1 = 31, right
    // beneath it.
    for (size_t i = 0; i < controls_.size() && i < labels_.size(); ++i) {
      if (!labels_[i]) continue;
      labels_[i]->SetTop(controls_[i]->Top() + controls_[i]->Height() +
                         editSpacing_->HorizontalView()->BetweenLabelEdit - 1);
    }
  }
  // The event comes after the labels are placed, so a handler sees the finished layout and may
  // change it.
  if (form_) DoInitDialog(form_);
  Screen->SetCursor(crDefault);
}

void TwwRecordViewDialog::FormResize(TObject*) {
  TwwRecordViewForm* form = form_;
  if (!form) return;
  if (Options.Contains(rvoConsistentEditWidth) && Style == rvsVertical) {
    // A form 342 wide with edits starting at 100 and a right margin of 5 gives them 342 - 100 - 5
    // - 20 = 217.
    Integer width = form->Width() - editLeft_ - margin_->RightOffset - 20;
    // When the form is lower than the wanted height, the edits give up room for a vertical scroll
    // bar.
    if (form->Height() < wantedHeight_) width -= GetSystemMetrics(SM_CXHTHUMB);
    for (TControl* control : controls_) control->SetWidth(width);
  }
  if (OKCancelOptions.Contains(rvokShowOKCancel) && okButton_ && cancelButton_) {
    const Integer w = okButton_->Width();
    // With buttons 75 wide on a form of 342, OK goes to 156 and Cancel to 244, which leaves 13
    // between them.
    okButton_->SetLeft(form->Width() - 2 * w - 36);
    cancelButton_->SetLeft(form->Width() - w - 23);
    // For buttons of 75 this applies below a width of 191. They then line up from the left at 5
    // and 93, with the same gap of 13.
    if (form->Width() - 10 < okButton_->Width() + cancelButton_->Width() + 31) {
      okButton_->SetLeft(5);
      cancelButton_->SetLeft(w + 18);
    }
  }
  if (form->Navigator && form->NavigatorPanel) form->Navigator->SetWidth(form->NavigatorPanel->Width() - 10);
  OnResizeDialog.CallIfAssigned(form);
}

// Settles the modal result before FormClose acts on it. An OK passes at once; a cancel may first
// have to be confirmed.
void TwwRecordViewDialog::FormCloseQuery(TObject*, bool& CanClose) {
  TwwRecordViewForm* form = form_;
  if (!form) return;
  // Closing by other means counts as OK unless rvoCloseIsCancel is set.
  if (closeKind_ == 2) {
    if (!Options.Contains(rvoCloseIsCancel)) form->SetModalResult(mrOk);
    else form->SetModalResult(mrCancel);
  } else if (closeKind_ == 0) {
    form->SetModalResult(mrOk);
  }
  if (form->ModalResult() == mrOk) {
    CanClose = true;
    return;
  }
  TDataSet* dataSet = GetPrimaryDataSet();
  const bool browsing = !dataSet || dataSet->State() == dsBrowse;
  // With rvokAutoCancelRec a cancel throws away the whole record, so a data set that is not
  // browsing counts as a change even if no edit is marked.
  const bool unchanged = !AnyPlacedEditModified() && (!OKCancelOptions.Contains(rvokAutoCancelRec) || browsing);
  if (unchanged || !Options.Contains(rvoConfirmCancel)) {
    form->SetModalResult(mrCancel);
    CanClose = true;
    return;
  }
  // A handler replaces the built-in question and decides through CanClose.
  if (OnCancelWarning) {
    DoCancelWarning(form, CanClose);
    return;
  }
  // Yes turns the cancel into an OK, so the changes are kept; No lets the cancel go on.
  switch (MessageDlg(GlobalIntl->UserMessages()->RecordViewExitWarning, mtConfirmation, mbYesNoCancel)) {
    case mrYes:
      form->SetModalResult(mrOk);
      CanClose = true;
      break;
    case mrNo:
      form->SetModalResult(mrCancel);
      CanClose = true;
      break;
    default:
      // The form stays: the next close is asked for again.
      form->SetModalResult(mrNone);
      // Without this, an earlier click on Cancel would still decide how the next close is taken.
      closeKind_ = 2;
      CanClose = false;
      break;
  }
}

void TwwRecordViewDialog::FormClose(TObject*, TCloseAction& Action) {
  TwwRecordViewForm* form = form_;
  if (!form) return;
  try {
    DoCloseDialog(form);
  } catch (...) {
    // An exception from the handler ends here and the form stays open, with the record untouched.
    Action = caNone;
    closeKind_ = 2;
    return;
  }
  TDataSet* dataSet = GetPrimaryDataSet();
  // The active control gets no exit message on this path, since leaving it would write its text
  // into the record being cancelled.
  if (OKCancelOptions.Contains(rvokAutoCancelRec) && form->ModalResult() == mrCancel) {
    if (dataSet) dataSet->Cancel();
  } else {
    // Closing need not move the focus, so the active control is told to leave and writes its
    // pending text to the field. This must come before CheckBrowseMode, which posts the record.
    if (TWinControl* active = form->ActiveControl()) active->Perform(CM_EXIT);
    if (OKCancelOptions.Contains(rvokAutoPostRec) && form->ModalResult() == mrOk && dataSet)
      dataSet->CheckBrowseMode();
  }
  // The menu is not the form's own and is taken off while both still exist.
  form->SetMenu(nullptr);
  RestoreBorrowed();
  // A modeless form frees itself after this event, so form_ and Dialog are cut now and the next
  // Execute builds a new one. A modal form keeps form_, because Execute deletes it once ShowModal
  // returns.
  if (!Options.Contains(rvoModalForm)) {
    ReturnNavigator();
    Action = caFree;
    form_ = nullptr;
    form->Dialog = nullptr;
  }
}

void TwwRecordViewDialog::Publish(TPublisher<TwwRecordViewDialog>& p) {
  using T = TwwRecordViewDialog;
  // Stored forms refer to properties by these quoted names, so changing one breaks the forms that
  // use it.
  p.Property("DataSource", &T::DataSource, &T::SetDataSource);
  p.Property("Selected", &T::Selected, &T::SetSelected);
  p.Property("EditSpacing", &T::EditSpacing);
  p.Property("Margin", &T::Margin);
  p.Property("FormPosition", &T::FormPosition);
  p.Property("BorderStyle", &T::BorderStyle).Default(bsSizeable);
  p.Property("Options", &T::Options);
  p.Property("ControlOptions", &T::ControlOptions);
  p.Property("OKCancelOptions", &T::OKCancelOptions);
  p.Property("Font", &T::Font, &T::SetFont);
  p.Property("LabelFont", &T::LabelFont, &T::SetLabelFont);
  p.Property("OnBeforeCreateControl", &T::OnBeforeCreateControl);
  p.Property("OnAfterCreateControl", &T::OnAfterCreateControl);
  p.Property("OnSetControlEffects", &T::OnSetControlEffects);
  p.Property("OnInitDialog", &T::OnInitDialog);
  p.Property("OnCloseDialog", &T::OnCloseDialog);
  p.Property("OnResizeDialog", &T::OnResizeDialog);
  p.Property("Caption", &T::Caption);
  p.Property("ReadOnlyColor", &T::ReadOnlyColor).Default(clInactiveCaptionText);
  p.Property("Style", &T::Style).Default(rvsVertical);
  p.Property("Menu", &T::Menu, &T::SetMenu);
  p.Property("NavigatorButtons", &T::NavigatorButtons);
  p.Property("NavigatorFlat", &T::NavigatorFlat).Default(false);
  p.Property("Navigator", &T::Navigator, &T::SetNavigator);
  p.Property("NavigatorVisibleButtons", &T::NavigatorVisibleButtons, &T::SetNavigatorVisibleButtons);
  p.Property("OnCancelWarning", &T::OnCancelWarning);
  p.Property("LinesPerMemoControl", &T::LinesPerMemoControl).Default(2);
  p.Property("ControlType", &T::ControlType, &T::SetControlType);
  p.Property("ControlInfoInDataset", &T::ControlInfoInDataset).Default(true);
  p.Property("PictureMasks", &T::PictureMasks, &T::SetPictureMasks);
  p.Property("PictureMaskFromDataSet", &T::PictureMaskFromDataSet).Default(true);
  p.Property("EditFrame", &T::EditFrame, &T::SetEditFrame);
  p.Method("Execute", &T::Execute);
}

void RegisterRecordViewClasses() {
  // Registration lets these classes be found by name when a form is loaded.
  RegisterClassesOf<TwwRecordViewForm, TwwLabel, TwwDBCheckBox, TwwDBMemo, TwwDBEditMemo, TDBImage>();
}

// The foundation's image control stays: it is not this file's.
void UnregisterRecordViewClasses() {
  // Takes the classes in the reverse of the order in which they were registered.
  for (TClass cls : {TwwDBEditMemo::StaticClass(), TwwDBMemo::StaticClass(), TwwDBCheckBox::StaticClass(),
                     TwwLabel::StaticClass(), TwwRecordViewForm::StaticClass()})
    UnRegisterClass(cls);
}
