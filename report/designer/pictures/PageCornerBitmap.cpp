// The report wizard's pictures. Only what ties a picture to its choice is exact (sizes,
// background, the page corner, the callout of the style pictures, their fonts and colours);
// the sample rows are drawn to suggest the layout.
#include "report/designer/pictures/PageCornerBitmap.h"

#include "report/designer/pictures/SerifFont.h"

namespace {

const char* const kSmallFonts = "SMALL FONTS";
// The captions head the columns of kValues in the same order; the loops over both count to four.
const char* const kCaptions[] = {"COMPANY", "REGION", "CITY", "STATE"};
const char* const kValues[][4] = {{"Sunrise Co", "Central", "Kato", "NV"},
                                  {"Blue Reef", "Central", "Lomas", "AZ"},
                                  {"Coral Inc", "North", "Tarin", "OR"},
                                  {"Deep Water", "North", "Veldt", "WA"}};
const char* const kStreets[] = {"12 Elm St",   "4 Bay Rd",   "88 Hill Ave", "7 Pier Ln",
                                "31 Oak Ct",   "9 Dune Way", "50 Cove Dr"};
// The outline pictures print these beside kStreets, entry by entry, so both tables need seven
// entries. Their sum, $10,455, is written out as a literal in DrawOutlineBody and has to follow a
// change here.
const char* const kAmounts[] = {"$1,200", "$860", "$2,450", "$975", "$1,310", "$640", "$3,020"};

void UseFont(TCanvas* aCanvas, const char* aFace, Integer aSize, TFontStyles aStyle, TColor aColor) {
  TFont* font = aCanvas->Font();
  font->SetName(aFace);
  font->SetSize(aSize);
  font->SetStyle(aStyle);
  font->SetColor(aColor);
  aCanvas->Brush()->SetStyle(bsClear);
}

// Clears the brush itself, so the ground behind the letters stays visible even when the caller set
// its font without UseFont.
void Write(TCanvas* aCanvas, Integer x, Integer y, const String& aText) {
  aCanvas->Brush()->SetStyle(bsClear);
  ppGlyphTextOut(aCanvas, x, y, aText);
}

// Draws every second pixel, starting at the top left. With an odd width or height the last step
// falls one short of the far edge: from 43 to 132 the dots end at 131, and the corner at (132, 73)
// stays blank.
void DottedFrame(TCanvas* aCanvas, Integer x1, Integer y1, Integer x2, Integer y2) {
  for (Integer x = x1; x <= x2; x += 2) {
    aCanvas->SetPixel(x, y1, clSilver);
    aCanvas->SetPixel(x, y2, clSilver);
  }
  for (Integer y = y1; y <= y2; y += 2) {
    aCanvas->SetPixel(x1, y, clSilver);
    aCanvas->SetPixel(x2, y, clSilver);
  }
}

// The four captions in 5-point bold black at y.
void Captions(TCanvas* aCanvas, Integer y) {
  UseFont(aCanvas, kSmallFonts, 5, {fsBold}, clBlack);
  // Columns start at 49, 91, 133 and 175. Rows and the grid of the block layout use the same pitch
  // of 42, so a change here must be made there too.
  for (int c = 0; c < 4; ++c) Write(aCanvas, 49 + 42 * c, y, kCaptions[c]);
}

// Rows from y on; a value repeated from the row above is left out when asked.
void Rows(TCanvas* aCanvas, Integer y, bool aSkipRepeats, bool aStep) {
  UseFont(aCanvas, kSmallFonts, 5, {}, clBlack);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Just the first two columns can be blanked, and the first row is always complete. With
      // these values "Central" is missing from the second row and "North" from the fourth. Making
      // a String of one side compares the text and not the pointers.
      if (aSkipRepeats && c < 2 && r > 0 && String(kValues[r][c]) == kValues[r - 1][c]) continue;
      // A stepped row moves its columns right by 0, 6, 12 and 18 pixels, which puts them at 49,
      // 97, 145 and 193.
      const Integer step = aStep ? 6 * c : 0;
      Write(aCanvas, 49 + 42 * c + step, y + 10 * r, kValues[r][c]);
    }
}

}  // namespace

// ---- page corner and layouts ----

