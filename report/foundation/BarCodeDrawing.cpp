// Measuring and painting a barcode draw command. Positions are worked out in symbol
// coordinates (x along the bars' progression, y downwards) and mapped into the device box.
#include <algorithm>
#include <cmath>
#include <functional>

#include "platform/gui/Bitmap.h"
#include "platform/gui/Canvas.h"
#include "platform/gui/Colors.h"
#include "platform/gui/DeviceCaps.h"
#include "platform/gui/RasterOps.h"
#include "report/foundation/BarCodeEncoding.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/MessageDialog.h"
#include "report/foundation/ReportPrinter.h"
#include "report/foundation/Units.h"

namespace {

constexpr Single kMMThousandthsPerInch = 25400.0f;

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3.
Integer Round(double value) { return static_cast<Integer>(std::lround(value)); }

bool IsVertical(TppBarCodeOrientation o) { return o == orTopToBottom || o == orBottomToTop; }
bool IsUpcEan(TppBarCodeType t) { return t == bcUPC_A || t == bcUPC_E || t == bcEAN_13 || t == bcEAN_8; }

// Symbol coordinates mapped into the device box at (X, Y), whose sides are the symbol's,
// swapped for the vertical orientations.
class SymbolFrame {
 public:
  SymbolFrame(TppBarCodeOrientation o, Integer X, Integer Y, Integer length, Integer height)
      : o_(o), X_(X), Y_(Y), w_(IsVertical(o) ? height : length), h_(IsVertical(o) ? length : height) {}

  TPoint Map(Integer x, Integer y) const {
    // With a length of 200 and a height of 50 at the origin, orTopToBottom has w_ = 50 and h_ =
    // 200: symbol point (0, 0) lands on (50, 0) and (200, 50) on (0, 200).
    switch (o_) {
      case orRightToLeft: return {X_ + w_ - x, Y_ + h_ - y};
      case orTopToBottom: return {X_ + w_ - y, Y_ + x};
      case orBottomToTop: return {X_ + y, Y_ + h_ - x};
      default: return {X_ + x, Y_ + y};
    }
  }
  // A half-open rectangle maps corner to corner onto exactly the same pixels.
  TRect Map(Integer x1, Integer y1, Integer x2, Integer y2) const {
    // A turned symbol swaps the corners, so they are sorted again; Fill would skip a rectangle
    // whose right edge lies left of its left one.
    const TPoint a = Map(x1, y1), b = Map(x2, y2);
    return TRect{std::min(a.X, b.X), std::min(a.Y, b.Y), std::max(a.X, b.X), std::max(a.Y, b.Y)};
  }
  // The text angle in tenths of a degree, counter-clockwise.
  Integer TextAngle() const {
    switch (o_) {
      case orRightToLeft: return 1800;
      case orTopToBottom: return 2700;
      case orBottomToTop: return 900;
      default: return 0;
    }
  }

 private:
  TppBarCodeOrientation o_;
  Integer X_, Y_, w_, h_;
};

// The canvas's drawing tools as they were, put back when painting ends.
class SavedTools {
 public:
  explicit SavedTools(TCanvas* c) : c_(c) {
    font_.Assign(c->Font());
    brush_.Assign(c->Brush());
    pen_.Assign(c->Pen());
  }
  ~SavedTools() {
    c_->Font()->Assign(&font_);
    c_->Brush()->Assign(&brush_);
    c_->Pen()->Assign(&pen_);
  }
  SavedTools(const SavedTools&) = delete;
  SavedTools& operator=(const SavedTools&) = delete;

