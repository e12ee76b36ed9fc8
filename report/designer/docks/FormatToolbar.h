// The designer's format toolbar: font name and size, bold, italic and underline, the four text
// alignments and the text and highlight colours. TppCustomFormatToolbar is the base other
// designers derive their format bars from (they override CreateControls and LanguageChanged);
// TppFormatToolbar adds Bring to Front and Send to Back.
//
// A format toolbar is complete only after AfterConstruction (CreateControls is virtual, and a
// constructor cannot reach an override): make one with ppNewFormatToolbar<T>(owner).
//
// The size box takes a font size (a whole number from 1 to 1638, `TryFontSize`) on Enter, on
// leaving the box changed and on a pick from its list, never while it is typed, so emptying the
// box to type another size applies nothing on the way; other texts are refused with a warning and
// the box shows the size in force again. Ctrl+A in the box selects its text.
#pragma once

#include <memory>

#include "platform/components/Alignment.h"
#include "platform/gui/ComboBox.h"
#include "report/designer/docks/Toolbar.h"
#include "report/foundation/ReportTypes.h"

class TppColorButton;
class TppFontButton;
class TppFontComboBox;
class TppToolbarButton;
class TppToolbarSep97;

// The size box: Enter is the box's own (it takes the typed size), never the press of a
// dialog's default button.
class TppFontSizeBox : public TComboBox {
  KOVAR_CLASS(TppFontSizeBox, TComboBox)
  explicit TppFontSizeBox(TComponent* AOwner) : TComboBox(AOwner) {}

  KOVAR_BEGIN_MESSAGE_MAP
    KOVAR_MESSAGE(CM_WANTSPECIALKEY, CMWantSpecialKey)
  KOVAR_END_MESSAGE_MAP

  void CMWantSpecialKey(TMessage& Message);
};

class TppCustomFormatToolbar : public TppToolbar {
  KOVAR_CLASS(TppCustomFormatToolbar, TppToolbar)

  explicit TppCustomFormatToolbar(TComponent* AOwner);
  ~TppCustomFormatToolbar() override;

  // CreateControls between BeginUpdate and EndUpdate.
  void AfterConstruction();

  // The result font: name and size from the combos (a size text that is not a whole number
  // raises EConvertError), styles from the buttons, colour the text colour button shows.
  // Owned by the toolbar.
  TFont* GetFont();
  // The sizes a font can have, in points: a whole number from 1 to 1638.
  static constexpr Integer SmallestFontSize = 1;
  static constexpr Integer LargestFontSize = 1638;
  // Whether the text (spaces around it aside) is such a size, and which.
  static bool TryFontSize(const String& aText, Integer& aSize);
  // The warning for a text that is not.
  static String FontSizeRefusal();
  // The size when a font can have it, else the fallback.
  static Integer FontSizeOr(Integer aSize, Integer aFallback) {
    return aSize >= SmallestFontSize && aSize <= LargestFontSize ? aSize : aFallback;
  }
  void SetFont(TFont* aFont);
  TAlignment GetAlignment() const;
  void SetAlignment(TAlignment aAlignment);
  void SetTextAlignment(TppTextAlignment aAlignment);
  void SetHighlightColor(TColor aColor, bool aClear);

  // Stores the index, then LanguageChanged.
  void SetLanguageIndex(Integer aLanguageIndex) override;

  TppFontComboBox* FontComboBox() const { return fontComboBox_; }
  TComboBox* FontSizeComboBox() const { return fontSizeComboBox_; }
  TppFontButton* FontNameButton() const { return fontNameButton_; }
  TppFontButton* FontSizeButton() const { return fontSizeButton_; }
  TppToolbarButton* BoldButton() const { return boldButton_; }
  TppToolbarButton* ItalicButton() const { return italicButton_; }
  TppToolbarButton* UnderlineButton() const { return underlineButton_; }
  TppToolbarButton* AlignLeftButton() const { return alignLeftButton_; }
  TppToolbarButton* CenterButton() const { return centerButton_; }
  TppToolbarButton* AlignRightButton() const { return alignRightButton_; }
  TppToolbarButton* JustifyButton() const { return justifyButton_; }
  TppColorButton* TextColorButton() const { return textColorButton_; }
  TppColorButton* HighlightColorButton() const { return highlightColorButton_; }

  // Slot order of the virtual operations this class adds.
  // Makes the controls and ends with LanguageChanged.
  virtual void CreateControls();
  // The caption and the hints in the stored language.
  virtual void LanguageChanged();

 protected:
  // A button owned by the toolbar's owner, parented here, with the named picture.
  TppToolbarButton* AddButton(const char* aGlyph, Integer aGroupIndex = 0, bool aAllowAllUp = false);
  // A separator owned by the toolbar's owner, parented here.
  TppToolbarSep97* AddSeparator();

 private:
  std::unique_ptr<TFont> font_;
  TppFontComboBox* fontComboBox_ = nullptr;
  TComboBox* fontSizeComboBox_ = nullptr;
  TppFontButton* fontNameButton_ = nullptr;
  TppFontButton* fontSizeButton_ = nullptr;
  TppToolbarButton* boldButton_ = nullptr;
  TppToolbarButton* italicButton_ = nullptr;
  TppToolbarButton* underlineButton_ = nullptr;
  TppToolbarButton* alignLeftButton_ = nullptr;
  TppToolbarButton* centerButton_ = nullptr;
  TppToolbarButton* alignRightButton_ = nullptr;
  TppToolbarButton* justifyButton_ = nullptr;
  TppColorButton* textColorButton_ = nullptr;
  TppColorButton* highlightColorButton_ = nullptr;
};

class TppFormatToolbar : public TppCustomFormatToolbar {
  KOVAR_CLASS(TppFormatToolbar, TppCustomFormatToolbar)

  explicit TppFormatToolbar(TComponent* AOwner) : TppCustomFormatToolbar(AOwner) {}

  TppToolbarButton* BringToFrontButton() const { return bringToFrontButton_; }
  TppToolbarButton* SendToBackButton() const { return sendToBackButton_; }

  void CreateControls() override;
  void LanguageChanged() override;

 private:
  TppToolbarButton* bringToFrontButton_ = nullptr;
  TppToolbarButton* sendToBackButton_ = nullptr;
};

// A format toolbar of class T, complete.
template <class T>
T* ppNewFormatToolbar(TComponent* AOwner) {
  auto bar = std::make_unique<T>(AOwner);
  bar->AfterConstruction();
  return bar.release();
}
