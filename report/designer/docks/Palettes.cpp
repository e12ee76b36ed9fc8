/*
 * The drop-down palettes for line style, line thickness and colour. Each builds its buttons in the
 * constructor, registers them with AddChoiceButton and then replaces their OnClick with its own
 * handler. That handler stores the choice and, for lines, ends in ButtonClick, which fires
 * OnSelect and hides the palette; the colour handlers call Changed and hide the palette
 * themselves. The colour palette can also be torn off into a window whose copied buttons call the
 * same handlers, so its button states are applied to two sets of buttons.
 */
#include "report/designer/docks/Palettes.h"

#include <cmath>

#include "platform/gui/Form.h"
#include "platform/gui/FontDialog.h"
#include "platform/gui/Screen.h"
#include "platform/gui/Shapes.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/designer/docks/ToolbarButton.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

// ---- the base ------------------------------------------------------------------------------

TppCustomPalette::TppCustomPalette(TComponent* AOwner) : TppDropDownPanel(AOwner) {}

// OnSelect fires before the palette hides, when the subclass's handler has already stored the new
// value for the listener to read.
void TppCustomPalette::ButtonClick(TObject* Sender) {
  if (auto* button = dynamic_cast<TppToolbarButton*>(Sender)) OnSelect.CallIfAssigned(this, button);
  SetVisible(false);
}

void TppCustomPalette::EnableButtons(bool aEnabled) {
  // The first button stands for all of them, since this loop switches them together. An empty
  // palette counts as enabled.
  const bool current = choiceButtons_.empty() || choiceButtons_.front()->Enabled();
  if (current == aEnabled) return;
  for (TppToolbarButton* button : choiceButtons_) button->SetEnabled(aEnabled);
}

// A hidden palette only stores the flag; VisibleChanged applies it when the palette is next shown.
void TppCustomPalette::SetPaletteEnabled(bool aEnabled) {
  paletteEnabled_ = aEnabled;
  if (Visible()) EnableButtons(aEnabled);
}

void TppCustomPalette::VisibleChanged() {
  if (Visible()) EnableButtons(paletteEnabled_);
}

void TppCustomPalette::CMVisibleChangedPalette(TMessage& Message) {
  // The inherited handling comes first, so VisibleChanged works on a palette that has already
  // processed the change.
  KOVAR_INHERITED_MESSAGE(Message);
  VisibleChanged();
}

// Sets the general ButtonClick handler, so a subclass has to assign its own OnClick after this
// call or lose it. The order of the calls is the order in ChoiceButtons, which the line palettes
// index by table row.
void TppCustomPalette::AddChoiceButton(TppToolbarButton* aButton) {
  aButton->OnClick = TNotifyEvent(this, &TppCustomPalette::ButtonClick);
  choiceButtons_.push_back(aButton);
}

// Makes a button but does not register it as a choice. The tag carries what the click handler
// needs: the table row for lines, the colour value for colour boxes. With no glyph name the button
// stays without a picture, as the top colour button does until DrawTopGlyph.
TppToolbarButton* TppCustomPalette::NewChoiceButton(const char* aGlyph, Integer aLeft, Integer aTop, Integer aWidth,
                                                    Integer aHeight, Integer aTag, const char* aMask) {
  auto* button = new TppToolbarButton(this);
  button->SetParent(this);
  button->SetBounds(aLeft, aTop, aWidth, aHeight);
  button->SetGroupIndex(1);
  // Lets the whole group be up, which is needed when the current value has no button, such as a
  // thickness of 2 points or a colour from the dialog.
  button->SetAllowAllUp(true);
  button->SetTag(aTag);
  if (aGlyph)
    if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap(aGlyph)) {
      if (aMask) button->SetNumGlyphs(2);
      button->SetGlyph(glyph.get());
      if (aMask)
        if (std::unique_ptr<TBitmap> mask = ppLoadBitmap(aMask)) button->SetGlyphMask(mask.get());
    }
  return button;
}

