/*
 * Shows text in a modal form built from a compiled-in layout and stores the result when the form
 * closes with OK. ExecuteMemoDialog creates the form, fills it from a field or from the
 * component's Lines, and copies the settings across before ShowModal. FormShow then applies size,
 * font and caption, sets form_ and raises the init event. Closing passes through FormCloseQuery,
 * which relies on okPressed_ being set beforehand, and the text is written back after the close
 * event. RegisterMemoDialog has to run before a form is created, because the layout and its
 * classes are looked up by name.
 */
#include "controls/foundation/MemoDialog.h"

#include "controls/foundation/ControlsFoundationRegistrations.h"
#include "controls/foundation/Intl.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/data/DataLink.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Fields.h"
#include "platform/gui/Application.h"
#include "platform/gui/Button.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Edit.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Messages.h"
#include "platform/gui/Panel.h"
#include "platform/gui/Screen.h"
#include "platform/runtime/StringList.h"

namespace {

// Positions and sizes here are starting values that FormShow and ResizeControls replace. The panel
// takes tab order 3, leaving 1 and 2 to the OK and Cancel buttons, which CreateButtons adds. The
// names after OnShow, OnResize and the other events must match those given in Publish.
const char* const kMemoDlgLayout = R"(object wwMemoDlg: TwwMemoDlg
  Left = 0
  Top = 0
  Width = 561
  Height = 395
  Caption = 'Dialog'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = [fsBold]
  OldCreateOrder = True
  Position = poScreenCenter
  OnCloseQuery = FormCloseQuery
  OnResize = ResizeControls
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object Memo: TMemo
    Left = 0
    Top = 0
    Width = 545
    Height = 321
    ScrollBars = ssVertical
    TabOrder = 0
    WantTabs = True
    OnKeyDown = MemoKeyDown
  end
  object UserButtonPanel: TPanel
    Left = 0
    Top = 322
    Width = 237
    Height = 41
    BevelInner = bvRaised
    BevelOuter = bvLowered
    TabOrder = 3
    Visible = False
    object UserButton1: TButton
      Left = 16
      Top = 8
      Width = 89
      Height = 26
      TabOrder = 0
      Visible = False
      OnClick = UserButton1Click
    end
    object UserButton2: TButton
      Left = 128
      Top = 8
      Width = 89
      Height = 26
      TabOrder = 1
      Visible = False
      OnClick = UserButton2Click
    end
  end
  object PopupMenu1: TPopupMenu
    Left = 496
    Top = 8
  end
end
)";

bool HasCaption(TButton* button) { return !button->Caption().empty(); }

}  // namespace

// The memo form.

TwwMemoDlg::TwwMemoDlg(TComponent* AOwner) : TForm(AOwner) {}

// Clears the component's pointer only if it still points at this form, so a pointer to another
// form is left alone.
TwwMemoDlg::~TwwMemoDlg() {
  if (dialog_ && dialog_->form_ == this) dialog_->form_ = nullptr;
}

// Binds the names used in the layout text to members and handlers. Renaming one side alone would
// leave the layout with a name that cannot be resolved.
void TwwMemoDlg::Publish(TPublisher<TwwMemoDlg>& p) {
  p.Field("Memo", &TwwMemoDlg::Memo);
  p.Field("UserButtonPanel", &TwwMemoDlg::UserButtonPanel);
  p.Field("UserButton1", &TwwMemoDlg::UserButton1);
  p.Field("UserButton2", &TwwMemoDlg::UserButton2);
  p.Field("PopupMenu1", &TwwMemoDlg::PopupMenu1);
  p.Method("FormShow", &TwwMemoDlg::FormShow);
  p.Method("FormCloseQuery", &TwwMemoDlg::FormCloseQuery);
  p.Method("ResizeControls", &TwwMemoDlg::ResizeControls);
  p.Method("OKBtnClick", &TwwMemoDlg::OKBtnClick);
  p.Method("MemoKeyDown", &TwwMemoDlg::MemoKeyDown);
  p.Method("MemoChange", &TwwMemoDlg::MemoChange);
  p.Method("UserButton1Click", &TwwMemoDlg::UserButton1Click);
  p.Method("UserButton2Click", &TwwMemoDlg::UserButton2Click);
}

