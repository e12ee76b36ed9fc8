/*
 * Looks up a paper code in a fixed table and gives back its name or its size in tenths of a
 * millimetre. Both lookups go through the same linear search and turn a missing code into a
 * harmless answer instead of an error. Sizes are kept in the unit the paper is defined in and
 * converted on each call, so an inch size depends on the screen resolution while a millimetre size
 * does not. Nothing here changes after start-up, and the calls need no order.
 */
#include "report/foundation/PaperTable.h"

#include "platform/runtime/SysUtils.h"
#include "report/foundation/Units.h"

namespace {

// None marks a row that has a name but no size; its Width and Height are 0 and are not converted.
enum class Measure { None, MM, Inch };

struct PaperEntry {
  Word Code;
  const char* Name;
  // Tells how Width and Height are to be read. It must agree with the numbers in the row, since
  // nothing compares them with the size written in Name.
  Measure Unit;
  double Width;
  double Height;
};

// The names are shown as they have always been, odd spacing and the 0xBD character included.
const PaperEntry kPapers[] = {
    {1, "Letter 8 1/2 x 11 in", Measure::Inch, 8.5, 11},
    {2, "Letter 8 1/2 x 11 in", Measure::Inch, 8.5, 11},
    {3, "Tabloid 11 x 17 in", Measure::Inch, 11, 17},
    {4, "Ledger 17 x 11 in", Measure::Inch, 17, 11},
    {5, "Legal 8 12 x 14 in", Measure::Inch, 8.5, 14},
    {6, "Statement 5 1/2 x 8 12 in", Measure::Inch, 5.5, 8.5},
    {7, "Executive 7 14 x 10 1/2 in", Measure::Inch, 7.25, 10.5},
    {8, "A3 297 x 420 mm", Measure::MM, 297, 420},
    {9, "A4 210 x 297 mm", Measure::MM, 210, 297},
    {10, "A4 Small 210 x 297 mm", Measure::MM, 210, 297},
    {11, "A5 148 x 210 mm", Measure::MM, 148, 210},
    {12, "B4 (JIS) 250 x 354", Measure::MM, 250, 354},
    {13, "B5 (JIS) 182 x 257 mm", Measure::MM, 182, 257},
    {14, "Folio 8 1/2 x 13 in", Measure::Inch, 8.5, 13},
    {15, "Quarto 215 x 275 mm", Measure::MM, 215, 275},
    {16, "10 x 14 in", Measure::Inch, 10, 14},
    {17, "11 x 17 in", Measure::Inch, 11, 17},
    {18, "Note 8 1/2 x 11 in", Measure::Inch, 8.5, 11},
    {19, "Envelope #9 3 7/8 x 8 7/8", Measure::Inch, 3.875, 8.875},
    {20, "Envelope #10 4 18 x 9 1/2", Measure::Inch, 4.125, 9.5},
    {21, "Envelope #11 4 12 x 10 3/8", Measure::Inch, 4.5, 10.375},
    {22, "Envelope #12 4 276 x 11", Measure::Inch, 4.75, 11},
    {23, "Envelope #14 5 x 11 1/2", Measure::Inch, 5, 11.5},
    {24, "C size sheet", Measure::Inch, 17, 22},
    {25, "D size sheet", Measure::Inch, 22, 34},
    {26, "E size sheet", Measure::Inch, 34, 44},
    {27, "Envelope DL 110 x 220mm", Measure::MM, 110, 220},
    {28, "Envelope C5 162 x 229 mm", Measure::MM, 162, 229},
    {29, " Envelope C3  324 x 458 mm", Measure::MM, 324, 458},
    {30, "Envelope C4  229 x 324 mm", Measure::MM, 229, 324},
    {31, "Envelope C6  114 x 162 mm", Measure::MM, 114, 162},
    {32, "Envelope C65 114 x 229 mm", Measure::MM, 114, 229},
    {33, "Envelope B4  250 x 353 mm", Measure::MM, 250, 353},
    {34, "Envelope B5  176 x 250 mm", Measure::MM, 176, 250},
    {35, "Envelope B6  176 x 125 mm", Measure::MM, 176, 125},
    {36, "Envelope 110 x 230 mm", Measure::MM, 110, 230},
    {37, "Envelope Monarch 3.875 x 7.5 in", Measure::Inch, 3.875, 7.5},
    {38, "6 34 Envelope 3 5/8 x 6 1/2 in", Measure::Inch, 3.625, 6.5},
    {39, "US Std Fanfold 14 7/8 x 11 in", Measure::Inch, 14.875, 11},
    {40, "German Std Fanfold 8 1/2 x 12 in", Measure::Inch, 8.5, 12},
    {41, "German Legal Fanfold 8 1/2 x 13 in", Measure::Inch, 8.5, 13},
    {42, "B4 (ISO) 250 x 353 mm", Measure::MM, 250, 353},
    {43, "Japanese Postcard 100 x 148 mm", Measure::MM, 100, 148},
    {44, "9 x 11 in", Measure::Inch, 9, 11},
    {45, "10 x 11 in", Measure::Inch, 10, 11},
    {46, "15 x 11 in", Measure::Inch, 15, 11},
    {47, "Envelope Invite 220 x 220 mm", Measure::MM, 220, 220},
    {50, "Letter Extra 9 \275 x 12 in", Measure::Inch, 9.275, 12},
    {51, "Legal Extra 9 \275 x 15 in", Measure::Inch, 9.275, 15},
    {52, "Tabloid Extra 11.69 x 18 in", Measure::Inch, 11.69, 18},
    {53, "A4 Extra 9.27 x 12.69 in", Measure::Inch, 9.27, 12.69},
    {54, "Letter Transverse 8 \275 x 11 in", Measure::Inch, 8.275, 11},
    {55, "A4 Transverse 210 x 297 mm", Measure::MM, 210, 297},
    {56, "Letter Extra Transverse 9\275 x 12 in", Measure::Inch, 9.275, 12},
    {57, "SuperASuperAA4 227 x 356 mm", Measure::MM, 227, 356},
    {58, "SuperBSuperBA3 305 x 487 mm", Measure::MM, 305, 487},
    {59, "Letter Plus 8.5 x 12.69 in", Measure::Inch, 8.5, 12.69},
    {60, "A4 Plus 210 x 330 mm", Measure::MM, 210, 330},
    {61, "A5 Transverse 148 x 210 mm", Measure::MM, 148, 210},
    {62, "B5 (JIS) Transverse 182 x 257 mm", Measure::MM, 182, 257},
    {63, "A3 Extra 322 x 445 mm", Measure::MM, 322, 445},
    {64, "A5 Extra 174 x 235 mm", Measure::MM, 174, 235},
    {65, "B5 (ISO) Extra 201 x 276 mm", Measure::MM, 201, 276},
    {66, "A2 420 x 594 mm", Measure::MM, 420, 594},
    {67, "A3 Transverse 297 x 420 mm", Measure::MM, 297, 420},
    {68, "A3 Extra Transverse 322 x 445 mm", Measure::MM, 322, 445},
    {118, "DMPAPER_A3_EXTRA_TRANSVERSE", Measure::None, 0, 0},
    {ppCustomPaperCode, "Custom", Measure::None, 0, 0},
};

// The pointer leads into the constant table, so it stays valid and the caller must not free it.
// Codes the table skips, such as 48 and 49, give nullptr. The first match wins, so a second row
// with the same code would never be reached.
const PaperEntry* EntryOf(Word code) {
  for (const PaperEntry& entry : kPapers)
    if (entry.Code == code) return &entry;
  return nullptr;
}

// The axis, 0 for horizontal and 1 for vertical, matters for inch sizes only, because they are
// converted with the screen resolution of that direction.
Integer TenthsOf(Measure unit, double value, Integer axis) {
  // Inch sizes pass through whole screen pixels, as every inch length of the report writer does.
  if (unit == Measure::Inch) return ppUnitsToTenthsMM(utInches, axis, nullptr, static_cast<Single>(value));
  // The millimetre rows all hold whole numbers, so the cast loses nothing: 297 becomes 2970. A row
  // with finer fractions than a tenth would have them cut off.
  return static_cast<Integer>(value * 10);
}

}  // namespace

// A code can have a name and still no size: ppCustomPaperCode gives "Custom" here but 0 x 0 from
// ppPaperSizeFromCode.
String ppPaperNameFromCode(Word code) {
  const PaperEntry* entry = EntryOf(code);
  return entry ? entry->Name : "Unknown";
}

// An unlisted code and a listed one without a size give the same 0 x 0, so a caller that must tell
// them apart has to look at the code itself.
TPoint ppPaperSizeFromCode(Word code) {
  const PaperEntry* entry = EntryOf(code);
  if (!entry || entry->Unit == Measure::None) return {0, 0};
  return {TenthsOf(entry->Unit, entry->Width, 0), TenthsOf(entry->Unit, entry->Height, 1)};
}

// Integer division drops the tenths instead of rounding: 2159 by 2794 reads "215 x 279 mm".
String ppPaperSizeText(Integer width, Integer height) { return IntToStr(width / 10) + " x " + IntToStr(height / 10) + " mm"; }
