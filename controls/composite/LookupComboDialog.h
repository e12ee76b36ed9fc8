// The lookup combo whose button opens the lookup dialog's form instead of a drop-down list: the
// row the user picks there becomes the combo's value and is written into the record.
//
// `TwwDBLookupComboDlg`, the lookup combo whose button opens that form over its lookup table
// (searched for the typed text with `AutoDropDown`) and writes the chosen row into the record. A
// search dialog's shadow on an SQL database with `SyncSQLByRange` starts at the search record by a
// range; a shadow with `NarrowSearch` shows all its records again. Windows are never re-created
// when first shown: that platform-specific step has no counterpart here.
#pragma once

#include "controls/composite/LookupCombo.h"
#include "controls/composite/LookupSearchDialog.h"

class TwwDBLookupComboDlg : public TwwDBCustomLookupCombo, public TwwLookupDlgCommonSettings {
  KOVAR_CLASS(TwwDBLookupComboDlg, TwwDBCustomLookupCombo)

  explicit TwwDBLookupComboDlg(TComponent* AOwner);
  ~TwwDBLookupComboDlg() override;

  // The dialog's options and caption (published as Options and Caption: the combo's own
  // Options are its list's, and a control's Caption is its text).
  // Streamed under the dialog's names.
  TwwDBLookupDlgOptions DialogOptions() const { return dialogOptions_; }
  void SetDialogOptions(TwwDBLookupDlgOptions Value) { dialogOptions_ = Value; }
  const String& DialogCaption() const { return dialogCaption_; }
  void SetDialogCaption(const String& Value) { dialogCaption_ = Value; }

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
  String dialogCaption_ = "Lookup";
};