// ---- line styles -----------------------------------------------------------------------------

const std::array<std::pair<const char*, TPenStyle>, 5>& ppLineStyleChoices() {
  static const std::array<std::pair<const char*, TPenStyle>, 5> choices{{{"PPSTYLESOLID", psSolid},
                                                                          {"PPSTYLEDOT", psDot},
                                                                          {"PPSTYLEDASH", psDash},
                                                                          {"PPSTYLEDASHDOT", psDashDot},
                                                                          {"PPSTYLEDASHDOTDOT", psDashDotDot}}};
  return choices;
}

TppLineStylePalette::TppLineStylePalette(TComponent* AOwner) : TppCustomPalette(AOwner) {
  // Five rows of 14 from a top margin of 3 end at 73, which leaves 4 below.
  SetBounds(0, 0, 104, 77);
  const auto& choices = ppLineStyleChoices();
  for (size_t i = 0; i < choices.size(); ++i) {
    TppToolbarButton* button =
        NewChoiceButton(choices[i].first, 3, 3 + static_cast<Integer>(i) * 14, 98, 14, static_cast<Integer>(i));
    AddChoiceButton(button);
    // Must follow AddChoiceButton, which has just set OnClick to ButtonClick.
    button->OnClick = TNotifyEvent(this, &TppLineStylePalette::StyleClick);
  }
  ChoiceButtons().front()->SetDown(true);
}

// Stores the style before ButtonClick, so that OnSelect finds LineStyle up to date. The tag is the
// row in ppLineStyleChoices.
void TppLineStylePalette::StyleClick(TObject* Sender) {
  if (auto* button = dynamic_cast<TppToolbarButton*>(Sender))
    SetLineStyle(ppLineStyleChoices()[static_cast<size_t>(button->Tag())].second);
  ButtonClick(Sender);
}

// Presses only the matching button and leaves releasing the previous one to the button group.
void TppLineStylePalette::SetLineStyle(TPenStyle aStyle) {
  if (lineStyle_ == aStyle) return;
  lineStyle_ = aStyle;
  const auto& choices = ppLineStyleChoices();
  for (size_t i = 0; i < choices.size(); ++i)
    if (choices[i].second == aStyle) ChoiceButtons()[i]->SetDown(true);
  Invalidate();
}

// ---- line thicknesses ----------------------------------------------------------------------

const std::array<TppThicknessChoice, 13>& ppThicknessChoices() {
  // The row number is also the button's tag and its place in ChoiceButtons, so a row added here
  // needs a taller palette but no other index. The same thickness may occur once per style: 3
  // points is row 7 single and row 10 double.
  static const std::array<TppThicknessChoice, 13> choices{{{"PPLINE18", 0.125f, lsSingle},
                                                           {"PPLINE14", 0.25f, lsSingle},
                                                           {"PPLINE12", 0.5f, lsSingle},
                                                           {"PPLINE34", 0.75f, lsSingle},
                                                           {"PPLINE1", 1.0f, lsSingle},
                                                           {"PPLINE112", 1.5f, lsSingle},
                                                           {"PPLINE214", 2.25f, lsSingle},
                                                           {"PPLINE3", 3.0f, lsSingle},
                                                           {"PPLINE412", 4.5f, lsSingle},
                                                           {"PPLINE6", 6.0f, lsSingle},
                                                           {"PPDOUBLELINE3", 3.0f, lsDouble},
                                                           {"PPDOUBLELINE412", 4.5f, lsDouble},
                                                           {"PPDOUBLELINE6", 6.0f, lsDouble}}};
  return choices;
}

