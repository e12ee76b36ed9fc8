/*
 * Builds the formatting controls of the crosstab designer and moves values both ways between them
 * and the diagram's selection. Towards the controls, the Enable methods read the first selected
 * element through GetProperty and show it under a ShowingScope; towards the selection, the change
 * handlers call SetProperty, which goes through the whole selection. The two directions meet at
 * showing_: a handler that would write a value returns while it is set, so showing a value is not
 * taken for an edit. CreateControls has to run before the Enable methods, which use the controls
 * without testing them for null.
 */
#include "report/crosstab/design/CrossTabFormatBar.h"

#include <memory>

#include "platform/gui/Application.h"
#include "platform/gui/ComboBox.h"
#include "platform/gui/FontDialog.h"
#include "platform/runtime/Exceptions.h"
#include "platform/runtime/StringList.h"
#include "platform/runtime/SysUtils.h"
#include "report/crosstab/design/CrossTabControl.h"
#include "report/crosstab/design/CrossTabSelection.h"
#include "report/crosstab/Element.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/foundation/DisplayFormat.h"
#include "report/foundation/Forms.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/Units.h"

namespace {

// "Count" to "Average", in the order of TppDBCalcType.
constexpr Integer kCalcTypeMessages[] = {1028, 1029, 1030, 1031, 1032};

// Shows a value without firing the controls' own change commands.
class ShowingScope {
 public:
  explicit ShowingScope(bool& aFlag) : flag_(aFlag), saved_(aFlag) { flag_ = true; }
  ~ShowingScope() { flag_ = saved_; }
  ShowingScope(const ShowingScope&) = delete;
  ShowingScope& operator=(const ShowingScope&) = delete;

 private:
  bool& flag_;
  // What the flag held before, put back instead of false: a scope that ends inside another one
  // leaves the flag set for the outer scope.
  bool saved_;
};

}  // namespace

TppCrossTabFormatBar::TppCrossTabFormatBar(TComponent* AOwner) : TppCustomFormatToolbar(AOwner) {}

TppCrossTabFormatBar::~TppCrossTabFormatBar() = default;

// The bar's own controls are made first, which places them ahead of the font controls. Handlers
// for the font, alignment and colour controls are attached after the base call, since that call
// makes them.
void TppCrossTabFormatBar::CreateControls() {
  calcTypeComboBox_ = new TComboBox(Owner());
  calcTypeComboBox_->SetWidth(80);
  // This style lets the user type into the box, so ItemIndex can be -1 when CalcTypeChange runs.
  calcTypeComboBox_->SetStyle(csDropDown);
  calcTypeComboBox_->SetParent(this);
  for (Integer message : kCalcTypeMessages) calcTypeComboBox_->Items()->Add(ppLoadStr(message));
  calcTypeComboBox_->OnChange = TNotifyEvent(this, &TppCrossTabFormatBar::CalcTypeChange);

  displayFormatButton_ = AddButton("PPDISPLAYFORMAT");
  displayFormatButton_->OnClick = TNotifyEvent(this, &TppCrossTabFormatBar::DisplayFormatClick);
  AddSeparator();
  sortAscButton_ = AddButton("PPSORTASC", 5);
  // The tag is the ordinal of the button's sort order: SortClick sends it as SortType and
  // EnableSort compares the element's value with it, so 0 and 1 must keep matching
  // TppSortOrderType.
  sortAscButton_->SetTag(0);
  sortDescButton_ = AddButton("PPSORTDESC", 5);
  sortDescButton_->SetTag(1);
  for (TppToolbarButton* button : {sortAscButton_, sortDescButton_})
    button->OnClick = TNotifyEvent(this, &TppCrossTabFormatBar::SortClick);
  AddSeparator();

  TppCustomFormatToolbar::CreateControls();
  FontComboBox()->OnChange = TNotifyEvent(this, &TppCrossTabFormatBar::FontChange);
  FontComboBox()->OnGetPrinter = TppGetPrinterEvent(this, &TppCrossTabFormatBar::GetPrinter);
  // A size is taken on a pick from the list, on Enter and on leaving the box changed; never
  // while it is typed, so "1e999" does not pass through 1 point on the way.
  FontSizeComboBox()->OnClick = TNotifyEvent(this, &TppCrossTabFormatBar::FontSizeChange);
  FontSizeComboBox()->OnKeyPress = TKeyPressEvent(this, &TppCrossTabFormatBar::FontSizeKeyPress);
  FontSizeComboBox()->OnExit = TNotifyEvent(this, &TppCrossTabFormatBar::FontSizeExit);
  for (TppToolbarButton* button : {BoldButton(), ItalicButton(), UnderlineButton()})
    button->OnClick = TNotifyEvent(this, &TppCrossTabFormatBar::FontChange);
  for (TppToolbarButton* button : {AlignLeftButton(), CenterButton(), AlignRightButton()})
    button->OnClick = TNotifyEvent(this, &TppCrossTabFormatBar::AlignmentClick);
  TextColorButton()->OnColorChange = TNotifyEvent(this, &TppCrossTabFormatBar::FontChange);
  TextColorButton()->SetPaletteEnabled(true);
  HighlightColorButton()->OnColorChange = TNotifyEvent(this, &TppCrossTabFormatBar::HighlightColorChange);
  HighlightColorButton()->SetPaletteEnabled(true);
}