// Creates the buttons here and not in the constructor, because the objects of the layout exist by
// this point.
void TwwMemoDlg::AfterConstruction() {
  TForm::AfterConstruction();
  CreateButtons();
}

void TwwMemoDlg::CreateButtons() {
  OKBtn = GlobalIntl->CreateDialogButton(this, bkOK);
  OKBtn->SetName("OKBtn");
  OKBtn->SetTabOrder(1);
  // These handlers are attached in code because the two buttons are not part of the layout.
  // OKBtnClick sets okPressed_, so that FormCloseQuery lets changed text through without asking.
  OKBtn->OnClick = TNotifyEvent(this, &TwwMemoDlg::OKBtnClick);
  CancelBtn = GlobalIntl->CreateDialogButton(this, bkCancel);
  CancelBtn->SetName("CancelBtn");
  CancelBtn->SetTabOrder(2);
  OnKeyPress = TKeyPressEvent(this, &TwwMemoDlg::FormKeyPress);
}

void TwwMemoDlg::FormKeyPress(TObject*, char& Key) {
  if (Key == char(VK_ESCAPE)) Key = 0;
}

void TwwMemoDlg::FormShow(TObject*) {
  // A form can be shown more than once, but the set-up and the init event run on the first showing
  // alone.
  if (shownOnce_) return;
  shownOnce_ = true;
  // With key preview on, the form sees key presses before the focused control does, which
  // FormKeyPress needs to swallow Esc.
  SetKeyPreview(true);
  Memo->Font()->Assign(dialog_->Font());
  SetCaption(dialog_->Caption());
  const Integer width = bounds_.Right - bounds_.Left, height = bounds_.Bottom - bounds_.Top;
  // Left and top both 0 mean that no place was chosen: only the size is applied and the layout's
  // screen-centred position stands. One positive coordinate is enough to place the form
  // explicitly.
  if (bounds_.Left == 0 && bounds_.Top == 0) {
    SetWidth(width);
    SetHeight(height);
  } else if (bounds_.Left > 0 || bounds_.Top > 0) {
    SetBounds(bounds_.Left, bounds_.Top, width, height);
  }
  if (HasCaption(UserButton1) || HasCaption(UserButton2)) {
    UserButtonPanel->SetLeft(Memo->Left() - 1);
    UserButtonPanel->SetTop(Memo->Top() + Memo->Height() + 2);
    UserButtonPanel->SetVisible(true);
    TButton* last = nullptr;
    if (HasCaption(UserButton1)) {
      UserButton1->SetLeft(10);
      UserButton1->SetVisible(true);
      last = UserButton1;
    }
    if (HasCaption(UserButton2)) {
      // With the layout's width of 89, the second button starts at 10 + 89 + 15 = 114 and the
      // panel becomes 114 + 89 + 10 = 213 wide. Alone, the second button starts at 15 and the
      // panel is 114 wide.
      UserButton2->SetLeft(last ? last->Left() + last->Width() + 15 : 15);
      UserButton2->SetVisible(true);
      last = UserButton2;
    }
    UserButtonPanel->SetWidth(last->Left() + last->Width() + 10);
  }
  Font()->SetStyle(GlobalIntl->DialogFontStyle());
  // Runs after the panel's visibility is settled, because the layout moves the panel only when it
  // is visible.
  ResizeControls(this);
  // Must precede DoInitDialog, which passes form_ to the handler.
  dialog_->form_ = this;
  dialog_->DoInitDialog();
  // Text put in by the init handler does not count as a user's change. For the same reason
  // OnChange is attached last: until then a change would not enable OK.
  Memo->SetModified(false);
  Memo->OnChange = TNotifyEvent(this, &TwwMemoDlg::MemoChange);
}