TppLineThicknessPalette::TppLineThicknessPalette(TComponent* AOwner) : TppCustomPalette(AOwner) {
  // Thirteen rows of 16 from a top margin of 3 end at 211, which leaves 4 below.
  SetBounds(0, 0, 134, 215);
  const auto& choices = ppThicknessChoices();
  for (size_t i = 0; i < choices.size(); ++i) {
    TppToolbarButton* button =
        NewChoiceButton(choices[i].Glyph, 3, 3 + static_cast<Integer>(i) * 16, 128, 16, static_cast<Integer>(i));
    AddChoiceButton(button);
    button->OnClick = TNotifyEvent(this, &TppLineThicknessPalette::ThicknessClick);
  }
  PressMatching();
}

// Both fields are set before PressMatching, so the buttons never show a mix of the old style and
// the new thickness. PressMatching also puts back whatever the click itself did to the pressed
// states.
void TppLineThicknessPalette::ThicknessClick(TObject* Sender) {
  if (auto* button = dynamic_cast<TppToolbarButton*>(Sender)) {
    const TppThicknessChoice& choice = ppThicknessChoices()[static_cast<size_t>(button->Tag())];
    lineThickness_ = choice.Points;
    lineStyle_ = choice.Style;
    PressMatching();
  }
  ButtonClick(Sender);
}

// Thickness and style are set separately, so going from 0.75 single to 3 double first presses row
// 7 (3 single) and, after SetLineStyle, row 10.
void TppLineThicknessPalette::SetLineThickness(float aThickness) {
  if (lineThickness_ == aThickness) return;
  lineThickness_ = aThickness;
  PressMatching();
}

void TppLineThicknessPalette::SetLineStyle(TppLineStyleType aStyle) {
  if (lineStyle_ == aStyle) return;
  lineStyle_ = aStyle;
  PressMatching();
}

// Each button is down exactly when both its thickness and its style are the palette's.
void TppLineThicknessPalette::PressMatching() {
  // The float comparison is exact. It works because the table's values, such as 0.125 and 2.25,
  // have exact binary forms; a value that is merely close presses no button.
  const auto& choices = ppThicknessChoices();
  for (size_t i = 0; i < choices.size(); ++i)
    ChoiceButtons()[i]->SetDown(choices[i].Points == lineThickness_ && choices[i].Style == lineStyle_);
  Invalidate();
}

// ---- colours ---------------------------------------------------------------------------------

namespace {

// String numbers for ppLoadStr.
struct TKindTexts {
  int Top, More, Window;
};

// By kind: the top button's caption, the more-colours caption and the torn-off caption.
constexpr TKindTexts kKindTexts[] = {{472, 473, 480}, {478, 479, 483}, {476, 477, 482}, {474, 475, 481}};

}  // namespace

const std::array<TColor, 16>& ppPaletteColors() {
  // Laid out eight to a row: index 11, clYellow, goes to column 3 of row 1, at left 3 + 3 * 18 =
  // 57.
  static const std::array<TColor, 16> colors{clBlack, clGray,   clMaroon, clOlive,  clGreen, clTeal,
                                             clNavy,  clPurple, clWhite,  clSilver, clRed,   clYellow,
                                             clLime,  clAqua,   clBlue,   clFuchsia};
  return colors;
}