// Can run before CreateControls, hence the null test on each of the bar's own controls.
void TppCrossTabFormatBar::LanguageChanged() {
  TppCustomFormatToolbar::LanguageChanged();
  if (displayFormatButton_) displayFormatButton_->SetHint(ppLoadStr(230));
  if (calcTypeComboBox_) calcTypeComboBox_->SetHint(ppLoadStr(196));
  if (sortAscButton_) sortAscButton_->SetHint(ppLoadStr(667));
  if (sortDescButton_) sortDescButton_->SetHint(ppLoadStr(668));
  if (calcTypeComboBox_) {
    ShowingScope showing(showing_);
    // The index is read before the texts are replaced and set again afterwards, so the same entry
    // stays chosen under its new text; the scope keeps CalcTypeChange from writing it to the
    // selection.
    const Integer index = calcTypeComboBox_->ItemIndex();
    // The 5 here, in ShowCalcType and in CalcTypeChange is the length of kCalcTypeMessages; a
    // further entry needs all three changed with the table.
    for (Integer i = 0; i < 5; ++i) calcTypeComboBox_->Items()->SetStrings(i, ppLoadStr(kCalcTypeMessages[i]));
    calcTypeComboBox_->SetItemIndex(index);
  }
}

// Null until a diagram is set, so each caller tests the result before using it.
TppCrossTabSelection* TppCrossTabFormatBar::Selection() const {
  return diagram_ ? diagram_->Selection() : nullptr;
}

// Disabling leaves the shown values alone. Enabling also loads font, alignment and colour from the
// first selected element, which is why the dialogs call it with true to refresh the bar after a
// change.
void TppCrossTabFormatBar::EnableFont(bool aFlag) {
  TControl* const controls[] = {FontComboBox(),   FontSizeComboBox(), FontNameButton(),   FontSizeButton(),
                                 BoldButton(),     ItalicButton(),     UnderlineButton(),  AlignLeftButton(),
                                 CenterButton(),   AlignRightButton(), TextColorButton(), HighlightColorButton()};
  for (TControl* control : controls) control->SetEnabled(aFlag);
  TppCrossTabSelection* selection = Selection();
  if (!aFlag || !selection) return;
  ShowingScope showing(showing_);
  TppSelectionValue font;
  selection->GetProperty("Font", font);
  // GetProperty leaves the value untouched when there is nothing to read, so a null font, or an
  // empty variant below, means the control keeps what it showed.
  if (font.Font) SetFont(font.Font);
  TppSelectionValue alignment;
  selection->GetProperty("Alignment", alignment);
  if (!alignment.Value.IsEmpty()) SetAlignment(static_cast<TAlignment>(alignment.Value.AsInteger()));
  TppSelectionValue color;
  selection->GetProperty("Color", color);
  if (!color.Value.IsEmpty()) SetHighlightColor(static_cast<TColor>(color.Value.AsInteger()), false);
}

void TppCrossTabFormatBar::EnableCalcType(bool aFlag) {
  calcTypeComboBox_->SetEnabled(aFlag);
  if (aFlag) ShowCalcType();
}