// Lays out the form from its current size; FormShow calls it once and each resize calls it again.
// The 53 pixels taken from the height, besides frame and caption, leave room for the button row
// below the memo.
void TwwMemoDlg::ResizeControls(TObject*) {
  if (!Memo || !OKBtn) return;  // while the layout is still being read
  const Integer memoWidth = Width() - 20;
  const Integer memoHeight =
      Height() - 2 * GetSystemMetrics(SM_CYDLGFRAME) - GetSystemMetrics(SM_CYCAPTION) - 53;
  Memo->SetBounds(6, 6, memoWidth, memoHeight);
  OKBtn->SetTop(memoHeight + 17);
  CancelBtn->SetTop(memoHeight + 17);
  if (UserButtonPanel->Visible()) UserButtonPanel->SetTop(Memo->Top() + memoHeight + 2);
  if (!Memo->ReadOnly()) {
    // The offsets leave 20 pixels between the buttons. With a memo width of 541 and buttons 80
    // wide, OK spans 341 to 421 and Cancel starts at 441.
    OKBtn->SetLeft(memoWidth - 2 * OKBtn->Width() - 40);
    CancelBtn->SetLeft(memoWidth - OKBtn->Width() - 20);
    CancelBtn->SetVisible(true);
  } else if (HasCaption(UserButton1) || HasCaption(UserButton2)) {
    OKBtn->SetLeft(Memo->Left() + memoWidth - OKBtn->Width() - 25);
  } else {
    OKBtn->SetLeft(memoWidth / 2 + Memo->Left() - CancelBtn->Width() / 2);
  }
  OKBtn->SetVisible(true);
}

void TwwMemoDlg::OKBtnClick(TObject*) { okPressed_ = true; }

// Closes from the keyboard. The OK keys set okPressed_ themselves, since no button click takes
// place; Esc leaves it false, so changed text still brings up the question.
void TwwMemoDlg::MemoKeyDown(TObject*, Word& Key, TShiftState Shift) {
  if ((Key == VK_RETURN && Shift.Contains(ssCtrl)) || Key == VK_F2) {
    okPressed_ = true;
    SetModalResult(mrOk);
    Key = 0;  // the closing Ctrl+Enter must not add a line break to the text saved
  } else if (Key == VK_ESCAPE) {
    SetModalResult(mrCancel);
    Key = 0;
  }
}

void TwwMemoDlg::MemoChange(TObject*) { OKBtn->SetEnabled(true); }

