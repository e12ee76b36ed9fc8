#include "report/dataaccess/design/QueryWizardPictures.h"

namespace {

constexpr Integer kPictureHeight = 80;

// A head pointing right: the vertical side from (x, yTop) to (x, yTop + 2h), the tip at
// (x + h, yTop + h); its shadow one pixel below the lower slope.
void ArrowRight(TCanvas* c, Integer x, Integer yTop, Integer h) {
  for (Integer d = 0; d <= h; ++d) ppGlyphLine(c, x + d, yTop + d, x + d, yTop + 2 * h - d, clAqua);
  ppGlyphLine(c, x + 1, yTop + 2 * h + 1, x + h + 1, yTop + h + 1, clGray);
}

// A head pointing down: the top side from (xLeft, y) to (xLeft + 2h, y), the tip at
// (xLeft + h, y + h); its shadow one pixel right of the right slope.
void ArrowDown(TCanvas* c, Integer xLeft, Integer y, Integer h) {
  for (Integer d = 0; d <= h; ++d) ppGlyphLine(c, xLeft + d, y + d, xLeft + 2 * h - d, y + d, clAqua);
  ppGlyphLine(c, xLeft + 2 * h + 1, y + 1, xLeft + h + 1, y + h + 1, clGray);
}

// A cyan bar with a grey shadow below and to the right.
void Bar(TCanvas* c, Integer x1, Integer y1, Integer x2, Integer y2) {
  ppGlyphLine(c, x1 + 1, y2 + 1, x2 + 1, y2 + 1, clGray);
  ppGlyphLine(c, x2 + 1, y1 + 1, x2 + 1, y2 + 1, clGray);
  ppGlyphFillRect(c, x1, y1, x2, y2, clAqua);
}

// A small triangle of background silver: the right angle at the second point.
void Trim(TCanvas* c, TPoint a, TPoint b, TPoint d) {
  ppGlyphLine(c, a.X, a.Y, b.X, b.Y, clSilver);
  ppGlyphLine(c, b.X, b.Y, d.X, d.Y, clSilver);
  ppGlyphLine(c, a.X, a.Y, d.X, d.Y, clSilver);
}

// The cells of a data grid's row in the given columns (see TppMetaBitmap::DrawDataGrid).
void FloodCells(TCanvas* c, Integer x, Integer y, Integer aRow, Integer aFirstColumn, Integer aLastColumn) {
  for (Integer col = aFirstColumn; col <= aLastColumn; ++col) ppGlyphFloodFill(c, x + 3 + 12 * col, y + 7 + 4 * aRow, clAqua);
}

}  // namespace

TdaSelectTablesBitmap::TdaSelectTablesBitmap() {
  Color = clSilver;
  Width = 145;
  Height = kPictureHeight;
}

void TdaSelectTablesBitmap::Draw(TCanvas* c) {
  DrawFieldColumns(c, 2, 6, true, false, false);
  DrawFieldColumns(c, 12, 24, false, true, false);
  DrawFieldColumns(c, 22, 42, false, false, true);
  // Each table's bar meets the upright that leads to the arrow.
  for (const Integer y : {16, 34, 52}) {
    const Integer from = 33 + (y - 16) / 18 * 10;
    Bar(c, from, y, 60, y + 3);
  }
  Bar(c, 60, 16, 65, 55);
  ppGlyphLine(c, 60, 15, 65, 15, clTeal);
  Bar(c, 65, 37, 72, 43);
  ppGlyphLine(c, 65, 36, 72, 36, clTeal);
  ArrowRight(c, 73, 31, 9);
  DrawDataGrid(c, 86, 20, 4, 9, {});
}

TdaSelectFieldsBitmap::TdaSelectFieldsBitmap() {
  Color = clSilver;
  Width = 145;
  Height = kPictureHeight;
}

void TdaSelectFieldsBitmap::Draw(TCanvas* c) {
  DrawDataGrid(c, 2, 2, 5, 5, {true, false, true, true});
  // From the middle of each chosen column down to the bar along the bottom.
  for (const Integer col : {0, 2, 3}) {
    const Integer left = 2 + 3 + 12 * col + 3;
    Bar(c, left, 31, left + 4, 51);
  }
  Bar(c, 6, 51, 78, 57);
  Trim(c, {6, 58}, {6, 60}, {8, 60});
  ArrowRight(c, 79, 45, 9);
  DrawDataGrid(c, 96, 20, 3, 9, {});
}

TdaGroupFieldsBitmap::TdaGroupFieldsBitmap() {
  Color = clSilver;
  Width = 160;
  Height = kPictureHeight;
}

void TdaGroupFieldsBitmap::Draw(TCanvas* c) {
  DrawDataGrid(c, 2, 6, 5, 12, {});
  for (Integer row = 0; row < 12; ++row) FloodCells(c, 2, 6, row, 0, 2);
  // Five rows leave for the collector bar.
  for (Integer line = 0; line < 5; ++line) {
    const Integer y = 17 + 8 * line;
    ppGlyphLine(c, 69, y + 1, 80, y + 1, clGray);
    ppGlyphLine(c, 68, y, 79, y, clAqua);
  }
  Bar(c, 80, 15, 85, 55);
  Bar(c, 85, 42, 88, 48);
  Trim(c, {80, 15}, {80, 17}, {82, 15});
  Trim(c, {80, 55}, {80, 53}, {82, 55});
  ArrowRight(c, 89, 36, 9);
  DrawDataGrid(c, 99, 20, 4, 6, {});
  FloodCells(c, 99, 20, 0, 0, 3);
}

TdaSearchCriteriaBitmap::TdaSearchCriteriaBitmap() {
  Color = clSilver;
  Width = 145;
  Height = kPictureHeight;
}

void TdaSearchCriteriaBitmap::Draw(TCanvas* c) {
  DrawDataGrid(c, 2, 6, 5, 14, {});
  DrawFunnel(c, 94, 24);
  // Along the top from the grid, then down into the funnel.
  Bar(c, 68, 4, 114, 9);
  ppGlyphLine(c, 68, 3, 114, 3, clTeal);
  Bar(c, 105, 9, 111, 16);
  Trim(c, {112, 3}, {114, 5}, {114, 3});
  ArrowDown(c, 99, 17, 9);
  DrawDataGrid(c, 88, 58, 3, 3, {});
}

TdaSortFieldsBitmap::TdaSortFieldsBitmap() {
  Color = clSilver;
  Width = 160;
  Height = kPictureHeight;
}

void TdaSortFieldsBitmap::Draw(TCanvas* c) {
  DrawSortList(c, 0, 16, 3, false, false);
  DrawSortList(c, 94, 16, 3, true, false);
  for (Integer row = 0; row < 3; ++row) {
    const Integer y = 30 + 12 * row;
    ppGlyphLine(c, 66, y + 1, 77, y + 1, clGray);
    ppGlyphLine(c, 65, y, 76, y, clAqua);
  }
  Bar(c, 76, 28, 80, 67);
  Bar(c, 80, 52, 82, 58);
  Trim(c, {76, 28}, {76, 30}, {78, 28});
  Trim(c, {76, 67}, {76, 65}, {78, 67});
  ArrowRight(c, 83, 46, 9);
}