TppPageCornerBitmap::TppPageCornerBitmap() {
  // The derived layout and style pictures set no size of their own, and their fixed coordinates
  // rely on this 225 by 201 area.
  Color = clBtnShadow;
  Width = 225;
  Height = 201;
}

void TppPageCornerBitmap::Draw(TCanvas* aCanvas) {
  ppGlyphLine(aCanvas, 0, 0, 0, Height - 1, clBlack);
  ppGlyphLine(aCanvas, 0, 0, Width - 1, 0, clBlack);
  // The white runs to the right and bottom edges without a border there, so it reads as the upper
  // left part of a larger page.
  ppGlyphFillRect(aCanvas, 40, 15, Width - 1, Height - 1, clWhite);
}

// Every layout picture calls its base's Draw first and adds to it. The order matters, because the
// page corner fills the page with white and would wipe out anything drawn before it.
void TppLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppPageCornerBitmap::Draw(aCanvas);
  UseFont(aCanvas, kSmallFonts, 7, {fsBold}, clSilver);
  Write(aCanvas, 49, 27, "Customers");
}

// Stops after the captions, between the rules at 48 and 59. The stepped and block pictures build
// on this and add their own rows from 64 down.
void TppStandardLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppLayoutBitmap::Draw(aCanvas);
  ppGlyphLine(aCanvas, 45, 22, 215, 22, clSilver);
  ppGlyphLine(aCanvas, 45, 48, 215, 48, clBlack);
  Captions(aCanvas, 52);
  ppGlyphLine(aCanvas, 45, 59, 215, 59, clBlack);
}

void TppTabularLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppLayoutBitmap::Draw(aCanvas);
  Captions(aCanvas, 50);
  ppGlyphLine(aCanvas, 45, 59, 215, 59, clBlack);
  // Repeated values stay in, so each of the four rows is complete.
  Rows(aCanvas, 64, false, false);
}

void TppVerticalLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppLayoutBitmap::Draw(aCanvas);
  // One rule for each of three records, 47 pixels apart. The four lines of a record start 4, 14,
  // 24 and 34 below its rule: the first record's last line is at 84, which leaves 13 pixels to the
  // next rule at 97.
  const Integer rules[] = {50, 97, 144};
  for (int r = 0; r < 3; ++r) {
    ppGlyphLine(aCanvas, 45, rules[r], 215, rules[r], clBlack);
    for (int c = 0; c < 4; ++c) {
      // The font is switched twice per line because the bold caption and the plain value stand
      // side by side.
      UseFont(aCanvas, kSmallFonts, 5, {fsBold}, clBlack);
      Write(aCanvas, 49, rules[r] + 4 + 10 * c, kCaptions[c]);
      UseFont(aCanvas, kSmallFonts, 5, {}, clBlack);
      Write(aCanvas, 100, rules[r] + 4 + 10 * c, kValues[r][c]);
    }
  }
}

void TppSteppedLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppStandardLayoutBitmap::Draw(aCanvas);
  Rows(aCanvas, 64, true, true);
}

void TppBlockLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppStandardLayoutBitmap::Draw(aCanvas);
  Rows(aCanvas, 64, true, false);
  // The grid lies 3 pixels left of and above the text: the verticals at 46, 88, 130, 172 and 214
  // go with text from 49, the horizontals at 61 to 101 with rows from 64. It fits because these
  // rows are drawn without the step.
  for (int c = 0; c <= 4; ++c) ppGlyphLine(aCanvas, 46 + 42 * c, 61, 46 + 42 * c, 101, clSilver);
  for (int r = 0; r <= 4; ++r) ppGlyphLine(aCanvas, 46, 61 + 10 * r, 214, 61 + 10 * r, clSilver);
}

