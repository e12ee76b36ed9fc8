/*
 * Builds a toolbar for font, size, style, alignment and colours, and translates between its
 * controls and font or alignment values. The controls are made after construction, and until then
 * the texts may be set without them. The setters put a state into the controls and the getters
 * read it back; the font handed out is one object that is refilled on each call. A derived toolbar
 * adds two buttons for the stacking order.
 */
#include "report/designer/docks/FormatToolbar.h"

#include "platform/gui/ComboBox.h"
#include "platform/runtime/Strings.h"
#include "platform/runtime/SysUtils.h"
#include "report/designer/docks/FontButton.h"
#include "report/designer/docks/FontComboBox.h"
#include "report/designer/docks/PaletteButtons.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

namespace format_toolbar {

constexpr const char* kFontSizes[] = {"8", "9", "10", "11", "12", "14", "16", "18",
                                      "20", "22", "24", "26", "28", "36", "48", "72"};

}  // namespace format_toolbar

using format_toolbar::kFontSizes;

void TppFontSizeBox::CMWantSpecialKey(TMessage& Message) {
  KOVAR_INHERITED_MESSAGE(Message);
  // Claims the Enter key for the box, which would otherwise go to the form as a dialog key.
  if (Message.CharCode() == VK_RETURN) Message.Result = 1;
}

TppCustomFormatToolbar::TppCustomFormatToolbar(TComponent* AOwner)
    : TppToolbar(AOwner), font_(std::make_unique<TFont>()) {}

TppCustomFormatToolbar::~TppCustomFormatToolbar() = default;

void TppCustomFormatToolbar::AfterConstruction() {
  BeginUpdate();
  // Called here and not in the constructor, where a derived class's CreateControls could not be
  // reached yet. The update bracket groups the many insertions.
  CreateControls();
  EndUpdate();
}

TppToolbarButton* TppCustomFormatToolbar::AddButton(const char* aGlyph, Integer aGroupIndex, bool aAllowAllUp) {
  // Owned by the toolbar's owner, with the toolbar only as parent. The parent is set last, so the
  // button arrives with its glyph and group in place; a missing glyph leaves it blank.
  auto* button = new TppToolbarButton(Owner());
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap(aGlyph)) button->SetGlyph(glyph.get());
  button->SetGroupIndex(aGroupIndex);
  button->SetAllowAllUp(aAllowAllUp);
  button->SetParent(this);
  return button;
}

TppToolbarSep97* TppCustomFormatToolbar::AddSeparator() {
  auto* separator = new TppToolbarSep97(Owner());
  separator->SetParent(this);
  return separator;
}

void TppCustomFormatToolbar::CreateControls() {
  fontComboBox_ = new TppFontComboBox(Owner());
  fontComboBox_->SetWidth(148);
  fontComboBox_->SetParent(this);
  // Choosing a name also refreshes the combo, so its font list is already filled here.
  fontComboBox_->SetFontName("Arial");

  fontSizeComboBox_ = new TppFontSizeBox(Owner());
  fontSizeComboBox_->SetWidth(51);
  // This style leaves the text editable, so a size outside the list, such as 13, can be typed.
  fontSizeComboBox_->SetStyle(csDropDown);
  fontSizeComboBox_->SetParent(this);
  for (const char* size : kFontSizes) fontSizeComboBox_->Items()->Add(size);
  fontSizeComboBox_->SetText("10");

  fontNameButton_ = new TppFontButton(Owner());
  fontNameButton_->SetKind(0);
  fontNameButton_->SetParent(this);
  fontSizeButton_ = new TppFontButton(Owner());
  fontSizeButton_->SetKind(1);
  fontSizeButton_->SetParent(this);
  AddOrientationPair(fontComboBox_, fontNameButton_);
  AddOrientationPair(fontSizeComboBox_, fontSizeButton_);

  AddSeparator();
  // Each style has a group of its own that may be all up, so the three switch on and off
  // independently.
  boldButton_ = AddButton("PPBOLD", 1, true);
  italicButton_ = AddButton("PPITALIC", 2, true);
  underlineButton_ = AddButton("PPUNDERLINE", 3, true);

  AddSeparator();
  // The four alignments share group 4, so pressing one releases the others.
  alignLeftButton_ = AddButton("PPALIGNLEFT", 4);
  centerButton_ = AddButton("PPALIGNCENTER", 4);
  alignRightButton_ = AddButton("PPALIGNRIGHT", 4);
  justifyButton_ = AddButton("PPFULLJUSTIFY", 4);
  justifyButton_->SetEnabled(false);

  AddSeparator();
  textColorButton_ = new TppColorButton(Owner());
  textColorButton_->SetKind(0);
  textColorButton_->SetPaletteEnabled(false);
  textColorButton_->SetParent(this);
  highlightColorButton_ = new TppColorButton(Owner());
  highlightColorButton_->SetKind(3);
  highlightColorButton_->SetPaletteEnabled(false);
  highlightColorButton_->SetParent(this);

  // Caption and hints are set once the controls exist.
  LanguageChanged();
}

void TppCustomFormatToolbar::SetLanguageIndex(Integer aLanguageIndex) {
  TppToolbar::SetLanguageIndex(aLanguageIndex);
  LanguageChanged();
}