 private:
  TCanvas* c_;
  TFont font_;
  TBrush brush_;
  TPen pen_;
};

void Fill(TCanvas* c, const TRect& r, TColor color) {
  // Empty and inverted rectangles leave the brush alone. Any other call leaves it solid, so
  // whoever writes text afterwards sets bsClear first.
  if (r.Right <= r.Left || r.Bottom <= r.Top) return;
  c->Brush()->SetStyle(bsSolid);
  c->Brush()->SetColor(color);
  c->FillRect(r);
}

// Each run of a bar character as a rectangle from x; returns the columns walked.
template <class BarRect>
void PaintRuns(TCanvas* c, const SymbolFrame& f, const std::string& pattern, Integer x, Integer limit, TColor color,
               BarRect barRect) {
  // One character is one pixel column, '0' a space. Equal neighbours merge into one rectangle:
  // "1101" at x = 10 fills 10 to 12 and 13 to 14.
  size_t i = 0;
  while (i < pattern.size()) {
    size_t j = i;
    while (j < pattern.size() && pattern[j] == pattern[i]) ++j;
    // The limit cuts a run that crosses it; a run starting at or past it ends with from >= to and
    // is not painted.
    const Integer from = x + static_cast<Integer>(i), to = std::min<Integer>(x + static_cast<Integer>(j), limit);
    if (pattern[i] != '0' && from < to) {
      Integer top = 0, bottom = 0;
      barRect(pattern[i], top, bottom);
      Fill(c, f.Map(from, top, to, bottom), color);
    }
    i = j;
  }
}

// The font of the text: the command's, at the target resolution across the bars.
void PrepareFont(TFont& font, TFont* source, Integer acrossDpi, Integer size) {
  font.Assign(source);
  font.SetPixelsPerInch(acrossDpi);
  font.SetSize(std::max<Integer>(1, size));
}

void TextAt(TCanvas* c, const SymbolFrame& f, Integer x, Integer y, const String& text) {
  if (text.empty()) return;
  const TPoint p = f.Map(x, y);
  c->TextOut(p.X, p.Y, text);
}

// The measured symbol, in pixels of the target.
struct Geometry {
  // Kept for the text fit, where rounding would add up: at 2.4 pixels, 36 modules are 86.4 pixels,
  // but only 72 with m = 2.
  Single n = 0;        // the narrow module, unrounded
  Integer m = 0;       // one module in columns
  Integer q = 0;       // quiet zone
  Integer total = 0;   // length along the bars' progression
  Integer height = 0;  // across
};

Integer AutoHeight(const TppDrawBarCode& b, const Geometry& g, Integer mainLength, Integer alongDpi, Integer acrossDpi) {
  Integer height = 0;
  switch (b.BarCodeType()) {
    case bcUPC_A:
    // The inner product is a height in thousandths of a millimetre: a bar width of 300 gives
    // 22155, which is 84 pixels at 96 dots per inch.
    case bcUPC_E: height = Round(Round(b.BarWidth() * 73.85) / static_cast<double>(kMMThousandthsPerInch) * alongDpi); break;
    case bcEAN_13:
    case bcEAN_8: height = Round(0.85 * mainLength); break;
    case bcInt2of5: height = Round(0.6 * g.total); break;
    // At least a quarter inch at the target itself, so that a symbol has one size in
    // millimetres whatever it is drawn on.
    case bcCode128: height = std::max(Round(0.15 * g.total), Round(0.25 * acrossDpi)); break;
    case bcCode39:
    case bcCodabar: height = Round(0.25 * g.total); break;
    case bcPostnet: height = Round(0.125 * acrossDpi); break;
    case bcFIM: height = 20 * g.m; break;
    case bcMSI: height = Round(0.2 * g.total); break;
  }
  // The floor also serves an empty pattern, whose length of 0 would otherwise give no height at
  // all.
  return std::max<Integer>(5, height);
}

// The largest size, from the symbology's start downwards, whose digits fit their space;
// leaves the font of that size on the canvas.
Integer AutoFontSize(TppDrawBarCode& b, TCanvas* c, TFont& font, const Geometry& g, Integer acrossDpi) {
  // The height in screen pixels, so that the first size tried does not depend on the target: 600
  // pixels at 600 dots per inch become 96 on a 96 dots per inch screen, and a quarter of that
  // starts the search at 24.
  const Integer h = Round(static_cast<double>(ppScreenPixelsPerInch()) / acrossDpi * g.height);
  const double m = g.n;
  double start = 0.25 * h;
  std::function<bool()> fits;
  const auto width = [c](const String& s) { return c->TextWidth(s); };
  // An estimate: the width of "0" times the number of characters, not the width of the text
  // itself.
  const auto dataFits = [&] { return width("0") * static_cast<Integer>(b.Data().size()) <= g.total; };
  switch (b.BarCodeType()) {
    // Five digits must fit 36 modules; with a module of 2 pixels that is 72, so a digit may be 14
    // pixels wide but not 15.
    case bcUPC_A: start = 0.2 * h; fits = [&] { return 5 * width("0") <= 36 * m; }; break;
    case bcUPC_E: start = 0.2 * h; fits = [&] { return 6 * width("0") <= 42 * m; }; break;
    case bcEAN_13: start = 0.2 * h; fits = [&] { return width("000000") <= 42 * m; }; break;
    case bcEAN_8: start = 0.2 * h; fits = [&] { return width("0000") <= 28 * m; }; break;
    case bcInt2of5: start = 0.15 * h; fits = dataFits; break;
    case bcMSI:
    case bcCode128:
    case bcCode39:
    case bcCodabar: fits = dataFits; break;
    case bcPostnet: start = h / 2; fits = [] { return true; }; break;
    // Leaves before the search, so the canvas keeps its font and the command its size.
    case bcFIM: return b.Font()->Size();
  }
  // Sizes beyond any page's text are not tried one by one.
  Integer size = std::clamp<Integer>(Round(std::min(start, 1e6)), 1, 1000);
  for (;;) {
    PrepareFont(font, b.Font(), acrossDpi, size);
    // The candidate must be on the canvas before fits() runs, because TextWidth measures with the
    // canvas's font. Size 1 ends the search even when the digits do not fit.
    c->Font()->Assign(&font);
    if (size <= 1 || fits()) break;
    --size;
  }
  return size;
}

void PaintHumanReadable(TppDrawBarCode& b, TCanvas* c, const SymbolFrame& f, TFont& font, const Geometry& g,
                        Integer textTop) {
  const TppBarCodeType type = b.BarCodeType();
  const Integer m = g.m, q = g.q;
  const String& data = b.Data();
  // The test keeps substr from throwing when the data is shorter than the symbology expects;
  // missing digits come back empty and TextAt skips them.
  const auto part = [&](size_t from, size_t count) { return from < data.size() ? data.substr(from, count) : String(); };
  // The digits of UPC/EAN stand on boxes of the background that cut the data bars short.
  const auto box = [&](Integer x1, Integer x2) {
    Fill(c, f.Map(x1, textTop, x2, textTop + c->TextHeight("5")), b.Color());
    // Fill left the brush solid, which would paint a background behind the digits.
    c->Brush()->SetStyle(bsClear);
  };
  const auto smaller = [&](bool on) {
    font.SetSize(std::max<Integer>(1, font.Size() + (on ? -2 : 2)));
    c->Font()->Assign(&font);
  };
  const Integer y = textTop + m;
  switch (type) {
    case bcUPC_A: {
      // With m = 2 and q = 18 the boxes run from 38 to 108 and from 118 to 188. The columns
      // outside them, the guards in the middle and at both ends and the outermost digits' bars,
      // keep their full length.
      box(q + 10 * m, q + 45 * m);
      box(q + 50 * m, q + 85 * m);
      TextAt(c, f, q + 10 * m, y, part(1, 5));
      TextAt(c, f, q + 50 * m, y, part(6, 5));
      smaller(true);
      // Measured after the font has shrunk, so the outer digits start half of their own reduced
      // height below textTop.
      const Integer low = textTop + c->TextHeight("0") / 2;
      TextAt(c, f, 1, low, part(0, 1));
      TextAt(c, f, q + 95 * m + c->TextWidth("0"), low, part(11, 1));
      smaller(false);
      break;
    }
    case bcUPC_E: {
      box(q + 3 * m, q + 42 * m + 3);
      TextAt(c, f, q + 3 * m, y, part(0, 6));
      smaller(true);
      const Integer low = textTop + c->TextHeight("0") / 2;
      // The leading digit is a fixed zero, not taken from the data; the data supplies the six
      // digits below the bars and, at index 6, the one on the right.
      TextAt(c, f, 1, low, "0");
      TextAt(c, f, q + 51 * m + c->TextWidth("0"), low, part(6, 1));
      smaller(false);
      break;
    }
    case bcEAN_13:
      // Each half holds six digits of seven modules, 42 in all, between the guards: 3 to 45 and 50
      // to 92. The first digit has no bars of its own and stands left of the symbol.
      box(q + 3 * m, q + 45 * m);
      box(q + 50 * m, q + 92 * m);
      TextAt(c, f, q + 3 * m, y, part(1, 6));
      TextAt(c, f, q + 50 * m, y, part(7, 6));
      TextAt(c, f, 1, y, part(0, 1));
      break;
    case bcEAN_8:
      box(q + 3 * m, q + 31 * m);
      box(q + 36 * m, q + 64 * m);
      TextAt(c, f, q + 3 * m, y, part(0, 4));
      TextAt(c, f, q + 36 * m, y, part(4, 4));
      break;
    case bcFIM: break;
    default: {
      String text;
      for (char ch : data) {
        const auto code = static_cast<unsigned char>(ch);
        if (type != bcCode128 || (code >= 32 && code <= 126)) text += ch;
      }
      const Integer width = c->TextWidth(text);
      const TAlignment a = b.Alignment();
      // Text wider than the symbol gets a negative x: centred, 120 pixels on a length of 100 start
      // at -10 and stick out equally on both sides.
      const Integer x = a == taRightJustify ? g.total - width : a == taCenter ? (g.total - width) / 2 : 0;
      TextAt(c, f, x, textTop, text);
      break;
    }
  }
}

}  // namespace