namespace {

// What the outline and align-left pictures share: the rules, the three group headings (each
// aStep further right than the one above) and the location rows with their amounts.
void DrawOutlineBody(TCanvas* aCanvas, Integer aStep) {
  // The step moves the headings and the left columns; the rules and the amounts stay where they
  // are. A step of 10 starts the headings at 49, 59 and 69, a step of 0 puts all three at 49.
  ppGlyphLine(aCanvas, 45, 22, 215, 22, clSilver);
  ppGlyphLine(aCanvas, 45, 45, 215, 45, clSilver);
  ppGlyphLine(aCanvas, 45, 70, 215, 70, clGray);
  UseFont(aCanvas, kSmallFonts, 6, {fsBold}, clGray);
  Write(aCanvas, 49, 52, kValues[0][0]);
  Write(aCanvas, 49 + aStep, 75, kValues[0][1]);
  UseFont(aCanvas, kSmallFonts, 6, {fsBold}, clBlack);
  Write(aCanvas, 49 + 2 * aStep, 88, kValues[0][2]);
  UseFont(aCanvas, kSmallFonts, 5, {fsBold}, clBlack);
  const char* const captions[] = {"LOCATION", "SQ. FT", "SALES"};
  // With a step of 10 the captions start at 69, 119 and 169, with 0 at 49, 99 and 149.
  for (int c = 0; c < 3; ++c) Write(aCanvas, 49 + 2 * aStep + 50 * c, 102, captions[c]);
  UseFont(aCanvas, kSmallFonts, 5, {}, clBlack);
  for (int r = 0; r < 7; ++r) {
    const Integer y = 112 + 10 * r;
    Write(aCanvas, 49 + 2 * aStep, y, kStreets[r]);
    // The row number becomes the leading digit, giving 1200 to 7200. Adding to '1' yields a digit
    // for r up to 8 at most, so more than nine rows would need another way.
    ppGlyphAlignedText(aCanvas, 130 + 2 * aStep, y, String(1, char('1' + r)) + "200", 1);
    ppGlyphAlignedText(aCanvas, 200, y, kAmounts[r], 1);
  }
  // The sum of the seven amounts, placed 12 pixels below the start of the last row at 172.
  ppGlyphAlignedText(aCanvas, 200, 184, "$10,455", 1);
  ppGlyphAlignedText(aCanvas, 200, 193, "$18,200", 1);
}

// Passed to both the outline body and its second decoration, so that the indented rules keep their
// place beside the indented text.
constexpr Integer kOutlineStep = 10;

// Lines as Outline 1 and Align Left 1 draw them: double title rules, the captions between rules.
void DrawFirstDecoration(TCanvas* aCanvas) {
  ppGlyphLine(aCanvas, 45, 40, 215, 40, clSilver);
  ppGlyphLine(aCanvas, 45, 42, 215, 42, clSilver);
  // This pair of rules encloses the captions that DrawOutlineBody writes at 102.
  ppGlyphLine(aCanvas, 45, 99, 215, 99, clBlack);
  ppGlyphLine(aCanvas, 45, 109, 215, 109, clBlack);
}

// Frames and rules as Outline 2 and Align Left 2 draw them.
void DrawSecondDecoration(TCanvas* aCanvas, Integer aStep) {
  // The positions follow DrawOutlineBody: the frame goes round the first heading at 52, the rule
  // at 84 lies under the second at 75, and the seven row rules run 7 pixels below the start of
  // each row. With a step of 10 the row rules begin at 65, 4 pixels left of their text at 69.
  ppGlyphFrameRect(aCanvas, 46, 49, 214, 62, clGray);
  ppGlyphLine(aCanvas, 45 + aStep, 84, 215, 84, clGray);
  ppGlyphLine(aCanvas, 45, 109, 215, 109, clSilver);
  for (int r = 0; r < 7; ++r) ppGlyphLine(aCanvas, 45 + 2 * aStep, 119 + 10 * r, 215, 119 + 10 * r, clSilver);
}

}  // namespace

void TppOutlineLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppLayoutBitmap::Draw(aCanvas);
  DrawOutlineBody(aCanvas, kOutlineStep);
}

void TppOutline1LayoutBitmap::Draw(TCanvas* aCanvas) {
  TppOutlineLayoutBitmap::Draw(aCanvas);
  DrawFirstDecoration(aCanvas);
}

void TppOutline2LayoutBitmap::Draw(TCanvas* aCanvas) {
  TppOutlineLayoutBitmap::Draw(aCanvas);
  DrawSecondDecoration(aCanvas, kOutlineStep);
}

