/*
 * Builds a one-line hint out of six labels and lays it out again on each ShowLink. Every label
 * after the first is placed from the right edge of the one before it, so a caption has to be set
 * before the next label's position is read. The constructor's zero positions and its width of 314
 * hold only until the first ShowLink.
 */
#include "report/dataaccess/design/VisualLinkHint.h"

#include "platform/gui/Graphics.h"
#include "report/foundation/ResourceManager.h"

TdaVisualLinkHint::TdaVisualLinkHint(TComponent* AOwner) : TForm(AOwner) {
  SetBorderIcons(TBorderIcons{});
  SetBorderStyle(bsNone);
  SetColor(clBtnFace);
  Font()->SetName("MS Sans Serif");
  Font()->SetHeight(-11);
  SetClientWidth(314);
  SetClientHeight(18);
  lblLinkDetail = NewLabel("lblLinkDetail", 4, "Link detail", false, clWindowText);
  lblDetailDataView = NewLabel("lblDetailDataView", 0, String(), true, clNavy);
  lblDetailField = NewLabel("lblDetailField", 0, String(), true, clNavy);
  lblToMaster = NewLabel("lblToMaster", 0, " to master", false, clWindowText);
  lblMasterDataView = NewLabel("lblMasterDataView", 0, String(), true, clMaroon);
  lblMasterField = NewLabel("lblMasterField", 0, String(), true, clMaroon);
}

TLabel* TdaVisualLinkHint::NewLabel(const String& aName, Integer aLeft, const String& aCaption, bool aBold,
                                    TColor aColor) {
  // The form is both owner and parent: it frees the label and shows it.
  auto* label = new TLabel(this);
  label->SetName(aName);
  label->SetParent(this);
  label->SetTop(2);
  label->SetLeft(aLeft);
  label->Font()->SetColor(aColor);
  if (aBold) label->Font()->SetStyle(TFontStyles{fsBold});
  label->SetCaption(aCaption);
  return label;
}

void TdaVisualLinkHint::ShowLink(const String& aDetailView, const String& aDetailField, const String& aMasterView,
                                 const String& aMasterField, TColor aColor) {
  // Only the four names take the link colour; the fixed words keep the window text colour.
  for (TLabel* label : {lblDetailDataView, lblDetailField, lblMasterDataView, lblMasterField})
    label->Font()->SetColor(aColor);
  auto rightOf = [](TLabel* label) { return label->Left() + label->Width(); };
  lblDetailDataView->SetLeft(rightOf(lblLinkDetail) + 7);
  lblDetailDataView->SetCaption(aDetailView + ".");
  lblDetailField->SetLeft(rightOf(lblDetailDataView));
  lblDetailField->SetCaption(aDetailField);
  lblToMaster->SetLeft(rightOf(lblDetailField) + 7);
  // Tracks the rightmost label in use, which sets the form's width: one ending at 250 gives 254.
  TLabel* last = lblToMaster;
  if (!aMasterView.empty()) {
    lblMasterDataView->SetLeft(rightOf(lblToMaster) + 7);
    lblMasterDataView->SetCaption(aMasterView);
    lblMasterDataView->SetVisible(true);
    last = lblMasterDataView;
    if (!aMasterField.empty()) {
      // The full stop is added only when a field follows, and before the field is placed, since it
      // counts in the label's width.
      lblMasterDataView->SetCaption(aMasterView + ".");
      lblMasterField->SetLeft(rightOf(lblMasterDataView));
      lblMasterField->SetCaption(aMasterField);
      lblMasterField->SetVisible(true);
      last = lblMasterField;
    } else {
      lblMasterField->SetVisible(false);
    }
  } else {
    // The hidden labels keep their old captions; the branch above sets them anew before showing
    // them.
    lblMasterDataView->SetVisible(false);
    lblMasterField->SetVisible(false);
  }
  SetClientWidth(rightOf(last) + 4);
}

void TdaVisualLinkHint::LanguageChanged(Integer aLanguageIndex) {
  languageIndex_ = aLanguageIndex;
  // The index is only stored. New captions do not move the other labels until the next ShowLink.
  lblLinkDetail->SetCaption(ppLoadStr(852));
  lblToMaster->SetCaption(ppLoadStr(854));
}
