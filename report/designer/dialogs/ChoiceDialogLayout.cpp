/*
 * Places the rows and buttons of a small dialog on a fixed grid, so that the row count alone
 * decides the button position and the client height.
 */
#include "report/designer/dialogs/ChoiceDialogLayout.h"

#include "platform/gui/Button.h"
#include "platform/gui/Label.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

constexpr Integer kRowHeight = 48;

}  // namespace

TppLabelledCombo ppPlaceLabelledCombo(TWinControl* aDialog, Integer aRow, TComboBoxStyle aStyle) {
  // Row 1 starts 48 pixels down, which puts its label at 60 and its combo at 78.
  const Integer top = aRow * kRowHeight;
  TppLabelledCombo row{ppPlaceControl<TLabel>(aDialog, aDialog, 12, 12 + top, 220, 13),
                       ppPlaceControl<TComboBox>(aDialog, aDialog, 12, 30 + top, 220, 21)};
  row.Combo->SetStyle(aStyle);
  return row;
}

TppOKCancel ppPlaceOKCancel(TWinControl* aDialog, Integer aRows, TNotifyEvent aOnOK) {
  // Four rows put the buttons at 16 + 4 * 48 = 208 and make the client area 245 high, 12 pixels
  // below the buttons.
  const Integer top = 16 + aRows * kRowHeight;
  TppOKCancel buttons{ppPlaceControl<TButton>(aDialog, aDialog, 76, top, 75, 25),
                      ppPlaceControl<TButton>(aDialog, aDialog, 157, top, 75, 25)};
  buttons.OK->SetDefault(true);
  buttons.OK->SetModalResult(mrOk);
  buttons.OK->OnClick = aOnOK;
  buttons.Cancel->SetCancel(true);
  buttons.Cancel->SetModalResult(mrCancel);
  aDialog->SetClientWidth(244);
  aDialog->SetClientHeight(top + 37);
  return buttons;
}

void ppCaptionOKCancel(const TppOKCancel& aButtons) {
  aButtons.OK->SetCaption(ppLoadStr(17));
  aButtons.Cancel->SetCaption(ppLoadStr(5));
}
