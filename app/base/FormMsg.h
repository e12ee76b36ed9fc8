// TFormMsg: the small progress window of long payroll loops, with a message line and a bar,
// driven by ShowProgress, StepProgress and CloseProgress. Esc, or a close request from the
// title bar, asks whether to stop the loop. While shown, the form the run was started from
// takes no input, as under a modal form: it can neither be closed nor start the run again.
#pragma once

#include "platform/gui/Form.h"

class TProgressBar;
class TStaticText;

class TFormMsg : public TForm {
  KOVAR_CLASS(TFormMsg, TForm)

  explicit TFormMsg(TComponent* AOwner);
  ~TFormMsg() override;

  TProgressBar* ProgressBar1 = nullptr;
  TStaticText* StaticText1 = nullptr;

  // The printer whose paper size the default paper name reads; nothing changes it.
  Integer PrinterIndex = 0;
  // The bar's maximum, taken over when the form is shown or a loop of another maximum begins.
  Integer Maximum = 0;

  void FormShow(TObject* Sender);
  void FormKeyDown(TObject* Sender, Word& Key, TShiftState Shift);

  void Notification(TComponent* AComponent, TOperation Operation) override;
  static void Publish(TPublisher<TFormMsg>& p);

 protected:
  void BeforeDestruction() override;
  void DoShow() override;
  void DoHide() override;

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(WM_CLOSE, WMClose)
  KOVAR_END_MESSAGE_MAP
  void WMClose(TMessage& Message);

 private:
  // Asks "Terminate processing ?"; Yes marks the step to stop the loop.
  void AskToTerminate();
  void HoldRunOwner();
  void ReleaseRunOwner();

  TCustomForm* runOwner_ = nullptr;  // the form disabled while the run shows
};

// The progress form of the run in progress; null between runs.
extern TFormMsg* FormMsg;

// Creates the form from its layout, hidden, without owner.
TFormMsg* NewFormMsg();

// Shows the progress form (not modal) with Max units of work and a message. The message is
// painted only when it changes, and a loop of another Max starts the bar afresh over its own
// range, so the bar is drawn again only when its filled part grows. A fast loop's changes are
// painted at most five times a second; the last ones are shown when the form closes.
void ShowProgress(Integer Max, const String& Message);
// One unit of work done: handles the waiting messages (so Esc can be pressed and other
// windows stay usable) and steps the bar. False when the operator confirmed stopping
// during this step.
bool StepProgress();
void CloseProgress();