// ---- encoding ------------------------------------------------------------------------------

void TppDrawBarCode::Encode(Integer aResolution) {
  // At most an inch per module: a stored command may hold any width.
  module_ = std::clamp(static_cast<Single>(BarWidth()) / kMMThousandthsPerInch * static_cast<Single>(aResolution), 0.0f,
                       static_cast<Single>(aResolution));
  const TppBarModules modules{module_, WideBarRatio()};
  // Cleared before any test, so blank data or a code already marked bad leaves no bars from an
  // earlier run.
  barPattern_.clear();
  addOnPattern_.clear();
  if (CodeOK() && Data().find_first_not_of(' ') != String::npos) {
    TppEncodedBars encoded = ppEncodeBars(BarCodeType(), Data(), CalcCheckDigit(), AutoEncode(), modules);
    // The data handed back replaces the command's own, even after an error, and is the input of
    // the next run; drawing on the screen encodes twice, once to measure and once to paint.
    SetData(encoded.data);
    if (encoded.error.empty()) {
      barPattern_ = std::move(encoded.pattern);
    } else {
      // While CodeOK stays false the next run skips the encoder, so measuring and then painting
      // does not show the same message twice. During DrawOnPrinter no message appears at all.
      SetCodeOK(false);
      if (!printing_) ppShowMessageDialog(String(), encoded.error, mtInformation, TMsgDlgButtons{mbOK});
    }
  }
  if (IsUpcEan(BarCodeType())) addOnPattern_ = ppEncodeAddOn(AddOnCode(), modules);
}