void TppAlignLeftLayoutBitmap::Draw(TCanvas* aCanvas) {
  TppLayoutBitmap::Draw(aCanvas);
  // Shares the outline's body with a step of 0, which brings the headings and the rows to one left
  // edge.
  DrawOutlineBody(aCanvas, 0);
}

void TppAlignLeft1LayoutBitmap::Draw(TCanvas* aCanvas) {
  TppAlignLeftLayoutBitmap::Draw(aCanvas);
  DrawFirstDecoration(aCanvas);
}

void TppAlignLeft2LayoutBitmap::Draw(TCanvas* aCanvas) {
  TppAlignLeftLayoutBitmap::Draw(aCanvas);
  DrawSecondDecoration(aCanvas, 0);
}

// ---- styles ----

TppStyleBitmap::TppStyleBitmap()
    : titleFont_(std::make_unique<TFont>()), captionFont_(std::make_unique<TFont>()), dataFont_(std::make_unique<TFont>()) {}

// A null face stands for the serif font. The data font takes no style or colour: it is always
// plain black. The fonts belong to the picture, and Draw assigns them to the canvas when the
// callout's text is due.
void TppStyleBitmap::SetFonts(const char* aTitleFace, Integer aTitleSize, TFontStyles aTitleStyle, TColor aTitleColor,
                              const char* aCaptionFace, Integer aCaptionSize, TFontStyles aCaptionStyle,
                              TColor aCaptionColor, const char* aDataFace, Integer aDataSize) {
  const auto set = [](TFont* aFont, const char* aFace, Integer aSize, TFontStyles aStyle, TColor aColor) {
    aFont->SetName(aFace ? String(aFace) : String(ppSerifFontName));
    aFont->SetSize(aSize);
    aFont->SetStyle(aStyle);
    aFont->SetColor(aColor);
  };
  set(titleFont_.get(), aTitleFace, aTitleSize, aTitleStyle, aTitleColor);
  set(captionFont_.get(), aCaptionFace, aCaptionSize, aCaptionStyle, aCaptionColor);
  set(dataFont_.get(), aDataFace, aDataSize, {}, clBlack);
}

// Works from back to front: page, miniature report, dotted mark, connecting lines, then the
// callout over them with the sample text in the style's real fonts. A white title is written in
// black on the miniature, where white would vanish against the page.
void TppStyleBitmap::Draw(TCanvas* aCanvas) {
  TppPageCornerBitmap::Draw(aCanvas);
  // The miniature page.
  UseFont(aCanvas, kSmallFonts, 7, {fsBold}, TitleFont()->Color() == clWhite ? clBlack : TitleFont()->Color());
  Write(aCanvas, 48, 28, "Customers");
  ppGlyphFillRect(aCanvas, 46, 40, 214, 41, clBlack);
  ppGlyphFillRect(aCanvas, 46, 43, 214, 44, clSilver);
  for (int c = 0; c < 4; ++c) {
    // The first two captions, at 48 and 90, lie inside the dotted mark and take the style's
    // colour. The third starts at 132, on the mark's right edge, and is silver like the fourth.
    UseFont(aCanvas, kSmallFonts, 5, {fsBold}, c < 2 ? CaptionFont()->Color() : clSilver);
    Write(aCanvas, 48 + 42 * c, 50, kCaptions[c]);
  }
  UseFont(aCanvas, kSmallFonts, 5, {}, clBlack);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) Write(aCanvas, 48 + 42 * c, 60 + 8 * r, kValues[r][c]);
  DottedFrame(aCanvas, 43, 22, 132, 73);
  // Lines from the marked part to the callout.
  ppGlyphLine(aCanvas, 43, 22, 10, 86, clSilver);
  // The four lines join the corners of the mark to the matching corners of the callout. The lower
  // two cross the callout's area, so they must be drawn before its panel, which hides that part.
  ppGlyphLine(aCanvas, 132, 22, 155, 86, clSilver);
  ppGlyphLine(aCanvas, 43, 73, 10, 188, clSilver);
  ppGlyphLine(aCanvas, 132, 73, 155, 188, clSilver);
  // The callout: shadow, frame, white panel.
  ppGlyphFillRect(aCanvas, 14, 91, 159, 192, clBlack);
  // The shadow shows 3 pixels beyond the frame at the right and bottom; the white panel, drawn
  // last, covers the rest of it.
  ppGlyphFrameRect(aCanvas, 9, 85, 156, 189, clBlack);
  ppGlyphFillRect(aCanvas, 10, 86, 155, 188, clWhite);
  if (ShowBandBar) {
    // A height of 0 does not remove the bar but turns it into a line at row 92; ShowBandBar set to
    // false leaves out both.
    if (BandBarHeight > 0) ppGlyphFillRect(aCanvas, 12, 89, 153, 89 + BandBarHeight, BandBarColor);
    else ppGlyphLine(aCanvas, 12, 92, 153, 92, BandBarColor);
  }
  // White means no background, since the panel is white already. The fill comes before the text
  // because it covers the title's place at row 100.
  if (TitleBackground != clWhite) ppGlyphFillRect(aCanvas, 12, 92, 152, 133, TitleBackground);
  aCanvas->Brush()->SetStyle(bsClear);
  aCanvas->Font()->Assign(TitleFont());
  Write(aCanvas, 15, 100, "Customers");
  aCanvas->Font()->Assign(CaptionFont());
  Write(aCanvas, 18, 148, "Company");
  aCanvas->Font()->Assign(DataFont());
  Write(aCanvas, 19, 170, kValues[0][0]);
}

