/*
 * Fills a sorted combo box with the fonts of a printer or the screen and draws its entries with a
 * glyph for the font type. Opening the list, reading the font and setting a name all go through
 * RefreshFonts first, which rebuilds the list only when needed. The entries carry pointers into
 * the font list the combo owns, so items and list must be replaced together.
 */
#include "report/designer/docks/FontComboBox.h"

#include "platform/gui/Bitmap.h"
#include "platform/gui/Screen.h"
#include "report/foundation/FontList.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/WindowUtils.h"

namespace {

// The glyph, or an empty bitmap when it is not registered.
std::unique_ptr<TBitmap> LoadFontGlyph(const char* name) {
  std::unique_ptr<TBitmap> glyph = ppLoadBitmap(name);
  // Never null, so the constructor and DrawItem can use the glyph without a test.
  return glyph ? std::move(glyph) : std::make_unique<TBitmap>();
}

// A copy whose white areas reached from the points are in the highlight colour.
std::unique_ptr<TBitmap> SelectedFontGlyph(TBitmap* normal, std::initializer_list<TPoint> seeds) {
  auto selected = std::make_unique<TBitmap>();
  selected->Assign(normal);
  if (selected->Empty()) return selected;
  TCanvas* canvas = selected->Canvas();
  canvas->Brush()->SetColor(clHighlight);
  // Each seed recolours the connected white area around it; a seed outside a smaller bitmap is
  // skipped.
  for (TPoint seed : seeds)
    if (seed.X < selected->Width() && seed.Y < selected->Height()) canvas->FloodFill(seed.X, seed.Y, clWhite, fsSurface);
  return selected;
}

}  // namespace

// At 96 pixels per inch this gives 15; at 120 it gives 18, from 18.75.
Integer ppFontComboItemHeight() { return static_cast<Integer>(Screen->PixelsPerInch() * 0.15625); }

TppFontComboBox::TppFontComboBox(TComponent* AOwner)
    : TCustomComboBox(AOwner),
      font_(std::make_unique<TFont>()),
      trueType_(LoadFontGlyph("PPTRUETYPEFONT")),
      printer_(LoadFontGlyph("PPPRINTERFONT")) {
  trueTypeSelected_ = SelectedFontGlyph(trueType_.get(), {TPoint{0, 0}, TPoint{7, 7}, TPoint{6, 2}});
  printerSelected_ = SelectedFontGlyph(printer_.get(), {TPoint{0, 0}});
  SetStyle(csOwnerDrawVariable);
  SetSorted(true);
  SetItemHeight(ppFontComboItemHeight());
}

TppFontComboBox::~TppFontComboBox() = default;

std::unique_ptr<TppFontList> TppFontComboBox::CreateFontList(TCanvas* aDevice) {
  return std::make_unique<TppFontList>(aDevice);
}

void TppFontComboBox::ListFonts(TCanvas* aDevice) {
  // Kept from before the items are replaced, so the same font can be selected again if the new
  // list has it.
  const String text = Text();
  // The items point at the list's entries: the new list goes in before the old one goes.
  std::unique_ptr<TppFontList> list = CreateFontList(aDevice);
  Items()->Assign(list.get());
  fontList_ = std::move(list);
  const Integer index = Items()->IndexOf(text);
  if (index >= 0) SetItemIndex(index);
}

void TppFontComboBox::RefreshFonts() {
  IppDeviceResolution* answered = nullptr;
  if (OnGetPrinter) OnGetPrinter(this, answered);
  auto* printer = dynamic_cast<TppCustomPrinter*>(answered);
  TCanvas* device = printer ? printer->GetDC() : nullptr;
  if (device) {
    const String name = printer->PrinterName();
    if (fontList_ && name == printerName_) return;
    printerName_ = name;
    ListFonts(device);
    return;
  }
  // With no printer device an existing list stays, even one made for a printer; the screen's fonts
  // go only into an empty combo.
  if (Items()->Count() > 0) return;
  ListFonts(nullptr);
}

TFont* TppFontComboBox::GetFont() {
  RefreshFonts();
  const Integer index = ItemIndex();
  // A typed name with no selected entry keeps the character set of the previous call.
  if (index >= 0 && index < Items()->Count())
    if (auto* info = dynamic_cast<TppFontInfo*>(Items()->Objects(index))) font_->SetCharset(info->CharSet);
  font_->SetName(Text());
  return font_.get();
}

void TppFontComboBox::SetFontName(const String& aName) {
  RefreshFonts();
  const Integer index = Items()->IndexOf(aName);
  if (index >= 0) SetItemIndex(index);
  // Set after the selection, so the text is exactly the given name, listed or not.
  SetText(aName);
}

void TppFontComboBox::DropDown() {
  RefreshFonts();
  TCustomComboBox::DropDown();
}

void TppFontComboBox::MeasureItem(Integer Index, Integer& Height) {
  // Set before the inherited call, which gets the height by reference and may change it.
  Height = ppFontComboItemHeight();
  TCustomComboBox::MeasureItem(Index, Height);
}

void TppFontComboBox::DrawItem(Integer Index, TRect Rect, TOwnerDrawState State) {
  // An assigned handler takes over the whole drawing.
  if (OnDrawItem.Assigned()) {
    TCustomComboBox::DrawItem(Index, Rect, State);
    return;
  }
  TCanvas* canvas = Canvas();
  canvas->FillRect(Rect);
  if (Index < 0 || Index >= Items()->Count()) return;
  Integer textLeft = Rect.Left + 1;
  // The closed field shows the name alone, without a glyph or its indent.
  if (DroppedDown()) {
    const bool selected = State.Contains(odSelected);
    TBitmap* glyph = nullptr;
    if (auto* info = dynamic_cast<TppFontInfo*>(Items()->Objects(Index))) {
      // Tested first, so a font with both flags gets the TrueType glyph.
      if (info->FontType & ppTrueTypeFontType) glyph = TrueTypeGlyph(selected);
      else if (info->FontType & ppDeviceFontType) glyph = PrinterGlyph(selected);
    }
    if (glyph && !glyph->Empty()) canvas->Draw(Rect.Left + 1, Rect.Top, glyph);
    // Indented by the TrueType glyph's width whichever glyph is drawn, so names line up, also
    // without a glyph. A width of 16 puts the text 19 pixels from the left.
    textLeft = Rect.Left + trueType_->Width() + 3;
  }
  canvas->TextOut(textLeft, Rect.Top, Items()->Strings(Index));
}
