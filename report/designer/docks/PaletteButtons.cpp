/*
 * Toolbar buttons that build their palette on demand, take the user's choice from it and free it
 * once it has been closed for a while. GetDropDownPanel stops the release timer and makes the
 * palette through the subclass's CreatePalette. A choice comes back through the palette's
 * OnSelect, or OnChange for colours, and the button copies the value before it tells its own
 * listeners. CloseUp starts the timer whose tick frees the palette, so the settings that must
 * outlast a palette are kept in the button and handed to the next one.
 */
#include "report/designer/docks/PaletteButtons.h"

#include "platform/gui/Form.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Timer.h"
#include "report/designer/docks/Toolbar97.h"
#include "report/foundation/ResourceManager.h"
#include "report/foundation/WindowUtils.h"

// ---- the base ------------------------------------------------------------------------------

TppCustomPaletteButton::TppCustomPaletteButton(TComponent* AOwner)
    : TppToolbarButton(AOwner), releaseTimer_(std::make_unique<TTimer>(nullptr)) {
  // The timer is made stopped; CloseUp sets it going, and the interval is in milliseconds.
  releaseTimer_->SetEnabled(false);
  releaseTimer_->SetInterval(5000);
  releaseTimer_->SetOnTimer(TNotifyEvent(this, &TppCustomPaletteButton::ReleaseTimerTick));
}

// The palettes made here have the button's Owner as theirs, so they would outlive the button
// unless deleted. Both pointers are cleared before the delete, so nothing that runs during it
// finds the palette through this button. A colour palette goes too, even while its torn-off window
// shows.
TppCustomPaletteButton::~TppCustomPaletteButton() {
  releaseTimer_->SetEnabled(false);
  TppCustomPalette* palette = palette_;
  palette_ = nullptr;
  SetDropDownPanel(nullptr);
  delete palette;
}

TppDropDownPanel* TppCustomPaletteButton::GetDropDownPanel() {
  releaseTimer_->SetEnabled(false);
  // At design time no palette is made, so the result can be null there.
  if (IsDesigning() || palette_) return palette_;
  palette_ = CreatePalette();
  // The palette's Owner may destroy it before the button goes; this registration brings that news
  // to Notification.
  palette_->FreeNotification(this);
  palette_->SetVisible(false);
  if (auto* form = dynamic_cast<TCustomForm*>(Owner())) palette_->SetParent(form);
  // SetPaletteEnabled may have run while there was no palette, so the stored flag is handed over
  // now.
  palette_->SetPaletteEnabled(paletteEnabled_);
  palette_->OnSelect = TppPaletteSelectEvent(this, &TppCustomPaletteButton::PaletteSelected);
  SetDropDownPanel(palette_);
  return palette_;
}

// Bound to the palette's OnSelect. Going through the virtual PaletteButtonClick lets a subclass
// fetch the new value before OnPaletteButtonClick fires.
void TppCustomPaletteButton::PaletteSelected(TObject* Sender, TppToolbarButton* aButton) {
  (void)aButton;
  PaletteButtonClick(Sender);
}

void TppCustomPaletteButton::CloseUp() {
  TppToolbarButton::CloseUp();
  // Opening again within the 5 seconds stops the timer in GetDropDownPanel, and the same palette
  // is used again.
  releaseTimer_->SetEnabled(true);
}

// The palette lives from its first drop-down to 5 seconds after its last close.
void TppCustomPaletteButton::ReleaseTimerTick(TObject* Sender) {
  (void)Sender;
  // A palette running its colour dialog is on the stack: the timer tries again later.
  if (Dropped() || (palette_ && palette_->Busy())) return;
  // Stopped first, so one close leads to one release; if FreePalette declines, the next attempt
  // follows the next CloseUp.
  releaseTimer_->SetEnabled(false);
  FreePalette();
}

void TppCustomPaletteButton::FreePalette() {
  TppCustomPalette* palette = palette_;
  palette_ = nullptr;
  SetDropDownPanel(nullptr);
  delete palette;
}

void TppCustomPaletteButton::PaletteButtonClick(TObject* Sender) {
  (void)Sender;
  OnPaletteButtonClick.CallIfAssigned(this);
}

