// TppFontComboBox: the font-name combo box. It lists the fonts of the printer its OnGetPrinter
// answers (rebuilt only when that printer's name changes), else the screen's (listed once), and
// marks TrueType and printer fonts with a glyph while the list is dropped down.
#pragma once

#include <memory>

#include "platform/gui/ComboBox.h"
#include "report/foundation/PrinterSetup.h"

class TppFontList;

class TppFontComboBox : public TCustomComboBox {
  KOVAR_CLASS(TppFontComboBox, TCustomComboBox)

  explicit TppFontComboBox(TComponent* AOwner);
  ~TppFontComboBox() override;

  void RefreshFonts();
  // The chosen font (name from the text, character set from the entry); owned by the combo.
  TFont* GetFont();
  // Selects the entry of that name when listed; the text takes the name in any case.
  void SetFontName(const String& aName);

  // A printer answered here (a TppCustomPrinter) lists its fonts.
  TppGetPrinterEvent OnGetPrinter;

  TppFontList* FontList() const { return fontList_.get(); }
  TBitmap* TrueTypeGlyph(bool selected) const { return (selected ? trueTypeSelected_ : trueType_).get(); }
  TBitmap* PrinterGlyph(bool selected) const { return (selected ? printerSelected_ : printer_).get(); }

 protected:
  // The list of a device's fonts (the screen's for null); tests answer their own.
  virtual std::unique_ptr<TppFontList> CreateFontList(TCanvas* aDevice);
  void DropDown() override;
  void DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) override;
  void MeasureItem(Integer Index, Integer& Height) override;

 private:
  void ListFonts(TCanvas* aDevice);

  String printerName_;
  std::unique_ptr<TppFontList> fontList_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TBitmap> trueType_, trueTypeSelected_, printer_, printerSelected_;
};

// The height of a font combo's entries: the screen's pixels per inch x 0.15625, truncated.
Integer ppFontComboItemHeight();
