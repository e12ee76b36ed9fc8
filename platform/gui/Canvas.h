// TCanvas: the class library's drawing surface over a QPainter on a device it is given
// (a bitmap's image, a widget, a printer or a metafile's recording), with Windows
// coordinate rules: right and bottom edges exclusive, a line's last pixel not drawn.
// Raster operations and pen modes run in software on image devices, so they are exact.
// Thin lines are plotted pixel by pixel (one rectangle per run on other devices), and a text is
// clipped only when a glyph would cross its rectangle: a printer's PDF holds one shape per stroke.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gui/Geometry.h"
#include "platform/gui/GraphicsObjects.h"
#include "platform/gui/RasterOps.h"

class QFont;
class QFontMetrics;
class QImage;
class QPaintDevice;
class QPainter;
class QRegion;
class QString;
class TCanvas;
class TGraphic;
class TBitmap;

// The device-context handle of the Windows-style functions is the canvas itself.
using HDC = TCanvas*;
using UINT = Cardinal;

enum TFillStyle { fsSurface, fsBorder };

// Background modes.
constexpr Integer TRANSPARENT = 1, OPAQUE = 2;

struct TTextMetric {
  Integer tmHeight = 0;
  Integer tmAscent = 0;
  Integer tmDescent = 0;
  Integer tmInternalLeading = 0;
  Integer tmExternalLeading = 0;
  Integer tmAveCharWidth = 0;
  Integer tmMaxCharWidth = 0;
  Integer tmWeight = 0;
  Integer tmOverhang = 0;
  Integer tmDigitizedAspectX = 96;
  Integer tmDigitizedAspectY = 96;
  Byte tmFirstChar = 0x20;
  Byte tmLastChar = 0xFF;
  Byte tmDefaultChar = 0x1F;
  Byte tmBreakChar = 0x20;
  Byte tmItalic = 0;
  Byte tmUnderlined = 0;
  Byte tmStruckOut = 0;
  // Bit 0 set means a variable pitch (the bit's name says the opposite); 4: TrueType.
  Byte tmPitchAndFamily = 0;
  Byte tmCharSet = 0;
};
constexpr Byte TMPF_FIXED_PITCH = 0x01, TMPF_VECTOR = 0x02, TMPF_TRUETYPE = 0x04;

class TCanvas : public TPersistent {
  KOVAR_CLASS(TCanvas, TPersistent)

  TCanvas();
  // Draws on device, which the caller keeps alive while the canvas uses it.
  explicit TCanvas(QPaintDevice* device);
  ~TCanvas() override;

  // The canvas paints on this device; null detaches it. A QImage device must be 32-bit RGB.
  void SetDevice(QPaintDevice* device);
  QPaintDevice* Device() const { return device_; }
  // The device as an image, when it is one: raster operations work on it directly.
  QImage* Image() const { return image_; }
  // The painter on the device, begun on first use; null without a device.
  QPainter* Painter();
  // Ends painting so the device's pixels can be read or written directly.
  void ReleasePainter();
  HDC Handle() { return this; }
  bool HandleAllocated() const { return device_ != nullptr; }

  TFont* Font() const { return font_.get(); }
  void SetFont(TFont* value) { font_->Assign(value); }
  TPen* Pen() const { return pen_.get(); }
  void SetPen(TPen* value) { pen_->Assign(value); }
  TBrush* Brush() const { return brush_.get(); }
  void SetBrush(TBrush* value) { brush_->Assign(value); }
  TCopyMode CopyMode() const { return copyMode_; }
  void SetCopyMode(TCopyMode value) { copyMode_ = value; }
  TPoint PenPos() const { return penPos_; }
  void SetPenPos(TPoint value) { penPos_ = value; }

  // Nothing is shared between threads here; the counters keep callers' pairs balanced.
  void Lock() { ++lockCount_; }
  void Unlock() { --lockCount_; }
  Integer LockCount() const { return lockCount_; }