TppColorPalette::TppColorPalette(TComponent* AOwner) : TppCustomPalette(AOwner), topGlyph_(std::make_unique<TBitmap>()) {
  colorDialog_ = new TColorDialog(this);
  // The layout follows the font of the form the palette belongs to.
  TFont* font = Font();
  if (TCustomForm* form = GetParentForm(this)) font = form->Font();
  else if (auto* owner = dynamic_cast<TCustomForm*>(Owner())) font = owner->Font();
  // The font's height in pixels, against a base of 11. An 8 point font at 96 pixels per inch gives
  // 11 and h = 23; at 120 it gives 13 and h = 27. Only the top and more-colours buttons grow with
  // it; the width and the colour boxes stay fixed.
  const Integer s = static_cast<Integer>(std::lround(font->Size() * Screen->PixelsPerInch() / 72.0));
  const double f = s == 11 ? 1.0 : s / 11.0;
  const Integer h = static_cast<Integer>(std::lround(23 * f));
  SetWidth(150);
  topButton_ = NewChoiceButton(nullptr, 3, 2, 144, h, 0);
  const auto& colors = ppPaletteColors();
  for (size_t i = 0; i < colors.size(); ++i) {
    const Integer column = static_cast<Integer>(i % 8), row = static_cast<Integer>(i / 8);
    // The colour itself is the tag, which ColorClick and ApplyStates cast back to TColor.
    TppToolbarButton* button = NewChoiceButton("PPPALETTECOLORBOX", 3 + column * 18, h + 6 + row * 18, 18, 18,
                                               static_cast<Integer>(colors[i]), "PPPALETTECOLORBOXMASK");
    TCanvas* canvas = button->Glyph()->Canvas();
    canvas->Brush()->SetColor(colors[i]);
    // Fills the inside of the box picture and leaves its outermost pixels as the frame.
    canvas->FillRect(TRect{1, 1, 11, 11});
    colorButtons_.push_back(button);
  }
  bevel_ = new TBevel(this);
  bevel_->SetParent(this);
  bevel_->SetShape(bsTopLine);
  // With h = 23 the colour rows start at 29 and 47 and end at 65, the bevel is at 68, the
  // more-colours button runs from 72 to 95 and the client height is 98.
  bevel_->SetBounds(3, h + 45, Width() - 6, 2);
  // Made without NewChoiceButton, so it gets no group index: it opens a dialog and does not stand
  // for a selected colour.
  moreButton_ = new TppToolbarButton(this);
  moreButton_->SetParent(this);
  moreButton_->SetBounds(3, h + 49, 142, h);
  SetClientHeight(moreButton_->Top() + moreButton_->Height() + 3);
  // Registered as top, colours, more, so the top button is the one EnableButtons looks at. The
  // more-colours button is registered as well, so that it is enabled and disabled with the rest.
  AddChoiceButton(topButton_);
  topButton_->OnClick = TNotifyEvent(this, &TppColorPalette::TopClick);
  for (TppToolbarButton* button : colorButtons_) {
    AddChoiceButton(button);
    button->OnClick = TNotifyEvent(this, &TppColorPalette::ColorClick);
  }
  AddChoiceButton(moreButton_);
  moreButton_->OnClick = TNotifyEvent(this, &TppColorPalette::MoreClick);
  // Needs both the top and the more-colours button, since it sets their caption and picture.
  LanguageChanged(language_);
  topButton_->SetDown(true);
  SetTearOff(true);
}

TppColorPalette::~TppColorPalette() = default;

// Empty for a kind outside 0 to 3.
String TppColorPalette::ToolWindowCaption() const {
  return kind_ >= 0 && kind_ <= 3 ? ppLoadStr(kKindTexts[kind_].Window) : String();
}

// Starts the selection afresh, so a colour has to be set after the kind. Kind 0 starts with
// clWindowText and not clear; the other kinds start clear.
void TppColorPalette::SetKind(Integer aKind) {
  kind_ = aKind;
  isClear_ = aKind != 0;
  selectedColor_ = clWindowText;
  LanguageChanged(language_);
  Changed();
}

// Does not call Changed, so a colour set from code is not reported as a user's choice.
void TppColorPalette::SetSelectedColor(TColor aColor) {
  if (selectedColor_ == aColor) return;
  selectedColor_ = aColor;
  RefreshStates();
}

void TppColorPalette::SetIsClear(bool aClear) {
  if (isClear_ == aClear) return;
  isClear_ = aClear;
  RefreshStates();
}

// The top picture is redrawn first because its colour sample depends on the enabled state and
// RefreshStates hands the picture to the torn-off copy.
void TppColorPalette::SetPaletteEnabled(bool aEnabled) {
  TppCustomPalette::SetPaletteEnabled(aEnabled);
  DrawTopGlyph();
  RefreshStates();
}