void TppCustomFormatToolbar::LanguageChanged() {
  SetCaption(ppLoadStr(200));
  struct THint {
    TControl* Control;
    int Message;
  };
  // A combo box and the button paired with it share one message, so both show the same hint.
  const THint hints[] = {{fontComboBox_, 168},  {fontNameButton_, 168},   {fontSizeComboBox_, 169},
                         {fontSizeButton_, 169}, {boldButton_, 160},       {italicButton_, 171},
                         {underlineButton_, 179}, {alignLeftButton_, 173}, {centerButton_, 229},
                         {alignRightButton_, 176}, {justifyButton_, 1125}};
  // A control may still be null when the language is set before the controls are made.
  for (const THint& hint : hints)
    if (hint.Control) hint.Control->SetHint(ppLoadStr(hint.Message));
  for (TppColorButton* button : {textColorButton_, highlightColorButton_})
    if (button) button->SetLanguage(LanguageIndex());
}

bool TppCustomFormatToolbar::TryFontSize(const String& aText, Integer& aSize) {
  Integer size = 0;
  // Blanks around the number are accepted and both limits are allowed. On failure aSize keeps its
  // value, so a caller can hold its old size.
  if (!TryStrToInt(Trim(aText), size) || size < SmallestFontSize || size > LargestFontSize) return false;
  aSize = size;
  return true;
}

String TppCustomFormatToolbar::FontSizeRefusal() {
  return ppLoadStr(377) + ": a font size is a whole number from " + IntToStr(SmallestFontSize) + " to " +
         IntToStr(LargestFontSize) + ".";
}

// Returns the toolbar's own font, which the next call overwrites; a caller that needs to keep it
// must copy it.
TFont* TppCustomFormatToolbar::GetFont() {
  // Converted first: a bad size leaves the result font as it was.
  const Integer size = StrToInt(fontSizeComboBox_->Text());
  font_->SetName(fontComboBox_->Text());
  font_->SetSize(size);
  TFontStyles style;
  if (boldButton_->Down()) style.Include(fsBold);
  if (italicButton_->Down()) style.Include(fsItalic);
  if (underlineButton_->Down()) style.Include(fsUnderline);
  font_->SetStyle(style);
  TColor color;
  bool clear;
  // Only the colour is used; the clear flag has no counterpart in a font.
  textColorButton_->GetColor(color, clear);
  font_->SetColor(color);
  return font_.get();
}

void TppCustomFormatToolbar::SetFont(TFont* aFont) {
  fontComboBox_->SetFontName(aFont->Name());
  fontSizeComboBox_->SetText(IntToStr(aFont->Size()));
  boldButton_->SetDown(aFont->Style().Contains(fsBold));
  italicButton_->SetDown(aFont->Style().Contains(fsItalic));
  underlineButton_->SetDown(aFont->Style().Contains(fsUnderline));
  // Passed as not clear, since a font always has a colour.
  textColorButton_->SetPaletteColor(aFont->Color(), false);
}

TAlignment TppCustomFormatToolbar::GetAlignment() const {
  if (alignRightButton_->Down()) return taRightJustify;
  if (centerButton_->Down()) return taCenter;
  // Also the answer when the justify button is down, or none is: TAlignment has no value for full
  // justification.
  return taLeftJustify;
}

void TppCustomFormatToolbar::SetAlignment(TAlignment aAlignment) {
  switch (aAlignment) {
    // Pressing one button is enough, because its group releases the one that was down.
    case taLeftJustify: alignLeftButton_->SetDown(true); break;
    case taRightJustify: alignRightButton_->SetDown(true); break;
    case taCenter: centerButton_->SetDown(true); break;
  }
}

void TppCustomFormatToolbar::SetTextAlignment(TppTextAlignment aAlignment) {
  switch (aAlignment) {
    case taLeftJustified: alignLeftButton_->SetDown(true); break;
    case taRightJustified: alignRightButton_->SetDown(true); break;
    case taCentered: centerButton_->SetDown(true); break;
    // Only this setter can press the justify button, which CreateControls disables for clicks.
    case taFullJustified: justifyButton_->SetDown(true); break;
  }
}

void TppCustomFormatToolbar::SetHighlightColor(TColor aColor, bool aClear) {
  highlightColorButton_->SetPaletteColor(aColor, aClear);
}

void TppFormatToolbar::CreateControls() {
  // The inherited controls come first, so the separator and the two buttons are added after them.
  TppCustomFormatToolbar::CreateControls();
  AddSeparator();
  bringToFrontButton_ = AddButton("PPBRINGTOFRONT");
  sendToBackButton_ = AddButton("PPSENDTOBACK");
  LanguageChanged();
}

void TppFormatToolbar::LanguageChanged() {
  TppCustomFormatToolbar::LanguageChanged();
  // Until both buttons exist only the inherited texts are set; CreateControls calls this again
  // once it has made them.
  if (!bringToFrontButton_ || !sendToBackButton_) return;
  bringToFrontButton_->SetHint(ppLoadStr(161));
  sendToBackButton_->SetHint(ppLoadStr(177));
}