void TwwMemoDlg::FormCloseQuery(TObject*, bool& CanClose) {
  CanClose = true;
  // Reached with changes and no OK, as after Esc or the title bar's close button. Yes discards the
  // changes and closes as Cancel; No keeps the form open.
  if (Memo->Modified() && !okPressed_) {
    const String& question = GlobalIntl->UserMessages()->MemoChangesWarning;
    if (MessageDlg(question, mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes)
      SetModalResult(mrCancel);
    else
      CanClose = false;
  }
  // Reset after each attempt, so an earlier OK cannot suppress the question at a later close.
  okPressed_ = false;
}

void TwwMemoDlg::UserButton1Click(TObject*) {
  if (dialog_ && dialog_->OnUserButton1Click) dialog_->OnUserButton1Click(this, Memo);
}

void TwwMemoDlg::UserButton2Click(TObject*) {
  if (dialog_ && dialog_->OnUserButton2Click) dialog_->OnUserButton2Click(this, Memo);
}

// The settings component.

TwwMemoDialog::TwwMemoDialog(TComponent* AOwner)
    : TComponent(AOwner),
      dataLink_(std::make_unique<TFieldDataLink>()),
      font_(std::make_unique<TFont>()),
      lines_(std::make_unique<TStringList>()) {}

TwwMemoDialog::~TwwMemoDialog() = default;

TDataSource* TwwMemoDialog::DataSource() const { return dataLink_->DataSource(); }
void TwwMemoDialog::SetDataSource(TDataSource* value) { dataLink_->SetDataSource(value); }
// The name is kept here, not in the link, which would resolve it at once: a wrong name is
// reported when the dialog runs.
String TwwMemoDialog::DataField() const { return dataField_; }
void TwwMemoDialog::SetDataField(const String& value) { dataField_ = value; }
void TwwMemoDialog::SetFont(TFont* value) { font_->Assign(value); }
TStrings* TwwMemoDialog::Lines() const { return lines_.get(); }
void TwwMemoDialog::SetLines(TStrings* value) { lines_->Assign(value); }

void TwwMemoDialog::Publish(TPublisher<TwwMemoDialog>& p) { p.Method("Execute", &TwwMemoDialog::Execute); }

// The active form is passed along so that the editor can follow its stay-on-top style; mViewOnly
// makes the text read-only.
bool TwwMemoDialog::Execute() {
  return ExecuteMemoDialog(Screen->ActiveForm(), this, !memoAttributes_.Contains(mViewOnly));
}

void TwwMemoDialog::DoInitDialog() {
  if (OnInitDialog) OnInitDialog(form_);
}

void TwwMemoDialog::DoCloseDialog() {
  if (OnCloseDialog) OnCloseDialog(form_);
}

// Settings are copied before ShowModal because FormShow and ResizeControls read them from the
// form, including the read-only state and the button captions.
bool ExecuteMemoDialog(TCustomForm* Form, TwwMemoDialog* Dialog, bool Editable) {
  std::unique_ptr<TwwMemoDlg> form(NewForm<TwwMemoDlg>(Application));
  if (Form && Form->FormStyle() == fsStayOnTop) form->SetFormStyle(fsStayOnTop);
  form->dialog_ = Dialog;
  TField* field = nullptr;
  TDataSource* source = Dialog->DataSource();
  if (source && source->DataSet() && !Dialog->DataField().empty()) {
    // Looked up before the form shows, so an unknown field name raises an error without the editor
    // appearing.
    field = source->DataSet()->FieldByName(Dialog->DataField());
    if (field->IsBlob()) {
      form->Memo->Lines()->SetText(field->AsString());
      if (field->ReadOnly()) Editable = false;
    } else {
      form->Memo->SetText(field->AsString());
    }
  } else {
    form->Memo->Lines()->Assign(Dialog->Lines());
  }
  form->Memo->SetWordWrap(Dialog->MemoAttributes().Contains(mWordWrap));
  form->SetBorderStyle(Dialog->MemoAttributes().Contains(mSizeable) ? bsSizeable : bsDialog);
  if (!Editable) {
    form->CancelBtn->SetVisible(false);
    form->Memo->SetReadOnly(true);
  }
  // Holds edges, not sizes: left 100 with width 561 gives right 661, and FormShow subtracts to get
  // 561 back.
  form->bounds_ = TRect{Dialog->DlgLeft, Dialog->DlgTop, Dialog->DlgLeft + Dialog->DlgWidth,
                        Dialog->DlgTop + Dialog->DlgHeight};
  if (Dialog->DlgLeft > 0 || Dialog->DlgTop > 0) form->SetPosition(poDesigned);
  form->UserButton1->SetCaption(Dialog->UserButton1Caption);
  form->UserButton2->SetCaption(Dialog->UserButton2Caption);
  // OK starts disabled for editable text, and MemoChange enables it at the first change.
  if (Editable) form->OKBtn->SetEnabled(false);

  bool ok = false;
  {
    // Clears form_ on every way out of this block, including an exception from the form or the
    // close handler. The form outlives the block, so the pointer is gone before the form is.
    struct Running {
      TwwMemoDialog* dialog;
      ~Running() { dialog->form_ = nullptr; }
    } running{Dialog};
    ok = form->ShowModal() == mrOk;
    Dialog->form_ = form.get();
    // Raised for OK and Cancel alike, before the text is stored, so what the handler changes in
    // the memo is saved too.
    Dialog->DoCloseDialog();
  }
  if (Editable && ok) {
    if (field) {
      // The dataset must be in edit state before a field is assigned. The record is not posted
      // here.
      field->DataSet()->Edit();
      field->SetAsString(field->IsBlob() ? form->Memo->Lines()->Text() : form->Memo->Text());
    } else {
      Dialog->Lines()->Assign(form->Memo->Lines());
    }
  }
  return ok;
}

void RegisterMemoDialog() {
  // The layout names these classes as text, so they must be registered before a form is read from
  // it.
  RegisterClassesOf<TMemo, TPanel, TButton, TPopupMenu, TwwMemoDlg>();
  RegisterResourceText("TwwMemoDlg", kMemoDlgLayout);
}

void UnregisterMemoDialog() {
  // Removes the layout and the form's own class; the general control classes stay registered.
  UnregisterResourceText("TwwMemoDlg");
  UnRegisterClass(TwwMemoDlg::StaticClass());
}