TppBoldStyleBitmap::TppBoldStyleBitmap() {
  SetFonts(nullptr, 19, {fsBold}, clMaroon, "ARIAL", 10, {fsBold}, clMaroon, nullptr, 9);
}

TppCasualStyleBitmap::TppCasualStyleBitmap() {
  BandBarColor = clTeal;
  SetFonts("ARIAL", 19, {fsBold}, clTeal, "ARIAL", 10, {fsBold}, clBlack, "ARIAL", 10);
}

TppCompactStyleBitmap::TppCompactStyleBitmap() {
  // Selects the line instead of the filled bar, as the formal style does.
  BandBarHeight = 0;
  SetFonts("HAETTENSCHWEILER", 28, {}, clBlack, "HAETTENSCHWEILER", 14, {}, clBlack, "ARIAL", 8);
}

TppCorporateStyleBitmap::TppCorporateStyleBitmap() {
  BandBarColor = clSilver;
  SetFonts(nullptr, 20, {fsBold, fsItalic}, clNavy, nullptr, 11, {fsBold, fsItalic}, clNavy, "ARIAL", 8);
}

TppFormalStyleBitmap::TppFormalStyleBitmap() {
  BandBarHeight = 0;
  SetFonts(nullptr, 24, {}, clBlack, nullptr, 10, {fsBold}, clBlack, nullptr, 8);
}

TppSoftGrayStyleBitmap::TppSoftGrayStyleBitmap() {
  // The silver block behind the title takes the place of the band bar. The white title is readable
  // on that block alone, which is why Draw uses black for it on the miniature page.
  ShowBandBar = false;
  TitleBackground = clSilver;
  SetFonts("ARIAL", 19, {fsBold}, clWhite, "ARIAL", 9, {fsBold}, clBlack, nullptr, 11);
}

// ---- groups, fields and orientation pages ----

TppGroupsPageBitmap::TppGroupsPageBitmap() {
  Color = clBtnShadow;
  Width = 239;
  Height = 265;
}

void TppGroupsPageBitmap::Draw(TCanvas* aCanvas) {
  ppGlyphLine(aCanvas, 0, 0, Width - 1, 0, clBlack);
  ppGlyphLine(aCanvas, 0, 0, 0, Height - 1, clBlack);
  ppGlyphLine(aCanvas, 0, Height - 1, Width - 1, Height - 1, clSilver);
  ppGlyphLine(aCanvas, Width - 1, 0, Width - 1, Height - 1, clSilver);
  // The shadow comes first and reaches 3 pixels past the frame at the right and bottom; the page
  // then covers the rest.
  ppGlyphFillRect(aCanvas, 18, 21, 232, 262, clBlack);
  ppGlyphFrameRect(aCanvas, 11, 7, 229, 259, clBlack);
  ppGlyphFillRect(aCanvas, 12, 8, 228, 258, clWhite);
  // The folded corner: cut away, outlined, a grey triangle with silver shading.
  aCanvas->Pen()->SetColor(clBlack);
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(clBtnShadow);
  // Filled with the picture's own background colour, so this corner of the page seems cut off. It
  // has to follow the page and its frame, whose corner it paints over; the black pen draws the
  // slanting edge.
  aCanvas->Polygon({{217, 6}, {230, 6}, {230, 19}});
  aCanvas->Brush()->SetColor(clGray);
  // The flap, folded down and left of the cut, with its lower right point at (229, 18).
  aCanvas->Polygon({{217, 6}, {217, 18}, {229, 18}});
  ppGlyphLine(aCanvas, 218, 16, 227, 16, clSilver);
  ppGlyphLine(aCanvas, 218, 8, 218, 16, clSilver);
}

