// The hint that follows the mouse while a link is dragged from a detail field: "Link detail
// <view>.<field> to master <view>.<field>", the names in the source view's link colour.
#pragma once

#include "platform/gui/Form.h"
#include "platform/gui/Label.h"

// Border-less; lays out its six labels in one line and stands on the workspace as a child form.
class TdaVisualLinkHint : public TForm {
  KOVAR_CLASS(TdaVisualLinkHint, TForm)

  explicit TdaVisualLinkHint(TComponent* AOwner);

  // Lays the labels out in one line; without a master view name neither master label shows,
  // without a master field only the view's. The hint is as wide as its last visible label + 4.
  void ShowLink(const String& aDetailView, const String& aDetailField, const String& aMasterView,
                const String& aMasterField, TColor aColor);
  void LanguageChanged(Integer aLanguageIndex);
  Integer LanguageIndex() const { return languageIndex_; }

  TLabel* lblLinkDetail = nullptr;
  TLabel* lblDetailDataView = nullptr;
  TLabel* lblDetailField = nullptr;
  TLabel* lblToMaster = nullptr;
  TLabel* lblMasterDataView = nullptr;
  TLabel* lblMasterField = nullptr;

 private:
  TLabel* NewLabel(const String& aName, Integer aLeft, const String& aCaption, bool aBold, TColor aColor);

  Integer languageIndex_ = 0;
};
