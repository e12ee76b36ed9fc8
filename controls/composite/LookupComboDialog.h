// The lookup combo whose button opens the lookup dialog's form instead of a drop-down list: the
// row the user picks there becomes the combo's value and is written into the record.
#pragma once

#include <memory>

#include "controls/composite/LookupCombo.h"
#include "controls/composite/LookupSearchDialog.h"

class TwwDBLookupComboDlg : public TwwDBCustomLookupCombo {
  KOVAR_CLASS(TwwDBLookupComboDlg, TwwDBCustomLookupCombo)

  explicit TwwDBLookupComboDlg(TComponent* AOwner);
  ~TwwDBLookupComboDlg() override;

  // The dialog's settings (published as the dialog component's names).
  TwwDBLookupDlgOptions DialogOptions() const { return dialogOptions_; }
  void SetDialogOptions(TwwDBLookupDlgOptions Value) { dialogOptions_ = Value; }
  TwwDBGridOptions GridOptions() const { return gridOptions_; }
  void SetGridOptions(TwwDBGridOptions Value) { gridOptions_ = Value; }
  TColor GridColor() const { return gridColor_; }
  void SetGridColor(TColor Value) { gridColor_ = Value; }
  TAlignment GridTitleAlignment() const { return gridTitleAlignment_; }
  void SetGridTitleAlignment(TAlignment Value) { gridTitleAlignment_ = Value; }
  const String& Caption() const { return caption_; }
  void SetCaption(const String& Value) { caption_ = Value; }
  Integer MaxWidth() const { return maxWidth_; }
  void SetMaxWidth(Integer Value) { maxWidth_ = Value; }
  Integer MaxHeight() const { return maxHeight_; }
  void SetMaxHeight(Integer Value) { maxHeight_ = Value; }
  const String& UserButton1Caption() const { return userButton1Caption_; }
  void SetUserButton1Caption(const String& Value) { userButton1Caption_ = Value; }
  const String& UserButton2Caption() const { return userButton2Caption_; }
  void SetUserButton2Caption(const String& Value) { userButton2Caption_ = Value; }
  bool PictureMaskFromField() const { return pictureMaskFromField_; }
  void SetPictureMaskFromField(bool Value) { pictureMaskFromField_ = Value; }
  TStrings* PictureMasks() const { return pictureMasks_.get(); }
  void SetPictureMasks(TStrings* Value);
  bool PictureMaskFromDataset() const { return pictureMaskFromDataset_; }
  void SetPictureMaskFromDataset(bool Value) { pictureMaskFromDataset_ = Value; }

  TwwUserButtonEvent OnUserButton1Click, OnUserButton2Click;
  TwwOnInitDialogEvent OnInitDialog, OnCloseDialog;
  TNotifyEvent OnSortChange;

  // Opens the dialog over the lookup table; a confirmed row becomes the value.
  void DropDown() override;
  // The combo's own list never opens, so there is nothing to close: no close-up notice either.
  void CloseUp(bool Accept) override;
  // Writing the value always copies the second and third lookup fields into the record's
  // fields of the same names.
  bool CopiesExtraLinkFields() const { return true; }

  static void Publish(TPublisher<TwwDBLookupComboDlg>& p);

 private:
  TwwLookupDlgSettings SettingsFor(TStrings* Selected);
  // The typed text the dialog starts searching for; empty when the user typed nothing.
  String TypedSearchText();
  // Plain binding: the chosen row's key into the record (or the text, without a record).
  void WriteChosenRow(const String& KeyField);
  void SelectTextUnlessListOnly();

  TwwDBLookupDlgOptions dialogOptions_ = kDefaultLookupDlgOptions;
  TwwDBGridOptions gridOptions_ = kLookupDlgGridOptions;
  TColor gridColor_ = clWhite;
  TAlignment gridTitleAlignment_ = taLeftJustify;
  String caption_ = "Lookup";
  Integer maxWidth_ = 0;
  Integer maxHeight_ = 209;
  String userButton1Caption_, userButton2Caption_;
  bool pictureMaskFromField_ = false;
  std::unique_ptr<TStrings> pictureMasks_;
  bool pictureMaskFromDataset_ = true;
};