// ---- measuring and painting ----------------------------------------------------------------

void TppDrawBarCode::PaintBarCode(TCanvas* aCanvas, Integer X, Integer Y, bool aPaint, Integer aDpiX, Integer aDpiY) {
  if (!aCanvas || aDpiX <= 0 || aDpiY <= 0) return;
  const bool vertical = IsVertical(Orientation());
  // Modules are sized on the device axis the bars progress along, heights and text on the other.
  // On a target of 600 by 1200 dots per inch a vertical symbol uses 1200 for its modules and 600
  // for its height.
  const Integer along = vertical ? aDpiY : aDpiX, across = vertical ? aDpiX : aDpiY;
  // Must come first: module_ and both patterns, on which all the measures below rest, are set
  // here.
  Encode(along);
  const TppBarCodeType type = BarCodeType();
  Geometry g;
  g.n = module_;
  g.m = Round(module_);
  const Integer m = g.m;
  const Integer mainLength = static_cast<Integer>(barPattern_.size());
  // Taken from the unrounded module: 1.3 pixels give a zone of 12 columns, where the rounded
  // module would give 9.
  if (IsUpcEan(type)) quietZone_ = Round(9.0 * module_);
  else if (type == bcInt2of5) quietZone_ = Round(0.03 * mainLength);
  else quietZone_ = 0;
  g.q = quietZone_;
  const Integer addOnLength = static_cast<Integer>(addOnPattern_.size());
  // An add-on brings a gap of 9 modules: 190 columns of bars, two zones of 18, an add-on of 40 and
  // m = 2 make 284.
  const Integer total = mainLength + 2 * quietZone_ + (addOnLength > 0 ? addOnLength + 9 * m : 0);
  g.total = total;

  // Measuring changes the canvas font too, so the tools are saved before either path and come back
  // on every return and on an exception.
  SavedTools saved(aCanvas);
  Integer height = AutoSize() ? AutoHeight(*this, g, mainLength, along, across)
                              : Round((vertical ? Width() : Height()) / static_cast<double>(kMMThousandthsPerInch) * across);
  // AutoFontSize reads this value, which under AutoSize is the height of the bars alone; the final
  // height replaces it further down.
  g.height = height;
  TFont font;
  // The size found is stored in the command's own font. The next search still starts from the
  // symbol's height, not from this size.
  if (AutoSizeFont() && CodeOK()) Font()->SetSize(AutoFontSize(*this, aCanvas, font, g, across));
  PrepareFont(font, Font(), across, Font()->Size());
  aCanvas->Font()->Assign(&font);
  const Integer textHeight = PrintHumanReadable() && type != bcFIM ? aCanvas->TextHeight("0") : 0;
  if (AutoSize()) height += textHeight;
  // Under AutoSize the text is added below the bars. With a fixed height it is taken from them:
  // 100 pixels with text of 20 leave bars of 80.
  const Integer barBottom = std::max<Integer>(0, height - textHeight);
  g.height = height;
  // CalcSize and DrawOnScreen read these two after a measuring call, so they are set before the
  // return for aPaint.
  symbolLength_ = total;
  symbolHeight_ = height;
  if (!aPaint) return;

  const SymbolFrame f(Orientation(), X, Y, total, height);
  if (!Transparent()) Fill(aCanvas, f.Map(0, 0, total, height), Color());
  // A bad code keeps its background, if it is not transparent, but gets neither bars nor text.
  if (!CodeOK()) return;
  aCanvas->Pen()->SetWidth(1);
  aCanvas->Pen()->SetStyle(psSolid);
  aCanvas->Pen()->SetColor(BarColor());
  const TColor bars = BarColor();

  if (type == bcPostnet) {
    // With barBottom at 50 the short bars are 20 high, from 30 to 50; a '2' in the pattern is a
    // bar of full height.
    const Integer half = Round(0.4 * barBottom);
    PaintRuns(aCanvas, f, barPattern_, quietZone_, total, bars, [&](char kind, Integer& top, Integer& bottom) {
      top = kind == '2' ? 0 : barBottom - half;
      bottom = barBottom;
    });
  } else {
    // UPC and EAN bars reach into the text line: barBottom 80, text height 20 and m = 2 give 88.
    // The digit boxes painted later from 80 downwards cut the data bars back and leave the guards
    // long.
    const Integer bottom = IsUpcEan(type) ? barBottom + textHeight / 2 - m : barBottom;
    PaintRuns(aCanvas, f, barPattern_, quietZone_, total, bars, [&](char, Integer& top, Integer& bot) {
      top = 0;
      bot = bottom;
    });
  }
  if (BearerBars()) {
    Fill(aCanvas, f.Map(0, 0, total, 3 * m), bars);
    Fill(aCanvas, f.Map(0, barBottom - 3 * m, total, barBottom), bars);
  }

  // The angle goes into font as well as onto the canvas, because PaintHumanReadable assigns the
  // same font again when it changes the size.
  font.SetOrientation(f.TextAngle());
  font.SetColor(bars);
  aCanvas->Font()->Assign(&font);
  aCanvas->Brush()->SetStyle(bsClear);
  if (PrintHumanReadable() && barBottom < height) PaintHumanReadable(*this, aCanvas, f, font, g, barBottom);

  if (addOnLength > 0) {
    const Integer x = quietZone_ + mainLength + 9 * m;
    // The add-on bars start one text line lower, which leaves room for their digits above them,
    // right-aligned with the last bar.
    const Integer top = aCanvas->TextHeight("0");
    PaintRuns(aCanvas, f, addOnPattern_, x, total, bars, [&](char, Integer& t, Integer& b) {
      t = top;
      b = barBottom;
    });
    if (PrintHumanReadable()) {
      aCanvas->Brush()->SetStyle(bsClear);
      TextAt(aCanvas, f, x + addOnLength - aCanvas->TextWidth(AddOnCode()), 0, AddOnCode());
    }
  }
}