void TppCrossTabFormatBar::ShowCalcType() {
  TppCrossTabSelection* selection = Selection();
  if (!selection) return;
  TppSelectionValue value;
  selection->GetProperty("CalcType", value);
  ShowingScope showing(showing_);
  const Integer index = value.Value.IsEmpty() ? -1 : value.Value.AsInteger();
  // An ordinal outside the list blanks the box: 3 selects the fourth entry, 7 or a missing value
  // gives -1.
  calcTypeComboBox_->SetItemIndex(index >= 0 && index < 5 ? index : -1);
}

void TppCrossTabFormatBar::EnableDisplayFormat(bool aFlag) { displayFormatButton_->SetEnabled(aFlag); }

void TppCrossTabFormatBar::EnableSort(bool aFlag) {
  sortAscButton_->SetEnabled(aFlag);
  sortDescButton_->SetEnabled(aFlag);
  TppCrossTabSelection* selection = Selection();
  if (!aFlag || !selection) return;
  TppSelectionValue value;
  selection->GetProperty("SortType", value);
  // Only a dimension has a SortType; for another element the buttons stay as they were.
  if (value.Value.IsEmpty()) return;
  ShowingScope showing(showing_);
  (value.Value.AsInteger() == sortDescButton_->Tag() ? sortDescButton_ : sortAscButton_)->SetDown(true);
}

// Writes the bar's complete font to the selection, not just the attribute that was changed:
// pressing bold with two differently sized elements selected gives both the size in the box.
void TppCrossTabFormatBar::SetSelectionFont() {
  TppCrossTabSelection* selection = Selection();
  if (showing_ || !selection || selection->Count() == 0) return;
  TFont* font = nullptr;
  try {
    font = GetFont();
  } catch (const EConvertError&) {
    return;  // a size being typed that is no number yet
  }
  selection->SetProperty("Font", TppSelectionValue(font));
}

void TppCrossTabFormatBar::FontChange(TObject*) { SetSelectionFont(); }

// 0 doubles as "nothing to resize": FontSizeChange stops on it before it looks at the typed text.
Integer TppCrossTabFormatBar::SelectionFontSize() const {
  TppCrossTabSelection* selection = Selection();
  if (!selection || selection->Count() == 0) return 0;
  TppSelectionValue font;
  selection->GetProperty("Font", font);
  return font.Font ? font.Font->Size() : 0;
}

void TppCrossTabFormatBar::FontSizeChange(TObject*) {
  if (showing_ || SelectionFontSize() == 0) return;
  Integer size = 0;
  if (!TryFontSize(FontSizeComboBox()->Text(), size)) {
    // No font size: the box shows the selection's size again, and says why.
    {
      // The scope ends before the message opens, so the flag is not held while the dialog runs.
      // The text is put back first as well: if the box loses focus to the dialog, FontSizeExit
      // finds the selection's size in it and does not warn again. With "abc" typed over size 10,
      // the box reads "10" behind the message.
      ShowingScope showing(showing_);
      FontSizeComboBox()->SetText(IntToStr(SelectionFontSize()));
    }
    ppShowMessageDialog(String(), FontSizeRefusal(), mtWarning, TMsgDlgButtons{mbOK});
    return;
  }
  // The checked number is not passed on; GetFont takes the size from the box again, together with
  // the other font settings.
  SetSelectionFont();
}

void TppCrossTabFormatBar::FontSizeKeyPress(TObject* Sender, char& Key) {
  if (Key != '\r') return;
  // Zeroing the key marks Enter as handled, so the box does not process it further.
  Key = 0;
  FontSizeChange(Sender);
}

void TppCrossTabFormatBar::FontSizeExit(TObject* Sender) {
  // Leaving the box on the size it showed changes nothing.
  if (FontSizeComboBox()->Text() == IntToStr(SelectionFontSize())) return;
  FontSizeChange(Sender);
}

void TppCrossTabFormatBar::AlignmentClick(TObject*) {
  TppCrossTabSelection* selection = Selection();
  if (showing_ || !selection || selection->Count() == 0) return;
  // Enumerations and colours travel as an Integer in the variant, the form GetProperty returns and
  // SetProperty casts back.
  selection->SetProperty("Alignment", TppSelectionValue(Variant(static_cast<Integer>(GetAlignment()))));
}

