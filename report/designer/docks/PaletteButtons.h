// The toolbar buttons that drop down palettes. A button makes its palette on the first drop-down
// and frees it 5 seconds after the last close (a colour palette's torn-off window keeps it).
#pragma once

#include <memory>

#include "report/designer/docks/Palettes.h"
#include "report/designer/docks/ToolbarButton.h"

class TTimer;
class TPopupMenu;

// Base of the buttons with a palette. A subclass supplies CreatePalette and gets its state back
// through PaletteButtonClick or the palette's own events.
class TppCustomPaletteButton : public TppToolbarButton {
  KOVAR_CLASS(TppCustomPaletteButton, TppToolbarButton)

  explicit TppCustomPaletteButton(TComponent* AOwner);
  ~TppCustomPaletteButton() override;

  bool PaletteEnabled() const { return paletteEnabled_; }
  void SetPaletteEnabled(bool aEnabled);
  // Null before the first drop-down and again after the release, so callers have to check it.
  TppCustomPalette* Palette() const { return palette_; }
  TTimer* ReleaseTimer() const { return releaseTimer_.get(); }
  // Fires after a choice that the palette reports through OnSelect; the sender is this button, not
  // the palette.
  TNotifyEvent OnPaletteButtonClick;

  TppDropDownPanel* GetDropDownPanel() override;
  void CloseUp() override;
  // The release timer's tick.
  void ReleaseTimerTick(TObject* Sender);

  // Slot order of the virtual operations this class adds.
  virtual TppCustomPalette* CreatePalette() = 0;
  // Called by the release timer's tick. An override may decline and leave the palette in place.
  virtual void FreePalette();
  // An override stores the palette's new value first and then calls this one, which fires the
  // event.
  virtual void PaletteButtonClick(TObject* Sender);

 protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

 private:
  void PaletteSelected(TObject* Sender, TppToolbarButton* aButton);

  bool paletteEnabled_ = true;
  // Deleted by this button, though its Owner may destroy it earlier; Notification then sets this
  // to null.
  TppCustomPalette* palette_ = nullptr;
  // Made without an Owner, so this pointer alone decides how long the timer lives.
  std::unique_ptr<TTimer> releaseTimer_;
};

// Holds two colours, each with a clear flag: the one shown on the face and the one selected in the
// palette. They differ after SetColor or SetPaletteColor alone and become equal on a choice in the
// palette.
class TppColorButton : public TppCustomPaletteButton {
  KOVAR_CLASS(TppColorButton, TppCustomPaletteButton)

  explicit TppColorButton(TComponent* AOwner);
  ~TppColorButton() override;

  Integer Kind() const { return kind_; }
  void SetKind(Integer aKind);
  Integer Language() const { return language_; }
  void GetColor(TColor& aColor, bool& aClear) const { aColor = shownColor_, aClear = shownIsClear_; }
  void SetColor(TColor aColor, bool aClear);
  void GetPaletteColor(TColor& aColor, bool& aClear) const { aColor = paletteColor_, aClear = paletteIsClear_; }
  void SetPaletteColor(TColor aColor, bool aClear);
  // Null whenever there is no palette.
  TppColorPalette* ColorPalette() const { return dynamic_cast<TppColorPalette*>(Palette()); }

  TNotifyEvent OnColorChange;

  TppCustomPalette* CreatePalette() override;
  void FreePalette() override;
  // Slot order of the virtual operations this class adds.
  virtual void SetLanguage(Integer aLanguage);

 private:
  void PaletteChanged(TObject* Sender);
  void PaintColorBar();

  Integer kind_ = 0;
  Integer language_ = 0;
  TColor shownColor_ = clWindowText;
  bool shownIsClear_ = false;
  TColor paletteColor_ = clWindowText;
  bool paletteIsClear_ = false;
  TPopupMenu* emptyMenu_ = nullptr;
};

class TppLineStyleButton : public TppCustomPaletteButton {
  KOVAR_CLASS(TppLineStyleButton, TppCustomPaletteButton)

  explicit TppLineStyleButton(TComponent* AOwner);

  TPenStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TPenStyle aStyle);

  TppCustomPalette* CreatePalette() override;
  void PaletteButtonClick(TObject* Sender) override;

 private:
  TPenStyle lineStyle_ = psSolid;
};

class TppLineThicknessButton : public TppCustomPaletteButton {
  KOVAR_CLASS(TppLineThicknessButton, TppCustomPaletteButton)

  explicit TppLineThicknessButton(TComponent* AOwner);

  float LineThickness() const { return lineThickness_; }
  void SetLineThickness(float aThickness);
  TppLineStyleType LineStyle() const { return lineStyle_; }
  void SetLineStyle(TppLineStyleType aStyle);

  TppCustomPalette* CreatePalette() override;
  void PaletteButtonClick(TObject* Sender) override;

 private:
  // The defaults, 0.75 points and single, match row 3 of ppThicknessChoices, so a new palette
  // opens with that row pressed.
  float lineThickness_ = 0.75f;
  TppLineStyleType lineStyle_ = lsSingle;
};