void TppDrawBarCode::MeasureOnCanvas(TCanvas* aCanvas) {
  if (!aCanvas) return;
  PaintBarCode(aCanvas, 0, 0, false, aCanvas->DeviceCaps(LOGPIXELSX), aCanvas->DeviceCaps(LOGPIXELSY));
}

void TppDrawBarCode::CalcSize(TppCustomPrinter* aPrinter) {
  TppCustomPrinter* printer = aPrinter ? aPrinter : ppGetSharedPrinter();
  TBitmap work(1, 1);
  TCanvas* canvas = printer ? printer->GetCanvas() : nullptr;
  Integer dpiX = printer ? printer->PixelsPerInch(0) : 0, dpiY = printer ? printer->PixelsPerInch(1) : 0;
  // Without a usable printer canvas or resolution the symbol is measured on the one-pixel bitmap
  // at screen resolution; measuring paints nothing, so its size does not matter.
  if (!canvas || dpiX <= 0 || dpiY <= 0) {
    canvas = work.Canvas();
    dpiX = dpiY = ppScreenPixelsPerInch();
  }
  PaintBarCode(canvas, 0, 0, false, dpiX, dpiY);
  const TppFixedResolution resolution(dpiX, dpiY);
  const bool vertical = IsVertical(Orientation());
  // The symbol's length runs down the device when vertical: a length of 300 and a height of 100
  // make a box 100 wide and 300 high.
  const Integer w = vertical ? symbolHeight_ : symbolLength_, h = vertical ? symbolLength_ : symbolHeight_;
  SetWidth(ppToMMThousandths(utPrinterPixels, 0, &resolution, static_cast<Single>(w)));
  SetHeight(ppToMMThousandths(utPrinterPixels, 1, &resolution, static_cast<Single>(h)));
}

