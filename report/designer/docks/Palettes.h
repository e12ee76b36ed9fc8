// The palettes the designer's toolbar buttons drop down: line styles, line thicknesses and
// colours. Each is a drop-down panel of choice buttons; a choice fires OnSelect and hides it.
// Only the colour palette can be torn off.
//
// Palettes (`Palettes.h`) are drop-down panels of `TppToolbarButton`s in radio group 1. A palette
// button (`PaletteButtons.h`) makes its palette on the first drop-down and frees it 5 seconds after
// the last close (`ReleaseTimerTick`; a colour palette whose torn-off window shows stays). The
// colour palette lays itself out from its form's font: s = the size in pixels, h = 23 × s / 11
// rounded (23 for 8 points at 96 dpi), and its tear-off strip moves everything 10 lower. The colour
// button is a combo button with an empty menu: its face clicks (applies the shown colour), its
// arrow opens the palette, which shows the palette pair. The font combo (`FontComboBox.h`) keeps
// its font list until the printer's name changes; without a printer it lists the screen's fonts
// once. The pictures (`PaletteGlyphs.h`) are drawn in code and registered by the library's
// start-up. `TppDock` (`Dock.h`) puts a 2-pixel splitter beside a left or right dock that holds a
// tool window once the dock is loaded (a dock made in code calls `Loaded` itself); its tool windows
// follow the splitter by the change of the client width, toolbars keep theirs.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "platform/gui/GraphicsObjects.h"
#include "report/designer/docks/DropDownPanel.h"
#include "report/foundation/ReportTypes.h"

class TBevel;
class TColorDialog;
class TppToolbarButton;

using TppPaletteSelectEvent = TMethodRef<void(TObject* Sender, TppToolbarButton* aButton)>;

class TppCustomPalette : public TppDropDownPanel {
  KOVAR_CLASS(TppCustomPalette, TppDropDownPanel)

  explicit TppCustomPalette(TComponent* AOwner);

  bool PaletteEnabled() const { return paletteEnabled_; }
  const std::vector<TppToolbarButton*>& ChoiceButtons() const { return choiceButtons_; }
  // True while a dialog of the palette's own runs: the palette is on the stack and must stay.
  bool Busy() const { return busy_; }
  TppPaletteSelectEvent OnSelect;

  // Slot order of the virtual operations this class adds.
  virtual void ButtonClick(TObject* Sender);
  virtual void PaletteHook() {}
  virtual void EnableButtons(bool aEnabled);
  virtual void SetPaletteEnabled(bool aEnabled);
  virtual void VisibleChanged();

  // The button's click becomes the palette's ButtonClick; the palette lists it.
  void AddChoiceButton(TppToolbarButton* aButton);

 protected:
  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_VISIBLECHANGED, CMVisibleChangedPalette)
  KOVAR_END_MESSAGE_MAP
  void CMVisibleChangedPalette(TMessage& Message);

  // A choice button of the glyph at (left, top), in radio group 1 with all-up allowed.
  TppToolbarButton* NewChoiceButton(const char* aGlyph, Integer aLeft, Integer aTop, Integer aWidth, Integer aHeight,
                                    Integer aTag, const char* aMask = nullptr);

  bool busy_ = false;

 private:
  std::vector<TppToolbarButton*> choiceButtons_;
  bool paletteEnabled_ = true;
};

class TppLineStylePalette : public TppCustomPalette {
  KOVAR_CLASS(TppLineStylePalette, TppCustomPalette)

  explicit TppLineStylePalette(TComponent* AOwner);

  TPenStyle LineStyle() const { return lineStyle_; }
  void SetLineStyle(TPenStyle aStyle);

 private:
  void StyleClick(TObject* Sender);
  TPenStyle lineStyle_ = psSolid;
};

struct TppThicknessChoice {
  const char* Glyph;
  float Points;
  TppLineStyleType Style;
};
// The thickness palette's thirteen choices, in button order.
const std::array<TppThicknessChoice, 13>& ppThicknessChoices();
// The line style palette's pen styles, in button order, with their glyphs.
const std::array<std::pair<const char*, TPenStyle>, 5>& ppLineStyleChoices();

class TppLineThicknessPalette : public TppCustomPalette {
  KOVAR_CLASS(TppLineThicknessPalette, TppCustomPalette)

  explicit TppLineThicknessPalette(TComponent* AOwner);

  float LineThickness() const { return lineThickness_; }
  void SetLineThickness(float aThickness);
  TppLineStyleType LineStyle() const { return lineStyle_; }
  void SetLineStyle(TppLineStyleType aStyle);

 private:
  void ThicknessClick(TObject* Sender);
  void PressMatching();
  float lineThickness_ = 0.75f;
  TppLineStyleType lineStyle_ = lsSingle;
};

// The sixteen colours of a colour palette, in button order (two rows of eight).
const std::array<TColor, 16>& ppPaletteColors();

class TppColorPalette : public TppCustomPalette {
  KOVAR_CLASS(TppColorPalette, TppCustomPalette)

  explicit TppColorPalette(TComponent* AOwner);
  ~TppColorPalette() override;

  Integer Kind() const { return kind_; }
  void SetKind(Integer aKind);
  TColor SelectedColor() const { return selectedColor_; }
  void SetSelectedColor(TColor aColor);
  bool IsClear() const { return isClear_; }
  void SetIsClear(bool aClear);
  Integer Language() const { return language_; }
  void LanguageChanged(Integer aLanguage);
  void SetPaletteEnabled(bool aEnabled) override;

  TppToolbarButton* TopButton() const { return topButton_; }
  TppToolbarButton* MoreColorsButton() const { return moreButton_; }
  const std::vector<TppToolbarButton*>& ColorButtons() const { return colorButtons_; }
  TBevel* Bevel() const { return bevel_; }
  TBitmap* TopGlyph() const { return topGlyph_.get(); }
  String TopCaption() const { return topCaption_; }
  String MoreColorsCaption() const { return moreCaption_; }
  String ToolWindowCaption() const;
  TColorDialog* ColorDialog() const { return colorDialog_; }

  TNotifyEvent OnChange;

  void VisibleChanged() override;
  void CreateToolWindow() override;
  void DoTearOff() override;

 private:
  void TopClick(TObject* Sender);
  void ColorClick(TObject* Sender);
  void MoreClick(TObject* Sender);
  void DrawTopGlyph();
  void RefreshStates();
  void ApplyStates(TppToolbarButton* aTop, TppToolbarButton* aMore, const std::vector<TppToolbarButton*>& aColors);
  void Changed() { OnChange.CallIfAssigned(this); }

  Integer kind_ = 0;
  TColor selectedColor_ = clWindowText;
  bool isClear_ = false;
  Integer language_ = 0;
  String topCaption_, moreCaption_;
  TppToolbarButton* topButton_ = nullptr;
  TppToolbarButton* moreButton_ = nullptr;
  std::vector<TppToolbarButton*> colorButtons_;
  TBevel* bevel_ = nullptr;
  std::unique_ptr<TBitmap> topGlyph_;
  TColorDialog* colorDialog_ = nullptr;
  // The torn-off copy's controls.
  TppToolbarButton* copyTop_ = nullptr;
  TppToolbarButton* copyMore_ = nullptr;
  std::vector<TppToolbarButton*> copyColors_;
};
