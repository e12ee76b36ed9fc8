// TCommonDialog: the base of the dialog components (file, font, colour, find, page setup).
// Execute first offers the dialog to the application's responder, so tests answer it as a
// user would; without one a real Qt dialog asks, and where Qt cannot show one (no widget
// application, or the offscreen and minimal platforms) the answer is Cancel.
#pragma once

#include "platform/components/Component.h"
#include "platform/gui/Application.h"
#include "platform/gui/Form.h"  // the modal results

class TCommonDialog : public TComponent {
  KOVAR_CLASS(TCommonDialog, TComponent)

  explicit TCommonDialog(TComponent* AOwner);
  ~TCommonDialog() override;

  // True when the user confirmed (modeless dialogs: when the dialog was shown).
  virtual bool Execute() { return false; }

  bool Ctl3D() const { return ctl3D_; }
  void SetCtl3D(bool value) { ctl3D_ = value; }
  Integer HelpContext() const { return helpContext_; }
  void SetHelpContext(Integer value) { helpContext_ = value; }

  TNotifyEvent OnShow;
  TNotifyEvent OnClose;

  static void Publish(TPublisher<TCommonDialog>& p);

 protected:
  // Fires OnShow, passes the request to the application's responder and fires OnClose;
  // false when no responder is installed (the caller then shows a real dialog).
  bool AskResponder(TModalRequest& Request);

 private:
  bool ctl3D_ = true;
  Integer helpContext_ = 0;
};

// Registers the dialog components' classes so that stored forms holding them load.
void RegisterCommonDialogClasses();

namespace detail {

// True when a modal Qt dialog can reach a person: a widget application on a real display.
bool CanShowDialogs();

}  // namespace detail