void TppCustomPaletteButton::SetPaletteEnabled(bool aEnabled) {
  if (paletteEnabled_ == aEnabled) return;
  paletteEnabled_ = aEnabled;
  if (palette_) palette_->SetPaletteEnabled(aEnabled);
}

void TppCustomPaletteButton::Notification(TComponent* AComponent, TOperation Operation) {
  TppToolbarButton::Notification(AComponent, Operation);
  // Forgetting a palette that was destroyed elsewhere keeps FreePalette and the destructor from
  // deleting it a second time.
  if (Operation == opRemove && AComponent == palette_) palette_ = nullptr;
}

// ---- colours ---------------------------------------------------------------------------------

namespace {

struct TColorKind {
  const char* Glyph;
  const char* Mask;
  int Hint;
};

constexpr TColorKind kColorKinds[] = {{"PPFONTCOLOR", "PPFONTCOLORMASK", 480},
                                      {"PPLINECOLOR", "PPLINECOLORMASK", 483},
                                      {"PPFILLCOLOR", "PPFILLCOLORMASK", 482},
                                      {"PPHIGHLIGHTCOLOR", "PPHIGHLIGHTCOLORMASK", 481}};

}  // namespace

TppColorButton::TppColorButton(TComponent* AOwner) : TppCustomPaletteButton(AOwner) {
  emptyMenu_ = new TPopupMenu(this);
  SetDropdownCombo(true);
  SetDropdownArrow(true);
  SetDropdownMenu(emptyMenu_);
  SetKind(0);
}

TppColorButton::~TppColorButton() = default;

TppCustomPalette* TppColorButton::CreatePalette() {
  auto* palette = new TppColorPalette(Owner());
  // SetKind must come first: it resets the palette's colour and clear flag, which the next two
  // calls then set from the button. OnChange is attached after them, so this setting up is not
  // taken for a user's choice.
  palette->SetKind(kind_);
  palette->SetSelectedColor(paletteColor_);
  palette->SetIsClear(paletteIsClear_);
  palette->OnChange = TNotifyEvent(this, &TppColorButton::PaletteChanged);
  palette->LanguageChanged(language_);
  return palette;
}

// A palette whose torn-off window shows stays.
void TppColorButton::FreePalette() {
  TppColorPalette* palette = ColorPalette();
  if (palette && palette->ToolWindow() && palette->ToolWindow()->Visible()) return;
  TppCustomPaletteButton::FreePalette();
}

// A kind outside 0 to 3 is stored but keeps the previous pictures and hint, as does a bitmap that
// cannot be loaded for its picture. The bar is painted last because a new glyph does not yet carry
// the shown colour.
void TppColorButton::SetKind(Integer aKind) {
  kind_ = aKind;
  if (aKind >= 0 && aKind <= 3) {
    if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap(kColorKinds[aKind].Glyph)) SetGlyph(glyph.get());
    if (std::unique_ptr<TBitmap> mask = ppLoadBitmap(kColorKinds[aKind].Mask)) SetGlyphMask(mask.get());
  }
  if (TppColorPalette* palette = ColorPalette()) palette->SetKind(aKind);
  SetLanguage(language_);
  PaintColorBar();
}

void TppColorButton::SetLanguage(Integer aLanguage) {
  language_ = aLanguage;
  if (kind_ >= 0 && kind_ <= 3) SetHint(ppLoadStr(kColorKinds[kind_].Hint));
  if (TppColorPalette* palette = ColorPalette()) palette->LanguageChanged(aLanguage);
}

// A choice in the palette sets both colour pairs, the palette's and the face's, before
// OnColorChange fires, so a listener calling GetColor gets the new colour.
void TppColorButton::PaletteChanged(TObject* Sender) {
  (void)Sender;
  TppColorPalette* palette = ColorPalette();
  if (!palette) return;
  paletteColor_ = shownColor_ = palette->SelectedColor();
  paletteIsClear_ = shownIsClear_ = palette->IsClear();
  PaintColorBar();
  OnColorChange.CallIfAssigned(this);
}

