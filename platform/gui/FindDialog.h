// TFindDialog and TReplaceDialog: the modeless find and replace dialogs. Each press of
// Find Next, Replace or Replace All fires OnFind or OnReplace with FindText, ReplaceText
// and Options as the dialog holds them; closing fires OnClose.
//
// Through the responder, one Execute is one visit of the user to the open dialog: an
// answer of mrOk presses Find Next (or, with frReplace or frReplaceAll in the answered
// option bits, that replace button) with the text in Value (and Value2 for the
// replacement); any other answer closes the dialog.
#pragma once

#include <memory>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/Geometry.h"

KOVAR_ENUM_TYPE(TFindOption, frDown, frFindNext, frHideMatchCase, frHideWholeWord, frHideUpDown, frMatchCase,
                frDisableMatchCase, frDisableUpDown, frDisableWholeWord, frReplace, frReplaceAll, frWholeWord,
                frShowHelp)
using TFindOptions = TSet<TFindOption>;

class QDialog;

class TFindDialog : public TCommonDialog {
  KOVAR_CLASS(TFindDialog, TCommonDialog)

  explicit TFindDialog(TComponent* AOwner);
  ~TFindDialog() override;

  // Shows the dialog and returns at once; false when it cannot be shown.
  bool Execute() override;
  void CloseDialog();
  // True while the dialog is open.
  bool Visible() const { return open_; }

  const String& FindText() const { return findText_; }
  void SetFindText(const String& value);
  TFindOptions Options() const { return options_; }
  void SetOptions(TFindOptions value);
  Integer Left() const { return position_.X; }
  void SetLeft(Integer value) { position_.X = value; }
  Integer Top() const { return position_.Y; }
  void SetTop(Integer value) { position_.Y = value; }
  TPoint Position() const { return position_; }
  void SetPosition(const TPoint& value) { position_ = value; }

  TNotifyEvent OnFind;

  static void Publish(TPublisher<TFindDialog>& p);

 protected:
  virtual TModalKind Kind() const { return mkFind; }
  virtual String Caption() const { return "Find"; }
  // A press of one of the dialog's buttons.
  void Press(TFindOptions options);
  virtual void Find();
  // Fills the Qt dialog's fields from the component, and back.
  void ShowValues();
  void TakeValues();
  void Closed();

  String findText_;
  String replaceText_;
  TFindOptions options_{frDown};
  TPoint position_{-1, -1};
  bool open_ = false;
  std::unique_ptr<QDialog> dialog_;

 private:
  void BuildQtDialog();
};

class TReplaceDialog : public TFindDialog {
  KOVAR_CLASS(TReplaceDialog, TFindDialog)

  explicit TReplaceDialog(TComponent* AOwner) : TFindDialog(AOwner) {}

  const String& ReplaceText() const { return replaceText_; }
  void SetReplaceText(const String& value);

  TNotifyEvent OnReplace;

  static void Publish(TPublisher<TReplaceDialog>& p);

 protected:
  TModalKind Kind() const override { return mkReplace; }
  String Caption() const override { return "Replace"; }
  void Find() override;
};
