// Barcode draw commands: symbols read back by an independent reader, hand-worked bar
// sequences for what it cannot read, the encoders' data rules, sizes, orientations and
// drawing on the screen and printer devices.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/Application.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Colors.h"
#include "platform/gui/tests/GuiTestSupport.h"
#include "report/foundation/ArchiveDevice.h"
#include "report/foundation/ArchiveReader.h"
#include "report/foundation/BarCodeEncoding.h"
#include "report/foundation/DrawBarCode.h"
#include "report/foundation/ScreenDevice.h"
#include "report/foundation/Units.h"
#include "report/foundation/tests/DevicePageSupport.h"
#include "report/foundation/tests/ReportFixture.h"
#include "report/foundation/tests/TestPageViewer.h"
#include "report/foundation/tests/BarCodeReader.h"

namespace {

using barcodetest::RenderBarCode;
using barcodetest::ZbarRead;

// Makes the one-byte strings that steer Code 128. In the cases below, 208, 209 and 210 start sets
// A, B and C, while 206, 205 and 204 switch to A, B and C. 203 shifts a single character into the
// other set, and 207 is FNC1.
String Chr(int code) { return String(1, static_cast<char>(code)); }

// Input for one barcode. The cases fill it by position with braces, so a field that is moved or
// inserted here changes what those lists mean.
struct Symbol {
  TppBarCodeType type;
  String data;
  // Asks for a check digit, but data that already has its full length stays as it is: twelve
  // EAN-13 digits gain a thirteenth, while thirteen are encoded unchanged.
  bool calcCheckDigit;
  String addOn;
  // For Code 128: when true the encoder picks the code sets itself, and when false the data must
  // begin with a start code.
  bool autoEncode;
};

// Builds an unowned command that the unique_ptr frees. The white colour matters to the pixel
// checks, because an opaque barcode fills its spaces with it.
std::unique_ptr<TppDrawBarCode> Command(const Symbol& s, Single barWidthInches = 0.01f) {
  auto b = std::make_unique<TppDrawBarCode>(nullptr);
  b->SetBarCodeType(s.type);
  b->SetData(s.data);
  b->SetCalcCheckDigit(s.calcCheckDigit);
  b->SetAddOnCode(s.addOn);
  b->SetAutoEncode(s.autoEncode);
  // Bar widths are stored at 25400 to the inch and the cast drops the fraction: 0.01 inch gives
  // 254, and 1/24 inch gives 1058 from 1058.33.
  b->SetBarWidth(static_cast<Integer>(barWidthInches * 25400));
  b->SetWideBarRatio(3);
  b->SetColor(clWhite);
  b->Font()->SetName("Courier New");
  return b;
}

// Set C packs two digits into one symbol character, so the 200 digits 00, 01 up to 99 use each of
// its hundred pair values once. Splitting into tens and units keeps the leading zero: 7 becomes
// "07".
std::string AllCode128SetC() {
  std::string digits;
  for (int v = 0; v < 100; ++v) digits += std::to_string(v / 10) + std::to_string(v % 10);
  return digits;
}

std::string PrintableAscii() {
  std::string s;
  for (int c = 32; c <= 126; ++c) s += static_cast<char>(c);
  return s;
}

// ---- read back by zbar ---------------------------------------------------------------------

struct ReadCase {
  // Serves both as the trace label and as part of the PNG's name, so it has to be unique and fit
  // for a file name.
  const char* name;
  Symbol symbol;
  std::vector<std::string> expected;  // zbarimg's lines
};

// Each case goes through encoding, painting at 600 dpi, a PNG file and the external reader, so a
// mistake in the bars shows up even if the encoder agrees with itself.
TEST(BarCodeReadBack, EverySymbologyTheReaderKnowsReadsBackItsDataAndCheckDigit) {
  EnsureGuiApplication();
  if (!barcodetest::ZbarInstalled()) GTEST_SKIP() << "zbarimg is not installed (scripts/install-deps)";
  const std::string setC = AllCode128SetC();
  // The expected text includes what the encoder adds. For UPC-A 01234567890, three times the
  // digits in odd places is 60, the others add 25, and 85 needs a check digit of 5. UPC-E is read
  // with its number system 0 in front and its check digit behind, so 012345 comes back as
  // 00123457. Interleaved 2 of 5 needs pairs, so 12345 gains the check digit 7. An EAN-13 number
  // that begins with 0 is the same symbol as UPC-A and is reported as such.
  const ReadCase cases[] = {
      {"upca-default", {bcUPC_A, "01234567890", true, "", false}, {"UPC-A:012345678905"}},
      {"upca-full", {bcUPC_A, "036000291452", false, "", false}, {"UPC-A:036000291452"}},
      {"upce-default", {bcUPC_E, "012345", true, "", false}, {"UPC-E:00123457"}},
      {"upce-four", {bcUPC_E, "123454", true, "", false}, {"UPC-E:01234543"}},
      {"ean13-default", {bcEAN_13, "0012345678905", true, "", false}, {"UPC-A:012345678905"}},
      {"ean13-calc", {bcEAN_13, "400638133393", true, "", false}, {"EAN-13:4006381333931"}},
      {"ean8-default", {bcEAN_8, "20123451", true, "", false}, {"EAN-8:20123451"}},
      {"ean8-calc", {bcEAN_8, "9638507", true, "", false}, {"EAN-8:96385074"}},
      {"i25-default", {bcInt2of5, "0123456789", true, "", false}, {"I2/5:0123456789"}},
      {"i25-odd", {bcInt2of5, "12345", true, "", false}, {"I2/5:123457"}},
      {"i25-two", {bcInt2of5, "42", true, "", false}, {"I2/5:42"}},
      {"code128-default", {bcCode128, Chr(210) + "1234" + Chr(205) + " abcd", true, "", false}, {"CODE-128:1234 abcd"}},
      {"code128-setc", {bcCode128, Chr(210) + setC, true, "", false}, {"CODE-128:" + setC}},
      {"code128-setb", {bcCode128, Chr(209) + PrintableAscii(), true, "", false}, {"CODE-128:" + PrintableAscii()}},
      {"code128-shift", {bcCode128, Chr(208) + "AB" + Chr(203) + "cD", true, "", false}, {"CODE-128:ABcD"}},
      {"code128-auto", {bcCode128, "AB12345678cd", true, "", true}, {"CODE-128:AB12345678cd"}},
      {"code128-auto-digits", {bcCode128, "123456", true, "", true}, {"CODE-128:123456"}},
      {"code39-default", {bcCode39, "BarCode", true, "", false}, {"CODE-39:BARCODE"}},
      {"code39-all", {bcCode39, "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%", true, "", false},
       {"CODE-39:0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%"}},
      {"code39-one", {bcCode39, "*Q*", true, "", false}, {"CODE-39:Q"}},
      {"codabar-default", {bcCodabar, "A01234B", true, "", false}, {"Codabar:A01234B"}},
      {"codabar-all", {bcCodabar, "C0123456789-$:/.+D", true, "", false}, {"Codabar:C0123456789-$:/.+D"}},
      {"ean13-addon2", {bcEAN_13, "0012345678905", true, "12", false}, {"EAN-2:12", "UPC-A:012345678905"}},
      {"ean13-addon5", {bcEAN_13, "978020137962", true, "52495", false}, {"EAN-13:9780201379624", "EAN-5:52495"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.name);
    auto command = Command(c.symbol);
    // At 600 dpi the 0.01 inch bar is six pixels wide, a whole number, so rounding does not
    // distort the widths the reader measures.
    auto bitmap = RenderBarCode(*command, 600);
    const std::string file = barcodetest::TempPng(std::string("barcode-") + c.name);
    barcodetest::SavePng(*bitmap, file);
    // The whole list is compared, so a stray extra symbol fails as surely as a wrong text. EXPECT
    // lets the remaining cases run after a failure.
    EXPECT_EQ(ZbarRead(file), c.expected);
  }
}

// Automatic Code 128 takes FNC1 as one set-C symbol that keeps set C without taking a digit, so
// GS1 data (FNC1, then digits) and digits on either side of FNC1 encode; the encodings are worked
// out by hand from the set rules, and the reader checks the symbols.
TEST(BarCodeReadBack, AutomaticCode128KeepsSetCAcrossFnc1) {
  EnsureGuiApplication();
  // A digit left without a partner cannot stay in set C. For "123" the encoder writes start C,
  // "12", the switch to A and "3"; when digits follow FNC1 again, it switches back to C first.
  const String fnc1 = Chr(207), startC = Chr(210), codeA = Chr(206), codeC = Chr(204);
  const struct {
    const char* name;
    String data, encoded;
    // The reader drops a leading FNC1 and reports a later one as the byte 1D. Those literals are
    // split after \x1d because a hex escape would otherwise swallow the digits that follow it.
    std::vector<std::string> read;
  } cases[] = {
      {"fnc1-even", fnc1 + "12", startC + fnc1 + "12", {"CODE-128:12"}},
      {"fnc1-odd", fnc1 + "123", startC + fnc1 + "12" + codeA + "3", {"CODE-128:123"}},
      {"fnc1-gs1", fnc1 + "0112345678901231", startC + fnc1 + "0112345678901231", {"CODE-128:0112345678901231"}},
      {"digits-fnc1", "12" + fnc1 + "34", startC + "12" + fnc1 + "34", {"CODE-128:12\x1d" "34"}},
      {"odd-digits-fnc1", "123" + fnc1 + "45", startC + "12" + codeA + "3" + fnc1 + codeC + "45",
       {"CODE-128:123\x1d" "45"}},
  };
  const bool zbar = barcodetest::ZbarInstalled();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The encoder is checked on its own first, then through the command, whose Data() must hold
    // the same string once it has been painted.
    EXPECT_EQ(ppCode128AutoEncode(c.data), c.encoded);
    auto command = Command({bcCode128, c.data, true, "", true});
    auto bitmap = RenderBarCode(*command, 600);
    EXPECT_TRUE(command->CodeOK());
    EXPECT_EQ(command->Data(), c.encoded);
    if (!zbar) continue;
    const std::string file = barcodetest::TempPng(std::string("barcode-") + c.name);
    barcodetest::SavePng(*bitmap, file);
    EXPECT_EQ(ZbarRead(file), c.read);
  }
  // GTEST_SKIP returns from the test, so it comes after the loop; at the top it would also skip
  // the encoding checks, which need no reader.
  if (!zbar) GTEST_SKIP() << "zbarimg is not installed (scripts/install-deps); the encodings were checked";
}

TEST(BarCodeReadBack, AllFourOrientationsReadBack) {
  EnsureGuiApplication();
  if (!barcodetest::ZbarInstalled()) GTEST_SKIP() << "zbarimg is not installed (scripts/install-deps)";
  for (TppBarCodeOrientation o : {orLeftToRight, orRightToLeft, orTopToBottom, orBottomToTop}) {
    SCOPED_TRACE(static_cast<int>(o));
    auto command = Command({bcCode128, "GL-4711", true, "", true});
    command->SetOrientation(o);
    auto bitmap = RenderBarCode(*command, 600);
    // The symbol is longer than it is high, so a quarter turn must leave the bitmap higher than it
    // is wide. This catches an orientation that is ignored, which the reader alone would not
    // notice.
    const bool vertical = o == orTopToBottom || o == orBottomToTop;
    EXPECT_EQ(vertical, bitmap->Height() > bitmap->Width());
    const std::string file = barcodetest::TempPng("barcode-orientation-" + std::to_string(static_cast<int>(o)));
    barcodetest::SavePng(*bitmap, file);
    EXPECT_EQ(ZbarRead(file), std::vector<std::string>{"CODE-128:GL-4711"});
  }
}

// ---- hand-worked bar sequences -------------------------------------------------------------

// One pixel per module: 0.01 inch at 96 dpi is 0.96 pixels, rounded to 1.
std::string Pattern(const Symbol& s) {
  auto command = Command(s);
  TBitmap probe(1, 1);
  // With false as the fourth argument the call is used to encode and measure: BarPattern() and the
  // sizes are valid after it, and a one-pixel bitmap is enough. The tests that look at pixels pass
  // true or draw through DrawOnScreen.
  command->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  return command->BarPattern();
}

// A pattern has one character per pixel column: 0 is a space, 1 a bar, and 2 the full-height bar
// of POSTNET, where 1 is the half-height one. The expected strings are split by digit, and the
// compiler joins the pieces.
TEST(BarCodeEncoding, PostnetFimAndMsiFollowThePublishedTables) {
  EnsureGuiApplication();
  // POSTNET: frame, 1 = half half half full full, check digit 9 = full half full half half,
  // frame; every bar one column and followed by a gap of round(1.375) = 1.
  EXPECT_EQ(Pattern({bcPostnet, "1", true, "", false}), "20" "1010102020" "2010201010" "2");
  // The dash of a ZIP+4 is skipped: 1-2 has the check digit 7 = full half half half full.
  EXPECT_EQ(Pattern({bcPostnet, "1-2", true, "", false}),
            "20" "1010102020" "1010201020" "2010101020" "2");
  // FIM A is 110010011, each module followed by a space module.
  EXPECT_EQ(Pattern({bcFIM, "a", true, "", false}), "101000001000001010");
  // Data without a pattern in the encoder gives no bars at all, whereas the lower-case "a" above
  // is accepted as A.
  EXPECT_EQ(Pattern({bcFIM, "D", true, "", false}), "");
  // MSI 1234 with its Luhn check digit 4: start 110, four bits per digit (0 = 100, 1 = 110)
  // from the most significant, stop 100100.
  EXPECT_EQ(Pattern({bcMSI, "1234", true, "", false}),
            "110" "100100100110" "100100110100" "100100110110" "100110100100" "100110100100" "100100");
  // Without the check digit, the second of the two equal groups for 4 disappears. That digit came
  // from doubling every other digit from the right: 8 + 3 + 4 + 1 = 16, and 4 more makes 20.
  EXPECT_EQ(Pattern({bcMSI, "1234", false, "", false}),
            "110" "100100100110" "100100110100" "100100110110" "100110100100" "100100");
}

// Painting writes the completed data back into the command, and a report paints the same command
// many times. A second paint must therefore find nothing left to add.
TEST(BarCodeEncoding, CheckDigitsAndFramesStayInTheData) {
  EnsureGuiApplication();
  TBitmap probe(1, 1);
  auto upc = Command({bcUPC_A, "01234567890", true, "", false});
  upc->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  EXPECT_EQ(upc->Data(), "012345678905");
  const std::string first = upc->BarPattern();
  upc->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  EXPECT_EQ(upc->Data(), "012345678905");
  EXPECT_EQ(upc->BarPattern(), first);
  // UPC-A has 3 + 42 + 5 + 42 + 3 = 95 modules, one column each here. The quiet zones are not part
  // of the pattern.
  EXPECT_EQ(first.size(), 95u);

  auto even = Command({bcInt2of5, "1234", true, "", false});
  even->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  // Four digits already form pairs, so no check digit is added although the flag is set.
  EXPECT_EQ(even->Data(), "1234");

  // Code 39 frames its data with asterisks for the bars only; "*" is 010010100 (1 wide = 3
  // columns), followed by a gap of two columns.
  auto plain = Command({bcCode39, "ABC", true, "", false});
  plain->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  EXPECT_EQ(plain->Data(), "ABC");
  // Bars and spaces alternate through 010010100: bar 1, wide space 000, bar 1, space 0, wide bar
  // 111, space 0, wide bar 111, space 0, bar 1. That makes 15 columns, and the gap adds two.
  EXPECT_EQ(plain->BarPattern().substr(0, 17), "100010111011101" "00");
  // Data that brings its own asterisks must not be framed twice.
  EXPECT_EQ(Pattern({bcCode39, "*ABC*", true, "", false}), plain->BarPattern());

  // Automatic Code 128 writes its switches into the data, which then encodes the same again.
  auto automatic = Command({bcCode128, "AB12345678cd", true, "", true});
  automatic->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  // Lower-case letters follow, so the symbol starts in set B.
  EXPECT_EQ(automatic->Data(), Chr(209) + "AB" + Chr(204) + "12345678" + Chr(205) + "cd");
  const std::string once = automatic->BarPattern();
  // The data now holds start and switch codes while automatic encoding is still on, so the encoder
  // has to recognise its own output and leave it alone.
  automatic->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  EXPECT_EQ(automatic->BarPattern(), once);
}

TEST(BarCodeEncoding, Code128ErrorsAreShownUnlessPrintingAndNothingIsDrawn) {
  EnsureGuiApplication();
  const struct {
    String data;
    // Compared word for word. "12A" also has an odd length, yet the message expected is the one
    // about digits, so the order of the encoder's checks matters.
    const char* message;
  } cases[] = {
      {Chr(210) + "123", "The Code C portion must contain an even number of digits"},
      {"123", "Code 128 must begin with a start code (#208, #209 or #210)"},
      {Chr(209) + "A" + Chr(208), "A start code can only be placed at the beginning of the symbol"},
      {Chr(208) + "a", "Only Code B can contain the character a"},
      {Chr(209) + Chr(211), "Only Code A can contain characters #211 through #242"},
      {Chr(210) + "12A", "The Code C portion must be numeric"},
      {Chr(210) + Chr(201), "Code C does not utilize characters #201 through #204"},
      {Chr(209) + Chr(203) + Chr(203) + "A", "You cannot have two shift codes in a row"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<String> shown;
    // Answers message boxes in place of a user and records their text; without it a box would wait
    // for a click. It covers the printer half of the loop too, where nothing may be recorded.
    TModalResponderScope responder([&](TModalRequest& r) {
      if (r.Kind == mkMessage) shown.push_back(r.Text);
      r.Result = mrOk;
    });
    auto command = Command({bcCode128, c.data, true, "", false});
    auto bitmap = RenderBarCode(*command, 96);
    // Exactly one message per rendering, even if the data is encoded more than once on the way.
    EXPECT_EQ(shown, std::vector<String>{c.message});
    EXPECT_FALSE(command->CodeOK());
    EXPECT_TRUE(command->BarPattern().empty());
    // ASSERT stops at the first coloured pixel instead of reporting thousands, at the price of
    // leaving the remaining cases unrun.
    for (Integer y = 0; y < bitmap->Height(); ++y)
      for (Integer x = 0; x < bitmap->Width(); ++x) ASSERT_EQ(bitmap->Canvas()->Pixel(x, y), clWhite);

    // On a printer the error is not shown.
    shown.clear();
    // A fresh command, so that CodeOK() below reflects the printer path and not the screen
    // rendering before it.
    auto printed = Command({bcCode128, c.data, true, "", false});
    TBitmap page(200, 200);
    EXPECT_TRUE(printed->DrawOnPrinter(page.Canvas(), TRect{0, 0, 100, 100}, 300, 300));
    EXPECT_TRUE(shown.empty());
    EXPECT_FALSE(printed->CodeOK());
  }
}

TEST(BarCodeMeasure, BlankDataLeavesTheQuietZonesAndTheAddOn) {
  EnsureGuiApplication();
  TBitmap probe(1, 1);
  auto blank = Command({bcUPC_A, "   ", true, "12", false});
  blank->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  EXPECT_TRUE(blank->BarPattern().empty());
  // Quiet zones of round(9 x 0.96) = 9, the 20-module add-on and its 9-module gap.
  EXPECT_EQ(blank->QuietZone(), 9);
  // Two add-on digits take a start of 4 modules, two digits of 7 and a separator of 2: 4 + 7 + 2 +
  // 7 = 20.
  EXPECT_EQ(blank->AddOnPattern().size(), 20u);
  EXPECT_EQ(blank->SymbolLength(), 2 * 9 + 20 + 9);
  auto empty = Command({bcCode39, "", true, "", false});
  empty->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
  // Empty Code 39 data has no length at all, unlike the blank UPC-A above, which keeps 47 columns.
  EXPECT_EQ(empty->SymbolLength(), 0);
}

TEST(BarCodeMeasure, OneSizeInMillimetresAtEveryResolution) {
  EnsureGuiApplication();
  // POSTNET is left out: its gaps are 1.375 bar widths rounded at each target.
  const Symbol symbols[] = {{bcUPC_A, "01234567890", true, "", false}, {bcEAN_13, "0012345678905", true, "12", false},
                            {bcInt2of5, "0123456789", true, "", false}, {bcCode128, "GLCODE 4711", true, "", true},
                            {bcCode39, "BARCODE", true, "", false},     {bcCodabar, "A01234B", true, "", false},
                            {bcMSI, "0139725", true, "", false},        {bcFIM, "C", true, "", false}};
  // 1/24 inch: 4 pixels at 96 dpi, 25 at 600.
  const Single width = 1.0f / 24;
  for (const Symbol& s : symbols) {
    SCOPED_TRACE(s.data);
    TBitmap probe(1, 1);
    auto command = Command(s, width);
    command->SetPrintHumanReadable(false);
    command->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
    const double at96 = command->SymbolLength() / 96.0 * 25.4;
    command->PaintBarCode(probe.Canvas(), 0, 0, false, 600, 600);
    const double at600 = command->SymbolLength() / 600.0 * 25.4;
    // Two lengths of zero would pass the comparison below, so the symbol must have been measured
    // at all.
    EXPECT_GT(at600, 0);
    // A module is 4/96 or 25/600 inch, both exactly 1/24. The tolerance of one bar width, about
    // 1.06 mm, leaves room for rounding in the parts around the bars.
    EXPECT_NEAR(at96, at600, width * 25.4) << at96 << " " << at600;
  }
}

TEST(BarCodeMeasure, ALongSymbolAtHighResolutionIsDrawnWhole) {
  EnsureGuiApplication();
  // 80 characters of Code B at 0.01 inch and 1200 dpi: 12 columns per module, (start, 80
  // characters, check) x 11 modules and the 13-module stop: 10,980 columns.
  const String data = Chr(209) + String(80, 'X');
  auto command = Command({bcCode128, data, true, "", false});
  command->SetPrintHumanReadable(false);
  TBitmap probe(1, 1);
  command->PaintBarCode(probe.Canvas(), 0, 0, false, 1200, 1200);
  EXPECT_EQ(command->BarPattern().size(), static_cast<size_t>((82 * 11 + 13) * 12));
  // The stop character ends in a bar two modules wide, here 24 columns, so a symbol cut short
  // would not end this way.
  EXPECT_EQ(command->BarPattern().substr(command->BarPattern().size() - 24), std::string(24, '1'));
  TBitmap page(command->SymbolLength() + 10, 40);
  page.Canvas()->Brush()->SetColor(clWhite);
  page.Canvas()->FillRect(TRect{0, 0, page.Width(), page.Height()});
  command->SetAutoSize(false);
  // At 25400 to the inch, 500 is about 24 rows at 1200 dpi: it fits the 40-row page, and row 5
  // crosses the bars. Automatic sizing is off so that this height counts.
  command->SetHeight(500);
  command->PaintBarCode(page.Canvas(), 0, 0, true, 1200, 1200);
  page.Canvas()->ReleasePainter();
  // The last column of the symbol is still bar, and just beyond it the white background is
  // untouched.
  EXPECT_EQ(page.Canvas()->Pixel(command->SymbolLength() - 1, 5), clBlack);
  EXPECT_EQ(page.Canvas()->Pixel(command->SymbolLength() + 2, 5), clWhite);
}

TEST(BarCodeDrawing, ATransparentBarCodeOnScreenLetsThePageShowThroughItsSpaces) {
  EnsureGuiApplication();
  for (bool transparent : {false, true}) {
    SCOPED_TRACE(transparent);
    auto command = Command({bcCode39, "A", true, "", false});
    command->SetPrintHumanReadable(false);
    command->SetTransparent(transparent);
    TBitmap page(400, 100);
    page.Canvas()->Brush()->SetColor(clYellow);
    page.Canvas()->FillRect(TRect{0, 0, 400, 100});
    // At 200 %: every module two pixels.
    TBitmap probe(1, 1);
    command->PaintBarCode(probe.Canvas(), 0, 0, false, 96, 96);
    // The size measured at 96 dpi is doubled in both directions, and the command takes its scale
    // from this rectangle.
    const TRect r{10, 10, 10 + 2 * command->SymbolLength(), 10 + 2 * command->SymbolHeight()};
    EXPECT_TRUE(command->DrawOnScreen(page.Canvas(), r));
    page.Canvas()->ReleasePainter();
    // "*" begins with a narrow bar and a wide space.
    EXPECT_EQ(page.Canvas()->Pixel(11, 20), clBlack);
    // The leading bar covers columns 10 and 11 and the wide space 12 to 17, so column 14 lies
    // inside the space.
    EXPECT_EQ(page.Canvas()->Pixel(14, 20), transparent ? clYellow : clWhite);
    EXPECT_EQ(page.Canvas()->Pixel(5, 20), clYellow);
  }
}

TEST(BarCodeDrawing, AbsurdStoredSizesDrawNothingRatherThanExhaustTheMachine) {
  EnsureGuiApplication();
  for (TppBarCodeType type : {bcUPC_A, bcCode128, bcCode39, bcPostnet}) {
    SCOPED_TRACE(static_cast<int>(type));
    TppDrawBarCode command(nullptr);
    command.SetBarCodeType(type);
    // Each type gets data it can encode, so drawing gets as far as the sizes instead of ending in
    // an encoding error.
    command.SetData(type == bcCode128 ? Chr(209) + "ABC" : type == bcCode39 ? "ABC" : "01234567890");
    // At 96 dpi this is about 8.1 million pixels per module, and the 95 modules of a UPC-A symbol
    // would ask for some 770 million columns.
    command.SetBarWidth(2147483647);
    command.SetWideBarRatio(-3);
    command.SetAutoSize(false);
    command.SetHeight(2000000000);
    command.SetWidth(1000);
    TBitmap page(100, 100);
    EXPECT_TRUE(command.DrawOnScreen(page.Canvas(), TRect{0, 0, 100, 100}));
    command.SetBarWidth(-254);
    EXPECT_TRUE(command.DrawOnScreen(page.Canvas(), TRect{0, 0, 100, 100}));
  }
}

// ---- archived pages ------------------------------------------------------------------------

// A page of barcodes of several symbologies, one of them turned, as a report leaves them.
void FillBarCodePage(TppPage& page, Integer) {
  devicetest::SetPageSize(page, 215900, 279401);
  const struct {
    Symbol symbol;
    TppBarCodeOrientation orientation;
    Integer left, top;
  } placed[] = {
      {{bcCode128, "GL-4711", true, "", true}, orLeftToRight, 20000, 20000},
      {{bcEAN_13, "400638133393", true, "", false}, orLeftToRight, 20000, 70000},
      {{bcCode39, "ARCHIVE", true, "", false}, orTopToBottom, 150000, 20000},
      {{bcInt2of5, "0123456789", true, "", false}, orLeftToRight, 20000, 130000},
  };
  for (const auto& p : placed) {
    auto command = Command(p.symbol);
    command->SetOrientation(p.orientation);
    command->SetLeft(p.left);
    command->SetTop(p.top);
    // Comes after type, data and orientation, since the size depends on them.
    command->CalcSize(nullptr);
    // The unique_ptr gives the command up here; otherwise it would delete it at the end of the
    // loop body while the page still refers to it.
    command.release()->SetPage(&page);
  }
}

TEST(BarCodeArchive, AnArchivedPageOfBarcodesDrawsTheSamePixelsAndReadsBack) {
  EnsureGuiApplication();
  TFixtureFolder folder("barcode-archive");
  const String file = folder.File("barcodes.raf");
  {
    TFixtureReport report(nullptr);
    report.Fill = FillBarCodePage;
    TppArchiveDevice device(nullptr);
    device.SetFileName(file);
    device.SetPublisher(report.Publisher());
    report.PrintToDevices();
  }
  // Read back by the archive reader alone: no barcode component exists in this program.
  TppCustomArchiveReader reader(nullptr);
  reader.SetArchiveFileName(file);
  TPageCollector collector(nullptr);
  collector.SetPublisher(reader.Publisher());
  reader.PrintToDevices();
  ASSERT_EQ(collector.Pages.size(), 1u);
  // ASSERT, because the code below uses the first page, and a lost command would make the picture
  // comparison pointless.
  ASSERT_EQ(collector.Pages[0]->DrawCommandCount(), 4);

  // This page never passes through a file. Its numbers and flags are set by hand to those of a
  // report's single page.
  TppPage original(nullptr);
  original.SetAbsolutePageNo(1);
  original.SetPageNo(1);
  original.SetFirstPage(true);
  original.SetFinal(true);
  FillBarCodePage(original, 1);
  // At 200 % the narrowest bar, one screen pixel at 100 %, is two pixels wide.
  const auto render = [](TppPage* page) {
    auto viewer = std::make_unique<TTestViewer>(nullptr);
    viewer->Zoom = zsPercentage;
    viewer->Percentage = 200;
    viewer->Box = TSize{1700, 2200};
    auto* device = new TppScreenDevice(viewer.get());
    device->ReceivePage(page);
    device->PageBitmap()->Canvas()->ReleasePainter();
    return viewer;
  };
  auto fromOriginal = render(&original);
  auto fromArchive = render(collector.Pages[0].get());
  auto* a = dynamic_cast<TppScreenDevice*>(fromOriginal->Components(0));
  auto* b = dynamic_cast<TppScreenDevice*>(fromArchive->Components(0));
  ASSERT_TRUE(a && b);
  // Compared before the reader is looked for, so the picture check also runs on machines without
  // zbarimg.
  ASSERT_EQ(a->PageBitmap()->Image(), b->PageBitmap()->Image());

  if (!barcodetest::ZbarInstalled()) GTEST_SKIP() << "zbarimg is not installed (scripts/install-deps)";
  const std::string png = barcodetest::TempPng("barcode-archive-page");
  barcodetest::SavePng(*b->PageBitmap(), png);
  // The texts stand in alphabetical order, not in the order of placing, and include the turned
  // Code 39 symbol and the check digit 1 added to the EAN-13 number.
  EXPECT_EQ(ZbarRead(png), (std::vector<std::string>{"CODE-128:GL-4711", "CODE-39:ARCHIVE", "EAN-13:4006381333931",
                                                     "I2/5:0123456789"}));
}

}  // namespace
