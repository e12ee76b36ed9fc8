/*
 * Edits a display format as free text, with a list of ready-made formats to pick from. Each list
 * item holds a sample and its format in one string, split by SampleOf and FormatOf for drawing.
 * Selecting an item copies its format into the edit box, and the edit box alone holds the result,
 * so OK needs no click handler. When the opener supplies no formats, SetDisplayFormats hides the
 * list and shortens the dialog once.
 */
#include "report/designer/dialogs/FormatDialog.h"

#include "platform/gui/Button.h"
#include "platform/gui/Colors.h"
#include "platform/gui/Edit.h"
#include "platform/gui/Label.h"
#include "platform/gui/ListBox.h"
#include "platform/gui/Shapes.h"
#include "report/designer/base/DesignerRegistrations.h"
#include "report/foundation/PlacedControl.h"
#include "report/foundation/ResourceManager.h"

namespace {

// A control character is used because it does not turn up in ordinary sample or format text, where
// a comma or a colon could.
constexpr char kSeparator = '\x01';
constexpr Integer kFormatColumn = 110, kListHeight = 123, kFrameShrink = 128;

// The item "1,234.50", the separator, then "#,0.00" gives the sample "1,234.50" here and "#,0.00"
// from FormatOf. Without a separator both return the whole item.
String SampleOf(const String& aItem) {
  const std::size_t at = aItem.find(kSeparator);
  return at == String::npos ? aItem : aItem.substr(0, at);
}

}  // namespace

TppFormatDialog::TppFormatDialog(TComponent* aOwner) : TppCustomFormatDialog(aOwner) {
  SetColor(clBtnFace);
  bvlFrame = ppPlaceControl<TBevel>(this, this, 6, 6, 288, 190);
  lblDisplayFormat = ppPlaceControl<TLabel>(this, this, 14, 14, 120, 13);
  edtDisplayFormat = ppPlaceControl<TEdit>(this, this, 14, 30, 272, 21);
  lbxDisplayFormats = ppPlaceControl<TListBox>(this, this, 14, 60, 272, 128);
  // Owner drawing is what brings in lbxDisplayFormatsDrawItem; the list's own drawing would show
  // each item as one raw string with the separator in it.
  lbxDisplayFormats->SetStyle(lbOwnerDrawFixed);
  lbxDisplayFormats->OnChange = TNotifyEvent(this, &TppFormatDialog::lbxDisplayFormatsClick);
  lbxDisplayFormats->OnDrawItem = TDrawItemEvent(this, &TppFormatDialog::lbxDisplayFormatsDrawItem);
  btnOK = ppPlaceControl<TButton>(this, this, 138, 204, 75, 25);
  btnOK->SetDefault(true);
  btnOK->SetModalResult(mrOk);
  btnCancel = ppPlaceControl<TButton>(this, this, 219, 204, 75, 25);
  btnCancel->SetCancel(true);
  btnCancel->SetModalResult(mrCancel);
  SetClientWidth(300);
  SetClientHeight(240);
  OnActivate = TNotifyEvent(this, &TppFormatDialog::FormActivate);
  LanguageChanged();
}

void TppFormatDialog::LanguageChanged() {
  SetCaption(ppLoadStr(200));
  lblDisplayFormat->SetCaption(ppLoadStr(199));
  btnOK->SetCaption(ppLoadStr(17));
  btnCancel->SetCaption(ppLoadStr(5));
}

String TppFormatDialog::FormatOf(const String& aItem) {
  const std::size_t at = aItem.find(kSeparator);
  // Only the first separator splits the item, so a later one stays part of the format.
  return at == String::npos ? aItem : aItem.substr(at + 1);
}

// Reads the edit box, so a typed format counts as much as one taken from the list.
String TppFormatDialog::GetDisplayFormat() { return edtDisplayFormat->Text(); }
TStrings* TppFormatDialog::GetDisplayFormats() { return lbxDisplayFormats->Items(); }
void TppFormatDialog::SetDisplayFormat(const String& aFormat) { edtDisplayFormat->SetText(aFormat); }

// With no pairs the list goes and everything below it moves up by its height.
void TppFormatDialog::SetDisplayFormats(TStrings* aFormats) {
  if (aFormats) lbxDisplayFormats->Items()->Assign(aFormats);
  else lbxDisplayFormats->Items()->Clear();
  // A list with items needs no change, and shortened_ stops a second empty call from subtracting
  // again, which would take the height from 117 to -6.
  if (lbxDisplayFormats->Items()->Count() > 0 || shortened_) return;
  shortened_ = true;
  lbxDisplayFormats->SetVisible(false);
  // The client height goes from 240 to 117 and the buttons from 204 to 81.
  SetClientHeight(ClientHeight() - kListHeight);
  btnOK->SetTop(btnOK->Top() - kListHeight);
  btnCancel->SetTop(btnCancel->Top() - kListHeight);
  // The frame shrinks from 190 to 62, so it ends at 68, below the edit box and above the moved
  // buttons.
  bvlFrame->SetHeight(bvlFrame->Height() - kFrameShrink);
}

void TppFormatDialog::FormActivate(TObject*) {
  if (edtDisplayFormat->CanFocus()) SetActiveControl(edtDisplayFormat);
}

void TppFormatDialog::lbxDisplayFormatsClick(TObject*) {
  const Integer index = lbxDisplayFormats->ItemIndex();
  // Replaces whatever was typed. With nothing selected the text is left alone.
  if (index >= 0) edtDisplayFormat->SetText(FormatOf(lbxDisplayFormats->Items()->Strings(index)));
}

// The sample at the left, the format from a fixed column, each on one line and centred.
void TppFormatDialog::lbxDisplayFormatsDrawItem(TWinControl*, Integer Index, TRect Rect, TOwnerDrawState) {
  TCanvas* canvas = lbxDisplayFormats->Canvas();
  // A draw request can come without a canvas or for a row that is not in the list, and reading
  // such an item would fail.
  if (!canvas || Index < 0 || Index >= lbxDisplayFormats->Items()->Count()) return;
  const String item = lbxDisplayFormats->Items()->Strings(Index);
  // Clears the row first, so text from an earlier drawing does not show through.
  canvas->FillRect(Rect);
  // "Wg" has both a tall letter and a descender, so each row gets the same offset whatever its
  // text. A row 16 high with text 13 high starts 1 pixel down.
  const Integer top = Rect.Top + (Rect.Height() - canvas->TextHeight("Wg")) / 2;
  canvas->TextOut(Rect.Left + 2, top, SampleOf(item));
  canvas->TextOut(Rect.Left + kFormatColumn, top, FormatOf(item));
}

// Registers the dialog under its base form class, the same class that the unregister function
// passes to take it out again.
void RegisterFormatDialogClasses() {
  RegisterReplaceableForm(TppCustomFormatDialog::StaticClass(), TppFormatDialog::StaticClass());
}

void UnregisterFormatDialogClasses() {
  UnregisterReplaceableForm(TppCustomFormatDialog::StaticClass());
}