void TppCrossTabFormatBar::HighlightColorChange(TObject*) {
  TppCrossTabSelection* selection = Selection();
  if (showing_ || !selection || selection->Count() == 0) return;
  TColor color;
  bool clear;
  HighlightColorButton()->GetColor(color, clear);
  selection->SetProperty("Color", TppSelectionValue(Variant(static_cast<Integer>(color))));
}

void TppCrossTabFormatBar::CalcTypeChange(TObject*) {
  TppCrossTabSelection* selection = Selection();
  if (showing_ || !selection || selection->Count() == 0) return;
  // Text typed into the box that names no entry changes nothing.
  const Integer index = calcTypeComboBox_->ItemIndex();
  if (index < 0 || index >= 5) return;
  selection->SetProperty("CalcType", TppSelectionValue(Variant(index)));
  // Reads the value back, so the box shows what the first element now holds, and goes blank if
  // that element has no calc type.
  ShowCalcType();
}

void TppCrossTabFormatBar::SortClick(TObject* Sender) {
  TppCrossTabSelection* selection = Selection();
  // One handler serves both sort buttons; the sender's tag tells which order was asked for, and a
  // sender that is no toolbar button is ignored.
  auto* button = dynamic_cast<TppToolbarButton*>(Sender);
  if (showing_ || !selection || !button || selection->Count() == 0) return;
  selection->SetProperty("SortType", TppSelectionValue(Variant(button->Tag())));
}

void TppCrossTabFormatBar::DisplayFormatClick(TObject*) { ShowDisplayFormatDialog(); }

// Gives the font list the same shared printer that ShowFontDialog uses.
void TppCrossTabFormatBar::GetPrinter(TObject*, IppDeviceResolution*& aPrinter) { aPrinter = ppGetSharedPrinter(); }

void TppCrossTabFormatBar::ShowFontDialog() {
  TppCrossTabSelection* selection = Selection();
  if (!selection || selection->Count() == 0) return;
  TppSelectionValue font;
  selection->GetProperty("Font", font);
  TppPrinterFontDialog dialog;
  // Without a font from the selection the dialog opens on its own default.
  if (font.Font) dialog.SetFont(font.Font);
  dialog.Printer = ppGetSharedPrinter();
  if (!dialog.Execute()) return;
  selection->SetProperty("Font", TppSelectionValue(dialog.Font()));
  EnableFont(true);
}

void TppCrossTabFormatBar::ShowColorDialog() {
  TppCrossTabSelection* selection = Selection();
  if (!selection || selection->Count() == 0) return;
  TppSelectionValue color;
  selection->GetProperty("Color", color);
  // Made without an owner, because it lives on the stack and must be destroyed only once, at the
  // end of this method.
  TColorDialog dialog(nullptr);
  if (!color.Value.IsEmpty()) dialog.SetColor(static_cast<TColor>(color.Value.AsInteger()));
  if (!dialog.Execute()) return;
  selection->SetProperty("Color", TppSelectionValue(Variant(static_cast<Integer>(dialog.Color()))));
  EnableFont(true);
}

void TppCrossTabFormatBar::ShowDisplayFormatDialog() {
  TppCrossTabSelection* selection = Selection();
  if (!selection || selection->Count() == 0) return;
  // The unique_ptr deletes the form on each way out, including a cancelled dialog and the failed
  // cast below.
  std::unique_ptr<TppForm> form(ppCreateReplaceableForm(TppCustomFormatDialog::StaticClass(), Application.Get()));
  // The form class can be replaced; a replacement not derived from TppCustomFormatDialog lacks the
  // calls used here, so the command does nothing.
  auto* dialog = dynamic_cast<TppCustomFormatDialog*>(form.get());
  if (!dialog) return;
  dialog->SetLanguageIndex(LanguageIndex());
  TppSelectionValue format;
  selection->GetProperty("DisplayFormat", format);
  dialog->SetDisplayFormat(format.Value.IsEmpty() ? String() : format.Value.AsString());
  TStringList formats;
  // The formats offered follow the data type of the first element only, though the chosen one is
  // set on the whole selection. Items(0) is not null here, as the count was tested above.
  ppGetDisplayFormats(selection->Items(0)->GetDataType(), formats);
  dialog->GetDisplayFormats()->Clear();
  dialog->SetDisplayFormats(&formats);
  if (dialog->ShowModal() != mrOk) return;
  selection->SetProperty("DisplayFormat", TppSelectionValue(Variant(dialog->GetDisplayFormat())));
}
