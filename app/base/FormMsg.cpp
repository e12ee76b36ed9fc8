#include "app/base/FormMsg.h"

#include "app/base/ProgramRegistrations.h"
#include "platform/components/ClassRegistry.h"
#include "platform/components/ComponentStreams.h"
#include "platform/gui/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/gui/Keyboard.h"
#include "platform/gui/Label.h"
#include "platform/gui/ProgressBar.h"
#include "platform/gui/Screen.h"

#include <chrono>

TFormMsg* FormMsg = nullptr;

namespace {

// Set when the operator confirms stopping; cleared at the start of every step, so only an
// Esc answered during that step's message handling stops the loop.
bool cancelMark = false;

// A fast loop changes the message and the bar far more often than anyone can read them, and each
// paint costs more than most steps: the changes are painted at most once per interval, at the
// first change after it, and whatever is held back is shown when the form closes or asks to stop.
constexpr std::chrono::milliseconds kPaintInterval{200};
std::chrono::steady_clock::time_point lastPaint;
TFormMsg* heldForm = nullptr;  // the form whose paints wait

void ShowHeldChanges() {
  if (!heldForm) return;
  TFormMsg* form = heldForm;
  heldForm = nullptr;
  form->Perform(WM_SETREDRAW, 1);
  form->Repaint();
  if (form->Visible()) lastPaint = std::chrono::steady_clock::now();
}

// Makes a change to what the form shows, painted at once when the last paint is older than the
// interval, else held back with the form's other paints until the first change after it.
template <class Change>
void ChangeShown(Change change) {
  const auto now = std::chrono::steady_clock::now();
  const bool due = !FormMsg->Visible() || now - lastPaint >= kPaintInterval;
  if (!due && heldForm != FormMsg) {
    ShowHeldChanges();
    FormMsg->Perform(WM_SETREDRAW, 0);
    heldForm = FormMsg;
  }
  change();
  if (!due) return;
  if (heldForm == FormMsg) ShowHeldChanges();
  else if (FormMsg->Visible()) lastPaint = now;
}

const char* const kFormMsgLayout = R"(object FormMsg: TFormMsg
  Left = 300
  Top = 250
  BorderIcons = []
  BorderStyle = bsDialog
  Caption = 'Progress Bar'
  ClientHeight = 53
  ClientWidth = 436
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  OnKeyDown = FormKeyDown
  OnShow = FormShow
  PixelsPerInch = 96
  TextHeight = 13
  object ProgressBar1: TProgressBar
    Left = 8
    Top = 28
    Width = 420
    Height = 17
    Min = 0
    Max = 100
    TabOrder = 0
  end
  object StaticText1: TStaticText
    Left = 8
    Top = 6
    Width = 420
    Height = 17
    TabOrder = 1
  end
end
)";

}  // namespace

TFormMsg::TFormMsg(TComponent* AOwner) : TForm(AOwner) {}

TFormMsg::~TFormMsg() {
  if (FormMsg == this) FormMsg = nullptr;
  if (heldForm == this) heldForm = nullptr;
}

void TFormMsg::Publish(TPublisher<TFormMsg>& p) {
  p.Field("ProgressBar1", &TFormMsg::ProgressBar1);
  p.Field("StaticText1", &TFormMsg::StaticText1);
  p.Method("FormShow", &TFormMsg::FormShow);
  p.Method("FormKeyDown", &TFormMsg::FormKeyDown);
}

void TFormMsg::FormShow(TObject*) {
  ProgressBar1->SetMin(0);
  ProgressBar1->SetMax(Maximum);
  ProgressBar1->SetStep(1);
  ProgressBar1->SetPosition(0);
}

void TFormMsg::FormKeyDown(TObject*, Word& Key, TShiftState) {
  if (Key == VK_ESCAPE) AskToTerminate();
}

void TFormMsg::AskToTerminate() {
  ShowHeldChanges();
  if (MessageDlg("Terminate processing ?", mtConfirmation, TMsgDlgButtons{mbYes, mbNo}) == mrYes) cancelMark = true;
}

// The title bar's close box is Esc: the run hides the form itself when it ends.
void TFormMsg::WMClose(TMessage&) { AskToTerminate(); }

void TFormMsg::DoShow() {
  TForm::DoShow();
  HoldRunOwner();
}

void TFormMsg::DoHide() {
  ReleaseRunOwner();
  TForm::DoHide();
}

void TFormMsg::BeforeDestruction() {
  // Freed in the middle of a run (the run raised): the owner takes input again.
  ReleaseRunOwner();
  TForm::BeforeDestruction();
}

void TFormMsg::HoldRunOwner() {
  TCustomForm* owner = Screen->ActiveForm();
  if (runOwner_ || !owner || owner == this || !owner->Visible() || !IsWindowEnabled(owner->Handle())) return;
  runOwner_ = owner;
  runOwner_->FreeNotification(this);
  EnableWindow(runOwner_->Handle(), false);
}

void TFormMsg::ReleaseRunOwner() {
  if (!runOwner_) return;
  TCustomForm* owner = runOwner_;
  runOwner_ = nullptr;
  owner->RemoveFreeNotification(this);
  EnableWindow(owner->Handle(), true);
  // The run ends where it started.
  if (Screen->ActiveForm() == this && owner->CanFocus()) owner->SetFocus();
}

void TFormMsg::Notification(TComponent* AComponent, TOperation Operation) {
  TForm::Notification(AComponent, Operation);
  if (Operation == opRemove && AComponent == runOwner_) runOwner_ = nullptr;
}

void RegisterFormMsg() {
  RegisterClassesOf<TProgressBar, TStaticText, TFormMsg>();
  RegisterResourceText("TFormMsg", kFormMsgLayout);
}

void UnregisterFormMsg() {
  UnregisterResourceText("TFormMsg");
  UnRegisterClass(TFormMsg::StaticClass());
}

TFormMsg* NewFormMsg() {
  return NewForm<TFormMsg>(nullptr);
}

void ShowProgress(Integer Max, const String& Message) {
  if (!FormMsg) return;
  if (!FormMsg->Visible()) {
    ShowHeldChanges();  // left held by a run that raised
    lastPaint = {};     // a form shown afresh shows its message at once
  }
  FormMsg->SetCaption("Progress Bar");
  // Another maximum starts another loop: its bar runs over its own range from the start, so
  // that it neither wraps round a range left by an earlier loop nor repaints at every step.
  const bool newLoop = FormMsg->Visible() && Max != FormMsg->Maximum;
  FormMsg->Maximum = Max;
  // Shown and active already, showing it again would only raise it again: loops call this
  // for every row.
  if (!FormMsg->Visible() || Screen->ActiveForm() != FormMsg) FormMsg->Show();
  const bool newMessage = FormMsg->StaticText1->Caption() != Message;
  // Painted only when the message changes.
  if (newLoop || newMessage)
    ChangeShown([&] {
      if (newLoop) FormMsg->FormShow(FormMsg);
      if (!newMessage) return;
      FormMsg->StaticText1->SetCaption(Message);
      FormMsg->StaticText1->Repaint();
    });
}

bool StepProgress() {
  cancelMark = false;
  Application->ProcessMessages();
  if (FormMsg) ChangeShown([] { FormMsg->ProgressBar1->StepIt(); });
  return !cancelMark;
}

void CloseProgress() {
  if (!FormMsg) return;
  ShowHeldChanges();
  FormMsg->Close();
}
