// TFontDialog: the font dialog on its own Font, its colour chosen from a list under the effects
// as the platform's dialog offers it; TColorDialog: the colour dialog with the
// sixteen custom colours ("ColorA=FFFFFF" ... "ColorP=..." as hexadecimal BGR values).
#pragma once

#include <memory>

#include "platform/gui/CommonDialogs.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/runtime/StringList.h"

KOVAR_ENUM_TYPE(TFontDialogDevice, fdScreen, fdPrinter, fdBoth)
KOVAR_ENUM_TYPE(TFontDialogOption, fdAnsiOnly, fdTrueTypeOnly, fdEffects, fdFixedPitchOnly, fdForceFontExist,
                fdNoFaceSel, fdNoOEMFonts, fdNoSimulations, fdNoSizeSel, fdNoStyleSel, fdNoVectorFonts,
                fdShowHelp, fdWysiwyg, fdLimitSize, fdScalableOnly, fdApplyButton)
using TFontDialogOptions = TSet<TFontDialogOption>;

class TFontDialog : public TCommonDialog {
  KOVAR_CLASS(TFontDialog, TCommonDialog)

  explicit TFontDialog(TComponent* AOwner);
  ~TFontDialog() override;

  // The responder answers with the face name in Value and the size in Index; style and
  // colour it sets on Font(). On Cancel Font is as it was.
  bool Execute() override;

  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  TFontDialogDevice Device() const { return device_; }
  void SetDevice(TFontDialogDevice value) { device_ = value; }
  TFontDialogOptions Options() const { return options_; }
  void SetOptions(TFontDialogOptions value) { options_ = value; }
  // With fdLimitSize a size outside MinFontSize..MaxFontSize is refused.
  Integer MinFontSize() const { return minFontSize_; }
  void SetMinFontSize(Integer value) { minFontSize_ = value; }
  Integer MaxFontSize() const { return maxFontSize_; }
  void SetMaxFontSize(Integer value) { maxFontSize_ = value; }

  static void Publish(TPublisher<TFontDialog>& p);

 private:
  bool RunQtDialog();
  std::unique_ptr<TFont> font_;
  TFontDialogDevice device_ = fdScreen;
  TFontDialogOptions options_{fdEffects};
  Integer minFontSize_ = 0;
  Integer maxFontSize_ = 0;
};

KOVAR_ENUM_TYPE(TColorDialogOption, cdFullOpen, cdPreventFullOpen, cdShowHelp, cdSolidColor, cdAnyColor)
using TColorDialogOptions = TSet<TColorDialogOption>;

class TColorDialog : public TCommonDialog {
  KOVAR_CLASS(TColorDialog, TCommonDialog)

  explicit TColorDialog(TComponent* AOwner);
  ~TColorDialog() override;

  // The responder answers with the colour in Index; on OK it becomes Color.
  bool Execute() override;

  TColor Color() const { return color_; }
  void SetColor(TColor value) { color_ = value; }
  TStrings* CustomColors() const { return customColors_.get(); }
  void SetCustomColors(TStrings* value) { customColors_->Assign(value); }
  TColorDialogOptions Options() const { return options_; }
  void SetOptions(TColorDialogOptions value) { options_ = value; }

  static void Publish(TPublisher<TColorDialog>& p);

 private:
  bool RunQtDialog(TColor& chosen);
  TColor color_ = clBlack;
  std::unique_ptr<TStringList> customColors_;
  TColorDialogOptions options_;
};