TppWizardFieldsBitmap::TppWizardFieldsBitmap() {
  Color = clBtnFace;
  Width = 170;
  Height = 60;
}

void TppWizardFieldsBitmap::Draw(TCanvas* aCanvas) {
  DrawFieldColumns(aCanvas, 8, 17, true, false, false);
  // The arrow, pointing right.
  aCanvas->Pen()->SetColor(clTeal);
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(clAqua);
  // The shaft spans rows 24 to 36 and the head 16 to 44, both centred on the tip at row 30, the
  // middle of the 60-pixel picture.
  aCanvas->Polygon({{52, 24}, {72, 24}, {72, 16}, {88, 30}, {72, 44}, {72, 36}, {52, 36}});
  // The lower edges of the shaft and the head, repeated one pixel right and down as a shadow: (72,
  // 44) to (88, 30) becomes (73, 45) to (89, 31).
  ppGlyphLine(aCanvas, 53, 37, 73, 37, clGray);
  ppGlyphLine(aCanvas, 73, 45, 89, 31, clGray);
  // Three report pages, each with a silver header bar.
  for (int p = 2; p >= 0; --p) {
    // The loop counts down so that the front page is drawn last: the pages go to (124, 18), (116,
    // 12) and (108, 6), each covering part of the one before.
    const Integer x = 108 + 8 * p, y = 6 + 6 * p;
    ppGlyphFillRect(aCanvas, x, y, x + 36, y + 44, clWhite);
    ppGlyphFrameRect(aCanvas, x, y, x + 36, y + 44, clBlack);
    ppGlyphFillRect(aCanvas, x + 3, y + 3, x + 33, y + 7, clSilver);
  }
}

TppWizardFinishBitmap::TppWizardFinishBitmap() {
  Color = clBtnFace;
  Width = 158;
  Height = 69;
}

void TppWizardFinishBitmap::Draw(TCanvas* aCanvas) {
  for (int p = 1; p >= 0; --p) {
    // Back page first at (26, 12), then the front one at (14, 6) over it.
    const Integer x = 14 + 12 * p, y = 6 + 6 * p;
    ppGlyphFillRect(aCanvas, x, y, x + 42, y + 50, clWhite);
    ppGlyphFrameRect(aCanvas, x, y, x + 42, y + 50, clBlack);
    ppGlyphFillRect(aCanvas, x + 4, y + 4, x + 38, y + 9, clNavy);
    for (int r = 0; r < 6; ++r) {
      // Two columns of six short rules stand for text; the last pair is 45 pixels down, inside the
      // page's 50.
      ppGlyphLine(aCanvas, x + 4, y + 15 + 6 * r, x + 18, y + 15 + 6 * r, clGray);
      ppGlyphLine(aCanvas, x + 22, y + 15 + 6 * r, x + 37, y + 15 + 6 * r, clGray);
    }
  }
  // The check mark, green with a dark green edge.
  aCanvas->Pen()->SetColor(clGreen);
  aCanvas->Brush()->SetStyle(bsSolid);
  aCanvas->Brush()->SetColor(clLime);
  // The outline runs along the upper side of the tick, through the inner bend at (112, 38), and
  // comes back through the outer bend at (112, 56).
  aCanvas->Polygon({{92, 34}, {102, 26}, {112, 38}, {138, 10}, {148, 18}, {112, 56}});
}