// Also run when the kind changes, as the captions depend on it. The captions and the picture have
// to be ready before RefreshStates, which passes them to the torn-off copy.
void TppColorPalette::LanguageChanged(Integer aLanguage) {
  language_ = aLanguage;
  if (kind_ >= 0 && kind_ <= 3) {
    topCaption_ = ppLoadStr(kKindTexts[kind_].Top);
    moreCaption_ = ppLoadStr(kKindTexts[kind_].More);
  } else {
    topCaption_.clear();
    moreCaption_ = "More Colors...";
  }
  moreButton_->SetCaption(moreCaption_);
  TearOffHint = ppLoadStr(207);
  DrawTopGlyph();
  RefreshStates();
}

// White on white (its transparent colour), a gray frame inset by 2, the font kind's colour
// sample, and the caption centred.
void TppColorPalette::DrawTopGlyph() {
  // Two pixels smaller than the button each way: a button of 144 by 23 gets a picture of 142 by
  // 21.
  const Integer width = topButton_->Width() - 2, height = topButton_->Height() - 2;
  topGlyph_->SetSize(width, height);
  TCanvas* canvas = topGlyph_->Canvas();
  canvas->Brush()->SetColor(clWhite);
  canvas->FillRect(TRect{0, 0, width, height});
  canvas->Pen()->SetColor(clGray);
  canvas->Brush()->SetStyle(bsClear);
  canvas->Rectangle(2, 2, width - 2, height - 1);
  if (kind_ == 0) {
    // The right edge comes from the height to keep the sample nearly square: with a height of 21
    // it runs from 5 to 17 across and from 4 to 17 down.
    canvas->Rectangle(5, 4, height - 4, height - 4);
    canvas->Brush()->SetStyle(bsSolid);
    // White is the transparent colour, so a disabled palette shows the sample's frame with nothing
    // in it.
    canvas->Brush()->SetColor(PaletteEnabled() ? clWindowText : clWhite);
    canvas->FillRect(TRect{6, 5, height - 5, height - 5});
  }
  // A clear brush keeps the text from painting a box over the frame beneath it.
  canvas->Brush()->SetStyle(bsClear);
  canvas->Font()->SetName("MS Sans Serif");
  canvas->Font()->SetSize(8);
  canvas->Font()->SetColor(clBlack);
  const Integer textWidth = canvas->TextWidth(topCaption_), textHeight = canvas->TextHeight(topCaption_);
  canvas->TextOut((width - textWidth) / 2, (height - textHeight) / 2, topCaption_);
  topGlyph_->SetTransparentColor(clWhite);
  topButton_->SetGlyph(topGlyph_.get());
}

// For kind 0 the top button means the default text colour, clWindowText; for the other kinds it
// means clear, with clWindow as the colour that goes with it.
void TppColorPalette::TopClick(TObject* Sender) {
  (void)Sender;
  isClear_ = kind_ != 0;
  selectedColor_ = kind_ == 0 ? clWindowText : clWindow;
  if (Visible()) {
    RefreshStates();
    SetVisible(false);
  }
  Changed();
}

// Serves the palette's own colour boxes and those of the torn-off copy. By the time RefreshStates
// runs the palette is hidden, so it updates the copy; the palette's own buttons catch up in
// VisibleChanged.
void TppColorPalette::ColorClick(TObject* Sender) {
  isClear_ = false;
  if (auto* button = dynamic_cast<TppToolbarButton*>(Sender)) selectedColor_ = static_cast<TColor>(button->Tag());
  Changed();
  if (Visible()) SetVisible(false);
  RefreshStates();
}

void TppColorPalette::MoreClick(TObject* Sender) {
  (void)Sender;
  colorDialog_->SetColor(selectedColor_);
  // The dialog's loop runs timers, the owner's release timer among them.
  busy_ = true;
  bool chosen = false;
  try {
    chosen = colorDialog_->Execute();
  } catch (...) {
    busy_ = false;
    throw;
  }
  busy_ = false;
  if (chosen) {
    isClear_ = false;
    // Turns a system colour into its plain RGB value, so the choice no longer follows the system's
    // colour scheme.
    selectedColor_ = ColorToRGB(colorDialog_->Color());
  }
  if (Visible()) SetVisible(false);
  Changed();
  RefreshStates();
}