// Changes only the face; the palette's selection stays, and OnColorChange does not fire.
void TppColorButton::SetColor(TColor aColor, bool aClear) {
  shownColor_ = aColor;
  shownIsClear_ = aClear;
  PaintColorBar();
}

// Changes only what the palette marks as selected, now or when it is next made; the bar on the
// face stays as it is.
void TppColorButton::SetPaletteColor(TColor aColor, bool aClear) {
  paletteColor_ = aColor;
  paletteIsClear_ = aClear;
  if (TppColorPalette* palette = ColorPalette()) {
    if (palette->SelectedColor() != aColor) palette->SetSelectedColor(aColor);
    if (palette->IsClear() != aClear) palette->SetIsClear(aClear);
  }
}

// The glyph's bar (0, 12)-(16, 16) shows the colour the face applies.
void TppColorButton::PaintColorBar() {
  TBitmap* glyph = Glyph();
  if (glyph->Empty()) return;
  TCanvas* canvas = glyph->Canvas();
  canvas->Brush()->SetStyle(bsSolid);
  // Clear has no colour of its own, so the bar takes the button face's colour and blends in.
  canvas->Brush()->SetColor(shownIsClear_ ? clBtnFace : shownColor_);
  canvas->FillRect(TRect{0, 12, 16, 16});
  Invalidate();
}

// ---- line style and thickness ------------------------------------------------------------------

TppLineStyleButton::TppLineStyleButton(TComponent* AOwner) : TppCustomPaletteButton(AOwner) {
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("PPLINESTYLE")) SetGlyph(glyph.get());
}

TppCustomPalette* TppLineStyleButton::CreatePalette() {
  auto* palette = new TppLineStylePalette(Owner());
  palette->SetLineStyle(lineStyle_);
  return palette;
}

// The style is read from the palette before the inherited call, so listeners of
// OnPaletteButtonClick already find it in LineStyle.
void TppLineStyleButton::PaletteButtonClick(TObject* Sender) {
  if (auto* palette = dynamic_cast<TppLineStylePalette*>(Palette())) lineStyle_ = palette->LineStyle();
  TppCustomPaletteButton::PaletteButtonClick(Sender);
}

void TppLineStyleButton::SetLineStyle(TPenStyle aStyle) {
  lineStyle_ = aStyle;
  if (auto* palette = dynamic_cast<TppLineStylePalette*>(Palette())) palette->SetLineStyle(aStyle);
}

TppLineThicknessButton::TppLineThicknessButton(TComponent* AOwner) : TppCustomPaletteButton(AOwner) {
  if (std::unique_ptr<TBitmap> glyph = ppLoadBitmap("PPLINETHICKNESS")) SetGlyph(glyph.get());
}

TppCustomPalette* TppLineThicknessButton::CreatePalette() {
  auto* palette = new TppLineThicknessPalette(Owner());
  palette->SetLineStyle(lineStyle_);
  palette->SetLineThickness(lineThickness_);
  return palette;
}

// One click can change thickness and style together (a double line of 3 points, say), so both are
// read back before the event fires.
void TppLineThicknessButton::PaletteButtonClick(TObject* Sender) {
  if (auto* palette = dynamic_cast<TppLineThicknessPalette*>(Palette())) {
    lineThickness_ = palette->LineThickness();
    lineStyle_ = palette->LineStyle();
  }
  TppCustomPaletteButton::PaletteButtonClick(Sender);
}

// The value is kept even without a palette; CreatePalette passes it on at the next drop-down.
void TppLineThicknessButton::SetLineThickness(float aThickness) {
  if (lineThickness_ == aThickness) return;
  lineThickness_ = aThickness;
  if (auto* palette = dynamic_cast<TppLineThicknessPalette*>(Palette())) palette->SetLineThickness(aThickness);
}

void TppLineThicknessButton::SetLineStyle(TppLineStyleType aStyle) {
  if (lineStyle_ == aStyle) return;
  lineStyle_ = aStyle;
  if (auto* palette = dynamic_cast<TppLineThicknessPalette*>(Palette())) palette->SetLineStyle(aStyle);
}
