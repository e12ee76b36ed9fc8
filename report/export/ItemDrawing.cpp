// Drawing page items onto bitmaps, for the writers that put pictures of items in their
// output (graphic pages, HTML, RTF, PDF).
#include <algorithm>
#include <cmath>

#include "platform/gui/RasterOps.h"
#include "report/export/ExportRoutines.h"
#include "report/export/ExtraFormat.h"

// Builds a thick line from w one-pixel strokes, each a step further in from the edge named by
// Position, so the line stays inside Rect across its thickness. A pen width of zero or less counts
// as 1.
void TExtraFormat::DrawLineItem(TCanvas* Canvas, TReportLineItem& Item, const TRect& Rect) {
  Canvas->SetPen(Item.Pen());
  Canvas->Pen()->SetWidth(1);
  const Integer w = Item.Pen()->Width() > 0 ? Item.Pen()->Width() : 1;
  const int passes = Item.DoubleLine ? 2 : 1;
  for (int pass = 0; pass < passes; ++pass) {
    for (Integer k = 0; k < w; ++k) {
      // The second line of a double one starts 2 * w in, leaving a gap as wide as the line itself:
      // with w = 2 the strokes lie at offsets 0 and 1, then 4 and 5.
      const Integer o = k + 2 * w * pass;
      switch (Item.Position) {
        case lpTopEdge:
          Canvas->MoveTo(Rect.Left, Rect.Top + o);
          Canvas->LineTo(Rect.Right, Rect.Top + o);
          break;
        case lpBottomEdge:
          // Bottom is just past the last row of the box, hence the extra 1; the right edge does
          // the same.
          Canvas->MoveTo(Rect.Left, Rect.Bottom - o - 1);
          Canvas->LineTo(Rect.Right, Rect.Bottom - o - 1);
          break;
        case lpLeftEdge:
          Canvas->MoveTo(Rect.Left + o, Rect.Top);
          Canvas->LineTo(Rect.Left + o, Rect.Bottom);
          break;
        case lpRightEdge:
          Canvas->MoveTo(Rect.Right - o - 1, Rect.Top);
          Canvas->LineTo(Rect.Right - o - 1, Rect.Bottom);
          break;
        default: break;
      }
    }
  }
}

void TExtraFormat::DrawShapeItem(TCanvas* Canvas, TReportShapeItem& Item, const TRect& Rect) {
  Canvas->SetBrush(Item.Brush());
  Canvas->SetPen(Item.Pen());
  if (Item.Pen()->Width() <= 0) Canvas->Pen()->SetWidth(1);
  // The centred square: the shorter side, moved by half the difference along the longer one.
  const Integer side = std::min(Rect.Width(), Rect.Height());
  TRect square{Rect.Left, Rect.Top, Rect.Left + side, Rect.Top + side};
  // A box of 100 x 60 gives side 60, shiftX 20 and shiftY 0. One of the two shifts is zero in
  // every case.
  const Integer shiftX = (Rect.Width() - side) / 2, shiftY = (Rect.Height() - side) / 2;
  square = {square.Left + shiftX, square.Top + shiftY, square.Right + shiftX, square.Bottom + shiftY};
  const Integer cx = MicronsToPixels(Item.XCornerRound, ScreenPixelsPerInch);
  const Integer cy = MicronsToPixels(Item.YCornerRound, ScreenPixelsPerInch);
  switch (Item.Shape) {
    case 0: Canvas->Ellipse(square); break;
    case 1: Canvas->Ellipse(Rect); break;
    case 3: Canvas->Rectangle(square); break;
    case 4: Canvas->RoundRect(square.Left, square.Top, square.Right, square.Bottom, cx, cy); break;
    case 5: Canvas->RoundRect(Rect.Left, Rect.Top, Rect.Right, Rect.Bottom, cx, cy); break;
    // Shape 2 and any unlisted value fill the whole box as a plain rectangle.
    default: Canvas->Rectangle(Rect); break;
  }
}