namespace {

// A white page with a folded top-right corner, w x h, on the silver ground.
void FoldedPage(TCanvas* aCanvas, Integer w, Integer h) {
  // Lines are drawn at column w and row h themselves, so the picture must be larger than the page:
  // 23 by 29 goes into 26 by 32, and 30 by 24 into 32 by 26.
  ppGlyphFillRect(aCanvas, 1, 1, w - 1, h - 1, clWhite);
  ppGlyphLine(aCanvas, 1, 1, w - 7, 1, clBlack);
  ppGlyphLine(aCanvas, 1, 1, 1, h, clBlack);
  ppGlyphLine(aCanvas, 1, h, w, h, clBlack);
  ppGlyphLine(aCanvas, w, 7, w, h, clBlack);
  ppGlyphLine(aCanvas, w - 7, 1, w, 7, clBlack);
  ppGlyphLine(aCanvas, w - 7, 1, w - 7, 7, clBlack);
  ppGlyphLine(aCanvas, w - 7, 7, w, 7, clBlack);
  // Columns that lengthen with d repaint the triangle outside the fold, which the white fill had
  // covered. Silver has to match the Color of the pictures that call this.
  for (Integer d = 1; d < 7; ++d) ppGlyphLine(aCanvas, w - 7 + d, 1, w - 7 + d, d, clSilver);
}

// A small letter "A", grey with a silver edge, drawn pixel by pixel.
void LetterA(TCanvas* aCanvas, Integer x, Integer y) {
  static const char* const rows[] = {"  #  ", " # # ", " # # ", "#   #", "#####", "#   #", "#   #"};
  for (Integer r = 0; r < 7; ++r)
    for (Integer c = 0; c < 5; ++c)
      if (rows[r][c] == '#') {
        // The order of the scan makes the edge: a silver pixel that falls on a later '#' is
        // painted grey again. The top pixel's silver at column 3 of row 1 is lost this way, while
        // that of row 1, at column 4 of row 2, stays because the letter is blank there.
        aCanvas->SetPixel(x + c, y + r, clGray);
        aCanvas->SetPixel(x + c + 1, y + r + 1, clSilver);
      }
}

}  // namespace

TppPortraitBitmap::TppPortraitBitmap() {
  Color = clSilver;
  Width = 26;
  Height = 32;
}

void TppPortraitBitmap::Draw(TCanvas* aCanvas) {
  FoldedPage(aCanvas, 23, 29);
  LetterA(aCanvas, 6, 10);
}

TppLandscapeBitmap::TppLandscapeBitmap() {
  Color = clSilver;
  Width = 32;
  Height = 26;
}

void TppLandscapeBitmap::Draw(TCanvas* aCanvas) {
  FoldedPage(aCanvas, 30, 24);
  LetterA(aCanvas, 10, 8);
}

// The layout number is the position in the table, so the order of the entries must not change: 0
// is vertical, 2 stepped, 7 the second align-left picture. Numbers outside 0 to 7 give null, which
// callers have to expect.
TClass ppLayoutBitmapClass(Integer aLayoutType) {
  static const TClass classes[] = {
      TppVerticalLayoutBitmap::StaticClass(),  TppTabularLayoutBitmap::StaticClass(),
      TppSteppedLayoutBitmap::StaticClass(),   TppBlockLayoutBitmap::StaticClass(),
      TppOutline1LayoutBitmap::StaticClass(),  TppOutline2LayoutBitmap::StaticClass(),
      TppAlignLeft1LayoutBitmap::StaticClass(), TppAlignLeft2LayoutBitmap::StaticClass()};
  // The bound repeats the table's length by hand, so a new entry is out of reach until it is
  // raised.
  return aLayoutType >= 0 && aLayoutType < 8 ? classes[aLayoutType] : nullptr;
}

// Follows the same scheme with six styles, from 0 for bold to 5 for soft gray; other numbers give
// null.
TClass ppStyleBitmapClass(Integer aStyleType) {
  static const TClass classes[] = {TppBoldStyleBitmap::StaticClass(),      TppCasualStyleBitmap::StaticClass(),
                                   TppCompactStyleBitmap::StaticClass(),   TppCorporateStyleBitmap::StaticClass(),
                                   TppFormalStyleBitmap::StaticClass(),    TppSoftGrayStyleBitmap::StaticClass()};
  return aStyleType >= 0 && aStyleType < 6 ? classes[aStyleType] : nullptr;
}