bool TppDrawBarCode::DrawOnPrinter(TCanvas* aCanvas, const TRect& aRect, Integer aDpiX, Integer aDpiY) {
  if (!aCanvas) return false;
  printing_ = true;
  try {
    // Only the rectangle's top left corner counts; the symbol is painted at its own measured size
    // and not stretched to the rectangle.
    PaintBarCode(aCanvas, aRect.Left, aRect.Top, true, aDpiX, aDpiY);
  } catch (...) {
    // The flag must fall on this path too, or later encoding errors on the screen would stay
    // silent.
    printing_ = false;
    throw;
  }
  printing_ = false;
  return true;
}

bool TppDrawBarCode::DrawOnScreen(TCanvas* aCanvas, const TRect& aRect) {
  if (!aCanvas) return false;
  const Integer dpi = ppScreenPixelsPerInch();
  TBitmap bitmap(1, 1);
  // A first pass only measures, because the bitmap needs its size before anything is painted on
  // it.
  PaintBarCode(bitmap.Canvas(), 0, 0, false, dpi, dpi);
  const bool vertical = IsVertical(Orientation());
  const Integer w = vertical ? symbolHeight_ : symbolLength_, h = vertical ? symbolLength_ : symbolHeight_;
  // A symbol too large for any page (from a damaged archive, say) is not drawn.
  constexpr double kMaxPixels = 64.0 * 1024 * 1024;
  // The product is taken as a double, as 70000 by 70000 would overflow a 32-bit integer. A symbol
  // of 8192 by 8192 is exactly at the limit and still drawn.
  if (w <= 0 || h <= 0 || aRect.Width() <= 0 || aRect.Height() <= 0 || static_cast<double>(w) * h > kMaxPixels)
    return true;
  bitmap.SetSize(w, h);
  // White matters for a transparent symbol: SRCAND combines the bits, so white pixels leave what
  // is already on the canvas and only darker ones show.
  Fill(bitmap.Canvas(), TRect{0, 0, w, h}, clWhite);
  PaintBarCode(bitmap.Canvas(), 0, 0, true, dpi, dpi);
  bitmap.Canvas()->ReleasePainter();
  aCanvas->SetCopyMode(Transparent() ? SRCAND : SRCCOPY);
  aCanvas->StretchDraw(aRect, &bitmap);
  // The copy mode is not among the tools SavedTools keeps, so it is set back by hand, to SRCCOPY
  // whatever it was before.
  aCanvas->SetCopyMode(SRCCOPY);
  return true;
}
