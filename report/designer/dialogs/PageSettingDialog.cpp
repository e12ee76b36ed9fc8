/*
 * Lets the user choose pages with one of four radio buttons and hands the choice back when OK
 * accepts it. Activate loads PageSetting and ValidPages into the controls, so they must be set
 * before the dialog is shown. The click handlers keep one button checked at a time and touch the
 * controls alone; btnOKClick then reads the buttons and writes the result. Leaving by Cancel
 * therefore keeps PageSetting, ValidPages and PageList as they were.
 */
#include "report/designer/dialogs/PageSettingDialog.h"

#include <cmath>

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/Shapes.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ReportUtils.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {
// The space between the description and the frame's bottom edge.
constexpr Single kDescriptionMargin = 2381;
}  // namespace

TppPageSettingDialog::TppPageSettingDialog(TComponent* aOwner) : TppCustomPageSettingDialog(aOwner) {
  SetColor(clBtnFace);
  bvlPageRange = ppPlaceControl<TBevel>(this, this, 6, 14, 238, 139);
  lblPageRange = ppPlaceControl<TLabel>(this, this, 14, 7, 61, 13);
  // Opaque, so the frame line does not run through the caption.
  lblPageRange->SetTransparent(false);
  rdbAll = ppPlaceControl<TRadioButton>(this, this, 16, 30, 113, 17);
  rdbAll->SetChecked(true);
  rdbFirstPage = ppPlaceControl<TRadioButton>(this, this, 16, 52, 113, 17);
  rdbLastPage = ppPlaceControl<TRadioButton>(this, this, 16, 74, 113, 17);
  rdbPages = ppPlaceControl<TRadioButton>(this, this, 16, 96, 65, 17);
  edtPages = ppPlaceControl<TEdit>(this, this, 84, 94, 149, 21);
  lblDescription = ppPlaceControl<TLabel>(this, this, 16, 120, 217, 26);
  lblDescription->SetWordWrap(true);
  btnOK = ppPlaceControl<TButton>(this, this, 250, 20, 75, 25);
  btnOK->SetDefault(true);
  // Unlike Cancel, this button gets no modal result: the handler sets it once the input is
  // accepted, so a refused page list leaves the dialog open.
  btnOK->OnClick = TNotifyEvent(this, &TppPageSettingDialog::btnOKClick);
  btnCancel = ppPlaceControl<TButton>(this, this, 250, 52, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  rdbAll->OnClick = TNotifyEvent(this, &TppPageSettingDialog::rdbAllClick);
  rdbFirstPage->OnClick = TNotifyEvent(this, &TppPageSettingDialog::rdbFirstPageClick);
  rdbLastPage->OnClick = TNotifyEvent(this, &TppPageSettingDialog::rdbLastPageClick);
  rdbPages->OnClick = TNotifyEvent(this, &TppPageSettingDialog::rdbPagesClick);
  edtPages->OnClick = TNotifyEvent(this, &TppPageSettingDialog::edtPagesClick);
  edtPages->OnEnter = TNotifyEvent(this, &TppPageSettingDialog::edtPagesEnter);
  SetClientWidth(330);
  SetClientHeight(163);
  SetPosition(poScreenCenter);
  // Runs last because it needs the controls in place, both for their captions and to fit the frame
  // to the description.
  LanguageChanged();
}

void TppPageSettingDialog::LanguageChanged() {
  SetCaption(ppLoadStr(1117));
  lblPageRange->SetCaption(ppLoadStr(19));
  rdbAll->SetCaption(ppLoadStr(3));
  rdbFirstPage->SetCaption(String("&") + ppLoadStr(13));
  rdbLastPage->SetCaption(String("&") + ppLoadStr(14));
  rdbPages->SetCaption(ppLoadStr(20));
  lblDescription->SetCaption(ppLoadStr(11));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
  // At 96 pixels per inch the margin is 2381 / 25400 * 96, about 9 pixels. With a description 26
  // high at top 120, the frame starting at 14 becomes 120 + 26 + 9 - 14 = 141 high.
  const Integer margin = ppUnitsToScreenPixels(utMMThousandths, 1, nullptr, kDescriptionMargin);
  bvlPageRange->SetHeight(lblDescription->Top() + lblDescription->Height() + margin - bvlPageRange->Top());
}

void TppPageSettingDialog::Activate() {
  inherited::Activate();
  // Clears the button checked by the constructor or an earlier showing, which would otherwise stay
  // checked for the settings that select none below.
  CheckOnly(nullptr);
  switch (PageSetting) {
    case psAll: rdbAll->SetChecked(true); break;
    case psPageList:
      rdbPages->SetChecked(true);
      edtPages->SetText(ValidPages);
      break;
    case psFirstPage: rdbFirstPage->SetChecked(true); break;
    case psLastPage: rdbLastPage->SetChecked(true); break;
    // Neither has a button of its own.
    case psSinglePage:
    case psPageRange: break;
  }
  const Integer ppi = ppScreenPixelsPerInch();
  // The form ends a sixteenth of an inch below the frame, whose height LanguageChanged has set: 6
  // pixels at 96 per inch.
  SetClientHeight(bvlPageRange->Top() + bvlPageRange->Height() + static_cast<Integer>(std::lround(ppi / 16.0)));
}

void TppPageSettingDialog::CheckOnly(TRadioButton* aButton) {
  for (TRadioButton* button : {rdbAll, rdbFirstPage, rdbLastPage, rdbPages})
    if (button != aButton) button->SetChecked(false);
  if (aButton) aButton->SetChecked(true);
}

void TppPageSettingDialog::rdbAllClick(TObject*) {
  CheckOnly(rdbAll);
  // The typed text belongs to the page list, so choosing another button empties it. ValidPages
  // still holds the old text until OK.
  edtPages->SetText(String());
}

void TppPageSettingDialog::rdbFirstPageClick(TObject*) {
  CheckOnly(rdbFirstPage);
  edtPages->SetText(String());
}

void TppPageSettingDialog::rdbLastPageClick(TObject*) {
  CheckOnly(rdbLastPage);
  edtPages->SetText(String());
}

void TppPageSettingDialog::rdbPagesClick(TObject*) {
  CheckOnly(rdbPages);
  // Focus moves only to an edit that can take it. Entering the edit may call CheckOnly for the
  // same button again, which changes nothing.
  if (edtPages->CanFocus()) SetActiveControl(edtPages);
}

void TppPageSettingDialog::edtPagesClick(TObject*) { CheckOnly(rdbPages); }
void TppPageSettingDialog::edtPagesEnter(TObject*) { CheckOnly(rdbPages); }

void TppPageSettingDialog::btnOKClick(TObject*) {
  if (rdbPages->Checked()) {
    const String text = edtPages->Text();
    TStringList pages;
    try {
      // The text is parsed into a local list, so a refused one leaves PageList and the other
      // results untouched.
      ppTextToPageList(text, pages, false);
    } catch (const EConvertError&) {
      // A number too large for a page is no page.
      pages.Clear();
    }
    if (pages.Count() == 0) {
      ppShowMessageDialog(String(), ppLoadStr(32), mtError, TMsgDlgButtons{mbOK});
      return;
    }
    PageList.Assign(&pages);
    PageSetting = psPageList;
    ValidPages = text;
  } else if (rdbFirstPage->Checked()) {
    // The choices without a list change PageSetting alone; ValidPages and PageList keep their
    // earlier contents, so a reader must look at PageSetting first.
    PageSetting = psFirstPage;
  } else if (rdbLastPage->Checked()) {
    PageSetting = psLastPage;
  } else {
    PageSetting = psAll;
  }
  SetModalResult(mrOk);
}

void RegisterPageSettingDialogClasses() {
  RegisterReplaceableForm(TppCustomPageSettingDialog::StaticClass(), TppPageSettingDialog::StaticClass());
}

void UnregisterPageSettingDialogClasses() {
  UnregisterReplaceableForm(TppCustomPageSettingDialog::StaticClass());
}
