// The auto layout's picture. The miniature page and the marker that joins it to the laid-out
// fields follow the options; the sample values are only suggestive.
#include "report/designer/pictures/AutoLayoutBitmap.h"

namespace {

// Each caption heads the column of the same index in kLayoutRows. The drawing loops use fixed
// counts of 4 columns and 3 rows, so they must change together with these tables.
const char* const kLayoutCaptions[] = {"Company", "Region", "City", "State"};
const char* const kLayoutRows[][4] = {{"Sunrise Co", "Central", "Kato", "NV"},
                                      {"Blue Reef", "Central", "Lomas", "AZ"},
                                      {"Coral Inc", "North", "Tarin", "OR"}};

// DrawPage leaves the label or data font on the canvas, so each small text sets every font
// property again. The clear brush keeps the text from painting a background.
void SmallText(TCanvas* aCanvas, TColor aColor) {
  aCanvas->Font()->SetName("SMALL FONTS");
  aCanvas->Font()->SetSize(5);
  aCanvas->Font()->SetStyle({});
  aCanvas->Font()->SetColor(aColor);
  aCanvas->Brush()->SetStyle(bsClear);
}

}  // namespace

TppAutoLayoutBitmap::TppAutoLayoutBitmap()
    : dataFont_(std::make_unique<TFont>()), labelFont_(std::make_unique<TFont>()) {
  // The size has to hold the largest layout: the tabular cells reach x = 201 and y = 137.
  Color = clWhite;
  Width = 210;
  Height = 145;
}

void TppAutoLayoutBitmap::Draw(TCanvas* aCanvas) {
  DrawPage(aCanvas);
  if (Tabular) DrawTabular(aCanvas);
  else DrawVertical(aCanvas);
}

// The page is twice as tall when it shows both the label and the value.
void TppAutoLayoutBitmap::DrawPage(TCanvas* aCanvas) {
  const bool both = ShowLabels && ShowData;
  // With both texts the page frame ends at y = 76, with one at y = 41. DrawMarker repeats this
  // calculation to find the page's bottom edge.
  const Integer d = both ? 70 : 35;
  // The black block goes first; the page then covers all but a strip at its right and bottom,
  // which remains as a shadow.
  ppGlyphFillRect(aCanvas, 10, 8, 160, d + 9, clBlack);
  ppGlyphFrameRect(aCanvas, 5, 6, 158, d + 6, clBlack);
  ppGlyphFillRect(aCanvas, 6, 7, 157, d + 5, clWhite);
  aCanvas->Brush()->SetStyle(bsClear);
  if (both) {
    aCanvas->Font()->Assign(LabelFont());
    ppGlyphTextRect(aCanvas, 14, 14, 150, 30, kLayoutCaptions[0]);
    aCanvas->Font()->Assign(DataFont());
    ppGlyphTextRect(aCanvas, 14, 45, 150, 30, kLayoutRows[0][0]);
  } else if (ShowLabels) {
    aCanvas->Font()->Assign(LabelFont());
    ppGlyphTextRect(aCanvas, 14, 14, 150, 30, kLayoutCaptions[0]);
  } else {
    aCanvas->Font()->Assign(DataFont());
    ppGlyphTextRect(aCanvas, 14, 14, 150, 30, kLayoutRows[0][0]);
  }
}

void TppAutoLayoutBitmap::DrawTabular(TCanvas* aCanvas) {
  for (int c = 0; c < 4; ++c) {
    // Columns start at 36, 78, 120 and 162. The first one is black and the others silver, so the
    // field the marker surrounds stands out.
    const Integer x = 36 + 42 * c;
    if (ShowLabels) {
      SmallText(aCanvas, c == 0 ? clBlack : clSilver);
      ppGlyphTextOut(aCanvas, x, 96, kLayoutCaptions[c]);
      if (LabelGrid) ppGlyphFrameRect(aCanvas, x - 2, 93, x + 39, 103, clSilver);
    }
    if (!ShowData) continue;
    for (int r = 0; r < 3; ++r) {
      SmallText(aCanvas, c == 0 ? clBlack : clSilver);
      ppGlyphTextOut(aCanvas, x, 108 + 11 * r, kLayoutRows[r][c]);
      if (DataGrid) ppGlyphFrameRect(aCanvas, x - 2, 105 + 11 * r, x + 39, 115 + 11 * r, clSilver);
    }
  }
  // The marker surrounds the first column's top cells: 91 to 116 for label and value, 91 to 103
  // for the label alone, 103 to 115 for the value alone.
  const Integer b = ShowLabels ? 91 : 103;
  DrawMarker(aCanvas, 34, b, 83, b + (ShowLabels && ShowData ? 25 : 12));
}

void TppAutoLayoutBitmap::DrawVertical(TCanvas* aCanvas) {
  for (int c = 0; c < 4; ++c) {
    // Fields run down the picture 11 pixels apart, so only the first sample record is used, one
    // value per line.
    const Integer y = 94 + 11 * c;
    if (ShowLabels) {
      SmallText(aCanvas, c == 0 ? clBlack : clSilver);
      ppGlyphTextOut(aCanvas, 40, y, kLayoutCaptions[c]);
      if (LabelGrid) ppGlyphFrameRect(aCanvas, 36, y - 3, 84, y + 7, clSilver);
    }
    if (ShowData) {
      SmallText(aCanvas, c == 0 ? clBlack : clSilver);
      ppGlyphTextOut(aCanvas, 90, y, kLayoutRows[0][c]);
      if (DataGrid) ppGlyphFrameRect(aCanvas, 86, y - 3, 150, y + 7, clSilver);
    }
  }
  // Here the marker covers the first line: x from 34 to 134 with both parts, 34 to 84 with the
  // label alone, 84 to 134 with the value alone.
  const Integer b = ShowLabels ? 34 : 84;
  DrawMarker(aCanvas, b, 91, b + (ShowLabels && ShowData ? 100 : 50), 103);
}

// A dotted silver rectangle whose four corners are joined to the miniature page.
void TppAutoLayoutBitmap::DrawMarker(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2) {
  // Stepping by two pixels makes the dots.
  for (Integer x = x1; x <= x2; x += 2) {
    aCanvas->SetPixel(x, y1, clSilver);
    aCanvas->SetPixel(x, y2, clSilver);
  }
  for (Integer y = y1; y <= y2; y += 2) {
    aCanvas->SetPixel(x1, y, clSilver);
    aCanvas->SetPixel(x2, y, clSilver);
  }
  // This must equal the bottom of the frame in DrawPage, and 5 and 158 its left and right edges,
  // or the joining lines miss the page corners.
  const Integer pageBottom = (ShowLabels && ShowData ? 70 : 35) + 6;
  ppGlyphLine(aCanvas, x1, y1, 5, pageBottom, clSilver);
  ppGlyphLine(aCanvas, x2, y1, 158, pageBottom, clSilver);
  ppGlyphLine(aCanvas, x1, y2, 5, pageBottom, clSilver);
  ppGlyphLine(aCanvas, x2, y2, 158, pageBottom, clSilver);
}