namespace {

// Where the picture goes inside the work bitmap of r x s pixels, for a picture of W x H.
TRect ImageDestination(const TReportImageItem& Item, bool FullSize, Integer W, Integer H, Integer r, Integer s) {
  if (FullSize) return {0, 0, W, H};
  if (Item.Stretch && Item.MaintainAspectRatio) {
    // The smaller ratio lets both sides fit, and it may also enlarge. A 200 x 100 picture in a 100
    // x 100 box has m = 0.5 and becomes 100 x 50; centred, it starts at y = 25. W and H must not
    // be zero here, which DrawImageItem checks beforehand.
    const Double m = std::min(static_cast<Double>(s) / H, static_cast<Double>(r) / W);
    const Integer w = static_cast<Integer>(std::trunc(W * m)), h = static_cast<Integer>(std::trunc(H * m));
    if (!Item.Center) return {0, 0, w, h};
    const Integer x = (r - w) / 2, y = (s - h) / 2;
    return {x, y, x + w, y + h};
  }
  if (Item.Stretch) return {0, 0, r, s};
  if (Item.Center) {
    // A picture larger than the box gets a negative start, so both sides overhang: W = 120 in r =
    // 100 gives x = -10.
    const Integer x = (r - W) / 2, y = (s - H) / 2;
    return {x, y, x + W, y + H};
  }
  return {0, 0, W, H};
}

}  // namespace

void TExtraFormat::DrawImageItem(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, TPixelFormat PixelFormat,
                                 bool DrawNatural, bool FullSize, bool ResizeTarget, const TRect& Rect,
                                 TReportImageItem& Item) {
  TGraphic* picture = Item.Picture()->Graphic();
  if (!picture) return;
  const Double scale = static_cast<Double>(PixelsPerInch) / ScreenPixelsPerInch;
  const Integer W = static_cast<Integer>(std::trunc(picture->Width() * scale));
  const Integer H = static_cast<Integer>(std::trunc(picture->Height() * scale));
  // A very small picture can truncate to zero pixels, and ImageDestination divides by both sizes.
  if (W <= 0 || H <= 0) return;
  const Integer r = Rect.Width(), s = Rect.Height();

  TBitmap work;
  work.SetPixelFormat(PixelFormat);
  work.SetSize(DrawNatural ? W : r, DrawNatural ? H : s);
  ClearBitmap(work);
  const TRect D = ImageDestination(Item, FullSize, W, H, r, s);

  // Done before any drawing, because Canvas may be Target's own, as it is when the PDF writer's
  // DrawImage calls this.
  if (ResizeTarget && Target) {
    Target->SetPixelFormat(work.PixelFormat());
    Target->SetSize(work.Width(), work.Height());
  }
  // The natural path draws on Target alone and leaves Canvas untouched; work then only supplies
  // the format and size.
  if (DrawNatural) {
    if (Target) Target->Canvas()->Draw(0, 0, picture);
  } else {
    // Going through work crops whatever part of D lies outside the box before it reaches Canvas.
    work.Canvas()->StretchDraw(D, picture);
    Canvas->SetCopyMode(SRCCOPY);
    Canvas->CopyRect(Rect, work.Canvas(), TRect{0, 0, r, s});
  }
  // Only a stretched picture that shrinks gets here, since the other placements return W x H or
  // larger. Target was not shrunk, so the item's box has to carry the reduction. The change stays
  // in the caller's item, and PrepareImage stores the differences to repeat them for an identical
  // picture.
  if (DrawNatural && (D.Width() < W || D.Height() < H)) {
    // The box moves to where the picture shows.
    Item.Top += ScreenPixelsToMicrons(D.Top);
    Item.Left += ScreenPixelsToMicrons(D.Left);
    Item.Width = ScreenPixelsToMicrons(D.Width());
    Item.Height = ScreenPixelsToMicrons(D.Height());
  }
}

void TExtraFormat::DrawRichTextItem(TBitmap* Target, TCanvas* Canvas, Integer PixelsPerInch, bool Scale300,
                                    const TRect& Rect, TReportRichTextItem& Item) {
  if (Item.RichEdit()) Item.RichEdit()->Draw(Target, Canvas, PixelsPerInch, Scale300, Rect);
}

// Renders the item's text as a one-bit picture, which the PDF writer uses as an image mask. Only
// the font's name and size are taken over, and the colour is always black.
void TExtraFormat::DrawCheckBoxItem(TBitmap& Target, TReportTextItem& Item, Integer PixelsPerInch, const TRect& Rect) {
  Target.SetPixelFormat(pf8bit);
  Target.SetSize(Rect.Width(), Rect.Height());
  ClearBitmap(Target);
  TFont* font = Target.Canvas()->Font();
  font->SetName(Item.Font()->Name());
  font->SetPixelsPerInch(PixelsPerInch);
  const Integer size = Item.Font()->Size();
  // Takes off a tenth, truncated: 12 becomes 11, while sizes below 10 stay as they are.
  font->SetSize(size - static_cast<Integer>(std::trunc(size * 0.1)));
  font->SetColor(clBlack);
  Target.Canvas()->TextOut(0, 1, Item.Text);
  Target.SetPixelFormat(pf1bit);
}