// States are not applied to the palette's own buttons while it is hidden, so they are brought up
// to date each time it shows.
void TppColorPalette::VisibleChanged() {
  TppCustomPalette::VisibleChanged();
  if (Visible()) ApplyStates(topButton_, moreButton_, colorButtons_);
}

// The palette's own buttons while it shows; the torn-off copy's while that shows.
void TppColorPalette::RefreshStates() {
  if (Visible()) ApplyStates(topButton_, moreButton_, colorButtons_);
  if (ToolWindow() && ToolWindow()->Visible() && copyTop_) ApplyStates(copyTop_, copyMore_, copyColors_);
}

// Sets one group of buttons, the palette's own or the torn-off copy's. In kind 0 the top button is
// down when the colour is clWindowText; in the others it follows the clear flag. For kind 2, not
// clear and clRed, the top is up and the red box down; a colour outside the table leaves them all
// up.
void TppColorPalette::ApplyStates(TppToolbarButton* aTop, TppToolbarButton* aMore,
                                  const std::vector<TppToolbarButton*>& aColors) {
  const bool topDown = kind_ == 0 ? selectedColor_ == clWindowText : isClear_;
  aTop->SetDown(topDown);
  for (TppToolbarButton* button : aColors) button->SetDown(!topDown && static_cast<TColor>(button->Tag()) == selectedColor_);
  for (TppToolbarButton* button : aColors) button->SetEnabled(PaletteEnabled());
  aTop->SetEnabled(PaletteEnabled());
  if (aMore) aMore->SetEnabled(PaletteEnabled());
  // Only the copy needs this; the palette's own buttons get caption and picture in LanguageChanged
  // and DrawTopGlyph.
  if (aTop != topButton_) {
    if (aMore) aMore->SetCaption(moreCaption_);
    aTop->SetGlyph(topGlyph_.get());
  }
}

// The copy's first control is its top button, its second the more-colours button, every
// further toolbar button a colour button; they take the palette's handlers.
void TppColorPalette::CreateToolWindow() {
  // The clones come in the panel's order: top, the colours, the bevel, more.
  TppCustomPalette::CreateToolWindow();
  // Cleared before the early returns, so RefreshStates never reaches buttons of an earlier window.
  copyTop_ = copyMore_ = nullptr;
  copyColors_.clear();
  TppToolWindow97* window = ToolWindow();
  if (!window) return;
  window->SetCaption(ToolWindowCaption());
  std::vector<TppToolbarButton*> buttons;
  for (int i = 0; i < window->ControlCount(); ++i)
    if (auto* button = dynamic_cast<TppToolbarButton*>(window->Controls(i))) buttons.push_back(button);
  // A top and a more-colours button are the least that can be told apart by position.
  if (buttons.size() < 2) return;
  copyTop_ = buttons.front();
  copyMore_ = buttons.back();
  // Everything between the first and the last button. The bevel is no toolbar button and was left
  // out above, so 18 buttons give 16 colour boxes.
  copyColors_.assign(buttons.begin() + 1, buttons.end() - 1);
  copyTop_->OnClick = TNotifyEvent(this, &TppColorPalette::TopClick);
  copyMore_->OnClick = TNotifyEvent(this, &TppColorPalette::MoreClick);
  for (TppToolbarButton* button : copyColors_) button->OnClick = TNotifyEvent(this, &TppColorPalette::ColorClick);
  // Gives the copy its captions and picture if the window already shows; otherwise DoTearOff does
  // so.
  LanguageChanged(language_);
}

void TppColorPalette::DoTearOff() {
  TppCustomPalette::DoTearOff();
  // RefreshStates skips a window that is not visible, so it has to run after the inherited
  // tear-off.
  RefreshStates();
}