  TNotifyCallback OnChange;
  TNotifyCallback OnChanging;

  // Lines and shapes.
  void MoveTo(Integer x, Integer y);
  void LineTo(Integer x, Integer y);
  void Polyline(const std::vector<TPoint>& points);
  void Polygon(const std::vector<TPoint>& points);
  void Rectangle(Integer x1, Integer y1, Integer x2, Integer y2);
  void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
  void RoundRect(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3);
  void Ellipse(Integer x1, Integer y1, Integer x2, Integer y2);
  void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }
  // Arcs run counter-clockwise from the ray through (x3, y3) to the ray through (x4, y4).
  void Arc(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  void Pie(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  void Chord(Integer x1, Integer y1, Integer x2, Integer y2, Integer x3, Integer y3, Integer x4, Integer y4);
  void FillRect(const TRect& r);
  void FrameRect(const TRect& r);
  // Inverts every other pixel of the rectangle's border; drawing it twice restores it.
  void DrawFocusRect(const TRect& r);
  void FloodFill(Integer x, Integer y, TColor color, TFillStyle style);
  TColor Pixel(Integer x, Integer y);
  void SetPixel(Integer x, Integer y, TColor color);

  // Text (Windows-1252).
  void TextOut(Integer x, Integer y, const String& text);
  void TextRect(const TRect& r, Integer x, Integer y, const String& text);
  Integer TextWidth(const String& text);
  Integer TextHeight(const String& text);
  TSize TextExtent(const String& text);
  TTextMetric TextMetrics();

  // Pictures and copying.
  void Draw(Integer x, Integer y, TGraphic* graphic);
  void StretchDraw(const TRect& r, TGraphic* graphic);
  void CopyRect(const TRect& dest, TCanvas* source, const TRect& sourceRect);
  // Copies source from bitmap with pixels of color replaced by the brush.
  void BrushCopy(const TRect& dest, TBitmap* bitmap, const TRect& source, TColor color);

  // Device-level state (the Windows functions below use these).
  Integer BkMode() const { return bkMode_; }
  void SetBkMode(Integer mode) { bkMode_ = mode; }
  TColor BkColor() const { return bkColor_; }
  void SetBkColor(TColor color) { bkColor_ = color; }
  TColor TextColor() const { return textColor_; }
  void SetTextColor(TColor color) { textColor_ = color; }
  UINT TextAlign() const { return textAlign_; }
  void SetTextAlign(UINT align) { textAlign_ = align; }
  void SetTextJustification(Integer breakExtra, Integer breakCount);
  // Clip region in device pixels; none means the whole device.
  bool HasClip() const { return clip_ != nullptr; }
  const QRegion* ClipRegion() const { return clip_.get(); }
  void SetClipRegion(const QRegion* region);
  TRect ClipRect();
  // The device's resolution and size; printer canvases answer more (see GetDeviceCaps).
  virtual Integer DeviceCaps(Integer index);

  // Blits in device pixels (negative sizes mirror).
  void BitBlt(Integer x, Integer y, Integer w, Integer h, TCanvas* source, Integer sx, Integer sy, DWORD rop);
  void StretchBlt(Integer x, Integer y, Integer w, Integer h, TCanvas* source, Integer sx, Integer sy,
                  Integer sw, Integer sh, DWORD rop);
  void StretchImage(const TRect& dest, const QImage& source, const TRect& sourceRect, DWORD rop);
  void PatBlt(Integer x, Integer y, Integer w, Integer h, DWORD rop);
  // Source where the mask is white, the background operation where it is black.
  void MaskBlt(Integer x, Integer y, Integer w, Integer h, TCanvas* source, Integer sx, Integer sy,
               TBitmap* mask, Integer mx, Integer my, DWORD foreRop, DWORD backRop);

  // Text helpers shared with the Windows-style functions.
  QString ToUnicode(const String& text) const;
  const QFont& QtFont();
  const QFontMetrics& Metrics();
  // Draws Unicode text with its cell's top-left at (x, y), honouring background mode,
  // text colour, alignment, justification and escapement. Returns the advance.
  Integer DrawTextCell(Integer x, Integer y, const QString& text, const QRegion* extraClip = nullptr);
  Integer MeasureText(const QString& text);
  // The text's advance in the font, without the justification's extra pixels; the last text
  // measured is remembered, as a text is often measured to place it and then as it is drawn,
  // and texts measured in the same font at the same resolution on any canvas are shaped once
  // (platform/gui/TextAdvances.h).
  Integer Advance(const QString& text);

 protected:
  // Hooks for canvases that pick their device late (controls) or re-resolve fonts (printers).
  virtual void CreateHandle() {}
  virtual void Changing();
  virtual void Changed();
  void RequireDevice();

 private:
  void FontChanged();
  void BrushChanged();
  void PenChanged();
  QRegion EffectiveClip();
  void ApplyPainterState();
  void ShapeBrushFill(const class QPainterPath& path);
  void StrokePath(const class QPainterPath& path);
  // The figures drawn in a bounding box (ellipses, arcs): nothing for an empty box; Trace
  // adds the outline to the path, which is filled with the brush when filled, then stroked.
  template <class Trace>
  void DrawFigure(Integer x1, Integer y1, Integer x2, Integer y2, bool filled, Trace trace);
  // The text cell's box for the advance, placed by the text alignment at (x, y).
  TRect TextCellBox(Integer x, Integer y, Integer width);
  // Whether every glyph of the text drawn at (x, y) lies inside r, so that clipping to r
  // would change nothing.
  bool TextInside(const TRect& r, Integer x, Integer y, const QString& text);
  void PlotLine(TPoint from, TPoint to, Integer& styleCounter);
  void PlotPixels(const std::vector<TPoint>& on, const std::vector<TPoint>& gaps);
  void FillRegion(const QRegion& region);
  std::uint32_t PatternPixel(Integer x, Integer y) const;
  bool ThinPen() const;

  QPaintDevice* device_ = nullptr;
  QImage* image_ = nullptr;
  std::unique_ptr<QPainter> painter_;
  std::unique_ptr<TFont> font_;
  std::unique_ptr<TPen> pen_;
  std::unique_ptr<TBrush> brush_;
  std::unique_ptr<QFont> qfont_;
  // What qfont_ was made from: assigning the same font again, or changing only its colour or
  // angle, keeps the Qt font, its metrics and the last measure, as cells often do.
  struct TQtFontSource {
    String Name;
    Integer Height = 0;
    TFontPitch Pitch = fpDefault;
    TFontStyles Style;
    bool operator==(const TQtFontSource&) const = default;
  };
  TQtFontSource qfontSource_;
  std::unique_ptr<QFontMetrics> metrics_;
  // The text metrics of the font and device but their resolution, which DeviceCaps answers.
  std::unique_ptr<TTextMetric> textMetrics_;
  // The last text measured with metrics_ and its advance (see Advance).
  std::unique_ptr<QString> measuredText_;
  Integer measuredAdvance_ = -1;
  // The font and resolution of metrics_ among the advances every canvas shares; 0 until asked.
  std::uint64_t advancesFontId_ = 0;
  // The painter holds QtFont() from a text drawn without saving the painter's state.
  bool painterHasFont_ = false;
  std::unique_ptr<QRegion> clip_;
  std::unique_ptr<QImage> brushTile_;
  TCopyMode copyMode_ = SRCCOPY;
  TPoint penPos_;
  Integer lockCount_ = 0;
  Integer bkMode_ = OPAQUE;
  TColor bkColor_ = clWhite;
  TColor textColor_ = clBlack;
  UINT textAlign_ = 0;
  Integer justifyExtra_ = 0;
  Integer justifyCount_ = 0;
};
